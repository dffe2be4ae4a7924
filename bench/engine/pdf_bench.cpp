#include "support/goal.h"

#include "support/folders.h"
#include "support/pdf_builder.h"

#include <glib.h>
#include <ust/load.h>
#include <ust/reader.h>

#include <cstdio>

namespace {

/// A book of 400 pages, each a page of prose.
test::Pdf longBook() {
    test::Pdf book;
    for (int page = 0; page < 400; ++page) {
        std::vector<std::string> lines;
        for (int line = 0; line < 50; ++line)
            lines.push_back("Line " + std::to_string(line) + " of page " + std::to_string(page) +
                            ", with the words that a page of a novel holds.");
        book.pages.push_back(test::pageOfLines(lines));
        book.outline.push_back({u"Chapter", page});
    }
    return book;
}

/// A word of its own for each number.
std::string wordOf(int number) {
    std::string word = "se";
    for (; number > 0; number /= 26)
        word += static_cast<char>('a' + number % 26);
    return word;
}

/// A book in English of 100 pages whose lines each end in a word that the next goes on with, each a word of its own
/// (`cut`) or one written whole within a line.
test::Pdf bookOfCutWords(bool cut) {
    test::Pdf book{.entries = "/Lang(en-US)"};
    for (int page = 0; page < 100; ++page) {
        std::vector<std::string> lines;
        for (int line = 0; line < 50; ++line)
            lines.push_back(std::string(cut ? "ing" : "ing.") + " Line " + std::to_string(line) + " of page " +
                            std::to_string(page) + ", with all the words that it holds, is " +
                            wordOf(page * 50 + line) + (cut ? "-" : "."));
        book.pages.push_back(test::pageOfLines(lines));
    }
    return book;
}

/// A book of 400 pages set in the Type 1 fonts that pdfTeX embeds in a file of the tests, each page naming them all,
/// as a TeX book's pages name the fonts that they draw in: each line in one of them, by its built-in encoding.
std::string bookInEmbeddedFonts() {
    const std::string set = test::readFile(test::sourceFolder() / "tests/engine/office/pdf/pages-latex-pdflscape.pdf");
    std::vector<std::string> objects{"<</Type/Catalog/Pages 2 0 R>>", ""};
    std::string fonts;
    // Each program as the file packs it: a stream whose dictionary gives the lengths of a Type 1 program's parts.
    for (std::size_t at = 0; (at = set.find("/Length1", at)) != std::string::npos; ++at) {
        const std::size_t entries = set.rfind("<<", at);
        const std::size_t end = set.find("endstream", at);
        const std::string program = set.substr(entries, end + 9 - entries);
        const std::string descriptor = std::to_string(objects.size() + 2);
        const std::string font = "T" + std::to_string(objects.size());
        objects.push_back(program);
        objects.push_back("<</Type/FontDescriptor/FontName/" + font +
                          "/Flags 4/FontBBox[-40 -250 1000 750]/ItalicAngle 0/Ascent 694/Descent -194/CapHeight 683"
                          "/StemV 69/FontFile " +
                          std::to_string(objects.size()) + " 0 R>>");
        fonts += "/" + font + " " + std::to_string(objects.size() + 1) + " 0 R";
        objects.push_back("<</Type/Font/Subtype/Type1/BaseFont/" + font + "/FirstChar 32/LastChar 126/Widths[" +
                          [] {
                              std::string widths;
                              for (int code = 32; code <= 126; ++code)
                                  widths += "500 ";
                              return widths;
                          }() +
                          "]/FontDescriptor " + descriptor + " 0 R>>");
    }
    std::vector<std::string> names;
    for (std::size_t at = 0; (at = fonts.find('/', at)) != std::string::npos; ++at)
        names.push_back(fonts.substr(at + 1, fonts.find(' ', at) - at - 1));
    std::string kids;
    for (int page = 0; page < 400; ++page) {
        std::string drawing = "BT 12 TL 72 700 Td";
        for (int line = 0; line < 50; ++line)
            drawing += "/" + names[static_cast<std::size_t>(line) % names.size()] + " 10 Tf(Line " +
                       std::to_string(line) + " of page " + std::to_string(page) +
                       ", with the words that a page of a novel holds.)'";
        drawing += " ET";
        kids += std::to_string(objects.size() + 1) + " 0 R ";
        objects.push_back("<</Type/Page/Parent 2 0 R/MediaBox[0 0 612 792]/Resources<</Font<<" + fonts +
                          ">>>>/Contents " + std::to_string(objects.size() + 2) + " 0 R>>");
        objects.push_back("<</Length " + std::to_string(drawing.size()) + ">>stream\n" + drawing + "\nendstream");
    }
    objects[1] = "<</Type/Pages/Kids[" + kids + "]/Count 400>>";
    std::string pdf = "%PDF-1.4\n";
    std::string table = "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (std::size_t object = 0; object < objects.size(); ++object) {
        char entry[21];
        std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", pdf.size());
        table += entry;
        pdf += std::to_string(object + 1) + " 0 obj\n" + objects[object] + "\nendobj\n";
    }
    return pdf + table + "trailer\n<</Size " + std::to_string(objects.size() + 1) + "/Root 1 0 R>>\nstartxref\n" +
           std::to_string(pdf.size()) + "\n%%EOF\n";
}

double secondsToLoad(const std::string& path) {
    return bench::seconds(
        [&] {
            ust_reader_load(path.c_str(), "application/pdf");
            ust_reader_free_document();
        },
        10);
}

double secondsToRun(std::vector<const char*> command) {
    command.push_back(nullptr);
    return bench::seconds(
        [&] {
            g_spawn_sync(nullptr, const_cast<char**>(command.data()), nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr,
                         nullptr, nullptr, nullptr, nullptr);
        },
        10);
}

} // namespace

/// Poppler's own reading of the text is the floor. Before the words were read through Poppler's word list, each file
/// was opened once, and the load took 2.01 to 2.03 times as long as that floor, the best of ten loads each time.
LQ_GOAL(Pdf) {
    const test::TempFolder folder;
    const std::string path = folder.write("book.pdf", longBook().bytes()).string();
    goal.atMost("time to load a book of 400 pages against pdftotext -raw",
                secondsToLoad(path) / secondsToRun({"pdftotext", "-raw", path.c_str(), "/dev/null"}), 2.03);

    // Each word that goes on in the next line is joined in steps of its own: each looked up in the document's own
    // words, and in the dictionary of its language where the system has one, read for those words. With the
    // system's English, 1.14 to 1.18, and 1.24 to 1.27 in turns of 20 loads of each, while the patterns that the
    // words match were picked by a sorted list of every piece of every word; picked from the patterns' beginnings, 1.08
    // to 1.09 in the same turns.
    const std::string cut = folder.write("cut.pdf", bookOfCutWords(true).bytes()).string();
    const std::string whole = folder.write("whole.pdf", bookOfCutWords(false).bytes()).string();
    goal.atMost("time to load a book whose every line ends in a cut word against the same book without them",
                secondsToLoad(cut) / secondsToLoad(whole), 1.3);

    // Poppler makes the fonts that a page names anew for each page, and decodes their programs to do so, as it does for
    // pdftotext; the engine reads them once for the file. While it read them for each page too, 1.56; since, 0.91 to
    // 0.94, on a machine with a load of 10.
    const std::string embedded = folder.write("embedded.pdf", bookInEmbeddedFonts()).string();
    goal.atMost("time to load a book of 400 pages in embedded fonts against pdftotext -raw",
                secondsToLoad(embedded) / secondsToRun({"pdftotext", "-raw", embedded.c_str(), "/dev/null"}), 1.2);
}
