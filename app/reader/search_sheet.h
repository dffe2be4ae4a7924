/// Searches the open book, and jumps to a hit. The engine keeps the hits.
#pragma once

#include "reader/entry_list.h"
#include "shell/sheet.h"

#include <gtkmm/searchentry.h>

namespace lq {

class LQSearchInBookTableViewController final : public Sheet {
public:
    /// Repeats the last search in this book.
    LQSearchInBookTableViewController();

    static void forgetSearchText();

private:
    void search();
    void willDismiss() override;

    Gtk::SearchEntry searchBar_;
    Gtk::Label status_;
    EntryList hits_;
};

} // namespace lq
