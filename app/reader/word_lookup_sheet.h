/// A field for a word and room for what is known about it. No dictionary stands behind it, and the room says so.
#pragma once

#include "shell/sheet.h"

#include <gtkmm/searchentry.h>
#include <gtkmm/textview.h>

namespace lq {

class LQWordLookupVC final : public Sheet {
public:
    /// Opens on `word`, which `speak` says aloud.
    LQWordLookupVC(const std::string& word, std::function<void(const std::string&)> speak);

private:
    void lookUp();

    Gtk::SearchEntry searchBar_;
    Gtk::TextView translateTxtView_;
};

} // namespace lq
