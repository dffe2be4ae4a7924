/// The reading screen with a book in it, inside the test's own process, and ways to work the settings over it. For
/// `*_desktop_test.cpp`.
#pragma once

#include "app/support/gtk_main.h"
#include "reader/reading_source.h"

#include <cairomm/surface.h>
#include <gtest/gtest.h>
#include <gtkmm/widget.h>

namespace lq {

class OpenBook : public testing::Test {
protected:
    OpenBook();
    ~OpenBook() override;

    void open(ReadingSource source);
    /// A heading and one paragraph.
    void openText();

    /// Whether a script in the real page comes to give this.
    testing::AssertionResult pageGives(const std::string& script, const std::string& expected);
    /// What a script in the real page gives now, as a text.
    static std::string evaluate(const std::string& script);
    /// What the web view shows where the page does not reach, as "rgb(r, g, b)".
    static std::string viewBackground();
    /// What the web view shows of the page now, one pixel to a pixel of the page; the second with the selection.
    static Cairo::RefPtr<Cairo::ImageSurface> pageShot();
    static Cairo::RefPtr<Cairo::ImageSurface> pageShotWithSelection();
    /// The web view that shows the page. Throws when there is none.
    static Gtk::Widget& pageView();

    /// The shown control of the front window whose spoken name begins so. Throws when there is none.
    Gtk::Widget& control(const std::string& name);
    bool offers(const std::string& name);
    /// A button, a switch or a row of a list.
    void press(const std::string& name);
    /// Opens a field's list, picks the row and goes back, if the list does not close itself.
    void pick(const std::string& field, const std::string& row);
    void type(const std::string& field, const std::string& text);
    /// These two go the way that a screen reader does.
    void slide(const std::string& slider, double value);
    double valueOf(const std::string& slider);
    /// What a screen reader says of the slider's value.
    std::string spokenValueOf(const std::string& slider);
    void closeSheet();
    /// What the screen reader was last told without a change of focus; empty when nothing is being told.
    std::string announcement();
    /// The short hint shown over the screen; empty when none is shown.
    std::string shownHint();

private:
    static Cairo::RefPtr<Cairo::ImageSurface> shotOfPage(bool withSelection);

    const test::GtkMain gtk_;
    int textCount_ = 0;
};

} // namespace lq
