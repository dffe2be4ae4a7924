#include "engine/support/printed_pdf.h"
#include "engine/support/reader_fixture.h"
#include "engine/support/source_words.h"
#include "support/folders.h"

#include <ust/load.h>

#include <sstream>

namespace ust {
namespace {

using test::PrintedAlignment;

class PdfParagraphDirection : public test::ReaderFixture {
protected:
    PdfParagraphDirection() { ust_reader_load_set_pdf_password(""); }
};

/// The words of the paragraphs, without the signs around them.
std::vector<std::string> wordsOf(const std::vector<std::string>& paragraphs) {
    std::string text;
    for (const std::string& paragraph : paragraphs)
        text += paragraph + '\n';
    return test::wordsWithoutSigns(text, ".,!?");
}

/// An English sentence with a Hebrew word among Hebrew and Arabic paragraphs, as Pango sets them in every width,
/// alignment and direction: where the sentence breaks after the Hebrew word, its first line ends with a right-to-left
/// word at the side where the lines of right-to-left paragraphs end, and where the layout makes every paragraph read
/// from the right, its stop stands at its left end. Each reads as it was written. The paragraphs are not told apart
/// where a full line ends one and nothing parts it from the next, as nothing does in Pango's layout.
TEST_F(PdfParagraphDirection, ReadEachParagraphOfMixedScriptsInTheDirectionItWasSetIn) {
    const std::vector<std::vector<std::string>> texts = {
        {"שורה ראשונה של הטקסט בעברית, והיא ארוכה מספיק כדי להמשיך אל השורה הבאה.",
         "English sentence with one עברית word inside it.", "ושורה אחרונה בעברית שחוזרת אל הצד הימני של העמוד."},
        {"שורה ראשונה של הטקסט בעברית, והיא ארוכה מספיק כדי להמשיך אל השורה הבאה.",
         "English sentence with one עברית word inside it.",
         "في صباح يوم الأحد خرج الأطفال إلى الحديقة القريبة من البيت."},
    };
    const struct {
        const char* name;
        bool rightToLeft;
        bool ownDirection;
    } directions[] = {{"own", false, true},
                      {"own, else from the right", true, true},
                      {"all from the left", false, false},
                      {"all from the right", true, false}};
    int misread = 0;
    int tried = 0;
    for (const std::vector<std::string>& paragraphs : texts) {
        std::string text;
        for (const std::string& paragraph : paragraphs)
            text += (text.empty() ? "" : "\n") + paragraph;
        for (const PrintedAlignment alignment :
             {PrintedAlignment::Start, PrintedAlignment::Centre, PrintedAlignment::End}) {
            for (const double width : {180, 220, 260, 320, 420}) {
                for (const auto& [name, rightToLeft, ownDirection] : directions) {
                    test::PrintedPdf pdf;
                    pdf.text(10, 10, width, text,
                             {.font = "DejaVu Sans",
                              .size = 12,
                              .alignment = alignment,
                              .rightToLeft = rightToLeft,
                              .ownDirection = ownDirection});
                    ++tried;
                    ASSERT_TRUE(load(std::to_string(tried) + ".pdf", pdf.bytes()));
                    const auto read = wordsOf(ReaderFixture::texts());
                    if (read != wordsOf(paragraphs)) {
                        ++misread;
                        std::string texts;
                        for (const std::string& paragraph : ReaderFixture::texts())
                            texts += "\n  " + paragraph;
                        ADD_FAILURE() << "aligned " << static_cast<int>(alignment) << ", " << width << " wide, " << name
                                      << ":" << texts;
                    }
                }
            }
        }
    }
    EXPECT_EQ(misread, 0) << "of " << tried;
}

} // namespace
} // namespace ust

namespace ust {
namespace {

/// A Hebrew paragraph that a layout sets from the left, as it sets every paragraph, beside an English one: its lines
/// hold the letters of one script and read from the right as they do, though its stop stands at its right end, so that
/// it is a text of its own, in its own direction, also where its last line goes on from a line of Hebrew. Its commas,
/// at the left ends of lines that go on in Hebrew, and its stop are read after the words that they follow, as is the
/// quotation mark after a stop that closes a quotation.
TEST_F(PdfParagraphDirection, ReadALineOfOneScriptInItsOwnDirection) {
    const std::vector<std::string> pages[] = {
        {"שורה ראשונה של הטקסט בעברית, והיא ארוכה מספיק כדי להמשיך אל השורה הבאה.",
         "English sentence with one עברית word inside it.",
         "ושורה אחרונה בעברית שחוזרת אל הצד הימני של העמוד, והיא ארוכה מספיק כדי להמשיך אל השורה הבאה גם היא."},
        {"English sentence with one עברית word inside it.",
         "והמורה אמרה לנו בסוף השיעור שהיא רוצה לשמוע את כל התלמידים קוראים את השיר \"בקול רם.\""}};
    for (const std::vector<std::string>& paragraphs : pages) {
        for (const PrintedAlignment alignment : {PrintedAlignment::Start, PrintedAlignment::End}) {
            std::string text;
            for (const std::string& paragraph : paragraphs)
                text += (text.empty() ? "" : "\n") + paragraph;
            test::PrintedPdf pdf;
            pdf.text(10, 10, 320, text,
                     {.font = "DejaVu Sans", .size = 12, .alignment = alignment, .ownDirection = false});
            ASSERT_TRUE(load("hebrew.pdf", pdf.bytes()));
            const std::vector<std::string> read = ReaderFixture::texts();
            ASSERT_EQ(read.size(), paragraphs.size()) << static_cast<int>(alignment);
            EXPECT_EQ(read, paragraphs) << static_cast<int>(alignment);
        }
    }
}

/// Paragraphs of right-to-left letters alone that the office suite sets flush left, asked to begin at their start
/// without a direction of their own: Urdu ones in Naskh and in Nastaliq, whose commas stand at the left ends of lines,
/// two of which the suite sets full one under the other, and Hebrew ones that it sets in the left-to-right direction,
/// their stops at the right ends of their last lines. Each comma and stop is read after the word that it follows.
TEST_F(PdfParagraphDirection, ReadTheSignsAtTheEndsOfRightToLeftLinesAfterTheirWords) {
    const std::pair<const char*, const char*> files[] = {
        {"lines-urdu.txt", "para-writer-urdu-start-naskh.pdf"},
        {"lines-urdu.txt", "para-writer-urdu-start-naskh-wide.pdf"},
        {"lines-urdu.txt", "para-writer-urdu-start-wide.pdf"},
        {"para-writer-hebrew-start.txt", "para-writer-hebrew-start.pdf"}};
    for (const auto& [source, printed] : files) {
        const std::filesystem::path folder = test::sourceFolder() / "tests/engine/office/pdf";
        std::istringstream lines(test::readFile(folder / source));
        std::vector<std::string> paragraphs;
        for (std::string line; std::getline(lines, line);)
            paragraphs.push_back(line);
        ASSERT_TRUE(load(printed, test::readFile(folder / printed)));
        EXPECT_EQ(ReaderFixture::texts(), paragraphs) << printed;
    }
}

} // namespace
} // namespace ust

namespace ust {
namespace {

/// English lines beside a Hebrew paragraph whose brackets stand as only code shows them, an opening one after a word
/// at a line's end and a closing one before a word at the next line's start, broken there by hand: with no Hebrew
/// letter beyond them they are no brackets that a paragraph from the right turned about, and the lines read from the
/// left.
TEST_F(PdfParagraphDirection, ReadBracketsThatOpenNothingOnALineFromTheLeftAsTheyStand) {
    const std::vector<std::string> paragraphs = {"הקוראים כתבו לספרייה מכתב ארוך ובו תודה על עבודתה הטובה.",
                                                 "Type print( )x to see both of them."};
    test::PrintedPdf pdf;
    pdf.text(10, 10, 0, paragraphs[0] + "\nType print(\u2028)x to see both of them.",
             {.font = "DejaVu Sans", .size = 12});
    ASSERT_TRUE(load("code.pdf", pdf.bytes()));
    EXPECT_EQ(ReaderFixture::texts(), paragraphs);
}

} // namespace
} // namespace ust
