/// The open book's headings, pages and notes, to jump to. They are read when the sheet opens.
#pragma once

#include "reader/bookmarks.h"
#include "reader/entry_list.h"
#include "reader/reader_module.h"
#include "shell/sheet.h"

#include <gtkmm/notebook.h>
#include <gtkmm/searchentry.h>

namespace lq {

/// The pages whose label holds the text, in any case; all of them for an empty text.
std::vector<unsigned> pagesMatching(const std::vector<std::string>& labels, const std::string& text);

class LQBookNavigationVC final : public Sheet {
public:
    LQBookNavigationVC();
    ~LQBookNavigationVC() override;

private:
    bool on_key_press_event(GdkEventKey* event) override;
    /// Also gives the keys to its first control.
    void showTab(int tab);
    /// Moves Close beside the tab's own buttons where it has them, and into the sheet's bar where not.
    void placeClose(int tab);

    void addHeadings();
    void addPages();
    void addNotes();
    void showPages(const std::string& filter);
    void searchPages();
    void refreshNotes();
    void deleteNote();
    void editNote();
    /// Closes the sheet, and then moves.
    void goTo(bool (*navigateTo)(unsigned), unsigned index);

    LQReaderModule& reader_ = LQReaderModule::instance();
    Gtk::Notebook segmentControl_;
    EntryList headings_;

    Gtk::SearchEntry searchBar_;
    EntryList pages_;
    std::vector<std::string> pageLabels_;
    std::vector<unsigned> shownPages_;

    EntryList notes_;
    Gtk::Button editButton_;
    Gtk::Button deleteButton_;
    std::vector<bookmarks::Entry> notesArray_;

    /// The bookmarks' own buttons, which Close joins in their tab.
    Gtk::Box* notesButtons_ = nullptr;
    Gtk::Button closeButton_;
    sigc::connection switchedPage_;
};

} // namespace lq
