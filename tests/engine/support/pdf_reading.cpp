#include "engine/support/pdf_reading.h"

#include <ust/load.h>

namespace test {

PdfReading::PdfReading() {
    ust_reader_load_set_pdf_password("");
}

std::string PdfReading::read(const Pdf::Page& page) {
    EXPECT_TRUE(load(std::to_string(++files_) + ".pdf", Pdf{.pages = {page}}.bytes()));
    std::string all;
    for (const std::string& text : texts())
        all += (all.empty() ? "" : " ") + text;
    return all;
}

} // namespace test
