#include "reader/page_bridge.h"

#include "platform/folders.h"
#include "platform/screen_reader.h"
#include "platform/web_view.h"
#include "reader/reader_module.h"
#include "reader/stream_registry.h"
#include "shell/hand_off.h"
#include "shell/localization.h"
#include "shell/notifications.h"
#include "shell/text_format.h"

#include <giomm/contenttype.h>
#include <ust/bookmarks.h>
#include <ust/contents.h>
#include <ust/playback.h>
#include <ust/position.h>
#include <ust/reader.h>
#include <ust/renderer.h>
#include <ust/text_settings.h>

#include <thread>

namespace lq {
namespace {

using namespace std::chrono_literals;

constexpr double highlightAdvanceSeconds = 0.15;
constexpr auto settlingTime = 2s;
constexpr auto repeatedSpeechGuard = 800ms;
constexpr char pageTemplate[] =
    "[Javascript]\nfunction ust_engine(argList){webkit.messageHandlers.engine.postMessage(argList);}";

constexpr std::pair<int, const char*> fixedOptions[] = {
    {layoutOption_BreakDocumentAtPages, "0"},
    {layoutOption_DocumentMaxSize, "2000000"},
    {layoutOption_RequiredNumTextNodesInDocument, "4"},
    {layoutOption_RespectNewSourceDocument, "1"},
    {layoutOption_OverlayCSS, "background: rgba(0, 0, 0, 1);"},
};

constexpr std::pair<int, const char*> localisedOptions[] = {
    {layoutOption_NextDocumentText, "reader-html-load_next"},
    {layoutOption_LastDocumentText, "reader-html-end_of_book"},
    {layoutOption_MissingAltText, "reader-html-image"},
    {layoutOption_CoverImageAltText, "reader-html-bookCover"},
    {layoutOption_LinkWord, "reader-html-link"},
    {layoutOption_NextDocumentName, "reader-html-load_next_name"},
};

PageBridge& bridge() {
    return LQReaderModule::instance().pages;
}

} // namespace

bool PageBridge::setupLayout() {
    ust_reader_renderer_setOnLoadResource(loadResourceCallback);
    ust_log_environment();
    ust_reader_bookmark_setOnEvent(onBookmarkEvent);
    ust_reader_playback_setTimeSyncAdvance(highlightAdvanceSeconds);
    module_.speech.registerHooks();
    ust_reader_renderer_setOnEvalJS(onEvalJS);
    return setupLayoutStep2();
}

bool PageBridge::setupLayoutStep2() {
    for (const auto& [key, value] : fixedOptions)
        ust_reader_textSettings_setLayoutOption(key, value);
    for (const auto& [key, textKey] : localisedOptions)
        ust_reader_textSettings_setLayoutOption(key, LocalizedString(textKey).c_str());
    ust_reader_renderer_setCallback(onRendererEvent);
    if (module_.isAudioOnly()) {
        ust_reader_headings_setOnChanged([](auto...) { postToMainThread([] { bridge().sendHeadingLine(); }); });
        sendHeadingLine();
        sendCover();
    } else {
        ust_reader_headings_setOnChanged(nullptr);
    }
    module_.settings.applyAll();
    return ust_reader_textSettings_setLayout(module_.settings.isPdfViewShown() ? layout_PDF : layout_Automatic,
                                             ScreenReader::instance().isRunning(), pageTemplate);
}

void PageBridge::reset() {
    ++pageRequests_;
    pageOnItsWay_ = false;
    waitingScripts_.clear();
    settling_.stop();
}

void PageBridge::sendHeadingLine() {
    const BookOutline& outline = module_.outline();
    const auto index = module_.isBookLoaded() ? currentHeading(outline) : std::nullopt;
    if (!index)
        return;
    const std::string line = outline.headings()[*index].text + " (" + std::to_string(*index + 1) + ' ' +
                             LocalizedString("general-of_between_numbers") + ' ' +
                             std::to_string(outline.headings().size()) + ')';
    ust_reader_textSettings_setLayoutOption(layoutOption_HeadingText, line.c_str());
}

void PageBridge::sendCover() {
    const std::string picture = readFile(module_.artwork()).value_or("");
    bool uncertain = false;
    const std::string type = Gio::content_type_guess({}, picture, uncertain);
    const std::string uri = "data:" + type + ";base64," + toBase64String(picture);
    ust_reader_textSettings_setLayoutOption(layoutOption_ThumbnailImageSrc, uri.c_str());
}

void PageBridge::loadResourceCallback(const char* guid) {
    postToMainThread([guid = std::string(guid), request = ++bridge().pageRequests_] {
        if (request == bridge().pageRequests_)
            bridge().makePage(guid, request);
    });
}

/// A page takes its pictures from the book, which may have to fetch them from a server that keeps it waiting. So the
/// page is made on a thread of its own, one for each page, so that a page that waits holds up no later one.
void PageBridge::makePage(const std::string& guid, unsigned request) {
    pageOnItsWay_ = true;
    {
        const std::scoped_lock lock(makersMutex_);
        ++pageMakers_;
    }
    std::thread([this, guid, request] {
        std::optional<std::string> made;
        if (request == pageRequests_) {
            const auto page = std::make_shared<NSStringWriteStream>();
            const StreamHandle handle = StreamHandle::writingTo(page);
            if (ust_reader_renderer_writeGUID(guid.c_str(), handle.get()))
                made = page->take();
        }
        postToMainThread([made = std::move(made), request] { bridge().deliverPage(made, request); });
        const std::scoped_lock lock(makersMutex_);
        --pageMakers_;
        makerEnded_.notify_all();
    }).detach();
}

void PageBridge::awaitPageMakers() {
    std::unique_lock lock(makersMutex_);
    makerEnded_.wait(lock, [this] { return pageMakers_ == 0; });
}

void PageBridge::deliverPage(const std::optional<std::string>& page, unsigned request) {
    // A later page, or none, is on its way, and the scripts wait for that.
    if (request != pageRequests_)
        return;
    pageOnItsWay_ = false;
    if (page)
        bookBufferSignal(*page);
    for (const std::string& script : std::exchange(waitingScripts_, {}))
        scriptSignal(script);
}

void PageBridge::sendScript(const std::string& script) {
    if (pageOnItsWay_)
        waitingScripts_.push_back(script);
    else
        scriptSignal(script);
}

void PageBridge::evalJS(const std::vector<std::string>& message) {
    if (!module_.isBookLoaded() || message.empty() || !ust_reader_js_isPageCommand(message.front().c_str()))
        return;
    hookJS(message);
    std::vector<const char*> texts;
    for (const std::string& text : message)
        texts.push_back(text.c_str());
    ust_reader_js_execute(static_cast<int>(texts.size()), texts.data(),
                          [](const char* reply) { bridge().lastReply_ = textOrEmpty(reply); });
    scriptSignal("ust_setResult(" + scriptString(lastReply_) + ");");
    // The link's target is read from its start, as after any other jump. Behind the scripts of the jump itself.
    if (message.front() == "followLink" && lastReply_ == "true")
        postToMainThread([this] { onAfterNavigation(); });
}

void PageBridge::hookJS(const std::vector<std::string>& message) {
    if (message.size() != 2 || message[0] != "ttsSpeak")
        return;
    const auto now = std::chrono::steady_clock::now();
    if (now - lastSpokenAt_ > repeatedSpeechGuard)
        lastSpokenText_.clear();
    if (message[1] == lastSpokenText_)
        return;
    lastSpokenText_ = message[1];
    lastSpokenAt_ = now;
    postToMainThread([this, text = message[1]] { module_.speech.testPlayActiveTTS(text); });
}

void PageBridge::onEvalJS(unsigned count, const char** arguments, void (*)(const char*)) {
    // Posted from the main thread too, so that a call cannot overtake the page that it is meant for.
    if (count > 0)
        postToMainThread([script = pageCall({arguments, count})] { bridge().sendScript(script); });
}

void PageBridge::onRendererEvent(int type, const char* argument) {
    PageBridge& self = bridge();
    const auto uid = [argument] { return static_cast<unsigned>(std::strtoul(argument, nullptr, 10)); };
    switch (type) {
    case ust_documentLoadComplete:
        // Now and not when the page has settled, by when the reader may have moved on.
        postToMainThread([&self] { self.onAfterNavigation(); });
        self.settling_.start(settlingTime, self.pageSettled);
        break;
    case ust_bookmark:
        ust_reader_bookmark_navigateTo(uid());
        break;
    case ust_bookmarkMenu:
        notifications().setBookmarkLongPress(uid());
        break;
    case ust_externalLink:
        if (isSafeLink(argument))
            openLink(argument);
        break;
    case ttsSpeak:
        self.module_.speech.testPlayActiveTTS(textOrEmpty(*argument ? argument : ust_reader_currenttext_getWord()));
        break;
    }
}

void PageBridge::onBookmarkEvent(unsigned event, unsigned) {
    constexpr unsigned bookmarkReached = 0;
    if (event != bookmarkReached)
        return;
    postToMainThread([] {
        if (bridge().module_.settings.playSoundOnBookmark)
            bridge().player_.playFile(resourcesFolder() / "bookmark.wav");
    });
}

void PageBridge::onAfterNavigation(Reached reached) {
    // While the book plays, it says itself where it is, and the screen reader would read the new page over it: the
    // page only takes the focus, silently, so that the screen reader is left on none of the page that has gone.
    if (!module_.isBookLoaded() || !ScreenReader::instance().isRunning())
        return;
    if (module_.audioEngine.isPlaying())
        return sendScript("keepFocusForScreenReader();");
    focusComing();
    // Ahead of the engine's own call to the page, which comes the same way, and on the page that the step asked for.
    if (reached == Reached::Heading)
        postToMainThread([this] { sendScript(R"(typeof headingIsReached === "function" && headingIsReached();)"); });
    ust_reader_renderer_focusScreenReader(false);
}

void PageBridge::onFocusEntering() {
    if (!module_.isBookLoaded() || !ScreenReader::instance().isRunning())
        return;
    focusComing();
    ust_reader_renderer_focusScreenReader(true);
}

void PageBridge::holdCaretAfterStep() {
    // Behind the request for a page that the step has asked for, so that the page it reaches is the one told.
    if (ScreenReader::instance().isRunning())
        postToMainThread([this] { sendScript("holdCaretAfterStep();"); });
}

std::string pageCall(std::span<const char* const> texts) {
    std::string script = std::string(texts.front()) + '(';
    for (std::size_t index = 1; index < texts.size(); ++index)
        script += (index > 1 ? "," : "") + scriptString(texts[index]);
    return script + ");";
}

bool isSafeLink(const std::string& url) {
    const char* peeked = g_uri_peek_scheme(url.c_str());
    const std::string_view scheme = peeked ? peeked : "";
    return scheme == "http" || scheme == "https" || scheme == "mailto";
}

} // namespace lq
