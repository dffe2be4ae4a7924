#include "support/book_archives.h"

namespace test {
namespace {

constexpr char daisyZip[] = "application/x-daisy202+zip";

BookFiles talkingBookWith(int files, const std::string& content) {
    BookFiles book = TalkingBook{.chapters = {{.phrases = {{"Hello"}}, .mp3 = "ID3"}}}.daisy202();
    for (int file = 0; file < files; ++file)
        book.emplace_back("extra/" + std::to_string(file), content);
    return book;
}

} // namespace

std::vector<ArchiveAtTheLimits> archivesAtTheLimits() {
    // Ten thousand files, which take a block of the disk each, beside a text that packs a thousandfold: the bytes alone
    // stay within what a small archive may become, but not with the blocks.
    BookFiles blocks = talkingBookWith(10'000, "x");
    blocks.emplace_back("text.smil", std::string(250 << 20, ' '));
    return {
        {"an EPUB", "application/epub+zip", Epub{.chapters = {"<p>Hello.</p>"}}.files(), true},
        {"a talking book", daisyZip, talkingBookWith(0, ""), true},
        {"a talking book of twenty thousand small files", daisyZip, talkingBookWith(20'000, "x"), true},
        {"more entries than any book has", daisyZip, talkingBookWith(50'000, ""), false},
        {"small files beside a text that packs well", daisyZip, blocks, false},
    };
}

} // namespace test
