/// A list whose rows are a title and, under it, a line of detail. It belongs to the main thread.
#pragma once

#include "shell/narrow_wrapping.h"

#include <gtkmm/liststore.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/treeview.h>

#include <optional>

namespace lq {

class TextList final : public Gtk::ScrolledWindow {
public:
    struct Row {
        std::string title;
        std::string detail;

        bool operator==(const Row&) const = default;
    };

    /// `name` is what a screen reader calls the list.
    explicit TextList(const std::string& name);

    /// For a list whose rows stand for one place after another, as the levels of a catalogue.
    void setName(const std::string& name);
    /// The cursor keeps its place.
    void setRows(std::vector<Row> rows);
    void setCursor(std::size_t row);
    void focusRows() { table_.grab_focus(); }

    /// By Enter or a click.
    sigc::signal<void(std::size_t)> rowChosen;
    /// By Delete.
    sigc::signal<void(std::size_t)> removalAsked;

private:
    std::optional<std::size_t> cursor();
    bool onKey(GdkEventKey* event);

    std::vector<Row> rows_;
    Gtk::TreeModelColumn<Glib::ustring> titleColumn_;
    Gtk::TreeModelColumn<Glib::ustring> markupColumn_;
    Glib::RefPtr<Gtk::ListStore> store_;
    Gtk::TreeView table_;
    std::optional<NarrowWrapping> wrapping_;
};

} // namespace lq
