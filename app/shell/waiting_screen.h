/// The base of a screen that waits for a library's answers. When it leaves the front, its wait ends and the answers
/// that are still to come are dropped, so it can never leave the progress overlay behind. It belongs to the main
/// thread.
#pragma once

#include "shell/base_view_controller.h"
#include "shell/notifications.h"

namespace lq {

class WaitingScreen : public LQBaseViewController {
public:
    void viewWillDisappear() override;

protected:
    /// Shows the overlay, or changes its texts. `messageKey` is a localisation key. With `cancel`, Escape ends the wait
    /// and calls it.
    void beginWait(const std::string& messageKey, const std::string& details = {}, std::function<void()> cancel = {});
    void endWait();
    /// The overlay keeps the mouse out, but not the keyboard.
    bool isWaiting() const { return waiting_; }

    /// A completion that is skipped once the screen has left the front.
    template <typename Handler>
    auto whileShown(Handler handler) {
        return sigc::track_obj(handler, appearance_);
    }

    /// Until the screen leaves the front.
    template <typename Signal, typename Handler>
    void observe(Signal& signal, Handler handler) {
        signal.connect(whileShown(std::move(handler)));
    }

private:
    sigc::trackable appearance_;
    bool waiting_ = false;
};

} // namespace lq
