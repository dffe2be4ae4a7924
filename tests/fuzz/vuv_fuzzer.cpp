// Opens an input as the descriptor of a streamed book. The service answers every request alike, so that the values of
// the descriptor reach each request of the loan; its list of files is empty, which ends the load.

#include "foundation/memorystream.h"
#include "foundation/serializer.h"
#include "foundation/stream_handles.h"
#include "fuzz/harness.h"
#include "support/folders.h"

#include <ust/load.h>
#include <ust/stream.h>

namespace fuzz {
namespace {

std::string descriptorOf(const std::vector<std::string>& texts) {
    ust::serializer::MemoryWriter writer;
    writer.write(std::string_view("vuv\0\x10\0", 6));
    for (const std::string& text : texts)
        writer.writeString(text);
    return writer.bytes();
}

const test::TempFolder& folder() {
    static const test::TempFolder folder;
    return folder;
}

int answer(const char*, unsigned, const char**, const char*) {
    return ust::addReadStream(std::make_shared<ust::memorystream>(
        "<Envelope><Body><logOnResponse><logOnResult>true</logOnResult></logOnResponse></Body></Envelope>"));
}

} // namespace

std::vector<std::string> seeds() {
    const std::string url = "http://127.0.0.1:9/service";
    return {
        descriptorOf({"application/daisy+dodp+vuv", "ann", "secret", "book-1", url, "", ""}),
        descriptorOf({"application/epub+dodp+vuv", "a&b", "<p>", "id with space", url, "any",
                      "362e694e-a745-494b-af1e-792f42299b79"}),
        descriptorOf({"application/epub+dodp+audio+vuv", "", "", "", url, "", "042a52e4-77ea-4d62-ae5d-8490ad59addf"}),
    };
}

void tryInput(std::string_view input) {
    [[maybe_unused]] static const bool answered = (ust_stream_setOnHTTPPost(answer), true);
    ust_reader_load_vuv(folder().write("book.vuv", input).c_str());
}

} // namespace fuzz
