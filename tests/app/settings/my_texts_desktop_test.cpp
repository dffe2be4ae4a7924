#include "app/settings/open_book.h"
#include "app/support/running_app.h"
#include "reader/my_texts_model.h"
#include "reader/reader_module.h"
#include "shell/router.h"
#include "shell/routes.h"
#include "support/sink_recorder.h"

#include <gtkmm/clipboard.h>
#include <ust/position.h>

namespace lq {
namespace {

using test::eventually;
using MyTexts = OpenBook;

TEST_F(MyTexts, APastedTextIsStoredOnceRenamedReadResumedAndDeleted) {
    const std::string text =
        "Fish & chips < cake\nThe second line.\nThe third line.\nThe fourth line.\nThe fifth line.\nThe end.";
    const auto clipboard = Gtk::Clipboard::get();
    showMyTexts();
    clipboard->set_text(text);
    press("Add Text");
    press("Cancel");
    press("Add Text");
    type("Title", "");
    press("OK");
    EXPECT_EQ(clipboard->wait_for_text(), text);
    EXPECT_TRUE(MyTextsModel::texts().empty());

    for (int paste = 0; paste < 2; ++paste) {
        clipboard->set_text(text);
        press("Add Text");
        press("OK");
        EXPECT_EQ(clipboard->wait_for_text(), "");
    }
    EXPECT_EQ(MyTextsModel::texts().size(), 1u);
    EXPECT_TRUE(offers("Fish & chips < cake, Added just now"));
    press("Rename");
    type("Title", "Menu card");
    press("OK");

    press("Menu card");
    EXPECT_TRUE(pageGives("document.body.textContent.includes('Fish & chips < cake')", "true"));
    const test::SinkRecorder recorder;
    LQReaderModule::instance().audioEngine.playAudio();
    EXPECT_TRUE(eventually([] { return ust_reader_relativeposition_get() > 0.55; }));
    EXPECT_GT(std::ranges::max(recorder.samples()), 1000);
    LQRouter::instance().returnToKeptScreens();
    EXPECT_GT(MyTextsModel::texts().at(0).position, 0.15);

    press("Menu card");
    EXPECT_TRUE(eventually(
        [] { return LQReaderModule::instance().isBookLoaded() && ust_reader_relativeposition_get() > 0.4; }));
    LQRouter::instance().returnToKeptScreens();

    LQRouter::instance().window().present();
    ASSERT_TRUE(eventually([&] { return control("Menu card").has_focus(); }));
    // The words for no texts take the focus straight from the row that goes: a window left without a focus for a
    // moment is said again by a screen reader, with all that is around the focus.
    bool focusLost = false;
    sigc::connection watch = LQRouter::instance().window().signal_set_focus().connect(
        [&](const Gtk::Widget* focus) { focusLost = focusLost || focus == nullptr; });
    // The screen's keys take effect only once the main loop has been idle.
    EXPECT_TRUE(eventually([&] {
        test::outputOf({"xdotool", "key", "Delete"});
        return !offers("Menu card");
    }));
    EXPECT_TRUE(MyTextsModel::texts().empty());
    EXPECT_FALSE(focusLost);
    watch.disconnect();
}

} // namespace
} // namespace lq
