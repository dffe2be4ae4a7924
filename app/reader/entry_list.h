/// A list of places in the book: each a line of text, with a line of details below it. It belongs to the main thread.
#pragma once

#include "shell/narrow_wrapping.h"

#include <functional>
#include <gtkmm/liststore.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/treeview.h>
#include <optional>

namespace lq {

class EntryList final : public Gtk::ScrolledWindow {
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

    explicit EntryList(const std::string& name);

    /// Entries are asked for only as they are shown or spoken.
    /// The cursor goes straight to its row, so that a screen reader hears of no other on the way.
    void setEntries(std::size_t count, std::function<Entry(std::size_t)> entryAt, std::size_t cursor = 0);
    std::size_t size() const { return rows_->children().size(); }

    std::optional<std::size_t> cursor() const;
    /// Also brings the row to the middle.
    void setCursor(std::size_t row);
    Gtk::TreeView& view() { return view_; }

    sigc::signal<void(std::size_t)> chosen;

private:
    void showRow(const Gtk::TreeModel::const_iterator& row);

    std::function<Entry(std::size_t)> entryAt_;
    Gtk::TreeModelColumn<std::size_t> indexColumn_;
    Glib::RefPtr<Gtk::ListStore> rows_;
    Gtk::CellRendererText renderer_;
    Gtk::TreeViewColumn column_;
    Gtk::TreeView view_;
    NarrowWrapping wrapping_{view_, column_, renderer_};
};

} // namespace lq
