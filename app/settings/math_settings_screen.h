/// The screen on which the reader chooses how mathematics is spoken.
#pragma once

#include "settings/settings_sheet.h"

namespace lq {

class LQMathSettingsVC final : public SettingsSheet {
public:
    LQMathSettingsVC();

private:
    void addLanguages();
    /// A `current` row outside the list leaves all unmarked.
    void addGroup(const std::string& nameKey, const std::vector<std::string>& texts, int current,
                  std::function<void(int row)> choose);
    void willDismiss() override;

    bool isDirty_ = false;
};

} // namespace lq
