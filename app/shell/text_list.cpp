#include "shell/text_list.h"

#include "shell/widgets.h"

#include <glibmm/markup.h>

namespace lq {
namespace {

Glib::ustring markupOf(const TextList::Row& row) {
    const Glib::ustring title = "<big>" + Glib::Markup::escape_text(row.title) + "</big>";
    // Orca says nothing at all of a cell whose text holds a line feed, but it reads across a paragraph separator.
    return row.detail.empty() ? title : title + "\u2029" + Glib::Markup::escape_text(row.detail);
}

} // namespace

TextList::TextList(const std::string& name) {
    Gtk::TreeModelColumnRecord columns;
    columns.add(titleColumn_);
    columns.add(markupColumn_);
    store_ = Gtk::ListStore::create(columns);

    auto& text = *Gtk::make_managed<Gtk::CellRendererText>();
    text.set_padding(groupSpacing, groupSpacing);
    table_.set_model(store_);
    table_.append_column("", text);
    wrapping_.emplace(table_, *table_.get_column(0), text);
    table_.get_column(0)->add_attribute(text.property_markup(), markupColumn_);
    wrapping_->keepWordsWholeInEachRow();
    table_.set_search_column(titleColumn_);
    table_.set_headers_visible(false);
    table_.set_grid_lines(Gtk::TREE_VIEW_GRID_LINES_HORIZONTAL);
    table_.set_activate_on_single_click();
    table_.signal_row_activated().connect(
        [this](const Gtk::TreePath& path, Gtk::TreeViewColumn*) { rowChosen(path.front()); });
    table_.signal_key_press_event().connect(sigc::mem_fun(*this, &TextList::onKey), false);
    setAccessibleName(table_, name);
    set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
    add(table_);
    table_.show();
}

void TextList::setName(const std::string& name) {
    if (table_.get_accessible()->get_name() != name)
        setAccessibleName(table_, name);
}

void TextList::setRows(std::vector<Row> rows) {
    // A screen reader would say an unchanged row again.
    if (rows == rows_)
        return;
    rows_ = std::move(rows);
    const std::size_t place = cursor().value_or(0);
    table_.unset_model();
    store_->clear();
    for (const Row& row : rows_) {
        const Gtk::TreeRow added = *store_->append();
        added[titleColumn_] = row.title;
        added[markupColumn_] = markupOf(row);
    }
    table_.set_model(store_);
    table_.set_search_column(titleColumn_);
    setCursor(place);
}

std::optional<std::size_t> TextList::cursor() {
    Gtk::TreePath path;
    Gtk::TreeViewColumn* column = nullptr;
    table_.get_cursor(path, column);
    return path.empty() ? std::nullopt : std::optional<std::size_t>(path.front());
}

void TextList::setCursor(std::size_t row) {
    if (!rows_.empty())
        table_.set_cursor(Gtk::TreePath(std::to_string(std::min(row, rows_.size() - 1))));
}

bool TextList::onKey(GdkEventKey* event) {
    const std::optional<std::size_t> row = cursor();
    if (event->keyval != GDK_KEY_Delete || !row)
        return false;
    removalAsked(*row);
    return true;
}

} // namespace lq
