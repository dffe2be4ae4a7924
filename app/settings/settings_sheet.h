/// The base of the settings screens: a scrolling form of named controls, in a sheet that leaves the page in view. It
/// belongs to the main thread. Controls are given a way to read their value, and all show it anew at `updateData`.
#pragma once

#include "settings/step_slider.h"
#include "shell/sheet.h"
#include "shell/window_size.h"

#include <gtkmm/button.h>
#include <gtkmm/grid.h>
#include <gtkmm/scrolledwindow.h>

#include <map>

namespace lq {

class SettingsSheet : public Sheet {
protected:
    /// Every name that ends in "Key" is a localisation key.
    explicit SettingsSheet(const std::string& title, const std::string& closeKey = "general-close");

    /// The name stands beside its control, or above it where side by side they would be wider than the form, as in
    /// very large text. Every named row of the form stands the same way.
    void addRow(const std::string& nameKey, Gtk::Widget& control);
    void addWideRow(Gtk::Widget& widget);

    void addSlider(const std::string& nameKey, SliderValues values, std::function<int()> get,
                   std::function<void(int)> set);
    Gtk::Widget& addSwitch(const std::string& nameKey, std::function<bool()> get, std::function<void(bool)> set);
    /// A button that shows the chosen text, and leads to the choice.
    Gtk::Button& addField(const std::string& nameKey, std::function<std::string()> text, std::function<void()> choose);
    /// A field that offers its texts in the picker. With nothing to offer as yet, it opens nothing. A pick closes
    /// the picker and brings the keys back to the field, which says the new choice.
    void addPicker(const std::string& nameKey, std::function<std::vector<std::string>()> texts,
                   std::function<std::string()> chosen, std::function<void(int row)> pick);
    Gtk::Button& addButton(const std::string& titleKey, std::function<void()> action);
    /// Side by side in one row.
    void addButtons(std::initializer_list<Gtk::Button*> buttons);
    /// Gives a button of the form a new title in the label that it has, which keeps its lines wrapped as the form
    /// fits it: the toolkit's own way makes a new label of one line, which in very large text stood wider than the
    /// screen as the title changed with each letter typed.
    static void retitle(Gtk::Button& button, const std::string& title);
    void showLastRowWhile(std::function<bool()> condition);

    /// For a list that fills the form, so that it can keep its focused row in view.
    Glib::RefPtr<Gtk::Adjustment> verticalAdjustment() { return scroller_.get_vadjustment(); }

    /// The first widget so named has the focus when the sheet shows. A focus that is set before, instead, loses the
    /// first Tab, which starts over from the top.
    void focusWhenShown(Gtk::Widget& widget);

    /// Runs `show` now and at every `updateData`.
    void keepCurrent(std::function<void()> show);
    void updateData();

    /// For a screen that speaks samples: they end when the focus moves and when the screen closes.
    void stopSamplesOnLeaving();

    /// The sheet, without its frame, is no higher than `mostHeight` tells, and the form scrolls within it, in the
    /// largest text too; but for a sheet that keeps to a part of the window such as its lower half, three quarters of
    /// the main window, frame and all.
    void keepNoHigherThan(std::function<int()> mostHeight) { mostHeight_ = std::move(mostHeight); }
    /// A list's size instead, most of the window as it opens, which the sheet then keeps.
    void useListSize();

private:
    void on_show() override;

    struct Row {
        /// None for a wide row.
        Gtk::Widget* name;
        Gtk::Widget& control;
    };
    /// What a row shows, as the sheet fits it to its view: its name where it stands above its control, and each piece
    /// that the focus may be on, the words of which may be drawn smaller, beside the rest, which keeps its size.
    struct RowParts {
        struct Piece {
            /// None for a slider, whose value is drawn smaller by the slider, and for a control without words.
            Gtk::Label* label;
            /// At their own size.
            int words;
            int rest;
        };
        Gtk::Label* name = nullptr;
        int named = 0;
        int gap = 0;
        StepSlider* slider = nullptr;
        std::vector<Piece> pieces;
    };
    RowParts partsOf(const Row& row) const;
    /// The height of the row, shown with this piece of it, where its words are drawn at `scale` times their size.
    static int heightAt(const RowParts& parts, const RowParts::Piece& piece, double scale);
    /// Whether the names stand above their controls in a form of this width.
    bool stacksIn(int width) const;
    void arrangeForTheScreen();
    void arrange(bool stacked);
    /// Lets a sheet too low for its tallest control, as in very large text, be as high as that, so that the focused
    /// one is seen whole.
    void keepARowInSight();
    /// Lets the Close button scroll with the form, at its end, where a window too low for it beside the form's tallest
    /// control would leave the form a strip, as in very large text on a small screen; and back below the form where
    /// there is room for it again.
    void letCloseScrollWithForm(bool within);
    /// Draws the words of each row that stands below its name, the name's and its control's, smaller where the whole
    /// row would be taller than `height`: in very large text on a small screen the view showed a slider's track and
    /// value, and its name had scrolled away.
    void fitRowsWithin(int height);
    /// Scrolls the row that has the focus into view, its name too where both fit: in very large text the toolkit's
    /// scrolling brings a control in a taller row only partly into view, or not at all as the sheet opens.
    void showFocusedRow();
    void showFocusedRowSoon();
    /// Fits the sheet anew to the main window's size where that has changed: made larger again,
    /// the window left the sheet as low, and its words as small, as they were fitted to the smaller window.
    void followTheWindow();
    /// Keeps the main window's size as the one that the sheet is fitted to, and lets the view be as high as the form,
    /// up to three quarters of the window's height: as the sheet opens, and as it follows the window.
    void fitTheViewTo(const Gtk::Window& window);
    /// The sheet takes as much of the window as it would if it opened now, as the window and what a row needs change:
    /// a sheet that kept the size that it opened at covered the whole of a window made smaller, and kept to a strip of
    /// one made larger. A list's sheet keeps its size, as high as its tallest row at least.
    void takeItsShare();
    /// The size that the sheet takes as it shows, where either is not -1, as the toolkit's default size is told.
    WindowSize openingSize();
    /// Makes the sheet the size that it would open at in the desktop's text as it is now.
    void followTheText();
    void followTheTextSoon();

    Gtk::ScrolledWindow scroller_;
    Gtk::Grid form_;
    std::vector<Row> rows_;
    /// How much smaller than its own size each label that `fitRowsWithin` has drawn smaller is drawn.
    std::map<Gtk::Label*, double> textScales_;
    bool stacked_ = false;
    Gtk::Button* close_ = nullptr;
    /// What the Close button took of the sheet's height below the form, while it scrolls with the form; else 0.
    int closeHeight_ = 0;
    sigc::connection showingFocus_;
    /// The main window's size that the sheet was last fitted to.
    int windowWidth_ = 0;
    int windowHeight_ = 0;
    std::vector<std::function<void()>> updates_;
    sigc::connection focusOnMap_;
    std::function<int()> mostHeight_;
    /// Whether the desktop's text has changed since the sheet's style was last updated.
    bool textChanged_ = false;
    /// Until when, on the monotonic clock, the sheet is fitted to the text's new size as its rows are laid out anew.
    gint64 followUntil_ = 0;
    sigc::connection following_;
};

/// A label that its container will own, and that wraps rather than widen the screen.
Gtk::Label& wrappingLabel(const std::string& text);

} // namespace lq
