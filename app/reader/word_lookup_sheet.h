/// A field for a word and room for what is known about it. No dictionary stands behind it.
#pragma once

#include "shell/sheet.h"

#include <gtkmm/searchentry.h>
#include <gtkmm/textview.h>

namespace lq {

class LQWordLookupVC final : public Sheet {
public:
    LQWordLookupVC();

private:
    Gtk::SearchEntry searchBar_;
    Gtk::TextView translateTxtView_;
};

} // namespace lq
