/// Searches the open book, and jumps to a hit. The engine keeps the hits.
#pragma once

#include "reader/entry_list.h"
#include "shell/sheet.h"

#include <gtkmm/searchentry.h>

#include <string_view>

namespace lq {

/// Where a hit's row begins in the text around it: at the start of the sentence that holds the match, or, in a long
/// sentence, at a word shortly before the match, where the row shows that it was cut. No sentence ends within the
/// text's first `sentenceBegun` bytes, which the engine knows to lie in the match's sentence.
struct SearchRowStart {
    std::size_t from = 0;
    bool cut = false;

    bool operator==(const SearchRowStart&) const = default;
};
SearchRowStart searchRowStart(std::string_view text, std::size_t match, std::size_t sentenceBegun = 0);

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
