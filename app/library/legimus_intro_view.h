/// Offers direct sign-in to the two Swedish national services. It belongs to the main thread.
#pragma once

#include <gtkmm/box.h>

namespace lq {

class LQLegimusIntroView final : public Gtk::Box {
public:
    LQLegimusIntroView();
};

} // namespace lq
