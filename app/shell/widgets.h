/// Small helpers for building screens from stock widgets. They belong to the main thread.
#pragma once

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>
#include <gtkmm/listbox.h>
#include <gtkmm/scrolledwindow.h>

#include <functional>

namespace lq {

/// The gap between neighbouring controls, and the border around a group of them.
constexpr int controlSpacing = 6;
constexpr int groupSpacing = 12;

void setAccessibleName(Gtk::Widget& widget, const std::string& name);

/// Gives a button a picture, and a name that is both spoken and shown as its tooltip.
void setIcon(Gtk::Button& button, const std::string& iconName, const std::string& name,
             Gtk::IconSize size = Gtk::ICON_SIZE_LARGE_TOOLBAR);

/// A flat button that its container will own. `nameKey` is a localisation key.
Gtk::Button& iconButton(const std::string& iconName, const std::string& nameKey, std::function<void()> action);

/// The same with a title.
Gtk::Button& textButton(const std::string& title, std::function<void()> action);

/// Lets the label's text take more lines, broken between words and, where a word is wider than the room, as in very
/// large text, within it: the label then never asks for more than a letter's width.
void wrapLines(Gtk::Label& label);

/// Lets the label's text take more lines, broken between words alone: the label asks for the width of its longest
/// word, so that its container gives it no less. Only a word wider than the window's room on the screen is then broken,
/// as the window is fitted to the screen.
void wrapWords(Gtk::Label& label);

/// A list's search field, and the line that tells what the list holds, drawn no larger than the window's bars: in the
/// largest text, at the reader's size, either took all the room that a small screen leaves the list, which then showed
/// no row. The line takes more lines rather than widening its window.
void drawAsSearchField(Gtk::Widget& field);
void drawAsListStatus(Gtk::Label& status);

/// Lets the label's text take more lines, broken as `mode` says, and measures it anew: the toolkit keeps a label's
/// laid-out text when only the mode changes, and the label would go on asking for the width of its longest word.
void setWrapMode(Gtk::Label& label, Pango::WrapMode mode);

/// Wrapped texts that their container will own. A paragraph takes the focus, so that a screen reader can read it.
Gtk::Label& heading(const std::string& text);
Gtk::Label& paragraph(const std::string& text);

/// Whether the focus of the window that holds `widget` is on it or on a widget within it.
bool holdsTheFocus(const Gtk::Widget& widget);

/// Shows `coming` and hides `going`. Where the focus is in `going`, `focus` first moves it into `coming`: a window left
/// without a focus for a moment, as the widget that had it leaves, is said again by a screen reader, with all that is
/// around the focus. A focus held elsewhere stays where it is.
void showInPlaceOf(Gtk::Widget& coming, Gtk::Widget& going, const std::function<void()>& focus);

/// A label that merely can have the focus never takes it, and so stops the Tab key for good.
void makeFocusable(Gtk::Label& label);

/// A screen reader says "not selected" of a row that takes the focus unselected, and a list box selects a row only
/// after its focus. Here a row is selected as the focus moves to it, also in a list that selected nothing. A window's
/// first focus is no move: whoever gives it selects the row too.
void selectWithFocus(Gtk::ListBox& list);

/// The focus stays on a row that is picked in place, and a screen reader would not say the row's new name.
void announcePicked(Gtk::ListBoxRow& row);

/// Sets a row of controls one above another while side by side they would be wider than the room that its container
/// gives, as in very large text, so that none is cut off at the screen's edge.
void stackWhenNarrow(Gtk::Box& row);

/// A view that its container will own, in which `page` scrolls up and down within the window, as in very large text,
/// and never sideways. The control that takes the focus is scrolled into sight, with its caption.
Gtk::ScrolledWindow& scrollingPage(Gtk::Widget& page);

/// For a widget that only its owner shows and hides, whatever is done to the containers around it.
void setShown(Gtk::Widget& widget, bool shown);

} // namespace lq
