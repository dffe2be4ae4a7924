#include "reader/word_lookup_sheet.h"

#include "shell/localization.h"
#include "shell/widgets.h"

namespace lq {

LQWordLookupVC::LQWordLookupVC() : Sheet(LocalizedString("reader-word_lookup")) {
    setAccessibleName(searchBar_, LocalizedString("reader-search"));
    searchBar_.signal_activate().connect([this] { translateTxtView_.grab_focus(); });
    setAccessibleName(translateTxtView_, LocalizedString("reader-word_lookup"));
    translateTxtView_.set_editable(false);
    translateTxtView_.set_accepts_tab(false);

    auto& bar = *Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, controlSpacing);
    bar.pack_start(searchBar_);
    bar.add(iconButton("audio-volume-high-symbolic", "reader-word_lookup_voice", [] {}));
    get_content_area()->pack_start(bar, Gtk::PACK_SHRINK);
    get_content_area()->pack_start(translateTxtView_);
    add_button(LocalizedString("general-close"), Gtk::RESPONSE_CLOSE);
    useListSize();
}

} // namespace lq
