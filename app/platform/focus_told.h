/// Keeps the focus told to a screen reader where the keyboard has it. The toolkit tells the accessible state "focused"
/// only of the control that its accessibility layer last recorded as focused, and records the focus a moment after
/// each move; a control that takes the focus while a menu's entry is still to be recorded is passed over. So the field
/// that a library's screen gave the focus as the side menu closed held the keyboard's focus in an active window, yet
/// nothing in the program was focused to a screen reader until the focus moved on. For the main thread, once, before
/// any window shows.
#pragma once

namespace lq {

void keepFocusTold();

} // namespace lq
