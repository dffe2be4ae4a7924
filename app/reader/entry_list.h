/// A list of places in the book: each a line of text, with a line of details below it. An empty list is no table of
/// no rows to the keys: it says what it would hold where it has the words for that, and is passed by otherwise. It
/// belongs to the main thread.
#pragma once

#include "shell/narrow_wrapping.h"

#include <functional>
#include <gtkmm/box.h>
#include <gtkmm/label.h>
#include <gtkmm/liststore.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/treeview.h>
#include <gtkmm/viewport.h>
#include <optional>

namespace lq {

/// Draws a row's text cut short where it is told to, while the text that it holds, which the list's cell gives a screen
/// reader to read, stays whole.
class ShortenedTextRenderer final : public Gtk::CellRendererText {
public:
    /// Draws and measures the row as the text and its attributes that it holds now, whatever it holds from now on.
    void keepDrawn();
    /// Draws the row as what it holds.
    void drawWhole() { drawn_.reset(); }

protected:
    void render_vfunc(const Cairo::RefPtr<Cairo::Context>& cr, Gtk::Widget& widget, const Gdk::Rectangle& background,
                      const Gdk::Rectangle& cell, Gtk::CellRendererState flags) override;
    void get_preferred_width_vfunc(Gtk::Widget& widget, int& minimum, int& natural) const override;
    void get_preferred_height_for_width_vfunc(Gtk::Widget& widget, int width, int& minimum,
                                              int& natural) const override;
    void get_preferred_height_vfunc(Gtk::Widget& widget, int& minimum, int& natural) const override;
    void get_preferred_width_for_height_vfunc(Gtk::Widget& widget, int height, int& minimum,
                                              int& natural) const override;

private:
    /// Runs `step` with the text drawn in place of the one held.
    template <class Step>
    void asDrawn(const Step& step) const;

    struct Drawn {
        Glib::ustring text;
        Pango::AttrList attributes;
    };
    std::optional<Drawn> drawn_;
};

class EntryList final : public Gtk::Box {
public:
    struct Entry {
        std::string text;
        std::string details;
        int indent = 0;
        /// Holds the reading position.
        bool current = false;
        /// A stretch of `text`, in bytes, in the colours of the sentence highlight.
        std::size_t highlightStart = 0;
        std::size_t highlightEnd = 0;
    };

    /// `empty` is what the list says, in place of its rows, while it holds none.
    explicit EntryList(const std::string& name, const std::string& empty = {});

    /// Entries are asked for only as they are shown or spoken.
    /// The cursor goes straight to its row, so that a screen reader hears of no other on the way.
    void setEntries(std::size_t count, std::function<Entry(std::size_t)> entryAt, std::size_t cursor = 0);
    std::size_t size() const { return count_; }

    std::optional<std::size_t> cursor() const;
    /// Also brings the row to the middle.
    void setCursor(std::size_t row);
    Gtk::TreeView& view() { return view_; }
    /// For texts of the reader's own, as notes: each row's words wrap over the lines they need, however wide the list,
    /// where other lists cut a row short at its end unless they are narrow.
    void holdTextsWhole();
    /// The rows, or the words that say there are none.
    void grabFocus();

    sigc::signal<void(std::size_t)> chosen;

    ~EntryList() override {
        remeasuring_.disconnect();
        fittingEmptyWords_.disconnect();
        askingRoom_.disconnect();
    }

private:
    void showRow(const Gtk::TreeModel::const_iterator& row);
    /// Shows the words that say there are no entries, or the rows, and moves the focus that the other had to them.
    void showWords(bool words);
    /// In a list lower than a line of a row's text, as in the largest text on a low screen, draws the rows' text
    /// smaller, so that each line is whole in the list's view as a row is read through; a list that has the room draws
    /// them at its own size.
    void fitRowsToTheView();
    /// A row taller than the list's view, its words wrapped in very large text, could be read only by scrolling the
    /// view, which the keys do not: its text is drawn smaller, no smaller than half the size of the other rows, so that
    /// it is whole in the view, and where even that is too large, cut short after the place found.
    void fitRowToTheView(Entry& entry);
    /// The words of an empty list, in the reader's size, could be taller than a list on a low screen, which cut them
    /// off: they are drawn smaller, so that they are whole in the list's view.
    void fitEmptyWordsToTheView();
    /// A list of texts held whole asks for the room of its tallest row at the view's size, up to the whole height of
    /// the page that scrolls it: on a low screen in very large text the buttons above it left it a strip, in which a
    /// note was drawn at half its size and cut short after a few words. The buttons are then reached by scrolling.
    void askRoomForTheTallestRow();
    /// Draws the entry's text `scale` times the view's size, its details smaller.
    void showText(const Entry& entry, double scale);
    /// The height of the row as the renderer draws it now.
    int rowHeight();

    std::function<Entry(std::size_t)> entryAt_;
    Gtk::TreeModelColumn<std::size_t> indexColumn_;
    Glib::RefPtr<Gtk::ListStore> rows_;
    ShortenedTextRenderer renderer_;
    Gtk::TreeViewColumn column_;
    Gtk::TreeView view_;
    NarrowWrapping wrapping_{view_, column_, renderer_};
    Gtk::Label empty_;
    /// Holds `empty_` in place of the rows: the list stays a view that scrolls, which a window fitted to a small
    /// screen leaves in place.
    Gtk::Viewport emptyView_{Gtk::Adjustment::create(0, 0, 0), Gtk::Adjustment::create(0, 0, 0)};
    /// The rows and the words are both held, one of them shown, so that the focus goes from one straight to the
    /// other.
    Gtk::ScrolledWindow rowsWindow_;
    Gtk::ScrolledWindow emptyWindow_;
    /// The entries shown. Rows that gave way to the words stay in the hidden view until it is filled again.
    std::size_t count_ = 0;
    sigc::connection remeasuring_;
    sigc::connection fittingEmptyWords_;
    sigc::connection askingRoom_;
    /// The scale that fits a line of the rows' text to the view.
    double rowScale_ = 1;
    /// The scale that fits the words of an empty list to the view.
    double emptyScale_ = 1;
    /// The height of the view that the rows were last fitted to.
    int rowRoom_ = 0;
    bool wholeTexts_ = false;
};

} // namespace lq
