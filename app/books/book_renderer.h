/// Draws one book in a list or a grid. To a screen reader it is a text cell that holds the book's spoken form. Its view
/// owns it, and it belongs to the main thread.
#pragma once

#include "books/book_cell.h"

#include <gtkmm/cellrenderertext.h>

namespace lq {

/// The book's cover or, until there is one, its placeholder, as large as fits the box.
Glib::RefPtr<Gdk::Pixbuf> coverOf(const BookPtr& book, int width, int height);

class BookRenderer final : public Gtk::CellRendererText {
public:
    enum class Shape { Row, Tile };

    explicit BookRenderer(Shape shape);

    void confogureCellWith(BookPtr book, bool withSize);

    /// Whether a click in a row of `width`, `fromEnd` from the row's end and `y` below its top, presses the button
    /// that opens the details or aborts a download.
    static bool pressesButton(Gtk::Widget& view, int fromEnd, int y, int width);
    /// The height of a row in a list of `width`.
    static int rowHeight(Gtk::Widget& view, int width);

private:
    void get_preferred_width_vfunc(Gtk::Widget& view, int& minimum, int& natural) const override;
    void get_preferred_height_vfunc(Gtk::Widget& view, int& minimum, int& natural) const override;
    void get_preferred_height_for_width_vfunc(Gtk::Widget& view, int, int& minimum, int& natural) const override;
    void render_vfunc(const Cairo::RefPtr<Cairo::Context>& canvas, Gtk::Widget& view, const Gdk::Rectangle&,
                      const Gdk::Rectangle& area, Gtk::CellRendererState state) override;

    class Painter;
    void drawRow(Painter& painter, int width) const;
    void drawTile(Painter& painter, int width) const;
    /// Returns where the last badge ends.
    int drawBadges(Painter& painter, int x, int y) const;

    Shape shape_;
    BookPtr book_;
    BookCell cell_;
    std::optional<double> download_;
};

} // namespace lq
