#include "shell/hand_off.h"

#include "library/book_facts.h"
#include "platform/desktop.h"
#include "platform/folders.h"
#include "shell/alert.h"
#include "shell/localization.h"
#include "shell/picker.h"

#include <giomm/file.h>
#include <glibmm/convert.h>

namespace lq {
namespace {

void tellNotStarted(const std::string& name) {
    LQAlert::showOK(LocalizedString("handOff-not_started_title"),
                    name + ' ' + LocalizedString("handOff-not_started_msg"));
}

} // namespace

void openInOtherApplication(const Location& location) {
    if (!location.exists) {
        if (const std::string url = urlEncode(location.url); isWebAddress(url))
            openLink(url);
        return;
    }
    const std::vector<OtherApplication> applications =
        applicationsFor(location.mimeType.empty() ? guessedType(location.url) : location.mimeType);
    if (applications.empty())
        return LQAlert::showOK(LocalizedString("handOff-no_application_title"),
                               LocalizedString("handOff-no_application_msg"));
    PickerChoices choices{.tittle = LocalizedString("handOff-choose_application"), .shouldDismissOnPick = true};
    for (const OtherApplication& application : applications)
        choices.dataSource.push_back(application.name);
    choices.itemSelected = [applications, path = location.url](int row) {
        const OtherApplication& chosen = applications.at(row);
        openWith(chosen.id, path, [name = chosen.name] { tellNotStarted(name); });
    };
    LQPickerV::showPicker(std::move(choices));
}

void openLink(const std::string& url) {
    openUrl(url, [url] {
        LQAlert::showOK(LocalizedString("handOff-link_not_opened_title"),
                        LocalizedString("handOff-link_not_opened_msg") + "\n\n" + url);
    });
}

void openHelp(const std::filesystem::path& page, const std::string& fragment) {
    openUrl(Glib::filename_to_uri(page.string()).raw() + fragment, [page] {
        std::string message = LocalizedString("handOff-help_not_opened_msg") + "\n\n" + displayName(page);
        // The reader's guide, where the package has laid it out beside the help.
        const std::filesystem::path guide = resourcesFolder().parent_path() / "doc/lumenquill/docs/guide.md";
        if (std::error_code error; std::filesystem::exists(guide, error))
            message += "\n\n" + LocalizedString("handOff-guide_lies_in") + "\n\n" + displayName(guide);
        LQAlert::showOK(LocalizedString("handOff-help_not_opened_title"), message);
    });
}

} // namespace lq
