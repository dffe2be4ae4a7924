/// Keeps how a label lays its text out before it is narrowed to fit the screen, so that it gets that layout back once
/// there is room for it again: its wrapping, its cutting short, its widths and lines, and its own attributes. For the
/// main thread; the label owns what is kept.
#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <optional>

namespace lq {

/// Lays a copy of a text's layout out at `scale` of its size, as the text is to be drawn at it.
using LayoutAtScale = std::function<void(PangoLayout* copy, double scale)>;

/// The largest scale, to a hundredth and at most 1, at which the widest word of the layout's text is no wider than
/// `width`, and, given a `height`, its lines, wrapped between words at that width, are no higher: 1 where the text fits
/// at its own size. The width is met in a few steps, each in proportion to what the last left over, since a text drawn
/// smaller is not narrower in proportion to its scale; where it still is not, the last step is given. The height is
/// then met by halving, down to `least`; empty where even that does not fit.
std::optional<double> largestScaleWithin(PangoLayout* layout, const LayoutAtScale& atScale, int width, int height = -1,
                                         double least = 0);

/// Lays a copy out with `own` attributes, which may be null, and a scale over them, as `drawScaled` draws a label.
LayoutAtScale scaledOver(PangoAttrList* own);

/// Keeps the label's layout, unless it is kept already: the first, its own, counts.
void keepLayoutOf(GtkLabel* label);

/// Draws the label's text `scale` times its size, over its own attributes; its layout must have been kept.
void drawScaled(GtkLabel* label, double scale);

/// The label's own attributes, as kept where its layout is, else as they stand; may be null.
PangoAttrList* ownAttributesOf(GtkLabel* label);

/// The least scale at which a label that is fitted to its room is drawn with its words whole: a text drawn smaller than
/// that would be read no better than broken within its words, as a long address is then.
constexpr double leastWholeWordScale = 0.25;

/// What becomes of a label that would need less than the least scale to stand whole.
enum class Unfitted {
    /// It is left as it is.
    AsItIs,
    /// It is drawn at the least scale, where as much of it stands within the room as can.
    AtTheLeast,
};

/// Draws the label as large as lets its text stand within `width` and `height` pixels with its words whole, where it
/// does not at its own size, and at its own size again once it does, unless its window has drawn it smaller since: a
/// window draws a label smaller only where its letters are wider than the screen. One that would need less than
/// `least` is drawn as `unfitted` says.
void drawWholeWithin(GtkLabel* label, int width, int height, double least, Unfitted unfitted = Unfitted::AsItIs);

/// Draws the label's text `scale` times its size, over its own attributes, as a control fits its words to the height
/// that it has; but no larger than lets each of its words stand whole at the width that the label is given, down to
/// `leastWholeWordScale`, where it may wrap within a word: each of a settings sheet's fittings set a size of its own
/// and undid the window's, and in the largest text a slider's value read "100" above "%".
void drawFittedAt(GtkLabel* label, double scale);

/// Gives the label the layout that was kept, and keeps it no more; nothing where none was kept.
void giveLayoutBack(GtkLabel* label);

} // namespace lq
