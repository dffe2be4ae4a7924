/// The screen on which the reader chooses what playback passes over. The open book follows when it closes.
#pragma once

#include "settings/settings_sheet.h"

namespace lq {

class LQSkippabilityVC final : public SettingsSheet {
public:
    LQSkippabilityVC();

private:
    void willDismiss() override;
};

} // namespace lq
