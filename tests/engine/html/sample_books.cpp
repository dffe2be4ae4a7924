#include "sample_books.h"

#include "foundation/text.h"
#include "page_assets.h"

#include <regex>

namespace test {

std::string numbered(std::string_view pattern, int count) {
    std::string text;
    for (int number = 1; number <= count; ++number)
        text += ust::replaceAll(pattern, "%", std::to_string(number));
    return text;
}

std::string wordsOf(const std::string& markup) {
    std::string words = std::regex_replace(markup, std::regex("<[^>]*>"), " ");
    ust::normalizeWhitespace(words, true);
    return words;
}

std::string withoutMadeUpIds(const std::string& markup) {
    return std::regex_replace(markup, std::regex(R"re("([0-9A-F]{16}|\w+_gen_\d+)")re"), "\"*\"");
}

std::string_view samplePng() {
    return ust::assets::linkIcon;
}

BookFiles illustratedEpub(const std::string& chapter) {
    BookFiles files =
        Epub{.chapters = {chapter}, .manifest = "<item id='picture' href='picture.png' media-type='image/png'/>"}
            .files();
    files["OEBPS/picture.png"] = samplePng();
    return files;
}

TalkingBook talkingBook(int phrasesPerChapter) {
    TalkingBook book{.chapters = {{}, {}}};
    int number = 0;
    for (TalkingBook::Chapter& chapter : book.chapters) {
        for (int phrase = 0; phrase < phrasesPerChapter; ++phrase)
            chapter.phrases.push_back({"Phrase " + std::to_string(++number)});
    }
    return book;
}

} // namespace test
