#include "engine/support/reader_fixture.h"

#include "api/open_book.h"
#include "foundation/text.h"

#include <glib.h>
#include <ust/contents.h>
#include <ust/gobject_ptr.h>
#include <ust/load.h>
#include <ust/reader.h>
#include <ust/stream.h>

namespace test {

void installUrlCoder() {
    ust_urlencoding_setOnUrlEncode([](const char* text, char* out, unsigned capacity, int decode) {
        const ust::Owned<char, g_free> coded(decode ? g_uri_unescape_string(text, nullptr)
                                                    : g_uri_escape_string(text, "/", false));
        const std::string_view result = coded ? coded.get() : "";
        if (out)
            result.copy(out, capacity);
        return static_cast<int>(result.size());
    });
}

ReaderFixture::ReaderFixture() {
    installUrlCoder();
}

ReaderFixture::~ReaderFixture() {
    ust_reader_free_library();
}

bool ReaderFixture::load(const std::string& name, std::string_view bytes, const char* mediaType) {
    return ust_reader_load(folder.write(name, bytes).c_str(), mediaType);
}

std::vector<std::string> ReaderFixture::texts() {
    std::vector<std::string> all;
    for (const ust::Text* text : ust::reader().document()->textIndex) {
        if (!ust::isBlank(text->content))
            all.emplace_back(ust::trimmed(text->content));
    }
    return all;
}

int ReaderFixture::paragraphsWaiting() {
    int count = 0;
    for (const ust::Text* text : ust::reader().document()->textIndex)
        text->forEachChild<ust::TextFragment>(
            [&](const ust::TextFragment& paragraph) { count += paragraph.childrenDeferred(); });
    return count;
}

std::vector<std::string> ReaderFixture::headings() {
    std::vector<std::string> all;
    for (unsigned index = 0; index < ust_reader_headings_getCount(); ++index)
        all.push_back(std::to_string(ust_reader_headings_getLevel(index)) + ':' + ust_reader_headings_getText(index));
    return all;
}

std::vector<std::string> ReaderFixture::pages() {
    std::vector<std::string> all;
    for (unsigned index = 0; index < ust_reader_pages_getCount(); ++index)
        all.emplace_back(ust_reader_pages_getText(index));
    return all;
}

std::vector<std::string> ReaderFixture::loadErrors() {
    std::vector<std::string> all;
    for (unsigned index = 0; index < ust_reader_load_errors_getCount(); ++index)
        all.emplace_back(ust_reader_load_errors_getText(index));
    return all;
}

std::vector<std::string> ReaderFixture::steps(int mode, bool forward, const char* (*read)()) {
    // A step that sticks must fail the test and not hang it.
    constexpr std::size_t mostSteps = 1000;
    std::vector<std::string> seen;
    while (seen.size() < mostSteps &&
           (forward ? ust_reader_navigation_nextOfMode : ust_reader_navigation_prevOfMode)(mode))
        seen.emplace_back(ust::trimmed(ust::fromHost(read())));
    return seen;
}

} // namespace test
