/// The program's own ways for the toolkit's accessibles to tell a screen reader or a magnifier where they stand, each
/// built on the toolkit's way, which it calls first. For the main thread.
#pragma once

#include <atk/atk.h>
#include <glib-object.h>

namespace lq {

using Extents = void (*)(AtkComponent*, gint*, gint*, gint*, gint*, AtkCoordType);

/// How the accessibles of the class `kind` tell where they stand; null where they have no place to tell.
Extents placesToldBy(gpointer kind);

/// Has the accessibles of the class `kind` tell where they stand by `drawn`, and gives the toolkit's way that it
/// replaces: null where they tell it by `drawn` already, or have no place to tell.
Extents tellPlacesBy(gpointer kind, Extents drawn);

} // namespace lq
