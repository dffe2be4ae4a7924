/// The screen on which the reader chooses how the open book looks.
#pragma once

#include "settings/settings_sheet.h"
#include "settings/text_settings_model.h"

namespace lq {

class LQTextSettingsVC final : public SettingsSheet {
public:
    LQTextSettingsVC();

private:
    void addNumberRow(const NumberSetting& setting);
    void addListRows();
    void addColourRow(const ColourRow& row);
    void willDismiss() override { viewModel_.save(); }

    LQTextSettingsViewModel viewModel_;
    /// Themes are not stored, only their colours: this is the one picked here, while those colours stand.
};

} // namespace lq
