/// The real program with scripted libraries, used as a blind reader uses it: keys go in, and only what is showing on
/// the accessibility bus comes out. A step that cannot be done throws, and says what was on the screen.
#pragma once

#include "app/support/running_app.h"
#include "support/folders.h"
#include "support/http_server.h"

#include <atspi/atspi.h>
#include <gtest/gtest.h>

namespace test {

/// A category of the provider list, in JSON.
std::string categoryJson(const std::string& name, const std::string& filter,
                         const std::vector<std::pair<std::string, std::string>>& renderInfo,
                         const std::vector<std::string>& children = {});

class KeyboardReaderTest : public testing::Test {
protected:
    struct Library {
        std::string name;
        std::string implementationId;
        std::string url;
        std::string rootCategory;
        std::string type = "book";
        bool defaultEnabled = true;
        /// The name with "-id" when empty. Some libraries are known by their id.
        std::string id;
    };

    /// Fails the test if the program complained, or did not end well.
    void TearDown() override;

    /// Before `start`.
    void addLibrary(const Library& library);
    /// Before `start`: the reader has an account, whose service takes this token. The group [account] is begun.
    void signInToAccount(const std::string& token);
    /// Returns once the libraries are known, if there are any. A program that is running is ended first.
    void start();
    /// Starts the program with its text `textScale` times its usual size, hands it the book, and waits for the words of
    /// the book's page.
    void openInTextOfSize(const std::filesystem::path& book, int textScale,
                          const std::string& words = "Words of the book");
    void quit();
    /// As a file manager does: a second start hands the file over to the running program.
    void handOver(const std::filesystem::path& file) const;
    /// The running program's process.
    pid_t pid() const { return app_->pid(); }
    /// All that the program has printed, at every level of logging.
    std::string log() const { return readFile(folder / "log"); }

    void press(const std::string& key) { app_->press(key); }
    void type(const std::string& text) { app_->type(text); }
    /// What has the focus and where, as the running program shows it.
    std::optional<RunningApp::FocusInView> placeOfFocus() const { return app_->placeOfFocus(); }
    std::optional<RunningApp::Area> placeOfLetters(const std::string& text) const { return app_->placeOfLetters(text); }
    std::optional<RunningApp::Area> placeOfButton(const std::string& name) const { return app_->placeOfButton(name); }
    std::optional<RunningApp::Area> placeOfText(const std::string& text) const { return app_->placeOfText(text); }
    std::optional<RunningApp::Area> placeOfFocusedLetter(int offset) const {
        return app_->placeOfFocusedLetter(offset);
    }
    std::optional<RunningApp::Area> placeOfViewAroundFocus() const { return app_->placeOfViewAroundFocus(); }
    std::vector<std::string> wordsBrokenWithin(int room) const { return app_->wordsBrokenWithin(room); }
    std::string valueOfFocus() const { return app_->valueOfFocus(); }
    std::string placeholderOfFocus() const { return app_->placeholderOfFocus(); }
    /// Types the text and presses Enter.
    void enter(const std::string& text);
    /// Each waits. `see` also checks that every control has a name.
    void see(const std::string& text);
    void seeNo(const std::string& text);
    void seeFocusOn(const std::string& text);
    /// What a screen reader says as the focus comes holds this.
    void hearWithFocus(const std::string& text);
    /// The text of a page or a field, as opposed to a name.
    void seeContent(const std::string& text);
    /// Waits for one of these texts of a page or a field, and gives the first that shows.
    std::string seeContentOf(const std::vector<std::string>& texts);
    bool isShowing(const std::string& text);

    /// Presses the key until the focus is on this text.
    void moveTo(const std::string& text, const std::string& key);
    void pressButton(const std::string& name);
    /// Where the focus stands once it has settled.
    RunningApp::FocusInView settledFocus();
    /// The same, once it is checked that the control, and the list or window around it, are within `screen`.
    RunningApp::FocusInView settledFocusWithin(const RunningApp::Area& screen);
    /// Tabs on until the focus is on `last`, for at most `most` controls, and checks that each control met, and the
    /// list or window around it, are within `screen`. Gives the names met.
    std::vector<std::string> tabRoundWithin(const RunningApp::Area& screen, const std::string& last, int most = 20);
    /// Searches the list that has the focus from its cursor down.
    void chooseRow(const std::string& text);
    void chooseFromSideMenu(const std::string& title);
    void signIn(const std::string& user, const std::string& password);
    /// On the form of a library that takes a token.
    void signInWithToken(const std::string& token);
    /// From the side menu, signed in as "ann", to the loan `title` listed under "My loans", added to the bookshelf and
    /// opened streamed.
    void openStreamedLoan(const std::string& library, const std::string& password, const std::string& title);
    /// Closes the alert that says this.
    void acknowledge(const std::string& text);

    TempFolder folder;
    HttpServer server;
    /// More lines for the end of lumenquill.conf, whose last group is [bookshelf].
    std::string configuration;

private:
    /// The names of what is showing, one to a line.
    std::string controls() const;
    std::string texts() const;
    void await(const std::string& what, const std::function<bool()>& condition);

    std::string providerList_;
    std::optional<RunningApp> app_;
};

/// The names of the objects that events of a kind came from, such as "object:state-changed:focused", from now on.
class EventNames {
public:
    explicit EventNames(std::string kind);
    ~EventNames();
    EventNames(const EventNames&) = delete;
    EventNames& operator=(const EventNames&) = delete;

    long count(const std::string& name) const;

private:
    static void follow(AtspiEvent* event, void* self);

    std::string kind_;
    std::vector<std::string> names_;
};

} // namespace test
