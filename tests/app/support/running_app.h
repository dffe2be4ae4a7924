/// The real program on the test desktop, driven as a reader would: by keys, media controls and the accessibility bus.
/// For `*_desktop_test.cpp`.
#pragma once

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/types.h>

using AtspiAccessible = struct _AtspiAccessible;
using AtspiEventListener = struct _AtspiEventListener;
using AtspiRect = struct _AtspiRect;

namespace test {

/// A time given to the program, multiplied by LQ_TEST_SLOWDOWN, which the sanitizer presets set, as instrumented
/// programs start and answer several times slower.
std::chrono::milliseconds slowed(std::chrono::milliseconds time);

/// Runs this thread's main loop until the condition holds. False when the time is up first. The limit is `slowed`.
bool eventually(const std::function<bool()>& condition, std::chrono::milliseconds limit = std::chrono::seconds(60));

/// Runs a program to its end, and gives what it printed without the last line break.
std::string outputOf(const std::vector<std::string>& command);

/// While it exists, programs that are started print into the file.
class OutputRedirection {
public:
    explicit OutputRedirection(const std::filesystem::path& file);
    ~OutputRedirection();
    OutputRedirection(const OutputRedirection&) = delete;
    OutputRedirection& operator=(const OutputRedirection&) = delete;

private:
    int output_;
    int errors_;
};

class RunningApp {
public:
    /// `program` is relative to the build folder. A relative `book` is given as it stands, to a program that runs in
    /// `workingFolder`.
    explicit RunningApp(const std::filesystem::path& book = {}, const char* program = "bin/lumenquill",
                        const std::filesystem::path& workingFolder = {});
    /// Kills the program if it still runs.
    ~RunningApp() { kill(); }
    RunningApp(const RunningApp&) = delete;
    RunningApp& operator=(const RunningApp&) = delete;

    pid_t pid() const { return pid_; }
    /// Asks the program to end, as a logout does. True when it ended well.
    bool quit();
    void kill();
    /// Waits for the program to end by itself, as after Quit. True when it ended well; false too when it still runs.
    bool endsWell();
    /// Waits for the program to end by itself: its status as `waitpid` gives it, or none when it still runs.
    std::optional<int> endStatus();

    /// Hands the files over as a file manager does, by starting the program again with them (without any, as the
    /// desktop's menu starts it) in `workingFolder`, once the program is the one that takes what a second start is
    /// given: a program started just before may not be so yet, and the second start would then be the program, and
    /// the first one hand itself over to it. Fails, saying which, with the second start ended, where either is not so
    /// within `limit`, or the second start does not end well. What it printed goes to `printed`. Every second start of
    /// a test comes here.
    testing::AssertionResult handOver(const std::vector<std::filesystem::path>& files,
                                      const std::filesystem::path& workingFolder = {},
                                      std::string* printed = nullptr) const;
    /// Asks the main window to close, as its close button does, whichever window has the keyboard.
    void closeMainWindow() const;
    /// A key as xdotool names it, such as "ctrl+b".
    void press(const std::string& key) { outputOf({"xdotool", "key", key}); }
    void type(const std::string& text) { outputOf({"xdotool", "type", text}); }
    /// A command of playerctl, such as "play" or "status".
    std::string player(const std::string& command) const;
    /// The title that the desktop's media controls show: the current heading.
    std::string nowPlaying() const { return player("metadata xesam:title"); }

    /// Whether a name or a text in one of the program's windows holds this. Without names, a picture's description
    /// counts only where it is written out.
    bool shows(const std::string& text, bool names = true) const;
    /// Only what is on the screen now, such as an announcement, and not a hidden text that has been said before.
    bool showsNow(const std::string& text) const;
    bool comesToShow(const std::string& text) const {
        return eventually([&] { return shows(text); });
    }
    /// The first text that a page shows on this background, such as "246,166,47"; empty when there is none.
    std::string textOnBackground(const std::string& colour) const;
    /// Whether the text, a whole paragraph or heading of a page, is shown on this background: whether at least a
    /// quarter of the screen where its letters stand has that colour, in any size of the page's text.
    bool standsOn(const std::string& text, const std::string& colour) const;
    /// How many pixels of the whole screen have the colour "red,green,blue": for a picture that nothing else has.
    static int pixelsOnScreen(const std::string& colour);
    struct Area {
        int x = 0;
        int y = 0;
        int width = 0;
        int height = 0;

        bool contains(const Area& other) const {
            return other.x >= x && other.y >= y && other.x + other.width <= x + width &&
                   other.y + other.height <= y + height;
        }
        /// What lies within both.
        Area within(const Area& other) const {
            const int left = std::max(x, other.x);
            const int top = std::max(y, other.y);
            return {left, top, std::max(0, std::min(x + width, other.x + other.width) - left),
                    std::max(0, std::min(y + height, other.y + other.height) - top)};
        }
    };
    struct FocusInView {
        std::string name;
        Area focus;
        Area view;
    };
    /// Where the letters of a shown text stand on the screen, drawn or not: those that its widget cuts off too.
    std::optional<Area> placeOfLetters(const std::string& text) const;
    /// Where the widget or the cell that shows the text stands on the screen, all of it.
    std::optional<Area> placeOfText(const std::string& text) const;
    /// Where the view that shows the book's page stands on the screen.
    std::optional<Area> placeOfPage() const;
    /// Where a shown button so named stands on the screen.
    std::optional<Area> placeOfButton(const std::string& name) const;
    /// What has the focus and where it stands on the screen, and where the list or table around it does, or else its
    /// window; empty when nothing of the program has the focus.
    std::optional<FocusInView> placeOfFocus() const;
    /// Where the letter at `offset` of the text that has the focus stands on the screen, as it is drawn; empty when
    /// what has the focus has no such letter.
    std::optional<Area> placeOfFocusedLetter(int offset) const;
    /// Where the part of the scrolling view around what has the focus that is in sight stands on the screen; empty
    /// when nothing has the focus or it is not in such a view.
    std::optional<Area> placeOfViewAroundFocus() const;
    /// The words of the labels that show whose letters stand on more than one line, each with its label's text, but
    /// for a word wider than `room`, which only a break within it fits in: a word broken across lines reads as two.
    std::vector<std::string> wordsBrokenWithin(int room) const;
    /// What a screen reader says of the value of what has the focus, such as a slider's "130%"; empty for none.
    std::string valueOfFocus() const { return attributeOfFocus("valuetext"); }
    /// What an empty field that has the focus shows in place of its text; empty for none.
    std::string placeholderOfFocus() const { return attributeOfFocus("placeholder-text"); }
    /// The attribute that the toolkit gives a screen reader of what has the focus; empty for none.
    std::string attributeOfFocus(const char* name) const;
    /// Drags with the mouse from the middle of one shown text to the middle of another, in steps as a hand does. False
    /// when either is not shown.
    bool drag(const std::string& from, const std::string& to) const;
    /// The name of what last took the focus or was selected, such as an entry of a menu: those are found by no search
    /// through the windows. Events are taken in while `eventually` waits.
    const std::string& selected() const { return *selected_; }
    /// The times that the program took to answer a question on the accessibility bus, asked again and again for this
    /// long. Its interface thread answers them, so the longest is about the longest that the thread was busy.
    std::vector<std::chrono::duration<double>> answerTimes(std::chrono::seconds during) const;
    /// The title of the window that has the keyboard.
    std::string activeWindow() const { return outputOf({"xdotool", "getactivewindow", "getwindowname"}); }

private:
    bool end(int signal);
    /// Whether this holds for the program's node on the accessibility bus.
    bool inProgram(const std::function<bool(AtspiAccessible*)>& found) const;
    /// Where the text stands on the screen, or the letters of it alone; null when it is not shown.
    std::unique_ptr<AtspiRect, void (*)(void*)> placeOf(const std::string& text, bool ofLetters) const;

    std::filesystem::path program_;
    pid_t pid_ = 0;
    std::unique_ptr<std::string> selected_ = std::make_unique<std::string>();
    std::unique_ptr<AtspiEventListener, void (*)(AtspiEventListener*)> selections_{nullptr, nullptr};
};

} // namespace test
