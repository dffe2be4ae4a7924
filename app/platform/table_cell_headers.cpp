#include "platform/table_cell_headers.h"

#include <gtk/gtk-a11y.h>

namespace lq {
namespace {

using HeaderCells = GPtrArray* (*)(AtkTableCell*);

HeaderCells& toolkitsRowHeaders() {
    static HeaderCells headers = nullptr;
    return headers;
}

HeaderCells& toolkitsColumnHeaders() {
    static HeaderCells headers = nullptr;
    return headers;
}

GPtrArray* listOrEmpty(GPtrArray* cells) {
    return cells ? cells : g_ptr_array_new_with_free_func(g_object_unref);
}

GPtrArray* rowHeaders(AtkTableCell* cell) {
    return listOrEmpty(toolkitsRowHeaders()(cell));
}

GPtrArray* columnHeaders(AtkTableCell* cell) {
    return listOrEmpty(toolkitsColumnHeaders()(cell));
}

} // namespace

void answerHeaderCellsOfListCells() {
    // Each kind of cell has its own copy of the interface, made from its parent's as its class is first made.
    for (const GType kind :
         {GTK_TYPE_CELL_ACCESSIBLE, GTK_TYPE_RENDERER_CELL_ACCESSIBLE, GTK_TYPE_TEXT_CELL_ACCESSIBLE,
          GTK_TYPE_BOOLEAN_CELL_ACCESSIBLE, GTK_TYPE_IMAGE_CELL_ACCESSIBLE, GTK_TYPE_CONTAINER_CELL_ACCESSIBLE}) {
        auto* const cells =
            static_cast<AtkTableCellIface*>(g_type_interface_peek(g_type_class_ref(kind), ATK_TYPE_TABLE_CELL));
        if (!cells)
            continue;
        if (cells->get_row_header_cells && cells->get_row_header_cells != rowHeaders) {
            toolkitsRowHeaders() = cells->get_row_header_cells;
            cells->get_row_header_cells = rowHeaders;
        }
        if (cells->get_column_header_cells && cells->get_column_header_cells != columnHeaders) {
            toolkitsColumnHeaders() = cells->get_column_header_cells;
            cells->get_column_header_cells = columnHeaders;
        }
    }
}

} // namespace lq
