#include "shell/waiting_screen.h"

#include "shell/localization.h"
#include "shell/router.h"

namespace lq {

void WaitingScreen::viewWillDisappear() {
    endWait();
    appearance_.notify_callbacks();
}

void WaitingScreen::beginWait(const std::string& messageKey, const std::string& details) {
    waiting_ = true;
    LQRouter::instance().hud().showProgress(LocalizedString(messageKey), details);
}

void WaitingScreen::endWait() {
    if (std::exchange(waiting_, false))
        LQRouter::instance().hud().hideProgress();
}

} // namespace lq
