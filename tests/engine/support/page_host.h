/// The host's side of the engine's pages, without a web view. There is one at a time, and it closes the book at its
/// end.
#pragma once

#include <ust/text_settings.h>

#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

namespace test {

using Texts = std::vector<std::string>;

struct CommandResult {
    bool result;
    Texts replies;

    bool operator==(const CommandResult&) const = default;
};

CommandResult runCommand(const Texts& texts);

/// A page or a resource as the host gets it. Throws when the engine refuses.
std::string fetchResource(const std::string& guid);

class PageHost {
public:
    static constexpr char pageTemplate[] =
        "[Javascript]\nfunction ust_engine(argList){webkit.messageHandlers.engine.postMessage(argList);}";

    PageHost();
    virtual ~PageHost();

    /// Throws when the book is refused.
    void load(const std::filesystem::path& book);
    void layOut(int layout = layout_Automatic, bool screenReaderRunning = false, const char* text = pageTemplate);

    /// The GUIDs that the engine asked to have loaded.
    Texts loads() const;
    /// The calls of page functions since this was last asked.
    std::vector<Texts> takeCalls();
    /// Each is a ust_reader_renderer_callbackType and its argument.
    std::vector<std::pair<int, std::string>> events() const;

    /// What the latest page shows: what lies between its body tags, within the element that holds a text page whole.
    std::string body() const;
    /// Steps through the rest of the book, and gives the body of each page.
    Texts bodies();

protected:
    /// Called on any thread.
    virtual void onLoad(const std::string& /*guid*/) {}
    virtual void onCall(const Texts& /*call*/) {}

private:
    static inline PageHost* current_ = nullptr;

    mutable std::mutex mutex_;
    Texts loads_;
    std::vector<Texts> calls_;
    std::vector<std::pair<int, std::string>> events_;
};

} // namespace test
