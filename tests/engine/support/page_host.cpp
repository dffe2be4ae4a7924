#include "engine/support/page_host.h"

#include "foundation/stream_handles.h"

#include <ust/load.h>
#include <ust/navigation.h>
#include <ust/reader.h>
#include <ust/renderer.h>

#include <utility>

namespace test {

CommandResult runCommand(const Texts& texts) {
    static thread_local Texts replies;
    std::vector<const char*> argv;
    for (const std::string& text : texts)
        argv.push_back(text.c_str());
    const bool result =
        ust_reader_js_execute(argv.size(), argv.data(), [](const char* text) { replies.push_back(text); });
    return {result, std::exchange(replies, {})};
}

std::string fetchResource(const std::string& guid) {
    const auto writer = std::make_shared<ust::serializer::MemoryWriter>();
    const int handle = ust::addWriteStream(writer);
    const bool written = ust_reader_renderer_writeGUID(guid.c_str(), handle);
    ust::removeStream(handle);
    if (!written)
        throw std::runtime_error("no resource " + guid);
    return writer->bytes();
}

PageHost::PageHost() {
    current_ = this;
    ust_reader_renderer_setOnEvalJS([](unsigned argc, const char** argv, void (*)(const char*)) {
        const Texts call(argv, argv + argc);
        current_->onCall(call);
        const std::lock_guard lock(current_->mutex_);
        current_->calls_.push_back(call);
    });
    ust_reader_renderer_setCallback([](int type, const char* argument) {
        const std::lock_guard lock(current_->mutex_);
        current_->events_.emplace_back(type, argument);
    });
}

PageHost::~PageHost() {
    ust_reader_free_library();
    ust_reader_renderer_setOnEvalJS(nullptr);
    ust_reader_renderer_setCallback(nullptr);
}

void PageHost::load(const std::filesystem::path& book) {
    if (!ust_reader_load(book.c_str(), nullptr))
        throw std::runtime_error("cannot load " + book.string());
}

void PageHost::layOut(int layout, bool screenReaderRunning, const char* text) {
    ust_reader_renderer_setOnLoadResource([](const char* guid) {
        current_->onLoad(guid);
        const std::lock_guard lock(current_->mutex_);
        current_->loads_.push_back(guid);
    });
    if (!ust_reader_textSettings_setLayout(layout, screenReaderRunning, text))
        throw std::runtime_error("no layout");
}

Texts PageHost::loads() const {
    const std::lock_guard lock(mutex_);
    return loads_;
}

std::vector<Texts> PageHost::takeCalls() {
    const std::lock_guard lock(mutex_);
    return std::exchange(calls_, {});
}

std::vector<std::pair<int, std::string>> PageHost::events() const {
    const std::lock_guard lock(mutex_);
    return events_;
}

std::string PageHost::body() const {
    // Within the element that holds the whole of a text page.
    constexpr std::string_view opening = "</head><body>";
    constexpr std::string_view holder = R"(<div class="ust_page" role="group">)";
    const Texts guids = loads();
    const std::string page = fetchResource(guids.empty() ? "" : guids.back());
    std::size_t start = page.find(opening) + opening.size();
    const bool held = page.compare(start, holder.size(), holder) == 0;
    start += held ? holder.size() : 0;
    return page.substr(start, page.rfind(held ? "</div></body>" : "</body>") - start);
}

Texts PageHost::bodies() {
    Texts all{body()};
    while (ust_reader_navigation_nextOfMode(nav_Document))
        all.push_back(body());
    return all;
}

} // namespace test
