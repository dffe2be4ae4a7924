#include "reader/entry_list.h"

#include "shell/widgets.h"

#include <datasync/reader_settings.h>
#include <glibmm/main.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace lq {
namespace {

void apply(Pango::AttrList& list, Pango::Attribute attribute, std::size_t start, std::size_t end) {
    attribute.set_start_index(start);
    attribute.set_end_index(end);
    list.insert(attribute);
}

template <typename Make>
Pango::Attribute colourAttribute(Make make, int rgb) {
    const auto channel = [rgb](int shift) { return static_cast<guint16>((rgb >> shift & 0xFF) * 0x101); };
    return make(channel(16), channel(8), channel(0));
}

/// The height of a line of a row's text, drawn `scale` times the view's size.
int lineAt(Gtk::Widget& view, double scale) {
    const Glib::RefPtr<Pango::Layout> line = view.create_pango_layout("Xg");
    Pango::FontDescription font = line->get_context()->get_font_description();
    font.set_size(static_cast<int>(font.get_size() * scale));
    line->set_font_description(font);
    int width = 0;
    int height = 0;
    line->get_pixel_size(width, height);
    return height;
}

/// How much smaller than the view's its rows' text is drawn where the list's view is lower than a line of a row's text
/// at the view's size, as in the largest text on a low screen: as large as leaves a line whole in the view. A view
/// that has the room draws them at its own size, the reader's.
double rowScaleWithin(Gtk::Widget& view, int room) {
    const int line = lineAt(view, 1);
    if (room <= 0 || line <= room)
        return 1;
    // A font's line is near but not always in proportion to its size: the scale is found from the line drawn.
    double scale = 1.0 * room / line;
    for (int tries = 0; tries < 4 && lineAt(view, scale) > room; ++tries)
        scale *= 1.0 * room / lineAt(view, scale);
    return scale;
}

} // namespace

EntryList::EntryList(const std::string& name, const std::string& empty)
    : empty_(empty, Gtk::ALIGN_START, Gtk::ALIGN_START) {
    Gtk::TreeModelColumnRecord columns;
    columns.add(indexColumn_);
    rows_ = Gtk::ListStore::create(columns);
    renderer_.property_ypad() = controlSpacing;
    column_.pack_start(renderer_);
    column_.set_cell_data_func(renderer_, [this](Gtk::CellRenderer*, const auto& row) { showRow(row); });
    column_.set_sizing(Gtk::TREE_VIEW_COLUMN_FIXED);
    view_.append_column(column_);
    view_.set_headers_visible(false);
    view_.set_enable_search(false);
    view_.set_fixed_height_mode();
    view_.set_activate_on_single_click();
    view_.signal_row_activated().connect([this](const Gtk::TreePath& path, auto*) { chosen(path[0]); });
    setAccessibleName(view_, name);
    for (Gtk::ScrolledWindow* window : {&rowsWindow_, &emptyWindow_}) {
        window->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
        window->set_shadow_type(Gtk::SHADOW_IN);
    }
    rowsWindow_.signal_size_allocate().connect([this](const Gtk::Allocation&) {
        fitRowsToTheView();
        if (wholeTexts_ && !askingRoom_.connected())
            askingRoom_ = Glib::signal_idle().connect([this] {
                askRoomForTheTallestRow();
                return false;
            });
    });
    emptyWindow_.signal_size_allocate().connect([this](const Gtk::Allocation&) {
        // Measured once the list has been allocated, as the words' size changes what they ask for.
        if (!fittingEmptyWords_.connected())
            fittingEmptyWords_ = Glib::signal_idle().connect([this] {
                fitEmptyWordsToTheView();
                return false;
            });
    });
    rowsWindow_.add(view_);
    // A screen reader reads the words as the focus comes to them, without a role's name, as it reads a line of text.
    wrapLines(empty_);
    empty_.set_selectable();
    emptyView_.set_shadow_type(Gtk::SHADOW_NONE);
    emptyView_.add(empty_);
    emptyWindow_.add(emptyView_);
    view_.show();
    emptyView_.show_all();
    // Which of them is shown is the list's own choice, whatever shows the window around it.
    for (Gtk::ScrolledWindow* window : {&rowsWindow_, &emptyWindow_}) {
        window->set_no_show_all();
        pack_start(*window);
    }
    rowsWindow_.show();
    setEntries(0, {});
}

void EntryList::holdTextsWhole() {
    wholeTexts_ = true;
    // Each row is as high as its words need.
    view_.set_fixed_height_mode(false);
    column_.queue_resize();
}

void EntryList::fitRowsToTheView() {
    Gdk::Rectangle visible;
    view_.get_visible_rect(visible);
    const double scale = rowScaleWithin(view_, visible.get_height() - 2 * renderer_.property_ypad());
    // A row taller than the view is fitted to the view's height, which the rows were measured before.
    if (scale == rowScale_ && (visible.get_height() == rowRoom_ || !(wrapping_.isNarrow() || wholeTexts_)))
        return;
    rowScale_ = scale;
    rowRoom_ = visible.get_height();
    // Measured anew once the list has been allocated.
    if (!remeasuring_.connected())
        remeasuring_ = Glib::signal_idle().connect([this] {
            column_.queue_resize();
            return false;
        });
}

void EntryList::askRoomForTheTallestRow() {
    auto* page =
        get_parent() ? gtk_widget_get_ancestor(GTK_WIDGET(get_parent()->gobj()), GTK_TYPE_SCROLLED_WINDOW) : nullptr;
    if (!page || !entryAt_)
        return;
    int tallest = 0;
    for (std::size_t index = 0; index < size(); ++index) {
        Entry entry = entryAt_(index);
        renderer_.property_xpad() = groupSpacing * (1 + 2 * entry.indent);
        renderer_.drawWhole();
        wrapping_.fitCell(wholeTexts_);
        showText(entry, 1);
        tallest = std::max(tallest, rowHeight());
    }
    int separator = 0;
    gtk_widget_style_get(GTK_WIDGET(view_.gobj()), "vertical-separator", &separator, nullptr);
    Gdk::Rectangle visible;
    view_.get_visible_rect(visible);
    const int frame = std::max(0, rowsWindow_.get_allocated_height() - visible.get_height());
    // The page's own border lies around the list as well.
    const int pageRoom = gtk_widget_get_allocated_height(page) - 2 * controlSpacing - frame;
    const int wanted = size() == 0 || pageRoom <= 0 ? -1 : std::min(tallest + separator, pageRoom);
    if (wanted != rowsWindow_.get_min_content_height())
        rowsWindow_.set_min_content_height(wanted);
}

void EntryList::fitEmptyWordsToTheView() {
    if (!emptyWindow_.get_visible())
        return;
    const int room = emptyView_.get_allocated_height();
    const int width = emptyView_.get_allocated_width();
    const Glib::RefPtr<Pango::Layout> words = empty_.create_pango_layout(empty_.get_text());
    words->set_width(width * PANGO_SCALE);
    words->set_wrap(Pango::WRAP_WORD_CHAR);
    const auto scaled = [](double scale) {
        Pango::AttrList attributes;
        Pango::Attribute smaller = Pango::Attribute::create_attr_scale(scale);
        attributes.insert(smaller);
        return attributes;
    };
    const auto heightAt = [&](double scale) {
        Pango::AttrList attributes = scaled(scale);
        words->set_attributes(attributes);
        int drawnWidth = 0;
        int height = 0;
        words->get_pixel_size(drawnWidth, height);
        return height;
    };
    double scale = 1;
    if (room > 1 && width > 1) {
        // A text drawn smaller takes fewer lines as well as lower ones: a few tries find the size that fits.
        constexpr int tries = 6;
        constexpr double leastScale = 0.2;
        for (int tried = 0; tried < tries && scale > leastScale && heightAt(scale) > room; ++tried)
            scale = std::max(leastScale, scale * std::min(0.95, std::sqrt(1.0 * room / heightAt(scale))));
    }
    if (scale != emptyScale_) {
        emptyScale_ = scale;
        Pango::AttrList attributes = scaled(scale);
        empty_.set_attributes(attributes);
    }
}

void EntryList::grabFocus() {
    if (emptyWindow_.get_visible())
        empty_.grab_focus();
    else
        view_.grab_focus();
}

void EntryList::setEntries(std::size_t count, std::function<Entry(std::size_t)> entryAt, std::size_t cursor) {
    // Without words of its own, an empty list keeps its frame, which the keys pass by: a table shown later would make
    // a window sized for it grow.
    const bool saysEmpty = count == 0 && !empty_.get_text().empty();
    entryAt_ = std::move(entryAt);
    count_ = count;
    view_.set_can_focus(count > 0);
    // The rows that give way to the words stay, hidden: a screen reader that still held the row with the focus, and
    // found it gone as the focus reached the words, said the whole window and its tab again on the way to them.
    if (saysEmpty && rowsWindow_.get_visible())
        return showWords(true);
    view_.unset_model();
    rows_->clear();
    for (std::size_t index = 0; index < count; ++index)
        gtk_list_store_insert_with_values(rows_->gobj(), nullptr, -1, indexColumn_.index(), index, -1);
    view_.set_model(rows_);
    setCursor(cursor);
    showWords(saysEmpty);
}

void EntryList::showWords(bool words) {
    Gtk::Widget& focused = words ? static_cast<Gtk::Widget&>(empty_) : view_;
    showInPlaceOf(words ? emptyWindow_ : rowsWindow_, words ? rowsWindow_ : emptyWindow_,
                  [&focused] { focused.grab_focus(); });
}

void ShortenedTextRenderer::keepDrawn() {
    drawn_ = Drawn{property_text().get_value(), property_attributes().get_value()};
}

template <class Step>
void ShortenedTextRenderer::asDrawn(const Step& step) const {
    if (!drawn_)
        return step();
    auto& self = const_cast<ShortenedTextRenderer&>(*this);
    const Drawn held{property_text().get_value(), property_attributes().get_value()};
    self.property_text() = drawn_->text;
    self.property_attributes() = drawn_->attributes;
    step();
    self.property_text() = held.text;
    self.property_attributes() = held.attributes;
}

void ShortenedTextRenderer::render_vfunc(const Cairo::RefPtr<Cairo::Context>& cr, Gtk::Widget& widget,
                                         const Gdk::Rectangle& background, const Gdk::Rectangle& cell,
                                         Gtk::CellRendererState flags) {
    asDrawn([&] { CellRendererText::render_vfunc(cr, widget, background, cell, flags); });
}

void ShortenedTextRenderer::get_preferred_width_vfunc(Gtk::Widget& widget, int& minimum, int& natural) const {
    asDrawn([&] { CellRendererText::get_preferred_width_vfunc(widget, minimum, natural); });
}

void ShortenedTextRenderer::get_preferred_height_for_width_vfunc(Gtk::Widget& widget, int width, int& minimum,
                                                                 int& natural) const {
    asDrawn([&] { CellRendererText::get_preferred_height_for_width_vfunc(widget, width, minimum, natural); });
}

void ShortenedTextRenderer::get_preferred_height_vfunc(Gtk::Widget& widget, int& minimum, int& natural) const {
    asDrawn([&] { CellRendererText::get_preferred_height_vfunc(widget, minimum, natural); });
}

void ShortenedTextRenderer::get_preferred_width_for_height_vfunc(Gtk::Widget& widget, int height, int& minimum,
                                                                 int& natural) const {
    asDrawn([&] { CellRendererText::get_preferred_width_for_height_vfunc(widget, height, minimum, natural); });
}

void EntryList::showRow(const Gtk::TreeModel::const_iterator& row) {
    const std::size_t index = row->get_value(indexColumn_);
    // The rows kept hidden under the words hold no entries.
    if (index >= count_)
        return;
    Entry entry = entryAt_(index);
    std::ranges::replace_if(
        entry.text, [](char c) { return c == '\n' || c == '\r' || c == '\t'; }, ' ');
    renderer_.property_xpad() = groupSpacing * (1 + 2 * entry.indent);
    renderer_.drawWhole();
    wrapping_.fitCell(wholeTexts_);
    showText(entry, rowScale_);
    if (wrapping_.isNarrow() || wholeTexts_)
        fitRowToTheView(entry);
}

void EntryList::showText(const Entry& entry, double scale) {
    const std::string text = entry.details.empty() ? entry.text : entry.text + "\u2029" + entry.details;
    Pango::AttrList attributes;
    // Each part in a size of its own: the cell's scale would be taken in place of the details', not with it.
    apply(attributes, Pango::Attribute::create_attr_scale(scale), 0, entry.text.size());
    apply(attributes, Pango::Attribute::create_attr_scale(scale * PANGO_SCALE_SMALL), entry.text.size(), text.size());
    if (entry.current)
        apply(attributes, Pango::Attribute::create_attr_weight(Pango::WEIGHT_BOLD), 0, entry.text.size());
    if (entry.highlightEnd > entry.highlightStart) {
        for (const Pango::Attribute& colour :
             {colourAttribute(Pango::Attribute::create_attr_background,
                              datasync_lq_settings_getSentenceHighlightColor()),
              colourAttribute(Pango::Attribute::create_attr_foreground, datasync_lq_settings_getTextColor())})
            apply(attributes, colour, entry.highlightStart, entry.highlightEnd);
        // The stored fill is yellow in most themes, which barely stands out from a light row: the found word is
        // underlined in the list's own text colour as well, which its row is drawn to stand out from.
        const Gdk::RGBA rowText = view_.get_style_context()->get_color(view_.get_state_flags());
        const auto channel = [](double value) { return static_cast<guint16>(std::lround(value * 0xFFFF)); };
        apply(attributes, Pango::Attribute::create_attr_underline(Pango::UNDERLINE_SINGLE), entry.highlightStart,
              entry.highlightEnd);
        apply(attributes,
              Pango::Attribute::create_attr_underline_color(channel(rowText.get_red()), channel(rowText.get_green()),
                                                            channel(rowText.get_blue())),
              entry.highlightStart, entry.highlightEnd);
    }
    renderer_.property_text() = text;
    renderer_.property_attributes() = attributes;
}

int EntryList::rowHeight() {
    int least = 0;
    int natural = 0;
    renderer_.get_preferred_height_for_width(view_, renderer_.property_wrap_width() + 2 * renderer_.property_xpad(),
                                             least, natural);
    return least;
}

void EntryList::fitRowToTheView(Entry& entry) {
    Gdk::Rectangle visible;
    view_.get_visible_rect(visible);
    int separator = 0;
    gtk_widget_style_get(GTK_WIDGET(view_.gobj()), "vertical-separator", &separator, nullptr);
    const int room = visible.get_height() - separator;
    if (room <= 0 || rowHeight() <= room)
        return;
    // In hundredths, and a few times over: a text drawn smaller takes fewer lines as well as lower ones.
    constexpr double leastShare = 0.5;
    constexpr double steps = 100;
    constexpr int tries = 6;
    const double least = rowScale_ * leastShare;
    double scale = rowScale_;
    for (int tried = 0; tried < tries && scale > least && rowHeight() > room; ++tried) {
        scale = std::max(least, std::floor(steps * scale * std::sqrt(1.0 * room / rowHeight())) / steps);
        showText(entry, scale);
    }
    if (rowHeight() <= room)
        return;
    // The row's own words come before its details, which are left undrawn where both would not fit: a heading was
    // cut short to nothing beside its level and place. A screen reader reads the whole of it.
    const std::string details = std::exchange(entry.details, {});
    showText(entry, scale);
    if (rowHeight() <= room) {
        renderer_.keepDrawn();
        entry.details = details;
        showText(entry, scale);
        return;
    }
    // Cut short between words after the place found, as many words kept as leave the row whole in the view.
    const std::string text = entry.text;
    // At least its first word, where nothing is found in it: a row cut short to nothing but the ellipsis said nothing
    // to the eye, and its first word says most.
    const std::size_t firstWord = std::min(text.size(), text.find(' ', 1));
    const std::size_t found = std::min(text.size(), std::max(entry.highlightEnd, firstWord));
    std::vector<std::size_t> ends{found};
    for (std::size_t at = found; at < text.size(); ++at) {
        if (text[at] == ' ' && at > ends.back())
            ends.push_back(at);
    }
    const auto showTo = [&](std::size_t end) {
        entry.text = end < text.size() ? text.substr(0, end) + "…" : text;
        showText(entry, scale);
    };
    std::size_t fits = 0;
    for (std::size_t shorter = 0, longer = ends.size(); shorter < longer;) {
        const std::size_t middle = (shorter + longer) / 2;
        showTo(ends[middle]);
        if (rowHeight() <= room) {
            fits = middle;
            shorter = middle + 1;
        } else {
            longer = middle;
        }
    }
    showTo(ends[fits]);
    renderer_.keepDrawn();
    entry.text = text;
    entry.details = details;
    showText(entry, scale);
}

std::optional<std::size_t> EntryList::cursor() const {
    if (count_ == 0)
        return std::nullopt;
    const auto row = const_cast<Gtk::TreeView&>(view_).get_selection()->get_selected();
    return row ? std::optional(row->get_value(indexColumn_)) : std::nullopt;
}

void EntryList::setCursor(std::size_t row) {
    if (size() == 0)
        return;
    const Gtk::TreePath path(std::to_string(std::min(row, size() - 1)));
    view_.set_cursor(path);
    view_.scroll_to_row(path, 0.5f);
}

} // namespace lq
