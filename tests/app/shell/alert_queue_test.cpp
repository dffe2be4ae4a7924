#include "shell/alert_queue.h"

#include <gmock/gmock.h>

#include <string>

namespace lq {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

/// Alerts that write down what is done with them, and are closed as a dialog is: the dismissal answers it.
class Alerts : public testing::Test {
protected:
    AlertQueue::Id request(const std::string& name, bool isListedByQuit = false) {
        auto id = std::make_shared<AlertQueue::Id>();
        *id = queue.request({.show = [this, name] { done.push_back("show " + name); },
                             .dismiss =
                                 [this, name, id] {
                                     done.push_back("dismiss " + name);
                                     queue.closed(*id);
                                 },
                             .isListedByQuit = isListedByQuit});
        return *id;
    }

    std::vector<std::string> takeDone() { return std::exchange(done, {}); }

    AlertQueue queue;
    std::vector<std::string> done;
};

TEST_F(Alerts, AQuitClosesWhatIsShownAndHoldsBackWhatArisesUntilTheReaderGoesBack) {
    request("notice");
    const AlertQueue::Id answered = request("answered question");
    request("question");
    queue.closed(answered);
    EXPECT_THAT(takeDone(), ElementsAre("show notice", "show answered question", "show question"));

    queue.quitBegan();
    EXPECT_THAT(takeDone(), ElementsAre("dismiss notice", "dismiss question"));
    // What would be lost is in the quit's own list; anything else waits for it.
    request("import failed");
    request("bookmark not saved", true);
    EXPECT_THAT(takeDone(), ElementsAre("dismiss bookmark not saved"));

    queue.quitEnded();
    EXPECT_THAT(takeDone(), ElementsAre("show import failed"));
    // What has been dismissed is not dismissed again.
    queue.quitBegan();
    EXPECT_THAT(takeDone(), ElementsAre("dismiss import failed"));
}

TEST_F(Alerts, AnOpenMenuHoldsThemBackAndAQuitChosenFromItTakesThemOver) {
    queue.menuOpened();
    request("notice");
    request("setting not saved", true);
    EXPECT_THAT(takeDone(), IsEmpty());
    queue.menuClosed();
    EXPECT_THAT(takeDone(), ElementsAre("show notice", "show setting not saved"));
    queue.quitBegan();
    queue.quitEnded();
    takeDone();

    // Quit is chosen from the menu while alerts wait behind it: its question lists what would be lost.
    queue.menuOpened();
    request("download failed");
    request("bookmark not saved", true);
    queue.quitBegan();
    EXPECT_THAT(takeDone(), ElementsAre("dismiss bookmark not saved"));
    queue.menuClosed();
    EXPECT_THAT(takeDone(), IsEmpty());
    queue.quitEnded();
    EXPECT_THAT(takeDone(), ElementsAre("show download failed"));

    // Going back from the quit into an open menu leaves the menu its keys.
    queue.menuOpened();
    queue.quitBegan();
    EXPECT_THAT(takeDone(), ElementsAre("dismiss download failed"));
    request("notice");
    queue.quitEnded();
    EXPECT_THAT(takeDone(), IsEmpty());
    queue.menuClosed();
    EXPECT_THAT(takeDone(), ElementsAre("show notice"));
}

} // namespace
} // namespace lq
