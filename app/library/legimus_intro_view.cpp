#include "library/legimus_intro_view.h"

#include "library/login_screen.h"
#include "library/sign_in.h"
#include "shell/localization.h"
#include "shell/router.h"
#include "shell/routes.h"
#include "shell/widgets.h"

namespace lq {
namespace {

constexpr std::pair<const char*, const char*> services[] = {
    {"Legimus", "771e94c0-4d42-50f5-8f96-0800200c9a66"},
    {"MTM Taltidningar", "649f1472-85fc-4d9c-9351-9205a1749539"},
};

void showLoginFor(const std::string& providerId) {
    if (const LibraryPtr library = LQBookShelfModule::instance().getProviderForID(providerId))
        LQRouter::instance().showFirstLevel(std::make_unique<LQLoginVC>(library, [] { showMyBooks(); }));
    else
        showConnectionIssue();
}

} // namespace

LQLegimusIntroView::LQLegimusIntroView() : Gtk::Box(Gtk::ORIENTATION_VERTICAL, controlSpacing) {
    set_border_width(groupSpacing);
    add(heading(LocalizedString("libraryLogin-title")));
    add(paragraph(LocalizedString("libraryLogin-description")));
    auto& buttons = *Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, controlSpacing);
    for (const auto& [title, providerId] : services)
        buttons.add(textButton(title, std::bind_front(showLoginFor, providerId)));
    add(buttons);
}

} // namespace lq
