#include "document/conductor.h"
#include "engine/support/printed_pdf.h"
#include "engine/support/reader_fixture.h"
#include "engine/support/source_words.h"
#include "foundation/utf8.h"
#include "office/pdf.h"
#include "office/pdf_list_markers.h"
#include "office/pdf_page.h"
#include "office/pdf_paragraphs.h"
#include "platform/hyphenation_dictionary.h"
#include "support/pdf_builder.h"

#include <ust/contents.h>
#include <ust/load.h>
#include <ust/position.h>
#include <ust/renderer.h>
#include <ust/text_settings.h>

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <array>
#include <regex>
#include <sstream>

namespace ust {
namespace {

using test::pageOfLines;
using testing::ElementsAre;
using testing::HasSubstr;

/// Each paragraph as its words, without the signs around them; a sign alone, such as a list's bullet, is none. Nor is
/// a sign that the font lacks, which the file gives as the replacement character.
using Words = std::vector<std::vector<std::string>>;

Words wordsOf(const std::vector<std::string>& paragraphs) {
    Words all;
    for (const std::string& paragraph : paragraphs) {
        const std::string shown = std::regex_replace(paragraph, std::regex("\xEF\xBF\xBD"), "");
        std::vector<std::string>& words = all.emplace_back(test::wordsWithoutSigns(shown, ",.;:!?()\"'-"));
        std::erase(words, "\xE2\x80\xA2");
    }
    return all;
}

std::string without(std::string text, const std::regex& pattern, const char* replacement = " ") {
    return std::regex_replace(text, pattern, replacement);
}

/// The paragraphs that a producer was given: a LaTeX document's parted by empty lines, a groff one's by ".PP", a text's
/// each line, and a web page's and an office document's each paragraph of its own but the cells of a table's row, which
/// make one. Items of lists, captions and rows stand apart in each.
std::vector<std::string> paragraphsOf(const std::filesystem::path& source) {
    const std::string text = test::readFile(source);
    std::vector<std::string> paragraphs;
    if (source.extension() == ".tex") {
        // Each item, caption and row of a table stands apart, and the commands and environments that hold them go.
        const std::size_t begin = text.find("\\begin{document}") + 16;
        std::string body = text.substr(begin, text.find("\\end{document}") - begin);
        body = without(body, std::regex(R"(\\linebreak\s*)"), "");
        // As LaTeX numbers the only table of a document.
        body = without(body, std::regex(R"(\\caption\{([^}]*)\})"), "\n\nTable 1: $1\n\n");
        body = without(body, std::regex(R"(\\item(\[([^\]]*)\])?|\\\\)"), "\n\n$2 ");
        body = without(body, std::regex(R"(\\[a-z]+(\{[a-z0-9]*\}|\[[^\]]*\])*|&)"));
        for (std::size_t at = 0; at < body.size();) {
            const std::size_t end = std::min(body.find("\n\n", at), body.size());
            paragraphs.push_back(body.substr(at, end - at));
            at = end + 2;
        }
    } else if (source.extension() == ".ms") {
        std::istringstream lines(text);
        for (std::string line; std::getline(lines, line);) {
            if (line == ".PP")
                paragraphs.emplace_back();
            else if (!line.starts_with('.'))
                paragraphs.back() += ' ' + line;
        }
    } else if (source.extension() == ".html") {
        const std::regex element(R"(<(p|li)>([\s\S]*?)</\1>)");
        for (auto match = std::sregex_iterator(text.begin(), text.end(), element); match != std::sregex_iterator();
             ++match)
            paragraphs.push_back(without((*match)[2], std::regex("<[^>]+>")));
    } else if (source.extension() == ".txt") {
        std::istringstream lines(text);
        for (std::string line; std::getline(lines, line);)
            paragraphs.push_back(line);
    } else {
        const std::regex element(R"(<table:table-row>([\s\S]*?)</table:table-row>|<text:p[^>]*>([\s\S]*?)</text:p>)");
        for (auto match = std::sregex_iterator(text.begin(), text.end(), element); match != std::sregex_iterator();
             ++match)
            // An ideographic space indents a paragraph's first line, and shows as room alone.
            paragraphs.push_back(
                without((*match)[1].matched ? (*match)[1] : (*match)[2], std::regex("<[^>]+>|\xE3\x80\x80")));
    }
    std::erase_if(paragraphs,
                  [](const std::string& paragraph) { return paragraph.find_first_not_of(" \n") == std::string::npos; });
    return paragraphs;
}

/// Its documents' languages break words as the fixture's dictionary of English has it, whatever the system has.
class PdfParagraphs : public test::ReaderFixture {
protected:
    PdfParagraphs() : systemDictionaries_(platform::HyphenationDictionary::folder()) {
        // English breaks "burning" after "burn", "well-known" after "well" and, with its limits lowered, "recorded"
        // after "record", but not "reenter".
        folder.write("hyphen/hyph_en_US.dic", "UTF-8\nLEFTHYPHENMIN 2\nRIGHTHYPHENMIN 3\nn1i\nl1k\nd1ed\n");
        platform::HyphenationDictionary::folder() = folder / "hyphen";
    }
    ~PdfParagraphs() override { platform::HyphenationDictionary::folder() = systemDictionaries_; }

    bool load(const test::Pdf& pdf) { return ReaderFixture::load(std::to_string(++files_) + ".pdf", pdf.bytes()); }
    /// The texts of a fixture of other producers, without their spaces, which a formula's pieces leave as they stand;
    /// none where it does not load.
    std::vector<std::string> spacelessTextsOf(const std::string& name) {
        const std::filesystem::path printed = test::sourceFolder() / "tests/engine/office/pdf" / name;
        if (!ReaderFixture::load(printed.filename(), test::readFile(printed)))
            return {};
        std::vector<std::string> read = texts();
        for (std::string& text : read)
            std::erase(text, ' ');
        return read;
    }
    static PDF& pdf() { return *PDF::of(Conductor::instance().document().get()); }

    const std::filesystem::path systemDictionaries_;

private:
    int files_ = 0;
};

TEST_F(PdfParagraphs, ReadEachProducersParagraphsAndCutWordsAsTheyWereWritten) {
    // Justified, with first lines indented, as LaTeX, groff and an office suite set them; with words hyphenated at the
    // ends of lines, some of which have hyphens of their own; with a list, a table with its caption, and text after
    // them. The German one is hyphenated by the office suite's own dictionary. Hebrew and Arabic paragraphs set from
    // the right, their first lines indented from the right, as XeLaTeX and LuaLaTeX set them, XeLaTeX's Arabic as the
    // shapes of its letters; an English line among Hebrew ones, flush left where they stand flush right, as Pango sets
    // each paragraph in its own direction, or flush right as they stand. Chinese and Japanese in single line spacing,
    // parted by 0.2 cm after each paragraph alone, or by a first line indented by two ideographic spaces, or Japanese
    // by nothing but the room after the last lines, which end alike where they hold as many letters; Chinese and Thai
    // in large print parted by 0.1 or 0.05 cm after each, narrower than the wider gap of such lines. Georgian
    // and Tamil set ragged by Pango and Chromium, whose long words leave lines short within paragraphs that Pango
    // parts by nothing but the room after their last lines, and Tamil justified by LuaLaTeX, whose paragraph of four
    // long words spreads them two to a line; Georgian and Armenian justified by XeLaTeX in lines of a few long words,
    // each gap stretched alike, a few past the width that parts a table's cells, whose last words end at the margin
    // one under the other; Hebrew justified by XeLaTeX without indents, some lines that it could not fit standing out
    // past the margin at their starts, so that a line at the margin between two of them seems indented, and the same
    // with first lines indented, some lines standing out by a whole indent or more, two or three of them alike; English
    // paragraphs of three lines, and English ones with Chinese words in a fallback font whose boxes reach up into the
    // line above, first lines indented, or set ragged and parted by space, a line ending short before a Chinese word
    // whose first letter would have fitted but for the space before it, and three lines that end at one place by
    // chance, a line short of them within its paragraph. Japanese set in vertical lines, each to
    // the left of the one before, its paragraphs parted by the room after their last lines alone or by a wider gap.
    // Pages of a few lines, too few to show their spacing, whose paragraphs are parted by their first lines' indents
    // alone, as LaTeX sets English and Hebrew and an office suite sets English; and pages of one title centred over a
    // few lines, whose lines stand in from each other, and of one paragraph whose lines hang after its first. Atop a
    // page set ragged by Pango, sentences of a line each, which no line above shows the margin of, over a paragraph of
    // long lines that shows it. A Hebrew
    // paragraph whose last line ends a sentence in English words, full or as good as full, and an Arabic one after it,
    // then a Hebrew one again, whose line after a sentence's end begins with Arabic words, also where the Arabic one's
    // last line holds only English words, and the first two justified to their last lines. English paragraphs with a
    // sentence quoted in Greek or Bulgarian on lines of its own after a sentence's end, within the English sentence
    // that goes on under it, also not indented, the first ending on a line nearly as long as those justified around
    // it, and a Greek paragraph of eight lines that ends in a question, between two English ones that nothing else
    // parts from it: the first ends on a full line. Greek paragraphs, monotonic and polytonic, justified and neither
    // indented nor parted by space, that end in questions, whose sign is a semicolon's, either code point, also after a
    // closing quote: the room after the last line, too narrow for the next paragraph's long first word, parts them.
    // Greek justified by LuaLaTeX, first lines indented, where many lines stand out past the margin: a line that ends
    // with a comma or a word before a line in lower case at the margin goes on with its paragraph, however much room
    // it leaves before the lines that stand out. Arabic justified by LuaLaTeX in Amiri, first lines indented: a
    // paragraph of one line, indented alike over the first line of the next and under the short last line of a
    // paragraph of two, stands apart, and a word's piece after a letter that joins none after it stays in its word.
    // Urdu in Nastaliq justified by the office suite, first lines indented and space after each paragraph, whose last
    // line stands further below the line above by its letters than by the foot that most of them share, which alone
    // tells the gap, also in 10 pt, where the text map leaves out a piece of an alef with madda at the code of a
    // space, also set flush left, as the suite sets a paragraph asked to begin at its start that names no
    // direction, its lines ragged where they begin, a last line far in from the lines around it; and Armenian
    // justified by it on a narrow page, nothing between its paragraphs: a line of one long word ends short within its
    // paragraph, where the next word would have fitted but for the font's space.
    // German and Tamil set ragged by Chromium and the office suite, first lines indented: a first line that ends short,
    // even of a word alone, because the next word would not have fitted in the room that its indent leaves it, goes on
    // with its paragraph, beside a word too long for its column that stands out past it.
    // Urdu justified by Pango in Nastaliq, first lines indented: a paragraph of one line, indented under a line that
    // leaves no room for its first word and whose first letter joins the next, which may make a line seem to begin
    // further in than it does, but not further out; and a paragraph of one line indented alike over the first line of
    // the next, nearly filling its line or under a last line that nearly fills its own, or a last line of one word that
    // stands wholly past the indent; and justified lines whose wide gaps fall before words whose first letters reach
    // back into them past their boxes, one under the other as a table's head over its row seems to. Urdu set flush
    // left by Pango, each paragraph read from the left but for its words: the room that a paragraph's last line
    // leaves for the next line's first word stands at its start, also where it is a paragraph of one line, less the
    // reach of its first letter past its box. Khmer set ragged by
    // Pango and justified by LuaLaTeX, which break it at its spaces alone: a line ends short of a whole phrase, which
    // LuaLaTeX finds no space in to stretch, and goes on with its paragraph, also narrow, where few lines show it and a
    // paragraph's last line ends further short of the margin than the next paragraph's first phrase, though no line
    // above it reaches that margin, and a paragraph's last line that ends in a khan, Khmer's full stop, short of the
    // indented line of one paragraph under it. Lao set ragged by Pango, where few lines leave no room for the next
    // line's first word before a phrase of more than that word, and with first lines indented: an indented first line
    // ends short of the line under it by less than that line's first phrase, and goes on with it. The German one comes
    // last, as the file whose first line heads it.
    const struct {
        const char* source;
        /// Where the file was not printed from a source of its own name.
        const char* printed = nullptr;
    } files[] = {{"para-latex.tex"},
                 {"para-latex-structure.tex"},
                 {"hyphen-latex.tex"},
                 {"para-groff.ms"},
                 {"para-writer.fodt"},
                 {"para-xelatex-rtl.tex"},
                 {"para-lualatex-rtl.tex"},
                 {"lines-pango-english-in-hebrew.txt"},
                 {"lines-pango-mixed-right.txt"},
                 {"spaceless-chinese-writer.fodt"},
                 {"spaceless-japanese-writer.fodt"},
                 {"spaceless-japanese-writer-flat.fodt"},
                 {"spaceless-chinese-writer-fullwidth.fodt"},
                 {"spaceless-chinese-writer-large.fodt"},
                 {"spaceless-thai-writer-large.fodt"},
                 {"para-pango-georgian.txt"},
                 {"para-chromium-georgian.html"},
                 {"para-pango-tamil.txt"},
                 {"para-chromium-tamil.html"},
                 {"para-lualatex-tamil.tex"},
                 {"para-pango-khmer.txt"},
                 {"para-lualatex-khmer.tex"},
                 {"para-khmer-three.txt", "para-pango-khmer-serif-narrow.pdf"},
                 {"para-khmer-three.txt", "para-pango-khmer-narrow.pdf"},
                 {"para-khmer-three.txt", "para-pango-khmer-indented.pdf"},
                 {"para-burmese.txt", "para-pango-burmese-justified.pdf"},
                 {"spaced-lao.txt", "para-pango-lao-narrow.pdf"},
                 {"spaced-lao.txt", "para-pango-lao-indented.pdf"},
                 {"para-xelatex-georgian.tex"},
                 {"para-xelatex-armenian.tex"},
                 {"para-xelatex-amharic.tex"},
                 {"para-xelatex-hebrew-overfull.tex"},
                 {"para-xelatex-hebrew-overfull-indented.tex", "para-xelatex-hebrew-overfull-indented-84.pdf"},
                 {"para-xelatex-hebrew-overfull-indented.tex", "para-xelatex-hebrew-overfull-indented-86.pdf"},
                 {"para-xelatex-hebrew-overfull-indented.tex", "para-xelatex-hebrew-overfull-indented-88.pdf"},
                 {"para-xelatex-hebrew-overfull-indented.tex", "para-xelatex-hebrew-overfull-indented-106.pdf"},
                 {"para-chromium-english.html"},
                 {"para-chromium-english-chinese.html"},
                 {"para-chromium-english-chinese-ragged.html"},
                 {"para-writer-english-chinese.fodt"},
                 {"para-pango-japanese-vertical.txt"},
                 {"para-chromium-japanese-vertical.html"},
                 {"para-latex-few-lines.tex"},
                 {"para-few-lines-hebrew.tex", "para-xelatex-few-lines-hebrew.pdf"},
                 {"para-few-lines-hebrew.tex", "para-lualatex-few-lines-hebrew.pdf"},
                 {"para-xelatex-hebrew-pointed.tex"},
                 {"para-xelatex-hebrew-pointed-twice.tex"},
                 {"para-writer-few-lines.fodt"},
                 {"para-chromium-few-lines.html"},
                 {"para-pango-one-line.txt"},
                 {"para-pango-hebrew-arabic.txt"},
                 {"para-pango-urdu-indented.txt"},
                 {"para-pango-urdu-indented.txt", "para-pango-urdu-indented-178.pdf"},
                 {"para-pango-urdu-indented.txt", "para-pango-urdu-indented-214.pdf"},
                 {"para-pango-urdu-indented.txt", "para-pango-urdu-indented-218.pdf"},
                 {"para-pango-urdu-indented.txt", "para-pango-urdu-flush-left.pdf"},
                 {"para-pango-urdu-indented.txt", "para-pango-urdu-naskh-10pt.pdf"},
                 {"para-pango-urdu-indented.txt", "para-pango-urdu-14pt-narrow.pdf"},
                 {"lines-urdu.txt", "lines-pango-urdu-flush-left.pdf"},
                 {"lines-urdu.txt", "lines-pango-urdu-flush-left-250.pdf"},
                 {"lines-urdu.txt", "lines-pango-urdu-rtl-flush-left.pdf"},
                 {"lines-urdu.txt", "lines-pango-urdu-rtl-flush-left-10pt.pdf"},
                 {"lines-urdu.txt", "lines-pango-urdu-naskh-rtl-flush-left.pdf"},
                 {"para-pango-hebrew-arabic.txt", "para-pango-hebrew-arabic-narrow.pdf"},
                 {"para-chromium-hebrew-arabic.html"},
                 {"para-xelatex-quoted-scripts.tex"},
                 {"para-chromium-quoted-scripts.html"},
                 {"para-writer-quoted-scripts.fodt"},
                 {"para-writer-quoted-scripts-flush.fodt"},
                 {"para-xelatex-quoted-long.tex"},
                 {"para-pango-greek.txt"},
                 {"para-chromium-greek.html"},
                 {"para-pango-greek-polytonic.txt"},
                 {"para-pango-greek.txt", "para-pango-greek-ragged.pdf"},
                 {"para-pango-greek-polytonic.txt", "para-pango-greek-polytonic-ragged.pdf"},
                 {"para-pango-hebrew-ragged.txt"},
                 {"para-xelatex-greek-polytonic.tex"},
                 {"para-lualatex-greek-overfull.tex"},
                 {"para-lualatex-arabic.tex"},
                 {"para-writer-armenian-narrow.fodt"},
                 {"para-writer-urdu-nastaliq.fodt"},
                 {"para-writer-urdu-nastaliq-10pt.fodt"},
                 {"para-writer-urdu-flush-left.fodt"},
                 {"table-writer-urdu-naskh.fodt"},
                 {"table-writer-urdu-nastaliq.fodt"},
                 {"table-writer-urdu-ltr.fodt"},
                 {"lines-urdu.txt", "para-writer-urdu-start.pdf"},
                 {"lines-urdu.txt", "para-writer-urdu-start-naskh.pdf"},
                 {"lines-urdu.txt", "para-writer-urdu-start-naskh-wide.pdf"},
                 {"lines-urdu.txt", "para-writer-urdu-start-wide.pdf"},
                 {"para-chromium-german-indented.html"},
                 {"para-writer-tamil-indented.fodt"},
                 {"hyphen-writer-de.fodt"}};
    for (const auto& [name, printedName] : files) {
        const std::filesystem::path source = test::sourceFolder() / "tests/engine/office/pdf" / name;
        std::filesystem::path printed = source;
        if (printedName)
            printed.replace_filename(printedName);
        else
            printed.replace_extension(".pdf");
        ASSERT_TRUE(ReaderFixture::load(printed.filename(), test::readFile(printed)));
        EXPECT_EQ(wordsOf(texts()), wordsOf(paragraphsOf(source))) << printed.filename();
    }
    EXPECT_THAT(headings(), ElementsAre("1:Das ehemalige Dampfschiff")) << "the first line stands for the file";
}

/// The paragraphs of a LaTeX document with formulas, as prose: parted by empty lines, and by the equations displayed
/// among them, which stand apart, and each footnote a paragraph after them all, at the foot of its page.
std::vector<std::string> proseOf(const std::filesystem::path& source) {
    const std::string text = test::readFile(source);
    const std::size_t begin = text.find("\\begin{document}") + 16;
    std::string body = text.substr(begin, text.find("\\end{document}") - begin);
    std::vector<std::string> notes;
    const std::regex note(R"(\\footnote\{([^}]*)\})");
    for (auto match = std::sregex_iterator(body.begin(), body.end(), note); match != std::sregex_iterator(); ++match)
        notes.push_back((*match)[1]);
    body = without(body, note, "");
    // A line broken by hand with space set under it goes on with its paragraph.
    body = without(body, std::regex(R"(\\\\\[[^\]]*\]\s*)"));
    // A display of a big operator with its limits stacked goes on with its paragraph, as a formula, where the sentence
    // goes on under it in lower case; a display parts it otherwise.
    const std::string inDisplay = R"((?:(?!\\\])[\s\S])*)";
    body = without(body,
                   std::regex(R"(\s*\\\[)" + inDisplay + R"(\\(sum|prod|int\\limits|bigcup)[_^])" + inDisplay +
                              R"(\\\]\s*(?=[a-z]))"),
                   " $ $ ");
    // So does any display that an item's first line leads into, where the item's sentence goes on under it.
    body = without(body, std::regex(R"((\\item\[[^\]]*\][^\n]*[a-z])\s*\\\[)" + inDisplay + R"(\\\]\s*(?=[a-z]))"),
                   "$1 $ $ ");
    body = without(body, std::regex(R"(\\\[[\s\S]*?\\\]|\\begin\{align\}[\s\S]*?\\end\{align\})"), "\n\n");
    // A head set bold on a line of its own goes on with the block under it, and each item of a list stands apart.
    body = without(body, std::regex(R"(\\textbf\{([^}]*)\})"), "$1");
    body = without(body, std::regex(R"(\s*\\begin\{(block|items|steps)\}\s*)"));
    body = without(body, std::regex(R"(\s*\\end\{(block|items|steps)\})"), "");
    // Lines broken or set full by hand, and paragraphs whose lines hang after their first.
    body = without(body, std::regex(R"(\\begin\{hanging\}\s*|\s*\\end\{hanging\})"), "");
    body = without(body, std::regex(R"(\\(linebreak|newline|newpage)\s*)"));
    body = without(body, std::regex(R"(\{\\parfillskip=0pt\s*|\\par\})"), "");
    body = without(body, std::regex(R"(\\item\[([^\]]*)\])"), "\n\n$1");
    std::vector<std::string> paragraphs;
    for (std::size_t at = 0; at < body.size();) {
        const std::size_t end = std::min(body.find("\n\n", at), body.size());
        if (body.find_first_not_of(" \n", at) < end)
            paragraphs.push_back(body.substr(at, end - at));
        at = end + 2;
    }
    std::ranges::move(notes, std::back_inserter(paragraphs));
    return paragraphs;
}

/// German paragraphs with formulas among their words, as LaTeX sets them: a line that holds a union or an intersection
/// with its limits beside it stands further from the lines around it, and the boxes of the formula's symbols reach
/// below its letters, yet it goes on with its paragraph; where many lines hold such formulas, whose lines stand as
/// close as the typesetter may set them, two plain lines the usual step apart go on with theirs, and sentences of a
/// line each, parted by space, stay apart where only a paragraph's lines beside them hold formulas; a fraction in the
/// text, whose numerator stands over its denominator in small print, and a binomial coefficient stand in their lines,
/// not as a line running down the page. Paragraphs parted by an indent alone or by space between them (`parskip`), by
/// equations displayed between them, and a footnote, stay apart. A line that a tall symbol pushes down goes on with the
/// sentence of the line above; a head set on a line of its own, its block indented under it, reads with the block,
/// also under a formula displayed at the end of the block before it, which ends no sentence, and where the block's
/// first line ends a sentence, or ends none before a line that begins with a capital; the lines of a paragraph that
/// hang after its first, one of them ending a sentence, read with it; the items of a list set close under a head that
/// ends no sentence, at its margin or indented, stand apart from it and from each other. Each paragraph is one text of
/// its own, whose words between its formulas read in their order; a displayed equation may be read as texts of its own
/// between them. Two paragraphs parted by little space above a column of displayed sums, each as tall as three lines,
/// stay apart: the sums leave the page's usual line as it is. On a page of paragraphs of a line each, whose formulas'
/// symbols the file boxes far below their ink, as lecture notes set claims and steps, a claim on a line of its own and
/// a line that ends with a colon stand apart from the sentence of the next paragraph, while lines broken by hand within
/// a paragraph, one of them under a fraction, go on with it; and in the steps of a list, whose paragraphs stand a
/// little closer than the page's, a step's first sentence stands apart from the next paragraph's.
TEST_F(PdfParagraphs, ReadParagraphsWithFormulasInTheirLinesEachAsOneText) {
    for (const char* name :
         {"para-latex-formulas.tex", "para-latex-formulas-tall.tex", "para-latex-proof-parskip.tex",
          "para-latex-fractions.tex", "para-latex-fractions-parskip.tex", "para-lualatex-fractions.tex",
          "para-latex-heads.tex", "para-latex-heads-display.tex", "para-latex-heads-sentences.tex",
          "display-latex-limits.tex", "display-lualatex-limits.tex", "para-latex-display-height.tex",
          "display-latex-one-limit.tex", "para-latex-claims-parskip.tex", "para-latex-steps-parskip.tex"}) {
        const std::filesystem::path source = test::sourceFolder() / "tests/engine/office/pdf" / name;
        std::filesystem::path printed = source;
        printed.replace_extension(".pdf");
        ASSERT_TRUE(ReaderFixture::load(printed.filename(), test::readFile(printed))) << name;
        const std::vector<std::string> read = texts();
        std::size_t text = 0;
        for (const std::string& paragraph : proseOf(source)) {
            // Every other piece between the dollar signs is a formula.
            std::vector<std::string> pieces;
            std::istringstream between(paragraph);
            for (std::string words, formula; std::getline(between, words, '$'); std::getline(between, formula, '$')) {
                const std::size_t start = words.find_first_not_of(" \n");
                if (start != std::string::npos)
                    pieces.push_back(words.substr(start, words.find_last_not_of(" \n") + 1 - start));
            }
            const auto holds = [&](const std::string& candidate) {
                std::size_t from = 0;
                return std::ranges::all_of(pieces, [&](const std::string& piece) {
                    from = candidate.find(piece, from);
                    return from != std::string::npos;
                });
            };
            while (text < read.size() && !holds(read[text]))
                ++text;
            ASSERT_LT(text, read.size()) << name << ": no text holds " << paragraph << " in "
                                         << testing::PrintToString(read);
            ++text;
        }
    }
}

/// A head on a line of its own, its block indented under it, begins a text under a formula displayed at the end of
/// the block before it, which ends no sentence: centred, with its operator's limits over and under it, or further in
/// than the block and off centre. A block of one line goes on with a formula displayed under it.
/// A box of a page as the file draws it, in points, with how far above its bottom the foot of most of its letters
/// stands: the boxes of a formula's symbols in TeX's fonts reach far below their foot.
struct DrawnBox {
    PdfRect rect;
    float footAbove;
    std::string text;
    /// Whether a font of mathematics draws each of its words, as TeX's math italic draws a formula's letters.
    bool formula = false;
    /// The blocks of the file's structure that its first and last letters belong to.
    std::int32_t firstBlock = -1;
    std::int32_t lastBlock = -1;
    /// Whether a bold font draws the whole of it.
    bool bold = false;
    double fontSize = 10.9;
};

/// Where paragraphs begin among the boxes of a page set in 10.9-point print, as the first of each paragraph's text.
std::vector<std::string> paragraphsBegunBy(const std::vector<DrawnBox>& drawn) {
    std::vector<PdfBox> boxes;
    for (const DrawnBox& box : drawn) {
        PdfBox& made = boxes.emplace_back();
        made.number = boxes.size();
        made.rect = box.rect;
        made.fontSize = box.fontSize;
        made.commonFootAbove = box.footAbove;
        made.text = box.text;
        made.firstBlock = box.firstBlock;
        made.lastBlock = box.lastBlock;
        made.length = static_cast<std::uint32_t>(utf8_bytePositionToCharacterPosition(box.text));
        made.boldLength = box.bold ? made.length : 0;
        // Its words share its width by their lengths.
        const double perCharacter = box.rect.width() / made.length;
        std::uint32_t offset = 0;
        std::istringstream words(box.text);
        for (std::string word; words >> word;) {
            const auto length = static_cast<std::uint32_t>(utf8_bytePositionToCharacterPosition(word));
            made.words.push_back({offset, static_cast<float>(box.rect.left + offset * perCharacter),
                                  static_cast<float>(box.rect.left + (offset + length) * perCharacter), 0,
                                  box.formula});
            offset += length + 1;
        }
    }
    std::vector<std::string> begun;
    const std::vector<bool> starts = paragraphStarts(boxes, false).starts;
    for (std::size_t box = 0; box < boxes.size(); ++box) {
        if (starts[box])
            begun.push_back(boxes[box].text);
    }
    return begun;
}

/// A paragraph of one line, under the short last line of the one before, ends where it ends its sentence and the next
/// line's first word would have fitted in its room, on a page whose lines show their margin: also where the sign after
/// its last word is one that the font lacks, given as the replacement character, which may have been a stop. A line
/// that ends with a word, or with such a sign standing alone, as a symbol of its own, goes on with its paragraph.
TEST(PdfParagraphStarts, EndAParagraphOfOneLineThatEndsItsSentenceShortOfTheNextWord) {
    const struct {
        const char* end;
        bool ends;
    } cases[] = {{"here.", true}, {"here\xEF\xBF\xBD", true}, {"here", false}, {"here \xEF\xBF\xBD", false}};
    for (const auto& [end, ends] : cases) {
        const std::string oneLine = std::string("A line of its own ends ") + end;
        const std::vector<std::string> begun = paragraphsBegunBy({
            {{90.0, 100.0, 539.0, 111.0}, 0, "The reading room opens early in the morning and closes late at night"},
            {{90.0, 113.5, 539.0, 124.5}, 0, "for those who come to read the papers and the books that it keeps"},
            {{90.0, 127.0, 260.0, 138.0}, 0, "on its shelves for them."},
            {{90.0, 140.5, 90.0 + 5.2 * static_cast<double>(oneLine.size()), 151.5}, 0, oneLine},
            {{90.0, 154.0, 539.0, 165.0}, 0, "Next to it stands the hall where the town meets on the first day of"},
            {{90.0, 167.5, 539.0, 178.5}, 0, "every month to hear what its council has done and what it will do"},
            {{90.0, 181.0, 300.0, 192.0}, 0, "in the month to come."},
        });
        EXPECT_EQ(begun.size(), ends ? 3 : 2) << end << ": " << testing::PrintToString(begun);
    }
}

/// A paragraph's short last line that ends its sentence stays apart from the indented first line of the next, though a
/// fraction in that line reaches up level with it, its foot a line further down.
TEST(PdfParagraphStarts, KeepAShortLastLineApartFromTheLineUnderItThatAFractionLifts) {
    const std::vector<std::string> begun = paragraphsBegunBy({
        {{90.0, 100.0, 539.0, 111.0}, 0, "A segment from A to B is written AB, and the mean of the"},
        {{90.0, 113.5, 150.0, 124.5}, 0, "values is x."},
        {{105.0, 118.5, 539.0, 141.0}, 2.5F, "Beside a fraction, z = a b + 1 cd holds, and beside a root,"},
        {{90.0, 141.5, 200.0, 152.5}, 0, "it holds too."},
    });
    EXPECT_THAT(begun, testing::Contains("Beside a fraction, z = a b + 1 cd holds, and beside a root,"))
        << testing::PrintToString(begun);
}

/// A line set in small print under a full line that ends within its sentence, as a note at the column's foot, begins a
/// text of its own where it stands apart from that line, though it begins in lower case.
TEST(PdfParagraphStarts, BeginANoteInSmallPrintUnderAFullLineThatGoesOn) {
    for (const double top : {150.0, 240.0}) {
        const std::vector<std::string> begun = paragraphsBegunBy({
            {{90.0, 100.0, 539.0, 111.0}, 0, "The reading room opens early in the morning and closes late at night"},
            {{90.0, 113.5, 539.0, 124.5}, 0, "for those who come to read the papers and the books that it keeps"},
            {{90.0, 127.0, 539.0, 138.0}, 0, "on its shelves for them, and the town pays for its lamps and"},
            {{90.0, top, 400.0, top + 8.0},
             0,
             "see the council's minutes of the year before.",
             false,
             -1,
             -1,
             false,
             8.0},
        });
        EXPECT_THAT(begun, testing::Contains("see the council's minutes of the year before."))
            << top << ": " << testing::PrintToString(begun);
    }
}

/// Where the file ties its lines to the blocks of its structure, a line that shares no block with the line above
/// begins a paragraph, though the line above is full and the gap the usual one; a line that holds the end of one block
/// and the start of the next parts neither from the lines around it, nor does a line tied to none.
TEST(PdfParagraphStarts, BeginAParagraphOnlyWhereTheFilesStructureBeginsABlockBetweenLines) {
    const char* lines[] = {"The reading room opens early in the morning and closes late",
                           "at night. Students who work during the day come in after their",
                           "shifts and borrow books, and the librarians add new titles to",
                           "the shelves near the door for readers who cannot see print."};
    const auto page = [&](std::array<std::pair<std::int32_t, std::int32_t>, 4> blocks) {
        std::vector<DrawnBox> drawn;
        for (std::size_t line = 0; line < 4; ++line)
            drawn.push_back({{90, 100 + 13.0 * line, 480, 110 + 13.0 * line},
                             0,
                             lines[line],
                             false,
                             blocks[line].first,
                             blocks[line].second});
        return paragraphsBegunBy(drawn);
    };
    EXPECT_THAT(page({{{-1, -1}, {-1, -1}, {-1, -1}, {-1, -1}}}), ElementsAre(lines[0]));
    EXPECT_THAT(page({{{0, 0}, {0, 0}, {1, 1}, {1, 1}}}), ElementsAre(lines[0], lines[2]));
    EXPECT_THAT(page({{{0, 0}, {0, 1}, {1, 1}, {1, 1}}}), ElementsAre(lines[0]));
    EXPECT_THAT(page({{{0, 0}, {-1, -1}, {1, 1}, {1, 1}}}), ElementsAre(lines[0]));
    EXPECT_THAT(page({{{0, 0}, {0, 0}, {0, 0}, {0, 0}}}), ElementsAre(lines[0]));
    EXPECT_THAT(page({{{0, 0}, {0, 0}, {1, 1}, {0, 0}}}), ElementsAre(lines[0], lines[2], lines[3]));
}

/// The boxes of TeX's symbols, such as "⊆", "◦" and "→", reach far below their foot, and the lines that hold them
/// below the lines above: a line of text over such a line, as a head over its block, stands no further from it for
/// that, and a line in lower case under a formula's line goes on with its sentence, however short that line ends.
TEST(PdfParagraphStarts, ReadTheLinesAroundAFormulasTallSymbolsWithTheirSentence) {
    // A head on a line of its own over its block, on a page whose lines of formulas overlap by their symbols' boxes.
    EXPECT_THAT(
        paragraphsBegunBy({
            {{263.6, 134.7, 385.6, 148.5}, 0.5, "κ(s, γ) = κ(s, γ 0 (0)) + λ(s)"},
            {{99.5, 182.1, 143.0, 191.7}, 0, "Satz 7.2"},
            {{119.3, 193.2, 390.4, 213.6}, 8.4, "Sei M ⊆ R 3 eine glatte, zusammenhängende Fläche und p ∈ M."},
            {{131.5, 215.3, 454.0, 227.1}, 1.5, "a) Die beiden Zahlen κ1(p), κ2(p) sind die Eigenwerte der Form."},
            {{130.9, 235.6, 370.6, 247.0}, 1.1, "b) Für das Produkt der beiden gilt: K(p) = det(A)"},
            {{90.1, 279.9, 130.9, 289.5}, 0, "Beweis:"},
            {{250.0, 355.6, 395.6, 369.7}, 0.9, "A(v, v) = cos2 tλ1 + sin2 tλ2 + 0"},
            {{293.6, 373.3, 421.6, 394.3}, 7.7, "= (1 − sin2 t)λ1 + sin2 tλ2"},
            {{293.6, 391.0, 425.8, 411.9}, 7.7, "= λ1 + sin2 t(λ2 − λ1) ≥ λ1"},
            {{293.6, 408.7, 413.0, 429.6}, 7.7, "= cos2 t + (1 − cos2 t)λ2"},
            {{293.6, 426.4, 427.0, 447.3}, 7.7, "= λ2 − cos2 t(λ2 − λ1) ≤ λ2"},
            {{119.3, 587.2, 341.4, 598.2}, 0.6, "Dabei ist χ(M) die Eulerzahl der Fläche M."},
            {{90.1, 631.5, 539.1, 641.1},
             0,
             "Beweis: Er steht nicht hier, denn er ist lang. Man findet ihn im Lehrbuch von"},
            {{110.0, 645.0, 519.3, 654.7}, 0, "einem anderen Autor, in seinem vierten Kapitel, ab der Seite 120."},
        }),
        ElementsAre("κ(s, γ) = κ(s, γ 0 (0)) + λ(s)", "Satz 7.2",
                    "a) Die beiden Zahlen κ1(p), κ2(p) sind die Eigenwerte der Form.",
                    "b) Für das Produkt der beiden gilt: K(p) = det(A)", "Beweis:", "A(v, v) = cos2 tλ1 + sin2 tλ2 + 0",
                    "= (1 − sin2 t)λ1 + sin2 tλ2", "Dabei ist χ(M) die Eulerzahl der Fläche M.",
                    "Beweis: Er steht nicht hier, denn er ist lang. Man findet ihn im Lehrbuch von"));
    // Two lines of a formula at the margin of the text, the second ending short, and the sentence going on under them.
    EXPECT_THAT(
        paragraphsBegunBy({
            {{90.1, 56.1, 169.2, 65.8}, 0, "Bemerkung 12"},
            {{110.0, 69.7, 470.8, 79.3},
             0,
             "Die Bedingung der vorigen Definition hängt nicht von der Wahl der Karten ab."},
            {{90.1, 89.8, 526.1, 110.2},
             8.4,
             "Beweis: Seien (U 0, ϕ0) und (V 0, ψ0) zwei andere Karten von X und Y um x und f (x) mit f (U 0) ⊆ V 0."},
            {{110.0, 110.1, 190.6, 130.5}, 12.9, "⇒ψ 0 ◦f ◦ (ϕ0)−1"},
            {{110.0, 123.7, 298.2, 144.1}, 7.7, "= ψ0 ◦ (ψ−1 ◦ ψ) ◦ f ◦ (ϕ−1 ◦ ϕ) ◦ (ϕ0)−1"},
            {{110.0, 144.0, 428.7, 164.4},
             8.4,
             "ist genau dann glatt, wenn ψ ◦ f ◦ ϕ−1 in den ersten Karten glatt ist."},
            {{90.1, 166.0, 149.2, 175.6}, 0, "Beispiel 9"},
            {{110.0, 170.8, 539.1, 197.6},
             8.4,
             "f:R → R, x 7→ x3 ist stetig und bijektiv, aber seine Umkehrung ist nicht glatt, denn mit g(x) :="},
            {{110.0, 192.2, 250.2, 211.1}, 8.4, "gilt: f ◦ g = id R und g ◦ f = id R"},
            {{90.1, 212.7, 169.2, 222.4}, 0, "Bemerkung 13"},
            {{110.0, 225.6, 319.3, 236.5}, 0.6, "Sei X eine glatte Fläche. Dann gilt das auch"},
        }),
        testing::Not(testing::Contains(HasSubstr("ist genau dann"))));
}

/// Lines indented alike atop a column are first lines only where each but the last ends its own, the lines under them
/// stand at one margin and the last of them runs on into the line under it: a block set in from both margins, whose
/// sentence runs over its lines, ends short of the text under it, one set in from the left alone runs on within its
/// sentence from margin to margin, and the lines of an entry that hangs after its first line go on at its indent under
/// the next entry's first line.
TEST(PdfParagraphStarts, ReadTheIndentedLinesAtopAColumnThatRunOnAsOneParagraph) {
    // A paragraph's lines at the margin of the column under them.
    const std::vector<DrawnBox> text = {
        {{90, 126, 480, 136}, 0, "The text under it goes on at the margin of the column and"},
        {{90, 139, 481, 149}, 0, "runs on into the next line without ending its sentence there"},
        {{90, 152, 479, 162}, 0, "as the lines of a paragraph do one under the other down the"},
        {{90, 165, 250, 175}, 0, "page until it ends."},
    };
    const std::vector<DrawnBox> entries = {
        {{90, 126, 480, 136}, 0, "Next, an entry of its own begins at the margin of the column and"},
        {{110, 139, 480, 149}, 0, "goes on under it at the hanging indent of the entries before it"},
        {{110, 152, 479, 162}, 0, "as the lines of every entry of the list do, down to its end"},
        {{110, 165, 300, 175}, 0, "where the entry ends."},
    };
    const struct {
        std::vector<DrawnBox> indented;
        const std::vector<DrawnBox>& under;
    } pages[] = {
        {{{{110, 100, 440, 110}, 0, "A verse set in from both margins of the column sings of"},
          {{110, 113, 445, 123}, 0, "Rome and its hills and ends short of the column's end."}},
         text},
        {{{{110, 100, 480, 110}, 0, "A quotation set in from the left margin alone tells of the"},
          {{110, 113, 479, 123}, 0, "Romans, whose sentence runs on over its lines to the end of"}},
         text},
        {{{{110, 100, 478, 110}, 0, "continued from the page before, it ends its sentence here."},
          {{110, 113, 479, 123}, 0, "So does the next line of the entry, which hangs after it."}},
         entries},
    };
    for (const auto& [indented, under] : pages) {
        std::vector<DrawnBox> page = indented;
        page.insert(page.end(), under.begin(), under.end());
        EXPECT_THAT(paragraphsBegunBy(page), testing::Not(testing::Contains(indented[1].text)));
    }
}

/// A formula displayed on a line of its own, set in from the text's margin and ending no sentence, shows no margin that
/// the line under it could begin at: a proof's head at the margin under it begins a text, as the lecture notes set one
/// under a chain of formulas that a theorem's block ends with; a line in lower case under such a formula goes on with
/// its sentence.
TEST(PdfParagraphStarts, BeginAHeadAtTheMarginUnderAFormulaDisplayedApart) {
    EXPECT_THAT(paragraphsBegunBy({
                    {{110.0, 90.2, 312.9, 101.1}, 0.6, "Sei a < b < c < d. Dann gilt für Tetraeder:"},
                    {{174.5, 128.0, 507.5, 146.9},
                     7.7,
                     "d3(∆(a, b, c, d)) = ∆(b, c, d) − ∆(a, c, d) + ∆(a, b, d) − ∆(a, b, c), wobei:"},
                    {{176.6, 144.8, 388.6, 156.6}, 0.9, "d2( ∆(b, c, d)) = ∆(c, d)−∆(b, d) + ∆(b, c)", true},
                    {{175.5, 161.0, 390.8, 180.0}, 7.7, "d2(−∆(a, c, d)) = −∆(c, d) + ∆(a, d)−∆(a, c)", true},
                    {{175.6, 177.9, 390.7, 189.7}, 0.9, "d2( ∆(a, b, d)) = ∆(b, d)−∆(a, d) + ∆(a, b)", true},
                    {{176.5, 194.1, 388.8, 213.0}, 7.7, "d2(−∆(a, b, c)) = −∆(b, c) + ∆(a, c)−∆(a, b)", true},
                    {{141.6, 210.7, 266.3, 229.6}, 7.7, "⇒d 2(d3(∆(a, b, c, d))) = 0", true},
                    {{90.1, 235.2, 242.3, 254.1}, 8.4, "Beweis: Sei σ ∈ An. Dann gilt:"},
                    {{241.8, 402.4, 258.8, 413.4}, 0, "=0", true},
                    {{109.6, 427.6, 539.4, 437.3},
                     0,
                     "weil jeder Summand aus der ersten Summe auch in der zweiten Summe vorkommt, aber mit"},
                    {{110.0, 441.2, 228.4, 450.8}, 0, "umgekehrten Vorzeichen."},
                }),
                testing::AllOf(testing::Contains("Beweis: Sei σ ∈ An. Dann gilt:"),
                               testing::Not(testing::Contains(testing::StartsWith("umgekehrten")))));
    // A letter of a formula in capitals under one goes on with its sentence, and so does a sentence under the pieces of
    // a tall bracket, which no reader hears.
    EXPECT_THAT(paragraphsBegunBy({
                    {{110.0, 90.2, 312.9, 101.1}, 0.6, "Für alle x und jede Menge U gilt:"},
                    {{174.5, 128.0, 307.5, 146.9}, 7.7, "x ∈ U ⇒ f(x) ∈ f(U)", true},
                    {{110.0, 150.2, 412.9, 161.1}, 0.6, "V ⊆ U ist dann auch offen", true},
                    {{392.2, 189.2, 412.2, 215.9}, 19.6, "R", true},
                    {{402.5, 218.7, 412.2, 225.7}, 0, "\uF8FE", true},
                    {{110.0, 246.4, 392.4, 265.3}, 7.7, "Sei σ = ∆(x0, . . . , xn) ∈ An(K)."},
                }),
                ElementsAre("Für alle x und jede Menge U gilt:", "x ∈ U ⇒ f(x) ∈ f(U)", "R"));
    // Words of the text beside a formula make its line one of the text's, which shows the margin.
    EXPECT_THAT(paragraphsBegunBy({
                    {{110.0, 90.2, 312.9, 101.1}, 0.6, "Sei U offen und f stetig. Dann gilt:"},
                    {{174.5, 128.0, 307.5, 146.9}, 7.7, "x ∈ U ⇒ f(x) ∈ f(U)", true},
                    {{310.5, 128.0, 360.5, 146.9}, 7.7, "und damit"},
                    {{110.0, 150.2, 412.9, 161.1}, 0.6, "Bild der offenen Menge U unter f.", false},
                }),
                ElementsAre("Sei U offen und f stetig. Dann gilt:", "x ∈ U ⇒ f(x) ∈ f(U)"));
    // A step begun with its relation at the margin of the sentence under it, a formula alone that follows from the
    // chain above, ends with its line: the sentence under it begins a text, though the chain's last step, which a note
    // in letters over its relation makes no formula alone, stands in from it.
    EXPECT_THAT(paragraphsBegunBy({
                    {{137.3, 476.8, 415.3, 487.7}, 0.6, "Sei z = x + iy mit y > 0. Dann gilt"},
                    {{186.5, 512.9, 298.8, 538.9}, 7.7, "⇒ σ(z) = a(x + iy) + b c(x + iy) + d", true},
                    {{224.1, 542.4, 381.0, 576.2}, 7.7, "= (ax + b) + iay (cx + d) + icy", true},
                    {{215.1, 631.1, 488.2, 658.6}, 7.7, "SL2(R) = ac(x2 + y2) + adx + bcx + bd"},
                    {{137.3, 666.0, 280.7, 686.9}, 7.7, "⇒ =(σ(z)) = y (cx+d)2+(cy)2 > 0", true},
                    {{137.3, 690.3, 389.4, 701.6}, 0.6, "Die Abbildung bildet also nach H ab. Außerdem gilt:"},
                }),
                testing::Contains("Die Abbildung bildet also nach H ab. Außerdem gilt:"));
}

/// A paragraph's indented first line that ends in a word reads on through the centred formula under it, and so does
/// the line in lower case back at the margin under that; a line set in further than a paragraph's indent, as a
/// figure's label is, does not.
TEST(PdfParagraphStarts, ReadAnIndentedFirstLineOnThroughTheFormulaUnderIt) {
    const auto page = [](double indent, const char* lead) {
        return std::vector<DrawnBox>{
            {{73.6, 57.2, 362.8, 66.9}, 0.6, "The distance of two points is never negative, and it is zero"},
            {{56.7, 70.8, 362.8, 80.5}, 0.6, "only where the points are one and the same. It is symmetric in"},
            {{56.7, 84.4, 362.8, 94.1}, 0.6, "the two points, and it satisfies the triangle inequality for any"},
            {{56.7, 98.0, 250.0, 107.7}, 0.6, "three points of the plane."},
            {{indent, 111.5, indent + 120.0, 121.2}, 0.6, lead},
            {{164.0, 136.0, 255.5, 146.0}, 0.9, "x2 + y2 = 1", true},
            {{56.7, 160.0, 357.1, 170.0}, 0.6, "since every point lies at the same distance from its centre."},
            {{56.7, 173.6, 362.8, 183.3}, 0.6, "and no other point of the plane does so, as the triangle shows"},
            {{56.7, 187.2, 200.0, 196.9}, 0.6, "for each of them."},
        };
    };
    EXPECT_THAT(paragraphsBegunBy(page(73.6, "For a point of the circle")),
                ElementsAre(testing::StartsWith("The distance"), "For a point of the circle"));
    EXPECT_THAT(paragraphsBegunBy(page(150.0, "Figure 1 The unit circle")), testing::Contains("x2 + y2 = 1"));
}

/// A line at the margin that ends in a word reads on through the chain of relations under it, its steps each begun
/// with the relation under that of the row above, and so does the line in lower case back at the margin under the
/// chain: the chain stands in from the margin as one formula, however far off the centre its first row stands alone.
/// A line that ends its sentence, and a row under which no step's relation stands under its own, do not.
TEST(PdfParagraphStarts, ReadALineOnThroughTheChainOfRelationsUnderIt) {
    const auto page = [](const char* lead, double rowLeft, double stepLeft, double stepWidth) {
        return std::vector<DrawnBox>{
            {{73.6, 57.2, 362.8, 66.9}, 0.6, "The distance of two points is never negative, and it is zero"},
            {{56.7, 70.8, 362.8, 80.5}, 0.6, "only where the points are one and the same. It is symmetric in"},
            {{56.7, 84.4, 250.0, 94.1}, 0.6, "the two points of the plane."},
            {{56.7, 98.0, 266.4, 107.7}, 0.6, lead},
            {{rowLeft, 122.5, rowLeft + 91.4, 132.2}, 0.6, "d(P, M) = d(M, Q)", true},
            {{stepLeft, 138.4, stepLeft + stepWidth, 148.7}, 0.6, "= d(P, Q) - d(M, Q)", true},
            {{56.7, 163.5, 362.8, 173.2}, 0.6, "and so M lies in the ball, as it does in every ball that holds"},
            {{56.7, 177.1, 200.0, 186.8}, 0.6, "both of the points."},
        };
    };
    // "=" stands 8 of the first row's 17 characters in; the chain stands centred as a whole, or reaches far off it
    // with a wide step.
    const double relation = 8 * 91.4 / 17;
    const char* within = "Let M be the midpoint of P and Q, so that";
    const char* ended = "Let M be the midpoint of P and Q as before.";
    for (const double stepWidth : {98.6, 180.0}) {
        EXPECT_THAT(paragraphsBegunBy(page(within, 140.0, 140.0 + relation, stepWidth)),
                    ElementsAre(testing::StartsWith("The distance"), within))
            << stepWidth;
        EXPECT_THAT(paragraphsBegunBy(page(ended, 140.0, 140.0 + relation, stepWidth)),
                    ElementsAre(testing::StartsWith("The distance"), ended, "d(P, M) = d(M, Q)"))
            << stepWidth;
        EXPECT_THAT(paragraphsBegunBy(page(within, 140.0, 160.0 + relation, stepWidth)),
                    testing::Contains("d(P, M) = d(M, Q)"))
            << stepWidth;
    }
    // Nor does a chain that begins at the margin.
    EXPECT_THAT(paragraphsBegunBy(page(within, 56.7, 56.7 + relation, 98.6)), testing::Contains("d(P, M) = d(M, Q)"));
}

/// The steps of a chain of equations, each begun with its relation under the one before at the column where the
/// relations of the lines above stand, go on with the sentence that the chain begins in, and so do the words in lower
/// case under its last step, as in a book of lecture notes; a line that ends a sentence parts its paragraph.
TEST(PdfParagraphStarts, ReadTheStepsOfAChainOfEquationsInTheirSentence) {
    EXPECT_THAT(paragraphsBegunBy({
                    {{137.3, 296.3, 424.0, 308.1}, 1.5, "O. B. d. A. seien ϕ1(R) und ϕ2(R) in der selben Halbebene."},
                    {{137.3, 314.3, 326.9, 328.4}, 0.9, "Es gilt: d(P 0 , ϕ1(R)) = d(ϕ1(P ), ϕ1(R))"},
                    {{238.7, 333.2, 284.9, 344.1}, 0, "= d(P, R)"},
                    {{238.7, 349.7, 326.9, 361.5}, 0.9, "= d(ϕ2(P ), ϕ2(R))"},
                    {{238.7, 363.9, 309.3, 378.0}, 0.9, "= d(P 0 , ϕ2(R))"},
                    {{137.3, 377.9, 326.2, 391.5}, 0.9, "und analog d(Q0, ϕ1(R)) = d(Q0, ϕ2(R))."},
                    {{95.9, 399.7, 539.2, 418.7},
                     8.4,
                     "(Teil ii) Seien P , Q und R Fixpunkte von ϕ, R ∈/ P Q und A ∈/ P Q ∪ P R ∪ QR. Sei B ∈"},
                    {{137.3, 420.3, 539.2, 431.2}, 0.9, "g und seien C und D die Bilder von B unter den beiden."},
                }),
                ElementsAre("O. B. d. A. seien ϕ1(R) und ϕ2(R) in der selben Halbebene.",
                            "Es gilt: d(P 0 , ϕ1(R)) = d(ϕ1(P ), ϕ1(R))",
                            "(Teil ii) Seien P , Q und R Fixpunkte von ϕ, R ∈/ P Q und A ∈/ P Q ∪ P R ∪ QR. Sei B ∈"));
}

/// A chain of equations set one under the other, each step begun with its relation under the one before, reads as one
/// formula in the sentence that it begins on, and the words in lower case under it go on with that sentence; the
/// sentence after a display begins a text of its own.
TEST_F(PdfParagraphs, ReadAChainOfEquationsWholeInItsSentence) {
    const std::vector<std::string> read = spacelessTextsOf("para-latex-equations.pdf");
    EXPECT_THAT(
        read,
        testing::Contains(testing::AllOf(
            testing::StartsWith("Itholdsthat:d(P′,φ1(R))=d(φ1(P),φ1(R))=d(P,R)=d(φ2(P),φ2(R))=d(P′,φ2(R))andlikewise"),
            testing::EndsWith("fromP′andfromQ′."))))
        << testing::PrintToString(read);
    for (const char* start : {"Hence", "d(A,C)+d(C,B)>d(A,B)⇒d(C,B)>", "Thelastline"})
        EXPECT_THAT(read, testing::Contains(testing::StartsWith(start))) << start;
}

/// A line that ends its sentence short of the margin ends its paragraph before a formula too long for its room, where
/// the room would have held the formula up to its first relation, after which the typesetter might have broken it.
TEST_F(PdfParagraphs, EndAParagraphAtASentenceBeforeAFormulaThatMightHaveBrokenInItsRoom) {
    const std::vector<std::string> read = spacelessTextsOf("para-latex-sentence-formula.pdf");
    EXPECT_THAT(
        read, ElementsAre("LetSbearegularsurfacewithanormalfieldnonS.", testing::StartsWith("γ:[−ε,ε]→Sisacurve"),
                          "LetVbeavectorspaceoverKandf:V→Valinearmap.", testing::StartsWith("v∈V\\{0}isaneigenvector")))
        << testing::PrintToString(read);
}

TEST_F(PdfParagraphs, BeginATextWithAHeadUnderADisplayedFormula) {
    const std::filesystem::path printed = test::sourceFolder() / "tests/engine/office/pdf/para-latex-heads-display.pdf";
    ASSERT_TRUE(ReaderFixture::load(printed.filename(), test::readFile(printed)));
    const std::vector<std::string> read = texts();
    for (const char* head : {"Definition 1 Let", "Remark 2 The", "Example 3 Every", "Theorem 4 Every", "Theorem 5 The"})
        EXPECT_TRUE(std::ranges::any_of(read, [&](const std::string& text) { return text.starts_with(head); }))
            << head << " in " << testing::PrintToString(read);
}

/// Where a line leads into a formula displayed under it, the line's end and margin tell: steps of a proof set in under
/// its first line, which ends its sentence with a stop, go on with it, as the first step ends with a formula, no word
/// or colon that would lead into the step under it; and a sentence begun in upper case under a display that an item's
/// first line leads into, its number hanging before it, stands apart.
TEST_F(PdfParagraphs, TellALeadIntoADisplayByItsEndAndMargin) {
    for (const auto& [name, expected] :
         {std::pair{"para-latex-proof-steps.pdf",
                    std::vector<std::string>{
                        "Bemerkung17Seif:X→Ystetig.IstA⊆Xzusammenhängend,soistf(A)zusammenhängend.",
                        "Beweis:Seif(A)=U1∪U2,Ui≠∅,offen,disjunkt.⇒f−1(f(A))=f−1(U1)∪f−1(U2)⇒A=(A∩f−1(U1))∪(A∩f−1("
                        "U2))",
                        "DamitistAnichtzusammenhängend,einWiderspruch."}},
          {"display-latex-item-leads.pdf",
           std::vector<std::string>{
               "(a)Beh.:DieoffenenMengensindVereinigungenderForm∏j∈JUj×∏i∉JPiwobeiJendlichundjedesUj"
               "offenist.",
               "Beweis:NachDefinitionderProdukttopologieistdasso.",
               "(b)Beh.:FürjedestetigeAbbildungfgiltf(A\u0305)⊆f\u0305(\u0305A\u0305)\u0305",
               "DarausfolgtdieBehauptung."}}}) {
        EXPECT_EQ(spacelessTextsOf(name), expected) << name;
    }
}

/// TeX pushes a line down from the one above it where their letters would reach too close, as a deep letter of
/// Kannada or a tall mark of Lao or Thai does, by as much again wherever the same letters meet, to no tenth of a point:
/// such lines go on with their paragraph, however evenly the page steps the others, as LuaLaTeX's and XeLaTeX's do.
/// The small space that an office suite sets after a paragraph in large print, to a tenth of a point, parts it.
TEST_F(PdfParagraphs, KeepLinesPushedApartForTheirLettersInTheirParagraph) {
    const auto paragraphsOfText = [](const char* name) {
        std::vector<std::string> paragraphs;
        std::istringstream lines(test::readFile(test::sourceFolder() / "tests/engine/office/pdf" / name));
        for (std::string line; std::getline(lines, line);) {
            std::erase(line, ' ');
            if (!line.empty())
                paragraphs.push_back(line);
        }
        return paragraphs;
    };
    // LuaLaTeX leaves the first line of the Kannada page short, as it measures its glyphs narrower than it draws them,
    // which parts the first paragraph: only the others are asked of it.
    std::vector<std::string> kannada = paragraphsOfText("spaced-kannada.txt");
    kannada.erase(kannada.begin());
    const std::vector<std::string> read = spacelessTextsOf("spaced-kannada-lualatex.pdf");
    EXPECT_THAT(read, testing::IsSupersetOf(kannada)) << testing::PrintToString(read);
    EXPECT_EQ(spacelessTextsOf("spaced-lao-xelatex-loose-sans.pdf"), paragraphsOfText("spaced-lao.txt"));
    // XeLaTeX pushes the lines of Thai in Noto Sans Thai apart for their tall marks exactly alike, as far as an office
    // suite's space after a paragraph might: each paragraph is one text. Its text map gives the sign am in the two
    // glyphs that draw it, which read as the sign.
    EXPECT_EQ(spacelessTextsOf("spaceless-thai-xelatex-noto.pdf"), paragraphsOfText("spaceless-thai.txt"));
}

/// Formulas displayed on lines of their own that end no sentence, centred or set in from the text, in lecture notes:
/// a sentence that begins under one begins a text, also where a formula at the margin ends the sentence before with a
/// colon, a proof's head at the margin as a sentence under a step begun with its relation at the margin, the last row
/// of the display above it; a sentence whose words lead into the formula, as "heißt" does, goes on under it with the
/// noun that the formula is named, and one goes on in lower case.
TEST_F(PdfParagraphs, BeginASentenceUnderAFormulaDisplayedApart) {
    const std::vector<std::string> read = spacelessTextsOf("para-latex-display-sentences.pdf");
    EXPECT_THAT(read,
                testing::IsSupersetOf({"d3(∆(a,b,c,d))=∆(b,c,d)−∆(a,c,d)+∆(a,b,d)−∆(a,b,c),wobei:",

                                       "Fürp=F−1(s)∈UseiJF(p)dieJacobimatrixvonFinp.", "⇒ℑ(σ(z))=y/((cx+d)2+(cy)2)>0",
                                       "DieAbbildungbildetalsodieobereHalbebeneinsichab."}))
        << testing::PrintToString(read);
    // The step is the last row of the display above it, and reads with it; the rows, stepped alike further apart than
    // the lines of the text, are no paragraphs of their own.
    EXPECT_THAT(read, testing::Contains(testing::AllOf(testing::StartsWith("d2(∆(a,b,d))=∆(b,d)"),
                                                       testing::EndsWith("−∆(a,b)⇒d2(d3(∆(a,b,c,d)))=0"))))
        << testing::PrintToString(read);
    // A sentence whose words lead into a formula centred under it reads on into the formula, and on under it with the
    // noun that the formula is named.
    EXPECT_THAT(read, testing::Contains(testing::AllOf(
                          testing::StartsWith("Seiz=x+iymity>0undseiena,b,c,dreelleZahlenmitad−bc=1.Danngiltσ(z)="),
                          testing::EndsWith("(cx+d)2+(cy)2"))))
        << testing::PrintToString(read);
    // So does one that leads with a colon into sums with their limits stacked, under which it goes on in lower case.
    EXPECT_THAT(read, testing::Contains(testing::AllOf(testing::StartsWith("Beweis:Seiσ∈An.Danngilt:dn−1(dnσ)=dn−1(∑"),
                                                       testing::EndsWith("abermitumgekehrtemVorzeichen."))))
        << testing::PrintToString(read);
    EXPECT_THAT(read, testing::Contains(testing::AllOf(testing::HasSubstr("Ui∩Uj≠∅heißtφij:=φj◦φ−1i"),
                                                       testing::EndsWith("KartenwechseloderÜbergangsfunktion."))))
        << testing::PrintToString(read);
    // A sentence runs on in lower case through a centred formula that its words lead into.
    EXPECT_THAT(read, testing::Contains(testing::AllOf(testing::HasSubstr("giltdieGleichungf(A∪B)=f(A)∪f(B)füralle"),
                                                       testing::EndsWith("deserstenRaumes."))))
        << testing::PrintToString(read);
}

/// A proof's head back at the margin of the theorem's head, after the last sentence of the block set in under that
/// head, begins a text, whether the block has one line or more, and whatever its last line's margin within the block.
TEST_F(PdfParagraphs, BeginAProofsHeadBackAtTheMarginAfterTheBlockAboveIt) {
    const std::vector<std::string> read = spacelessTextsOf("para-latex-proof-heads.pdf");
    EXPECT_THAT(read,
                testing::IsSupersetOf({"SeiXkompakterRaum,A⊆Xabgeschlossen.DannistAkompakt.", "Danngiltφ(S)=S∀S∈PQ.",
                                       "Beweis:O.B.d.A.seiS∈PQ,alsod(P,Q)=d(P,S)+d(S,Q).Dannistauchφ(S)∈PQ."}))
        << testing::PrintToString(read);
    for (const char* proof : {"Beweis:Sei(Vi)i∈I", "Beweis:Sei(Wi)i∈I"})
        EXPECT_THAT(read, testing::Contains(testing::StartsWith(proof))) << proof;
    // A full first line set in goes on at the margin, though it ends a sentence, and so do words in lower case after
    // a quotation set in.
    EXPECT_THAT(
        paragraphsBegunBy({
            {{90.1, 100.0, 160.0, 111.0}, 0, "Einleitung"},
            {{110.0, 113.5, 539.2, 124.5},
             0,
             "Wir lesen zuerst die Zeilen des Buches, eine nach der anderen, und dann die Absätze."},
            {{90.1, 127.0, 539.2, 138.0},
             0,
             "Danach folgen die Seiten, die wir ebenso lesen, bis das Buch zu Ende ist und wir es"},
            {{90.1, 140.5, 200.0, 151.5}, 0, "dann schließen."},
            {{110.0, 154.0, 539.2, 165.0},
             0,
             "Der Bericht beginnt mit einem Satz, den der Kapitän in sein Buch schrieb, als er sagte"},
            {{90.1, 167.5, 539.2, 178.5}, 0, "zu den Männern, die am Kai standen und auf ihn warteten, im Regen:"},
            {{110.0, 181.0, 330.0, 192.0}, 0, "Wir fahren morgen früh um sechs."},
            {{90.1, 194.5, 539.2, 205.5},
             0,
             "und so fuhren sie am Morgen ab, als die Sonne über dem Hafen aufging und der Wind"},
            {{90.1, 208.0, 220.0, 219.0}, 0, "von Osten kam."},
        }),
        ElementsAre("Einleitung", testing::StartsWith("Wir lesen"), testing::StartsWith("Der Bericht"),
                    testing::StartsWith("Wir fahren")));
    // A head back at the margin begins a text under a block that ends within a sentence too, where a block is set in
    // under it in turn, though a figure above leaves the block's margin unknown.
    EXPECT_THAT(paragraphsBegunBy({
                    {{263.4, 442.7, 268.8, 452.3}, 0, "4"},
                    {{291.7, 442.7, 312.5, 452.3}, 0, "5 R"},
                    {{164.8, 470.8, 172.2, 481.7}, 0, "U"},
                    {{187.3, 488.5, 192.7, 499.5}, 0, "0"},
                    {{110.0, 533.8, 205.0, 552.8}, 0, "0 ∼ 1, d. h. [0] = [1]"},
                    {{90.1, 555.0, 143.0, 564.6}, 0, "Beispiel 6"},
                    {{110.0, 566.1, 541.3, 586.5},
                     0,
                     "Sei X = R 2 und (x1, y1) ∼ (x2, y2) ⇔ x1 − x2 ∈ Z und y1 − y2 ∈ Z. Dann ist X/∼ ein Torus."},
                    {{90.1, 590.7, 255.7, 600.4}, 0, "Beispiel 7 (Projektiver Raum)"},
                }),
                testing::Contains(testing::StartsWith("Beispiel 6")));
    // But not at the margin where the sentence of words set in goes on, on lines at the margin.
    EXPECT_THAT(paragraphsBegunBy({
                    {{90.1, 100.0, 539.2, 111.0},
                     0,
                     "Der Kapitän schrieb in sein Buch, was er den Männern am Kai gesagt hatte, und zwar"},
                    {{110.0, 113.5, 330.0, 124.5}, 0, "wir fahren morgen früh um sechs"},
                    {{90.1, 127.0, 539.2, 138.0},
                     0,
                     "Uhr ab, und so fuhren sie am Morgen ab, als die Sonne über dem Hafen aufging und"},
                    {{90.1, 140.5, 220.0, 151.5}, 0, "der Wind von Osten kam."},
                }),
                testing::Not(testing::Contains(testing::StartsWith("Uhr"))));
    // A block that goes on from the page before ends at the top of its column as well.
    EXPECT_THAT(
        paragraphsBegunBy({
            {{114.3, 57.1, 228.9, 69.8}, 0, "(iii) d(A, C) = d(A', C')"},
            {{110.0, 77.5, 309.1, 97.9}, 0, "Dann ist ABC kongruent zu A'B'C'."},
            {{90.1, 99.0, 539.1, 111.6},
             0,
             "Beweis: Sei f die Isometrie mit f(A') = A, die A'C' auf AC und A'B' auf AB abbildet. Diese"},
            {{110.0, 114.9, 277.8, 124.6}, 0, "Isometrie existiert nach dem Axiom."},
        }),
        ElementsAre(testing::StartsWith("(iii)"), testing::StartsWith("Dann ist"), testing::StartsWith("Beweis:")));
    // Where the boxes of a formula's symbols reach far below their ink, so that the gaps between the lines' boxes tell
    // nothing, a head back at the margin whose foot steps further down from the block's last line than the lines'
    // feet step begins a text under a sentence's end, though that line reaches the margin.
    EXPECT_THAT(paragraphsBegunBy({
                    {{90.1, 56.1, 163.8, 65.8}, 0, "Folgerung 3.6"},
                    {{110.0, 68.7, 541.3, 87.7},
                     8.4,
                     "Sind p : X → X und q : Y → X universelle Überlagerungen, so sind X und Y homöomorph."},
                    {{90.1, 88.2, 422.3, 108.6}, 7.7, "Beweis: Seien x0 ∈ X, x0 ∈ X mit p(x0) = x0 und y0 ∈ Y ."},
                    {{110.0, 110.9, 331.8, 120.5}, 0, "Nach Satz 3.5 gibt es genau eine Überlagerung"},
                }),
                ElementsAre("Folgerung 3.6", testing::StartsWith("Sind p"), testing::StartsWith("Beweis:"),
                            testing::StartsWith("Nach")));
}

/// A head set bold on a line of its own begins a text after a sentence's end, though the lines around it stand as
/// close as any and the line above it holds a formula's symbols, whose boxes reach far below their ink.
TEST(PdfParagraphStarts, BeginATextAtAHeadSetBold) {
    EXPECT_THAT(
        paragraphsBegunBy({
            {{110.0, 58.9, 539.2, 70.3},
             1.1,
             "der Länge δ unterteilen und alle Ui in die endliche Überdeckung aufnehmen, die Teilintervalle"},
            {{110.0, 73.1, 157.3, 82.8}, 0, "enthalten."},
            {{109.6, 92.5, 539.2, 111.4},
             8.4,
             "Angenommen, es gibt kein solches δ. Dann gibt es für jedes n ∈ N ein Intervall In ⊆ [0, 1]"},
            {{110.0, 106.1, 314.7, 125.0}, 8.4, "der Länge 1/n sodass In ( Ui für alle i ∈ J."},
            {{110.0, 126.4, 539.1, 145.3},
             8.4,
             "Sei xn der Mittelpunkt von In. Die Folge (xn) hat einen Häufungspunkt x ∈ [0, 1]. Dann"},
            {{110.0, 139.9, 541.3, 158.9},
             8.4,
             "gibt es i ∈ J mit x ∈ Ui. Da Ui offen ist, gibt es ein ε > 0, sodass (x − ε, x + ε) ⊆ Ui."},
            {{110.0, 152.5, 539.2, 172.4},
             8.4,
             "Dann gibt es n0, sodass gilt: 1/n0 < ε/2 und für unendlich viele n ≥ n0 : |x − xn| < ε/2, also"},
            {{110.0, 166.0, 352.4, 186.0}, 8.4, "In ⊆ (x − ε, x + ε) ⊆ Ui für mindestens ein n ∈ N."},
            {{110.0, 187.3, 184.8, 206.3}, 8.4, "⇒ Widerspruch"},
            {{110.0, 207.9, 539.2, 219.8},
             1.5,
             "Dann überdecke [0, 1] mit endlich vielen Intervallen I1, . . . , Id der Länge δ. Jedes Ij ist in"},
            {{110.0, 221.5, 175.6, 232.9}, 1.1, "Uij enthalten."},
            {{110.0, 241.5, 353.5, 260.5}, 8.4, "⇒U j1 , . . . , Ujd ist endliche Teilüberdeckung von U ."},
            {{90.1, 261.3, 261.7, 271.0}, 0, "Beispiel 16 (Kompakte Räume)", false, -1, -1, true},
            {{122.2, 274.9, 235.3, 286.2}, 1.7, "1) R ist nicht kompakt."},
            {{122.2, 294.5, 251.7, 305.4}, 0.6, "2) (0, 1) ist nicht kompakt."},
        }),
        testing::Contains("Beispiel 16 (Kompakte Räume)"));
}

/// A list of symbols, each row a symbol and what it means: a meaning wrapped at the end of its cell's line, within a
/// word cut at a hyphen or at a space, goes on in the same cell's next line, which stands under it with nothing in the
/// first column, and reads in its row.
TEST_F(PdfParagraphs, ReadACellWrappedOverLinesInItsRow) {
    const std::vector<std::string> read = spacelessTextsOf("para-latex-symbol-table.pdf");
    EXPECT_THAT(read, testing::IsSupersetOf({"X#YVerklebungvonXundY", "dnLineareAbbildungausBemerkung37",
                                             "f∗AbbildungzwischenFundamentalgruppen(vgl.Seite49)",
                                             "χ(K)Euler-CharakteristikvonK", "π1(X,x)FundamentalgruppeimRaumXumx",
                                             "Fix(f)MengederFixpunktederAbbildungf"}))
        << testing::PrintToString(read);
    // A line far under the table that begins where its last column does is none of its cells.
    test::Pdf::Page page;
    for (const auto& [y, first, second] : {std::tuple{100, "Tea", "1.20 a cup"}, {112, "Coffee", "1.50 a cup"}}) {
        page.lines.push_back({72, y, first});
        page.lines.push_back({192, y, second});
    }
    page.lines.push_back({192, 160, "Prices include the service."});
    ASSERT_TRUE(load({.pages = {page}}));
    EXPECT_THAT(texts(), ElementsAre("Tea 1.20 a cup", "Coffee 1.50 a cup", "Prices include the service."));
}

/// Two paragraphs of full lines, one under the other with nothing between them, which the file's structure alone
/// parts: the page's text tied to them by the ids of its marked contents, however the structure leads back to where it
/// has been. Objects 4 and 5 are the page's content and the page itself.
TEST_F(PdfParagraphs, BeginAParagraphWhereTheFilesStructureTiesTheNextLineToAnother) {
    const char* lines[] = {"The reading room opens early in the morning and it closes at",
                           "night, so that those who work by day may still come in late.",
                           "Every week the librarians add new titles to the shelves near",
                           "the door, and readers may ask for any of them in large type."};
    const auto drawn = [&](int line) {
        return "BT/F 10 Tf 72 " + std::to_string(692 - 12 * line) + " Td (" + lines[line] + ") Tj ET ";
    };
    const std::string marked =
        "/P<</MCID 0>>BDC " + drawn(0) + drawn(1) + "EMC /P<</MCID 1>>BDC " + drawn(2) + drawn(3) + "EMC";
    const std::string paragraphs = "<</S/P/Pg 5 0 R/K 0>><</S/P/Pg 5 0 R/K[<</Type/MCR/MCID 1>>]>>";
    const auto tree = [](const std::string& kids) {
        return "/StructTreeRoot<</Type/StructTreeRoot/K<</S/Document/K[" + kids + "]>>>>";
    };
    const struct {
        std::string drawing;
        std::string catalog;
        /// Of the page's dictionary.
        std::string entries;
        std::size_t texts;
    } files[] = {
        {marked, "", "", 1},
        {marked, tree(paragraphs), "", 2},
        // A structure that leads back to the page, whose own kids lead back to it.
        {marked, tree("5 0 R " + paragraphs), "/K[5 0 R 4 0 R]", 2},
    };
    for (const auto& [drawing, catalog, entries, count] : files) {
        test::Pdf::Page page{.drawing = drawing, .entries = entries};
        test::Pdf pdf{.pages = {page}, .entries = catalog};
        ASSERT_TRUE(load(pdf)) << catalog;
        EXPECT_EQ(texts().size(), count) << catalog << entries << testing::PrintToString(texts());
    }
}

/// The number of the next item of a list is the next in the same form: a letter, a number or a small Roman numeral,
/// whose single "i", "v" and "x" may be either.
TEST(PdfListNumbers, FollowInTheirForm) {
    for (auto [before, after] : {std::pair{"a)", "b)"},
                                 {"9.", "10."},
                                 {"(iii)", "(iv)"},
                                 {"iv.", "v."},
                                 {"h)", "i)"},
                                 {"i)", "ii)"},
                                 {"ix)", "x)"}})
        EXPECT_TRUE(isNextEnumerator(before, after)) << before << " " << after;
    for (auto [before, after] : {std::pair{"a)", "c)"},
                                 {"b)", "a)"},
                                 {"1.", "2)"},
                                 {"(a)", "b)"},
                                 {"2.", "2."},
                                 {"ii)", "iv)"},
                                 {"a)", "word"}})
        EXPECT_FALSE(isNextEnumerator(before, after)) << before << " " << after;
}

/// The letters of a text without its marks and spaces, sorted: what a paragraph holds, whatever the order in which its
/// marks are read.
std::u32string lettersOf(const std::string& text) {
    std::u32string letters;
    for (std::int32_t at = 0; at < std::ssize(text);) {
        UChar32 code = 0;
        U8_NEXT(text.data(), at, std::ssize(text), code);
        if (code > ' ' && (U_GET_GC_MASK(code) & U_GC_M_MASK) == 0)
            letters += static_cast<char32_t>(code);
    }
    std::ranges::sort(letters);
    return letters;
}

/// Arabic paragraphs with their vowel signs, whose lines XeLaTeX sets further down where their marks stand tall, each
/// read as one text: a line pushed down by its own marks, or by those of the line before, goes on with its paragraph.
/// XeLaTeX draws a line from its left end, there a mark before the letter that it stands on, and a word's last mark
/// after the comma that follows it.
TEST_F(PdfParagraphs, ReadALinePushedDownByItsMarksWithItsParagraph) {
    const std::filesystem::path source = test::sourceFolder() / "tests/engine/office/pdf/para-xelatex-arabic-marks.tex";
    std::filesystem::path printed = source;
    printed.replace_extension(".pdf");
    ASSERT_TRUE(ReaderFixture::load(printed.filename(), test::readFile(printed)));
    std::vector<std::u32string> read;
    // A mark that the file draws before the first letter of a line, alone, begins no line of its own.
    std::vector<std::string> firstWords;
    for (const std::string& text : texts()) {
        read.push_back(lettersOf(text));
        firstWords.push_back(text.substr(0, text.find(' ')));
    }
    std::vector<std::u32string> written;
    std::vector<std::string> writtenFirstWords;
    for (const std::string& paragraph : paragraphsOf(source)) {
        written.push_back(lettersOf(paragraph));
        const std::size_t start = paragraph.find_first_not_of(" \n");
        writtenFirstWords.push_back(paragraph.substr(start, paragraph.find(' ', start) - start));
    }
    EXPECT_EQ(read, written);
    EXPECT_EQ(firstWords, writtenFirstWords);
    // The mark that Poppler gives with the comma or the stop after a word's last letter stays with the letter.
    for (const std::string& text : texts()) {
        UChar32 previous = 0;
        for (std::int32_t at = 0; at < std::ssize(text);) {
            UChar32 code = 0;
            U8_NEXT(text.data(), at, std::ssize(text), code);
            EXPECT_FALSE(u_ispunct(previous) && (U_GET_GC_MASK(code) & U_GC_M_MASK) != 0) << text;
            previous = code;
        }
    }
}

/// A line that a note's number is set over, smaller, stands no further from the next for it: the paragraph goes on to
/// the page's foot and over it, and the note under it and the page's number are texts of their own.
TEST_F(PdfParagraphs, ReadALineWithANotesNumberWithItsParagraph) {
    const std::filesystem::path folder = test::sourceFolder() / "tests/engine/office/pdf";
    ASSERT_TRUE(ReaderFixture::load("notes.pdf", test::readFile(folder / "para-latex-footnote.pdf")));
    using testing::AllOf;
    using testing::Contains;
    using testing::EndsWith;
    using testing::StartsWith;
    EXPECT_THAT(texts(), Contains(AllOf(StartsWith("The lighthouse stood"), EndsWith("where the old boat lay tied."))));
    EXPECT_THAT(texts(), Contains("1 This footnote explains how the light was made to turn, by a clockwork wound every "
                                  "four hours."));
    EXPECT_THAT(texts(), Contains("1"));
}

/// A page that the file turns a quarter, a half or three quarters is read in its own frame, as the upright page is:
/// its paragraphs and the words cut at its lines' ends whole. Its boxes stand where the page shows their words.
TEST_F(PdfParagraphs, ReadATurnedPageAsItsUprightPage) {
    const std::filesystem::path folder = test::sourceFolder() / "tests/engine/office/pdf";
    ASSERT_TRUE(ReaderFixture::load("upright.pdf", test::readFile(folder / "hyphen-latex.pdf")));
    const std::vector<std::string> upright = texts();
    for (const char* turn : {"90", "180", "270"}) {
        const std::string name = std::string("hyphen-latex-rotated-") + turn + ".pdf";
        ASSERT_TRUE(ReaderFixture::load(name, test::readFile(folder / name)));
        EXPECT_EQ(texts(), upright) << name;

        auto opened = platform::PdfFile::openContents(test::readFile(folder / name), "");
        platform::PdfPageText page = std::get<platform::PdfFile>(opened).readPage(0).value();
        const platform::PdfRect first = page.words[0].characters[0].box;
        const PdfPage built = PdfPageBuilder().build(0, std::move(page));
        const PdfBox& box = built.boxes[0];
        EXPECT_TRUE(box.rect.left <= first.left + 1 && box.rect.top <= first.top + 1 &&
                    box.rect.right >= first.right - 1 && box.rect.bottom >= first.bottom - 1 &&
                    box.words[0].left <= first.left + 1 && box.words[0].right >= first.right - 1)
            << name;
        EXPECT_TRUE(box.rect.right <= built.width && box.rect.bottom <= built.height) << name;
    }
}

/// Two columns of narrow justified lines, many of them loose, set by XeLaTeX and LuaLaTeX over four pages: each
/// paragraph is one text, also where it runs on into the next column of its page or over the page's end, with the word
/// cut at the column's or the page's foot whole.
TEST_F(PdfParagraphs, ReadAParagraphThatRunsOnIntoTheNextColumnAsOneText) {
    for (const char* name : {"columns-xelatex", "columns-lualatex"}) {
        const std::filesystem::path source =
            test::sourceFolder() / "tests/engine/office/pdf" / (name + std::string(".tex"));
        ASSERT_TRUE(ReaderFixture::load(name + std::string(".pdf"),
                                        test::readFile(source.parent_path() / (name + std::string(".pdf")))));
        const Words paragraphs = wordsOf(paragraphsOf(source));
        const Words read = wordsOf(texts());
        std::size_t parted = 0;
        auto paragraph = paragraphs.begin();
        std::size_t done = 0;
        for (const std::vector<std::string>& text : read) {
            ASSERT_NE(paragraph, paragraphs.end()) << name;
            const auto rest = std::span(*paragraph).subspan(done);
            ASSERT_LE(text.size(), rest.size()) << name << ": " << testing::PrintToString(text);
            EXPECT_TRUE(std::ranges::equal(text, rest.first(text.size())))
                << name << ": " << testing::PrintToString(text);
            done += text.size();
            if (done == paragraph->size()) {
                ++paragraph;
                done = 0;
            } else {
                ++parted;
            }
        }
        EXPECT_EQ(parted, 0u) << name << ": " << testing::PrintToString(read);
    }
}

/// Books over several pages with a running head atop each page, its number at the head or the foot and notes at the
/// foot, set by pdfLaTeX, by XeLaTeX in two columns and by an office suite: each paragraph is one text, also where it
/// runs on over a page's end, with the word cut there whole; each note, running head and page number is a text of its
/// own, outside the paragraphs, and each heading is one text, also where it hangs over two lines after its number with
/// a word cut. So it is on pages that the file turns, whole books or every other page, each page measured in its own
/// frame: a book turned reads as it does upright. So it is too on landscape pages whose running heads and numbers
/// stand a quarter turn from their text, whether the text or its heads are drawn turned. Narrow columns of long words
/// are set loose, some lines of two words and some parted most at a sentence's end; a paragraph's last line may stand
/// atop a column before a wider gap, and a page whose running head names it alone may begin with one before a heading.
/// Lines that the typesetter could not fit stand out past the margin, as a chapter's first three may above full lines
/// that seem short beside them; a page may hold a paragraph's last line alone, a column end in a paragraph's indented
/// first line after a full line, or in one above the notes at its foot.
TEST_F(PdfParagraphs, ReadAParagraphThatRunsOnOverAPagesEndAsOneText) {
    const std::regex note(R"(\\footnote\{([^}]*)\}|<text:note .*?<text:p[^>]*>(.*?)</text:p>.*?</text:note>)");
    const std::pair<const char*, std::vector<const char*>> books[] = {
        {"para-latex-footnote.tex",
         {"para-latex-footnote.pdf", "para-latex-footnote-rotated-90.pdf", "para-latex-footnote-rotated-180.pdf",
          "para-latex-footnote-rotated-270.pdf"}},
        {"pages-latex-lscape.tex", {"pages-latex-lscape.pdf"}},
        {"pages-latex-pdflscape.tex", {"pages-latex-pdflscape.pdf"}},
        {"pages-latex-pdflscape-overfull.tex", {"pages-latex-pdflscape-overfull.pdf"}},
        {"pages-latex-pdflscape-one-line.tex", {"pages-latex-pdflscape-one-line.pdf"}},
        {"pages-latex-pdflscape-chapter.tex", {"pages-latex-pdflscape-chapter.pdf"}},
        {"pages-xelatex-columns.tex", {"pages-xelatex-columns.pdf"}},
        {"pages-xelatex-turned.tex", {"pages-xelatex-turned.pdf"}},
        {"pages-xelatex-columns-loose.tex", {"pages-xelatex-columns-loose.pdf"}},
        {"pages-xelatex-columns-sections.tex", {"pages-xelatex-columns-sections.pdf"}},
        {"pages-xelatex-columns-notes.tex", {"pages-xelatex-columns-notes.pdf"}},
        {"pages-writer.fodt", {"pages-writer.pdf"}},
        {"pages-writer-landscape.fodt", {"pages-writer-landscape.pdf", "pages-writer-landscape-rotated-270.pdf"}},
    };
    for (const auto& [name, files] : books) {
        std::vector<std::string> upright;
        for (const char* file : files) {
            const std::filesystem::path source = test::sourceFolder() / "tests/engine/office/pdf" / name;
            const std::filesystem::path printed = source.parent_path() / file;
            ASSERT_TRUE(ReaderFixture::load(printed.filename(), test::readFile(printed)));
            if (upright.empty())
                upright = texts();
            else
                EXPECT_EQ(texts(), upright) << file;
            // The notes, and the text without them, its headings and the office suite's running heads and feet.
            std::string text = test::readFile(source);
            std::vector<std::string> notes;
            for (auto match = std::sregex_iterator(text.begin(), text.end(), note); match != std::sregex_iterator();
                 ++match)
                notes.push_back((*match)[1].matched ? (*match)[1] : (*match)[2]);
            text = without(text, note, "");
            text = without(
                text, std::regex(R"(\\(section|chapter)\{[^}]*\}|<office:master-styles>.*</office:master-styles>)"),
                "");
            const std::filesystem::path plain = folder.write(name, text);

            // A note's number stands after the word that it is set over.
            std::vector<std::string> unmarked;
            for (const std::string& text : texts())
                unmarked.push_back(without(text, std::regex(R"(([a-z][.,;:]?)[0-9]+\b)"), "$1"));
            const Words read = wordsOf(unmarked);
            for (const std::vector<std::string>& paragraph : wordsOf(paragraphsOf(plain)))
                EXPECT_THAT(read, testing::Contains(paragraph)) << file << ": " << testing::PrintToString(paragraph);
            // Each note reads as its number and its text. TeX sets the number raised and smaller right before the
            // text, drawing no space between them: the number reads as a word of its own. An office suite draws it
            // in the note's own size, as one word with the text.
            std::vector<std::string> unspaced;
            for (const std::string& text : texts())
                unspaced.push_back(without(text, std::regex(" "), ""));
            // The notes of a page read in the order of their numbers, those at the foot of its first column first.
            std::vector<std::ptrdiff_t> noteOrder;
            for (std::size_t index = 0; index < notes.size(); ++index) {
                const std::string number = std::to_string(index + 1);
                const auto read = std::ranges::find(unspaced, without(number + notes[index], std::regex(" "), ""));
                ASSERT_NE(read, unspaced.end()) << file << ": " << notes[index];
                noteOrder.push_back(read - unspaced.begin());
                if (source.extension() == ".tex") {
                    EXPECT_THAT(texts()[static_cast<std::size_t>(read - unspaced.begin())],
                                testing::StartsWith(number + ' ' + notes[index].substr(0, notes[index].find(' '))))
                        << file;
                }
            }
            EXPECT_TRUE(std::ranges::is_sorted(noteOrder)) << file << ": " << testing::PrintToString(texts());
            // As LaTeX numbers the sections of a document without chapters, from where the source sets their count.
            const std::string written = test::readFile(source);
            std::smatch counted;
            int section = std::regex_search(written, counted, std::regex(R"(\\setcounter\{section\}\{([0-9]+)\})"))
                              ? std::stoi(counted[1])
                              : 0;
            const std::regex heading(R"(\\section\{([^}]*)\})");
            const bool chapters = written.find("\\chapter") != std::string::npos;
            for (auto match = std::sregex_iterator(written.begin(), written.end(), heading);
                 !chapters && match != std::sregex_iterator(); ++match)
                EXPECT_THAT(texts(), testing::Contains(std::to_string(++section) + ' ' + (*match)[1].str())) << file;
            // Each text is a paragraph, a note, a heading, or what a page prints around its text: a few words.
            constexpr std::size_t mostWordsAroundText = 6;
            const auto longTexts = std::ranges::count_if(
                read, [](const std::vector<std::string>& words) { return words.size() > mostWordsAroundText; });
            EXPECT_EQ(longTexts, std::ssize(paragraphsOf(plain)) + std::ssize(notes))
                << file << ": " << testing::PrintToString(read);
        }
    }
}

/// A paragraph runs on at the top of the next column where the column before ends in a full line, with the word cut
/// there whole; not into a heading set larger atop the column, nor into a first line indented there.
TEST_F(PdfParagraphs, RunOnIntoTheNextColumnOnlyWhereTheParagraphGoesOn) {
    const std::vector<std::string> foot = {"The lighthouse keeper kept a", "notebook of all that crossed",
                                           "the headland, the colours of", "the water at dawn, the gulls",
                                           "on the breakwater, the boats", "and the hours of their keep-"};
    const std::string paragraph = "The lighthouse keeper kept a notebook of all that crossed the headland, the colours "
                                  "of the water at dawn, the gulls on the breakwater, the boats and the hours of their";
    const auto page = [&](const std::string& top) {
        std::string drawing = "BT/F 10 Tf 12 TL 72 692 Td";
        for (const std::string& line : foot)
            drawing += " (" + line + ") '";
        return test::Pdf::Page{.drawing = drawing + " ET BT 320 692 Td " + top + " ET"};
    };
    const std::pair<std::string, std::vector<std::string>> cases[] = {
        {"/F 10 Tf 12 TL 0 12 Td (ing, which he wrote down in a) ' (small and careful hand.) '",
         {paragraph + " keeping, which he wrote down in a small and careful hand."}},
        {"/F 14 Tf (Methods) Tj /F 10 Tf 12 TL 0 -6 Td (of a careful hand, which he) ' (kept for many years.) '",
         {paragraph + " keep-", "Methods", "of a careful hand, which he kept for many years."}},
        // Set no further from its text than the text's lines are from each other.
        {"/F 14 Tf (Methods) Tj /F 10 Tf 12 TL (of a careful hand, which he) ' (kept for many years.) '",
         {paragraph + " keep-", "Methods", "of a careful hand, which he kept for many years."}},
        {"/F 10 Tf 12 TL 12 12 Td (Nobody asked him to, and he) ' -12 0 Td (kept it for many years.) '",
         {paragraph + " keep-", "Nobody asked him to, and he kept it for many years."}},
    };
    for (const auto& [top, read] : cases) {
        ASSERT_TRUE(load({.pages = {page(top)}}));
        EXPECT_EQ(texts(), read) << top;
    }
}

/// A column that ends short within its sentence, as in a line of one long word, runs on into the next where the first
/// word at its top would not have fitted in the room that the line leaves, but not where it would have, nor after a
/// number, as an index's entry ends.
TEST_F(PdfParagraphs, RunOnIntoTheNextColumnFromAShortLineOnlyWhereItsNextWordWouldNotHaveFitted) {
    const auto page = [](const std::string& last, const std::string& top) {
        std::string drawing = "BT/F 10 Tf 12 TL 72 692 Td";
        for (const char* line :
             {"The lighthouse keeper kept a", "notebook of all that crossed", "the headland, the colours of",
              "the water at dawn, the gulls", "on the breakwater, and every"})
            drawing += std::string(" (") + line + ") '";
        return test::Pdf::Page{.drawing = drawing + " (" + last + ") ' ET BT/F 10 Tf 12 TL 320 692 Td (" + top +
                                          ") ' (evening of the year.) ' ET"};
    };
    const std::string column = "The lighthouse keeper kept a notebook of all that crossed the headland, the colours of "
                               "the water at dawn, the gulls on the breakwater, and every ";
    const std::pair<test::Pdf::Page, std::vector<std::string>> cases[] = {
        {page("extraordinarily", "uncharacteristically calm"),
         {column + "extraordinarily uncharacteristically calm evening of the year."}},
        {page("extraordinarily", "of the tides in the calm"),
         {column + "extraordinarily", "of the tides in the calm evening of the year."}},
        {page("page 107", "uncharacteristically calm"),
         {column + "page 107", "uncharacteristically calm evening of the year."}},
    };
    for (const auto& [shown, read] : cases) {
        ASSERT_TRUE(load({.pages = {shown}}));
        EXPECT_EQ(texts(), read);
    }
    // XeTeX ends a column under a heading in a line of one long German word, which "nach" would not have followed.
    const std::string printed = "pages-xelatex-columns-german.pdf";
    ASSERT_TRUE(
        ReaderFixture::load(printed, test::readFile(test::sourceFolder() / "tests/engine/office/pdf" / printed)));
    EXPECT_THAT(texts(), testing::Contains(testing::StartsWith(
                             "Einige Fischer überprüfte die Hafenbefestigungsanlagen nach den außergewöhnlichen")))
        << testing::PrintToString(texts());
}

/// The notes at the foot of a page's columns read after its text in the order of the columns, also where the last
/// column ends higher than the first, and a note that XeTeX goes on with at the foot of the next column reads whole.
TEST_F(PdfParagraphs, ReadTheNotesAtTheFeetOfColumnsInTheirOrderAndWhole) {
    const std::string printed = "pages-xelatex-columns-german.pdf";
    ASSERT_TRUE(
        ReaderFixture::load(printed, test::readFile(test::sourceFolder() / "tests/engine/office/pdf" / printed)));
    std::vector<std::string> notes;
    for (const std::string& text : texts()) {
        if (text.find("Seekarten") != std::string::npos)
            notes.push_back(text);
    }
    std::vector<std::string> numbered;
    for (int number = 1; number <= 5; ++number)
        numbered.push_back(std::to_string(number) +
                           " Die Seekarten der Bucht wurden nach der großen Sturmflut neu gezeichnet.");
    EXPECT_EQ(notes, numbered);
}

/// A figure's labels stand as short lines among its lines, and the text far under the figure begins a paragraph of its
/// own, also where its right end and the next line's step as evenly from the last label as lines of a series do; a
/// sentence that goes on past a picture without labels reads on in its paragraph.
TEST_F(PdfParagraphs, PartAFiguresLabelsFromTheTextFarUnderThem) {
    const std::vector<test::Pdf::Line> text{
        {72, 100, "The sets are open in the space, and for every point x of the set K we"},
        {72, 112, "choose two neighbourhoods that are disjoint from each other, and"}};
    const std::vector<test::Pdf::Line> labels{{300, 150, "Xi"}, {260, 188, "K"}, {230, 173, "x"}, {200, 225, "y"}};
    const std::vector<test::Pdf::Line> under{
        {72, 285, "since K is compact, finitely many of the neighbourhoods cover it,"},
        {72, 297, "and their union is V."}};
    test::Pdf::Page page{.lines = text};
    page.lines.insert(page.lines.end(), labels.begin(), labels.end());
    page.lines.insert(page.lines.end(), under.begin(), under.end());
    ASSERT_TRUE(load({.pages = {page}}));
    EXPECT_THAT(texts(), ElementsAre(testing::EndsWith("other, and"), "Xi K x y", testing::StartsWith("since K")));
    page.lines = text;
    page.lines.insert(page.lines.end(), under.begin(), under.end());
    ASSERT_TRUE(load({.pages = {page}}));
    EXPECT_EQ(texts().size(), 1u) << testing::PrintToString(texts());
}

/// On a page of a few lines set flush right, a paragraph's last line leaves its room at its start: where the line
/// under it, ended where it ends, reaches past it by its first word, the sentence's end parts them, but a verse's line
/// that ends within its sentence, at a comma or a semicolon, goes on.
TEST_F(PdfParagraphs, PartAParagraphSetFlushWithTheEndsOfItsLinesAtItsShortLastLine) {
    const auto flushRight = [](const std::vector<std::string>& lines) {
        test::Pdf::Page page = pageOfLines(lines);
        for (test::Pdf::Line& line : page.lines)
            line.x = 400 - 6 * static_cast<double>(line.text.size());
        return page;
    };
    ASSERT_TRUE(load({.pages = {flushRight({"The library opens at nine each day.", "Bring a card.",
                                            "We lend books and maps to all readers."})}}));
    EXPECT_THAT(texts(), ElementsAre("The library opens at nine each day. Bring a card.",
                                     "We lend books and maps to all readers."));
    // Nor does a semicolon after a Latin word end its sentence, as it does after a Greek one.
    for (const char* end : {",", ";"}) {
        ASSERT_TRUE(load(
            {.pages = {flushRight({std::string("Roses bloom on the garden wall") + end,
                                   std::string("and a bird sings") + end, "I listen all day long to its song."})}}));
        EXPECT_EQ(texts().size(), 1u) << end;
    }
    // A justified paragraph's lines end at one margin too, but its first line's indent is no room for a word: on a page
    // of lines enough to judge its spacing, a first line that ends its sentence goes on with its paragraph.
    ASSERT_TRUE(
        load({.pages = {flushRight(
                  {"The new library opened its doors at last.", "A crowd of readers came in from the rain and",
                   "sat down with the books they had waited for,", "and the staff went round with tea and cakes,",
                   "while the rain fell on the roof all morning,", "until the sun came out over the wet squares."})}}));
    EXPECT_EQ(texts().size(), 1u) << testing::PrintToString(texts());
}

/// XeTeX finds few places to break Thai that parts its words with no spaces, and sets most of a paragraph's lines out
/// past the margin that only a few reach: a line that ends at that margin with two more is full, however many stand
/// out past it, and goes on with its paragraph.
TEST_F(PdfParagraphs, ReadThaiLinesSetOutPastTheirMarginWithTheirParagraphs) {
    std::vector<std::string> written =
        paragraphsOf(test::sourceFolder() / "tests/engine/office/pdf" / "spaceless-thai-quoted.txt");
    for (std::string& paragraph : written)
        std::erase(paragraph, ' ');
    EXPECT_EQ(spacelessTextsOf("spaceless-thai-quoted-xelatex.pdf"), written);
}

/// Large print parts its paragraphs as the same text in small print, its gaps between words and lines as much wider as
/// its letters: each paragraph with its first line indented, its words set a third of the font size further apart than
/// its spaces. A line that begins a fifth of the font size from the margin, as one after a hanging quote mark, and one
/// set an eighth of it lower, as one pushed down by its marks, go on with their paragraphs.
TEST_F(PdfParagraphs, PartLargePrintAsTheSameTextInSmallPrint) {
    const std::vector<std::vector<std::string>> paragraphs = {
        {"The ferry left at dawn,", "with crates of apples, a", "piano, and two bicycles.", "Nobody had claimed them."},
        {"The old carter waited", "on the far shore, as he", "had done every day since", "the bridge was lost in a",
         "winter flood."},
        {"By noon the fruit was", "sold in the market, and", "the piano stood in the", "church again."}};
    std::vector<std::string> texts;
    for (const std::vector<std::string>& lines : paragraphs) {
        std::string& text = texts.emplace_back();
        for (const std::string& line : lines)
            text += (text.empty() ? "" : " ") + line;
    }
    for (const double size : {6.9, 10.0, 24.0, 30.0}) {
        const auto number = [&](double points) { return std::to_string(points * size); };
        std::string drawing = "BT/F " + number(1) + " Tf " + number(1.0 / 3) + " Tw " + number(1.2) + " TL 72 " +
                              std::to_string(792 - 3 * size) + " Td ";
        for (const std::vector<std::string>& lines : paragraphs) {
            drawing += number(1.2) + " 0 Td (" + lines[0] + ") Tj " + number(-1.2) + " 0 Td";
            for (std::size_t at = 1; at < lines.size(); ++at) {
                if (&lines == &paragraphs[0] && at == 2)
                    drawing += " T* " + number(0.2) + " 0 Td (" + lines[at] + ") Tj " + number(-0.2) + " 0 Td";
                else if (&lines == &paragraphs[1] && at == 3)
                    drawing += " 0 " + number(-1.2 - 0.125) + " Td (" + lines[at] + ") Tj 0 " + number(0.125) + " Td";
                else
                    drawing += " (" + lines[at] + ") '";
            }
            drawing += " T* ";
        }
        ASSERT_TRUE(load({.pages = {{.drawing = drawing + "ET"}}}));
        EXPECT_EQ(ReaderFixture::texts(), texts) << size << " points";
    }
}

TEST_F(PdfParagraphs, PartListItemsATablesCaptionAndRowsAndWhatFollowsThem) {
    test::Pdf::Page page = pageOfLines({"The steps are these:", "1. open the box and take out", "the parts",
                                        "2. put them together", "3. switch it on", "Then it works for years."});
    page.lines[2].x += 3 * 6;
    // The caption set off by a wider gap, the cells of each row far apart, each of a word, the gaps between them
    // nearly even, as a justified line's are.
    int y = page.lines.back().y + 18;
    page.lines.push_back({72, y, "Table 2: Prices"});
    for (const auto& [name, price, stock] :
         {std::tuple{"Name", "Price", "Stock"}, {"Tea", "3", "40"}, {"Cake", "4", "12"}}) {
        y += 12;
        page.lines.push_back({72, y, name});
        page.lines.push_back({150, y, price});
        page.lines.push_back({228, y, stock});
    }
    page.lines.push_back({72, y + 12, "Prices change often, as everyone knows."});
    ASSERT_TRUE(load({.pages = {page}}));
    EXPECT_THAT(texts(),
                ElementsAre("The steps are these:", "1. open the box and take out the parts", "2. put them together",
                            "3. switch it on", "Then it works for years.", "Table 2: Prices", "Name Price Stock",
                            "Tea 3 40", "Cake 4 12", "Prices change often, as everyone knows."));
}

/// Rows of two cells whose second cells end at the margin of the line beside them, as a justified line of two words
/// does: a price list, whose gaps hold the next row's first word, and a list of hours, whose cells end sentences.
/// Each row is a text of its own, and so is the line beside them.
TEST_F(PdfParagraphs, ReadRowsOfTwoCellsAtTheMarginAsRows) {
    // Each row as its cells, the second set flush with the margin, or a line of its own.
    const auto pageOf = [](double margin, const std::vector<std::pair<std::string, std::string>>& rows) {
        test::Pdf::Page page;
        int y = 100;
        for (const auto& [first, second] : rows) {
            page.lines.push_back({72, y, first});
            if (!second.empty())
                page.lines.push_back({margin - 6 * static_cast<double>(second.size()), y, second});
            y += 12;
        }
        return page;
    };
    ASSERT_TRUE(
        load({.pages = {pageOf(252, {{"Tea", "1.20"}, {"Coffee", "1.50"}, {"Hot chocolates with cream 2.40", ""}})}}));
    EXPECT_THAT(texts(), ElementsAre("Tea 1.20", "Coffee 1.50", "Hot chocolates with cream 2.40"));
    ASSERT_TRUE(load(
        {.pages = {pageOf(192, {{"Weekdays", "Open."}, {"Saturdays", "Closed."}, {"Ring the bell first.", ""}})}}));
    EXPECT_THAT(texts(), ElementsAre("Weekdays Open.", "Saturdays Closed.", "Ring the bell first."));
}

/// A browser's lists: each item a text of its own with its sign or number, also in a list within an item, which one
/// producer draws after the whole page and another as a shape, with no text: a disc, a ring or a square.
TEST_F(PdfParagraphs, ReadEachItemOfABrowsersListWithItsMarker) {
    const std::vector<std::string> items = {
        "The ferry to the island leaves at dawn, and the keeper asks each visitor to bring what the island cannot "
        "give.",
        "- Warm clothes, since the wind on the headland is cold even in summer and the nights are long.",
        "- A lamp with spare oil:",
        "◦ a full can for winter,",
        "◦ half a can in summer.",
        "- Bread and cheese for two days.",
        "▪ A map of the paths.",
        "▪ Boots.",
        "Before the boat leaves, the keeper checks the weather and the tide, and then he does three things.",
        "1. He rings the bell on the pier so that late visitors can hear it from the village.",
        "2. He counts the passengers.",
        "3. He casts off the ropes.",
        "a. On a calm day he takes the short way.",
        "b. In a storm he waits.",
        "The crossing takes an hour, and on a clear day the lighthouse can be seen the whole way."};
    for (const char* name : {"list-weasyprint.pdf", "list-chromium.pdf"}) {
        ASSERT_TRUE(ReaderFixture::load(name, test::readFile(test::sourceFolder() / "tests/engine/office/pdf" / name)));
        EXPECT_EQ(texts(), items) << name;
    }
}

/// A sign or a number drawn apart from its item's line, after the page or as a shape, goes with it where it stands
/// level with the line's start and close before it; a square as large as the letters, a dot far off, or a tick drawn
/// as an open line marks no item.
TEST_F(PdfParagraphs, TakeTheMarkerDrawnBesideALinesStartForItsItems) {
    // The lines, 12 points apart, the items' text indented; the markers drawn after all of them.
    const std::string lines = "BT/F 10 Tf 12 TL 72 692 Td (Things to take:) Tj 18 -12 Td (a lamp with spare oil) Tj "
                              "(bread for two days) ' -18 -12 Td (Nothing more is needed.) Tj ET ";
    const std::vector<std::string> plain = {
        "Things to take: a lamp with spare oil bread for two days Nothing more is needed."};
    const auto items = [](const char* marker) {
        return std::vector<std::string>{"Things to take:", marker + std::string(" a lamp with spare oil"),
                                        marker + std::string(" bread for two days"), "Nothing more is needed."};
    };
    // A disc of two curves, 4 points wide, about each item's middle.
    const std::string discs = "82 683 m 82 685.7 86 685.7 86 683 c 86 680.3 82 680.3 82 683 c f "
                              "82 671 m 82 673.7 86 673.7 86 671 c 86 668.3 82 668.3 82 671 c f";
    const std::pair<std::string, std::vector<std::string>> cases[] = {
        {"82 681 3 3 re f 82 669 3 3 re f", items("▪")},
        {discs, items("-")},
        {"82 681 3 3 re S 82 669 3 3 re S", items("◦")},
        {"BT/F 10 Tf 76 680 Td (1.) Tj 0 -12 Td (2.) Tj ET",
         {"Things to take:", "1. a lamp with spare oil", "2. bread for two days", "Nothing more is needed."}},
        {"78 678 10 10 re f 78 666 10 10 re f", plain},
        {"52 681 3 3 re f 52 669 3 3 re f", plain},
        {"82 681 m 83.5 680 l 85 684 l S 82 669 m 83.5 668 l 85 672 l S", plain},
    };
    // Level, and scanned two degrees askew, the shapes turned with the words.
    for (const char* turn : {"1 0 0 1 0 0", "0.99939 0.0349 -0.0349 0.99939 -20 10"}) {
        for (const auto& [markers, read] : cases) {
            ASSERT_TRUE(load({.pages = {{.drawing = std::string("q ") + turn + " cm " + lines + markers + " Q"}}}));
            EXPECT_EQ(texts(), read) << markers << ", turned " << turn;
        }
    }
}

TEST_F(PdfParagraphs, PartTheItemsOfAListThatReadsFromTheRight) {
    // Each item's further lines go on at the right margin of its text, left of its bullet.
    test::PrintedPdf pdf;
    const test::PrintedStyle style{.font = "DejaVu Sans", .size = 12};
    test::PrintedStyle hanging = style;
    hanging.indent = -10;
    double y = 72;
    y += pdf.text(72, y, 0, "רשימת הדברים שצריך לעשות:", style);
    for (const char* item : {"• לקנות לחם וחלב במכולת שליד הבית הישן שלנו", "• לשלם את החשבונות"})
        y += pdf.text(72, y, 160, item, hanging);
    pdf.text(72, y, 0, "וזה הכול להיום.", style);
    ASSERT_TRUE(ReaderFixture::load("list.pdf", pdf.bytes()));
    EXPECT_THAT(texts(), ElementsAre("רשימת הדברים שצריך לעשות:", "- לקנות לחם וחלב במכולת שליד הבית הישן שלנו",
                                     "- לשלם את החשבונות", "וזה הכול להיום."));
}

TEST_F(PdfParagraphs, JoinWordsCutAtTheEndOfALineWithoutTheHyphenThatCutThem) {
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"it was burn-", "ing brightly"}, "it was burning brightly"},
        // A hyphen of the word's own, as the document writes it elsewhere.
        {{"a well-known tale", "of the well-", "known keeper"}, "a well-known tale of the well-known keeper"},
        // A soft hyphen, and a hyphen of another kind, each put there by the producer.
        {{"das Dampf\u00AD", "schiff"}, "das Dampfschiff"},
        {{"a hyphen\u2010", "ated word"}, "a hyphenated word"},
        // A name or a compound that goes on with a capital keeps its hyphen, but for one that the document writes
        // whole and never with it.
        {{"Miss Smith-", "Jones came"}, "Miss Smith-Jones came"},
        {{"all the non-", "English words"}, "all the non-English words"},
        {{"JavaScript or Java-", "Script"}, "JavaScript or JavaScript"},
        // So does one after a single letter.
        {{"an X-", "ray of the chest"}, "an X-ray of the chest"},
        {{"an email, or an e-", "mail"}, "an email, or an email"},
        // Not a word that goes on: a number, a dash, a sign alone.
        {{"from 1990-", "onwards"}, "from 1990- onwards"},
        {{"a pause–", "then more"}, "a pause- then more"},
        {{"and so -", "on"}, "and so - on"},
    };
    for (const auto& [lines, text] : cases) {
        ASSERT_TRUE(load({.pages = {pageOfLines(lines)}}));
        EXPECT_THAT(texts(), ElementsAre(text));
    }
}

/// A paragraph goes on over a page's end where the page's text ends in a word cut after a hyphen and the next page's
/// goes on with it in lower case: one text, the word whole. The pages' numbers under their text, as a book prints them,
/// are texts of their own, outside it, even on a page of so few lines that nothing else parts them.
TEST_F(PdfParagraphs, ContinueAParagraphWhoseWordIsCutAtAPagesEnd) {
    const struct {
        std::vector<std::vector<std::string>> pages;
        std::vector<std::string> read;
        std::vector<std::string> numbered;
    } cases[] = {
        {{{"the keeper kept every-"}, {"thing he saw", "and more"}},
         {"the keeper kept everything he saw and more"},
         {"the keeper kept everything he saw and more", "1", "2"}},
        {{{"the keeper kept every-"}, {"thing."}, {"Then"}},
         {"the keeper kept everything.", "Then"},
         {"the keeper kept everything.", "1", "2", "Then", "3"}},
        // A hyphen of the word's own, as the document writes it elsewhere.
        {{{"a well-known tale of the well-"}, {"known keeper"}},
         {"a well-known tale of the well-known keeper"},
         {"a well-known tale of the well-known keeper", "1", "2"}},
        // No word that goes on, and no full line before the next page's margin.
        {{{"in the year 1990-"}, {"on the boat"}},
         {"in the year 1990-", "on the boat"},
         {"in the year 1990-", "1", "on the boat", "2"}},
        {{{"as they were-"}, {"Then"}}, {"as they were-", "Then"}, {"as they were-", "1", "Then", "2"}},
        // A page of one word, which both ends a word cut on the page before and is cut itself: the paragraph runs on
        // over three pages, and the page between holds none of its own but its number.
        {{{"the keeper kept every-"}, {"every-"}, {"thing he saw"}},
         {"the keeper kept everyeverything he saw"},
         {"the keeper kept everyeverything he saw", "1", "2", "3"}},
    };
    for (const auto& [pages, read, numbered] : cases) {
        test::Pdf pdf;
        for (const std::vector<std::string>& lines : pages)
            pdf.pages.push_back(pageOfLines(lines));
        ASSERT_TRUE(load(pdf));
        EXPECT_EQ(texts(), read);
        for (std::size_t page = 0; page < pdf.pages.size(); ++page)
            pdf.pages[page].lines.push_back({300, 750, std::to_string(page + 1)});
        ASSERT_TRUE(load(pdf));
        EXPECT_EQ(texts(), numbered);
    }
    // On pages that the file turns as well.
    test::Pdf turned{.pages = {pageOfLines({"the keeper kept every-"}), pageOfLines({"thing he saw", "and more"})}};
    for (test::Pdf::Page& page : turned.pages)
        page.entries = "/Rotate 90";
    ASSERT_TRUE(load(turned));
    EXPECT_THAT(texts(), ElementsAre("the keeper kept everything he saw and more"));

    // The cut word's highlight lights both its parts, on either page.
    ASSERT_TRUE(load({.pages = {pageOfLines({"the keeper kept every-"}), pageOfLines({"thing he saw"})}}));
    const std::string& paragraph = Conductor::instance().document()->textIndex[0]->id();
    const auto place = pdf().getBoxIdAt(paragraph, 18);
    ASSERT_TRUE(place);
    EXPECT_EQ(place->boxId + "#" + place->viewOffset + "#" + place->continuation, "b1#168#204#b2#72#102");
    EXPECT_EQ(pdf().getBoxIdAt(paragraph, 28)->boxId, "b2");
}

/// A paragraph goes on over a page's end as it does from one column to the next: where the last line of the page's
/// text is full, and the next page's text begins at its margin. The pages' numbers and a running head that names its
/// page stay texts of their own, outside its sentence.
TEST_F(PdfParagraphs, ContinueAParagraphFromAFullLineAtAPagesEnd) {
    const std::vector<std::string> full(7, "a full line of text here");
    const std::vector<std::string> next = {"goes on at its margin", "and ends here."};
    std::string whole;
    for (const std::string& line : full)
        whole += line + ' ';
    whole += "goes on at its margin and ends here.";
    const auto pages = [&](std::vector<std::string> first, double indent) {
        test::Pdf pdf{.pages = {pageOfLines(first), pageOfLines(next)}};
        pdf.pages[1].lines[0].x += indent;
        return pdf;
    };
    std::vector<std::string> shortened = full;
    shortened.back() = "a short line";
    ASSERT_TRUE(load(pages(full, 0)));
    EXPECT_THAT(texts(), ElementsAre(whole));
    // The next page's first line indented, or the page's last one short, begins or ends a paragraph.
    ASSERT_TRUE(load(pages(full, 18)));
    EXPECT_EQ(texts().size(), 2u);
    ASSERT_TRUE(load(pages(shortened, 0)));
    EXPECT_EQ(texts().size(), 2u);
    // But a last line that ends short only because the next page's first word would not have fitted in its room.
    shortened.back() = "a full line of text";
    test::Pdf longWord{.pages = {pageOfLines(shortened), pageOfLines({"incomprehensibly long", "words end it."})}};
    ASSERT_TRUE(load(longWord));
    std::string runOn;
    for (const std::string& line : shortened)
        runOn += line + ' ';
    EXPECT_THAT(texts(), ElementsAre(runOn + "incomprehensibly long words end it."));
    // The room reaches as far as the longest of the lines above, though the few nearest end short, as a formula's may.
    std::vector<std::string> formula = full;
    formula[4] = "a short one";
    formula[5] = "short two";
    formula.back() = "short end.";
    test::Pdf underShortLines{.pages = {pageOfLines(formula), pageOfLines({"Lemma two", "follows here."})}};
    ASSERT_TRUE(load(underShortLines));
    EXPECT_EQ(texts().back(), "Lemma two follows here.");
    // The paragraph's last line alone atop the next page, over the indented first line of the next paragraph.
    test::Pdf ending = pages(full, 0);
    ending.pages[1] = pageOfLines({"ends here.", "The next one begins", "at the margin of all", "the lines of the page",
                                   "that follow it, as far", "as its very end."});
    ending.pages[1].lines[1].x += 18;
    ASSERT_TRUE(load(ending));
    EXPECT_THAT(texts(),
                ElementsAre(whole.substr(0, whole.find("goes on")) + "ends here.",
                            "The next one begins at the margin of all the lines of the page that follow it, as "
                            "far as its very end."));

    // A line of the text that ends with the page's number is no running head: it stands no further from the text.
    test::Pdf numbered = pages(full, 0);
    numbered.pages[1].lines.insert(numbered.pages[1].lines.begin(), {72, 88, "and read all of part 2"});
    ASSERT_TRUE(load(numbered));
    EXPECT_THAT(texts(), ElementsAre(whole.substr(0, whole.find("goes on")) +
                                     "and read all of part 2 goes on at its margin and ends here."));

    // Nor is the heading of each chapter, set larger, which its page begins with: the chapter before ends there.
    test::Pdf chapters = pages(full, 0);
    chapters.pages[0].drawing = " BT/F 16 Tf 72 712 Td(Chapter 1)Tj ET";
    chapters.pages[1].drawing = " BT/F 16 Tf 72 712 Td(Chapter 2)Tj ET";
    ASSERT_TRUE(load(chapters));
    EXPECT_THAT(texts(), ElementsAre("Chapter 1", whole.substr(0, whole.find(" goes on")), "Chapter 2",
                                     "goes on at its margin and ends here."));

    test::Pdf furnished = pages(full, 0);
    furnished.pages[0].lines.push_back({300, 750, "1"});
    furnished.pages[1].lines.insert(furnished.pages[1].lines.begin(), {72, 70, "2 THE KEEPER"});
    furnished.pages[1].lines.push_back({300, 750, "2"});
    ASSERT_TRUE(load(furnished));
    EXPECT_THAT(texts(), ElementsAre(whole, "1", "2 THE KEEPER", "2"));
}

TEST_F(PdfParagraphs, KeepAHyphenAtALinesEndWhereTheDocumentsLanguageWouldNotBreakTheWord) {
    const struct {
        const char* catalog;
        std::vector<std::string> lines;
        const char* text;
    } cases[] = {
        {"/Lang(en-US)", {"it was burn-", "ing brightly"}, "it was burning brightly"},
        {"/Lang(en-GB)", {"as we re-", "enter the hall"}, "as we re-enter the hall"},
        {"/Lang(en-US)", {"the co-", "chairs and the well-", "known"}, "the co-chairs and the wellknown"},
        // The document's own writing tells where its language's patterns would break.
        {"/Lang(en-US)",
         {"a well-known tale of the well-", "known keeper"},
         "a well-known tale of the well-known keeper"},
        // Before two letters, nearer the end than English breaks: where the patterns would break there, or the
        // document writes the word whole, the line's hyphen; else the word's own.
        {"/Lang(en-US)", {"he record-", "ed it"}, "he recorded it"},
        {"/Lang(en-US)", {"he paint-", "ed it and painted more"}, "he painted it and painted more"},
        {"/Lang(en-US)", {"the lean-", "to stood"}, "the lean-to stood"},
        {"/Lang(en-US)", {"the lean-", "to stood, and the leanto"}, "the leanto stood, and the leanto"},
        // A soft hyphen is always the line's.
        {"/Lang(en-US)", {"as we re\u00AD", "enter the hall"}, "as we reenter the hall"},
        // Without a language, or without its dictionary, the document alone tells.
        {"", {"as we re-", "enter the hall"}, "as we reenter the hall"},
        {"/Lang(fr-FR)", {"as we re-", "enter the hall"}, "as we reenter the hall"},
        {"/Lang<FEFF0065006E>", {"as we re-", "enter the hall"}, "as we re-enter the hall"},
    };
    for (const auto& [catalog, lines, text] : cases) {
        ASSERT_TRUE(load({.pages = {pageOfLines(lines)}, .entries = catalog}));
        EXPECT_THAT(texts(), ElementsAre(text)) << catalog;
    }
}

/// WeasyPrint breaks words two letters from their end ("record-ed", "quick-ly"), which English patterns allow only
/// with their limits lowered, and some compounds at their own hyphens, which the document writes elsewhere.
TEST_F(PdfParagraphs, ReadWordsThatAProducerCutsBeforeATwoLetterTailWhole) {
    if (!platform::HyphenationDictionary::fileFor("en", systemDictionaries_)) {
        GTEST_SKIP() << "the system has no hyphenation dictionary of English";
    }
    platform::HyphenationDictionary::folder() = systemDictionaries_;
    const std::filesystem::path source = test::sourceFolder() / "tests/engine/office/pdf/hyphen-weasyprint.html";
    ASSERT_TRUE(
        ReaderFixture::load("hyphen-weasyprint.pdf", test::readFile(source.parent_path() / "hyphen-weasyprint.pdf")));
    // A page's end parts a paragraph.
    const auto all = [](const Words& paragraphs) {
        std::vector<std::string> words;
        for (const std::vector<std::string>& paragraph : paragraphs)
            words.insert(words.end(), paragraph.begin(), paragraph.end());
        return words;
    };
    EXPECT_EQ(all(wordsOf(texts())), all(wordsOf(paragraphsOf(source))));
}

TEST_F(PdfParagraphs, LightBothPartsOfACutWordAndLeadTapsOnEitherToItsStart) {
    ASSERT_TRUE(load({.pages = {pageOfLines({"the keeper kept every-", "thing he saw"})}}));
    std::map<std::string, std::string> sent;
    static auto* latest = &sent;
    ust_reader_renderer_setOnLoadResource([](const char*) {});
    ust_reader_renderer_setOnEvalJS([](unsigned count, const char** texts, void (*)(const char*)) {
        (*latest)[texts[0]] = count > 1 ? texts[1] : "";
    });
    ust_reader_textSettings_setLayout(layout_PDF, false, "");
    const auto command = [](std::vector<const char*> texts) {
        return ust_reader_js_execute(static_cast<int>(texts.size()), texts.data(), [](const char*) {});
    };
    command({"ust_documentReady"});

    // "every-" stands from 72 + 16 * 6 to 72 + 22 * 6, "thing" from 72 to 102.
    for (const char* tap : {"170:100", "80:112"}) {
        ASSERT_TRUE(command({"navigateId", tap[0] == '1' ? "b1" : "b2", "par_0", tap}));
        EXPECT_STREQ(ust_reader_currenttext_getWord(), "everything") << tap;
        EXPECT_EQ(sent["highlightId_fragment"], "b1#168#204#b2#72#102") << tap;
    }
    ASSERT_TRUE(command({"navigateId", "b2", "par_0", "130:112"}));
    EXPECT_STREQ(ust_reader_currenttext_getWord(), "saw");
    EXPECT_EQ(sent["highlightId_fragment"], "b2#126#144");
}

TEST_F(PdfParagraphs, HeadAFileWithoutOutlineByItsFirstLineOrItsFirstPagesLabel) {
    ASSERT_TRUE(load({.pages = {pageOfLines({"A first line of many words", "and a second one"})}}));
    EXPECT_THAT(headings(), ElementsAre("1:A first line of many words"));
    // Small print, whose lines lie closer together than the lines of a box may.
    ASSERT_TRUE(ReaderFixture::load(
        "small.pdf", test::readFile(test::sourceFolder() / "tests/engine/office/pdf/para-latex-small.pdf")));
    EXPECT_THAT(headings(), ElementsAre("1:The lighthouse keeper kept a notebook of everything that passed the "
                                        "headland: the colour of the water at"));

    ASSERT_TRUE(load({.pages = {{.drawing = "0 0 1 rg 100 592 100 100 re f"}, pageOfLines({"Text"})},
                      .entries = "/PageLabels<</Nums[0<</S/r>>]>>"}));
    EXPECT_THAT(headings(), ElementsAre("1:Page i"));
    ASSERT_TRUE(ust_reader_headings_navigateTo(0));
    EXPECT_STREQ(ust_reader_headings_getText(ust_reader_headings_getCurrent()), "Page i");
}

TEST_F(PdfParagraphs, TellAFileWhoseEndIsCutOffAsDamaged) {
    std::string bytes = test::Pdf{.pages = {pageOfLines({"Whole"})}}.bytes();
    bytes.erase(bytes.rfind("%%EOF"));
    ASSERT_TRUE(ReaderFixture::load("cut.pdf", bytes));
    EXPECT_THAT(texts(), ElementsAre("Whole"));
    EXPECT_EQ(ust_reader_load_errors_getLatest(), Err_Damaged);
    EXPECT_THAT(loadErrors(), testing::Contains(HasSubstr("its end, which is cut off")));
}

TEST_F(PdfParagraphs, JudgeTheFirstLineOfAPageWithoutALineBeforeIt) {
    // Enough lines to judge their spacing, the first indented as a paragraph's first line is.
    test::Pdf::Page page = pageOfLines(std::vector<std::string>(8, "a line of the same length"));
    page.lines[0].x += 18;
    ASSERT_TRUE(load({.pages = {page}}));
    EXPECT_EQ(texts().size(), 1u);
}

TEST_F(PdfParagraphs, ReadEachNoteThatHangsAfterItsNumberAsAText) {
    // Drawn in the font of the pages at a size, from the left and the top.
    const auto at = [](int size, int x, int y, const std::string& text) {
        return " BT/F " + std::to_string(size) + " Tf " + std::to_string(x) + ' ' + std::to_string(792 - y) + " Td" +
               "(" + test::encoded(text) + ")Tj ET";
    };
    // Under the page's text, in smaller print, each note's text hangs after its number, set apart from it by more than
    // its spaces: its second line goes on with it, and the next number begins the next note. Over the text, the
    // running head after the page's number in small print is no note, and the head of a block under it reads with
    // its block.
    std::string drawing = at(8, 72, 48, "Notes of the lectures on topology.") + at(8, 72, 60, "8") +
                          at(8, 96, 60, "METRIC SPACES") + at(10, 72, 84, "Example 10");
    const char* block[] = {"Let X be the plane and d the greatest of the distances between",
                           "the coordinates of two of its points, which is a metric, and",
                           "it makes the usual topology of the plane, as the other does."};
    for (int line = 0; line < 3; ++line)
        drawing += at(10, 90, 96 + 12 * line, block[line]);
    const char* text[] = {"The river rose in the night and by morning the lower fields",
                          "were under water, and nobody had seen such a flood since the",
                          "winter of the great storm, when the bridge was carried away.",
                          "The miller said that the water would fall within three days,",
                          "as he had watched the river for forty years and knew it well."};
    for (int line = 0; line < 5; ++line)
        drawing += at(10, 72, 144 + 12 * line, text[line]);
    // Nor is a number set apart in the print of the page's text, under a line in larger print.
    drawing += at(12, 72, 172, "Prices at the market.") + at(10, 72, 186, "12") +
               at(10, 110, 186, "loaves were sold on the first day of the market, and") +
               at(10, 72, 198, "the rest of them on the second.");
    drawing += at(8, 72, 220, "1") + at(8, 90, 220, "The last flood of that size came in the spring of the year") +
               at(8, 90, 230, "1953.") + at(8, 72, 240, "2") + at(8, 90, 240, "He never lived anywhere else.");
    ASSERT_TRUE(load({.pages = {{.drawing = drawing}}}));
    EXPECT_THAT(texts(),
                ElementsAre(testing::EndsWith("8 METRIC SPACES"), testing::StartsWith("Example 10 Let X"),
                            testing::StartsWith("The river rose"), "Prices at the market.",
                            "12 loaves were sold on the first day of the market, and the rest of them on the second.",
                            "1 The last flood of that size came in the spring of the year 1953.",
                            "2 He never lived anywhere else."));

    // An office suite's notes in its own style for them, each number standing in the room that its text hangs after.
    const std::filesystem::path printed = test::sourceFolder() / "tests/engine/office/pdf/para-writer-notes.pdf";
    ASSERT_TRUE(ReaderFixture::load(printed.filename(), test::readFile(printed)));
    const std::vector<std::string> read = texts();
    ASSERT_EQ(read.size(), 6u) << testing::PrintToString(read);
    EXPECT_THAT(std::vector(read.begin() + 3, read.end()),
                ElementsAre("1 The last flood of that size came in the spring of 1953.",
                            "2 He was born there and never lived anywhere else.",
                            "3 The road was paved only in 1961."));
}

} // namespace
} // namespace ust
