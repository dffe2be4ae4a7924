/// The calls from the engine into the host's web view. Any thread may make them.
#pragma once

#include "foundation/host_callback.h"
#include "html/book_kind.h"
#include "html/external_sink.h"

#include <memory>
#include <mutex>

namespace ust {

using ScriptReply = void (*)(const char* text);

/// They stay from one book to the next.
struct PageHost {
    HostCallback<void(unsigned, const char**, ScriptReply)> evalJS;
    HostCallback<void(int, const char*)> rendererCallback;
};

PageHost& pageHost();

/// Turns the renderer's reports into page loads and calls of page functions. The renderer owns it.
class SinkImpl : public ExternalSink {
public:
    HostCallback<void(const char*)> onLoadResource;

    void loadUri(const std::string& guid) override;
    void highlightId(const std::string& id) override;
    void highlightIdFragment(const std::string& id) override;
    void showBookmark(const std::string& elementId, bool remove, unsigned uid) override;
    void navigateByParagraph(bool forward) override;
    void setRenderSetting(int key, const std::string& value) override;

    /// Has the host load the latest page again.
    void reload();

private:
    std::mutex mutex_;
    std::string currentUri_;
};

/// The current renderer's sink, which is made if there is none.
std::shared_ptr<SinkImpl> getSinkImpl();

/// Calls the page function of the first text's name with the others, and expects no answer.
void callPageFunction(std::initializer_list<const char*> texts);

/// Calls the page function `argv[0]` + "_internal". Only an answer that the host gives at once reaches `reply`.
void safeEvalJS_onReaderObject(unsigned argc, const char** argv, ScriptReply reply);

BookKind openBookKind();

} // namespace ust
