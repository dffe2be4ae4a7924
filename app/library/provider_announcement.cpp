#include "library/provider_announcement.h"

#include "platform/configuration.h"
#include "platform/main_thread.h"
#include "shell/alert.h"
#include "shell/localization.h"

#include <utility>

namespace lq {

void announceClosingOnce(const LQContentProviderWrap& library) {
    constexpr std::string_view closingLibrary = "991e49b6-d1be-4425-95db-2527767b98ff";
    static bool shouldShow = configuredValue("libraries", "announce_closing") == "true";
    if (library.id == closingLibrary && std::exchange(shouldShow, false))
        postToMainThread(
            [name = library.name] { LQAlert::showOK(name, LocalizedString("library-closing_announcement")); });
}

} // namespace lq
