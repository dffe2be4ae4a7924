/// The toolkit's list and table cells answer a screen reader's question for their header cells with a list, empty
/// where they have none. A tree view, having no row headers, answered it with nothing, which the accessibility bridge
/// then freed as a list, with a critical warning at each question. For the main thread, once, before any list shows.
#pragma once

namespace lq {

void answerHeaderCellsOfListCells();

} // namespace lq
