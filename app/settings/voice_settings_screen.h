/// The screen for the pitch, volume and pause of synthetic speech. They are stored by a test, and when it closes.
#pragma once

#include "account/data_service.h"
#include "settings/settings_sheet.h"

namespace lq {

class LQVoiceSettingsTableViewController final : public SettingsSheet {
public:
    LQVoiceSettingsTableViewController();

private:
    void addValue(const std::string& nameKey, SliderValues values, int& value);
    void saveValues();
    void willDismiss() override { saveValues(); }

    VoiceSettings shown_;
};

} // namespace lq
