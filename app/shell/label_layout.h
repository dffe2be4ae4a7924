/// Keeps how a label lays its text out before it is narrowed to fit the screen, so that it gets that layout back once
/// there is room for it again: its wrapping, its cutting short, its widths and lines, and its own attributes. For the
/// main thread; the label owns what is kept.
#pragma once

#include <gtk/gtk.h>

namespace lq {

/// Keeps the label's layout, unless it is kept already: the first, its own, counts.
void keepLayoutOf(GtkLabel* label);

/// Draws the label's text `scale` times its size, over its own attributes; its layout must have been kept.
void drawScaled(GtkLabel* label, double scale);

/// The label's own attributes, as kept where its layout is, else as they stand; may be null.
PangoAttrList* ownAttributesOf(GtkLabel* label);

/// Gives the label the layout that was kept, and keeps it no more; nothing where none was kept.
void giveLayoutBack(GtkLabel* label);

} // namespace lq
