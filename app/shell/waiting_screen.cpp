#include "shell/waiting_screen.h"

#include "shell/localization.h"
#include "shell/router.h"

namespace lq {

void WaitingScreen::viewWillDisappear() {
    endWait();
    appearance_.notify_callbacks();
}

void WaitingScreen::beginWait(const std::string& messageKey, const std::string& details, std::function<void()> cancel) {
    waiting_ = true;
    std::function<void()> ended;
    if (cancel) {
        ended = [this, cancel = std::move(cancel)] {
            waiting_ = false;
            cancel();
        };
    }
    LQRouter::instance().hud().showProgress(LocalizedString(messageKey), details, std::move(ended));
}

void WaitingScreen::endWait() {
    if (std::exchange(waiting_, false))
        LQRouter::instance().hud().hideProgress();
}

} // namespace lq
