/// The screen on which the reader chooses how the open book looks.
#pragma once

#include "settings/settings_sheet.h"
#include "settings/text_settings_model.h"
#include "shell/below_the_page.h"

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
    /// The page shows each change beside the sheet.
    BelowThePage besidePage_{*this};
};

} // namespace lq
