#include "api/renderer_sink.h"

#include "api/open_book.h"
#include "html/html_renderer.h"

#include <ust/meta.h>

namespace ust {
namespace {

constexpr std::pair<int, const char*> settingFunctions[] = {
    {layoutOption_TextSize, "ust_setTextSize_internal"},
    {layoutOption_TextFont, "ust_setFont_internal"},
    {layoutOption_Margins, "ust_setMargins_internal"},
    {layoutOption_LetterSpacing, "ust_setLetterSpacing_internal"},
    {layoutOption_LineHeight, "ust_setLineHeight_internal"},
    {layoutOption_TextColor, "ust_setTextColor_internal"},
    {layoutOption_BackgroundColor, "ust_setBackgroundColor_internal"},
    {layoutOption_SentenceTextColor, "ust_setSentenceTextColor_internal"},
    {layoutOption_SentenceHighlightColor, "ust_setSentenceHighlightColor_internal"},
    {layoutOption_WordTextColor, "ust_setWordTextColor_internal"},
    {layoutOption_WordHighlightColor, "ust_setWordHighlightColor_internal"},
    {layoutOption_SentenceHighlightStatus, "ust_setSentenceHighlightStatus_internal"},
    {layoutOption_WordHighlightStatus, "ust_setWordHighlightStatus_internal"},
    {layoutOption_NextDocumentText, "ust_setNextDocumentText_internal"},
    {layoutOption_LastDocumentText, "ust_setLastDocumentText_internal"},
    {layoutOption_ThumbnailImageSrc, "ust_setThumbnailImage_internal"},
    {layoutOption_HeadingText, "ust_setHeadingText_internal"},
    {layoutOption_ShowAltText, "ust_setShowAltText_internal"},
    {layoutOption_FocusLines, "ust_setFocusLines_internal"},
    {layoutOption_ScrollType, "ust_setScrollType_internal"},
    {layoutOption_PdfImage, "ust_setPdfImage_internal"},
    {layoutOption_PdfLayout, "ust_setPdfLayout_internal"},
    {layoutOption_PdfJS, "ust_setPdfJS_internal"},
    {layoutOption_PdfUpdate, "ust_setPdfUpdate_internal"},
    {layoutOption_PdfImageArea, "ust_setPdfImageArea_internal"},
};

/// Set only while safeEvalJS_onReaderObject runs, so a late answer is dropped.
thread_local ScriptReply evalJSReply = nullptr;

void evalJSReplyTrampoline(const char* text) {
    if (evalJSReply)
        evalJSReply(text);
}

} // namespace

PageHost& pageHost() {
    static PageHost host;
    return host;
}

void callPageFunction(std::initializer_list<const char*> texts) {
    std::vector<const char*> argv(texts);
    pageHost().evalJS(argv.size(), argv.data(), nullptr);
}

void SinkImpl::loadUri(const std::string& guid) {
    std::unique_lock lock(mutex_);
    currentUri_ = guid;
    lock.unlock();
    onLoadResource(guid.c_str());
}

void SinkImpl::reload() {
    std::unique_lock lock(mutex_);
    const std::string guid = currentUri_;
    lock.unlock();
    onLoadResource(guid.c_str());
}

void SinkImpl::highlightId(const std::string& id) {
    callPageFunction({"highlightId", id.c_str()});
}

void SinkImpl::highlightIdFragment(const std::string& id) {
    callPageFunction({"highlightId_fragment", id.c_str()});
}

void SinkImpl::showBookmark(const std::string& elementId, bool remove, unsigned uid) {
    callPageFunction({"showBookmark", elementId.c_str(), remove ? "true" : "false", std::to_string(uid).c_str()});
}

void SinkImpl::navigateByParagraph(bool forward) {
    callPageFunction({"navigateByParagraph", forward ? "true" : "false"});
}

void SinkImpl::setRenderSetting(int key, const std::string& value) {
    for (const auto& [option, function] : settingFunctions) {
        if (option == key)
            callPageFunction({function, value.c_str()});
    }
}

std::shared_ptr<SinkImpl> getSinkImpl() {
    return std::static_pointer_cast<SinkImpl>(reader().renderer()->ensureSink(std::make_shared<SinkImpl>()));
}

void safeEvalJS_onReaderObject(unsigned argc, const char** argv, ScriptReply reply) {
    constexpr unsigned mostLoggedTexts = 5;
    const std::string function = std::string(argv[0]) + "_internal";
    std::vector<const char*> call(argv, argv + argc);
    call[0] = function.c_str();

    std::string logged;
    for (unsigned index = 0; index < std::min(argc, mostLoggedTexts); ++index)
        logged.append(" ").append(call[index]);
    ustLog(LogLevel::Info, __func__, "js_eval:%s%s", logged.c_str(), argc >= mostLoggedTexts ? "..." : "");
    if (!pageHost().evalJS)
        ustLog(LogLevel::Error, __func__, "g_evalJS is null");

    evalJSReply = reply;
    pageHost().evalJS(argc, call.data(), reply ? evalJSReplyTrampoline : nullptr);
    evalJSReply = nullptr;
}

BookKind openBookKind() {
    return {DocumentType(ust_reader_meta_getBookType()), BookKind::FileFormat(ust_reader_meta_getFormatType())};
}

} // namespace ust
