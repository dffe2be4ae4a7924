#include "shell/narrow_wrapping.h"

#include "shell/label_layout.h"

namespace lq {

int lineHeightOf(Gtk::Widget& widget) {
    int width = 0;
    int height = 0;
    widget.create_pango_layout("Xg")->get_pixel_size(width, height);
    return height;
}

void showCursorRow(Gtk::TreeView& table) {
    Gtk::TreePath path;
    Gtk::TreeViewColumn* column = nullptr;
    table.get_cursor(path, column);
    if (path.empty())
        return;
    Gdk::Rectangle visible;
    table.get_visible_rect(visible);
    Gdk::Rectangle row;
    table.get_background_area(path, *table.get_column(0), row);
    if (row.get_height() > visible.get_height()) {
        if (row.get_y() != 0)
            table.scroll_to_row(path, 0);
    } else if (row.get_y() < 0 || row.get_y() + row.get_height() > visible.get_height()) {
        table.scroll_to_row(path);
    }
}

bool isPlainUpOrDown(const GdkEventKey& key) {
    const bool arrow = key.keyval == GDK_KEY_Down || key.keyval == GDK_KEY_KP_Down || key.keyval == GDK_KEY_Up ||
                       key.keyval == GDK_KEY_KP_Up;
    return arrow && (key.state & gtk_accelerator_get_default_mod_mask()) == 0;
}

bool scrollThroughTallItem(const Glib::RefPtr<Gtk::Adjustment>& position, int top, int height, int shown, int line,
                           bool down) {
    if (height <= shown || shown <= 0)
        return false;
    const int most = std::max(1, shown - std::min(line, shown / 5));
    const int step = down ? std::min(most, top + height - shown) : -std::min(most, -top);
    if (down ? step <= 0 : step >= 0)
        return false;
    const double before = position->get_value();
    position->set_value(before + step);
    return position->get_value() != before;
}

bool scrollThroughTallCursorRow(Gtk::TreeView& table, bool down) {
    Gtk::TreePath path;
    Gtk::TreeViewColumn* column = nullptr;
    table.get_cursor(path, column);
    if (path.empty() || !table.get_vadjustment())
        return false;
    Gdk::Rectangle visible;
    table.get_visible_rect(visible);
    Gdk::Rectangle row;
    table.get_background_area(path, *table.get_column(0), row);
    return scrollThroughTallItem(table.get_vadjustment(), row.get_y(), row.get_height(), visible.get_height(),
                                 lineHeightOf(table), down);
}

NarrowWrapping::NarrowWrapping(Gtk::TreeView& table, Gtk::TreeViewColumn& column, Gtk::CellRendererText& text)
    : table_(table), column_(column), text_(text) {
    // Cut short, a text asks for little width, so that a table of long names never makes the window wider than the
    // screen before it knows its width.
    text_.property_ellipsize() = Pango::ELLIPSIZE_END;
    text_.property_wrap_mode() = Pango::WRAP_WORD_CHAR;
    table_.signal_size_allocate().connect([this](const Gtk::Allocation& given) { measure(given.get_width()); }, true);
    // After the table has scrolled to the row, as far as it scrolls.
    table_.signal_cursor_changed().connect([this] {
        if (isNarrow() || wrapsWhole_)
            showCursorRowSoon();
    });
    table_.signal_key_press_event().connect(
        [this](GdkEventKey* key) {
            return (isNarrow() || wrapsWhole_) && isPlainUpOrDown(*key) &&
                   scrollThroughTallCursorRow(table_, key->keyval == GDK_KEY_Down || key->keyval == GDK_KEY_KP_Down);
        },
        false);
}

void NarrowWrapping::showCursorRowSoon() {
    if (showing_.connected())
        return;
    showing_ = Glib::signal_idle().connect(
        [this] {
            showCursorRow(table_);
            return false;
        },
        Glib::PRIORITY_LOW);
}

void NarrowWrapping::measure(int tableWidth) {
    // The rows are measured again after the width changes, one by one, and the cursor row would be left where its
    // old height put it: each time the table's height changes, the cursor row is brought back into view.
    if (const Glib::RefPtr<Gtk::Adjustment> scrolling = table_.get_vadjustment(); scrolling != heights_) {
        heightsChanged_.disconnect();
        heights_ = scrolling;
        heightsChanged_ = heights_->signal_changed().connect([this] {
            if (isNarrow() || wrapsWhole_)
                showCursorRowSoon();
        });
    }
    const int line = lineHeightOf(table_);
    // What the column leaves the cell, as the table lays out its cells: the same for every row.
    Gdk::Rectangle cell;
    if (const auto rows = table_.get_model(); table_.get_realized() && rows && !rows->children().empty())
        table_.get_cell_area(Gtk::TreePath("0"), column_, cell);
    const int cellWidth = std::max(line, cell.get_width() > 0 ? cell.get_width() : column_.get_width());
    const bool widthChanged = std::exchange(cellWidth_, cellWidth) != cellWidth;
    const int room = tableWidth < narrowInLines * line ? cellWidth : 0;
    const int was = std::exchange(room_, room);
    if (was == room) {
        // Whole texts are wrapped anew at the new width.
        if (widthChanged && wrapsWhole_ && !isNarrow())
            measureCellsSoon();
        return;
    }
    if (was == 0)
        fixedHeights_ = table_.get_fixed_height_mode();
    if (fixedHeights_)
        table_.set_fixed_height_mode(room == 0);
    // A column asks for the width of its widest cell, which is the width that its words were wrapped at: it would
    // hold the table at the width that it first had, wider than the screen, though the window were narrowed. A narrow
    // column asks for a line's width, and the table gives it the rest.
    column_.set_fixed_width(room == 0 ? -1 : line);
    fitCell();
    measureCellsSoon();
}

void NarrowWrapping::measureCellsSoon() {
    // Its cells are measured again once the table has been allocated: asked while it is, the column would keep no
    // width until the window was laid out anew, and a list filled while it shows, as the places found by a search,
    // showed none of its rows.
    if (!resizing_.connected())
        resizing_ = Glib::signal_idle().connect([this] {
            column_.queue_resize();
            return false;
        });
}

void NarrowWrapping::keepWordsWholeInEachRow() {
    column_.set_cell_data_func(text_,
                               [this](Gtk::CellRenderer*, const Gtk::TreeModel::iterator&) { keepWordsWhole(); });
}

void NarrowWrapping::keepWordsWhole() {
    text_.property_size_set() = false;
    const int room = room_ - 2 * static_cast<int>(text_.property_xpad());
    if (!isNarrow() || room <= 0)
        return;
    const Glib::RefPtr<Pango::Layout> layout = table_.create_pango_layout(text_.property_text().get_value());
    if (const Pango::AttrList attributes = text_.property_attributes().get_value(); attributes.gobj())
        layout->set_attributes(const_cast<Pango::AttrList&>(attributes));
    const Pango::FontDescription font = table_.get_pango_context()->get_font_description();
    const int size = font.get_size();
    if (size <= 0)
        return;
    // The cell is drawn smaller by its font's size, under the sizes that its own attributes give its parts.
    const auto atSize = [&font, size](PangoLayout* copy, double scale) {
        Pango::FontDescription scaled = font;
        scaled.set_size(static_cast<int>(size * scale));
        pango_layout_set_font_description(copy, scaled.gobj());
    };
    if (const double scale = largestScaleWithin(layout->gobj(), atSize, room).value_or(1); scale < 1) {
        text_.property_size() = static_cast<int>(size * scale);
        text_.property_size_set() = true;
    }
}

NarrowWrapping::~NarrowWrapping() {
    heightsChanged_.disconnect();
    showing_.disconnect();
    resizing_.disconnect();
}

void NarrowWrapping::fitCell(bool whole) {
    const int padding = text_.property_xpad();
    const int width = isNarrow() ? room_ : whole && !table_.get_fixed_height_mode() ? cellWidth_ : 0;
    wrapsWhole_ = wrapsWhole_ || (width > 0 && !isNarrow());
    // Wrapped words are all shown; a one-line text is cut short rather than widening the table.
    text_.property_ellipsize() = width > 0 ? Pango::ELLIPSIZE_NONE : Pango::ELLIPSIZE_END;
    text_.property_wrap_width() = width > 0 ? std::max(1, width - 2 * padding) : -1;
}

} // namespace lq
