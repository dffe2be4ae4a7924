#include "library/library_information.h"

#include "library/banner.h"
#include "platform/desktop.h"
#include "platform/http.h"
#include "shell/hand_off.h"
#include "shell/localization.h"
#include "shell/narrow_wrapping.h"
#include "shell/router.h"
#include "shell/text_format.h"
#include "shell/widgets.h"

#include <gtkmm/scrolledwindow.h>

namespace lq {
namespace {

/// Lets Down and Up scroll `view` through `text`, a text within it that is taller than the view, before they take the
/// focus on: in the largest text on a small screen a library's message stood 1632 px high in a view of 180, and Down
/// went on to the help below it with all but the message's first two lines unseen.
void scrollThroughWhenTall(Gtk::Label& text, Gtk::ScrolledWindow& view) {
    text.signal_key_press_event().connect(
        [&text, &view](GdkEventKey* key) {
            int x = 0;
            int top = 0;
            return isPlainUpOrDown(*key) && text.translate_coordinates(view, 0, 0, x, top) &&
                   scrollThroughTallItem(view.get_vadjustment(), top, text.get_allocated_height(),
                                         view.get_allocated_height(), lineHeightOf(text),
                                         key->keyval == GDK_KEY_Down || key->keyval == GDK_KEY_KP_Down);
        },
        false);
}

/// The library's banner, the texts, and the way to its website.
Gtk::Widget& pageAbout(const LQContentProviderWrap& library, std::initializer_list<Gtk::Label*> texts) {
    auto& scroller = *Gtk::make_managed<Gtk::ScrolledWindow>();
    auto& column = *Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, groupSpacing);
    column.set_border_width(2 * groupSpacing);
    column.add(bannerOf(library));
    for (Gtk::Label* text : texts) {
        column.add(*text);
        scrollThroughWhenTall(*text, scroller);
    }
    if (const std::string website = library.categories.renderInfo.value("website"); isWebAddress(website)) {
        Gtk::Button& link = textButton(website, [website] { openLink(website); });
        link.set_halign(Gtk::ALIGN_START);
        column.add(link);
    }
    scroller.set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
    scroller.add(column);
    return scroller;
}

} // namespace

LQLibraryInformationVC::LQLibraryInformationVC(const LQContentProviderWrap& library)
    : contentDescription_(paragraph(LocalizedString("manageLibraries-no_library_info"))) {
    setNavigationTittle(library.name);
    pack_start(pageAbout(library, {&contentDescription_}));
    const sigc::slot<void(const HttpResponse&)> fetched = sigc::track_obj(
        [this](const HttpResponse& response) { showDescription(response.isOk() ? response.body : ""); }, *this);
    if (sendHttpRequest({.url = library.categories.renderInfo.value("url_textonly")}, fetched))
        contentDescription_.set_text(LocalizedString("general-loading"));
}

void LQLibraryInformationVC::showDescription(const std::string& text) {
    contentDescription_.set_text(textOrEmpty(text.c_str()));
    if (contentDescription_.has_focus())
        LQRouter::instance().hud().announce(contentDescription_.get_text());
}

LQServerMessageVC::LQServerMessageVC(const std::string& serverMessage, const LQContentProviderWrap& library)
    : message_(paragraph(serverMessage)) {
    setNavigationTittle(LocalizedString("serverMessage-title") + ' ' + library.name);
    // The message has the focus, so that a screen reader says whose it is and then the message itself.
    message_.get_accessible()->set_description(navigationTittle());
    pack_start(pageAbout(library, {&message_, &paragraph(LocalizedString("serverMessage-helptext"))}));
}

void LQServerMessageVC::viewDidAppear() {
    message_.grab_focus();
    // Orca says the window's new title and then nothing of the focus that came with it.
    LQRouter::instance().hud().announce(message_.get_text());
}

} // namespace lq
