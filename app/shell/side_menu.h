/// The side menu, which leads to every part of the application. It belongs to the main thread.
#pragma once

#include "shell/menu.h"

namespace lq {

MenuEntries sideMenuEntries();

/// Asks the bookshelf which book the menu is to offer first.
void refreshLastReadBook();

} // namespace lq
