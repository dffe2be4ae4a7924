/// The keys of the main window that reach it from a window over it, as a sheet or an alert: what the reader presses
/// there is done in the window below, or the reader hears why not. Main thread only.
#pragma once

#include <gdk/gdk.h>

namespace lq::keysBelow {

/// Ctrl+I, which says where the reader is, and Ctrl+Space, which plays and pauses so that a change can be heard: they
/// reach the window below before the controls of the window over it. A list would take Ctrl+Space for its own.
bool goesOver(const GdkEventKey& event);

/// Whether the window below has a command for the key.
bool isBelow(const GdkEventKey& event);

/// Does there what the key says. False where nothing there took it.
bool activate(const GdkEventKey& event);

} // namespace lq::keysBelow
