/// Draws one book in a list or a grid. To a screen reader it is a text cell that holds the book's spoken form. Its view
/// owns it, and it belongs to the main thread.
#pragma once

#include "books/book_cell.h"

#include <gtkmm/cellrenderertext.h>

#include <span>

namespace lq {

/// The book's cover or, until there is one, its placeholder, as large as fits the box.
Glib::RefPtr<Gdk::Pixbuf> coverOf(const BookPtr& book, int width, int height);

struct RowLayout;
struct TileLayout;

class BookRenderer final : public Gtk::CellRendererText {
public:
    enum class Shape { Row, Tile };

    explicit BookRenderer(Shape shape);

    void confogureCellWith(BookPtr book, bool withSize);

    /// Whether a click in the row of the configured book, of `width`, `fromEnd` from the row's end and `y` below its
    /// top, presses the button that opens the details or aborts a download.
    bool pressesButton(Gtk::Widget& view, int fromEnd, int y, int width) const;
    /// Whether a list of `width` is narrow, as in large text: its rows then take more lines, each as many as its
    /// texts need.
    static bool isNarrow(Gtk::Widget& view, int width);
    /// How wide the widest title and the widest author of these books are, each on one line.
    struct WidestTexts {
        int title = 0;
        int author = 0;
    };
    static WidestTexts widestTextsOf(Gtk::Widget& view, std::span<const BookPtr> books);
    /// Whether every row of a wide list of `width` is as high as any other: whether each title and each author, no
    /// wider than `widest`, takes one line. Such a list need measure no more than one row.
    static bool rowsAreAlike(Gtk::Widget& view, int width, WidestTexts widest);
    /// The room that a narrow list or grid shows; none elsewhere. A tile keeps within it, its cover yielding to its
    /// texts. A row taller than it leaves out the parts under its title and author, which it shows whole.
    void setRoom(int width, int height);

private:
    void get_preferred_width_vfunc(Gtk::Widget& view, int& minimum, int& natural) const override;
    void get_preferred_height_vfunc(Gtk::Widget& view, int& minimum, int& natural) const override;
    void get_preferred_height_for_width_vfunc(Gtk::Widget& view, int, int& minimum, int& natural) const override;
    void render_vfunc(const Cairo::RefPtr<Cairo::Context>& canvas, Gtk::Widget& view, const Gdk::Rectangle&,
                      const Gdk::Rectangle& area, Gtk::CellRendererState state) override;

    class Painter;
    RowLayout layoutRow(Gtk::Widget& view, int width) const;
    void drawRow(Painter& painter, Gtk::Widget& view, int width) const;
    /// A tile gives its title and what stands under it every line that they take at its width, and grows with them.
    TileLayout layoutTile(Gtk::Widget& view, int width) const;
    /// The author, what the library says of the book, or the download's progress.
    std::string tileUnderTitle() const;
    void drawTile(Painter& painter, Gtk::Widget& view, int width) const;
    /// Returns where the last badge ends.
    int drawBadges(Painter& painter, int x, int y) const;

    Shape shape_;
    BookPtr book_;
    BookCell cell_;
    std::optional<double> download_;
    Gdk::Rectangle room_;
};

} // namespace lq
