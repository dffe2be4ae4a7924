#include "app/support/gtk_main.h"
#include "app/support/running_app.h"
#include "platform/table_cell_headers.h"

#include <gtest/gtest.h>
#include <gtkmm/liststore.h>
#include <gtkmm/treeview.h>
#include <gtkmm/window.h>

namespace lq {
namespace {

// A screen reader in a list's cell asks for the cell's headers. A list gives them, and a list without row headers an
// empty list: given nothing, the accessibility bridge warned at every question, as it freed a list that was not there.
TEST(ListCells, TellAScreenReaderTheirHeadersAsAListEmptyWhereThereAreNone) {
    const test::GtkMain gtk;
    answerHeaderCellsOfListCells();
    Gtk::TreeModelColumn<bool> enabled;
    Gtk::TreeModelColumn<Glib::ustring> name;
    Gtk::TreeModelColumnRecord columns;
    columns.add(enabled);
    columns.add(name);
    const Glib::RefPtr<Gtk::ListStore> rows = Gtk::ListStore::create(columns);
    (*rows->append())[name] = "A library";
    Gtk::TreeView table(rows);
    table.append_column_editable("On", enabled);
    table.append_column("Name", name);
    Gtk::Window window;
    window.add(table);
    window.show_all();
    ASSERT_TRUE(test::eventually([&] { return table.get_realized(); }));

    AtkObject* const list = table.get_accessible()->gobj();
    int cellCount = 0;
    for (int child = 0; child < atk_object_get_n_accessible_children(list); ++child) {
        AtkObject* const cell = atk_object_ref_accessible_child(list, child);
        if (ATK_IS_TABLE_CELL(cell) && atk_object_get_role(cell) != ATK_ROLE_COLUMN_HEADER) {
            ++cellCount;
            GPtrArray* const rowHeaders = atk_table_cell_get_row_header_cells(ATK_TABLE_CELL(cell));
            GPtrArray* const columnHeaders = atk_table_cell_get_column_header_cells(ATK_TABLE_CELL(cell));
            ASSERT_NE(rowHeaders, nullptr) << atk_object_get_name(cell);
            ASSERT_NE(columnHeaders, nullptr) << atk_object_get_name(cell);
            EXPECT_EQ(rowHeaders->len, 0u);
            EXPECT_EQ(columnHeaders->len, 1u);
            g_ptr_array_unref(rowHeaders);
            g_ptr_array_unref(columnHeaders);
        }
        g_object_unref(cell);
    }
    EXPECT_EQ(cellCount, 2);
}

} // namespace
} // namespace lq
