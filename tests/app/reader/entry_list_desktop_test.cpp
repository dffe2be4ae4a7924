#include "app/support/gtk_main.h"
#include "reader/entry_list.h"

#include <gtest/gtest.h>
#include <gtkmm/entry.h>
#include <gtkmm/window.h>

namespace lq {
namespace {

// The words that say a list is empty take the focus straight from the row that goes, and give it straight back to the
// rows that come: a window left without a focus for a moment is said again by a screen reader, with its tab and all
// that is around the focus. A focus elsewhere stays there.
TEST(EntryList, TheFocusGoesStraightBetweenTheRowsAndTheWordsForNoEntries) {
    const test::GtkMain gtk;
    Gtk::Window window;
    Gtk::Box column(Gtk::ORIENTATION_VERTICAL);
    Gtk::Entry elsewhere;
    EntryList list("Bookmarks", "No bookmarks.");
    column.add(elsewhere);
    column.add(list);
    window.add(column);
    window.show_all();
    const auto entries = [](std::size_t) { return EntryList::Entry{.text = "Corn grows in the valley."}; };
    list.setEntries(2, entries);
    list.grabFocus();
    ASSERT_EQ(window.get_focus(), &list.view());
    bool lost = false;
    sigc::connection watch =
        window.signal_set_focus().connect([&](const Gtk::Widget* focus) { lost = lost || focus == nullptr; });

    list.setEntries(0, {});
    const auto* words = dynamic_cast<const Gtk::Label*>(window.get_focus());
    ASSERT_NE(words, nullptr);
    EXPECT_EQ(words->get_text(), "No bookmarks.");
    EXPECT_FALSE(list.view().get_is_drawable());
    list.setEntries(1, entries);
    EXPECT_EQ(window.get_focus(), &list.view());
    EXPECT_FALSE(lost);

    elsewhere.grab_focus();
    for (const std::size_t count : {std::size_t{0}, std::size_t{1}}) {
        list.setEntries(count, entries);
        EXPECT_EQ(window.get_focus(), &elsewhere) << count;
    }
    watch.disconnect();
}

} // namespace
} // namespace lq
