#include "settings/skip_settings_screen.h"

#include "shell/localization.h"
#include "shell/notifications.h"

#include <datasync/reader_settings.h>

namespace lq {
namespace {

struct SkipRow {
    const char* nameKey;
    bool (*isSkipped)();
    bool (*setSkipped)(bool);
};

constexpr SkipRow rows[] = {
    {"audioSettings-skippability-skipImage", datasync_lq_settings_getSkipImage, datasync_lq_settings_setSkipImage},
    {"audioSettings-skippability-skipPage", datasync_lq_settings_getSkipPage, datasync_lq_settings_setSkipPage},
    {"audioSettings-skippability-skipNote", datasync_lq_settings_getSkipNote, datasync_lq_settings_setSkipNote},
    {"audioSettings-skippability-skipProd", datasync_lq_settings_getSkipProdNote, datasync_lq_settings_setSkipProdNote},
    {"audioSettings-skippability-skipSidebar", datasync_lq_settings_getSkipSidebar,
     datasync_lq_settings_setSkipSidebar},
};

} // namespace

LQSkippabilityVC::LQSkippabilityVC()
    : SettingsSheet(LocalizedString("audioSettings-skippability-title"), "general-back") {
    // A switch is on for what is read.
    for (const SkipRow& row : rows)
        addSwitch(
            row.nameKey, [&row] { return !row.isSkipped(); }, [&row](bool read) { row.setSkipped(!read); });
}

void LQSkippabilityVC::willDismiss() {
    notifications().updateSkippability();
}

} // namespace lq
