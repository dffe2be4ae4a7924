/// A host of the reading engine that reads small PDF files, for the tests of how a page's text is read.
#pragma once

#include "engine/support/reader_fixture.h"
#include "support/pdf_builder.h"

namespace test {

class PdfReading : public ReaderFixture {
protected:
    PdfReading();

    /// All the texts of a file of that one page, each after a space.
    std::string read(const Pdf::Page& page);

private:
    int files_ = 0;
};

} // namespace test
