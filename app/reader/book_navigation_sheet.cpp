#include "reader/book_navigation_sheet.h"

#include "reader/note_editor.h"
#include "reader/where_am_i.h"
#include "shell/localization.h"
#include "shell/notifications.h"
#include "shell/router.h"
#include "shell/text_format.h"
#include "shell/widgets.h"

#include <ust/bookmarks.h>
#include <ust/contents.h>

namespace lq {
namespace {

std::string withSelection(std::string details, bool current) {
    return current ? details + ", " + LocalizedString("appSettings-acc_selected") : details;
}

/// The tabs' pages take the height of the tallest of them, though only one is shown: in very large text the page
/// numbers' words and the bookmarks' buttons left the headings' list a few lines. Each page therefore scrolls, and its
/// list has the room that the sheet gives.
Gtk::Box& pageOf(EntryList& list) {
    auto& page = *Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, controlSpacing);
    page.set_border_width(controlSpacing);
    page.pack_end(list);
    return page;
}

} // namespace

std::vector<unsigned> pagesMatching(const std::vector<std::string>& labels, const std::string& text) {
    const std::string wanted = lowercased(text);
    std::vector<unsigned> pages;
    for (unsigned page = 0; page < labels.size(); ++page) {
        if (lowercased(labels[page]).find(wanted) != std::string::npos)
            pages.push_back(page);
    }
    return pages;
}

LQBookNavigationVC::LQBookNavigationVC()
    : Sheet(LocalizedString("reader-book_navigation")),
      headings_(LocalizedString("reader-headings"), LocalizedString("reader-no_headings")),
      pages_(LocalizedString("reader-pages")),
      notes_(LocalizedString("reader-notes"), LocalizedString("reader-no_notes")),
      editButton_(LocalizedString("bookmarks-edit")), deleteButton_(LocalizedString("general-delete")),
      closeButton_(LocalizedString("general-close")) {
    addHeadings();
    addPages();
    if (reader_.source().fileType != FileType::Issue)
        addNotes();
    setAccessibleName(segmentControl_, LocalizedString("reader-book_navigation"));
    // Tabs that do not fit side by side, as in very large text, scroll rather than make the sheet wider than the
    // screen.
    segmentControl_.set_scrollable();
    segmentControl_.get_style_context()->add_class("sheet-tabs");
    get_content_area()->pack_start(segmentControl_);
    // In the bookmarks' tab Close stands beside the tab's own buttons: from the sheet's own bar, a screen reader that
    // came back into the tab named the tab again, where only the button had changed.
    closeButton_.signal_clicked().connect([this] { response(Gtk::RESPONSE_CLOSE); });
    get_action_area()->set_no_show_all();
    useListSize();

    closesForKeysBelow = true;
    switchedPage_ = segmentControl_.signal_switch_page().connect([this](Gtk::Widget*, guint page) {
        placeClose(page);
        if (get_visible())
            reader_.lastBookNavTab = static_cast<BookNavTab>(page);
    });
    segmentControl_.show_all();
    showTab(static_cast<int>(reader_.lastBookNavTab) % segmentControl_.get_n_pages());
    placeClose(segmentControl_.get_current_page());
}

void LQBookNavigationVC::showTab(int tab) {
    segmentControl_.set_current_page(tab);
    if (tab == static_cast<int>(BookNavTab::Pages))
        searchBar_.grab_focus();
    else
        (tab == static_cast<int>(BookNavTab::Headings) ? headings_ : notes_).grabFocus();
}

bool LQBookNavigationVC::on_key_press_event(GdkEventKey* event) {
    // The keys that open this sheet at one of its tabs, and Go to Page, whose field is here, stay in it.
    const auto modifiers = event->state & gtk_accelerator_get_default_mod_mask();
    const guint key = gdk_keyval_to_lower(event->keyval);
    std::optional<BookNavTab> tab;
    if (modifiers == GDK_MOD1_MASK && key == GDK_KEY_h)
        tab = BookNavTab::Headings;
    else if ((modifiers == GDK_MOD1_MASK && key == GDK_KEY_p) || (modifiers == GDK_CONTROL_MASK && key == GDK_KEY_g))
        tab = BookNavTab::Pages;
    else if (modifiers == GDK_MOD1_MASK && key == GDK_KEY_b)
        tab = BookNavTab::Notes;
    if (!tab || static_cast<int>(*tab) >= segmentControl_.get_n_pages())
        return Sheet::on_key_press_event(event);
    showTab(static_cast<int>(*tab));
    return true;
}

void LQBookNavigationVC::placeClose(int tab) {
    const bool inNotes = notesButtons_ && tab == static_cast<int>(BookNavTab::Notes);
    Gtk::ButtonBox& bar = *get_action_area();
    Gtk::Container& holder = inNotes ? static_cast<Gtk::Container&>(*notesButtons_) : bar;
    if (Gtk::Container* old = closeButton_.get_parent(); old != &holder) {
        if (old)
            old->remove(closeButton_);
        holder.add(closeButton_);
    }
    bar.set_visible(!inNotes);
    closeButton_.show();
}

LQBookNavigationVC::~LQBookNavigationVC() {
    // The toolkit's tabs ask the notebook for the label of a page that it is taking away as a screen reader asks about
    // them; a notebook without tabs has no label to look for.
    segmentControl_.set_show_tabs(false);
    // The notebook switches pages as it takes them away, after Close has gone.
    switchedPage_.disconnect();
}

void LQBookNavigationVC::addHeadings() {
    const BookOutline& outline = reader_.outline();
    const std::optional<unsigned> current = currentHeading(outline);
    headings_.setEntries(
        outline.headings().size(),
        [outline, current](std::size_t index) {
            constexpr int deepestIndent = 5;
            const Heading& heading = outline.headings()[index];
            const auto seconds = static_cast<unsigned>(outline.timeInHeading(index));
            const std::string place =
                seconds > 0 ? withSecondsToBookTime(seconds, false, true) : placePercent(heading.relativePosition);
            const std::string details =
                LocalizedString("reader-heading_level") + ' ' + LocalizedNumber(heading.level) + ", " + place;
            return EntryList::Entry{heading.text, withSelection(details, current == index),
                                    std::clamp(heading.level - 1, 0, deepestIndent), current == index};
        },
        current.value_or(0));
    headings_.chosen.connect([this](std::size_t index) { goTo(ust_reader_headings_navigateTo, index); });
    segmentControl_.append_page(scrollingPage(pageOf(headings_)), LocalizedString("reader-headings"));
}

void LQBookNavigationVC::addPages() {
    for (unsigned page = 0, count = ust_reader_pages_getCount(); page < count; ++page)
        pageLabels_.push_back(trimmed(textOrEmpty(ust_reader_pages_getText(page))));
    showPages("");
    const unsigned current = ust_reader_pages_getCurrent();
    // Where the reader is, as Where Am I says it: also before the first page, which has no label of its own.
    const std::string status =
        pageLabels_.empty() ? LocalizedString("reader-no_pages")
                            : LocalizedString("reader-current_page") + ": " +
                                  pagePlace(Whereabouts::inOpenBook(reader_.outline(), reader_.usingBookAudio()));
    if (current < pageLabels_.size())
        pages_.setCursor(current);
    pages_.chosen.connect([this](std::size_t row) { goTo(ust_reader_pages_navigateTo, shownPages_.at(row)); });

    searchBar_.set_placeholder_text(LocalizedString("menu-tools-gotopage"));
    drawAsSearchField(searchBar_);
    setAccessibleName(searchBar_, LocalizedString("menu-tools-gotopage"));
    searchBar_.get_accessible()->set_description(status);
    searchBar_.signal_activate().connect([this] { searchPages(); });
    searchBar_.signal_stop_search().connect([this] { dismiss(); });
    searchBar_.signal_changed().connect([this] {
        if (searchBar_.get_text_length() == 0)
            showPages("");
    });
    // The status says that there are none.
    pages_.set_no_show_all(pageLabels_.empty());
    Gtk::Box& page = pageOf(pages_);
    page.pack_start(searchBar_, Gtk::PACK_SHRINK);
    auto& place = *Gtk::make_managed<Gtk::Label>(status, Gtk::ALIGN_START);
    drawAsListStatus(place);
    page.pack_start(place, Gtk::PACK_SHRINK);
    segmentControl_.append_page(scrollingPage(page), LocalizedString("reader-pages"));
}

void LQBookNavigationVC::showPages(const std::string& filter) {
    shownPages_ = pagesMatching(pageLabels_, filter);
    pages_.setEntries(shownPages_.size(), [this, current = ust_reader_pages_getCurrent()](std::size_t row) {
        const unsigned page = shownPages_.at(row);
        const std::string place = placePercent(ust_reader_pages_getRelativePosition(page));
        return EntryList::Entry{pageLabels_[page], withSelection(place, page == current), 0, page == current};
    });
}

void LQBookNavigationVC::searchPages() {
    const std::string text = trimmed(searchBar_.get_text().raw());
    if (const auto exact = std::ranges::find(pageLabels_, text); exact != pageLabels_.end())
        return goTo(ust_reader_pages_navigateTo, exact - pageLabels_.begin());
    pages_.setEntries(0, {});
    showPages(text);
    if (!shownPages_.empty())
        return pages_.view().grab_focus();
    // The list keeps every page, at the reader's own, so that Down still finds the pages and not an empty list.
    showPages("");
    if (const unsigned current = ust_reader_pages_getCurrent(); current < pageLabels_.size())
        pages_.setCursor(current);
    LQRouter::instance().hud().announce(LocalizedString("reader-no_such_page"));
}

void LQBookNavigationVC::addNotes() {
    notes_.chosen.connect([this](std::size_t row) { goTo(ust_reader_bookmark_navigateTo, notesArray_.at(row).uid); });
    notes_.view().signal_key_press_event().connect_notify([this](GdkEventKey* event) {
        if (event->keyval == GDK_KEY_Delete)
            deleteNote();
    });
    editButton_.signal_clicked().connect([this] { editNote(); });
    deleteButton_.signal_clicked().connect([this] { deleteNote(); });

    auto& buttons = *Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, controlSpacing);
    buttons.add(editButton_);
    buttons.add(deleteButton_);
    notesButtons_ = &buttons;
    stackWhenNarrow(buttons);
    Gtk::Box& page = pageOf(notes_);
    page.pack_end(buttons, Gtk::PACK_SHRINK);
    page.reorder_child(buttons, 0);
    segmentControl_.append_page(scrollingPage(page), LocalizedString("reader-notes"));
    notes_.holdTextsWhole();
    refreshNotes();
}

void LQBookNavigationVC::refreshNotes() {
    // Straight from the old rows to the new: emptied on the way, the list showed its words for no bookmarks in place
    // of the rows that had the focus, which a screen reader then heard come back with the whole sheet, its tab and the
    // row reached said again.
    notesArray_ = bookmarks::list();
    notes_.setEntries(notesArray_.size(), [this](std::size_t row) {
        return EntryList::Entry{notesArray_.at(row).text, placePercent(notesArray_.at(row).relativePosition)};
    });
    for (Gtk::Button* button : {&editButton_, &deleteButton_})
        setShown(*button, !notesArray_.empty());
}

void LQBookNavigationVC::deleteNote() {
    const std::optional<std::size_t> row = notes_.cursor();
    if (!row)
        return;
    bookmarks::removeBookmark(reader_.source().id, notesArray_.at(*row).uid);
    refreshNotes();
    notes_.setCursor(*row);
    notes_.grabFocus();
    LQRouter::instance().hud().announce(LocalizedString("bookmarks-removed"));
}

void LQBookNavigationVC::editNote() {
    if (const std::optional<std::size_t> row = notes_.cursor()) {
        dismiss();
        present(std::make_unique<LQCreateNoteVC>(notesArray_.at(*row).uid, reader_.source().id));
    }
}

void LQBookNavigationVC::goTo(bool (*navigateTo)(unsigned), unsigned index) {
    dismiss();
    navigateTo(index);
    reader_.placeChosen = navigateTo == ust_reader_pages_navigateTo      ? Reached::Page
                          : navigateTo == ust_reader_headings_navigateTo ? Reached::Heading
                                                                         : Reached::Place;
    notifications().setAutoPlay();
}

} // namespace lq
