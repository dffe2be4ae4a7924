#include "books/book_renderer.h"

#include "books/download_manager.h"
#include "books/downloading_view.h"
#include "books/thumbnail_service.h"
#include "library/book_facts.h"
#include "shell/localization.h"
#include "shell/narrow_wrapping.h"
#include "shell/window_size.h"

#include <gdkmm/general.h>
#include <gtkmm/icontheme.h>

#include <limits>

namespace lq {

/// Where a tile shows each of its parts, from its top, under its cover.
struct TileLayout {
    int cover = 0;
    int titleY = 0;
    int underY = 0;
    int badgesY = 0;
    int height = 0;
};

/// Where a row shows each of its parts, in the row's own coordinates, left to right.
struct RowLayout {
    int line = 0;
    int margin = 0;
    Gdk::Rectangle cover;
    int textX = 0;
    int textWidth = 0;
    int titleY = 0;
    int titleLines = 1;
    int authorLines = 1;
    int authorY = 0;
    int informationY = 0;
    int badgesY = 0;
    /// A narrow row that the list's height cuts short leaves out the parts under its title and author.
    bool showsInformation = true;
    bool showsBadges = true;
    bool showsButton = true;
    /// The button's icon, and the part of the row where a click presses it.
    Gdk::Rectangle button;
    Gdk::Rectangle buttonTarget;
    int height = 0;
    /// A narrow row in a list too low for a line of its title and one of its author at the reader's size draws its
    /// texts this much smaller, so that both are in sight.
    double textScale = 1;
};

namespace {

/// Everything is measured in lines of the view's text, so that it grows with the reader's font.
constexpr int rowLines = 5;
constexpr int tileWidthInLines = 9;
/// A tile's cover, at its largest.
constexpr int tileCoverLines = 10;
/// The least width of a row, in lines: in the largest text the screen is hardly wider.
constexpr int rowLeastWidthInLines = 4;
/// A text laid out in as many lines as it takes, none cut short; and one laid out on one line, however wide.
constexpr int allLines = 0;
constexpr int unwrapped = std::numeric_limits<int>::min();

/// A text as a row or a tile draws it, `scale` times the view's size: in `lines` at most, cut short after the last, or
/// in all that it takes. Words wrap whole; only a word wider than `width` is broken.
Glib::RefPtr<Pango::Layout> textLayout(Gtk::Widget& view, const std::string& text, int width, bool bold, int lines,
                                       double scale = 1) {
    const auto layout = view.create_pango_layout(text);
    Pango::FontDescription font = layout->get_context()->get_font_description();
    font.set_weight(bold ? Pango::WEIGHT_BOLD : Pango::WEIGHT_NORMAL);
    if (scale < 1) {
        const int size = std::max(1, static_cast<int>(font.get_size() * scale));
        if (font.get_size_is_absolute())
            font.set_absolute_size(size);
        else
            font.set_size(size);
    }
    layout->set_font_description(font);
    layout->set_single_paragraph_mode();
    layout->set_wrap(Pango::WRAP_WORD_CHAR);
    if (width != unwrapped)
        layout->set_width(std::max(width, lineHeightOf(view)) * Pango::SCALE);
    if (lines != allLines) {
        layout->set_ellipsize(Pango::ELLIPSIZE_END);
        layout->set_height(-lines);
    }
    return layout;
}

/// How many lines the whole text takes.
int linesOf(Gtk::Widget& view, const std::string& text, int width, bool bold, double scale) {
    return text.empty() ? 0 : textLayout(view, text, width, bold, allLines, scale)->get_line_count();
}

/// Whether each word of the text is no wider than `width`.
bool wordsFitIn(Gtk::Widget& view, const std::string& text, int width, bool bold, double scale) {
    if (text.empty())
        return true;
    const auto layout = textLayout(view, text, width, bold, allLines, scale);
    // Between words alone, a word wider than the line reaches past its end.
    layout->set_wrap(Pango::WRAP_WORD);
    int wide = 0;
    int high = 0;
    layout->get_pixel_size(wide, high);
    return wide <= width;
}

/// What a row takes beside its texts' lines, above and below them, in lines.
constexpr double rowEdgesInLines = 1.0 / 3;

/// How much smaller than the view's a narrow row's text is drawn within `room` of the list's height, as in the
/// largest text on a low screen: as large as leaves a line for the title and one for the author, and the row's edges;
/// and the height of a line so drawn.
struct RowText {
    double scale;
    int line;
};

RowText rowText(Gtk::Widget& view, int line, int room) {
    if (room <= 0)
        return {1, line};
    const int most = static_cast<int>(room / (2 + rowEdgesInLines));
    if (line <= most)
        return {1, line};
    const auto drawnLine = [&](double scale) {
        int width = 0;
        int height = 0;
        textLayout(view, "Xg", line, true, 1, scale)->get_pixel_size(width, height);
        return height;
    };
    // The font's line is near but not always in proportion to its size: the scale is found from the line drawn.
    double scale = 1.0 * most / line;
    int height = drawnLine(scale);
    for (int tries = 0; tries < 4 && height > most; ++tries) {
        scale *= 1.0 * most / height;
        height = drawnLine(scale);
    }
    return {scale, height};
}

/// A row gives its title and author all the lines that they take at the width of its texts, which `lines` counts, one
/// under the other from near its top, and grows with them: a title cut short may read as another's. A wide row keeps
/// at least a line for each and the height of its cover. A narrow one, as in large text, puts what it shows under
/// them below them, and in a list whose `room` is lower than the row leaves those parts out, so that the title and the
/// author take as much of what is in sight as they can. The list shows the start of a row taller than itself.
RowLayout rowLayout(int line, int width, int room, bool narrow,
                    const std::function<std::pair<int, int>(int textWidth)>& lines,
                    const std::function<bool(int textWidth)>& wordsFit = {}) {
    RowLayout layout;
    layout.line = line;
    layout.margin = line / 2;
    const int gap = line / 6;
    const int step = line + gap;
    const int iconSize = 3 * line / 2;
    if (!narrow) {
        layout.cover = {layout.margin, layout.margin, 7 * line / 2, 9 * line / 2};
        layout.textX = layout.cover.get_width() + 3 * layout.margin;
        layout.textWidth = width - layout.textX - 3 * line;
        const auto [titleLines, authorLines] = lines(layout.textWidth);
        layout.titleLines = std::max(1, titleLines);
        layout.authorLines = std::max(1, authorLines);
        layout.titleY = layout.margin;
        layout.authorY = layout.titleY + layout.titleLines * line + gap;
        layout.informationY = layout.authorY + layout.authorLines * line + gap;
        layout.badgesY = layout.informationY + step;
        layout.button = {width - 9 * line / 4, 2 * line, iconSize, iconSize};
        layout.height = std::max((rowLines * 2 + 1) * line / 2, layout.badgesY + line + layout.margin);
        layout.buttonTarget = {width - 3 * line, 0, 3 * line, layout.height};
        return layout;
    }
    int coverWidth = std::min(7 * line / 2, width / 6);
    const auto textXBeside = [&](int cover) { return cover > 0 ? cover + 2 * layout.margin : layout.margin; };
    const auto textWidthBeside = [&](int cover) { return std::max(line, width - textXBeside(cover) - layout.margin); };
    // A word broken across lines reads as two: where a word of the title or the author is wider than the room beside
    // the cover and not than the row, the row leaves the cover out.
    if (wordsFit && !wordsFit(textWidthBeside(coverWidth)) && wordsFit(textWidthBeside(0)))
        coverWidth = 0;
    const int top = line / 6;
    layout.cover = {layout.margin, top, coverWidth, coverWidth * 9 / 7};
    // The author's place is counted in lines from the title's top: the title's last line ends above the author.
    layout.titleY = top;
    layout.textX = textXBeside(coverWidth);
    layout.textWidth = textWidthBeside(coverWidth);
    const auto [titleLines, authorLines] = lines(layout.textWidth);
    layout.titleLines = titleLines;
    layout.authorLines = authorLines;
    layout.authorY = top + std::max(1, titleLines) * line;
    // Under the title and the author: the information, the badges and the progress, and the button, in as many of
    // these parts as are shown.
    const auto place = [&](int parts) {
        layout.informationY = layout.authorY + authorLines * line + gap;
        layout.badgesY = layout.informationY + step;
        // The badges and the progress take the width of the texts, and the button has a line of its own below them.
        layout.button = {width - layout.margin - iconSize, layout.badgesY + step, iconSize, iconSize};
        layout.showsInformation = parts > 0;
        layout.showsBadges = parts > 1;
        layout.showsButton = parts > 2;
        const int texts = parts > 2   ? layout.button.get_y() + iconSize
                          : parts > 1 ? layout.badgesY + line
                          : parts > 0 ? layout.informationY + line
                                      : layout.authorY + authorLines * line;
        layout.height = std::max(texts, layout.cover.get_y() + layout.cover.get_height()) + top;
    };
    place(3);
    if (room > 0 && layout.height > room) {
        layout.cover.set_height(std::max(0, std::min(layout.cover.get_height(), room - 2 * top)));
        for (int parts = 2; parts >= 0 && layout.height > room; --parts)
            place(parts);
    }
    const int targetY = layout.button.get_y() - line / 4;
    layout.buttonTarget = {width - 3 * line, targetY, 3 * line, layout.height - targetY};
    return layout;
}

const char* iconFor(BookCell::Place place) {
    switch (place) {
    case BookCell::Place::OnDevice:
        return "computer-symbolic";
    case BookCell::Place::InCloud:
        return "weather-overcast-symbolic";
    case BookCell::Place::Streamed:
        return "network-wireless-symbolic";
    case BookCell::Place::Missing:
        return "dialog-warning-symbolic";
    default:
        return nullptr;
    }
}

} // namespace

Glib::RefPtr<Gdk::Pixbuf> coverOf(const BookPtr& book, int width, int height) {
    Glib::RefPtr<Gdk::Pixbuf> cover = LQThumbnailService::instance().requestThumbnailForBook(book);
    if (!cover) {
        cover = Glib::wrap(gtk_icon_theme_load_icon(gtk_icon_theme_get_default(), getCoverImgName(*book).c_str(),
                                                    height, GTK_ICON_LOOKUP_FORCE_SIZE, nullptr));
    }
    if (!cover)
        return cover;
    const double scale = std::min(1.0 * width / cover->get_width(), 1.0 * height / cover->get_height());
    const auto scaled = [scale](int length) { return std::max(1, static_cast<int>(length * scale)); };
    return cover->scale_simple(scaled(cover->get_width()), scaled(cover->get_height()), Gdk::INTERP_BILINEAR);
}

/// Draws in the cell's own coordinates and in the colour of its state, mirrored for right-to-left languages.
class BookRenderer::Painter {
public:
    Painter(Cairo::RefPtr<Cairo::Context> canvas, Gtk::Widget& view, const Gdk::Rectangle& area, Gtk::StateFlags state)
        : line(lineHeightOf(view)), canvas_(std::move(canvas)), view_(view), area_(area) {
        const auto style = view.get_style_context();
        style->context_save();
        style->set_state(state);
        colour_ = style->get_color(state);
        style->context_restore();
    }

    void text(const std::string& text, int x, int y, int width, bool bold = false, int lines = 1, double scale = 1) {
        const auto layout = textLayout(view_, text, width, bold, lines, scale);
        Gdk::Cairo::set_source_rgba(canvas_, colour_);
        canvas_->move_to(left(x, width), area_.get_y() + y);
        layout->show_in_cairo_context(canvas_);
    }

    /// Centred in the box.
    void picture(const Glib::RefPtr<Gdk::Pixbuf>& picture, int x, int y, int width, int height) {
        if (!picture)
            return;
        Gdk::Cairo::set_source_pixbuf(canvas_, picture, left(x, width) + (width - picture->get_width()) / 2,
                                      area_.get_y() + y + (height - picture->get_height()) / 2);
        canvas_->paint();
    }

    /// Outlined, so that a white page stands out.
    void cover(const BookPtr& book, int x, int y, int width, int height) {
        const Glib::RefPtr<Gdk::Pixbuf> scaled = coverOf(book, width, height);
        if (!scaled)
            return;
        picture(scaled, x, y, width, height);
        canvas_->set_source_rgba(0.5, 0.5, 0.5, 0.5);
        canvas_->set_line_width(1);
        canvas_->rectangle(left(x, width) + (width - scaled->get_width()) / 2 + 0.5,
                           area_.get_y() + y + (height - scaled->get_height()) / 2 + 0.5, scaled->get_width() - 1,
                           scaled->get_height() - 1);
        canvas_->stroke();
    }

    void icon(const char* name, int x, int y, int size) {
        if (const Gtk::IconInfo found =
                Gtk::IconTheme::get_default()->lookup_icon(name, size, Gtk::ICON_LOOKUP_FORCE_SIZE)) {
            GtkIconInfo* info = const_cast<GtkIconInfo*>(found.gobj());
            picture(Glib::wrap(
                        gtk_icon_info_load_symbolic(info, colour_.gobj(), nullptr, nullptr, nullptr, nullptr, nullptr)),
                    x, y, size, size);
        }
    }

    void bar(double fraction, bool green, int x, int y, int width) {
        const int height = std::max(5, line / 3);
        const int filled = static_cast<int>(width * std::clamp(fraction, 0.0, 1.0));
        const int top = area_.get_y() + y + (line - height) / 2;
        Gdk::Cairo::set_source_rgba(canvas_, Gdk::RGBA(green ? "#3fae5a" : "#f6a62f"));
        canvas_->rectangle(left(x, filled), top, filled, height);
        canvas_->fill();
        Gdk::Cairo::set_source_rgba(canvas_, colour_);
        canvas_->set_line_width(1);
        canvas_->rectangle(left(x, width) + 0.5, top + 0.5, width - 1, height - 1);
        canvas_->stroke();
    }

    const int line;

private:
    int left(int x, int width) const {
        return area_.get_x() + (view_.get_direction() == Gtk::TEXT_DIR_RTL ? area_.get_width() - x - width : x);
    }

    Cairo::RefPtr<Cairo::Context> canvas_;
    Gtk::Widget& view_;
    Gdk::Rectangle area_;
    Gdk::RGBA colour_;
};

void BookRenderer::confogureCellWith(BookPtr book, bool withSize) {
    book_ = std::move(book);
    cell_ = shape_ == Shape::Row ? rowFor(*book_, withSize) : tileFor(*book_);
    download_ = LQBookDownloadManager::instance().getProgresForBook(*book_);
    property_text() = download_ ? cell_.spoken + ", " + LocalizedString("general-downloading") : cell_.spoken;
}

BookRenderer::BookRenderer(Shape shape) : shape_(shape) {
    // The view marks the focus around the cell's aligned area, which for a text cell is its one line of text: the
    // whole book is drawn, and ringed.
    GTK_CELL_RENDERER_GET_CLASS(gobj())->get_aligned_area = [](GtkCellRenderer*, GtkWidget*, GtkCellRendererState,
                                                               const GdkRectangle* cell,
                                                               GdkRectangle* aligned) { *aligned = *cell; };
}

RowLayout BookRenderer::layoutRow(Gtk::Widget& view, int width) const {
    const int viewLine = lineHeightOf(view);
    const bool narrow = width < narrowInLines * viewLine;
    const auto [scale, line] = narrow ? rowText(view, viewLine, room_.get_height()) : RowText{1, viewLine};
    const auto lines = [&](int textWidth) {
        return std::pair{linesOf(view, book_ ? book_->title : "", textWidth, true, scale),
                         linesOf(view, book_ ? book_->author : "", textWidth, false, scale)};
    };
    const auto wordsFit = [&](int textWidth) {
        return !book_ || (wordsFitIn(view, book_->title, textWidth, true, scale) &&
                          wordsFitIn(view, book_->author, textWidth, false, scale));
    };
    RowLayout layout = rowLayout(line, width, room_.get_height(), narrow, lines, wordsFit);
    layout.textScale = scale;
    return layout;
}

bool BookRenderer::pressesButton(Gtk::Widget& view, int fromEnd, int y, int width) const {
    const RowLayout layout = layoutRow(view, width);
    const Gdk::Rectangle& target = layout.buttonTarget;
    return layout.showsButton && width - fromEnd >= target.get_x() && y >= target.get_y();
}

bool BookRenderer::isNarrow(Gtk::Widget& view, int width) {
    return width < narrowInLines * lineHeightOf(view);
}

BookRenderer::WidestTexts BookRenderer::widestTextsOf(Gtk::Widget& view, std::span<const BookPtr> books) {
    // One layout for each weight, laid out anew for each text: a list may hold thousands.
    const auto title = textLayout(view, "", unwrapped, true, allLines);
    const auto author = textLayout(view, "", unwrapped, false, allLines);
    const auto widthOf = [](const Glib::RefPtr<Pango::Layout>& layout, const std::string& text) {
        layout->set_text(text);
        int width = 0;
        int height = 0;
        layout->get_pixel_size(width, height);
        return width;
    };
    WidestTexts widest;
    for (const BookPtr& book : books) {
        widest.title = std::max(widest.title, widthOf(title, book->title));
        widest.author = std::max(widest.author, widthOf(author, book->author));
    }
    return widest;
}

bool BookRenderer::rowsAreAlike(Gtk::Widget& view, int width, WidestTexts widest) {
    if (isNarrow(view, width))
        return false;
    // The width of a wide row's texts, which their lines do not change.
    const int textWidth = rowLayout(lineHeightOf(view), width, 0, false, [](int) { return std::pair{1, 1}; }).textWidth;
    return widest.title <= textWidth && widest.author <= textWidth;
}

void BookRenderer::get_preferred_width_vfunc(Gtk::Widget& view, int& minimum, int& natural) const {
    natural = tileWidthInLines * lineHeightOf(view);
    if (shape_ == Shape::Tile && room_.get_width() > 0)
        natural = std::min(natural, room_.get_width());
    minimum = natural;
    if (shape_ == Shape::Row) {
        minimum = rowLeastWidthInLines * lineHeightOf(view);
        // A row narrows with the screen, on which, at twice the scale, four lines of the largest text are wider than
        // it: the window would reach past its edge.
        if (auto* window = dynamic_cast<Gtk::Window*>(view.get_toplevel()))
            if (const std::optional<GdkRectangle> area = workAreaOf(window->gobj()))
                minimum = std::min(minimum, area->width / 2);
    }
}

void BookRenderer::get_preferred_height_vfunc(Gtk::Widget& view, int& minimum, int& natural) const {
    // A list asks a row's height for the row's least width, not for the width that it has: the row is as high as
    // it is drawn at the width of the list.
    if (shape_ == Shape::Row) {
        minimum = natural = layoutRow(view, view.get_allocated_width()).height;
        return;
    }
    int least = 0;
    int width = 0;
    get_preferred_width_vfunc(view, least, width);
    minimum = natural = layoutTile(view, width).height;
}

void BookRenderer::get_preferred_height_for_width_vfunc(Gtk::Widget& view, int width, int& minimum,
                                                        int& natural) const {
    if (shape_ == Shape::Row)
        return get_preferred_height_vfunc(view, minimum, natural);
    minimum = natural = layoutTile(view, width).height;
}

void BookRenderer::render_vfunc(const Cairo::RefPtr<Cairo::Context>& canvas, Gtk::Widget& view, const Gdk::Rectangle&,
                                const Gdk::Rectangle& area, Gtk::CellRendererState state) {
    Painter painter(canvas, view, area, get_state(view, state));
    if (shape_ == Shape::Row)
        drawRow(painter, view, area.get_width());
    else
        drawTile(painter, view, area.get_width());
}

void BookRenderer::drawRow(Painter& painter, Gtk::Widget& view, int width) const {
    const RowLayout layout = layoutRow(view, width);
    const int line = painter.line;
    if (layout.cover.get_width() > 0 && layout.cover.get_height() > 0)
        painter.cover(book_, layout.cover.get_x(), layout.cover.get_y(), layout.cover.get_width(),
                      layout.cover.get_height());
    const int x = layout.textX;
    const int textWidth = layout.textWidth;
    painter.text(book_->title, x, layout.titleY, textWidth, true, allLines, layout.textScale);
    if (layout.authorLines > 0)
        painter.text(book_->author, x, layout.authorY, textWidth, false, allLines, layout.textScale);
    if (layout.showsInformation)
        painter.text(download_ ? downloadStatusText(*download_) : cell_.information, x, layout.informationY, textWidth);
    if (layout.showsBadges) {
        const int barX = drawBadges(painter, x, layout.badgesY);
        const int barWidth = std::min(12 * line, x + textWidth - barX);
        if (const std::optional<double> fraction = download_ ? download_ : cell_.progress; fraction && barWidth >= line)
            painter.bar(*fraction, download_ || cell_.synced, barX, layout.badgesY, barWidth);
    }
    if (layout.showsButton)
        painter.icon(download_ ? "process-stop-symbolic" : "help-about-symbolic", layout.button.get_x(),
                     layout.button.get_y(), layout.button.get_width());
}

void BookRenderer::setRoom(int width, int height) {
    room_ = {0, 0, width, height};
}

std::string BookRenderer::tileUnderTitle() const {
    if (!book_)
        return {};
    if (download_)
        return downloadStatusText(*download_);
    return cell_.information.empty() ? book_->author : cell_.information;
}

TileLayout BookRenderer::layoutTile(Gtk::Widget& view, int width) const {
    const int line = lineHeightOf(view);
    // The title and what stands under it take every line that they need: a title cut short may read as another's. A
    // title keeps the room of two lines, so that tiles of short titles stand alike.
    const int titleLines = std::max(2, linesOf(view, book_ ? book_->title : "", width, true, 1));
    const int underLines = std::max(1, linesOf(view, tileUnderTitle(), width, false, 1));
    // A quarter of a line above the title and below the texts, and a line of badges.
    const int texts = (titleLines + underLines) * line + 3 * line / 2;
    TileLayout layout;
    if (room_.get_height() <= 0) {
        layout.cover = tileCoverLines * line;
    } else {
        // The texts come first; a cover of less than a line would show nothing of it.
        const int left = std::min(tileCoverLines * line, room_.get_height() - texts);
        layout.cover = left >= line ? left : 0;
    }
    layout.titleY = layout.cover + line / 4;
    layout.underY = layout.titleY + titleLines * line;
    layout.badgesY = layout.underY + underLines * line + line / 4;
    layout.height = layout.cover + texts;
    return layout;
}

void BookRenderer::drawTile(Painter& painter, Gtk::Widget& view, int width) const {
    const TileLayout layout = layoutTile(view, width);
    if (layout.cover > 0)
        painter.cover(book_, 0, 0, width, layout.cover);
    painter.text(book_->title, 0, layout.titleY, width, true, allLines);
    painter.text(tileUnderTitle(), 0, layout.underY, width, false, allLines);
    const int barX = drawBadges(painter, 0, layout.badgesY);
    if (const std::optional<double> fraction = download_ ? download_ : cell_.progress)
        painter.bar(*fraction, download_.has_value(), barX, layout.badgesY, width - barX);
}

int BookRenderer::drawBadges(Painter& painter, int x, int y) const {
    const std::string_view content = hasTextOrAudio(*book_);
    for (const char* name :
         {iconFor(cell_.place), content.starts_with("text") ? "format-justify-left-symbolic" : nullptr,
          content.ends_with("audio") ? "audio-volume-high-symbolic" : nullptr,
          cell_.star && !download_ ? "starred-symbolic" : nullptr}) {
        if (name) {
            painter.icon(name, x, y, painter.line);
            x += 3 * painter.line / 2;
        }
    }
    return x;
}

} // namespace lq
