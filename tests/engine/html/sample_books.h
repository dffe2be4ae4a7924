/// Books and helpers that the page tests share.
#pragma once

#include "engine/support/page_host.h"
#include "engine/support/reader_fixture.h"

namespace test {

/// `pattern` as often as asked, with each "%" replaced by a number that counts from 1.
std::string numbered(std::string_view pattern, int count);

/// The words of some markup, with one space between them.
std::string wordsOf(const std::string& markup);

/// The markup with "*" for every id that the engine made up.
std::string withoutMadeUpIds(const std::string& markup);

/// A picture that a browser can show.
std::string_view samplePng();

/// An EPUB of one chapter, with "OEBPS/picture.png".
BookFiles illustratedEpub(const std::string& chapter);

/// Two chapters of so many phrases, "Phrase 1" and so on through the book, without sound.
TalkingBook talkingBook(int phrasesPerChapter);

} // namespace test
