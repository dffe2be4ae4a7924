/// A host of the reading engine, as far as loading and moving go.
#pragma once

#include "support/book_builder.h"

#include <gmock/gmock.h>

namespace test {

class ReaderFixture : public testing::Test {
protected:
    ReaderFixture();
    ~ReaderFixture() override;

    /// Writes the file and loads it by its name, or by the media type if one is given.
    bool load(const std::string& name, std::string_view bytes, const char* mediaType = nullptr);
    bool load(const Epub& book) { return load("book.epub", book.files().zipped()); }

    /// Every text that is not blank, from the start of the book.
    static std::vector<std::string> texts();
    /// The paragraphs whose sentences and words have not been made yet.
    static int paragraphsWaiting();
    /// Each heading as its level, a colon and its label.
    static std::vector<std::string> headings();
    static std::vector<std::string> pages();
    /// The lines of the load-error list, such as "WARN : text\n".
    static std::vector<std::string> loadErrors();
    /// What `read` gives after each step, until there is none.
    static std::vector<std::string> steps(int mode, bool forward, const char* (*read)());

    TempFolder folder;
};

/// Gives the engine a URL decoder, as every host must.
void installUrlCoder();

} // namespace test
