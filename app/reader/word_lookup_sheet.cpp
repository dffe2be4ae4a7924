#include "reader/word_lookup_sheet.h"

#include "shell/localization.h"
#include "shell/router.h"
#include "shell/text_format.h"
#include "shell/widgets.h"

#include <gtkmm/entrybuffer.h>

namespace lq {

LQWordLookupVC::LQWordLookupVC(const std::string& word, std::function<void(const std::string&)> speak)
    : Sheet(LocalizedString("reader-word_lookup")) {
    // Given whole in a buffer of its own: the field's own insertion would be said by a screen reader as typing.
    searchBar_.set_buffer(Gtk::EntryBuffer::create(word));
    setAccessibleName(searchBar_, LocalizedString("reader-search"));
    // Escape in the field closes the sheet, as anywhere else in it.
    searchBar_.signal_stop_search().connect([this] { dismiss(); });
    searchBar_.signal_activate().connect([this] {
        lookUp();
        translateTxtView_.grab_focus();
    });
    setAccessibleName(translateTxtView_, LocalizedString("reader-word_lookup"));
    translateTxtView_.set_editable(false);
    translateTxtView_.set_accepts_tab(false);
    translateTxtView_.set_wrap_mode(Gtk::WRAP_WORD);

    auto& bar = *Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, controlSpacing);
    bar.pack_start(searchBar_);
    bar.add(iconButton("audio-volume-high-symbolic", "reader-word_lookup_voice", [this, speak = std::move(speak)] {
        if (const std::string typed = trimmed(searchBar_.get_text().raw()); !typed.empty()) {
            speak(typed);
        } else {
            // Without a word there is nothing to speak: the reader hears why.
            lookUp();
            LQRouter::instance().hud().announce(translateTxtView_.get_buffer()->get_text());
        }
    }));
    get_content_area()->pack_start(bar, Gtk::PACK_SHRINK);
    get_content_area()->pack_start(translateTxtView_);
    add_button(LocalizedString("general-close"), Gtk::RESPONSE_CLOSE);
    useListSize();
    lookUp();
}

void LQWordLookupVC::lookUp() {
    const bool noWord = trimmed(searchBar_.get_text().raw()).empty();
    translateTxtView_.get_buffer()->set_text(
        LocalizedString(noWord ? "reader-word_lookup_empty" : "reader-word_lookup_none"));
}

} // namespace lq
