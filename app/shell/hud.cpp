#include "shell/hud.h"

#include "shell/localization.h"
#include "shell/widgets.h"

#include <atkmm/object.h>
#include <pangomm/attrlist.h>

#include <algorithm>

namespace lq {

using namespace std::chrono_literals;

namespace {

/// How long a reader who reads slowly, letter by letter under a magnifier at the largest sizes, takes to find a hint
/// and read it through. A text without spaces counts a word for every few letters.
std::chrono::milliseconds readingTimeOf(const Glib::ustring& text) {
    constexpr auto toFind = 2s;
    constexpr auto perWord = 750ms;
    constexpr std::size_t lettersToAWord = 6;
    std::size_t words = 0;
    bool inWord = false;
    for (const gunichar letter : text) {
        const bool space = g_unichar_isspace(letter);
        words += !space && !inWord;
        inWord = !space;
    }
    words = std::max(words, text.length() / lettersToAWord);
    return toFind + perWord * static_cast<long>(words);
}

/// At the largest sizes a hint or the words of a wait may be wider or taller than the window, which would cut them off:
/// they are drawn smaller until `shown`, the label or what holds it, fits.
void fitWithin(Gtk::Label& words, const Gtk::Widget& shown, int width, int height) {
    constexpr double step = 0.9;
    constexpr double least = 0.05;
    for (double scale = 1;; scale *= step) {
        Pango::AttrList attributes;
        Pango::Attribute scaled = Pango::Attribute::create_attr_scale(scale);
        attributes.insert(scaled);
        words.set_attributes(attributes);
        int leastWidth = 0;
        int naturalWidth = 0;
        shown.get_preferred_width(leastWidth, naturalWidth);
        int leastHeight = 0;
        int naturalHeight = 0;
        shown.get_preferred_height_for_width(std::clamp(naturalWidth, leastWidth, std::max(width, leastWidth)),
                                             leastHeight, naturalHeight);
        if ((leastWidth <= width && leastHeight <= height) || scale < least)
            return;
    }
}

} // namespace

Hud::Hud() {
    auto& panel = *Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, groupSpacing);
    panel.get_style_context()->add_class("hud");
    panel.set_valign(Gtk::ALIGN_CENTER);
    panel.pack_start(spinner_);
    panel.pack_start(progressText_);
    progressText_.set_justify(Gtk::JUSTIFY_CENTER);
    backdrop_.get_style_context()->add_class("backdrop-shade");
    backdrop_.set_center_widget(panel);
    setShown(backdrop_, false);
    add_overlay(backdrop_);

    hint_.get_style_context()->add_class("hud");
    hint_.set_halign(Gtk::ALIGN_CENTER);
    hint_.set_valign(Gtk::ALIGN_CENTER);
    // A word longer than the window's width is broken rather than cut.
    wrapLines(hint_);
    setShown(hint_, false);
    add_overlay(hint_);
    set_overlay_pass_through(hint_, true);
}

void Hud::showProgress(const std::string& message, const std::string& details, std::function<void()> cancel) {
    cancel_ = std::move(cancel);
    std::string text = details.empty() ? message : message + '\n' + details;
    if (cancel_)
        text += '\n' + LocalizedString("general-escape_cancels");
    progressText_.set_text(text);
    setShown(backdrop_, true);
    fitWords();
    spinner_.start();
    progressAnnouncement_.start(1s, [this] { announce(progressText_.get_text()); });
}

void Hud::hideProgress() {
    cancel_ = nullptr;
    progressAnnouncement_.stop();
    spinner_.stop();
    backdrop_.hide();
}

bool Hud::keyPressed(const GdkEventKey& event) {
    // A key that does something moves the reader on from a hint, which has then been read; a modifier alone does not.
    if (!event.is_modifier && hint_.get_visible()) {
        hintEnd_.stop();
        hint_.hide();
    }
    if (event.keyval != GDK_KEY_Escape || !cancel_ || !isProgressVisible())
        return false;
    const std::function<void()> cancel = cancel_;
    hideProgress();
    cancel();
    // The overlay goes without a word, and what has the focus may not change: the reader is told what the key did.
    tell(LocalizedString("general-wait_stopped"), 0ms);
    return true;
}

void Hud::showHint(const std::string& text, std::chrono::milliseconds duration) {
    hint_.set_text(text);
    hint_.show();
    fitWords();
    hintEnd_.start(std::max(duration, readingTimeOf(text)), [this] { hint_.hide(); });
}

void Hud::tell(const std::string& text, std::chrono::milliseconds duration) {
    showHint(text, duration);
    announce(text);
}

void Hud::on_size_allocate(Gtk::Allocation& allocation) {
    Gtk::Overlay::on_size_allocate(allocation);
    // Fitting asks for a new size, which must not fit the words again.
    if (allocation.get_width() != fittedWidth_ || allocation.get_height() != fittedHeight_)
        fitWords();
}

void Hud::fitWords() {
    fittedWidth_ = get_allocated_width();
    fittedHeight_ = get_allocated_height();
    if (fittedWidth_ <= 1 || fittedHeight_ <= 1)
        return;
    fitWithin(hint_, hint_, fittedWidth_, fittedHeight_);
    if (Gtk::Widget* panel = backdrop_.get_center_widget())
        fitWithin(progressText_, *panel, fittedWidth_, fittedHeight_);
}

void Hud::announce(const std::string& text) {
    // A screen reader speaks a message bar's words when it appears, so each announcement is a new one. Before a
    // notification's words it would say the word "notification".
    announcement_ = std::make_unique<Gtk::Box>();
    announcement_->get_accessible()->set_role(Atk::ROLE_INFO_BAR);
    announcement_->add(*Gtk::make_managed<Gtk::Label>(text));
    announcement_->set_opacity(0);
    // Filling the window, it would take every drop for itself.
    announcement_->set_halign(Gtk::ALIGN_START);
    announcement_->set_valign(Gtk::ALIGN_START);
    add_overlay(*announcement_);
    set_overlay_pass_through(*announcement_, true);
    announcement_->show_all();
    // A screen reader asks whether the bar and its words show as it hears of the bar, and the toolkit tells a widget
    // that has not been laid out yet as off the screen: where the window was laid out anew only a while after the bar
    // came, as once a menu has gone, it found nothing to say. The bar is given at once the place that the overlay
    // gives it as it lays the window out, its natural size in the corner, before a screen reader can ask.
    int leastWidth = 0;
    int naturalWidth = 0;
    announcement_->get_preferred_width(leastWidth, naturalWidth);
    int leastHeight = 0;
    int naturalHeight = 0;
    announcement_->get_preferred_height_for_width(naturalWidth, leastHeight, naturalHeight);
    Gtk::Allocation place(0, 0, naturalWidth, naturalHeight);
    announcement_->size_allocate(place);
    announcementEnd_.start(5s, [this] { announcement_.reset(); });
}

} // namespace lq
