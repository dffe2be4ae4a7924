/// The toolkit's tiles of a grid tell a screen reader or a magnifier where they stand in the grid's whole layout, as if
/// it had never scrolled: once the grid had scrolled to a tile below its fold, the place told was below the screen, or
/// over another tile. Each tile tells where it is drawn. For the main thread, once, before any grid shows.
#pragma once

namespace lq {

void tellTilesWhereTheyAreDrawn();

} // namespace lq
