/// The toolkit tells a screen reader or a magnifier that a control in a view that scrolls is out of sight where the
/// control stands in a window of its own within the view, as a list does in its own scrolled frame in a form: it
/// weighs the control's place in that inner window against the view's scrolled place in the whole form. Once the form
/// had scrolled down to such a list, the list that had the focus had no place. Each such control is told where it is
/// drawn. For the main thread, once, before any view shows.
#pragma once

namespace lq {

void tellControlsInViewsWhereTheyAreDrawn();

} // namespace lq
