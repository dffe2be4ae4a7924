/// Lays the open book out, and carries pages and script messages between the engine and the web view. The reader
/// bridge owns it. It belongs to the main thread, to which it brings whatever the engine reports elsewhere, and the
/// pages that it has made elsewhere.
#pragma once

#include "platform/main_thread.h"
#include "platform/sound_player.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <span>
#include <vector>

namespace lq {

class LQReaderModule;

/// What a step, or a place chosen from a list, has reached.
enum class Reached {
    Place,
    /// A printed page, told as a page where it has no text.
    Page,
    /// A heading, heard as its whole text though the book makes its number a sentence of its own.
    Heading,
};

class PageBridge {
public:
    explicit PageBridge(LQReaderModule& module) : module_(module) {}

    /// After every load. False when the engine could not divide the book into pages, as when that would take more
    /// memory than a book may have; the engine's load error says why.
    [[nodiscard]] bool setupLayout();
    /// Generates the page again, as after a change of view or of the screen reader's state. False as for setupLayout.
    [[nodiscard]] bool setupLayoutStep2();
    /// Drops what is still on its way from the book that has been closed.
    void reset();
    /// At the end, once the book's streams wait no longer, so that no page is being made as the process ends.
    void awaitPageMakers();

    /// One message from the page. Only the commands of the reader's own page scripts are carried out.
    void evalJS(const std::vector<std::string>& message);

    /// Brings a running screen reader to the reading position, or to the whole heading that it begins.
    void onAfterNavigation(Reached reached = Reached::Place);
    /// The same for the focus that comes into the page from a control beside it: from the top of the page.
    void onFocusEntering();
    /// After a step taken by a key: a screen reader takes a caret that moves then for a move of its own by that key,
    /// and would read a letter or the line at the caret after the step's text. Tells the page that the step may
    /// bring too.
    void holdCaretAfterStep();

    /// A page to show.
    sigc::signal<void(const std::string&)> bookBufferSignal;
    /// A script to run in the page that is shown.
    sigc::signal<void(const std::string&)> scriptSignal;
    /// A page has been on show for long enough that automatic playback may start.
    sigc::signal<void()> pageSettled;
    /// The page is asked to put the focus and the caret at the reading position. It says when they are there.
    sigc::signal<void()> focusComing;

private:
    static void loadResourceCallback(const char* guid);
    static void onEvalJS(unsigned count, const char** arguments, void (*)(const char*));
    static void onRendererEvent(int type, const char* argument);
    static void onBookmarkEvent(unsigned event, unsigned uid);

    void makePage(const std::string& guid, unsigned request);
    void deliverPage(const std::optional<std::string>& page, unsigned request);
    /// Holds the engine's scripts back while a page is being made, since they are meant for it.
    void sendScript(const std::string& script);
    void hookJS(const std::vector<std::string>& message);
    void sendHeadingLine();
    void sendCover();

    LQReaderModule& module_;
    /// Counts the pages asked for. Only the latest is worth generating.
    std::atomic<unsigned> pageRequests_ = 0;
    bool pageOnItsWay_ = false;
    std::vector<std::string> waitingScripts_;
    std::mutex makersMutex_;
    std::condition_variable makerEnded_;
    int pageMakers_ = 0;
    std::string lastReply_;
    std::string lastSpokenText_;
    std::chrono::steady_clock::time_point lastSpokenAt_;
    Timer settling_;
    SoundPlayer player_;
};

/// A call of the page function `texts[0]` with the other texts as its arguments.
std::string pageCall(std::span<const char* const> texts);

/// Whether a link from a book is of a kind that may be handed to another program.
bool isSafeLink(const std::string& url);

} // namespace lq
