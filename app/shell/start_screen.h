/// What the window shows while no book is open.
#pragma once

#include "shell/base_view_controller.h"

#include <functional>

namespace lq {

class StartScreen final : public LQBaseViewController {
public:
    explicit StartScreen(std::function<void()> chooseBook);

    void viewDidAppear() override { openButton_.grab_focus(); }

private:
    Gtk::Button openButton_;
};

} // namespace lq
