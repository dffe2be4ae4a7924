#include "settings/settings_sheet.h"

#include "reader/reader_module.h"
#include "shell/label_layout.h"
#include "shell/localization.h"
#include "shell/narrow_wrapping.h"
#include "shell/picker.h"
#include "shell/router.h"
#include "shell/widgets.h"
#include "shell/window_size.h"

#include <glibmm/main.h>
#include <gtkmm/settings.h>
#include <gtkmm/switch.h>

#include <algorithm>
#include <cmath>
#include <utility>

namespace lq {
namespace {

/// A button's title in very large text takes more lines rather than make the sheet wider than the screen.
void wrapTitle(Gtk::Button& button) {
    if (auto* title = dynamic_cast<Gtk::Label*>(button.get_child())) {
        wrapLines(*title);
        title->set_justify(Gtk::JUSTIFY_CENTER);
    }
}

/// Lets the wrapping labels within `widget` break a word wider than the room too, as in very large text, where the
/// longest word would otherwise make the form wider than the screen.
void breakLongWords(Gtk::Widget& widget, bool within) {
    // A button's title breaks a long word in any case.
    if (auto* label = dynamic_cast<Gtk::Label*>(&widget);
        label && label->get_line_wrap() && !dynamic_cast<Gtk::Button*>(label->get_parent())) {
        setWrapMode(*label, within ? Pango::WRAP_WORD_CHAR : Pango::WRAP_WORD);
    } else if (auto* container = dynamic_cast<Gtk::Container*>(&widget)) {
        for (Gtk::Widget* child : container->get_children())
            breakLongWords(*child, within);
    }
}

/// Words drawn at `scale` times their own size; none where they are drawn at it.
Pango::AttrList drawnAt(double scale) {
    Pango::AttrList attributes;
    if (scale < 1) {
        Pango::Attribute smaller = Pango::Attribute::create_attr_scale(scale);
        attributes.insert(smaller);
    }
    return attributes;
}

/// The height of the label's text at `scale` times the label's own size, wrapped at the width that it is given.
int heightOf(Gtk::Label& label, double scale = 1) {
    const Glib::RefPtr<Pango::Layout> layout = label.create_pango_layout(label.get_text());
    if (label.get_line_wrap() && label.get_allocated_width() > 1) {
        layout->set_width(label.get_allocated_width() * PANGO_SCALE);
        layout->set_wrap(label.get_line_wrap_mode());
    }
    if (scale < 1) {
        Pango::AttrList attributes = drawnAt(scale);
        layout->set_attributes(attributes);
    }
    int width = 0;
    int height = 0;
    layout->get_pixel_size(width, height);
    return height;
}

/// The width that the label's text takes on one line at the label's own size, up to the most characters that it
/// allows, as the label asks for it: however much smaller its words are drawn to fit the view, and however much
/// narrower the label is made to fit the screen. A name measured so narrowed, as the text grew with the sheet open,
/// stood beside its control again in the largest text.
int ownWidthOf(Gtk::Label& label) {
    const Glib::RefPtr<Pango::Layout> layout = label.create_pango_layout(label.get_text());
    int width = 0;
    int height = 0;
    layout->get_pixel_size(width, height);
    if (label.get_line_wrap() && label.get_max_width_chars() > 0) {
        const Glib::RefPtr<Pango::Context> context = label.get_pango_context();
        const Pango::FontMetrics metrics = context->get_metrics(context->get_font_description());
        const int character = std::max(metrics.get_approximate_char_width(), metrics.get_approximate_digit_width());
        width = std::min(width, PANGO_PIXELS_CEIL(character * label.get_max_width_chars()));
    }
    return width;
}

/// The buttons that the control is or holds, side by side or one above another, each with the label of its title or
/// of a field's choice.
std::vector<std::pair<Gtk::Button*, Gtk::Label*>> buttonsOf(Gtk::Widget& control) {
    std::vector<std::pair<Gtk::Button*, Gtk::Label*>> buttons;
    if (auto* button = dynamic_cast<Gtk::Button*>(&control)) {
        Gtk::Label* title = dynamic_cast<Gtk::Label*>(button->get_child());
        if (auto* content = dynamic_cast<Gtk::Box*>(button->get_child())) {
            for (Gtk::Widget* child : content->get_children())
                title = title ? title : dynamic_cast<Gtk::Label*>(child);
        }
        if (title)
            buttons.emplace_back(button, title);
    } else if (auto* line = dynamic_cast<Gtk::Box*>(&control)) {
        for (Gtk::Widget* child : line->get_children())
            std::ranges::copy(buttonsOf(*child), std::back_inserter(buttons));
    }
    return buttons;
}

/// The wrapping label that the control is, or that a line of it holds beside its buttons; none for another control.
Gtk::Label* wordsOf(Gtk::Widget& control) {
    if (auto* label = dynamic_cast<Gtk::Label*>(&control); label && label->get_line_wrap())
        return label;
    if (auto* line = dynamic_cast<Gtk::Box*>(&control)) {
        for (Gtk::Widget* child : line->get_children())
            if (Gtk::Label* words = wordsOf(*child))
                return words;
    }
    return nullptr;
}

/// How long after the desktop's text has changed a settings sheet follows its rows as they are laid out anew, in
/// microseconds: the words of a button take their new size over a few frames, as the theme moves them there.
constexpr gint64 followingTime = 1'000'000;

/// How much smaller than their own size the words of a settings row may be drawn to fit the view: in text ten times
/// its size, as large as ordinary text.
constexpr double smallestWords = 0.1;

/// The share of the main window's height that a sheet takes at most: the reader sees the page's top line above it.
int shareOf(int windowHeight) {
    return windowHeight * 3 / 4;
}

/// How much smaller than their own size the words of a settings row may be drawn where the sheet could be higher:
/// as small as ordinary text, and no smaller, so that in ordinary text they keep their size. A sheet that settled for
/// words drawn a third of ordinary text's height left them unread.
double readableWordsOf(Gtk::Widget& widget) {
    constexpr double usualResolution = 96;
    const double resolution = gdk_screen_get_resolution(widget.get_screen()->gobj());
    return resolution > usualResolution ? std::max(smallestWords, usualResolution / resolution) : 1;
}

} // namespace

Gtk::Label& wrappingLabel(const std::string& text) {
    auto& label = *Gtk::make_managed<Gtk::Label>(text);
    label.set_line_wrap();
    label.set_max_width_chars(30);
    label.set_xalign(0);
    return label;
}

SettingsSheet::SettingsSheet(const std::string& title, const std::string& closeKey) : Sheet(title) {
    // A setting takes effect as it is changed.
    closesForKeysBelow = true;
    form_.set_row_spacing(controlSpacing);
    form_.set_column_spacing(groupSpacing);
    form_.set_border_width(groupSpacing);

    scroller_.set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
    scroller_.set_overlay_scrolling(false);
    scroller_.set_propagate_natural_width();
    scroller_.set_propagate_natural_height();
    Gtk::Window& window = LQRouter::instance().window();
    fitTheViewTo(window);
    // Most of the window, frame and all: the reader sees the page's top line, and where the sheet stands over it.
    mostHeight_ = [this] {
        return std::max(1, shareOf(LQRouter::instance().window().get_height()) - frameOf(GTK_WINDOW(gobj())).height);
    };
    window.signal_size_allocate().connect(sigc::track_obj(sigc::hide([this] { followTheWindow(); }), *this));
    scroller_.add(form_);
    form_.set_focus_vadjustment(scroller_.get_vadjustment());
    form_.signal_size_allocate().connect(sigc::hide([this] {
        arrangeForTheScreen();
        showFocusedRowSoon();
        if (g_get_monotonic_time() < followUntil_)
            followTheTextSoon();
    }));
    signal_set_focus().connect(sigc::hide([this] { showFocusedRowSoon(); }));
    // The view shrinks as the sheet is fitted to the screen, though the form keeps its size.
    scroller_.get_vadjustment()->signal_changed().connect([this] { showFocusedRowSoon(); });
    get_content_area()->pack_start(scroller_);
    close_ = add_button(LocalizedString(closeKey), Gtk::RESPONSE_CLOSE);
    // The desktop's text made larger or smaller: the sheet takes the size that it would open at, once its words are
    // drawn in the new text. A sheet grown to the screen's width in large text kept it once the text was smaller.
    if (const Glib::RefPtr<Gtk::Settings> settings = Gtk::Settings::get_default()) {
        const auto textChanged = [this] { textChanged_ = true; };
        settings->property_gtk_xft_dpi().signal_changed().connect(sigc::track_obj(textChanged, *this));
        settings->property_gtk_font_name().signal_changed().connect(sigc::track_obj(textChanged, *this));
    }
    signal_style_updated().connect([this] {
        // As the sheet would open in the new text: its words at their own size, drawn smaller anew where a row needs
        // it. It is measured once the form is laid out in the new text, since the words of its controls are drawn in
        // it only then.
        if (std::exchange(textChanged_, false)) {
            for (const auto& [label, scale] : std::exchange(textScales_, {})) {
                Pango::AttrList own = drawnAt(1);
                label->set_attributes(own);
            }
            followUntil_ = g_get_monotonic_time() + followingTime;
            form_.queue_resize();
        }
    });
}

void SettingsSheet::on_show() {
    const WindowSize opening = openingSize();
    set_default_size(opening.width, opening.height);
    Sheet::on_show();
}

WindowSize SettingsSheet::openingSize() {
    // The toolkit gives a window its first size as it shows, before any handler of its showing runs. By the screen's
    // width, which the form would otherwise make wider than the screen, and the sheet's content then scroll sideways;
    // a form that a sheet narrower than the screen squeezes keeps its names beside their controls, wrapping them.
    // Names that come to stand above their controls leave the sheet as wide as the screen lets the form be with them
    // beside, rather than as narrow as the longest name wrapped: a slider would be the width of that name.
    int least = 0;
    int besideWidth = 0;
    get_preferred_width(least, besideWidth);
    arrangeForTheScreen();
    int width = -1;
    if (const std::optional<GdkRectangle> area = workAreaOf(GTK_WINDOW(gobj())); area && stacked_)
        width = sizeWithin({besideWidth, 1}, {area->width, area->height}, frameOf(GTK_WINDOW(gobj()))).width;
    // Within its share of the window, as it would take it later on: a sheet that first took its own height fitted its
    // rows to a view higher than it came to have, and was made lower once it showed.
    int height = -1;
    if (mostHeight_) {
        int natural = 0;
        get_preferred_height_for_width(width > 0 ? width : besideWidth, least, natural);
        height = std::min(natural, std::max(least, mostHeight_()));
    }
    return {width, height};
}

void SettingsSheet::followTheTextSoon() {
    if (!following_.connected())
        following_ = Glib::signal_idle().connect(sigc::track_obj(
                                                     [this] {
                                                         followTheText();
                                                         return false;
                                                     },
                                                     *this),
                                                 Glib::PRIORITY_LOW);
}

void SettingsSheet::followTheText() {
    if (!get_mapped())
        return;
    WindowSize opening = openingSize();
    int least = 0;
    int natural = 0;
    if (opening.width <= 0) {
        get_preferred_width(least, natural);
        opening.width = natural;
    }
    if (opening.height <= 0) {
        get_preferred_height_for_width(opening.width, least, natural);
        opening.height = natural;
    }
    if (const std::optional<GdkRectangle> area = workAreaOf(GTK_WINDOW(gobj())))
        opening = sizeWithin(opening, {area->width, area->height}, frameOf(GTK_WINDOW(gobj())));
    set_default_size(opening.width, opening.height);
    if (const Glib::RefPtr<Gdk::Window> shown = get_window();
        !shown || shown->get_width() != opening.width || shown->get_height() != opening.height)
        resize(opening.width, opening.height);
    showFocusedRowSoon();
}

void SettingsSheet::useListSize() {
    Sheet::useListSize();
    mostHeight_ = nullptr;
}

void SettingsSheet::addRow(const std::string& nameKey, Gtk::Widget& control) {
    control.set_hexpand();
    control.set_valign(Gtk::ALIGN_CENTER);
    Gtk::Label& name = wrappingLabel(LocalizedString(nameKey) + ':');
    form_.add(name);
    form_.add(control);
    rows_.push_back({&name, control});
    arrange(stacked_);
}

void SettingsSheet::addWideRow(Gtk::Widget& widget) {
    widget.set_hexpand();
    form_.add(widget);
    rows_.push_back({nullptr, widget});
    arrange(stacked_);
}

void SettingsSheet::arrangeForTheScreen() {
    const std::optional<GdkRectangle> area = workAreaOf(LQRouter::instance().window().gobj());
    if (!area)
        return;
    int least = 0;
    int sheet = 0;
    int form = 0;
    get_preferred_width(least, sheet);
    form_.get_preferred_width(least, form);
    const int border = 2 * static_cast<int>(form_.get_border_width());
    if (const bool stacked = stacksIn(area->width - frameOf(GTK_WINDOW(gobj())).width - (sheet - form) - border);
        stacked != stacked_)
        arrange(stacked);
}

bool SettingsSheet::stacksIn(int width) const {
    // The widths that the two columns take side by side, whichever way the rows stand now. A wrapping name asks for
    // little, and would wrap a letter to a line beside a control that took the rest.
    int names = 0;
    int controls = 0;
    for (const Row& row : rows_) {
        if (!row.name || !row.control.get_visible())
            continue;
        if (auto* name = dynamic_cast<Gtk::Label*>(row.name))
            names = std::max(names, ownWidthOf(*name));
        int least = 0;
        int natural = 0;
        row.control.get_preferred_width(least, natural);
        controls = std::max(controls, least);
    }
    return names > 0 && names + static_cast<int>(form_.get_column_spacing()) + controls > width;
}

SettingsSheet::RowParts SettingsSheet::partsOf(const Row& row) const {
    RowParts parts;
    parts.name = stacked_ && row.name && row.name->get_visible() ? dynamic_cast<Gtk::Label*>(row.name) : nullptr;
    parts.gap = parts.name ? form_.get_row_spacing() : 0;
    parts.named = parts.name ? heightOf(*parts.name) : 0;
    parts.slider = dynamic_cast<StepSlider*>(&row.control);
    if (parts.slider) {
        parts.pieces.push_back({nullptr, parts.slider->valueHeight(), parts.slider->trackHeight()});
        return parts;
    }
    for (const auto& [button, title] : buttonsOf(row.control))
        parts.pieces.push_back(
            {title, heightOf(*title), button->get_allocated_height() - title->get_allocated_height()});
    // A row of words, such as a sample sentence beside its button, is drawn smaller as a name is: taken at its own
    // size, the sentence in very large text made the sheet as high as all of its lines, far more than its share.
    if (Gtk::Label* words = parts.pieces.empty() ? wordsOf(row.control) : nullptr)
        parts.pieces.push_back(
            {words, heightOf(*words), row.control.get_allocated_height() - words->get_allocated_height()});
    if (parts.pieces.empty())
        parts.pieces.push_back({nullptr, 0, row.control.get_allocated_height()});
    return parts;
}

int SettingsSheet::heightAt(const RowParts& parts, const RowParts::Piece& piece, double scale) {
    const int words = (parts.name ? heightOf(*parts.name, scale) : 0) +
                      (piece.label ? heightOf(*piece.label, scale) : static_cast<int>(std::ceil(piece.words * scale)));
    return parts.gap + piece.rest + words;
}

void SettingsSheet::keepARowInSight() {
    // Each row as tall as it is with all of its words at their own size, however small some are drawn now; and as it
    // is with them drawn as small as ordinary text.
    int tallest = 0;
    int tallestReadable = 0;
    const double readable = readableWordsOf(form_);
    for (const Row& row : rows_) {
        if (!row.control.get_visible())
            continue;
        const RowParts parts = partsOf(row);
        for (const RowParts::Piece& piece : parts.pieces) {
            tallest = std::max(tallest, parts.named + parts.gap + piece.words + piece.rest);
            tallestReadable = std::max(tallestReadable, heightAt(parts, piece, readable));
        }
    }
    // Within the screen, with what the sheet holds beside the form, such as its Close button.
    const int border = 2 * static_cast<int>(form_.get_border_width());
    int least = tallest + border;
    // A sheet that shows its tallest row as it is, or two lines of its text and that row with its words drawn no
    // smaller than ordinary text, keeps its size: in ordinary text on a small screen the page keeps its room beside
    // the sheet. One that kept its size for showing two lines of ordinary text, at twice the scale on a small screen,
    // drew the focused slider's name and value a few pixels high, or not at all.
    if (const int shown = scroller_.get_allocated_height();
        scroller_.get_min_content_height() <= 0 &&
        shown >= std::min(least, std::max(2 * lineHeightOf(form_), tallestReadable + border)))
        return fitRowsWithin(shown - border);
    if (const std::optional<GdkRectangle> area = workAreaOf(GTK_WINDOW(gobj()))) {
        int sheet = 0;
        int natural = 0;
        get_preferred_height(sheet, natural);
        // What the sheet holds beside the form's view, but for the Close button, which can scroll with the form. The
        // view's own least height, not the least that it is given: before it is given one, the view asks for the
        // least of its scroll bar, which would count as held beside it, and the first fitting had less room.
        int view = 0;
        scroller_.get_preferred_height(view, natural);
        const int beside = sheet - view;
        const int besideButClose =
            beside -
            (closeHeight_ == 0 ? get_action_area()->get_allocated_height() + get_content_area()->get_spacing() : 0);
        int most = area->height - frameOf(GTK_WINDOW(gobj())).height;
        // A sheet takes more than its share of the window where its view would be too low for a row even with its
        // words drawn as small as ordinary text, as at twice the scale on a small screen: the reader sees the setting
        // being changed whole, and what is left of the page above.
        if (mostHeight_)
            most = std::min(most, std::max(mostHeight_(), besideButClose + tallestReadable + border));
        const int room = most - beside;
        // The sheet is laid out again, and this is done anew, once the button has moved.
        if (closeHeight_ == 0 && room < least)
            return letCloseScrollWithForm(true);
        if (closeHeight_ > 0 && room - closeHeight_ >= least)
            return letCloseScrollWithForm(false);
        least = std::min(least, room);
    }
    least = std::max(0, std::min(least, scroller_.get_max_content_height()));
    if (least != scroller_.get_min_content_height()) {
        scroller_.set_min_content_height(least);
        takeItsShare();
    }
    fitRowsWithin(least - border);
}

void SettingsSheet::fitRowsWithin(int height) {
    // In hundredths, so that the labels, laid out again at the sizes that they are given, come to rest.
    constexpr double steps = 100;
    const auto drawAt = [this](Gtk::Label* label, double scale) {
        if (label)
            drawFittedAt(label->gobj(), textScales_.insert_or_assign(label, scale).first->second);
    };
    for (const Row& row : rows_) {
        const RowParts parts = partsOf(row);
        // A row of buttons shows one at a time, with the name drawn as small as the smallest is. A name or a title
        // drawn smaller takes fewer lines.
        double nameScale = 1;
        bool fitting = true;
        for (const RowParts::Piece& piece : parts.pieces) {
            const auto fits = [&](int hundredths) { return heightAt(parts, piece, hundredths / steps) <= height; };
            // The largest size, in hundredths so that the labels, laid out again, come to rest, that fits.
            int lowest = static_cast<int>(smallestWords * steps);
            int highest = static_cast<int>(steps);
            if (height > 0 && !fits(highest)) {
                while (lowest < highest) {
                    const int middle = (lowest + highest + 1) / 2;
                    if (fits(middle))
                        lowest = middle;
                    else
                        highest = middle - 1;
                }
                fitting = fitting && fits(lowest);
            } else {
                lowest = highest;
            }
            drawAt(piece.label, lowest / steps);
            nameScale = std::min(nameScale, lowest / steps);
        }
        // Where the row would not fit even at its smallest, as at twice the scale on a small screen in very large
        // text, where the sheet keeps to the lower half of the window, a slider's name keeps its size, and the slider
        // is seen with its value.
        if (parts.slider && !fitting)
            nameScale = 1;
        const int above = parts.name && (fitting || !parts.slider) ? parts.gap + heightOf(*parts.name, nameScale) : 0;
        drawAt(parts.name, nameScale);
        // A slider's value below its track is drawn as much smaller as its name, so that the slider is seen whole.
        if (parts.slider)
            parts.slider->fitWithinHeight(height - above);
    }
}

void SettingsSheet::letCloseScrollWithForm(bool within) {
    // The dialog finds its button for a response only among the buttons below the form.
    Gtk::Widget* const close = close_;
    Gtk::Container* const below = get_action_area();
    if (!close || !below || (close->get_parent() == &form_) == within)
        return;
    close->reference();
    if (within) {
        closeHeight_ = std::max(1, below->get_allocated_height() + get_content_area()->get_spacing());
        below->remove(*close);
        // After the last row, however the rows stand.
        form_.attach(*close, 0, 2 * static_cast<int>(rows_.size()) + 1, 2, 1);
    } else {
        closeHeight_ = 0;
        form_.remove(*close);
        below->add(*close);
    }
    close->unreference();
}

void SettingsSheet::showFocusedRowSoon() {
    if (!showingFocus_.connected())
        showingFocus_ = Glib::signal_idle().connect(sigc::track_obj(
                                                        [this] {
                                                            keepARowInSight();
                                                            showFocusedRow();
                                                            return false;
                                                        },
                                                        *this),
                                                    Glib::PRIORITY_LOW);
}

void SettingsSheet::followTheWindow() {
    Gtk::Window& window = LQRouter::instance().window();
    if (window.get_width() == windowWidth_ && window.get_height() == windowHeight_)
        return;
    fitTheViewTo(window);
    takeItsShare();
    showFocusedRowSoon();
}

void SettingsSheet::fitTheViewTo(const Gtk::Window& window) {
    windowWidth_ = window.get_width();
    windowHeight_ = window.get_height();
    // The view as high as the form, up to most of the window. How high a row needs it to be is worked out anew once
    // the sheet has its size, lowering it first where a smaller window leaves less.
    const int most = shareOf(windowHeight_);
    if (scroller_.get_min_content_height() > most)
        scroller_.set_min_content_height(most);
    scroller_.set_max_content_height(most);
}

void SettingsSheet::takeItsShare() {
    // One not yet shown takes its size from the window's as it shows.
    const Glib::RefPtr<Gdk::Window> shown = get_window();
    if (!mostHeight_ || !get_mapped() || !shown)
        return;
    int least = 0;
    int natural = 0;
    get_preferred_height(least, natural);
    const int height = std::min(natural, std::max(least, mostHeight_()));
    if (height == shown->get_height())
        return;
    // At the width that the sheet has, within the screen: in very large text it may be wider as it first shows, before
    // it is fitted to the screen.
    int width = shown->get_width();
    if (const std::optional<GdkRectangle> area = workAreaOf(GTK_WINDOW(gobj())))
        width = sizeWithin({width, height}, {area->width, area->height}, frameOf(GTK_WINDOW(gobj()))).width;
    resize(width, height);
}

void SettingsSheet::showFocusedRow() {
    Gtk::Widget* const focus = get_focus();
    const auto row = std::ranges::find_if(
        rows_, [focus](const Row& row) { return focus && (focus == &row.control || focus->is_ancestor(row.control)); });
    if (row == rows_.end())
        return;
    const Gtk::Allocation control = row->control.get_allocation();
    int top = control.get_y();
    const int bottom = control.get_y() + control.get_height();
    if (row->name && row->name->get_visible())
        top = std::min(top, row->name->get_allocation().get_y());
    const Glib::RefPtr<Gtk::Adjustment> scrolling = scroller_.get_vadjustment();
    const double shown = scrolling->get_page_size();
    if (bottom - top > shown)
        top = control.get_y();
    double at = scrolling->get_value();
    if (bottom - top > shown || top < at)
        at = top;
    else if (bottom > at + shown)
        at = bottom - shown;
    if (at != scrolling->get_value())
        scrolling->set_value(at);
}

void SettingsSheet::arrange(bool stacked) {
    stacked_ = stacked;
    int top = 0;
    const auto place = [this](Gtk::Widget& widget, int left, int top, int width) {
        if (form_.child_property_left_attach(widget) != left)
            form_.child_property_left_attach(widget) = left;
        if (form_.child_property_top_attach(widget) != top)
            form_.child_property_top_attach(widget) = top;
        if (form_.child_property_width(widget) != width)
            form_.child_property_width(widget) = width;
    };
    for (const Row& row : rows_) {
        if (row.name)
            breakLongWords(*row.name, stacked);
        breakLongWords(row.control, stacked);
        if (!row.name) {
            place(row.control, 0, top++, 2);
        } else if (stacked) {
            place(*row.name, 0, top++, 2);
            place(row.control, 0, top++, 2);
            // The track takes the whole width, and its value stands below it.
            if (auto* slider = dynamic_cast<StepSlider*>(&row.control))
                slider->set_orientation(Gtk::ORIENTATION_VERTICAL);
        } else {
            place(*row.name, 0, top, 1);
            place(row.control, 1, top++, 1);
            if (auto* slider = dynamic_cast<StepSlider*>(&row.control))
                slider->set_orientation(Gtk::ORIENTATION_HORIZONTAL);
        }
    }
}

void SettingsSheet::addSlider(const std::string& nameKey, SliderValues values, std::function<int()> get,
                              std::function<void(int)> set) {
    auto& slider = *Gtk::make_managed<StepSlider>(LocalizedString(nameKey), std::move(values), std::move(set));
    addRow(nameKey, slider);
    keepCurrent([&slider, get = std::move(get)] { slider.setValue(get()); });
}

Gtk::Widget& SettingsSheet::addSwitch(const std::string& nameKey, std::function<bool()> get,
                                      std::function<void(bool)> set) {
    auto& control = *Gtk::make_managed<Gtk::Switch>();
    control.set_halign(Gtk::ALIGN_END);
    setAccessibleName(control, LocalizedString(nameKey));
    addRow(nameKey, control);
    keepCurrent([&control, get] { control.set_active(get()); });
    control.property_active().signal_changed().connect([&control, get, set = std::move(set)] {
        if (control.get_active() != get())
            set(control.get_active());
    });
    return control;
}

Gtk::Button& SettingsSheet::addField(const std::string& nameKey, std::function<std::string()> text,
                                     std::function<void()> choose) {
    // A long value, such as a voice's name, wraps rather than lose its end in large text.
    auto& value = *Gtk::make_managed<Gtk::Label>();
    value.set_xalign(0);
    value.set_line_wrap();
    value.set_max_width_chars(24);
    auto& content = *Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, controlSpacing);
    content.pack_end(value);

    auto& field = *Gtk::make_managed<Gtk::Button>();
    field.add(content);
    field.get_accessible()->set_description(LocalizedString("textSettings-acc_list"));
    field.signal_clicked().connect(std::move(choose));
    addRow(nameKey, field);
    keepCurrent([&field, &value, nameKey, text = std::move(text)] {
        const std::string chosen = text();
        value.set_text(chosen.empty() ? LocalizedString("textSettings-choose") : chosen);
        setAccessibleName(field, LocalizedString(nameKey) + (chosen.empty() ? "" : ": " + chosen));
    });
    return field;
}

void SettingsSheet::addPicker(const std::string& nameKey, std::function<std::vector<std::string>()> texts,
                              std::function<std::string()> chosen, std::function<void(int)> pick) {
    const auto picked = [this, pick = std::move(pick)](int row) {
        pick(row);
        updateData();
    };
    addField(nameKey, chosen, [=] {
        std::vector<std::string> offered = texts();
        if (offered.empty())
            return;
        LQPickerV::showPicker({.tittle = LocalizedString(nameKey),
                               .dataSource = std::move(offered),
                               .selectedValue = chosen(),
                               .itemSelected = picked,
                               // The list would cover the page that shows the change.
                               .shouldDismissOnPick = true});
    });
}

Gtk::Button& SettingsSheet::addButton(const std::string& titleKey, std::function<void()> action) {
    Gtk::Button& button = textButton(LocalizedString(titleKey), std::move(action));
    wrapTitle(button);
    addWideRow(button);
    return button;
}

void SettingsSheet::addButtons(std::initializer_list<Gtk::Button*> buttons) {
    auto& line = *Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, controlSpacing);
    for (Gtk::Button* button : buttons) {
        wrapTitle(*button);
        line.pack_start(*button);
    }
    stackWhenNarrow(line);
    addWideRow(line);
}

void SettingsSheet::retitle(Gtk::Button& button, const std::string& title) {
    auto* const label = dynamic_cast<Gtk::Label*>(button.get_child());
    if (!label)
        return button.set_label(title);
    if (label->get_text() != title)
        label->set_text(title);
}

void SettingsSheet::showLastRowWhile(std::function<bool()> condition) {
    keepCurrent([row = rows_.back(), condition = std::move(condition)] {
        if (row.name)
            setShown(*row.name, condition());
        setShown(row.control, condition());
    });
}

void SettingsSheet::focusWhenShown(Gtk::Widget& widget) {
    if (!focusOnMap_.connected())
        focusOnMap_ = signal_map().connect([&widget] { widget.grab_focus(); });
}

void SettingsSheet::keepCurrent(std::function<void()> show) {
    updates_.emplace_back(std::move(show))();
}

void SettingsSheet::updateData() {
    for (const auto& show : updates_)
        show();
}

void SettingsSheet::stopSamplesOnLeaving() {
    const auto stop = [] { LQReaderModule::instance().speech.testStopDeviceTTS(); };
    signal_set_focus().connect(sigc::hide(stop));
    signal_hide().connect(stop);
}

} // namespace lq
