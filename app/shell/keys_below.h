/// The keys of the main window that reach it from a window over it, as a sheet or an alert: what the reader presses
/// there is done in the window below, or the reader hears why not. Main thread only.
#pragma once

#include <gtk/gtk.h>

namespace lq::keysBelow {

/// Ctrl+I, which says where the reader is, and Ctrl+Space, which plays and pauses so that a change can be heard: they
/// reach the window below before the controls of the window over it. A list would take Ctrl+Space for its own.
bool goesOver(const GdkEventKey& event);

/// Whether the window below has a command for the key.
bool isBelow(const GdkEventKey& event);

/// A key of the window below that holds Ctrl. The window over it hears it first, and then the control with the focus
/// and those around it, but neither the window's own second spelling of a focus move, as Ctrl and an arrow move the
/// focus as the arrow does, nor a slider's, which takes Ctrl and an arrow or a paging key for a step of its own:
/// there the key is the book's, as the next heading is on Ctrl+Down, rather than a silent move or a changed setting.
bool holdsControlBelow(const GdkEventKey& event);

/// Whether the window over the one below, or a control in it, took the key, as `holdsControlBelow` tells it.
bool takenOver(GtkWindow* over, GdkEventKey& event);

/// Does there what the key says. False where nothing there took it.
bool activate(const GdkEventKey& event);

} // namespace lq::keysBelow
