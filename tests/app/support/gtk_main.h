/// GTK for the tests that show the application's widgets in their own process. For `*_desktop_test.cpp`.
#pragma once

#include <gtkmm/main.h>

namespace test {

/// Starts GTK once for the whole test program; as a fixture's first member it comes before the widgets that need it.
/// The one Gtk::Main is kept to the end of the program, as the application keeps its own: a Gtk::Main that ends takes
/// with it the tables that give GTK's objects their C++ types, and a later one does not make them again, so that every
/// test after the first would fail on the first control that it reached.
struct GtkMain {
    GtkMain() { static const Gtk::Main gtk(true); }
};

} // namespace test
