/// Lets the text cell of a table take more lines where the table is narrow in lines of its text, as in very large
/// text: its words wrap at the column's width and each row is as high as they need, where a wider table keeps the cell
/// to one line, cut short at its end. Nothing is then cut off at the table's edge, and ordinary sizes look as before.
/// The table's owner owns this too, and the main thread calls it.
#pragma once

#include <gtkmm/cellrenderertext.h>
#include <gtkmm/treeview.h>

namespace lq {

/// A table or list narrower than this many lines of its text is narrow, and lays its texts out in more lines.
constexpr int narrowInLines = 20;

/// The height of a line of the widget's text.
int lineHeightOf(Gtk::Widget& widget);

/// Brings the table's cursor row into view: a row taller than the table from its top, where its text begins, as a
/// table would show its end after a move down; another as a little scrolling shows whole.
void showCursorRow(Gtk::TreeView& table);

/// Whether the key is Down or Up without a modifier, which moves a list's cursor.
bool isPlainUpOrDown(const GdkEventKey& key);

/// Scrolls `position` on through an item taller than the view that shows it, as a row is in the largest text, so that
/// the keyboard reaches the whole of it: `top` is where the item stands from the top of what is shown, `shown` how
/// much is. Down shows more of it while its end is out of sight, and Up more of its start, keeping a line of what was
/// in sight, or a fifth where a line is nearly as high as the view. False where the item is in sight that way or the
/// view scrolls no further, and the cursor is then to move on.
bool scrollThroughTallItem(const Glib::RefPtr<Gtk::Adjustment>& position, int top, int height, int shown, int line,
                           bool down);

/// The same for the table's cursor row.
bool scrollThroughTallCursorRow(Gtk::TreeView& table, bool down);

class NarrowWrapping final {
public:
    /// The column holds the cell alone.
    NarrowWrapping(Gtk::TreeView& table, Gtk::TreeViewColumn& column, Gtk::CellRendererText& text);
    ~NarrowWrapping();
    NarrowWrapping(const NarrowWrapping&) = delete;
    NarrowWrapping& operator=(const NarrowWrapping&) = delete;

    /// For a cell data function that sets the cell's padding row by row: fits its lines to what that leaves. A `whole`
    /// text, such as the reader's own note, wraps over the lines it needs in a wide table too, in a table that lets its
    /// rows differ in height.
    void fitCell(bool whole = false);
    /// In a narrow table, the text of a row that has a word wider than the cell, as in the largest text at twice the
    /// scale, is drawn as small as keeps its words whole, where broken within one ("Langu-age") it would read as two:
    /// row by row, as the column gives the cell each row's text. The column's cell data function.
    void keepWordsWholeInEachRow();
    bool isNarrow() const { return room_ > 0; }

private:
    /// Once the cell has the row's text.
    void keepWordsWhole();
    void measure(int tableWidth);
    void showCursorRowSoon();
    void measureCellsSoon();

    Gtk::TreeView& table_;
    Gtk::TreeViewColumn& column_;
    Gtk::CellRendererText& text_;
    /// A table that keeps each row as high as the first does so again once it is wide.
    bool fixedHeights_ = false;
    Glib::RefPtr<Gtk::Adjustment> heights_;
    sigc::connection heightsChanged_;
    sigc::connection showing_;
    sigc::connection resizing_;
    /// The width within the column's cell in a narrow table, or 0.
    int room_ = 0;
    /// The width of the column's cell, however wide the table.
    int cellWidth_ = 0;
    /// Some row has been wrapped whole in a wide table.
    bool wrapsWhole_ = false;
};

} // namespace lq
