/// A scripted OPDS 2 catalogue of 29 books, "Volume 01" to "Volume 29", and a reader who uses it.
#pragma once

#include "app/support/keyboard_reader.h"

namespace test {

class CatalogueTest : public KeyboardReaderTest {
protected:
    /// Adds the library "Town Library", which signs in with a token, with these settings, and with these categories
    /// after its own.
    void addCatalogue(const std::vector<std::pair<std::string, std::string>>& settings = {}, bool enabled = true,
                      const std::vector<std::string>& moreCategories = {});
    /// Adds the library "Lending Library", which signs in with a user name and a password and lists the reader's one
    /// loan, "Volume 07", under "My loans": a loan not yet downloaded, whose details offer to return it.
    void addLendingLibrary();
    /// From the side menu to the first page of "All books".
    void openBooks();
    void startDownload(const std::string& title);

    static HttpReply bookFile(const std::string& title);

    /// Serves the books' files, so that it can fail by itself.
    HttpServer files;
};

} // namespace test
