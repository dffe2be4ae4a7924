#include "engine/support/reader_fixture.h"
#include "engine/support/source_words.h"
#include "foundation/utf8.h"
#include "office/pdf_page.h"
#include "platform/hyphenation_dictionary.h"
#include "support/folders.h"

#include <glib.h>
#include <unicode/ubrk.h>
#include <unicode/unorm2.h>
#include <unicode/utf16.h>
#include <unicode/utf8.h>
#include <ust/load.h>
#include <ust/search.h>

#include <array>
#include <fstream>
#include <map>
#include <ranges>
#include <sstream>
#include <tuple>

namespace ust {
namespace {

/// The texts read, one after the other, each followed by a space.
std::string joined(const std::vector<std::string>& texts) {
    std::string read;
    for (const std::string& text : texts)
        read += text + ' ';
    return read;
}

/// Words without the signs around them, folded as a reader would compare them.
std::vector<std::string> wordsOf(const std::string& text) {
    return test::wordsWithoutSigns(text, ".,:;!?\"'()");
}

/// The share of the source's words that are read in their order: the longest run of them, not necessarily
/// adjacent, that the reading holds in the same order.
double shareInOrder(const std::vector<std::string>& source, const std::vector<std::string>& read) {
    std::vector<std::size_t> previous(read.size() + 1);
    std::vector<std::size_t> current(read.size() + 1);
    for (const std::string& word : source) {
        for (std::size_t at = 0; at < read.size(); ++at)
            current[at + 1] = word == read[at] ? previous[at] + 1 : std::max(previous[at + 1], current[at]);
        std::swap(previous, current);
    }
    return source.empty() ? 1 : static_cast<double>(previous.back()) / static_cast<double>(source.size());
}

/// A text's grapheme clusters, each a space or the characters of one, sorted: clusters compare equal whatever the
/// order in which a file gives the marks within them.
std::vector<std::u32string> spacedClustersOf(const std::string& text) {
    UErrorCode status = U_ZERO_ERROR;
    UText* source = utext_openUTF8(nullptr, text.data(), std::ssize(text), &status);
    UBreakIterator* clusters = ubrk_open(UBRK_CHARACTER, "", nullptr, 0, &status);
    ubrk_setUText(clusters, source, &status);
    EXPECT_TRUE(U_SUCCESS(status));
    std::vector<std::u32string> read;
    for (std::int32_t start = ubrk_first(clusters), end = ubrk_next(clusters); end != UBRK_DONE;
         start = end, end = ubrk_next(clusters)) {
        std::u32string& cluster = read.emplace_back();
        for (std::int32_t at = start; at < end;) {
            UChar32 code = 0;
            U8_NEXT(text.data(), at, end, code);
            cluster += static_cast<char32_t>(code);
        }
        std::ranges::sort(cluster);
    }
    ubrk_close(clusters);
    utext_close(source);
    return read;
}

/// How a reading differs from its source in its spaces alone, where it holds the source's grapheme clusters in order:
/// the spaces that it reads where the source has none, each with the clusters around it, and how many of the source's
/// spaces it leaves out. A source's paragraph break may be read as one text; a text's end stands where the source's
/// does.
struct SpacesRead {
    std::vector<std::string> added;
    int missing = 0;
};

SpacesRead spacesRead(const std::string& source, const std::string& read) {
    const std::vector<std::u32string> from = spacedClustersOf(source);
    const std::vector<std::u32string> got = spacedClustersOf(read);
    const auto isSpace = [](const std::u32string& cluster) { return cluster == U" " || cluster == U"\n"; };
    const auto letters = [&](std::vector<std::u32string> clusters) {
        std::erase_if(clusters, isSpace);
        return clusters;
    };
    EXPECT_TRUE(letters(got) == letters(from));
    const auto around = [&](std::size_t at) {
        std::string text;
        for (std::size_t cluster = at > 4 ? at - 4 : 0; cluster < std::min(at + 5, got.size()); ++cluster) {
            for (const char32_t code : got[cluster])
                appendUtf8(text, code);
        }
        return text;
    };
    SpacesRead spaces;
    for (std::size_t s = 0, r = 0; s < from.size() && r < got.size();) {
        if (from[s] == got[r]) {
            ++s;
            ++r;
        } else if (isSpace(got[r])) {
            spaces.added.push_back(around(r++));
        } else {
            spaces.missing += from[s++] == U" " ? 1 : 0;
        }
    }
    return spaces;
}

/// The same where the file's text map may give the letters of a phrase in another order than the source writes them,
/// as XeLaTeX's of Khmer does: the runs between spaces or line breaks are compared by the characters they hold,
/// whatever their order. The runs read that part one of the source's, and how many of its spaces are left out.
SpacesRead phrasesRead(const std::string& source, const std::string& read) {
    const auto runsOf = [](const std::string& text) {
        std::vector<std::u32string> runs(1);
        for (std::int32_t at = 0; at < std::ssize(text);) {
            UChar32 code = 0;
            U8_NEXT(text.data(), at, std::ssize(text), code);
            if (code != ' ' && code != '\n')
                runs.back() += static_cast<char32_t>(code);
            else if (!runs.back().empty())
                runs.emplace_back();
        }
        if (runs.back().empty())
            runs.pop_back();
        return runs;
    };
    const std::vector<std::u32string> from = runsOf(source);
    const std::vector<std::u32string> got = runsOf(read);
    SpacesRead spaces;
    std::u32string written;
    std::u32string taken;
    for (std::size_t s = 0, r = 0; s < from.size() || r < got.size();) {
        if (written.size() <= taken.size() && s < from.size()) {
            spaces.missing += written.empty() ? 0 : 1;
            written += from[s++];
        } else if (r < got.size()) {
            if (!taken.empty()) {
                std::string text;
                for (const char32_t code : got[r])
                    appendUtf8(text, code);
                spaces.added.push_back(text);
            }
            taken += got[r++];
        } else {
            break;
        }
        if (written.size() == taken.size()) {
            std::ranges::sort(written);
            std::ranges::sort(taken);
            EXPECT_TRUE(written == taken) << "letters differ";
            if (written != taken)
                break;
            written.clear();
            taken.clear();
        }
    }
    EXPECT_TRUE(written.empty() && taken.empty()) << "letters differ";
    return spaces;
}

/// The grapheme clusters of a text, without its spaces: what a reader takes for its letters, each with its marks in
/// their canonical order.
std::vector<std::string> clustersOf(const std::string& text) {
    std::u16string given;
    for (std::int32_t at = 0; at < std::ssize(text);) {
        UChar32 code = 0;
        U8_NEXT(text.data(), at, std::ssize(text), code);
        if (code == ' ' || code == '\n')
            continue;
        UChar pair[2];
        std::int32_t length = 0;
        U16_APPEND_UNSAFE(pair, length, code < 0 ? 0xFFFD : code);
        given.append(pair, pair + length);
    }
    UErrorCode status = U_ZERO_ERROR;
    std::u16string units(given.size() * 3, u'\0');
    units.resize(static_cast<std::size_t>(unorm2_normalize(unorm2_getNFCInstance(&status), given.data(),
                                                           static_cast<std::int32_t>(given.size()), units.data(),
                                                           static_cast<std::int32_t>(units.size()), &status)));
    UBreakIterator* clusters =
        ubrk_open(UBRK_CHARACTER, "", units.data(), static_cast<std::int32_t>(units.size()), &status);
    std::vector<std::string> found;
    for (std::int32_t start = ubrk_first(clusters), end = ubrk_next(clusters); end != UBRK_DONE;
         start = end, end = ubrk_next(clusters)) {
        std::string cluster;
        for (std::int32_t at = start; at < end;) {
            UChar32 code = 0;
            U16_NEXT(units.data(), at, end, code);
            char bytes[4];
            std::int32_t length = 0;
            U8_APPEND_UNSAFE(bytes, length, code);
            cluster.append(bytes, static_cast<std::size_t>(length));
        }
        found.push_back(std::move(cluster));
    }
    ubrk_close(clusters);
    return found;
}

/// The clusters of each text, as `clustersOf` gives them.
std::vector<std::vector<std::string>> clustersOfEach(const std::vector<std::string>& texts) {
    std::vector<std::vector<std::string>> each;
    for (const std::string& text : texts)
        each.push_back(clustersOf(text));
    return each;
}

/// The text with each of its letters that `letter` names written as it gives them: pdfTeX gives the letters of a
/// formula as plain ones, LuaTeX and XeTeX as Unicode's letters of mathematics.
std::string withLetters(std::string_view text, const std::map<char, std::string>& letter) {
    std::string made;
    for (const char sign : text)
        made += letter.contains(sign) ? letter.at(sign) : std::string(1, sign);
    return made;
}

std::size_t countOf(const std::string& text, const std::string& word) {
    std::size_t count = 0;
    for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1))
        ++count;
    return count;
}

class PdfProducers : public test::ReaderFixture {
protected:
    PdfProducers() { ust_reader_load_set_pdf_password(""); }

    /// Each file beside the text that it was made from.
    static std::filesystem::path fixture(const std::string& name) {
        return test::sourceFolder() / "tests/engine/office/pdf" / name;
    }

    /// Reads the file, whose texts are to be these, grapheme cluster for grapheme cluster.
    void readsAs(const std::string& file, const std::vector<std::string>& expected) {
        ASSERT_TRUE(load(file, test::readFile(fixture(file)))) << file;
        EXPECT_EQ(clustersOfEach(texts()), clustersOfEach(expected)) << file << ": " << testing::PrintToString(texts());
    }

    /// Every text read, each after a space but the first.
    static std::string textsRead() {
        std::string read;
        for (const std::string& text : texts())
            read += (read.empty() ? "" : " ") + text;
        return read;
    }

    /// Every text read, without its spaces: what a formula's words read as, whatever gaps its glyphs stand apart by.
    static std::vector<std::string> spacelessTexts() {
        std::vector<std::string> read = texts();
        for (std::string& text : read)
            std::erase(text, ' ');
        return read;
    }

    /// The text that a file was made from, its paragraphs parted by spaces as the texts read are.
    static std::string paragraphsOf(const std::string& name) {
        std::string text = test::readFile(fixture(name));
        while (text.ends_with('\n'))
            text.pop_back();
        std::ranges::replace(text, '\n', ' ');
        return text;
    }

    /// The words of a text, or of a groff document without its requests. A kashida typed in the text is heard as
    /// nothing, and a search finds its word without it.
    static std::vector<std::string> sourceWords(const std::string& name) {
        std::istringstream lines(test::readFile(fixture(name)));
        std::string text;
        for (std::string line; std::getline(lines, line);) {
            if (!name.ends_with(".ms") || !line.starts_with('.'))
                text += line + '\n';
        }
        constexpr std::string_view kashida = "\u0640";
        for (std::size_t at; (at = text.find(kashida)) != std::string::npos;)
            text.erase(at, kashida.size());
        return wordsOf(text);
    }

    /// Reads the file, each of whose texts must hold the grapheme clusters of the source's paragraphs that it reads,
    /// whole and in order, and its texts all of them.
    void expectParagraphsAsWritten(const std::string& name, const std::string& source) {
        const std::string pdf = name + ".pdf";
        EXPECT_TRUE(load(pdf, test::readFile(fixture(pdf)))) << name;
        // Each text as the clusters of the source's paragraphs that it holds, whole.
        std::istringstream lines(test::readFile(fixture(source)));
        std::vector<std::string> paragraphs;
        for (std::string line; std::getline(lines, line);)
            paragraphs.push_back(line);
        std::vector<std::string> read;
        std::size_t paragraph = 0;
        for (const std::string& text : texts()) {
            const std::vector<std::string> clusters = clustersOf(text);
            std::vector<std::string> whole;
            std::string held;
            while (paragraph < paragraphs.size() && whole.size() < clusters.size()) {
                const std::vector<std::string> next = clustersOf(paragraphs[paragraph]);
                whole.insert(whole.end(), next.begin(), next.end());
                held += (held.empty() ? "" : " ") + paragraphs[paragraph++];
            }
            EXPECT_EQ(clusters, whole) << name << ": " << text;
            read.push_back(held);
        }
        EXPECT_EQ(paragraph, paragraphs.size()) << name;
        EXPECT_EQ(read, paragraphs) << name;
    }

    /// As above, and with every space of the source where it stood, none added.
    void expectWrittenWithItsSpaces(const std::string& name, const std::string& source) {
        expectParagraphsAsWritten(name, source);
        const SpacesRead spaces = spacesRead(paragraphsOf(source), textsRead());
        EXPECT_THAT(spaces.added, testing::IsEmpty()) << name;
        EXPECT_EQ(spaces.missing, 0) << name;
    }

    std::vector<std::string> read(const std::string& name) {
        EXPECT_TRUE(load(name + ".pdf", test::readFile(fixture(name + ".pdf")))) << name;
        std::string all;
        for (const std::string& text : texts())
            all += text + ' ';
        return wordsOf(all);
    }
};

/// Files that an office suite and Pango made, each read as the text it was made from, in order, every word once.
TEST_F(PdfProducers, ReadEachFileAsTheTextItWasMadeFrom) {
    const std::pair<const char*, double> files[] = {
        // A heading with a shadow, which draws each word twice; a heading whose letters are spaced out.
        {"lines-shadow-spaced", 1},
        // Words that TeX draws twice from one place, in sizes up to a twelfth apart, as a shadow drawn larger is.
        {"lines-latex-redrawn-sizes", 1},
        // Headings whose letters are spaced out, some so widely that a word stands alone on its line.
        {"lines-spaced-capitals", 1},
        // Justified Arabic, whose words are stretched by kashida drawn within them.
        {"lines-arabic-justified", 0.97},
        // The same in a font whose lam-alef is two glyphs, the alef without a width, drawn by a space.
        {"lines-arabic-naskh", 1},
        // In Naskh on a narrower page, where the kashida's glyph, which the file's text map leaves out, comes to a code
        // that a Latin encoding would read as "#".
        {"lines-arabic-kashida", 1},
        // A kashida typed in the text, which the text map gives as U+0640, stretching two words.
        {"lines-pango-arabic-tatweel", 1},
        // Hebrew and Arabic paragraphs whose lines begin with English words, and hold Latin words with numbers.
        {"lines-hebrew-latin", 1},
        // Arabic set by Pango in a font that draws the alef of a lam-alef as a glyph of its own, without a width.
        {"lines-pango-arabic", 1},
        // A Hebrew paragraph set from the right by Pango, whose second line begins with English words.
        {"lines-pango-hebrew", 1},
        // An English sentence with a Hebrew word between Hebrew and Arabic ones, all set flush right by Pango: a line
        // that ends with a stop after a Latin word reads from the left.
        {"lines-pango-mixed-right", 1},
        // The same sentence broken after its Hebrew word, where the lines of the Hebrew paragraphs end, as Pango sets
        // it when it sets every paragraph from the left; and when it sets every paragraph from the right, the
        // sentence's stop at its left end.
        {"lines-pango-wrapped-from-the-left", 1},
        {"lines-pango-wrapped-from-the-right", 1},
        // Justified Hindi, whose vowel signs the file draws away from the pen.
        {"lines-hindi", 1},
        // Pointed Hebrew and Arabic with its vowel signs, each mark drawn before the letter that it stands over and
        // given by Poppler with the letter before it; some Arabic marks stand below the line, one drawn first on it.
        {"lines-hebrew-pointed", 1},
        {"lines-arabic-harakat", 1},
        // Arabic with its vowel signs set by LuaLaTeX, each mark drawn after its letter, some over a narrow lam.
        {"lines-lualatex-harakat", 1},
        // Pointed Hebrew and Arabic set by XeLaTeX, which moves the pen back to draw a mark over the letter before.
        {"lines-xelatex-pointed", 1},
    };
    for (const auto& [name, share] : files) {
        const std::vector<std::string> source = sourceWords(std::string(name) + ".txt");
        const std::vector<std::string> words = read(name);
        EXPECT_GE(shareInOrder(source, words), share) << name << ": " << testing::PrintToString(words);
        EXPECT_LE(words.size(), source.size() * 1.02) << name;
    }
}

/// Chinese, Japanese and Thai, justified or not, which an office suite and XeLaTeX break between two letters at the
/// ends of lines: each line goes on with the next without a space, nor is a letter spaced out by justification parted
/// from the next, so that a word over two lines is found whole. Thai parts its phrases with spaces, which XeLaTeX, and
/// the office suite on a justified line, break their lines at without drawing them: the one that falls at a line's end
/// is lost, as nothing tells it from a break between two words, but after the mark that repeats a word, "ๆ", which
/// Thai's spelling sets a space after, where the text never writes it straight before a letter; at the end of a ragged
/// line the office suite draws it.
/// Paragraphs of a line, most of them as long as the line is, each stand apart from the next by the space after them
/// alone, where most of the page's gaps are between paragraphs. A ragged line of Thai, which breaks only where a word
/// ends, ends short where the next line's first word would not have fitted, and goes on with its paragraph.
TEST_F(PdfProducers, ReadScriptsWrittenWithoutSpacesWithoutSpacesBetweenTheirLetters) {
    const struct {
        const char* script;
        std::vector<std::string> words;
        /// Of the office suite's file and XeLaTeX's.
        std::array<int, 2> spacesAtLineEnds;
        /// The text, where it is not the script's own.
        const char* text = nullptr;
    } scripts[] = {
        {"chinese", {"保持", "批评", "他们"}, {0, 0}},
        {"japanese", {"読み上げソフト", "保たなければならない"}, {0, 0}},
        {"thai", {"มองเห็น", "สามารถ", "ไม่มีการเว้นวรรค"}, {1, 0}},
        {"chinese-lines", {"灯塔", "防波堤", "改正过来"}, {0, 0}},
        {"japanese-lines", {"読み上げソフト", "防波堤", "直したい"}, {0, 0}},
        // Justified, with Latin words and numbers among the letters; Thai also set ragged.
        {"chinese-library", {"续借手续", "NVDA和Orca", "2000多本", "DAISY格式"}, {0, 0}},
        {"japanese-library", {"読み上げソフト", "12冊", "PDFやEPUB"}, {0, 0}},
        {"thai-library", {"โปรแกรมอ่านหน้าจอ", "หนังสือพิมพ์"}, {1, 0}},
        {"thai-library-ragged", {"โปรแกรมอ่านหน้าจอ", "หนังสือพิมพ์"}, {0, 1}, "thai-library"},
    };
    for (const auto& [script, words, spacesAtLineEnds, text] : scripts) {
        std::string source = test::readFile(fixture("spaceless-" + std::string(text ? text : script) + ".txt"));
        while (source.ends_with('\n'))
            source.pop_back();
        for (const std::size_t producer : {0, 1}) {
            const std::string name = "spaceless-" + std::string(script) + (producer == 0 ? "-writer" : "-xelatex");
            EXPECT_TRUE(load(name + ".pdf", test::readFile(fixture(name + ".pdf")))) << name;
            std::string read;
            for (const std::string& text : texts())
                read += (read.empty() ? "" : "\n") + text;
            // The page's number, a text of its own or at the end of the last.
            if (read.ends_with(" 1") || read.ends_with("\n1"))
                read.resize(read.size() - 2);
            const SpacesRead spaces = spacesRead(source, read);
            EXPECT_THAT(spaces.added, testing::IsEmpty()) << name;
            EXPECT_EQ(spaces.missing, spacesAtLineEnds[producer]) << name;
            // Each paragraph a text, parted by the space after it alone.
            EXPECT_EQ(std::ranges::count(read, '\n'), std::ranges::count(source, '\n')) << name;
            for (const std::string& word : words)
                EXPECT_EQ(countOf(read, word), countOf(source, word)) << name << ": " << word;
        }
    }
}

/// Thai marks the end of no sentence. LuaLaTeX, which breaks its lines only at the spaces between phrases, ends a
/// paragraph in a letter on a short line, under which the next paragraph's first line is indented, as a head stands
/// over the block that it heads: each of those first lines begins a text. Nothing tells its paragraphs of one line
/// that each run off the page at the same indent, nor its lines broken short at a space within a paragraph; LuaLaTeX
/// gives no space at such a line's end, and the phrases on either side of it are not read run together.
TEST_F(PdfProducers, BeginAThaiParagraphUnderTheShortLastLineOfTheOneBefore) {
    ASSERT_TRUE(load("thai.pdf", test::readFile(fixture("spaceless-thai-lualatex.pdf"))));
    std::vector<std::string> paragraphs;
    std::istringstream source(test::readFile(fixture("spaceless-thai.txt")));
    for (std::string line; std::getline(source, line);)
        paragraphs.push_back(line);
    const std::vector<std::string> read = texts();
    for (const std::size_t paragraph : {3, 4, 6}) {
        const std::string phrase = paragraphs[paragraph].substr(0, paragraphs[paragraph].find(' '));
        EXPECT_TRUE(std::ranges::any_of(read, [&](const std::string& text) { return text.starts_with(phrase); }))
            << paragraph + 1 << ": " << testing::PrintToString(read);
    }
    EXPECT_TRUE(std::ranges::none_of(read, [](const std::string& text) {
        return text.find("ตำราเรียนนวนิยาย") != std::string::npos;
    })) << testing::PrintToString(read);
}

/// pdfLaTeX in the T1 encoding draws its ligatures, quotes and dashes from glyphs below the space: where it draws the
/// font from bitmaps it names each glyph by its code alone and gives no text map, and in Latin Modern the map gives
/// them. Either way each reads as its letters, at a word's start, within it and at its end, and no word loses them.
TEST_F(PdfProducers, ReadTheLigaturesOfTexsT1EncodingAsTheirLetters) {
    const std::vector<std::string> source = {
        "Fine flowers fill the office of the staff. A baffled chef waffled on an official affluent sci-fi riff, and "
        "\"fluffy\" buffers shuffled - twice - off.",
        "Efficient offers find the first flat fjord."};
    for (const char* file : {"ligatures-latex-t1.pdf", "ligatures-latex-t1-lmodern.pdf", "ligatures-dvipdfmx-t1.pdf"}) {
        ASSERT_TRUE(load(file, test::readFile(fixture(file))));
        EXPECT_EQ(texts(), source) << file;
    }
}

/// pdfLaTeX's font of big symbols gives its delimiters of every size and its operators in a line of text and displayed
/// no text, nor does its file's text map: each reads as the sign that its glyph's name tells, in running text and in a
/// display, and of the pieces stacked into a tall bracket its top alone reads as the bracket.
TEST_F(PdfProducers, ReadTexsBigDelimitersAndOperatorsAsTheirSigns) {
    ASSERT_TRUE(load("delimiters-latex-big.pdf", test::readFile(fixture("delimiters-latex-big.pdf"))));
    std::string read;
    for (const std::string& text : texts())
        read += text;
    EXPECT_EQ(
        clustersOf(read),
        clustersOf("The composite reads f(g(x)) and the interval [a, b] is closed. The set {x|x>0} holds the pair "
                   "⟨u, v⟩ and the floor ⌊t⌋ of a number. A sum ∑k=1nk and an integral "
                   "∫01xdx stand in the sentence. The mean is (1n∑i=1nxi)+√ab=∫01h(t)dt+"
                   "∮Cω of the samples, and the union ⋃i=1mAi⊆⨁j=1mVj ends the text. A column "
                   "v=(abcd) stands in tall brackets."))
        << testing::PrintToString(texts());
    // A text map that gives them text wins over their names.
    ASSERT_TRUE(load("delimiters-latex-big-mapped.pdf", test::readFile(fixture("delimiters-latex-big-mapped.pdf"))));
    EXPECT_EQ(texts(), std::vector<std::string>{"The map names f \u2985 g(x) \u2986 and \u2A0A k=1 n k as it will, and "
                                                "leaves [ a, b ] to the names."});
}

/// TeX draws no space in a formula: it sets a thick space around a relation and a medium one around a binary
/// operator, narrower than the text's word space. Each reads as a space, in a sentence and in a display, whose line
/// holds no gap between letters to measure them by, also beside a negated relation that pdfTeX lays its slash over
/// and the dot that its text map gives for a product;
/// but none comes into a number, between a letter and its script or inside a function's name.
TEST_F(PdfProducers, ReadTheSpacesOfTexsFormulasAroundTheirRelationsAndOperators) {
    const struct {
        const char* file;
        std::vector<std::string> texts;
    } files[] = {
        {"formula-spaces-latex.pdf",
         {"In a sentence a \u2270 b and x = y + 1 keep their spaces, as sin x \u2260 2 does.",
          "The line x = a \u00B7 b \u00B7 c is displayed, and so is a \u2270 b and f (x1) \u2264 2n \u2212 3 \u00B7 "
          "10 \u22122 with its scripts and numbers whole, and sin x + log y = max k ak ends the text."}},
        {"formula-spaces-lualatex.pdf",
         {"In a sentence 𝑎 \u2270 𝑏 and 𝑥 = 𝑦 + 1 keep their spaces, as sin 𝑥 \u2260 2 does.",
          "The line 𝑥 = 𝑎 \u22C5 𝑏 \u22C5 𝑐 is displayed, and so is 𝑎 \u2270 𝑏 and 𝑓(𝑥1) \u2264 2𝑛 \u2212 3 \u22C5 "
          "10\u22122 with its scripts and numbers whole, and sin 𝑥 + log 𝑦 = max 𝑘 𝑎𝑘 ends the text."}},
    };
    for (const auto& [file, expected] : files) {
        ASSERT_TRUE(load(file, test::readFile(fixture(file))));
        EXPECT_EQ(texts(), expected) << file;
    }
    // A display of negated relations, two formulas a quad apart, and one whose relation pdfTeX overlays with a slash.
    ASSERT_TRUE(load("relations-latex-negated.pdf", test::readFile(fixture("relations-latex-negated.pdf"))));
    EXPECT_THAT(texts(), testing::ElementsAre(testing::HasSubstr("and a \u2270 b is false."), "V1 \u2260 V2",
                                              "p \u2209 Q q \u2209 R", "S \u2284 T c \u2270 d u \u2260 v"));
    // A display whose exponent stands off its letter by the letter's slant.
    ASSERT_TRUE(load("para-latex-head-formula.pdf", test::readFile(fixture("para-latex-head-formula.pdf"))));
    EXPECT_THAT(texts(), testing::Contains(testing::HasSubstr("\u2192 T2 = "))) << testing::PrintToString(texts());
}

/// A bar that a formula draws over a letter or a run of them, a rule with no text, reads as a combining overline after
/// each character under it, in every producer; the bar of a fraction and that of a root beside such a bar read as
/// they did, and an accent that XeTeX and LuaTeX draw before the letter under it reads after that letter, as does a bar
/// that a browser draws as a glyph before the letters under it. Rules that are no formula's bars stand over letters
/// too, and read as nothing.
TEST_F(PdfProducers, ReadABarOverLettersWithThem) {
    // U+0305 is the combining overline, U+0304 the combining macron.
    const std::vector<std::string> plain = {"is A\u0305,",
                                            "f (A\u0305) \u2286 f\u0305 (\u0305A\u0305)\u0305",
                                            "written A\u0305B\u0305,",
                                            "is x\u0304.",
                                            "z\u0305 = a/b + 1/cd",
                                            "\u221A 2 < w\u0305"};
    const std::vector<std::string> unicode = {"is 𝐴\u0305,",
                                              "𝑓(𝐴\u0305) \u2286 𝑓\u0305(\u0305𝐴\u0305)\u0305",
                                              "written 𝐴\u0305𝐵\u0305,",
                                              "is 𝑥\u0304.",
                                              "𝑧\u0305 = 𝑎/𝑏 + 1/𝑐𝑑",
                                              "\u221A 2 < 𝑤\u0305"};
    const std::vector<std::string> writer = {"is A\u0305,", "f ( A\u0305)\u2286 f\u0305 (\u0305 A\u0305)\u0305",
                                             "written A\u0305B\u0305,", "z\u0305 = a/b + 1/cd", "\u221A2<w\u0305"};
    // A browser draws each bar as a glyph centred over its base, an overline or a macron.
    const std::vector<std::string> browser = {"is 𝐴\u0305,", "written 𝐴\u0305𝐵\u0305,", "is 𝑥\u0305.",
                                              "𝑧\u0305 = 𝑎/𝑏 + 1/𝑐𝑑", "\u221A2 < 𝑤\u0305"};
    for (const auto& [file, phrases] : {std::pair{"overline-latex-bars.pdf", plain},
                                        {"overline-xelatex-bars.pdf", unicode},
                                        {"overline-lualatex-bars.pdf", unicode},
                                        {"overline-writer-bars.pdf", writer},
                                        {"overline-chromium-bars.pdf", browser}}) {
        ASSERT_TRUE(load(file, test::readFile(fixture(file))));
        const std::string read = joined(texts());
        for (const std::string& phrase : phrases)
            EXPECT_THAT(read, testing::HasSubstr(phrase)) << file;
    }
    // A barred formula alone on its line, its letters as far apart as an italic capital's slant sets them, is one word.
    ASSERT_TRUE(load("overline-latex-alone.pdf", test::readFile(fixture("overline-latex-alone.pdf"))));
    EXPECT_THAT(textsRead(), testing::EndsWith(" P\u0305R\u0305"));
    ASSERT_TRUE(load("overline-chromium-bars.pdf", test::readFile(fixture("overline-chromium-bars.pdf"))));
    // The browser's bar over "f(A)" stands off the middle of the base's glyphs by the spaces beside its brackets.
    EXPECT_THAT(spacelessTexts(), testing::Contains(testing::HasSubstr("⊆𝑓\u0305(\u0305𝐴\u0305)\u0305holds")));
    // A rule as wide as the text over a word, a frame's top and bottom, a line under a word and one through it, a
    // table's rules and the rule over a page's foot, each over the letters of a line, bar none of them.
    ASSERT_TRUE(load("overline-latex-rules.pdf", test::readFile(fixture("overline-latex-rules.pdf"))));
    EXPECT_THAT(texts(), testing::AllOf(testing::SizeIs(4), testing::Each(testing::Not(testing::HasSubstr("\u0305")))))
        << testing::PrintToString(texts());
}

/// A line that holds a formula ends no paragraph for it: a paragraph's short last line stays apart from the indented
/// first line of the next, though that line's fraction reaches up level with it, and a line of an office suite's
/// formula objects, set larger than the words around them, goes on with the sentence of the full line above.
TEST_F(PdfProducers, PartParagraphsAtTheirEndsAroundLinesOfFormulas) {
    for (const auto& [file, paragraphs] : {std::pair{"overline-latex-bars.pdf", 3U},
                                           {"overline-xelatex-bars.pdf", 3U},
                                           {"overline-lualatex-bars.pdf", 3U},
                                           {"overline-chromium-bars.pdf", 3U},
                                           {"overline-writer-bars.pdf", 2U}}) {
        ASSERT_TRUE(load(file, test::readFile(fixture(file))));
        const std::vector<std::string> read = texts();
        ASSERT_EQ(read.size(), paragraphs) << file << ": " << testing::PrintToString(read);
        EXPECT_THAT(read[0],
                    testing::AllOf(testing::StartsWith("The closure of a set"), testing::HasSubstr(" image, so "),
                                   testing::EndsWith(paragraphs == 3 ? "for every set." : "holds.")))
            << file;
        EXPECT_THAT(read[1], testing::StartsWith("A segment")) << file;
        if (paragraphs == 3) {
            EXPECT_THAT(read[1], testing::AllOf(testing::HasSubstr(" the mean of the values is "),
                                                testing::Not(testing::HasSubstr("Beside"))))
                << file;
            EXPECT_THAT(read[2], testing::StartsWith("Beside a fraction,")) << file;
        }
    }
}

/// An item of several paragraphs parts them where the list sets its space between paragraphs, under the item's line
/// that ends short without a stop, though the items around it end as short and show no margin.
TEST_F(PdfProducers, PartAnItemsParagraphs) {
    readsAs("para-latex-item-paragraphs.pdf",
            {"Let x ∈ M and Z := {z ∈ M | ∃ y}. Then:", "(i) Z ≠ ∅, since M is locally path-connected",
             "(ii) Z is open, since M is locally path-connected",
             "(iii) ZC := {z̃ ∈ M | ∄ y} is open by the same reason",
             "Since M is a manifold, each z̃ ∈ ZC has an open and path-connected neighbourhood Uz̃ ⊆ M.",
             "Indeed Uz̃ ⊆ ZC, for a path from x to a point of Uz̃ would go on to z̃."});
}

/// The steps of a chain of implications, and a line that begins with a relation under a claim displayed alone, go on
/// with the sentence above at the page's usual step between feet, though a font of symbols whose descent reaches as
/// deep as its box, as an optimiser writes it, widens the gap between their boxes as far as a paragraph's; so do the
/// steps of displayed equations set one under the other.
TEST_F(PdfProducers, KeepTheStepsOfAChainOfRelationsInTheirSentence) {
    ASSERT_TRUE(load("relations-latex-chain.pdf", test::readFile(fixture("relations-latex-chain.pdf"))));
    EXPECT_THAT(texts(),
                testing::IsSupersetOf({
                    "\u21D2 there is \u03B4 > 0 such that B\u03B4(x) \u2286 f \u22121(U ) \u21D2 f (B\u03B4(x)) "
                    "\u2286 U \u21D2 { y \u2208 X | d(x, y) < \u03B4 } \u21D2 the claim.",
                    "Let X, Y be spaces and f : X \u2192 Y a map. Then: f is continuous \u21D4 for each closed "
                    "subset A \u2286 Y the set f \u22121(A) \u2286 X is closed.",
                }))
        << testing::PrintToString(texts());
    // The steps of a chain of equations in `align*` read with its first row, each relation under the one before,
    // though the first row's matrices and the next row's fractions step the feet of their lines as far apart as a
    // paragraph's, and the sentence goes on under the chain in lower case. The line at the margin that leads into each
    // chain, ending in a word, reads on through it: the chain stands in from the margin as one formula, the
    // denominator of a step's fraction within it.
    ASSERT_TRUE(load("matrix-latex-composition.pdf", test::readFile(fixture("matrix-latex-composition.pdf"))));
    const std::vector<std::string> read = texts();
    ASSERT_EQ(read.size(), 1U) << testing::PrintToString(read);
    // The ring of a composition after a matrix reads after its closing parenthesis, where it stands, also
    // before a fraction.
    EXPECT_THAT(read[0], testing::AllOf(
                             testing::StartsWith("The matrices act on the upper half plane by fractional linear maps, "
                                                 "and (a b c d ) \u25E6 ((p q r s ) \u25E6 z ) = (a b c d ) "
                                                 "\u25E6 pz + q rz + s = "),
                             testing::HasSubstr(" = a(pz+q)/(rz+s) + b c (pz+q)/(rz+s) + d = "),
                             testing::HasSubstr(" = (ap + br)z + aq + bs (cp + dr)z + cq + ds shows that "
                                                "the action respects the product of matrices."),
                             testing::HasSubstr(" on the imaginary axis is 2d(ia, ib) ="),
                             testing::HasSubstr(" = ln b \u2212 ln a for 0 < a < b,")));
    // A step whose fraction, set in the display's size, stands between its relation and the rest of the step reads
    // whole with the chain, and so does a first row of two fractions: the fraction's terms, and what follows them
    // level with its bar, are of the step's line. A first row shorter than the step under it heads no block, and
    // reads on from the line that leads into it, though it stands off the centre, also after a colon, where the
    // sentence goes on under the chain in lower case.
    for (const char* name : {"relations-latex-fraction-step.pdf", "relations-xelatex-fraction-step.pdf",
                             "relations-lualatex-fraction-step.pdf"}) {
        ASSERT_TRUE(load(name, test::readFile(fixture(name))));
        EXPECT_EQ(texts(), (std::vector<std::string>{"Let M be the midpoint of P and Q, so that d(P, M ) = d(M, Q) = "
                                                     "d(P, Q) 2 + d(Q, Q) = d(P, Q) 2 and so M lies in the ball.",
                                                     "Sum of the two halves: d(P, M ) + d(M, Q) = d(P, Q) 2 + d(P, Q) "
                                                     "2 = d(P, Q) since M lies between P and Q."}))
            << name;
    }
}

/// A paragraph's indented first line that leads straight into a centred display, ending in a word, reads with the
/// display and the sentence that goes on under it at the margin, as a paragraph does whose first line is not
/// indented; a heading, a paragraph of its own and a sentence that ends with its stop before a display stay apart.
TEST_F(PdfProducers, ReadAParagraphsIndentedFirstLineWithTheDisplayItLeadsInto) {
    for (const char* name : {"display-latex-lead.pdf", "display-xelatex-lead.pdf", "display-lualatex-lead.pdf"}) {
        ASSERT_TRUE(load(name, test::readFile(fixture(name))));
        EXPECT_EQ(texts(), (std::vector<std::string>{
                               "Midpoints",
                               "The distance of two points is never negative, and it is zero only where the points "
                               "are one and the same. It is symmetric, and it satisfies the triangle inequality for "
                               "any three points of the plane.",
                               "For the midpoint M of P and Q we have d(P, M ) = d(M, Q) since M lies between P and "
                               "Q at the same distance from each of them, and no other point of the plane does so.",
                               "An isometry of the plane keeps the distance of any two points, and so it keeps the "
                               "midpoint of two points that it fixes. The distance of a point to itself is zero.",
                               "d(P, P ) = 0",
                               "so that each point is its own midpoint.",
                           }))
            << name;
    }
}

/// A sentence that runs into a formula displayed under it reads as one text with it in each of TeX's engines, where
/// the formula begins with an operator's name set upright, as "DV" and "sgn" are, and where the sentence goes on under
/// it in lower case after a colon, or, after "Dann heißt", with the noun that names the formula; a paragraph's indented
/// first line that leads into a display begins a text, though the display hides its indent; a sentence that ends with a
/// formula of its own before a display, a colon over a display that a sentence follows, a head set bold under a
/// display, and a sentence that ends with its stop stay apart from it.
TEST_F(PdfProducers, ReadTheSentenceThatLeadsIntoADisplayWithIt) {
    // pdfTeX gives the letters of a formula as plain ones, LuaTeX and XeTeX as Unicode's letters of mathematics.
    const auto expected = [](const std::map<char, std::string>& letter, const std::string& ratio, const char* circle) {
        const auto formula = [&](std::string_view text) { return withLetters(text, letter); };
        return std::vector<std::string>{
            "Seien " + formula("z1, z2, z3, z4") +
                " paarweise verschiedene Punkte der Ebene, von denen keine drei auf einer Geraden liegen. Dann heißt "
                "DV" +
                formula("(z1, z2, z3, z4) ") + ratio + formula("= (z1 − z4)(z3 − z2) (z1 − z2)(z3 − z4)") +
                " Doppelverhältnis der vier Punkte.",
            "Für jede Abbildung " + formula("f") + " der Ebene auf sich, die ihre Bilder festhält, gilt " +
                formula("f ") + circle + formula(" f = f"),
            formula("f(A ∪ B) = f(A) ∪ f(B)"),
            "Daraus folgt die Behauptung für alle Teilmengen.",
            "Für die Punkte der Ebene gilt:",
            formula("d(P, Q) ≤ d(P, R) + d(R, Q)"),
            "Diese Ungleichung heißt Dreiecksungleichung.",
            "Ihr Mittelwert ist " + formula("a + b 2") + " und liegt zwischen den beiden Zahlen.",
            "Daher gilt " + formula("a2 + b2 2 ≥ ab") + " für je zwei reelle Zahlen.",
            "Bezüglich der Basis der Ebene hat die Abbildung die Darstellungsmatrix " + formula("A = ( a b c d )"),
            "Satz 4 Jede solche Abbildung ist linear.",
        };
    };
    const std::map<char, std::string> italic{{'z', "𝑧"}, {'f', "𝑓"}, {'A', "𝐴"}, {'B', "𝐵"}, {'d', "𝑑"}, {'P', "𝑃"},
                                             {'Q', "𝑄"}, {'R', "𝑅"}, {'a', "𝑎"}, {'b', "𝑏"}, {'c', "𝑐"}};
    const struct {
        const char* file;
        std::vector<std::string> texts;
    } files[] = {
        {"display-latex-leads.pdf", expected({}, ":", "◦")},
        {"display-xelatex-leads.pdf", expected(italic, "∶", "∘")},
        {"display-lualatex-leads.pdf", expected(italic, "∶", "∘")},
    };
    for (const auto& [file, texts] : files)
        readsAs(file, texts);
    // English and French name what the formula defines in lower case under it, and go on with the lead there, however
    // much space the display takes; the next paragraph, indented, begins a text.
    readsAs(
        "display-latex-naming-english.pdf",
        {"Let z1, z2, z3, z4 be pairwise distinct points of the plane, no three of which lie on a line. Then CR(z1, "
         "z2, z3, z4) := (z1 − z4)(z3 − z2) (z1 − z2)(z3 − z4) is called the cross ratio of the four points.",
         "For a square matrix A of n rows the number tr A := a11 + a22 + · · · + ann is called the trace of A.",
         "Every map of the plane that keeps the cross ratio is a map of circles."});
    readsAs(
        "display-latex-naming-french.pdf",
        {"Soient z1, z2, z3, z4 des points du plan distincts deux à deux, dont trois ne sont jamais alignés. Alors "
         "BR(z1, z2, z3, z4) := (z1 − z4)(z3 − z2) (z1 − z2)(z3 − z4) s'appelle le birapport des quatre points.",
         "Pour une matrice carrée A de n lignes, le nombre tr A := a11 + a22 + · · · + ann s'appelle la trace de A.",
         "Toute application du plan qui garde le birapport envoie les cercles sur des cercles."});
}

/// An item's sentence that runs into a formula displayed under it reads as one text with it and with the words under
/// it, as a paragraph's does, where the item's number hangs before its text and the formula stands off the item's
/// margin; a sentence begun under the formula in upper case stands apart, and so does the next item, but for a line
/// of an item that begins with an abbreviation of single letters, "d. h." or "z. B.", which is no item's letter. So
/// does a sentence that leads into a limit, "lim" with what it runs to set under it, within which it goes on in lower
/// case, and a name of two words, "lim sup", with its limit, under which a sentence begins; a limit set under "lim" in
/// the middle of a display, before a fraction, is the display's, read after the name.
TEST_F(PdfProducers, ReadAnItemsOrALimitsLeadWithItsDisplay) {
    const std::vector<std::string> plainItems{
        "(a) Beh.: Die offenen Mengen sind Vereinigungen der Form ∏ j∈J Uj × ∏ i∉J Pi wobei J endlich und jedes Uj "
        "offen ist.",
        "Beweis: Nach Definition der Produkttopologie ist das so.",
        "(b) Beh.: Für jede stetige Abbildung f gilt f(A\u0305) ⊆ f\u0305(\u0305A\u0305)\u0305",
        "Daraus folgt die Behauptung.",
    };
    const std::vector<std::string> unicodeItems{
        "(a) Beh.: Die offenen Mengen sind Vereinigungen der Form ∏ 𝑗∈𝐽 𝑈𝑗 × ∏ 𝑖∉𝐽 𝑃𝑖 wobei 𝐽 endlich und jedes 𝑈𝑗 "
        "offen ist.",
        plainItems[1],
        "(b) Beh.: Für jede stetige Abbildung 𝑓 gilt 𝑓(𝐴\u0305) ⊆ 𝑓\u0305(\u0305𝐴\u0305)\u0305",
        plainItems[3],
    };
    const auto limits = [](const std::string& n, const std::string& a, const std::string& x, const std::string& f,
                           const std::string& comma, const std::string& h, const std::string& derivative,
                           const std::string& defines) {
        return std::vector<std::string>{
            "Eine Folge (" + a + n + ") reeller Zahlen heißt Nullfolge, wenn für sie gilt lim " + n + "→∞ " + a + n +
                " = 0 und jede Teilfolge einer Nullfolge ist wieder eine.",
            "Für den Grenzwert der Folge gilt lim sup " + n + "→∞ |" + a + n + "|1/" + n + " ≤ 1",
            "Daraus folgt die Behauptung für alle Folgen.",
            "Eine Funktion heißt stetig im Punkt " + x + "0" + comma + ", wenn lim " + x + "→" + x + "0 " + f + "(" +
                x + ") = " + f + "(" + x + "0) gilt, also die Werte gegen den Funktionswert streben.",
            "Sei " + f + " eine Funktion auf einem offenen Intervall und " + x + "0 ein Punkt darin. Dann heißt " +
                derivative + "(" + x + "0) " + defines + " lim " + h + "→0 " + f + "(" + x + "0 + " + h + ") − " + f +
                "(" + x + "0) " + h + " Ableitung von " + f + " in " + x + "0" + comma +
                ", wo dieser Grenzwert existiert.",
        };
    };
    for (const auto& [file, texts] :
         {std::pair{"display-latex-item-leads.pdf", plainItems},
          {"display-xelatex-item-leads.pdf", unicodeItems},
          {"display-lualatex-item-leads.pdf", unicodeItems},
          {"para-latex-item-abbreviation.pdf",
           std::vector<std::string>{"a) Jede konvergente Folge reeller Zahlen ist beschränkt, d. h. ihre Glieder "
                                    "liegen alle in einem Intervall.",
                                    "b) Jede beschränkte monotone Folge reeller Zahlen konvergiert, z. B. die Folge "
                                    "der Partialsummen einer Reihe positiver Glieder."}},
          {"display-latex-operator-limits.pdf", limits("n", "a", "x", "f ", "", "h", "f′", ":=")},
          {"display-xelatex-operator-limits.pdf", limits("𝑛", "𝑎", "𝑥", "𝑓", "", "ℎ", "𝑓′", "∶=")},
          // LuaTeX sets the comma after a formula's subscript a little apart.
          {"display-lualatex-operator-limits.pdf", limits("𝑛", "𝑎", "𝑥", "𝑓", " ", "ℎ", "𝑓′", "∶=")}})
        readsAs(file, texts);
}

/// The joins of lecture notes around their displays and items, in each of TeX's engines: a sentence that runs into a
/// formula displayed under it ends there where a sentence of its own begins under it, back at the margin and as far
/// under it as the space set under a display, though that short line stands under none of the formula; after a colon,
/// a line under the formula that begins with a formula of its own begins a sentence too. A proof's head run in at an
/// item's margin hangs the lines of its sentence from their own, and a compound cut at its joint at the end of its
/// first line reads whole. An exponent after an italic capital, which TeX sets past the letter's slant, reads with it
/// as one after an upright letter does.
TEST_F(PdfProducers, ReadTheJoinsAroundLectureNotesDisplays) {
    const auto expected = [](const std::map<char, std::string>& letter, const std::string& gamma) {
        const auto formula = [&](std::string_view text) { return withLetters(text, letter); };
        return std::vector<std::string>{
            "Die Kugeloberfläche " + formula("S2") +
                " lässt sich zur Oberfläche eines Würfels verformen, aber nicht "
                "zum Torus " +
                formula("T2") + " und nicht zur Ebene " + formula("R2") + ".",
            "Für zwei Punkte mit gleichem Realteil liegen beide auf " + formula("g = {z ") +
                (letter.empty() ? "|" : "∣") + formula(" ℜ(z) = x}"),
            "Siehe Abbildung 2.",
            "(b) Beh.: Jede Zusammenhangskomponente von " + formula("P") + " ist einpunktig.",
            "Beweis: Es seien " + formula("x, y ∈ P") + " und " + formula("x") + " sowie " + formula("y") +
                " liegen in der gleichen Zusammenhangskomponente " + formula("Z ⊆ P") + ". Da " + formula("Z") +
                " zusammenhängend ist, ist jedes Bild von " + formula("Z") +
                " zusammenhängend und damit einpunktig. Also gilt " + formula("x = y") + ".",
            "c) " + formula("b(t)") + " sei ein Vektor, der " + gamma + formula("′(t)") + " und " + formula("n(t)") +
                " zu einer orientierten Orthonormalbasis ergänzt. Also gilt: det(" + gamma + formula("′(t)") +
                formula(", n(t), b(t)) = 1"),
            formula("b(t)") + " heißt Binormalenvektor, die Basis heißt begleitendes Dreibein.",
        };
    };
    const std::map<char, std::string> italic{{'S', "𝑆"}, {'T', "𝑇"}, {'R', "𝑅"}, {'g', "𝑔"}, {'z', "𝑧"}, {'x', "𝑥"},
                                             {'y', "𝑦"}, {'P', "𝑃"}, {'Z', "𝑍"}, {'b', "𝑏"}, {'t', "𝑡"}, {'n', "𝑛"}};
    for (const auto& [file, texts] : {std::pair{"display-latex-statements.pdf", expected({}, "γ")},
                                      {"display-xelatex-statements.pdf", expected(italic, "𝛾")},
                                      {"display-lualatex-statements.pdf", expected(italic, "𝛾")}}) {
        ASSERT_TRUE(load(file, test::readFile(fixture(file))));
        // Space for space: the exponents' spaces are what is read here.
        EXPECT_EQ(this->texts(), texts) << file;
    }
}

/// A prime reads with its letter, as an exponent does, in each of TeX's engines: after an italic capital, past whose
/// slant TeX sets it, under a bar over the letter and its prime, and where it stands so far above the letter's line,
/// beside a tall bracket or an angle's sign, that the page's lines part it from its letter; the bracket that TeX sets
/// right after it reads on in its word. So does an exponent in small print, parted from its letter alike, also after
/// "V", whose top leans out past its advance further than the widest gap before a script, and so does the slash or the
/// stop right after it. A fraction set small within the sentence reads as a listener hears it, numerator over
/// denominator, after the letter that it multiplies.
TEST_F(PdfProducers, ReadAPrimeWithItsLetter) {
    const std::vector<std::string> plain{
        "Let (V′, ψ′) be a chart beside (U′, φ′), and let P′Q′ be a side of △A′B′C′ with the angle ∡C′A′B′ and the "
        "segment A\u0305P\u0305′\u0305, so that d(P′, R) = d(Y′, R) holds.",
        "Then det(γ′(t), n(t)) = 1 and ∥γ′′(t)∥ = κ(t) defines the curvature, f′(x) is the derivative, and "
        "a (a′z+b′)/(c′z+d′) is a fraction.",
        "The torus T2 = R2/Z2 and the sphere S2 in small print, with V2 and W2."};
    const std::vector<std::string> unicode{
        "Let (𝑉′, 𝜓′) be a chart beside (𝑈′, 𝜑′), and let 𝑃′𝑄′ be a side of △𝐴′𝐵′𝐶′ with the angle ∡𝐶′𝐴′𝐵′ and "
        "the segment 𝐴\u0305𝑃\u0305′\u0305, so that 𝑑(𝑃′, 𝑅) = 𝑑(𝑌′, 𝑅) holds.",
        "Then det(𝛾′(𝑡), 𝑛(𝑡)) = 1 and ‖𝛾″(𝑡)‖ = 𝜅(𝑡) defines the curvature, 𝑓′(𝑥) is the derivative, and "
        "𝑎(𝑎′𝑧+𝑏′)/(𝑐′𝑧+𝑑′) is a fraction.",
        "The torus 𝑇2 = 𝑅2/𝑍2 and the sphere 𝑆2 in small print, with 𝑉2 and 𝑊2."};
    for (const auto& [file, texts] : {std::pair{"primes-latex-formulas.pdf", plain},
                                      {"primes-xelatex-formulas.pdf", unicode},
                                      {"primes-lualatex-formulas.pdf", unicode}}) {
        ASSERT_TRUE(load(file, test::readFile(fixture(file))));
        // Space for space: the primes' and the exponents' spaces are what is read here.
        EXPECT_EQ(this->texts(), texts) << file;
    }
}

/// A number raised after a real space stays apart from the word before it, in the text's size and in small print,
/// where the exponent after "Y" or "V" reads with its letter, as far from it as TeX sets it past the letter's lean:
/// and what TeX sets right after a raised number, as a mass number's element, reads on with it. The office suite's
/// formula editor sets a fraction small within the sentence too.
TEST_F(PdfProducers, ReadARaisedNumberAfterASpaceApart) {
    const std::string sentence = "The 14C isotope decays, see note 2 and the plane Y2 beside V2.";
    const auto twice = [&](const std::map<char, std::string>& letter) {
        const std::string once = withLetters(sentence, letter);
        return once + " " + once;
    };
    const std::map<char, std::string> italic{{'Y', "𝑌"}, {'V', "𝑉"}};
    for (const auto& [file, expected] : {std::pair{"scripts-latex-spaced.pdf", twice({})},
                                         {"scripts-xelatex-spaced.pdf", twice(italic)},
                                         {"scripts-lualatex-spaced.pdf", twice(italic)}}) {
        ASSERT_TRUE(load(file, test::readFile(fixture(file))));
        // The small print's paragraph may read on from the one before: only the spaces are read here.
        std::string read;
        for (const std::string& text : texts())
            read += (read.empty() ? "" : " ") + text;
        EXPECT_EQ(read, expected) << file;
    }
    // The office suite draws its formula objects larger than the line's letters, each exponent smaller: it reads with
    // its letter, and the formula's signs, which the suite sets apart by less than the line's space, with theirs.
    ASSERT_TRUE(load("scripts-writer-spaced.pdf", test::readFile(fixture("scripts-writer-spaced.pdf"))));
    EXPECT_THAT(texts(), testing::ElementsAre(testing::AllOf(
                             testing::HasSubstr("The plane Y2 beside V2 and the torus T2=R2/Z2, and the map"),
                             testing::HasSubstr("the map a (a′z + b′)/(c′z+d′) is a fraction."))));
}

/// The steps of a chain of equations whose relations TeX sets right before their first terms, "=R²(…)", as `=&` in
/// `align*` does, read on with the chain's first row to its last, each relation under the one before, a bracket set
/// large after an exponent with the term after it; the sentence under the chain stands apart.
TEST_F(PdfProducers, ReadTheStepsOfAChainWhoseRelationsTouchTheirTermsWithIt) {
    for (const auto& [file, last] : {std::pair{"relations-latex-tight.pdf", " =R2"},
                                     {"relations-xelatex-tight.pdf", " =𝑅2"},
                                     {"relations-lualatex-tight.pdf", " =𝑅2"}}) {
        ASSERT_TRUE(load(file, test::readFile(fixture(file))));
        const std::vector<std::string> read = texts();
        ASSERT_FALSE(read.empty()) << file;
        EXPECT_EQ(read.back(), "Das war zu zeigen.") << file;
        EXPECT_TRUE(std::ranges::any_of(read,
                                        [&](const std::string& text) {
                                            return std::string_view(text).ends_with(last) &&
                                                   std::ranges::count(text, '=') == 4 &&
                                                   text.find("( ") == std::string::npos;
                                        }))
            << file << testing::PrintToString(read);
    }
}

/// A letter right after an exponent is the next factor and reads apart from it, after a letter as after a closing
/// bracket, where the exponent reads on with what it is raised after, also beside a tall bracket that parts the lines
/// of the page; a mass number before its element and a prime stay as they are (above). Fractions set small in braces
/// read over their bars, the root of the line under them set close under the denominators.
TEST_F(PdfProducers, ReadTheFactorAfterAnExponentApart) {
    const std::vector<std::string> plain{"(−1)k ak = χ(K)", "(x + y)n = ", " xn−k yk ∀n", "{ 1/2 , 1/3 , 2/3 }",
                                         "{ z/n | z"};
    const std::vector<std::string> unicode{"(−1)𝑘 𝑎𝑘 = 𝜒(𝐾)", "(𝑥 + 𝑦)𝑛 = ", "𝑥𝑛−𝑘 𝑦𝑘 ∀𝑛", "{1/2 , 1/3 , 2/3 }",
                                           "{𝑧/𝑛 ∣ 𝑧"};
    for (const auto& [file, parts] : {std::pair{"scripts-latex-factors.pdf", plain},
                                      {"scripts-xelatex-factors.pdf", unicode},
                                      {"scripts-lualatex-factors.pdf", unicode}}) {
        ASSERT_TRUE(load(file, test::readFile(fixture(file))));
        const std::string read = joined(texts());
        for (const std::string& part : parts)
            EXPECT_THAT(read, testing::HasSubstr(part)) << file;
    }
}

/// A tall brace that TeX hangs from a box raised over its line is no copy of the brace of the line above, whose box a
/// font's full descent reaches down to the same place: both read, each where its ink stands.
TEST_F(PdfProducers, ReadATallBraceUnderTheSameSignOfTheLineAbove) {
    ASSERT_TRUE(load("braces-latex-descent.pdf", test::readFile(fixture("braces-latex-descent.pdf"))));
    const std::string read = joined(texts());
    EXPECT_THAT(read, testing::HasSubstr("Z = N ∪ {0, −1,−2, . . . } Ganze")) << read;
    EXPECT_THAT(read, testing::HasSubstr("Q = Z ∪ { 1/2 , 1/3 , 2/3 } Rationale")) << read;
}

/// A fraction's term of several words reads in brackets, as a sum does, also where the font's boxes reach from an
/// ascent far over its letters (LuaTeX's Latin Modern); a term of one word, of letters or of digits reads without.
TEST_F(PdfProducers, ReadATermOfSeveralWordsInBrackets) {
    for (const auto& [file, count, factors] : {std::tuple{"fractions-latex-words.pdf", "(path from x)/(to z)", "2ab/3"},
                                               {"fractions-xelatex-words.pdf", "(path from 𝑥)/(to 𝑧)", "2𝑎𝑏/3"},
                                               {"fractions-lualatex-words.pdf", "(path from 𝑥)/(to 𝑧)", "2𝑎𝑏/3"}}) {
        ASSERT_TRUE(load(file, test::readFile(fixture(file))));
        const std::string read = joined(texts());
        for (const std::string& part : {std::string("is ") + count + " in all", std::string("and 1/2 of"),
                                        std::string("and steps/(turns taken) here"), std::string("or ") + factors})
            EXPECT_THAT(read, testing::HasSubstr(part)) << file;
    }
}

/// A formula whose operator has its limits stacked over and under it, three rows on the page, reads within the
/// sentence that leads into it as any displayed formula does: on into it after "Dann heißt", and on under it with the
/// noun that it defines or in lower case; the paragraph under that begins a text of its own. So does a sentence whose
/// first line stands out before the lines under it, as a proof's head hangs, and whose word cut at that line's end
/// goes on in the line under it; where such a first line leads into a display, the sentence goes on under it in lower
/// case, and a sentence begun under it in upper case stands apart.
TEST_F(PdfProducers, ReadTheSentenceThatLeadsIntoADisplayWithLimitsWithIt) {
    const std::vector<std::string> plain{
        "Sei K ein endlicher Simplizialkomplex und an(K) die Anzahl seiner n-Simplizes. Dann heißt χ(K) := ∑n=0dimK "
        "(−1)nan(K) die Euler-Charakteristik von K.",
        "Sei X eine Mannigfaltigkeit mit Rand und Atlas A. Dann heißt ∂X := ⋃(U,φ)∈A{x ∈ U | φ(x) = 0} Rand von X.",
        "Für jede stetige Funktion f auf dem Intervall gilt ∫01f(x)dx ≤ max0≤x≤1f(x) und die Gleichheit gilt nur für "
        "konstante Funktionen.",
        "Eine Folge heißt konvergent, wenn sie einen Grenzwert hat. Jede konvergente Folge ist beschränkt.",
        "Beweis: Nach Definition der Produkttopologie bilden die Mengen der Form ∏i∈JUi × ∏i∉JPi mit endlichem J eine "
        "Basis der Topologie.",
        "Beweis: Wegen der Voraussetzung ist d(x, y) := ∑i=1n|xi − yi| mit den Koordinaten xi und yi der beiden "
        "Punkte.",
        "Beweis: Nach Voraussetzung gilt ⟨x, y⟩ = 0",
        "Die Ableitung nach t ergibt die Behauptung.",
    };
    const std::vector<std::string> unicode{
        "Sei 𝐾 ein endlicher Simplizialkomplex und 𝑎𝑛(𝐾) die Anzahl seiner 𝑛-Simplizes. Dann heißt 𝜒(𝐾) ∶= ∑𝑛=0dim𝐾 "
        "(−1)𝑛𝑎𝑛(𝐾) die Euler-Charakteristik von 𝐾.",
        "Sei 𝑋 eine Mannigfaltigkeit mit Rand und Atlas 𝐴. Dann heißt 𝜕𝑋 ∶= ⋃(𝑈,𝜑)∈𝐴{𝑥 ∈ 𝑈 ∣ 𝜑(𝑥) = 0} Rand von 𝑋.",
        "Für jede stetige Funktion 𝑓 auf dem Intervall gilt ∫01𝑓(𝑥)𝑑𝑥 ≤ max0≤𝑥≤1𝑓(𝑥) und die Gleichheit gilt nur für "
        "konstante Funktionen.",
        plain[3],
        "Beweis: Nach Definition der Produkttopologie bilden die Mengen der Form ∏𝑖∈𝐽𝑈𝑖 × ∏𝑖∉𝐽𝑃𝑖 mit endlichem 𝐽 eine "
        "Basis der Topologie.",
        "Beweis: Wegen der Voraussetzung ist 𝑑(𝑥, 𝑦) ∶= ∑𝑖=1𝑛|𝑥𝑖 − 𝑦𝑖| mit den Koordinaten 𝑥𝑖 und 𝑦𝑖 der beiden "
        "Punkte.",
        "Beweis: Nach Voraussetzung gilt ⟨𝑥, 𝑦⟩ = 0",
        "Die Ableitung nach 𝑡 ergibt die Behauptung.",
    };
    for (const auto& [file, texts] : {std::pair{"display-latex-limits-leads.pdf", plain},
                                      {"display-xelatex-limits-leads.pdf", unicode},
                                      {"display-lualatex-limits-leads.pdf", unicode}})
        readsAs(file, texts);
}

/// A letter's script that the file draws in a run of its own, right after the letter, reads in the letter's word, as
/// LuaTeX's subscript after "DV(𝑧", pdfTeX's exponent of "R" and Chromium's of "𝑥" do; an integral's bounds, two digits
/// whose boxes touch one over the other's end, read apart.
TEST_F(PdfProducers, ReadALettersScriptDrawnInARunOfItsOwnInTheLettersWord) {
    for (const auto& [file, words] : {
             std::pair{"display-lualatex-leads.pdf", "Dann heißt DV(𝑧1, 𝑧2, 𝑧3, 𝑧4) ∶="},
             {"lines-latex-formula-fonts.pdf", "3) R2 \\ {0} ist zusammenhängend."},
             {"display-latex-limits.pdf", "curve is ∫ 0 1 x2 dx = 1 3 with"},
             {"inline-chromium-formulas.pdf", "integrates to ∫ −1 2 𝑥2 𝑑𝑥 = 3 over"},
         }) {
        ASSERT_TRUE(load(file, test::readFile(fixture(file))));
        EXPECT_THAT(texts(), testing::Contains(testing::HasSubstr(words))) << file;
    }
}

/// A fraction of two fractions displayed in its sentence reads as one formula with it, the terms of its numerator,
/// then those of its denominator, each apart, though TeX sets them smaller than the display's line, and the sentence
/// goes on under it; so does a fraction of a fraction over an expression in the display's size.
TEST_F(PdfProducers, ReadADisplayedFractionOfFractionsAsOneFormula) {
    const std::string first = "Four distinct points of the plane lie on one circle or on one line exactly where the "
                              "ratio of the ratios of their differences, taken in this order, is a real number. The "
                              "order matters: another order of the same points gives another number.";
    const std::string last = "A map that keeps the cross ratio of every four points is a map of the same kind, and so "
                             "the cross ratio tells which maps these are.";
    const std::string unicode = "The cross ratio of the four points is 𝐷 = 𝑎−𝑐 𝑎−𝑑 𝑏−𝑐 𝑏−𝑑 = (𝑎 − 𝑐)(𝑏 − 𝑑) (𝑎 − 𝑑)(𝑏 "
                                "− 𝑐) which keeps its value under every such map. Its reciprocal is 1 𝐷 = 𝑏−𝑐 𝑏−𝑑 𝑎 − "
                                "𝑐 (𝑎 − 𝑑) for the points in the same order.";
    for (const auto& [name, formulas] : {
             std::pair{"display-latex-nested-fractions.pdf",
                       std::string("The cross ratio of the four points is D = a−c a−d b−c b−d = (a − c)(b − d) (a "
                                   "− d)(b − c) which keeps its value under every such map. Its reciprocal is 1 D = "
                                   "b−c b−d a − c (a − d) for the points in the same order.")},
             {"display-xelatex-nested-fractions.pdf", unicode},
             {"display-lualatex-nested-fractions.pdf", unicode},
         }) {
        ASSERT_TRUE(load(name, test::readFile(fixture(name))));
        EXPECT_EQ(texts(), (std::vector<std::string>{first, formulas, last})) << name;
    }
}

/// TeX hangs a big delimiter from its box down the height of what it encloses, which the box tells nothing of: the
/// floor of a letter in a sentence goes on with it, and a display of a fraction and a sum with its limits within big
/// parentheses reads as one text, in the order of its parts, as do the sentences around it, also where an operator's
/// limits stand within them or a binomial coefficient follows them, and a matrix reads with its name and its cells in
/// their places.
TEST_F(PdfProducers, ReadAFormulaWithinTexsBigDelimitersAsOneText) {
    ASSERT_TRUE(load("delimiters-latex-big.pdf", test::readFile(fixture("delimiters-latex-big.pdf"))));
    const std::vector<std::vector<std::string>> read = clustersOfEach(texts());
    const std::vector<std::vector<std::string>> expected{
        clustersOf("The composite reads f(g(x)) and the interval [a, b] is closed."),
        clustersOf("The set {x|x>0} holds the pair ⟨u, v⟩ and the floor ⌊t⌋ of a number. A sum ∑k=1nk and an integral "
                   "∫01xdx stand in the sentence."),
        clustersOf("The mean is (1n∑i=1nxi)+√ab=∫01h(t)dt+∮Cω of the samples, and the union ⋃i=1mAi⊆⨁j=1mVj ends the "
                   "text. A column v=(abcd) stands in tall brackets."),
    };
    EXPECT_EQ(read, expected) << testing::PrintToString(texts());
    // The upper limit of a union within the parentheses, which TeX draws right after the opening one, is the union's.
    ASSERT_TRUE(load("delimiters-latex-limits.pdf", test::readFile(fixture("delimiters-latex-limits.pdf"))));
    EXPECT_EQ(texts(), (std::vector<std::string>{"Since the sets cover the space, it follows that",
                                                 "\u21D2 ( \u22C3 j=1 n Uj \u222A B ) \u2229 A = A",
                                                 "holds for the finite cover."}));
    // A binomial coefficient after a sum's limits, whose opening parenthesis TeX hangs beside its upper number, goes
    // on with the sum in its place.
    ASSERT_TRUE(load("para-latex-display-height.pdf", test::readFile(fixture("para-latex-display-height.pdf"))));
    EXPECT_THAT(texts(), testing::Contains("\u2211 k=0 n ( n k ) = 2 n")) << testing::PrintToString(texts());
    // A matrix displayed after its name, whose first row stands beside the name higher than it, on a page whose
    // lines of prose stand closer than the rows' ends, reads with the name.
    ASSERT_TRUE(load("display-latex-matrix.pdf", test::readFile(fixture("display-latex-matrix.pdf"))));
    EXPECT_THAT(texts(), testing::Contains("JF (u, v) = (\u2212R cos v sin u \u2212R sin v cos u R cos v cos u "
                                           "\u2212R sin v sin u 0 R cos v )"))
        << testing::PrintToString(texts());
    // A cell's point after a fraction, "(p)", as a list's letter in brackets is written, stays in its cell, though the
    // closing bracket stands close after it.
    ASSERT_TRUE(load("matrix-latex-points.pdf", test::readFile(fixture("matrix-latex-points.pdf"))));
    EXPECT_THAT(texts(), testing::Contains("JF (u, v) = ( (∂x)/(∂u) (p) (∂x)/(∂v) (p) (∂y)/(∂u) (p) (∂y)/(∂v) (p) "
                                           "(∂z)/(∂u) (p) (∂z)/(∂v) (p) ) die Jacobi-Matrix."))
        << testing::PrintToString(texts());
}

/// A matrix that TeX sets in tall brackets, displayed or in a sentence, reads in its formula's text, its cells row by
/// row, each parted by a space, as does what stands after the brackets on their line; the words in lower case after
/// the formula go on with its sentence, also on the next line after a matrix at a line's end, whose closing bracket
/// pdfTeX boxes at the top of its ink, and a column whose opening bracket of pieces begins a line after the words
/// before it goes on from them. Where LuaLaTeX and XeLaTeX build a tall bracket of pieces, one over the other, it reads
/// as the one bracket, and a brace of cases as its brace, which `\right.` leaves without a pair, and whose sentence
/// goes on after it. A paragraph's indented first line that leads into a display reads with it, also into a brace that
/// LuaLaTeX and XeLaTeX build of pieces one over the other: the brace stands upright on its formula's line, with the
/// rows beside it, as pdfTeX's does.
TEST_F(PdfProducers, ReadTexsMatricesAndTallBracketsInTheirFormulasText) {
    const struct {
        const char* file;
        std::vector<std::string> formulas;
    } cases[] = {
        {"matrices-latex.pdf",
         {"A rotation by a quarter turn is the matrix R = (0 −1 1 0 ) whose square is minus the identity, and the "
          "product",
          "Ax = [1 2 3 4 5 6 7 8 9 ] [x y z ] = b is solved by elimination.", "f(x, y) = (x + y 1 0 x − y )",
          "In a sentence the matrix M = (a b c d ) has the determinant ad − bc, which ends the text.",
          "The system {x + y = 1 x − y = 0 2x = 1 has one solution, and the column v = (a b c d ) stands in tall "
          "brackets in its sentence."}},
        {"matrices-lualatex.pdf",
         {"A rotation by a quarter turn is the matrix 𝑅 = ( 0 −1 1 0 ) whose square",
          "𝐴𝑥 = [ 1 2 3 4 5 6 7 8 9 ] [ 𝑥 𝑦 𝑧 ] = 𝑏 is solved by elimination.", "𝑓(𝑥, 𝑦) = ( 𝑥 + 𝑦 1 0 𝑥 − 𝑦 )",
          "the matrix 𝑀 = ( 𝑎 𝑏 𝑐 𝑑 ) has the determinant",
          "The system { 𝑥 + 𝑦 = 1 𝑥 − 𝑦 = 0 2𝑥 = 1 has one solution, and the column 𝑣 = ( 𝑎 𝑏 𝑐 𝑑 ) stands in tall "
          "brackets in its sentence."}},
        {"matrices-xelatex.pdf",
         {"A rotation by a quarter turn is the matrix 𝑅 = ( 0 −1 1 0 ) whose square",
          "𝐴𝑥 = [ 1 2 3 4 5 6 7 8 9 ] [ 𝑥 𝑦 𝑧 ] = 𝑏 is solved by elimination.", "𝑓(𝑥, 𝑦) = ( 𝑥 + 𝑦 1 0 𝑥 − 𝑦 )",
          "the matrix 𝑀 = ( 𝑎 𝑏 𝑐 𝑑 ) has the determinant",
          "The system { 𝑥 + 𝑦 = 1 𝑥 − 𝑦 = 0 2𝑥 = 1 has one solution, and the column 𝑣 = ( 𝑎 𝑏 𝑐 𝑑 ) stands in tall "
          "brackets in its sentence."}},
    };
    for (const auto& [file, formulas] : cases) {
        ASSERT_TRUE(load(file, test::readFile(fixture(file))));
        const std::vector<std::vector<std::string>> read = clustersOfEach(texts());
        for (const std::string& formula : formulas) {
            const std::vector<std::string> clusters = clustersOf(formula);
            EXPECT_TRUE(std::ranges::any_of(
                read,
                [&](const std::vector<std::string>& text) { return !std::ranges::search(text, clusters).empty(); }))
                << file << ": " << formula << " in " << testing::PrintToString(texts());
        }
        // No piece of a tall bracket is left to read.
        for (const std::string& text : texts()) {
            for (const char* piece :
                 {"⎛", "⎜", "⎝", "⎞", "⎟", "⎠", "⎡", "⎢", "⎣", "⎤", "⎥", "⎦", "⎧", "⎨", "⎩", "⎪", "⎫", "⎬", "⎭"})
                EXPECT_EQ(text.find(piece), std::string::npos) << file << ": " << text;
        }
    }
}

/// A brace of cases that TeX displays reads in its formula's text, its rows one after another, a fraction within them
/// numerator first, with the words that lead into it, though the formula begins with a function's name that the
/// reader does not know, and its sentence goes on after it in lower case, or begins anew after the sentence that the
/// cases end: pdfTeX's text map gives the pieces under the brace's top no text, XeTeX's and LuaTeX's give its bars as
/// the brace itself. A brace in running text stays a sign of its sentence.
TEST_F(PdfProducers, ReadABraceOfCasesInItsFormulaAndItsSentence) {
    const struct {
        const char* file;
        const char* within;
        const char* ending;
        const char* after;
    } cases[] = {
        {"cases-latex.pdf",
         "sgn x = {1 if x > 0, 0 if x = 0, −1 if x < 0, which takes three values, the step function by H(x) = {0 if "
         "x < 0, 1 2 if x = 0, 1 if x > 0, which is halfway at zero, and the absolute value by",
         "|x| = {x for x > 0, 0 for x = 0, −x for x < 0.",
         "Their product is x again, and the set {−1, 0, 1} holds every value of the first."},
        {"cases-xelatex.pdf",
         "sgn 𝑥 = { 1 if 𝑥 > 0, 0 if 𝑥 = 0, −1 if 𝑥 < 0, which takes three values, the step function by 𝐻(𝑥) = { 0 "
         "if 𝑥 < 0, 1/2 if 𝑥 = 0, 1 if 𝑥 > 0, which is halfway at zero, and the absolute value by",
         "|𝑥| = { 𝑥 for 𝑥 > 0, 0 for 𝑥 = 0, −𝑥 for 𝑥 < 0.",
         "Their product is 𝑥 again, and the set {−1, 0, 1} holds every value of the first."},
        {"cases-lualatex.pdf",
         "sgn 𝑥 = { 1 if 𝑥 > 0, 0 if 𝑥 = 0, −1 if 𝑥 < 0, which takes three values, the step function by 𝐻(𝑥) = { 0 "
         "if 𝑥 < 0, 1/2 if 𝑥 = 0, 1 if 𝑥 > 0, which is halfway at zero, and the absolute value by",
         "|𝑥| = { 𝑥 for 𝑥 > 0, 0 for 𝑥 = 0, −𝑥 for 𝑥 < 0.",
         "Their product is 𝑥 again, and the set {−1, 0, 1} holds every value of the first."},
    };
    for (const auto& [file, within, ending, after] : cases) {
        ASSERT_TRUE(load(file, test::readFile(fixture(file))));
        const std::vector<std::vector<std::string>> read = clustersOfEach(texts());
        ASSERT_EQ(read.size(), 2U) << file << ": " << testing::PrintToString(texts());
        EXPECT_EQ(read[0], clustersOf(std::string("The sign of a real number is defined by ") + within + " " + ending))
            << file << ": " << texts()[0];
        EXPECT_EQ(read[1], clustersOf(after)) << file << ": " << texts()[1];
    }
    // Space for space: the half's denominator, which the rows part from its numerator, reads right after the slash.
    for (const char* file : {"cases-xelatex.pdf", "cases-lualatex.pdf"}) {
        ASSERT_TRUE(load(file, test::readFile(fixture(file))));
        EXPECT_THAT(texts(), testing::Contains(testing::HasSubstr("𝑥 < 0, 1/2 if 𝑥 = 0,"))) << file;
    }
}

/// From 128 on, the T1 encoding holds the letters of Central and Eastern Europe and then those of Latin-1, but for the
/// ligatures of O and E and the sharp s: where pdfLaTeX draws the font from bitmaps, each reads as its letter and not
/// as Latin-1's sign at its code.
TEST_F(PdfProducers, ReadTheAccentedLettersOfTexsT1EncodingAsTheLetters) {
    ASSERT_TRUE(load("letters-latex-t1.pdf", test::readFile(fixture("letters-latex-t1.pdf"))));
    EXPECT_EQ(texts(), (std::vector<std::string>{
                           "\u00C5ngstr\u00F6m's caf\u00E9 in \u0141\u00F3d\u017A served a Dvo\u0159\u00E1k suite to "
                           "\u00C6sop's heirs: \u00E6ther, \u0153uvre and \u0152dipus, a Stra\u00DFe in M\u00FCnchen, "
                           "Gy\u0151r and Krak\u00F3w, the \u015Ei\u015Fli office of \u010Capek, \u00A35 and \u00A712, "
                           "\u00BFqu\u00E9? \u00A1s\u00ED!",
                           "Z\u00FCrich's fine \u00E9lite offered flaky souffl\u00E9."}));
}

/// Where LuaLaTeX gives TeX's fonts of mathematics no text map, their glyphs read by the names the fonts give them, as
/// XeLaTeX's text map reads them: the variant Greek letters (ϱ had read as its code, '%', ϖ as '$', ϵ as nothing, the
/// two phis the wrong way round) and the symbols whose names Adobe's glyph list does not hold.
TEST_F(PdfProducers, ReadTexsGlyphsOfMathematicsByTheirNames) {
    const std::string text =
        "The density \u03F1, the angle \u03D1, the phases \u03D5 and \u03C6, the numbers \u03D6 and "
        "\u03F5 and \u03B5, the sum \u03C2, and \u03C1. We have \u230Ax\u230B \u226A \u27E8u, "
        "v\u27E9, A \u22A2 B, a \u2272 b, U \u228A V, \u2204y, \u210F and \u2113 in R.";
    const auto clusters = [](const std::string& read) {
        std::vector<std::u32string> all = spacedClustersOf(read);
        std::erase_if(all, [](const std::u32string& cluster) { return cluster == U" "; });
        return all;
    };
    for (const char* file : {"letters-math-variants-lualatex.pdf", "letters-math-variants-xelatex.pdf"}) {
        ASSERT_TRUE(load(file, test::readFile(fixture(file))));
        std::string read;
        for (const std::string& paragraph : texts())
            read += paragraph + ' ';
        EXPECT_EQ(clusters(read), clusters(text)) << file << ": " << read;
    }
    // Also where the font names no other glyph that the glyph list lacks.
    ASSERT_TRUE(load("letters-math-phi-lualatex.pdf", test::readFile(fixture("letters-math-phi-lualatex.pdf"))));
    EXPECT_EQ(texts(), std::vector<std::string>{"The phases \u03D5 and \u03C6 of x."});
}

/// pdfLaTeX sets a negated relation as its slash, a glyph of no width, then the relation drawn over it, or lays a
/// solidus over a relation it has no negated glyph for; LuaLaTeX centres the slash on a relation whose negation Unicode
/// does not compose. Each reads as the negated relation, in running text and in displayed formulas, whatever its
/// spaces, and a search for the sign finds it; also where the file gives no text map, and the font of symbols names
/// its slash by a name that tells no letter.
TEST_F(PdfProducers, ReadANegatedRelationOfTexAsItsSign) {
    const auto clusters = [](const std::string& text) {
        std::vector<std::u32string> read = spacedClustersOf(text);
        std::erase_if(read, [](const std::u32string& cluster) { return cluster == U" "; });
        return read;
    };
    const struct {
        const char* file;
        const char* text;
        const char* display;
    } files[] = {
        {"relations-latex-negated.pdf",
         "Two sets differ when A \u2260 B holds, and the point is outside when x \u2209 M or y \u2209 N. The set U "
         "\u2284 V is not part of it, and a \u2270 b is false. V1 \u2260 V2 p \u2209 Q q \u2209 R S \u2284 T c "
         "\u2270 d u \u2260 v",
         "V1 \u2260 V2"},
        {"relations-latex-negated-unmapped.pdf",
         "Two sets differ when A \u2260 B holds, and the point is outside when x \u2209 M or y \u2209 N. The set U "
         "\u2284 V is not part of it. V1 \u2260 V2 p \u2209 Q q \u2209 R S \u2284 T u \u2260 v",
         "V1 \u2260 V2"},
        {"relations-lualatex-negated.pdf",
         "Sets with 𝐴 \u2260 𝐵 and 𝑥 \u2209 𝑀 and 𝑦 \u2209 𝑁 and 𝑈 \u2284 𝑉 and 𝑎 \u2AAF\u0338 𝑏 hold. 𝑉1 \u2260 𝑉2 "
         "𝑝 \u2260 𝑞",
         "𝑉1 \u2260 𝑉2"},
    };
    for (const auto& [file, text, display] : files) {
        ASSERT_TRUE(load(file, test::readFile(fixture(file))));
        std::string read;
        for (const std::string& paragraph : texts())
            read += paragraph + ' ';
        EXPECT_EQ(clusters(read), clusters(text)) << file << ": " << read;
        EXPECT_THAT(read, testing::HasSubstr(display)) << file;
        // A hit for each text that holds the sign.
        for (const std::string sign : {"\u2260", "\u2209", "\u2284"}) {
            ust_reader_search_exactIgnoreCase(sign.c_str());
            const auto holding = std::ranges::count_if(
                texts(), [&](const std::string& paragraph) { return paragraph.find(sign) != std::string::npos; });
            EXPECT_GT(holding, 0) << file << ": " << sign;
            EXPECT_EQ(ust_reader_search_getCount(), static_cast<unsigned>(holding)) << file << ": " << sign;
        }
    }
}

/// A font drawn from bitmaps names each glyph by its code and gives no text map: a glyph named after another code tells
/// nothing, and only a font of letters holds accented letters from 128 on. Where a text map gives a glyph no letters
/// (an empty text, a control character, one of private use), its name gives them; what else the map gives is kept
/// whatever the glyph's name.
TEST_F(PdfProducers, ReadAGlyphThatItsFontGivesNoLettersByItsName) {
    ASSERT_TRUE(load("glyphs-type3-names.pdf", test::readFile(fixture("glyphs-type3-names.pdf"))));
    std::string read;
    for (const std::string& text : texts())
        read += (read.empty() ? "" : " ") + text;
    EXPECT_EQ(read, "fine oer \u0152uvre effort fine flow caf\u00E9 kite a 2\u00D73 \u00B7");
}

/// A replacement text that a page or a form begins and never ends stands for the rest of the content that began it,
/// and one within another is part of what the outer replaces: the text after it is neither lost nor read twice.
TEST_F(PdfProducers, EndAReplacementTextWhereItsContentEnds) {
    ASSERT_TRUE(load("unended-replacements.pdf", test::readFile(fixture("unended-replacements.pdf"))));
    EXPECT_EQ(textsRead(), "Read before twelve one end Before form After");
}

/// A Chinese paragraph goes on over a page's end: where a browser moves a letter to the next line with the stop that
/// may not begin a line after it, the page's last line ends a letter short; where XeLaTeX sets the paragraph's
/// indented first line last on a page of paragraphs of two lines, its second line stands alone on the next page.
TEST_F(PdfProducers, ReadAChineseParagraphOnOverAPagesEnd) {
    const std::pair<const char*, const char*> files[] = {
        {"spaceless-chinese-pages-chromium.pdf", "spaceless-chinese.txt"},
        {"spaceless-chinese-one-line-page-xelatex.pdf", "spaceless-chinese-one-line-page.txt"}};
    for (const auto& [file, text] : files) {
        ASSERT_TRUE(load(file, test::readFile(fixture(file))));
        std::string source = test::readFile(fixture(text));
        while (source.ends_with('\n'))
            source.pop_back();
        // Parted by an empty line in the TeX source.
        for (std::size_t at; (at = source.find("\n\n")) != std::string::npos;)
            source.erase(at, 1);
        std::string read;
        for (const std::string& paragraph : texts())
            read += (read.empty() ? "" : "\n") + paragraph;
        EXPECT_EQ(read, source) << file;
    }
}

/// Latin words and numbers among Chinese and Japanese, which an office suite sets a fifth of a letter apart from the
/// letters beside them without drawing a space, also where a line breaks between them and where one font draws both,
/// and XeLaTeX a quarter of a letter, as it sets them whether its source has a space there or not: only the spaces
/// that the office suite draws, and the gaps between two Latin words, are read, so that "第3章", "70%的" and
/// "Open Library的" are found as they are written, also on a line of more Latin letters than Chinese ones. On a
/// justified English line, the letters of a Chinese word are spread apart as its words are, and go on without a space;
/// the Chinese words stand apart from the English ones.
TEST_F(PdfProducers, ReadLatinWordsAndNumbersAmongChineseAndJapaneseWithoutAddingSpacesAroundThem) {
    std::string source = test::readFile(fixture("spaceless-mixed.txt"));
    while (source.ends_with('\n'))
        source.pop_back();
    for (const char* producer : {"writer", "writer-one-font", "xelatex"}) {
        const std::string name = "spaceless-mixed-" + std::string(producer) + ".pdf";
        ASSERT_TRUE(load(name, test::readFile(fixture(name))));
        std::string read;
        for (const std::string& text : texts())
            read += (read.empty() ? "" : "\n") + text;
        // The page's number, a text of its own.
        if (read.ends_with("\n1"))
            read.resize(read.size() - 2);
        const SpacesRead spaces = spacesRead(source, read);
        EXPECT_THAT(spaces.added, testing::IsEmpty()) << name;
        EXPECT_EQ(spaces.missing, 0) << name;
        for (const char* words : {"第3章", "PDF文件", "EPUB电子书", "Open Library的", "70%的", "1.5倍", "DAISY図書",
                                  "3秒", "meet 漢字 everywhere"})
            EXPECT_EQ(countOf(read, words), countOf(source, words)) << name << ": " << words;
    }
}

/// Latin words and numbers among Chinese and Japanese that LuaLaTeX sets in the font of the letters around them,
/// parted from them by its word space where the source has a space: a gap as wide as a word space in one font is a
/// space, as between two Latin words, so that a phrase pasted from the source is found as it is written. The font's
/// text map gives its digits as full-width ones.
TEST_F(PdfProducers, ReadTheSpacesBetweenChineseOrJapaneseAndLatinThatOneFontSets) {
    std::string source = test::readFile(fixture("spaced-mixed.txt"));
    while (source.ends_with('\n'))
        source.pop_back();
    ASSERT_TRUE(load("spaced-mixed-lualatex.pdf", test::readFile(fixture("spaced-mixed-lualatex.pdf"))));
    std::string read;
    for (const std::string& text : texts())
        read += (read.empty() ? "" : "\n") + text;
    for (char digit = '0'; digit <= '9'; ++digit) {
        const std::string fullWidth = {'\xEF', '\xBC', static_cast<char>(0x90 + digit - '0')};
        for (std::size_t at; (at = read.find(fullWidth)) != std::string::npos;)
            read.replace(at, fullWidth.size(), 1, digit);
    }
    EXPECT_THAT(spacesRead(source, read).added, testing::IsEmpty());
    for (const char* words : {"使用 Python 3.12 和 SQLite 保存", "了 EPUB 文件", "在 2024 年", "有 70 本书",
                              "Open Library 的", "は Python 3.12 と SQLite で", "では DAISY 図書"})
        EXPECT_EQ(countOf(read, words), 1) << words;
}

/// Scripts whose clusters Pango draws as glyphs that stand for several letters, some marks a glyph of their own that
/// the file gives after the cluster that they end: each cluster reads with its letters in the order of the file's text
/// map, whatever the cluster that stands nearest. Spaces aside, the reading is the text; and a spacing mark drawn on
/// its own, as the visarga, fills the room after its cluster, so that no space parts it from the next cluster of its
/// word, nor is a space lost where a line ends full. A line that ends short within a sentence, before a phrase that
/// the longer lines under it leave room for, goes on with its paragraph: each text ends a sentence or a section.
TEST_F(PdfProducers, ReadEachClusterWithItsLettersInTheOrderOfTheTextMap) {
    const struct {
        const char* name;
        const char* source;
        int spacesAtLineEnds;
    } files[] = {
        // The visarga of Burmese, a glyph after the cluster, in both fonts.
        {"order-burmese-pango-padauk", "order-burmese.txt", 0},
        {"order-burmese-pango-noto", "order-burmese.txt", 0},
    };
    const auto letters = [](std::string text) {
        std::erase_if(text, [](char c) { return c == ' ' || c == '\n'; });
        return text;
    };
    for (const auto& [name, source, spacesAtLineEnds] : files) {
        const std::string pdf = std::string(name) + ".pdf";
        EXPECT_TRUE(load(pdf, test::readFile(fixture(pdf)))) << name;
        std::string read;
        for (const std::string& text : texts())
            read += text;
        const std::string text = test::readFile(fixture(source));
        const std::string written = letters(text);
        EXPECT_TRUE(letters(read) == written) << name << ":\n" << letters(read) << "\n" << written;
        const SpacesRead spaces = spacesRead(text.substr(0, text.find_last_not_of('\n') + 1), read);
        EXPECT_THAT(spaces.added, testing::IsEmpty()) << name;
        EXPECT_EQ(spaces.missing, spacesAtLineEnds) << name;
        for (const std::string& paragraph : texts())
            EXPECT_TRUE(paragraph.ends_with("၊") || paragraph.ends_with("။")) << name << ": " << paragraph;
    }
}

/// XeLaTeX's text map gives a Lao tone mark before the niggahita that it is drawn over ("ຕ່ໍ" for "ຕໍ່", "ບ່ໍ" for
/// "ບໍ່"): it reads after the niggahita, as Lao writes its marks, and a search for the word finds it. Spaces aside, the
/// reading is the text.
TEST_F(PdfProducers, ReadALaoToneMarkAfterTheNiggahitaThatItStandsOver) {
    const auto letters = [](std::string text) {
        std::erase_if(text, [](char c) { return c == ' ' || c == '\n'; });
        return text;
    };
    const std::string written = letters(test::readFile(fixture("spaced-lao.txt")));
    for (const char* name : {"spaced-lao-xelatex", "spaced-lao-xelatex-loose-sans", "spaced-lao-xelatex-narrower"}) {
        const std::string pdf = std::string(name) + ".pdf";
        ASSERT_TRUE(load(pdf, test::readFile(fixture(pdf)))) << name;
        std::string read;
        for (const std::string& text : texts())
            read += text;
        EXPECT_TRUE(letters(read) == written) << name << ":\n" << letters(read) << "\n" << written;
        ust_reader_search_exactIgnoreCase("ບໍ່ມີ");
        EXPECT_EQ(ust_reader_search_getCount(), 2U) << name;
    }
}

/// Justified lines whose producer spreads the letters of a word, having no space to stretch: Pango a word alone on its
/// line, unevenly, a browser and an office suite each pair of letters alike; in German, whose nouns begin with
/// capitals, Tamil, English and Georgian. No space is read inside a word, nor one of the page's spaces lost: a word
/// wider than its line, which the producer cut at the margin without a hyphen, reads whole, but where the document
/// names a language that has no dictionary here to tell its cut from the end of a word alone on its line. Each
/// paragraph is a text that ends its sentence: a line of two words stretched within a sentence is no table's row, also
/// where it ends the sentence, begins with a capital or comes after a sentence's end, as Pango, Chromium and XeLaTeX
/// stretch such lines in German and English where the next line's first word would not have fitted, nor are the lines
/// spread evenly above it; and a short line before a word spread alone on its line ends its paragraph where the word's
/// letters would have fitted in its room, or where it ends a sentence short of the justified lines around it, before
/// a word too long for its room.
TEST_F(PdfProducers, ReadJustifiedLinesWhoseLettersAreSpreadWithoutSpacesInsideTheirWords) {
    const struct {
        const char* name;
        const char* source;
        std::size_t cutAtMargin;
        std::size_t paragraphs;
    } files[] = {
        {"justified-pango-german", "justified-german.txt", 0, 5},
        {"justified-pango-german-wide", "justified-german.txt", 0, 5},
        {"justified-chromium-german", "justified-german.txt", 0, 5},
        {"justified-writer-german", "justified-german.txt", 4, 5},
        {"justified-pango-tamil", "para-pango-tamil.txt", 0, 5},
        // Spread alike between its clusters, a word's gaps beside a vowel sign drawn on both sides of its consonant
        // stand narrower than the rest, which are fewer than those.
        {"justified-pango-tamil-narrow", "para-pango-tamil.txt", 0, 5},
        {"justified-pango-english", "justified-english.txt", 0, 3},
        {"justified-pango-georgian", "para-pango-georgian.txt", 0, 5},
        {"longword-pango-german-230", "longword-german.txt", 0, 4},
        {"longword-chromium-german", "longword-german.txt", 0, 4},
        {"justified-xelatex-german", "justified-german.txt", 0, 5},
        {"longword-xelatex-english-wide", "longword-english.txt", 0, 4},
    };
    for (const auto& [name, source, cutAtMargin, paragraphs] : files) {
        const std::string pdf = std::string(name) + ".pdf";
        EXPECT_TRUE(load(pdf, test::readFile(fixture(pdf)))) << name;
        // Paragraphs are counted on their own: the spaces between them are not.
        std::string read;
        for (const std::string& text : texts()) {
            read += (read.empty() ? "" : " ") + text;
            EXPECT_TRUE(text.ends_with('.')) << name << ": " << text;
        }
        std::string text = test::readFile(fixture(source));
        while (text.ends_with('\n'))
            text.pop_back();
        std::ranges::replace(text, '\n', ' ');
        const SpacesRead spaces = spacesRead(text, read);
        EXPECT_EQ(spaces.added.size(), cutAtMargin) << name << ": " << testing::PrintToString(spaces.added);
        EXPECT_EQ(spaces.missing, 0) << name;
        EXPECT_EQ(texts().size(), paragraphs) << name;
    }
}

/// On a justified page every line of a paragraph but its last ends at the margin, so a line that ends a sentence short
/// of it is a paragraph's last, however long the next line's first word: set by Pango, which rounds its glyphs' places
/// to whole points so that its justified lines end up to a point apart, by the office suite and by XeLaTeX and
/// LuaLaTeX, neither indented nor parted by space, in German, English, Georgian and Tamil, and in Hebrew verses, each
/// ended by a sof pasuq. A line of one word, which
/// has no space to stretch, tells it only where the page spreads the letters of such lines within their sentences, as
/// Pango does and the office suite does not. Set ragged, a line that ends a sentence short before a word too long for
/// its room may go on with its paragraph; but Pango gives the space at which it broke each line within a paragraph,
/// for no glyph, where the line ends, and a line that ends a sentence without one ends its paragraph. Each text holds
/// the grapheme clusters of the paragraphs it reads, in order.
TEST_F(PdfProducers, EndAParagraphWhereItsSentenceEndsShortOfAJustifiedColumn) {
    const struct {
        const char* name;
        const char* source;
    } files[] = {
        {"justified-pango-german-narrow", "justified-german.txt"},
        {"longword-pango-german", "longword-german.txt"},
        {"justified-pango-georgian-narrow", "para-pango-georgian.txt"},
        {"justified-writer-german-short", "justified-german.txt"},
        {"longword-writer-english", "longword-english.txt"},
        {"para-writer-tamil-justified", "para-pango-tamil.txt"},
        {"para-writer-hebrew-verses", "para-hebrew-verses.txt"},
        {"longword-xelatex-english", "longword-english.txt"},
        {"longword-lualatex-english", "longword-english.txt"},
        {"longword-xelatex-german", "longword-german.txt"},
        {"longword-lualatex-german", "longword-german.txt"},
        {"longword-pango-german-ragged", "longword-german.txt"},
        {"longword-pango-english-ragged", "longword-english.txt"},
    };
    for (const auto& [name, source] : files)
        expectParagraphsAsWritten(name, source);
}

/// Georgian set by Pango, ragged and justified, whose font lacks the quotation marks: a fallback font draws a closing
/// mark and the stop after it, and Pango gives no space where it broke the line after them. Only the room after the
/// line tells, and a line that ends so short of a word too long for it goes on with its paragraph.
/// Each text holds the words of its paragraph, whichever form of the quotation marks it reads.
TEST_F(PdfProducers, GoOnPastAQuotationAndAStopThatAFallbackFontDraws) {
    const auto words = [](const std::string& text) { return test::wordsWithoutSigns(text, ".,:;!?\"'()„“”"); };
    std::istringstream lines(test::readFile(fixture("para-georgian-quoted.txt")));
    std::vector<std::vector<std::string>> paragraphs;
    for (std::string line; std::getline(lines, line);)
        paragraphs.push_back(words(line));
    for (const std::string name : {"para-pango-georgian-quoted", "justified-pango-georgian-quoted"}) {
        EXPECT_TRUE(load(name + ".pdf", test::readFile(fixture(name + ".pdf")))) << name;
        std::vector<std::vector<std::string>> read;
        for (const std::string& text : texts())
            read.push_back(words(text));
        EXPECT_EQ(read, paragraphs) << name;
    }
}

/// A paragraph of one line that ends its sentence where the next line's first word would have fitted ends there, though
/// the paragraph's first line is all the line above tells: Hebrew paragraphs of one and two lines set ragged by
/// XeLaTeX, flush where they begin. In a font that lacks the stop and the comma, which the file gives as the
/// replacement character, the sign after a line's last word may have been a stop: the room after it parts the
/// paragraphs alike.
TEST_F(PdfProducers, EndAParagraphOfOneLineWhereTheNextWordWouldHaveFitted) {
    expectParagraphsAsWritten("para-xelatex-hebrew-ragged", "para-hebrew-short.txt");
    EXPECT_TRUE(
        load("para-xelatex-hebrew-ragged-serif.pdf", test::readFile(fixture("para-xelatex-hebrew-ragged-serif.pdf"))));
    std::vector<std::string> read = texts();
    for (std::string& text : read)
        std::erase(text, ' ');
    for (const char* begun : {"כולםחוננו", "כלאדםזכאילזכויות", "לאיהיהאדם", "כלאדםזכאילהיות"})
        EXPECT_THAT(read, testing::Contains(testing::StartsWith(begun))) << begun;
    EXPECT_THAT(read, testing::Contains(testing::EndsWith("לעינויים\xEF\xBF\xBD")));

    // On a wider page, a paragraph of one line that ends with such a sign is the longest of the lines around it: the
    // lines under it show the margin, and the room that it leaves there.
    ASSERT_TRUE(load("para-xelatex-hebrew-ragged-serif-13cm.pdf",
                     test::readFile(fixture("para-xelatex-hebrew-ragged-serif-13cm.pdf"))));
    std::vector<std::string> written;
    std::istringstream source(test::readFile(fixture("para-hebrew-short.txt")));
    for (std::string paragraph; std::getline(source, paragraph);) {
        for (const char sign : {'.', ',', ';'})
            for (std::size_t at = paragraph.find(sign); at != std::string::npos; at = paragraph.find(sign, at))
                paragraph.replace(at, 1, "\xEF\xBF\xBD");
        written.push_back(paragraph);
    }
    EXPECT_EQ(texts(), written);
}

/// LuaLaTeX pushes a line down below the one before where their tallest glyphs would come closer than its skip
/// between lines allows: Arabic in Amiri with its marks stacked over letters that reach high stands from 17 to 23
/// points below the line before, where the boxes of its glyphs, which the font's ascent and descent give, leave gaps
/// as wide as those between paragraphs. The ink of the two lines stands as close as anywhere: each text is a paragraph
/// as written, first lines indented.
TEST_F(PdfProducers, TakeNoLinePushedDownForItsTallGlyphsForAParagraphsStart) {
    ASSERT_TRUE(load("para-lualatex-arabic-pointed.pdf", test::readFile(fixture("para-lualatex-arabic-pointed.pdf"))));
    std::istringstream source(test::readFile(fixture("para-arabic-pointed.txt")));
    std::vector<std::string> firstWords;
    for (std::string paragraph; std::getline(source, paragraph);)
        firstWords.push_back(paragraph.substr(0, paragraph.find(' ')));
    const std::vector<std::string> read = texts();
    ASSERT_EQ(read.size(), firstWords.size()) << testing::PrintToString(read);
    for (std::size_t paragraph = 0; paragraph < read.size(); ++paragraph)
        EXPECT_THAT(read[paragraph], testing::StartsWith(firstWords[paragraph] + ' ')) << paragraph;
}

/// LuaLaTeX stretches a justified Arabic word by a kashida glyph of Amiri's own, which the font's map of characters
/// leads to from none, and its text map gives it the replacement character: the source holds no kashida, and the
/// reading holds the source's grapheme clusters, "الكرامة" whole.
TEST_F(PdfProducers, ReadAProducersKashidaOfNoCharacterAsNothing) {
    std::istringstream tex(test::readFile(fixture("para-lualatex-arabic.tex")));
    std::string source;
    for (std::string line; std::getline(tex, line);) {
        if (!line.empty() && !line.starts_with('\\'))
            source += line + ' ';
    }
    ASSERT_TRUE(load("para-lualatex-arabic.pdf", test::readFile(fixture("para-lualatex-arabic.pdf"))));
    const std::string read = joined(texts());
    EXPECT_EQ(read.find("\uFFFD"), std::string::npos) << read;
    EXPECT_EQ(clustersOf(read), clustersOf(source));
}

/// A browser, an office suite and TeX tie the text of a tagged page to the paragraphs of its structure. On a page set
/// ragged with nothing between its paragraphs, a line that ends a sentence before a word too long for its room shows
/// no end, nor does a justified paragraph's last line that happens to reach the margin: the structure tells them. Nor
/// does a line of a narrow page end its paragraph, nor one that reads the other way begin one, where the structure
/// ties it and the next line to the same paragraph.
TEST_F(PdfProducers, BeginAParagraphWhereTheFilesStructureBeginsABlock) {
    const std::pair<const char*, const char*> files[] = {
        {"para-chromium-tagged-english", "longword-english.txt"},
        {"para-chromium-tagged-german", "longword-german.txt"},
        // Lines that the structure ties to one paragraph, however short of a long compound they end.
        {"para-chromium-tagged-german-narrow", "justified-german.txt"},
        {"para-chromium-tagged-hebrew", "para-pango-hebrew-ragged.txt"},
        // A Hebrew paragraph whose English sentence fills a line that reads from the left.
        {"para-chromium-tagged-hebrew-mixed", "para-chromium-tagged-hebrew-mixed.txt"},
        {"para-chromium-tagged-korean", "lines-korean.txt"},
        {"para-chromium-tagged-thai", "spaceless-thai.txt"},
        // A paragraph that ends on the first page's full last line, the next at the top of the second.
        {"para-chromium-tagged-pages", "para-chromium-tagged-pages.txt"},
        {"para-writer-tagged-german", "justified-german.txt"},
        {"para-writer-tagged-korean", "lines-korean.txt"},
        // TeX's tagging of a page set ragged, whose lines end sentences short of long compounds.
        {"para-lualatex-tagged-german", "longword-german.txt"},
        // The same pages whose contents name their properties, ids and all, from the page's resources: every
        // paragraph's, and every other line's, between contents that give them in place.
        {"para-chromium-tagged-german-named", "justified-german.txt"},
        {"para-writer-tagged-german-named", "justified-german.txt"},
    };
    for (const auto& [name, source] : files)
        expectParagraphsAsWritten(name, source);
}

/// A content that names its properties is tied to its block however the page around it is drawn: after an end that
/// closes nothing, and after an image given in place whose data reads as the end of a content; nor does the end of a
/// content that names its properties within a form close the page's content that draws the form. The first paragraph
/// goes on past its short line "ten." that the form follows, and the second, which names its properties, begins after
/// the first's full last line.
TEST_F(PdfProducers, TieAContentThatNamesItsPropertiesToItsBlock) {
    ASSERT_TRUE(load("named.pdf", test::readFile(fixture("para-hand-tagged-named.pdf"))));
    EXPECT_EQ(texts(), (std::vector<std::string>{
                           "The reading room opens early in the morning and it closes at ten. Those who work by day "
                           "may still come in late, and a reader may ask at the desk for any book of the shelves in "
                           "large type.",
                           "Every week the librarians add new titles to the shelves near the door, and readers may "
                           "ask for any of them in large type."}));
}

/// A broken structure parts no line from the next that the page alone would not: one whose every element is the whole
/// document, one whose ids tie to no content of the page, and one whose paragraphs hold no content read as the page
/// does without any. A content that two paragraphs claim belongs to neither, and the rest of the structure still
/// tells where the paragraphs begin. Nor does the structure part the text of a form drawn on the page.
TEST_F(PdfProducers, ReadAPageWhoseStructureIsBrokenAsThePageShowsIt) {
    ASSERT_TRUE(load("none.pdf", test::readFile(fixture("para-writer-tagged-german-none.pdf"))));
    const std::vector<std::string> untagged = texts();
    for (const char* name : {"para-writer-tagged-german-document", "para-writer-tagged-german-untied",
                             "para-writer-tagged-german-empty"}) {
        ASSERT_TRUE(load("broken.pdf", test::readFile(fixture(std::string(name) + ".pdf")))) << name;
        EXPECT_EQ(texts(), untagged) << name;
    }
    expectParagraphsAsWritten("para-writer-tagged-german-shared", "justified-german.txt");
    // The ids of the marked contents of a form that the page draws are those of the form's own structure, not the
    // page's: two paragraphs of full lines that only the page's ids would part.
    ASSERT_TRUE(load("form.pdf", test::readFile(fixture("para-hand-tagged-form.pdf"))));
    EXPECT_EQ(texts().size(), 1U) << testing::PrintToString(texts());
}

/// Pango gives the space at which it broke a line within a paragraph, for no glyph, where the line ends, and none at a
/// paragraph's end, so that on a page set ragged, neither indented nor parted by space, a paragraph ends where a line
/// gives none: after a sentence, however little room it leaves, under a space that the line above draws where the
/// boxes of the two lines meet, or on a page of Korean broken inside words, which gives such a space once; after a
/// title, which ends no sentence, where its room would have held the next line's first word whole. A line that gives
/// one goes on, however much room it seems to leave, and so do lines of Korean broken inside words, which give none.
/// The office suite draws that space at the end of the line, where the line has room for it: a line that ends its
/// sentence with room for a space and draws none ends its paragraph, and one without that room goes on.
TEST_F(PdfProducers, EndAParagraphWhereTheLayoutGivesNoSpaceAtTheLinesBreak) {
    const std::pair<const char*, const char*> files[] = {
        {"para-pango-one-line-narrow", "para-pango-one-line.txt"},
        {"lines-pango-korean-small", "lines-korean.txt"},
        {"lines-pango-korean-titled-wide", "lines-korean-titled.txt"},
        {"longword-pango-english-ragged-large", "longword-english.txt"},
        {"longword-writer-english-ragged", "longword-english.txt"},
        {"longword-writer-german-ragged", "longword-german.txt"},
        // Tibetan's shad ends its sentence: Pango gives the space after one where it broke a line within a paragraph,
        // and none after the shad that ends a paragraph on a full line.
        {"para-pango-tibetan", "para-tibetan.txt"},
        {"para-pango-tibetan-justified", "para-tibetan.txt"},
    };
    for (const auto& [name, source] : files)
        expectParagraphsAsWritten(name, source);
}

/// A stop within brackets opened on its line, after an abbreviation as "p." or "Nr.", ends neither its sentence nor its
/// paragraph, however short the line ends: the next line, which begins with the number and the closing bracket, is no
/// item of a list, and goes on with the paragraph, as the lines after a bracket closed before its paragraph's end do.
TEST_F(PdfProducers, GoOnWithAParagraphPastAStopWithinABracketLeftOpenAtALinesEnd) {
    for (const char* name : {"brackets-pango", "brackets-pango-narrow"})
        expectParagraphsAsWritten(name, "brackets-pango.txt");
}

/// A name or a compound that a producer breaks after its hyphen, before a capital, reads whole with its hyphen and no
/// space: in English and German pages of the office suite, Pango and Chromium, and in an English phrase of an Arabic
/// paragraph.
TEST_F(PdfProducers, ReadANameOrACompoundBrokenAfterItsHyphenBeforeACapitalWhole) {
    const std::pair<const char*, const char*> files[] = {
        {"para-writer-english-compounds", "para-english-compounds.txt"},
        {"para-writer-german-compounds", "para-german-compounds.txt"},
        {"para-pango-german-compounds", "para-german-compounds.txt"},
        {"para-chromium-english-compounds", "para-english-compounds.txt"},
        {"para-writer-arabic-phrases-6cm", "para-arabic-phrases.txt"},
    };
    for (const auto& [name, source] : files)
        expectWrittenWithItsSpaces(name, source);
}

/// A justified Arabic word that the office suite stretches with a run of kashidas between two of its letters, each
/// drawn without text and spanning a piece of the gap, reads whole: the run together closes the gap.
TEST_F(PdfProducers, ReadAJustifiedArabicWordStretchedByARunOfKashidasWhole) {
    expectWrittenWithItsSpaces("para-writer-arabic-phrases-justified", "para-arabic-phrases.txt");
}

/// The office suite sets a whole word alone on its line as closely as a piece of one that it cut at the margin, so the
/// file's language tells them: its patterns break "Straßenverkehrsbehörde" from "verschickt" and the other whole
/// words from the words after them, but none of the cut words at their cuts, nor the piece of one on a paragraph's
/// first line, which no full line comes before: only the language tells such a piece from a whole word that fills the
/// line.
TEST_F(PdfProducers, ReadAWordCutAtTheMarginWholeWhereTheLanguageBreaksNoWordThere) {
    const std::filesystem::path system = platform::HyphenationDictionary::folder();
    folder.write("hyphen/hyph_de_DE.dic", "UTF-8\nLEFTHYPHENMIN 2\nRIGHTHYPHENMIN 2\ne1v\ng1e\nn1f\n");
    platform::HyphenationDictionary::folder() = folder / "hyphen";
    const bool loaded = load("writer.pdf", test::readFile(fixture("justified-writer-german.pdf")));
    platform::HyphenationDictionary::folder() = system;
    ASSERT_TRUE(loaded);
    const SpacesRead spaces = spacesRead(paragraphsOf("justified-german.txt"), textsRead());
    EXPECT_THAT(spaces.added, testing::IsEmpty());
    EXPECT_EQ(spaces.missing, 0);
    // Where the file names no language, a whole word that fills a paragraph's first line keeps its space.
    ASSERT_TRUE(load("first-word.pdf", test::readFile(fixture("justified-xelatex-german-first-word.pdf"))));
    EXPECT_THAT(texts(),
                testing::Contains("Rechtsbehelfsbelehrungen liegen jedem Bescheid bei, den die Stadt verschickt."));
}

/// A whole word alone on its line that ends as near the margin as a piece of one that the producer cut there keeps its
/// space to the next line: where more room is left than a letter of the next line's first word, as TeX leaves it,
/// which never cuts a word without a hyphen, and where the document writes the next line's first word elsewhere on its
/// own. Pango's pieces of words wider than their lines, which fill them to the letter, still read whole, in the same
/// files. The file names no language.
TEST_F(PdfProducers, KeepTheSpaceAfterAWholeWordAloneOnItsLine) {
    const struct {
        const char* name;
        const char* source;
        std::vector<const char*> phrases;
    } files[] = {
        {"longword-xelatex-english-narrow",
         "longword-english.txt",
         {"Counterrevolutionary pamphlets", "Telecommunications providers"}},
        {"longword-pango-german",
         "longword-german.txt",
         {"Datenschutzgrundverordnung und", "Behindertengleichstellungsgesetz bleiben"}},
        // A piece of a word wider than a ragged line, which fills it where Pango gives no space at its end.
        {"longword-pango-german-ragged",
         "longword-german.txt",
         {"Datenschutzgrundverordnung und", "Behindertengleichstellungsgesetz bleiben"}},
        {"justified-pango-german-narrow",
         "justified-german.txt",
         {"Unterstützungsleistungen für", "Bundesausbildungsförderungsgesetzgebung regelt",
          "Kraftfahrzeugversicherungsnachweis abgelaufen", "Benachrichtigungsschreiben an",
          // Long words that end full lines, broken at the spaces after them, which Pango gives for no glyph.
          "Straßenverkehrsbehörde verschickt", "Zulassungsbescheinigung erneuert",
          "Barrierefreiheitsanforderungen verpflichten"}},
    };
    for (const auto& [name, source, phrases] : files) {
        const std::string pdf = std::string(name) + ".pdf";
        ASSERT_TRUE(load(pdf, test::readFile(fixture(pdf)))) << name;
        const std::string read = textsRead();
        for (const char* phrase : phrases)
            EXPECT_EQ(countOf(read, phrase), 1) << name << ": " << phrase;
    }
    // TeX's page loses none of its spaces.
    ASSERT_TRUE(load("tex.pdf", test::readFile(fixture("longword-xelatex-english-narrow.pdf"))));
    EXPECT_EQ(spacesRead(paragraphsOf("longword-english.txt"), textsRead()).missing, 0);
}

/// Vowel signs that are drawn before their consonant cluster, which XeLaTeX's text map gives before it as it draws
/// them, each read after its cluster as Unicode orders them, the two parts of a vowel drawn on both sides as the vowel.
/// The share of the text's grapheme clusters read in order; the text map gives some letters of conjuncts wrongly or
/// not at all, as Bengali's "স্ব" and Tamil's vowel sign i.
TEST_F(PdfProducers, ReadEachPreBaseVowelSignAfterItsCluster) {
    ASSERT_TRUE(load("order-xelatex.pdf", test::readFile(fixture("order-xelatex.pdf"))));
    const std::vector<std::string> read = texts();
    ASSERT_EQ(read.size(), 4u);
    const std::pair<const char*, double> scripts[] = {
        {"bengali", 0.7}, {"khmer", 0.9}, {"tamil", 0.9}, {"sinhala", 0.9}};
    for (std::size_t paragraph = 0; paragraph < read.size(); ++paragraph) {
        const auto [script, share] = scripts[paragraph];
        const std::vector<std::string> clusters = clustersOf(read[paragraph]);
        const double inOrder =
            shareInOrder(clustersOf(test::readFile(fixture("order-" + std::string(script) + ".txt"))), clusters);
        EXPECT_GE(inOrder, share) << script << ": " << read[paragraph];
    }
    // Words of the text whose letters the text map keeps; the vowels of two parts of Khmer, Tamil and Sinhala; a space
    // before a word that begins with such a sign, which the gap alone draws.
    for (const char* word : {"পরিবারের", "বিচারের ভিত্ত", "ដោយការទទួល", "ពីកំណើត", "ពិភពលោក", "នៃគ្រួសារ", "ស្មើ", "எல்லோருடைய",
                             "ஏற்றுக்கொள்வதே", "මනුෂ්‍යයෝ", "ගෞරවයෙ", "ඇත. ගෞරවයෙ", "සමාන වෙති",
                             // Conjuncts whose letters the map gives out of order: ya-phala, al-lakuna, Khmer's
                             // subscripts drawn under a consonant's glyph with its vowel sign aa.
                             "সদস্যের সমান", "এবং ন্যা", "නිදහස්ව", "අයිතිවාසිකම්වලින්", "ស្គាល់", "ស្មើគ្នា", "ជាមូលដ្ឋាន"})
        EXPECT_TRUE(std::ranges::any_of(read, [&](const std::string& text) {
            return text.find(word) != std::string::npos;
        })) << word;
    // Burmese's vowel sign e drawn left of the medial ra, which stands left of its consonant; its spaces gaps alone,
    // which stand unevenly where such signs are drawn before their letters, one before a medial ra that the text map
    // gives no text for.
    ASSERT_TRUE(load("order-burmese-xelatex.pdf", test::readFile(fixture("order-burmese-xelatex.pdf"))));
    std::string burmese;
    for (const std::string& text : texts())
        burmese += text;
    for (const char* word : {"အခြေခံ", "ဖြစ်သော", "လည်းကောင်း", "ကမ္ဘာပေါ်", "မွေး", "ကမ္ဘာပေါ်တွင် လွတ်လပ်မှု", "အုတ်မြစ် ဖြစ်သော",
                             "လည်းကောင်း၊ မွေးဖွားလာသူများ ဖြစ်သည်။", "မှုှင့် ငိမ်းချမ်း"})
        EXPECT_NE(burmese.find(word), std::string::npos) << word;
    // Malayalam's form of ra after a consonant, a glyph of virama and ra drawn left of its cluster, before the vowel
    // sign e drawn left of it too and after the form of ya drawn after it; one that begins a line is a word of
    // Poppler's own. The map leaves out the sign u of some conjuncts ("ട്ടു").
    ASSERT_TRUE(load("order-malayalam-xelatex.pdf", test::readFile(fixture("order-malayalam-xelatex.pdf"))));
    std::string malayalam;
    for (const std::string& text : texts())
        malayalam += (malayalam.empty() ? "" : "\n") + text;
    std::string source = test::readFile(fixture("order-malayalam.txt"));
    source.erase(source.find_last_not_of('\n') + 1);
    EXPECT_GE(shareInOrder(clustersOf(source), clustersOf(malayalam)), 0.98) << malayalam;
    for (const char* word :
         {"സ്വാതന്ത്ര്യത്തോടുംകൂടി", "അന്യോന്യം ഭ്രാതൃഭാവത്തോടെ", "രാഷ്ട്രീയാഭിപ്രായം", "ഈ പ്രഖ്യാപനത്തിലെ", "സ്വാതന്ത്ര്യങ്ങൾക്കും"})
        EXPECT_NE(malayalam.find(word), std::string::npos) << word;
    // Bengali's sign i drawn in one glyph with "ঠ" or "ট", which the text map gives sign first, in two fonts.
    ASSERT_TRUE(load("order-sign-glyph-bengali.pdf", test::readFile(fixture("order-sign-glyph-bengali-xelatex.pdf"))));
    std::string joined;
    for (const std::string& text : texts())
        joined += (joined.empty() ? "" : "\n") + text;
    for (const char* word : {"ঠিক তখনই", "তারা ঠিক করল", "টিকিট কেটে সে ঠিকানা", "মাটিতে", "চিঠি", "মিটিমিটি হাসল"})
        EXPECT_EQ(countOf(joined, word), 2) << word << ": " << joined;
    for (const char* misread : {"িঠক", "িটকিট", "মািটতে", "িচিঠ"})
        EXPECT_EQ(joined.find(misread), std::string::npos) << misread << ": " << joined;
}

/// Conjuncts of XeLaTeX's text map, which follows the drawing, read with their letters in the order of the text:
/// Bengali's ya-phala, which it gives as ya and virama, with a vowel sign drawn before the conjunct; Sinhala's
/// al-lakuna, given after a joiner, and the right part of the vowel e that a glyph of its consonant draws; Burmese's
/// vowel sign u after the sign i, given with a stacker, and one glyph of the medial ra and the sign u drawn before
/// its consonant. The shares of the text's grapheme clusters read in order; the map gives some letters of conjuncts
/// not at all (Bengali's "প্র", Sinhala's rakaransaya, Telugu's "్ర", the consonant of Kannada's "ಲಾ") or wrongly
/// (Sinhala's "ගුරු" as "ගුරැ"). Telugu and Kannada give the second consonant of a conjunct as consonant and virama,
/// a glyph drawn under or after the first, also where Poppler takes the first for a word of its own, and so does
/// Gurmukhi its ra and va drawn under the consonant before them (its ha so, and "ਕ੍ਰ", it gives no text for); Kannada
/// its reph after the cluster. Every space is read.
TEST_F(PdfProducers, ReadTheLettersOfEachConjunctInTheOrderOfTheText) {
    const struct {
        const char* name;
        double share;
        std::vector<const char*> words;
    } files[] = {
        {"bengali", 0.81, {"জন্য", "অন্য কোনো", "সৌভাগ্য", "ত্যেকেরই", "ত্যেক মানুষের"}},
        {"sinhala", 0.9, {"ආසියාවේ", "රටේ", "ලැබීමේ", "දරැවන්ට", "උගන්වති", "ගෞරවයෙන්"}},
        {"burmese", 1, {"မြန်မာနိုင်ငံသည်", "တစ်ခု", "သူတို့ကို", "နိုင်ငံတော်၏ မြို့တော်"}},
        {"telugu", 0.96, {"ధర్మం మరియు సత్యం మన కార్యం.", "జన్మించారు", "పిల్లలు విద్యను అభ్యసిస్తారు. అక్కడ మత్తు లేదు,", "ఒక్కరికీ"}},
        {"kannada", 0.63, {"ಧರ್ಮ ಮತ್ತು ಸತ್ಯ ನಮ್ಮ", "ಸ್ವತಂತ್ರ", "ಮಕ್ಕಳ", "ಯ್ಯನ್ನು", "ಹಕ್ಕು ಇ"}},
        // Paragraphs of Telugu set ragged, whose conjuncts' second consonants follow words of their own.
        {"telugu-paragraphs", 0.94, {"స్వత్వముల విషయమున", "జన్మతః స్వతం", "స్వేచ్ఛలు", "బానిసత్వంలో ఉంచరాదు"}},
        {"gurmukhi", 0.85, {"ਹੱਕ ਪ੍ਰਾਪਤ ਹਨ", "ਪ੍ਰੇਮ", "ਦਾ ਪ੍ਰਕਾ", "ਨੇ ਸ੍ਵੈ ਵਿ", "ਨਾਲ ਪ੍ਰ"}},
    };
    for (const auto& [script, share, words] : files) {
        const std::string name = std::string("order-conjuncts-") + script;
        ASSERT_TRUE(load(name + ".pdf", test::readFile(fixture(name + "-xelatex.pdf")))) << name;
        std::string read;
        for (const std::string& text : texts())
            read += (read.empty() ? "" : "\n") + text;
        std::string source = test::readFile(fixture(name + ".txt"));
        source.erase(source.find_last_not_of('\n') + 1);
        EXPECT_GE(shareInOrder(clustersOf(source), clustersOf(read)), share) << name << ": " << read;
        for (const char* word : words)
            EXPECT_NE(read.find(word), std::string::npos) << name << ": " << word;
        if (share == 1) {
            const SpacesRead spaces = spacesRead(source, read);
            EXPECT_THAT(spaces.added, testing::IsEmpty()) << name;
            EXPECT_EQ(spaces.missing, 0) << name;
        }
    }
}

/// XeLaTeX's text map, which follows the drawing, gives each reph after the cluster that it is drawn on, where Unicode
/// writes it before: "বর্ণ" read as "বণর্". Each paragraph's share of the grapheme clusters of its text read in order;
/// the map gives no text for some conjuncts, as Bengali's "প্র" and Odia's "ର୍ଣ୍ଣ", and names Assamese's ra in a reph by
/// Bengali's. A ra and virama drawn where they stand are read so: "पुनर्", and a reph on a cluster without text; the
/// virama's ink, which reaches on past the pen, closes no space after it.
TEST_F(PdfProducers, ReadEachRephBeforeTheClusterThatItIsDrawnOn) {
    ASSERT_TRUE(load("order-reph-xelatex.pdf", test::readFile(fixture("order-reph-xelatex.pdf"))));
    std::string read;
    for (const std::string& text : texts())
        read += (read.empty() ? "" : "\n") + text;
    const struct {
        const char* script;
        double share;
        std::vector<const char*> words;
    } scripts[] = {
        {"bengali", 0.85, {"জাতি, বর্ণ, ধর্ম ও মর্যাদা", "কর্তব্য", "সর্বজনীন", "কার্তিক"}},
        {"assamese", 0.85, {"সর্বসাধাৰণ মানুহৰ", "কর্তব্য আৰু ধর্ম", "সম্পর্কে"}},
        {"devanagari", 0.95, {"धर्म, कार्य और सर्वाधिकार", "पूर्ण", "वर्ष", "कर्तव्य", "पुनर् और अन्तर् ऐसे"}},
        {"gujarati", 0.8, {"ધર્મ, કાર્ય અને સર્વ", "વર્ષ"}},
        {"oriya", 0.8, {"ଧର୍ମ, କାର୍ଯ୍ୟ ଓ ସର୍ବ", "ବର୍ଷ ପୂର୍ ହେଲେ", "କର୍ବ୍ୟ ବଦଳେ"}},
        {"malayalam", 1, {"ധർമ്മം, കാര്യം, സൎവ്വ", "കൊണ്ടുപോയി, പോലെ"}},
    };
    // Each paragraph is read from where the first of its words above is, to where the next one's is.
    std::vector<std::string> sources;
    std::vector<std::size_t> starts;
    for (const auto& each : scripts) {
        std::string& source =
            sources.emplace_back(test::readFile(fixture(std::string("order-reph-") + each.script + ".txt")));
        source.erase(source.find_last_not_of('\n') + 1);
        starts.push_back(read.find(each.words.front(), starts.empty() ? 0 : starts.back()));
        ASSERT_NE(starts.back(), std::string::npos) << each.script;
    }
    starts.push_back(read.size());
    for (std::size_t at = 0; at < sources.size(); ++at) {
        const auto& [script, share, words] = scripts[at];
        const std::string paragraph = read.substr(starts[at], starts[at + 1] - starts[at]);
        EXPECT_GE(shareInOrder(clustersOf(sources[at]), clustersOf(paragraph)), share) << script << ": " << paragraph;
        for (const char* word : words)
            EXPECT_NE(paragraph.find(word), std::string::npos) << script << ": " << word;
    }
}

/// An office suite gives Devanagari's eyelash ra as a glyph of ra and virama without an advance, and the joiner after
/// it as a glyph of its own that carries the advance, and breaks a line after that joiner, inside its word:
/// "तर्‍हा" reads whole, its ra where it stands and no reph, as "दर्‍या" within the line does.
TEST_F(PdfProducers, ReadAnEyelashRaWhereItStandsAlsoWhereALineBreaksAfterIt) {
    ASSERT_TRUE(load("joiner.pdf", test::readFile(fixture("lines-writer-devanagari-joiner.pdf"))));
    std::string source = test::readFile(fixture("order-reph-devanagari.txt"));
    source.erase(source.find_last_not_of('\n') + 1);
    EXPECT_THAT(texts(), testing::ElementsAre(source));
}

/// A glyph that the text map gives no text for, drawn at the end of a word, as XeLaTeX draws Devanagari's vowel sign
/// ii, closes no gap as wide as a space that TeX leaves after it: every space of the source is read, however many of
/// its letters the map leaves out.
TEST_F(PdfProducers, KeepTheSpaceAfterAWordThatEndsInAGlyphWithoutText) {
    ASSERT_TRUE(load("spaced-devanagari-xelatex.pdf", test::readFile(fixture("spaced-devanagari-xelatex.pdf"))));
    const std::string read = joined(texts());
    std::string source = test::readFile(fixture("spaced-devanagari.txt"));
    std::ranges::replace(source, '\n', ' ');
    // The page's number, alone under the text, adds one.
    EXPECT_EQ(std::ranges::count(read, ' '), std::ranges::count(source, ' ') + 1) << read;
    // Words around such spaces, as the map gives them.
    for (const char* words : {"भारत क राजधानी", "नद के", "बे शाम", "धान क रोपाई"})
        EXPECT_NE(read.find(words), std::string::npos) << words;
    // LuaLaTeX draws a piece of a vowel sign without text within the box of a word's last cluster, as Kannada's and
    // Telugu's sign u or i after a conjunct, and shrinks the spaces of its tight lines to less than the narrowest
    // space: the piece closes none of them.
    for (const char* script : {"kannada", "telugu"}) {
        const std::string name = std::string("spaced-") + script;
        ASSERT_TRUE(load(name + ".pdf", test::readFile(fixture(name + "-lualatex.pdf")))) << name;
        // LuaLaTeX leaves the first line of the Kannada page short, though the next line's first word would have
        // fitted there, as it measures the glyphs narrower than it draws them: which paragraph a word is read in is
        // not asked here.
        std::string text;
        for (const std::string& paragraph : texts())
            text += (text.empty() ? "" : " ") + paragraph;
        std::string source = test::readFile(fixture(name + ".txt"));
        source.erase(source.find_last_not_of('\n') + 1);
        for (std::size_t at; (at = source.find("\n\n")) != std::string::npos;)
            source.replace(at, 2, " ");
        const SpacesRead spaces = spacesRead(source, text);
        EXPECT_THAT(spaces.added, testing::IsEmpty()) << name;
        EXPECT_EQ(spaces.missing, 0) << name << ": " << text;
    }
}

/// Noto Serif Kannada draws the form of a conjunct's second consonant under the first without an advance, and every
/// producer gives it none: the shaper moves the pen past it by the offset of the next glyph alone, so that the gap
/// after it, as wide as a space, is the room that its ink takes. The gap is measured from that ink to the ink of the
/// glyph after it where the two share some of their height, as a comma does ("ಬಣ್ಣ,"), not under the next word's
/// letters, which stand over it beyond a space ("ಹಕ್ಕುಗಳಲ್ಲಿ ಸಮಾನ"). Chromium gives such a cluster as one text in the
/// place of its glyphs, the form without text of its own. XeLaTeX's text map follows the drawing, and gives no text
/// for the consonant of many clusters of Kannada and Odia, as "ಭಾ" and "ସ୍ୱା": a vowel sign drawn on such a glyph after
/// a space begins the next word, and the space is read; a conjunct without text at a word's end, as "ଦ୍ଧ", closes no
/// space that TeX shrinks after it.
TEST_F(PdfProducers, ReadTheSpacesAroundConjunctsThatTakeNoAdvance) {
    std::string source = test::readFile(fixture("spaced-kannada.txt"));
    source.erase(source.find_last_not_of('\n') + 1);
    for (std::size_t at; (at = source.find("\n\n")) != std::string::npos;)
        source.replace(at, 2, " ");
    for (const char* producer : {"chromium", "pango", "lualatex"}) {
        const std::string name = std::string("spaced-kannada-serif-") + producer + ".pdf";
        ASSERT_TRUE(load(name, test::readFile(fixture(name)))) << name;
        std::string read;
        for (const std::string& text : texts())
            read += (read.empty() ? "" : " ") + text;
        const SpacesRead spaces = spacesRead(source, read);
        EXPECT_THAT(spaces.added, testing::IsEmpty()) << name;
        EXPECT_EQ(spaces.missing, 0) << name << ": " << read;
    }
    const auto readOf = [&](const std::string& name) {
        EXPECT_TRUE(load(name, test::readFile(fixture(name)))) << name;
        std::string read;
        for (const std::string& text : texts())
            read += (read.empty() ? "" : " ") + text;
        return read;
    };
    // The letters as XeLaTeX's text map gives them, each space where the text has one.
    const std::string kannada = readOf("spaced-kannada-serif-xelatex.pdf");
    for (const char* words : {"ಬಣ್ಣ, ಲಿಂಗ, ", "ದರ ಾವದಿಂದ", "ತಂತ್ರ್ಯಗಳು ಜಾಂಗ", "ಜನ್ಮದ ಾವು", "ವನು್ನ ಎಾ್ಲ"})
        EXPECT_NE(kannada.find(words), std::string::npos) << words << ": " << kannada;
    std::string oriyaSource = test::readFile(fixture("spaced-oriya.txt"));
    const std::string oriya = readOf("spaced-oriya-xelatex.pdf");
    EXPECT_EQ(std::ranges::count(oriya, ' '), std::ranges::count(oriyaSource, ' ') + 2) << oriya;
    for (const char* words : {"ଜନ୍ମକାଳରୁ ାଧୀନ।", "ଅଧିକାର ଓ ାଧୀନତା", "ବୁି ଓ ବିବେକ", "ସମ ଅଧିକାର", "ସି ବା ଜନ୍ମ"})
        EXPECT_NE(oriya.find(words), std::string::npos) << words << ": " << oriya;
    // A line whose words begin so, after the glyph without text that the space before them parts from the word
    // before, is no row of a table: the paragraph reads whole.
    ASSERT_TRUE(load("order-conjuncts-kannada.pdf", test::readFile(fixture("order-conjuncts-kannada-xelatex.pdf"))));
    EXPECT_EQ(texts().size(), 1U);
}

/// Pointed Hebrew with its accents, each mark read with the letter that the text map puts it after: a browser gives
/// each letter with its marks as one text in the place of glyphs that it draws back over the letter, a mark first,
/// raised within a final kaf; Pango draws each mark where its ink stands, after its letter, a short line's few marks at
/// either end of their letters; XeLaTeX draws its lines from the left, each mark before its letter, which Poppler may
/// take for the start of the letter's word, the accents at either end of it, and draws a glyph without text for the
/// stops and commas that its font lacks. In a font that has the points but not the accents, as DejaVu Sans, Pango and
/// the office suite draw each accent from a fallback font, which knows nothing of its letter: Pango draws it in a run
/// of its own where the pen left its letter, at the letter's left end, whatever the points of the line tell of where
/// their ink stands, and a letter's second accent in the same run; the office suite gives an accent first among the
/// marks of its letter. The shares of the text's grapheme clusters and of its words read in order; the words whole, as
/// they are written, where all clusters are read in order.
TEST_F(PdfProducers, ReadPointedHebrewWithEachMarkOnItsLetter) {
    // The words that end in a stop or a comma XeLaTeX gives no text for are not read whole.
    const struct {
        const char* name;
        const char* source;
        double share;
        double words;
    } files[] = {{"order-hebrew-chromium", "order-hebrew.txt", 1, 1},
                 {"order-hebrew-pango", "order-hebrew.txt", 1, 1},
                 {"order-hebrew-xelatex", "order-hebrew.txt", 0.97, 0.88},
                 {"order-hebrew-pango-dejavu", "order-hebrew.txt", 1, 1},
                 {"order-hebrew-writer-dejavu", "order-hebrew.txt", 1, 1},
                 {"order-hebrew-doubled-accents-pango", "order-hebrew-doubled-accents.txt", 1, 1}};
    for (const auto& [name, source, share, words] : files) {
        const std::string written = test::readFile(fixture(source));
        const std::string pdf = std::string(name) + ".pdf";
        EXPECT_TRUE(load(pdf, test::readFile(fixture(pdf)))) << name;
        std::string read;
        for (const std::string& text : texts())
            read += (read.empty() ? "" : "\n") + text.substr(text.starts_with(' ') ? 1 : 0);
        EXPECT_GE(shareInOrder(clustersOf(written), clustersOf(read)), share) << name << ": " << read;
        EXPECT_GE(shareInOrder(wordsOf(written), wordsOf(read)), words) << name << ": " << read;
        if (share == 1) {
            EXPECT_THAT(spacesRead(written, read).added, testing::IsEmpty()) << name;
        }
    }
}

/// Scripts that part their phrases or words with spaces, each read with its spaces and no other, but a space that falls
/// at a line's end where nothing tells it from a break inside a word. XeLaTeX and LuaLaTeX draw Lao's spaces as gaps
/// alone, narrower than a fifth of the font's size; set loose, XeLaTeX stretches the breaks between Lao's words alike
/// too, each narrower than a space by a word space; in a narrower column, XeLaTeX could not fit a few lines, which
/// stand out a word or more past the end that its other lines share: lines that end there are full, broken inside a
/// phrase, and go on without a space; LuaLaTeX breaks Lao at its spaces alone and justifies it there, so
/// that the gaps of some lines stand wider than the next line's first word would have taken. Pango and Chromium break
/// Korean between any two syllables, and draw no space at a line's end: a line that ends within a letter of the margin
/// goes on without one, but for one that left room for the next line's first syllable short of the widest line of its
/// column, whichever line of its paragraph reaches furthest, however the positions of the glyphs round; nor does a line
/// that left no room for a space and that syllable, as wide as the page's syllables stand, show a page broken at spaces
/// alone, justified or not; XeLaTeX and an office suite break justified Korean at its spaces alone, which a line that
/// would have held another syllable at its end, or in the gaps that justification widened, shows, and draw none there
/// either, nor, ragged, the space that would not have fitted before the margin, where those it drew left such room
/// after them; with Korean's line breaking locale, XeLaTeX breaks between any two syllables, so that a justified line
/// that ends at a space goes on without one; a title over a paragraph, short and without a stop, shows nothing of the
/// kind. Pango and Chromium break Tibetan after a syllable's mark, with no space, and draw the clusters of Tibetan and
/// Khmer wider than Poppler's boxes of their letters, or as a glyph without text after them, which leaves no gap inside
/// a word. Pango and LuaLaTeX break Khmer at its spaces alone, so that each line ends where one stood, also where most
/// lines end too close to the margin to show it but a few end within a sentence with room for the next word, and gives
/// that space for no glyph, which a space that the line above draws over the line's end, where the boxes of the two
/// lines meet, is not; Pango breaks Lao and Burmese so too, ragged where few lines reach the margin, or justified, some
/// gaps stretched past the next line's first word, or a line of one phrase spread to the margin past it, and draws the
/// spaces of a Burmese font whose baseline stands over the middles of its letters' boxes there, as Chromium does, and
/// gives the spaces it broke such lines at on that baseline; where a justified line holds a single phrase, Pango
/// spreads its clusters apart, which parts no words, however little it spreads them, nor where a page of Khmer without
/// spaces spreads its clusters by gaps of many widths, some as wide as a Latin word space, nor on a justified line of
/// Tibetan. A phrase wider than its line Pango breaks inside a word where the line is full, or short of the margin
/// inside a word or before one too wide for the room left, and gives no space there: it goes on without one. Chromium
/// breaks Khmer and Lao between words, also where it justifies the lines and leaves a paragraph's last line short by
/// less than the next phrase: no space is added there, and those it broke its lines at are lost, but where a line left
/// room for the next line's whole first phrase, at its end or in the gaps that justification widened, where a break
/// inside that phrase would have set it, whatever the dictionary: there the line ends at a space. Its dictionary finds
/// other words than Unicode's line breaking: in Khmer OS, lines end inside what the latter takes for one word, and
/// justification widens gaps past its shorter first words; such lines go on without a space. Whatever the producer, a
/// line that ends before a word that the text writes within its lines after a space, more than once, and never straight
/// after a letter, as Lao's "ແລະ" and Khmer's "និង", ends at a space. LuaLaTeX draws no space in
/// Arabic either: in Amiri, a word's next piece begins a little past a letter that joins none after it, a gap narrower
/// than the line's spaces, which parts nothing.
TEST_F(PdfProducers, ReadTheSpacesOfScriptsThatPartTheirPhrasesOrWords) {
    const struct {
        const char* name;
        const char* source;
        int spacesAtLineEnds;
    } files[] = {
        {"spaced-lao-xelatex", "spaced-lao.txt", 2},
        {"spaced-lao-lualatex", "spaced-lao.txt", 0},
        {"spaced-lao-xelatex-loose", "spaced-lao.txt", 2},
        {"spaced-lao-xelatex-narrow", "spaced-lao.txt", 2},
        // A column too narrow for most lines, set tight: TeX leaves their breaks closed and their spaces as the font
        // gives them, where a line may hold a phrase or two of one word each, whose spaces stand at every place where
        // it may break. No line opens its breaks beside its spaces: those gaps are spaces.
        {"spaced-lao-xelatex-narrower", "spaced-lao.txt", 6},
        // Set loose in narrow columns, XeLaTeX stretches the breaks of a line that holds no space as wide as the spaces
        // of other lines, each alike, some spread a little by the marks of the clusters beside them; where its
        // dictionary and Unicode's differ at a place or two the line still breaks at the rest. A line whose gaps stand
        // alike at every place where it may break, and nowhere else, tells its spaces from such breaks no more than a
        // line's end does: those are untold too, but where a place inside a phrase, opened a little, shows its gaps for
        // spaces.
        {"spaced-lao-xelatex-loose-narrow", "spaced-lao.txt", 16},
        {"spaced-lao-xelatex-loose-sans", "spaced-lao.txt", 10},
        {"spaced-lao-xelatex-loose-column", "spaced-lao.txt", 3},
        {"lines-pango-korean", "lines-korean.txt", 0},
        {"lines-chromium-korean", "lines-korean.txt", 3},
        {"lines-chromium-korean-wide", "lines-korean.txt", 0},
        {"lines-pango-tibetan", "lines-tibetan.txt", 0},
        {"lines-chromium-tibetan", "lines-tibetan.txt", 0},
        {"lines-pango-khmer", "lines-khmer.txt", 0},
        {"lines-pango-khmer-narrow", "lines-khmer.txt", 0},
        {"para-pango-khmer-serif-small", "para-khmer-three.txt", 0},
        {"lines-chromium-khmer", "lines-khmer.txt", 0},
        {"para-pango-khmer", "para-pango-khmer.txt", 0},
        {"para-lualatex-khmer", "para-pango-khmer.txt", 0},
        {"para-pango-khmer-serif-narrow", "para-khmer-three.txt", 0},
        {"para-pango-khmer-indented", "para-khmer-three.txt", 0},
        {"para-chromium-khmer-justified", "para-khmer-three.txt", 5},
        {"para-chromium-khmer-os-justified", "para-khmer-three.txt", 2},
        {"para-chromium-khmer-os", "para-khmer-three.txt", 2},
        {"para-chromium-khmer-os-narrow", "para-khmer-three.txt", 7},
        {"para-chromium-lao-justified", "spaced-lao.txt", 1},
        {"para-chromium-lao", "spaced-lao.txt", 1},
        // XeLaTeX breaks Burmese between words, and ends a line short before a word that would have overfilled it by
        // less than the glyphs' positions round: a break inside a word, though the room that the line shows seems to
        // hold the rest of it. Nor do the gaps of a line that ends short tell room, however wide they stand.
        {"order-conjuncts-burmese-xelatex", "order-conjuncts-burmese.txt", 0},
        // Broken with a stretchable skip at each break: a line may stretch its spaces alone, each alike and as wide
        // as another line's stretched breaks, and leave the breaks inside its phrases closed; those gaps are spaces.
        // A paragraph's last line of two phrases, one gap where it may break and no other, tells nothing.
        {"spaced-burmese-xelatex", "order-conjuncts-burmese.txt", 2},
        {"para-pango-burmese-justified", "para-burmese.txt", 0},
        {"para-pango-burmese-serif", "para-burmese.txt", 0},
        {"para-pango-burmese-serif-wide", "para-burmese.txt", 0},
        {"para-chromium-burmese-serif", "para-burmese.txt", 2},
        {"para-chromium-burmese-padauk", "para-burmese.txt", 0},
        {"para-chromium-burmese-padauk-justified", "para-burmese.txt", 0},
        {"para-chromium-burmese-padauk-wide", "para-burmese.txt", 2},
        // Narrow ragged lines whose dictionary breaks leave as much room before the next line's first word, as
        // Unicode's line breaking finds it, as the breaks at spaces do: the page is not taken for one broken at spaces
        // alone, and its dictionary's breaks go on without a space.
        {"para-chromium-burmese-padauk-narrow", "para-burmese.txt", 5},
        // Ragged lines that Chromium broke after a sign that ends a sentence or a phrase, the khan, Myanmar's little
        // section or its genitive (on the serif page above), where the text parts its phrases with spaces and writes
        // no such sign straight before a letter: the space stood there. Where the text writes a khan without a space
        // after it within a line, a line that ends in one goes on without a space too.
        {"para-chromium-khmer-wide", "para-khmer-three.txt", 2},
        {"para-chromium-burmese-noto", "para-burmese.txt", 0},
        {"para-chromium-khmer-tight", "para-khmer-three-tight.txt", 2},
        {"para-pango-lao", "spaced-lao.txt", 0},
        {"para-pango-lao-narrow", "spaced-lao.txt", 0},
        {"para-pango-lao-indented", "spaced-lao.txt", 0},
        {"para-pango-lao-justified", "spaced-lao.txt", 0},
        {"para-pango-khmer-justified", "para-khmer-three.txt", 0},
        {"para-pango-khmer-justified-narrow", "para-khmer-three.txt", 0},
        {"para-pango-khmer-justified-wide", "para-khmer-three.txt", 0},
        {"para-pango-khmer-unspaced-justified", "para-khmer-three-unspaced.txt", 0},
        {"lines-pango-tibetan-justified", "lines-tibetan.txt", 0},
        {"para-pango-khmer-long-phrase", "para-khmer-long-phrase.txt", 0},
        {"lines-xelatex-korean", "lines-korean.txt", 0},
        {"lines-xelatex-korean-locale", "lines-korean.txt", 4},
        {"lines-writer-korean", "lines-korean.txt", 0},
        {"lines-writer-korean-ragged", "lines-korean.txt", 0},
        {"lines-chromium-korean-titled", "lines-korean-titled.txt", 3},
        // A line that leaves room for a syllable but not for the stop after it, which may not begin a line: the last
        // line holds both, and a producer that breaks inside words broke there too.
        {"lines-chromium-korean-stop", "lines-korean-stop.txt", 2},
        {"lines-pango-korean-titled-indented", "lines-korean-titled.txt", 0},
        {"lines-pango-korean-justified-indented", "lines-korean.txt", 0},
        // Narrow lines, full to the margin, which Pango broke at spaces it gives for no glyph and inside words or
        // between words of Thai, where it gives none: each line's end reads as the page gives it, however full.
        {"para-pango-burmese-noto-justified-narrow", "para-burmese.txt", 0},
        {"lines-pango-thai-justified-narrow", "spaceless-thai.txt", 0},
        // Ragged lines of Thai that Pango broke between words, each paragraph of two lines whose first fills the
        // margin: the short lines are paragraphs' ends, however many, and the next line's first phrase a line wide.
        {"para-pango-thai", "spaceless-thai.txt", 0},
        // The same wider in a serif, where Pango broke a few lines at spaces, which it gives: a line that gives none
        // broke at none, and one that ends short so is a paragraph's end, not a break at a space.
        {"para-pango-thai-serif", "spaceless-thai.txt", 0},
        // Ragged lines that Pango broke inside a phrase, between two words that its dictionary finds, short of the
        // margin by less than the next word, where it gives no space.
        {"para-pango-khmer-narrow-dictionary", "para-khmer-three.txt", 0},
        {"para-lualatex-arabic-amiri", "para-arabic-amiri.txt", 0},
        // Ragged lines of an office suite, which draws the space at which it broke a line at the line's end; a line
        // under it may end where that space does, which is not its own.
        {"para-writer-khmer-ragged", "para-khmer-three.txt", 0},
        {"para-writer-lao-ragged", "spaced-lao.txt", 0},
        {"para-writer-burmese-ragged", "para-burmese.txt", 0},
        // Persian words with a zero-width non-joiner, which an office suite and Chromium draw as a glyph of its own
        // at the pen, with an advance that they do not move the pen by: it keeps its place between the letters that
        // it parts, and parts no word.
        {"spaced-persian-chromium", "spaced-persian.txt", 0},
        {"spaced-persian-writer", "spaced-persian.txt", 0},
    };
    for (const auto& [name, sourceName, spacesAtLineEnds] : files) {
        const std::string source = test::readFile(fixture(sourceName));
        EXPECT_TRUE(load(std::string(name) + ".pdf", test::readFile(fixture(std::string(name) + ".pdf")))) << name;
        std::string read;
        for (const std::string& text : texts())
            read += (read.empty() ? "" : "\n") + text;
        const SpacesRead spaces = spacesRead(source.substr(0, source.find_last_not_of('\n') + 1), read);
        EXPECT_THAT(spaces.added, testing::IsEmpty()) << name;
        EXPECT_EQ(spaces.missing, spacesAtLineEnds) << name;
    }
    // XeLaTeX draws the space glyph for each non-joiner of Persian words, where the font has none for it, and takes its
    // advance back before the next letter: no space. Its text map gives no text for the non-joiners.
    {
        std::string source = test::readFile(fixture("spaced-persian-nonjoiners.txt"));
        source.erase(source.find_last_not_of('\n') + 1);
        for (std::size_t at; (at = source.find("\u200C")) != std::string::npos;)
            source.erase(at, std::string_view("\u200C").size());
        ASSERT_TRUE(load("persian.pdf", test::readFile(fixture("spaced-persian-xelatex.pdf"))));
        std::string read;
        for (const std::string& text : texts())
            read += (read.empty() ? "" : "\n") + text;
        const SpacesRead spaces = spacesRead(source, read);
        EXPECT_THAT(spaces.added, testing::IsEmpty());
        EXPECT_EQ(spaces.missing, 0);
    }
    // Titles that end short of the margin on a page that gives its break spaces, where no space follows them: they end
    // their own lines rather than inside a word, whether or not they read as texts of their own. The wider page gives
    // a single such space, which tells as well as many that the lines without one broke inside a word.
    std::string source = test::readFile(fixture("lines-korean-titled.txt"));
    source.erase(source.find_last_not_of('\n') + 1);
    std::ranges::replace(source, '\n', ' ');
    for (const char* name : {"lines-pango-korean-titled-narrow", "lines-pango-korean-titled-wide"}) {
        ASSERT_TRUE(load("titled.pdf", test::readFile(fixture(std::string(name) + ".pdf")))) << name;
        std::string read;
        for (const std::string& text : texts())
            read += (read.empty() ? "" : " ") + text;
        const SpacesRead spaces = spacesRead(source, read);
        EXPECT_THAT(spaces.added, testing::IsEmpty()) << name;
        EXPECT_EQ(spaces.missing, 0) << name;
    }
}

/// XeLaTeX's text map of Khmer gives some vowel signs and subscripts in the order in which it draws them, so that only
/// the runs between its spaces compare. Set loose in a narrow column, it stretches the breaks that its dictionary finds
/// on a line that holds no space as wide as the spaces of other lines: those part no phrase. Where a line's gaps stand
/// alike at every place where it may break, nothing tells its spaces from such breaks, nor at a line's end.
TEST_F(PdfProducers, ReadKhmerLinesWhoseBreaksTeXStretchedWithoutSpaces) {
    const struct {
        const char* name;
        const char* source;
        int untold;
    } files[] = {{"spaced-khmer-xelatex-loose-narrow", "para-khmer-three.txt", 15}};
    for (const auto& [name, sourceName, untold] : files) {
        EXPECT_TRUE(load(std::string(name) + ".pdf", test::readFile(fixture(std::string(name) + ".pdf")))) << name;
        std::string read;
        for (const std::string& text : texts())
            read += (read.empty() ? "" : "\n") + text;
        const SpacesRead spaces = phrasesRead(test::readFile(fixture(sourceName)), read);
        EXPECT_THAT(spaces.added, testing::IsEmpty()) << name;
        EXPECT_EQ(spaces.missing, untold) << name;
    }
}

/// Paragraphs of Khmer and Burmese, each read as one text with its letters whatever spaces a line's end leaves untold:
/// an office suite justifies them with a little space after each, Chromium with none, and a paragraph's last line,
/// which ends in a khan, Khmer's full stop, may end short of the lines around it by less than a letter. On a page of a
/// few lines of Burmese, too few to tell the margin by, which Chromium breaks where its dictionary finds a word's end,
/// ragged or justified, the line under a paragraph's short last line, or the line above it, shows room for the whole
/// of the next one's first phrase. Chromium's dictionary finds longer words in Khmer OS than Unicode's line breaking
/// does, and leaves a ragged line short within its sentence, no khan at its end, before a word that the latter would
/// have broken after a syllable that fits in the room: it goes on with its paragraph, as does a line of Burmese that
/// ends in a sign that Myanmar writes for a word, the genitive "၏". Lao, which ends its paragraphs in
/// a letter, ends one at a ragged line short by such a word all the same. Pango justifies Burmese at its spaces alone,
/// so that every line of a paragraph but its last holds a few long phrases spread evenly from margin to margin, none a
/// plain line, their gaps wide as a table's: the last of them, which runs on into the short last line and would not
/// have held its first phrase, is no row, nor are those above it. On a page of five such lines, too few to tell the
/// margin by, every line around a paragraph's last but the page's last ends at the margin: the last line of the first
/// paragraph, which ends in a section mark short by less than the next phrase, ends its paragraph there. In a font
/// whose baseline stands over the middles of its letters' boxes, Pango gives the space at which it broke a ragged line
/// there, which tells a line that ends in a section mark within its paragraph from the paragraph's last line, as full;
/// nor are narrow justified lines after such a space rows of a table, their first lines indented, however few phrases
/// they hold. Under a paragraph's indented first line that Pango broke at a space, which it gives, a line at the margin
/// that ends further out goes on with it, however far apart their ends stand. On a page of Thai whose first lines are
/// indented and where Pango gives the spaces it broke lines at, a line that gives none goes on under a line at the
/// margin, though Unicode's dictionary finds the next line's first word short enough for its room: Pango's finds it
/// longer, "ถูกต้อง" where Unicode's finds "ถูก". Pango justifies every line of a paragraph of Thai or Lao but its last,
/// which ends in a letter as wide as it is: a line that ends short of the lines around it ends its paragraph, however
/// little room it leaves for the next line's first word.
TEST_F(PdfProducers, ReadEachParagraphOfKhmerBurmeseLaoAndThaiAsOneText) {
    const struct {
        const char* name;
        const char* source;
    } files[] = {{"para-writer-khmer-justified", "para-khmer-three.txt"},
                 {"para-chromium-khmer-justified-wide", "para-khmer-three.txt"},
                 {"para-chromium-khmer-os", "para-khmer-three.txt"},
                 {"para-chromium-khmer-os-narrow", "para-khmer-three.txt"},
                 {"para-chromium-burmese-padauk", "para-burmese.txt"},
                 {"para-chromium-burmese-padauk-justified", "para-burmese.txt"},
                 {"para-chromium-burmese-padauk-wide", "para-burmese.txt"},
                 {"para-chromium-burmese-padauk-large", "para-burmese.txt"},
                 {"para-chromium-lao", "spaced-lao.txt"},
                 {"para-pango-burmese-justified-padauk", "para-burmese.txt"},
                 {"para-pango-burmese-justified-noto", "para-burmese.txt"},
                 {"para-pango-burmese-justified-padauk-wide", "para-burmese.txt"},
                 {"para-pango-burmese-justified-noto-small", "para-burmese.txt"},
                 {"para-pango-burmese-serif-wide", "para-burmese.txt"},
                 {"para-pango-burmese-justified-indented", "para-burmese.txt"},
                 {"para-pango-lao-indented-wide", "spaced-lao.txt"},
                 {"para-pango-thai-indented", "spaceless-thai.txt"},
                 {"para-pango-lao-justified-large", "spaced-lao.txt"},
                 {"para-pango-thai-justified", "spaceless-thai.txt"}};
    for (const auto& [name, sourceName] : files) {
        std::vector<std::string> paragraphs;
        std::istringstream lines(test::readFile(fixture(sourceName)));
        for (std::string line; std::getline(lines, line);)
            paragraphs.push_back(line);
        EXPECT_TRUE(load(std::string(name) + ".pdf", test::readFile(fixture(std::string(name) + ".pdf")))) << name;
        const std::vector<std::string> read = texts();
        ASSERT_EQ(read.size(), paragraphs.size()) << name;
        for (std::size_t at = 0; at < read.size(); ++at)
            EXPECT_EQ(clustersOf(read[at]), clustersOf(paragraphs[at])) << name << ' ' << at;
    }
}

/// A table of one word to a cell, its cells spread evenly, over a short line begun at its left edge: its last row
/// leaves room for far more than that line's first word, as a justified line does not, and stays a row, as do the
/// rows above it.
TEST_F(PdfProducers, KeepATablesRowsOverAShortLineAtItsEdge) {
    ASSERT_TRUE(load("table-chromium-last-row.pdf", test::readFile(fixture("table-chromium-last-row.pdf"))));
    EXPECT_THAT(texts(), testing::ElementsAre("Year Town City", "1901 2153 3410", "1931 4418 5160", "Counted again."));
}

/// A justified line of a single phrase, which Pango spreads to the margin, ends at a space, though it reaches the
/// margin as a line that Pango broke inside a word where it was full does. In Khmer OS Battambang and Siemreap, Pango
/// spreads the clusters of such a line so far apart that the point at which it draws a cluster's last vowel sign or
/// mark stands nearer the next cluster than its own: each reads with the letter that the text map gives it after. Each
/// paragraph holds the letters and the spaces of its source.
TEST_F(PdfProducers, KeepTheSpaceAfterAJustifiedLineOfOnePhrase) {
    std::vector<std::string> paragraphs;
    std::istringstream lines(test::readFile(fixture("para-khmer-three.txt")));
    for (std::string line; std::getline(lines, line);)
        paragraphs.push_back(line);
    for (const char* font : {"battambang", "siemreap"}) {
        const std::string name = "para-pango-khmer-justified-" + std::string(font) + ".pdf";
        EXPECT_TRUE(load(name, test::readFile(fixture(name))));
        const std::vector<std::string> read = texts();
        ASSERT_EQ(read.size(), paragraphs.size()) << name;
        for (std::size_t at = 0; at < read.size(); ++at) {
            EXPECT_EQ(clustersOf(read[at]), clustersOf(paragraphs[at])) << name << ": " << read[at];
            EXPECT_EQ(std::ranges::count(read[at], ' '), std::ranges::count(paragraphs[at], ' ')) << read[at];
        }
    }
}

/// Urdu in Nastaliq, whose words step down from right to left, each on a slope of its own, set by Pango, Chromium and
/// an office suite: each line is the band that its glyphs share, though a word may begin high where the next ends low,
/// and each paragraph a text. The pieces of a word stand as far apart as its words, which only the spaces drawn part; a
/// letter stacked over the end of the next, as a hamza's yeh over a yeh barree, reads in the order of the text map; a
/// letter raised into the line above takes none of the spaces drawn there, nor does a second space drawn without an
/// advance at its end part it from the rest of its word; a line's first two glyphs, stepping steeply, set no line at an
/// angle where the third shares their band. A word's first letter reaches further towards the line's start than its
/// box, so that a line seems indented and its first word narrow, set narrower and in other sizes; only a sentence's end
/// before it parts it from the line above, and the line under it, beginning with a letter that joins none, does not
/// seem to stand out from it. Where the last line of a justified paragraph ends short of the margin by
/// less than a word, the space after the paragraph parts it: the foot that most of the letters of its lines share steps
/// down further there, however unevenly their tops and bottoms do, also on a page of five lines, in small print or
/// wide. A paragraph's last line of one word draws no space, yet only the spaces drawn on the rest of the page part its
/// pieces.
TEST_F(PdfProducers, ReadEachLineOfNastaliqAsTheBandItsWordsShare) {
    const std::vector<std::string> source = sourceWords("lines-urdu.txt");
    for (const char* name :
         {"lines-pango-urdu", "lines-pango-urdu-narrow", "lines-pango-urdu-10pt", "lines-pango-urdu-14pt",
          "lines-pango-urdu-11pt-narrow", "lines-pango-urdu-14pt-narrow", "lines-chromium-urdu",
          "lines-chromium-urdu-wide", "lines-writer-urdu", "lines-writer-urdu-14pt", "lines-writer-urdu-15pt",
          // In 10 and 11 pt the office suite's text map leaves out some pieces of a letter, drawn within its word,
          // whose codes a Latin encoding would read as "a" ("تمaaام"). Its boxes are shorter than Nastaliq's letters: a
          // line's first glyphs share little of theirs with the one that steps up after them, which stays on their
          // line. Their second pages hold a few lines, too few to judge their distances: the wider gap before the
          // last paragraph parts it.
          "lines-writer-urdu-11pt", "lines-writer-urdu-10pt"}) {
        EXPECT_EQ(read(name), source) << name;
        EXPECT_EQ(texts().size(), 3u) << name;
    }
}

/// Five paragraphs of Urdu in Nastaliq as web pages set close, solid and spaced, which Chromium draws glyph by glyph
/// from each line's left end: a line's glyphs, raised and lowered on their words' slopes, reach past the baselines of
/// the lines above and below, and their boxes share most of their height with the next line's. A line ends where the
/// file goes back to draw the next a line's step lower, also before a paragraph's last line of one word; the spaces
/// drawn on one line part no word of the next; a keheh drawn without a width at the end of the lam after it, a gap
/// from the letter before, reads before the lam; a comma that touches no letter stands in the band of its line. Set
/// tighter still, a line's first glyph stands lowered on its word's slope nearly as far as the next line's baseline,
/// and a letter that begins a word is raised to the baseline of the line above, where a space of that line stands
/// beside it: the line's own baseline, where most of its letters stand, tells both. Pango, which draws each line
/// from its right end, sets lines as close when asked for less space between them than none.
TEST_F(PdfProducers, TellEachLineOfNastaliqSetCloseFromTheNext) {
    for (const char* name : {"lines-chromium-urdu-close", "lines-chromium-urdu-set-solid", "lines-chromium-urdu-spaced",
                             "lines-chromium-urdu-tight", "lines-pango-urdu-close"}) {
        expectParagraphsAsWritten(name, "lines-urdu-five.txt");
        EXPECT_EQ(read(name), sourceWords("lines-urdu-five.txt")) << name;
    }
}

/// Urdu in Nastaliq set by Pango, of paragraphs that begin with a word ending in a yeh barree, one of them within a
/// line too: Pango draws the yeh barree's last pieces without an advance at the pen where the word begins, right of
/// its first letter, which it draws without a width. Those pieces tell nothing of where the yeh barree stands: the
/// word's letters read in the order they stand, its first letter first.
TEST_F(PdfProducers, ReadAWordEndingInAYehBarreeFromItsFirstLetter) {
    expectWrittenWithItsSpaces("para-pango-urdu-yeh-barree", "para-urdu-yeh-barree.txt");
}

/// Urdu in Nastaliq set by LuaLaTeX, which draws no space and gives each letter that it draws in several glyphs, its
/// body and then its dots each at a place of its own, as one text in their place: the letter reaches as far as its
/// body's advance, not to the dot drawn last, and only the gaps between words, as wide as a space, part them. Every
/// grapheme cluster reads in order, every space where it stood, none added. Justified tightly, as in the five
/// paragraphs, a line's spaces shrink alike to less than the widest gap between the pieces of a word, and some hold a
/// piece of a letter that the file gives no text for, drawn past the letter's box: each still parts its words, and
/// before a comma too, and so does the one after a short word whose yeh barree reaches back past its first letter.
/// Gaps after a dal, a thal, a reh or an alef that are the font's own between the pieces of a word, wider or narrower
/// than the line's spaces, the tail of a yeh barree or the dots of a yeh reaching across them, part nothing. Where the
/// spaced paragraphs set two of them as wide as their line's spaces, by their boxes and their ink, they read as spaces.
TEST_F(PdfProducers, ReadNastaliqFromLuaLatexWithTheSpacesBetweenItsWords) {
    ASSERT_TRUE(load("fable.pdf", test::readFile(fixture("lines-lualatex-urdu-fable.pdf"))));
    const std::string read = textsRead();
    // The source parts its paragraphs by an empty line, as TeX's input does.
    std::string source = paragraphsOf("lines-urdu-fable.txt");
    source.replace(source.find("  "), 2, " ");
    const SpacesRead spaces = spacesRead(source, read);
    EXPECT_THAT(spaces.added, testing::IsEmpty()) << read;
    EXPECT_EQ(spaces.missing, 0) << read;
    for (const auto& [name, added] :
         {std::pair{"lines-lualatex-urdu-five", 0U}, std::pair{"lines-lualatex-urdu-five-spaced", 2U}}) {
        ASSERT_TRUE(load("five.pdf", test::readFile(fixture(std::string(name) + ".pdf"))));
        const SpacesRead five = spacesRead(paragraphsOf("lines-urdu-five.txt"), textsRead());
        EXPECT_LE(five.added.size(), added) << name << ": " << testing::PrintToString(five.added);
        EXPECT_EQ(five.missing, 0) << name;
    }
}

/// LuaLaTeX sets each line of Nastaliq as far below the line above as its letters reach, the skip between its
/// baselines being too small for them: the feet of its lines step from 21 to 29 points apart within a paragraph, and
/// the gaps between their letters scatter as widely within a paragraph as between two. Where nothing is set between
/// paragraphs only the indented first line and the short last one part them; where 10 points are, with no indent and
/// every last line full, only the further step between the feet of their lines does. Each reads whole.
TEST_F(PdfProducers, PartNastaliqFromLuaLatexIntoItsParagraphsAsWritten) {
    for (const char* name : {"lines-lualatex-urdu-five", "lines-lualatex-urdu-five-spaced"})
        expectParagraphsAsWritten(name, "lines-urdu-five.txt");
    ASSERT_TRUE(load("fable.pdf", test::readFile(fixture("lines-lualatex-urdu-fable.pdf"))));
    EXPECT_EQ(texts().size(), 2U) << testing::PrintToString(texts());
}

/// Urdu in Nastaliq set by Pango with numbers, an English word and quotation marks in it, which Pango draws as runs of
/// their own, the runs of a line from the left: the glyph that the file draws after a run of another script, raised
/// on its word's slope, goes on with the line whose band it shares, and the gap before the English word, into which
/// the advance of a glyph of the Nastaliq word reaches, holds a space.
TEST_F(PdfProducers, ReadANastaliqLineWithRunsOfOtherScriptsAsOneLine) {
    for (const char* name : {"lines-pango-urdu-mixed", "lines-pango-urdu-mixed-10pt"}) {
        expectParagraphsAsWritten(name, "lines-pango-urdu-mixed.txt");
        EXPECT_EQ(read(name), sourceWords("lines-pango-urdu-mixed.txt")) << name;
    }
}

/// Urdu in Nastaliq as web pages with numbers within its lines, which Chromium draws between the runs of Arabic script
/// on the baseline where most of the line's letters stand, beside a word raised from it on its slope: the number goes
/// on with the line, and the line reads in its order, the words after the number last.
TEST_F(PdfProducers, ReadANumberWithinALineOfNastaliqOnThatLine) {
    for (const char* name : {"lines-chromium-urdu-numbers", "lines-chromium-urdu-numbers-narrow"}) {
        expectParagraphsAsWritten(name, "lines-urdu-numbers.txt");
        EXPECT_EQ(read(name), sourceWords("lines-urdu-numbers.txt")) << name;
    }
}

/// The same text set by Pango, ragged and justified, which draws a line's runs from the left and the glyphs of each
/// from the right: the line's first glyph, drawn at the start of a word's slope, stands raised from the baseline, and
/// the last glyph of the run after the number, the noon ghunna that ends "میں", steps back along the line to that
/// baseline, no further down than the rest of the line. It ends its word on that line.
TEST_F(PdfProducers, ReadTheLastGlyphOfARunOfNastaliqOnItsLine) {
    std::istringstream lines(test::readFile(fixture("lines-urdu-numbers.txt")));
    std::vector<std::string> paragraphs;
    for (std::string line; std::getline(lines, line);)
        paragraphs.push_back(line);
    for (const std::string name : {"lines-pango-urdu-numbers", "lines-pango-urdu-numbers-justified"}) {
        EXPECT_TRUE(load(name + ".pdf", test::readFile(fixture(name + ".pdf")))) << name;
        ASSERT_EQ(texts().size(), paragraphs.size()) << name;
        EXPECT_EQ(clustersOf(texts().back()), clustersOf(paragraphs.back())) << name;
    }
}

/// Urdu in Nastaliq set by Pango, which draws the glyphs of a word from the right, a lam and the keheh stacked on it
/// each without a width at one point, the lam first, with "لگ" and "گل" in either order and before an alef: the two
/// read in the order in which they are drawn.
TEST_F(PdfProducers, ReadALamAndAKehehStackedWithoutWidthsInTheOrderDrawn) {
    for (const auto& [name, source] : {std::pair{"lines-pango-urdu-keheh", "lines-urdu-keheh.txt"},
                                       std::pair{"lines-pango-urdu-numbers", "lines-urdu-numbers.txt"},
                                       std::pair{"lines-pango-urdu-numbers-justified", "lines-urdu-numbers.txt"}})
        expectParagraphsAsWritten(name, source);
}

/// Arabic set by Pango with English words and quotation marks in it, which a font of Latin letters draws: the Arabic
/// font boxes its glyphs taller than the Latin one, and taller than its own lines stand apart, so that each box reaches
/// into the line above, while the Latin boxes of the same line do not. Each word is on the line of its baseline, and
/// every paragraph reads as written.
TEST_F(PdfProducers, ReadWordsOfTwoFontsOnTheLineOfTheirBaseline) {
    expectParagraphsAsWritten("lines-pango-arabic-sans-latin", "para-mixed-arabic.txt");
    expectParagraphsAsWritten("lines-pango-arabic-sans-parentheses", "para-arabic-parentheses.txt");
}

/// Rows of Urdu in Naskh whose cells Pango parts by tabs, which it draws nothing for, some cells only a little further
/// apart than the pieces of a word: on a line whose words stand on one baseline, the cells' words stand apart.
TEST_F(PdfProducers, EndAWordAtATabBetweenTheCellsOfALevelRow) {
    EXPECT_EQ(read("table-pango-urdu-naskh-tabs"), sourceWords("table-pango-urdu-tabs.txt"));
}

/// The same rows in Nastaliq, whose pieces of a word stand as far apart as two cells and whose glyphs' advances reach
/// into the gap of a tab: Pango draws the text between two tabs as a run of its own, the runs of a row from the left
/// and the glyphs of each from the right, and a run that begins where it drew one ends a cell. In 10 pt two rows have
/// only one gap each as wide as a table's: the order in which Pango draws their cells, from the left, is the one in
/// which it draws a table of the left-to-right direction, and tells nothing of the rows' direction, which reads from
/// the right.
TEST_F(PdfProducers, EndAWordAtATabBetweenTheCellsOfANastaliqRow) {
    for (const char* name : {"table-pango-urdu-nastaliq-tabs", "table-pango-urdu-nastaliq-tabs-10pt"})
        EXPECT_EQ(read(name), sourceWords("table-pango-urdu-tabs.txt")) << name;
}

/// pdfLaTeX's items of lecture notes, whose fonts of mathematics the file boxes as their producers may: the symbols
/// from their font boxes, reaching far below their ink into the next item, and the blackboard letters no lower than
/// their baseline. A formula's signs stand on the axis of its line and its scripts off its baseline, so its fonts'
/// words keep their line by their boxes: the raised script of the next item's first letter stays on its line.
TEST_F(PdfProducers, KeepAFormulasScriptOnItsLineWhereItsFontsBoxTheirSignsTall) {
    read("lines-latex-formula-fonts");
    const std::vector<std::string> read = spacelessTexts();
    EXPECT_THAT(read, testing::IsSupersetOf(
                          {"2)R\\{0}istnichtzusammenhängend,dennR\\{0}=R<0∪R>0", "3)R2\\{0}istzusammenhängend."}))
        << testing::PrintToString(texts());
}

/// The office suite's page of the same text as a web page, whose lines end flush at the left and begin ragged: the
/// last line of a paragraph leaves its room at its start, which the line under it, ended where it ends, shows. The
/// file gives no text for its first page, which holds the start of the first paragraph; its second page holds four
/// lines, too few to judge their distances, and the wider gap before the last paragraph's one line parts it.
TEST_F(PdfProducers, ReadTheLastLineOfAParagraphSetFlushWithItsEndAsItsEnd) {
    std::istringstream paragraphs(test::readFile(fixture("lines-urdu.txt")));
    std::string first;
    std::string second;
    std::string third;
    std::getline(paragraphs, first);
    std::getline(paragraphs, second);
    std::getline(paragraphs, third);
    read("lines-writer-web-urdu");
    const std::vector<std::string> texts = this->texts();
    ASSERT_EQ(texts.size(), 3u) << testing::PrintToString(texts);
    const std::vector<std::string> end = wordsOf(texts[0]);
    const std::vector<std::string> whole = wordsOf(first);
    EXPECT_THAT(end, testing::ElementsAreArray(whole.end() - static_cast<std::ptrdiff_t>(end.size()), whole.end()));
    EXPECT_GE(end.size(), 5u);
    EXPECT_TRUE(texts[1].starts_with(second.substr(0, second.find(" ہے"))));
    EXPECT_EQ(clustersOf(texts[2]), clustersOf(third));
}

/// A page scanned askew, whose hidden text layer the character recognition set on baselines 1.5 degrees from level,
/// where the end of each line stands as low as the start of the next: each line is read along its own baseline, and
/// the page reads as the same page scanned straight does. Its boxes stand where the page shows their words.
TEST_F(PdfProducers, ReadAPageScannedAskewLineByLine) {
    ASSERT_TRUE(load("straight.pdf", test::readFile(fixture("scan-ocrmypdf-deskew.pdf"))));
    const std::vector<std::string> straight = texts();
    const std::vector<std::string> source = sourceWords("scan.ms");
    // The older renderer of the one stretches the space after each word on into the next.
    for (const char* name : {"scan-ocrmypdf", "scan-ocrmypdf-hocr", "scan-tesseract"}) {
        EXPECT_GE(shareInOrder(source, read(name)), 0.99) << name;
        EXPECT_EQ(texts(), straight) << name;

        auto opened = platform::PdfFile::openContents(test::readFile(fixture(std::string(name) + ".pdf")), "");
        platform::PdfPageText page = std::get<platform::PdfFile>(opened).readPage(0).value();
        const platform::PdfCharacter first = page.words[0].characters[0];
        const PdfBox box = PdfPageBuilder().build(0, std::move(page)).boxes[0];
        EXPECT_TRUE(box.rect.left <= first.box.left + 1 && box.rect.top <= first.box.top + 1 &&
                    box.rect.bottom >= first.box.bottom - 1 && box.words[0].left <= first.box.left + 1 &&
                    box.words[0].right >= first.box.right - 1)
            << name << ": " << box.text;
    }
    // Set the other way on a page of A5, 2.5 degrees from level.
    EXPECT_GE(shareInOrder(sourceWords("scan-a5.ms"), read("scan-a5-ocrmypdf")), 0.99);
}

/// Justified Hebrew paragraphs of four lines set by XeLaTeX and LuaLaTeX, with an Arabic one after them: lines that
/// begin with a quote or a number, or end with a stop or a comma that the text map leaves out, read in the direction of
/// their paragraph and part none of it. LuaTeX draws a tanwin with an advance of its own after its letter, which
/// leaves no gap in its word.
TEST_F(PdfProducers, ReadEachJustifiedHebrewParagraphOfTeXAsOneText) {
    for (const char* name : {"lines-xelatex-hebrew", "lines-lualatex-hebrew"}) {
        read(name);
        const std::vector<std::string> read = texts();
        ASSERT_EQ(read.size(), 4u) << name << ": " << testing::PrintToString(read);
        EXPECT_TRUE(read[0].starts_with("כל בני האדם")) << name << ": " << read[0];
        EXPECT_TRUE(read[0].ends_with("כלשהיא.") || read[0].ends_with("כלשהיא\uFFFD")) << name << ": " << read[0];
        EXPECT_NE(read[1].find("משפחת האדם ובזכויותיהם"), std::string::npos) << name << ": " << read[1];
        EXPECT_NE(read[2].find("הכרזה זו"), std::string::npos) << name << ": " << read[2];
        EXPECT_NE(read[2].find("ולבקש ידיעות ודעות"), std::string::npos) << name << ": " << read[2];
    }
    // LuaLaTeX's, read last: the Arabic paragraph.
    const std::string arabic = texts()[3];
    for (const char* words : {"أحرارًا متساوين", "عقلًا وضميرًا", "بعضًا بروح"})
        EXPECT_NE(arabic.find(words), std::string::npos) << words << ": " << arabic;
}

/// A formula displayed with the limits of its big operator over and under it reads as one formula: the operator, its
/// lower limit, its upper limit and the rest of the formula, a text of its own between those of the lines around it
/// where a sentence begins under it, and within the sentence that leads into it where that sentence goes on under it
/// in lower case; two operators side by side, each with its own limits, in turn; a lower limit alone, and one of two
/// lines; an integral's bounds beside it, at its lower and upper right, read as its limits, and in a sentence in their
/// place; a fraction in a sentence reads its numerator and its denominator apart.
/// TeX's font of big symbols gives its operators no text: they read as the signs that their glyphs' names tell.
TEST_F(PdfProducers, ReadAFormulaDisplayedWithTheLimitsOfItsOperatorAsOneText) {
    struct Display {
        const char* before;
        const char* formula;
        const char* after;
    };
    const auto each = [](const char* sum, const char* product, const char* integral, const char* sums) {
        return std::vector<Display>{{"its own:", sum, "In a sentence"},
                                    {"same way:", product, "and the area"},
                                    {"curve is", integral, "with the bounds"},
                                    {"another:", sums, "and reads"}};
    };
    const std::vector<Display> bounds{{"upper right:", "∫01𝑓(𝑥)𝑑𝑥=𝐹(1)−𝐹(0)", "and the integral"},
                                      {"interval is", "∫−12𝑥2𝑑𝑥=3", "which ends"}};
    const std::vector<Display> math = each("∑𝑘=1𝑛𝑘=𝑛(𝑛+1)2", "∏𝑗=1𝑚𝑎𝑗=𝑎1𝑎2⋯𝑎𝑚", "∫01𝑥2𝑑𝑥=13", "∑𝑖=1𝑛∑𝑗=1𝑚𝑎𝑖𝑗=𝑠");
    for (const auto& [name, displays, runsOn] :
         {std::tuple{"display-latex-limits",
                     each("∑k=1nk=n(n+1)2", "∏j=1maj=a1a2···am", "∫01x2dx=13", "∑i=1n∑j=1maij=s"), true},
          {"display-lualatex-limits", math, true},
          // A web page's or an office document's display is a paragraph of its own, as the file's structure tells.
          {"display-chromium-limits", math, false},
          // A sum with only a lower limit, which reaches out over the rest of the formula, and a union whose lower
          // limit is of two lines.
          {"display-latex-one-limit",
           std::vector<Display>{{"its sign:", "∑0≤i<j≤naij=s", "where the"}, {"its sign:", "Z(x)=⋃A⊆Xx∈AA", "and the"}},
           true},
          // A sum whose only limit, one letter over it, is the page's only small print: the two glyphs stand one
          // over the other as a line that runs down the page.
          {"display-latex-upper-limit", std::vector<Display>{{"over its sign:", "∑nk", "and the sentence"}}, true},
          // Integrals whose bounds stand beside them, at their lower and upper right.
          {"display-latex-bounds",
           std::vector<Display>{{"upper right:", "∫01f(x)dx=F(1)−F(0)", "and the integral"},
                                {"interval is", "∫−12x2dx=3", "which ends"}},
           true},
          {"display-lualatex-bounds", bounds, true},
          {"display-chromium-bounds", bounds, false},
          // The office suite sets a fraction's numerator and denominator in the formula's size, one over the other,
          // smaller than the signs beside them, or beside signs of that size after larger ones.
          {"display-writer-limits",
           std::vector<Display>{{"its own:", "∑k=1nk=(n(n+1))/2", "In a sentence"},
                                {"same way:", "∏j=1maj=a1a2⋯am", "and the area"},
                                {"curve is", "∫01x2dx=1/3", "with the bounds"},
                                {"another:", "∑i=1n∑j=1maij=s", "and reads"}},
           false}}) {
        read(name);
        const std::vector<std::string> read = texts();
        for (const Display& display : displays) {
            if (runsOn && std::islower(static_cast<unsigned char>(display.after[0]))) {
                std::vector<std::string> run = clustersOf(display.before);
                std::ranges::copy(clustersOf(display.formula), std::back_inserter(run));
                std::ranges::copy(clustersOf(display.after), std::back_inserter(run));
                EXPECT_TRUE(std::ranges::any_of(read,
                                                [&](const std::string& text) {
                                                    const std::vector<std::string> clusters = clustersOf(text);
                                                    return std::search(clusters.begin(), clusters.end(), run.begin(),
                                                                       run.end()) != clusters.end();
                                                }))
                    << name << ": " << display.before << " " << display.formula << " " << display.after << " in "
                    << testing::PrintToString(read);
                continue;
            }
            const auto formula = std::ranges::find(read, clustersOf(display.formula), clustersOf);
            ASSERT_NE(formula, read.end()) << name << ": " << display.formula << " in " << testing::PrintToString(read);
            ASSERT_TRUE(formula != read.begin() && formula + 1 != read.end()) << name;
            EXPECT_TRUE(formula[-1].ends_with(display.before)) << name << ": " << formula[-1];
            EXPECT_TRUE(formula[1].starts_with(display.after)) << name << ": " << formula[1];
        }
    }
    // A sum or an integral in a line of text has its limits beside it, within the line's height: its sentence reads
    // on past it, and its lower limit before its upper, as in a display, also an upper limit of several words, as one
    // with an index of its own. The integral's lower bound may stand back under its slant, which makes no line at an
    // angle of its two bounds. TeX's signs of a line of text, whose font gives them no text, read as those of other
    // producers do.
    const auto spaceless = [](std::string text) {
        std::erase(text, ' ');
        return text;
    };
    for (const auto& [name, from, to, formula] :
         {std::tuple{"display-latex-bounds", "The area", "here.", "∫01f(x)dx"},
          {"display-lualatex-bounds", "The area", "here.", "∫01𝑓(𝑥)𝑑𝑥"},
          {"display-chromium-bounds", "which ends", "here.", "∫01𝑓(𝑥)𝑑𝑥"},
          {"display-latex-limits", "In a sentence", "neighbours.", "∑k=1nk2or∏j=1maj,"},
          {"display-chromium-limits", "In a sentence", "neighbours.", "∑𝑘=1𝑛𝑘2or∏𝑗=1𝑚𝑎𝑗,"},
          {"display-lualatex-limits", "In a sentence", "neighbours.", "∑𝑘=1𝑛𝑘2or∏𝑗=1𝑚𝑎𝑗,"},
          {"para-latex-formulas", "Seien X", "Produkt.", "mit⋃i=1m(x0)Ux0,yi×Vx0,yi⊇"},
          {"para-latex-formulas", "Seien X", "Produkt.", "Ux0:=⋂i=1m(x0)Ux0,yi."},
          // A fraction at a line's start and one at its end read in their sentence, numerator before denominator.
          {"inline-latex-breaks", "The mean", "others.", "isthen1/(b−a)times"},
          // And after a word alone, as "but", before the line's end, at a line's start and after its comma.
          {"fractions-latex-but", "The glass", "is left.", "emptybut1/2full,andits"},
          {"fractions-latex-but", "The glass", "is left.", "zero,but1/2.Theparcelisthesamebut1/2kg"},
          {"fractions-latex-but", "The glass", "is left.", "comma,but1/3ofit"},
          {"inline-latex-breaks", "The mean", "others.", "sentenceis(n(n+1))/2,wherever"},
          {"inline-latex-breaks", "The mean", "others.", "union⋃i=1m(x0)Uiof"},
          {"inline-latex-breaks", "The mean", "others.", "meet⋂j=1m(x0)Vjof"}}) {
        read(name);
        EXPECT_THAT(texts(),
                    testing::Contains(testing::AllOf(testing::StartsWith(from), testing::EndsWith(to),
                                                     testing::ResultOf(spaceless, testing::HasSubstr(formula)))))
            << name << ": " << testing::PrintToString(texts());
    }
    // TeX's congruence, a tilde drawn over an equals sign, is a sign of its sentence, not a line running down the page.
    read("inline-latex-breaks");
    EXPECT_THAT(texts(), testing::Contains(testing::ResultOf(spaceless, testing::HasSubstr("congruent,A∼=B,andthe"))))
        << testing::PrintToString(texts());
    // Paragraphs of several lines with integrals, sums and fractions in their sentences, each read as one text; a
    // letter with scripts reads them as letters do, "P" and "R" as any other, though they stand where TeX's font of
    // big symbols draws a sum and an integral.
    const std::vector<std::vector<const char*>> unicode{
        {"intervalis∫01𝑓(𝑥)𝑑𝑥,", "itis1/(𝑏−𝑎)∫𝑎𝑏𝑓(𝑥)𝑑𝑥,", "sum∑𝑘=1𝑛𝑘of", "is(𝑛(𝑛+1))/2,", "product∏𝑗=1𝑚𝑎𝑗of"},
        {"to∫−12𝑥2𝑑𝑥=3over", "cake,1/2of", "since∑𝑖=1𝑛2−𝑖<1holds", "and∫1∞𝑥−2𝑑𝑥=1is", "as𝑥2𝑖and𝑃2𝑖and𝑅10do"}};
    const std::vector<std::vector<const char*>> breaks{
        {"isthen1/(𝑏−𝑎)timesits", "sentenceis(𝑛(𝑛+1))/2,wherever", "union⋃𝑖=1𝑚(𝑥0)𝑈𝑖of", "meet⋂𝑗=1𝑚(𝑥0)𝑉𝑗of"},
        {"∫1∞𝑥−2𝑑𝑥=1holds,", "∏𝑘=1𝑛𝑎𝑘isthe", "congruent,𝐴≅𝐵,and", "inverse𝐵−1𝑡=𝐵−𝑡of"}};
    for (const auto& [name, paragraphs] :
         {std::pair{"inline-latex-formulas",
                    std::vector<std::vector<const char*>>{{"intervalis∫01f(x)dx,", "itis1/(b−a)∫abf(x)dx,",
                                                           "sum∑k=1nkof", "is(n(n+1))/2,", "product∏j=1majof"},
                                                          {"to∫−12x2dx=3over", "cake,1/2of", "since∑i=1n2−i<1holds",
                                                           "and∫1∞x−2dx=1is", "asx2iandP2iandR10do"}}},
          {"inline-lualatex-formulas", unicode},
          {"inline-xelatex-formulas", unicode},
          // Ragged lines: a fraction at a line's start and one at its end, an integral and a congruence that begin
          // lines after lines that end short of them, and a union's upper limit of several words.
          {"inline-latex-breaks",
           std::vector<std::vector<const char*>>{
               {"isthen1/(b−a)timesits", "sentenceis(n(n+1))/2,wherever", "union⋃i=1m(x0)Uiof", "meet⋂j=1m(x0)Vjof"},
               {"since∫1∞x−2dx=1holds,", "∏k=1nakisthe", "congruent,A∼=B,and", "inverseB−1t=B−tof"}}},
          {"inline-lualatex-breaks", breaks},
          {"inline-xelatex-breaks", breaks},
          // A browser's fractions within a sentence read as TeX's, also one whose bar reaches past its numerator's
          // bracket.
          {"inline-chromium-breaks", breaks},
          // MathML in a browser's sentences: a fraction at a line's start and one before its end, each numerator and
          // denominator in turn, and an integral and a product that begin lines after lines that end short of them.
          // A letter's upper script reads before its lower one, as on TeX's pages, though the browser draws the
          // lower first.
          {"inline-chromium-formulas",
           std::vector<std::vector<const char*>>{
               {"intervalis∫01𝑓(𝑥)𝑑𝑥,", "itis1/(𝑏−𝑎)∫𝑎𝑏𝑓(𝑥)𝑑𝑥,", "sum∑𝑘=1𝑛𝑘of", "is(𝑛(𝑛+1))/2,andtheproduct∏𝑗=1𝑚𝑎𝑗of"},
               {"to∫−12𝑥2𝑑𝑥=3over", "cake,1/2of", "since∑𝑖=1𝑛2−𝑖<1holds", "and∫1∞𝑥−2𝑑𝑥=1is",
                "as𝑥2𝑖and𝑃2𝑖and𝑅10do"}}}}) {
        read(name);
        const std::vector<std::string> read = texts();
        ASSERT_EQ(read.size(), paragraphs.size()) << name << ": " << testing::PrintToString(read);
        for (std::size_t paragraph = 0; paragraph < read.size(); ++paragraph) {
            for (const char* formula : paragraphs[paragraph])
                EXPECT_THAT(spaceless(read[paragraph]), testing::HasSubstr(formula)) << name << ": " << read[paragraph];
        }
    }
    // The office suite's fractions in a sentence, in the size of its letters: the numerator and the denominator stand
    // apart in their place, not as a number of two digits.
    read("display-writer-fractions");
    for (const char* words : {"the cake, 1 3 of it,", "way x= 2 5 is a fraction"})
        EXPECT_THAT(texts(), testing::Contains(testing::HasSubstr(words))) << testing::PrintToString(texts());
}

/// A fraction's numerator belongs to it where it stands within the bar's ends, centred on it, though its ends fall
/// short of the bar's, as a browser's bar reaches past the box of a closing bracket, at any size of print. An office
/// suite stretches a formula object sideways to the frame that the file gives it, which opens gaps within its terms
/// narrower than the spaces of the sentence around it: they part no words, but the spaces that a browser sets on both
/// sides of a sign.
TEST_F(PdfProducers, ReadAFractionsTermsCentredOnItsBarWithinTheirSentence) {
    const std::string sum = "The sum of the first 𝑛 numbers is (𝑛(𝑛 + 1))/2 in any order.";
    for (const auto& [file, expected] :
         {std::pair{"fractions-chromium-centred.pdf", std::vector{sum, sum}},
          {"fractions-writer-stretched.pdf",
           {"The map (a(a′z+b′))/c is a fraction, and so is (a(a′z+b′))/c in a wider frame."}}}) {
        ASSERT_TRUE(load(file, test::readFile(fixture(file))));
        // Space for space: the gaps within the terms are what is read here.
        EXPECT_EQ(texts(), expected) << file;
    }
}

/// Lecture notes set by pdfLaTeX: each theorem, proof and example a text of its own. A proof's head in bold stands back
/// at the margin under the theorem's block, whose last line ends its sentence short of the margin or at it, set off by
/// space alone; the lines of the proof after its full first line hang set in under it and go on with its sentence. An
/// example's head stands over a formula displayed apart. An item's hypothesis, claim and proof each begin a line with
/// a head set bold, run in before its sentence, the claim ending none; a word set bold at the start of a line within
/// its sentence goes on with it.
TEST_F(PdfProducers, ReadEachTheoremProofAndExampleOfLectureNotesAsATextOfItsOwn) {
    read("para-latex-proof-gap");
    const std::vector<std::string> read = spacelessTexts();
    EXPECT_THAT(
        read, testing::ElementsAre("Bemerkung24(MächtigkeitvonMannigfaltigkeiten)",
                                   "Jeden-dimensionaleMannigfaltigkeitmitn≥1istmindestenssomächtigwieR.",
                                   "Beweis:Sei(X,T)eintopologischerRaumund(U,φ)mitU∈Tundφ:U→V⊆Rn,"
                                   "wobeiVoffenundφeinHomöomorphismusist,eineKarteaufX.",
                                   "Folgerung3.6", "Sindp:X̃→Xundq:Ỹ→XuniverselleÜberlagerungen,sosindX̃undỸhomöomorph.",
                                   "Beweis:Seienx0∈Xundx̃0∈X̃mitp(x̃0)=x0undỹ0∈q−1(x0).", "Beispiel6",
                                   "SeiX=R2und(x1,y1)∼(x2,y2)⇔x1−x2∈Zundy1−y2∈Z.DannistX/∼einTorus.",
                                   "Beispiel7(ProjektiverRaum)", testing::StartsWith("X=Rn+1\\{0}"),
                                   "DannistX/∼derprojektiveRaum.", "(a)Vor.:SeiMeinetopologischeMannigfaltigkeit.",
                                   "Beh.:Mistwegzusammenhängend⇔Mistzusammenhängend",
                                   "Beweis:DaMinsbesondereeintopologischerRaumist,folgtdieeineRichtung"
                                   "direktausBemerkung23unddieandereausdemlokalenWegzusammenhang.",
                                   "Definition24",
                                   "Einen-dimensionaleKarteaufXisteinPaar(U,φ),wobeiUoffenistunddieKarteφ"
                                   "einHomöomorphismusvonUaufeineoffeneTeilmengeV⊆Rnist.",
                                   "Beispiel16(KompakteRäume)JedesabgeschlosseneundbeschränkteIntervallder"
                                   "reellenZahlenistkompakt,ebensojedeendlicheMenge.",
                                   "Beispiel17(Sphären)", "Sn={x∈Rn+1|∥x∥=1}"))
        << testing::PrintToString(texts());
}

/// German lecture notes set by pdfLaTeX, with an optimiser's font descriptors, and by XeLaTeX: a sentence runs on in
/// lower case through the matrix that its words lead into, the piece of its closing parenthesis on a line of its own
/// no figure's label; a chain's steps read with it where a note in small print names, over a relation, what the step
/// follows from, within the step's line or on a line of its own over it, or where the line above a step holds what
/// stands after the tall delimiters of the step before; a
/// comma after a tall bar keeps the space after it, and so does a relation before a tall bar that the text map gives
/// nothing for; and a map's arrow reads as one sign, where a real 7 before an arrow stays.
TEST_F(PdfProducers, ReadLectureNotesFormulasWithTheirSentencesSpacesAndSigns) {
    for (const char* file : {"display-latex-sentence.pdf", "display-xelatex-sentence.pdf"}) {
        ASSERT_TRUE(load(file, test::readFile(fixture(file)))) << file;
        const std::vector<std::string> read = texts();
        EXPECT_THAT(read, testing::Contains(testing::AllOf(testing::StartsWith("Die Jacobi-Matrix JF (u, v) = ("),
                                                           testing::HasSubstr("0 R cos v ) hat Rang 2"),
                                                           testing::EndsWith("In N und S ist cos v = 0."))))
            << file << testing::PrintToString(read);
        EXPECT_THAT(read, testing::Contains(testing::AllOf(testing::HasSubstr("t=0 , γ"),
                                                           testing::HasSubstr("= ln b a = ln b \u2212 ln a"))))
            << file << testing::PrintToString(read);
        EXPECT_THAT(read, testing::Contains(
                              testing::AllOf(testing::HasSubstr("x \u21A6 [x]"), testing::HasSubstr("(x, y) \u27FC x"),
                                             testing::HasSubstr("7 \u2192 7"), testing::EndsWith("x \u2192 7."))))
            << file << testing::PrintToString(read);
        EXPECT_THAT(read, testing::Contains(testing::AllOf(testing::StartsWith("(mg\u22121 \u25E6 mg)(x) ="),
                                                           testing::HasSubstr("(g \u25E6 x) Def. 5.b = (g"),
                                                           testing::EndsWith("= 1G \u25E6 x Def. 5.a = x"))))
            << file << testing::PrintToString(read);
    }
}

/// Chains of equations and implications in lecture notes set by pdfLaTeX, XeLaTeX and LuaLaTeX without an optimiser,
/// whose steps name in small print over their relations what they follow from: a note on a line of its own over a
/// step of letters alone, or beside a taller step in a run of its own, reads with its step and so with its chain, and
/// the sentence after the chain stays a text of its own.
TEST_F(PdfProducers, ReadANoteOverARelationWithItsChain) {
    for (const char* file :
         {"relations-latex-notes.pdf", "relations-xelatex-notes.pdf", "relations-lualatex-notes.pdf"}) {
        ASSERT_TRUE(load(file, test::readFile(fixture(file)))) << file;
        const std::vector<std::string> read = texts();
        EXPECT_THAT(read, testing::Contains(testing::AllOf(testing::StartsWith("(g \u00B7 h) \u25E6 x = "),
                                                           testing::HasSubstr(" ist Hom. = ("),
                                                           testing::HasSubstr("(h \u25E6 x) Def. 5.a = y"))))
            << file << testing::PrintToString(read);
        EXPECT_THAT(read, testing::Contains(testing::AllOf(testing::HasSubstr("d(P, Q) = d(P, S) + d(S, Q) "),
                                                           testing::HasSubstr(" \u2208 Iso(X) \u21D2 d(P, "),
                                                           testing::HasSubstr(" (\u2217) \u21D2 "))))
            << file << testing::PrintToString(read);
        EXPECT_THAT(read, testing::Contains("Damit ist die Behauptung gezeigt."))
            << file << testing::PrintToString(read);
    }
}

/// Maps named in short sentences by pdfLaTeX, XeLaTeX and LuaLaTeX, each formula followed by a comma and the next: the
/// space after the comma that parts "Y, x" holds, though XeTeX's text of the line between its arrows is three letters,
/// and the gap that TeX sets before the comma after the italic "Y", its correction, is none. A colon set as a relation
/// keeps its spaces and one set as punctuation stands at its letter, as each shows; a letter parted from its comma by
/// a real space keeps it, and so does a title before the dotted leaders of its line of contents, however close their
/// first dot stands. A narrow space that an office suite draws before a French semicolon or colon holds.
TEST_F(PdfProducers, ReadAGapBeforeACommaAsWideAsTheLinesSpaces) {
    for (const char* file : {"maps-latex-comma.pdf", "maps-xelatex-comma.pdf", "maps-lualatex-comma.pdf"}) {
        ASSERT_TRUE(load(file, test::readFile(fixture(file)))) << file;
        const std::string read = textsRead();
        for (const char* words :
             {"Let \u03C0 : X \u2192 Y, x \u21A6 [x] be", "X \u2192 Y, x \u21A6 y and Y \u2192 Z, y \u21A6 z",
              "A map f: V \u2192 W ends in W.", "The letters a , b and T , U stand apart.", "Coverings . . .",
              "Manifolds . . .", "Maps and quotients . . ."})
            EXPECT_THAT(read, testing::HasSubstr(words)) << file << " " << words << " " << read;
    }
    read("stops-writer-french");
    EXPECT_THAT(texts(), testing::ElementsAre(testing::StartsWith("Le chat dort ; le chien veille : la maison"),
                                              "Il dit ; puis il part. Elle r\u00E9pond : oui, demain."))
        << testing::PrintToString(texts());
}

/// The parts of a figure set side by side by pdfLaTeX, XeLaTeX and LuaLaTeX, each captioned in small print by a short
/// formula, in three sizes down to the smallest: the gaps beside the captions' signs and brackets, even and much
/// narrower than those between the captions, are their spaces, not those of letters spaced out.
TEST_F(PdfProducers, ReadTheSpacesOfShortFormulasCaptionedInSmallPrint) {
    for (const char* file : {"captions-latex-small.pdf", "captions-xelatex-small.pdf", "captions-lualatex-small.pdf"}) {
        ASSERT_TRUE(load(file, test::readFile(fixture(file)))) << file;
        const std::vector<std::string> read = texts();
        EXPECT_THAT(read, testing::Contains("(a) n = 1 (b) n = 2 (c) n = 3 (d) n = 4 (e) n = 5").Times(3))
            << file << testing::PrintToString(read);
    }
}

/// Examples' heads set bold on lines of their own in lecture notes, each over its block: a head over a formula alone,
/// at the block's margin, with the names of functions that the formula sets upright in the text's letters, or
/// centred, ends with its line, and so does a head of two lines; a head over a sentence, one that begins with a
/// formula too, goes on with it.
TEST_F(PdfProducers, EndAHeadOnALineOfItsOwnOverAFormulaAlone) {
    read("para-latex-head-formula");
    const std::vector<std::string> read = spacelessTexts();
    EXPECT_THAT(read, testing::ElementsAre("Beispiel38(UniverselleÜberlagerungen)", "R→S1,t↦(cos2πt,sin2πt)",
                                           "R2→T2=R2/Z2", "Beispiel5", "X=R,a∼b:⇔a−b∈Z",
                                           "Beispiel10X=R2undd((x1,y1),(x2,y2)):=max(|x1−x2|,|y1−y2|)istMetrik."
                                           "Beobachtung:derzeugtdieeuklidischeTopologie.",
                                           "Beispiel17(Sphären)", "Sn={x∈Rn+1|∥x∥=1}",
                                           "Beispiel39(ÜberlagerungenderKreisliniedurchdiereelleGeradeund"
                                           "durchdieKreislinieselbst,fürjedeZahlvonBlättern)",
                                           "z↦zn,exp(2πit)↦exp(2πint)",
                                           "Beispiel21MannigfaltigkeitenmitDimension1sindKreiseundGeraden."))
        << testing::PrintToString(texts());
}

/// Heads run in before their sentences in italic, as amsthm sets a proof's in its default style under a theorem set
/// in italic, a remark's, and a paragraph's: each begins a text. A sentence within a paragraph that begins a line with
/// a word set in italic and a stop, under a full line, goes on with it.
TEST_F(PdfProducers, BeginATextAtAHeadRunInInItalic) {
    read("para-latex-italic-heads");
    const std::vector<std::string> read = spacelessTexts();
    EXPECT_THAT(read,
                testing::ElementsAre(testing::StartsWith("Satz1.Jede"), testing::StartsWith("Proof.DasBild"),
                                     testing::AllOf(testing::StartsWith("DieAussage"),
                                                    testing::HasSubstr("stetigist.Heine.EinSatz,der"),
                                                    testing::EndsWith("Absatzweiter.")),
                                     testing::StartsWith("Bemerkung.Ein"), testing::StartsWith("BeweisvonSatz1.Sei"),
                                     testing::StartsWith("Kompaktheit.EinRaum")))
        << testing::PrintToString(texts());
}

/// XeLaTeX's two paragraphs of pointed Hebrew, a line each and each indented, on a page of five lines that shows no
/// margin above them: the first ends short, and the longer line under it, begun where it begins, shows the room that
/// it left for the next word.
TEST_F(PdfProducers, EndAParagraphWhoseRoomTheLongerLineUnderItShows) {
    read("lines-xelatex-pointed");
    const std::vector<std::string> read = texts();
    std::istringstream lines(test::readFile(fixture("lines-xelatex-pointed.txt")));
    std::string first;
    std::string second;
    std::getline(lines, first);
    std::getline(lines, second);
    ASSERT_GE(read.size(), 2u) << testing::PrintToString(read);
    EXPECT_EQ(clustersOf(read[0]), clustersOf(first)) << read[0];
    const std::vector<std::string> next = clustersOf(read[1]);
    const std::vector<std::string> written = clustersOf(second);
    EXPECT_TRUE(std::ranges::equal(std::span(next).first(std::min(next.size(), written.size())), written)) << read[1];
}

/// Pages set ragged by Pango, every first line indented and nothing else between the paragraphs: atop one, two
/// sentences of a line each over the first line of a long paragraph, all three indented alike, which only the lines
/// under them show the margin of; on the other, in Korean, a title atop the page and one under a paragraph's last
/// line, each short of the indented first line under it, which ends short itself before a word too long for its room.
/// Each line indented so begins a paragraph, and the lines at the margin under it go on with it.
TEST_F(PdfProducers, BeginAParagraphAtEachLineIndentedAsTheFirstLinesAre) {
    const std::pair<const char*, const char*> files[] = {
        {"para-pango-one-line-indented", "para-pango-one-line.txt"},
        {"lines-pango-korean-titled-indented", "lines-korean-titled.txt"},
    };
    for (const auto& [name, source] : files) {
        read(name);
        std::vector<std::vector<std::string>> written;
        std::istringstream lines(test::readFile(fixture(source)));
        for (std::string line; std::getline(lines, line);)
            written.push_back(clustersOf(line));
        std::vector<std::vector<std::string>> paragraphs;
        for (const std::string& text : texts())
            paragraphs.push_back(clustersOf(text));
        EXPECT_EQ(paragraphs, written) << name << ": " << testing::PrintToString(texts());
    }
}

/// Justified paragraphs of Hebrew or Arabic with English phrases that run over whole lines, and English ones with
/// Hebrew or Arabic phrases, as Pango, Chromium, XeLaTeX, LuaLaTeX and an office suite set them: a line of one script,
/// or of both without a stop at its end, reads in the direction of its paragraph, which the side that its last line
/// stands against tells, and parts none of it; nor do the lines of TeX's Latin font, whose letters stand taller than
/// the Hebrew font's on the same step. Set ragged, a line of one script takes the direction of the line beside it where
/// a phrase of its script runs on from that line, and a line whose brackets stand turned about around English words,
/// as only a paragraph from the right shows them, reads from the right. A comma or a stop that touches the last letter
/// of an English phrase reads with it. Each paragraph is a text, whose grapheme clusters are those of its source in
/// order.
TEST_F(PdfProducers, ReadEachParagraphWithPhrasesOfTheOtherDirectionAsOneText) {
    const std::pair<const char*, const char*> files[] = {
        {"para-mixed-hebrew-pango", "para-mixed-hebrew.txt"},
        {"para-mixed-hebrew-chromium", "para-mixed-hebrew.txt"},
        {"para-mixed-hebrew-xelatex", "para-mixed-hebrew.txt"},
        {"para-mixed-hebrew-lualatex", "para-mixed-hebrew.txt"},
        {"para-mixed-arabic-pango", "para-mixed-arabic.txt"},
        {"para-mixed-arabic-chromium", "para-mixed-arabic.txt"},
        {"para-mixed-english-pango", "para-mixed-english.txt"},
        {"para-mixed-english-chromium", "para-mixed-english.txt"},
        {"para-mixed-english-xelatex", "para-mixed-english.txt"},
        {"para-mixed-english-lualatex", "para-mixed-english.txt"},
        {"para-mixed-hebrew-writer", "para-mixed-hebrew.txt"},
        {"para-mixed-arabic-writer", "para-mixed-arabic.txt"},
        // An English sentence set from the left after a Hebrew paragraph, its last line a Hebrew word and its stop.
        {"lines-pango-hebrew-narrow", "lines-pango-hebrew.txt"},
        // Paragraphs of a line or two from the right, each a sentence, the first lines of the page short under longer
        // ones begun where they begin.
        {"lines-hebrew-latin", "lines-hebrew-latin.txt"},
        // The same set ragged, flush with the side where each paragraph's lines begin.
        {"para-mixed-hebrew-pango-ragged", "para-mixed-hebrew.txt"},
        // Set wider, a line ends as far short as the next line's first word and the narrowest space a font may set.
        {"para-mixed-hebrew-pango-ragged-wide", "para-mixed-hebrew.txt"},
        // Set narrower, a paragraph's last line ends near where two lines around it end, short of the margin.
        {"para-mixed-hebrew-pango-ragged-narrow", "para-mixed-hebrew.txt"},
        {"para-mixed-hebrew-chromium-ragged", "para-mixed-hebrew.txt"},
        {"para-mixed-arabic-pango-ragged", "para-mixed-arabic.txt"},
        {"para-mixed-english-pango-ragged", "para-mixed-english.txt"},
        {"para-mixed-english-chromium-ragged", "para-mixed-english.txt"},
        // Every paragraph set from the right, the English ones too: a line of English alone holds the stop that ends
        // its paragraph and the quotation mark that the stop closes at its left end.
        {"para-mixed-english-pango-rtl", "para-mixed-english.txt"},
        // Set narrower, a right-to-left paragraph ends in three lines of English alone under its Arabic ones, the
        // last a word and the stop at its left end.
        {"para-mixed-english-pango-rtl-narrow", "para-mixed-english.txt"},
        // Set wider, a line of English alone begins with a quotation whose closing mark, the stop and its opening mark
        // stand side by side at its left end; and a comma that ends an English phrase touches its last word at the far
        // end of the phrase from the Hebrew word before it.
        {"para-mixed-english-pango-rtl-300", "para-mixed-english.txt"},
        {"para-mixed-hebrew-pango-rtl-200", "para-mixed-hebrew.txt"},
        // English phrases in parentheses, whose brackets a right-to-left paragraph turns about: broken over two lines,
        // each line with one of its brackets beside Hebrew words; on a line of their own; at a line's start, Hebrew
        // after them; and a stop after an initial that an opening bracket touches at a line's end.
        {"para-pango-hebrew-parentheses", "para-hebrew-parentheses.txt"},
        {"para-pango-hebrew-parentheses-155", "para-hebrew-parentheses.txt"},
        {"para-pango-hebrew-parentheses-162", "para-hebrew-parentheses.txt"},
        {"para-chromium-hebrew-parentheses", "para-hebrew-parentheses.txt"},
        {"para-chromium-hebrew-parentheses-serif", "para-hebrew-parentheses.txt"},
        {"para-pango-arabic-parentheses", "para-arabic-parentheses.txt"},
        // Set ragged in Naskh, whose boxes reach further below the line than those of the Latin font beside them: a
        // line of more English letters than Arabic ones stands on one baseline with the rest, not higher.
        {"para-pango-arabic-phrases", "para-arabic-phrases.txt"},
        // A Hebrew line whose text ends inside an English phrase at "O.", the space at which Pango broke it given after
        // that word, within the line.
        {"para-pango-hebrew-phrases", "para-hebrew-phrases.txt"},
        // Urdu justified in Naskh, a line that ends with the initial's stop and the opening bracket before it.
        {"para-pango-urdu-phrases", "para-urdu-phrases.txt"},
        // Set ragged, a paragraph that begins with English in parentheses reads from the left as a whole, as its first
        // strong letter sets it, flush left: its first line holds the phrase and Urdu words, the lines under it Urdu
        // words alone, in Persian a line of the English phrase alone; in Arabic such a line, in a paragraph from the
        // right, boxed shorter by the Latin font than the Naskh lines under it are, which step down alike.
        {"para-pango-urdu-phrases-ragged", "para-urdu-phrases.txt"},
        // Justified, the next paragraph's first line, from the right, fills its line from margin to margin under the
        // last line of that paragraph, which is set from the left.
        {"para-pango-urdu-phrases-justified-narrow", "para-urdu-phrases.txt"},
        {"para-pango-persian-phrases", "para-persian-bracket-starts.txt"},
        // Justified 8 cm wide in Naskh, a line that ends in a quotation of English and one Persian word after it, the
        // word's letter and the quotation mark beside it the first two glyphs drawn: Naskh boxes its letter far lower
        // than the Latin font boxes the mark on the same baseline, which tells no line at an angle.
        {"para-pango-persian-quoted-227", "para-persian-phrases.txt"},
        {"para-pango-arabic-phrases-narrow", "para-arabic-phrases.txt"},
        // Hebrew sentences whose stops a fallback font draws, with no space after them at a line's end, the first
        // drawn on the page the stop that ends the first line, within its paragraph.
        {"para-pango-hebrew-sentences", "para-hebrew-sentences.txt"},
        // Justified, such stops end paragraphs too: at a line that leaves room for the next line's first word on a
        // page of a few lines, at the page's first line, short of the lines under it that give the space at which
        // Pango broke them, and at a paragraph of a line short of the justified lines around it.
        {"para-pango-hebrew-pointed-justified", "lines-hebrew-pointed.txt"},
        {"para-pango-hebrew-short-justified", "para-hebrew-short.txt"},
        {"para-pango-hebrew-short-rashi", "para-hebrew-short.txt"},
        // Justified, a paragraph that begins with an English title in quotation marks on a line of its own reads from
        // the left as a whole, as its first strong letter sets it: Pango gives the space at which it broke that line at
        // the line's right end, and sets the Hebrew lines under it from margin to margin, the last flush left.
        {"para-pango-hebrew-quoted-justified", "para-hebrew-quoted-phrases.txt"},
        // Set ragged, that title's line ends with the paragraph's first Hebrew word, the break space at its right end.
        {"para-pango-hebrew-quoted-ragged", "para-hebrew-quoted-phrases.txt"},
        // Every paragraph set from the right and flush left: the last line of the English sentence, its stop at the
        // left end, in line with the line above at that end.
        {"lines-pango-wrapped-from-the-right", "lines-pango-wrapped-from-the-left.txt"},
        // Right-to-left paragraphs that the office suite sets flush left and breaks inside their English phrases: it
        // draws the space at which it broke a line beside the bracket, guillemet or quotation mark that opens the
        // phrase, not at the line's end, and may break a line between an opening bracket and the phrase that it holds.
        {"para-writer-persian-phrases", "para-persian-phrases.txt"},
        {"para-writer-hebrew-phrases-narrow", "para-hebrew-phrases.txt"},
        // The same in an English paragraph of Hebrew phrases in brackets.
        {"para-writer-english-hebrew-brackets", "para-english-hebrew-brackets.txt"},
        // Two ragged lines of an Arabic paragraph that end alike, over its short last line, whose stop at its left end
        // tells that the paragraph reads from the right.
        {"para-writer-arabic-phrases-narrow", "para-arabic-phrases.txt"},
        // A paragraph that begins with an English title in quotation marks on a line of its own, at whose left end
        // the suite draws the space at which it broke the line.
        {"para-writer-hebrew-quoted-phrases", "para-hebrew-quoted-phrases.txt"},
        // A pointed Hebrew paragraph whose last line ends with a stop beside the points of its last letter, over a line
        // of English alone that goes on inside a bracket opened at the end of the line above.
        {"para-writer-hebrew-pointed-phrases-wide", "para-hebrew-pointed-phrases.txt"},
        // English phrases that XeLaTeX sets left to right inside Hebrew and Arabic lines: a year written before a
        // phrase in brackets that holds a year of its own, and a number written after such a phrase, each apart from
        // it; and a phrase whose brackets it holds, broken over two lines, its opening bracket at the far end of the
        // first and its closing one at the near end of the next, each drawn in the phrase's font. In Arabic, the
        // phrase in brackets of the Arabic text, which XeLaTeX draws in the Arabic font, turned about: a line of
        // English alone holds its opening bracket at its right end, and another its closing one at its left end.
        {"para-xelatex-english-in-hebrew", "para-xelatex-english-in-hebrew.txt"},
        {"para-xelatex-english-in-arabic", "para-xelatex-english-in-arabic.txt"},
        // LuaLaTeX draws the line in the order in which it is read, the bracket between the Hebrew words and the
        // phrase; a phrase whose brackets stand at a line's end and the next word's beginning keeps them paired.
        {"para-lualatex-english-in-hebrew", "para-lualatex-english-in-hebrew.txt"},
    };
    for (const auto& [name, sourceName] : files) {
        std::vector<std::string> source;
        std::istringstream lines(test::readFile(fixture(sourceName)));
        for (std::string line; std::getline(lines, line);) {
            // Pango's text map gives no zero-width non-joiner, which Persian writes inside its words.
            for (std::size_t at;
                 std::string_view(name).starts_with("para-pango") && (at = line.find("\u200C")) != std::string::npos;)
                line.erase(at, std::string_view("\u200C").size());
            if (!line.empty())
                source.push_back(line);
        }
        EXPECT_TRUE(load(std::string(name) + ".pdf", test::readFile(fixture(std::string(name) + ".pdf")))) << name;
        const std::vector<std::string> read = texts();
        EXPECT_EQ(read.size(), source.size()) << name << ": " << testing::PrintToString(read);
        for (std::size_t at = 0; at < std::min(read.size(), source.size()); ++at) {
            EXPECT_EQ(clustersOf(read[at]), clustersOf(source[at])) << name << ": " << read[at];
            EXPECT_THAT(spacesRead(source[at], read[at]).added, testing::IsEmpty()) << name << ": " << read[at];
        }
    }
}

/// Hebrew paragraphs set ragged by XeLaTeX with English phrases in parentheses, whose text map gives the brackets as
/// the glyphs drawn, mirrored: a line read from the right that ends with a phrase at its left end shows its brackets
/// as a line from the left would, and neither that line nor the paragraph under it reads from the left. Each paragraph
/// is one text.
TEST_F(PdfProducers, ReadLinesWithBracketsGivenAsDrawnInTheirParagraphsDirection) {
    std::istringstream lines(test::readFile(fixture("para-hebrew-phrases.txt")));
    std::vector<std::string> firstWords;
    for (std::string line; std::getline(lines, line);)
        firstWords.push_back(line.substr(0, line.find(' ')));
    EXPECT_TRUE(load("para-xelatex-hebrew-phrases.pdf", test::readFile(fixture("para-xelatex-hebrew-phrases.pdf"))));
    const std::vector<std::string> read = texts();
    ASSERT_EQ(read.size(), firstWords.size()) << testing::PrintToString(read);
    for (std::size_t at = 0; at < read.size(); ++at)
        EXPECT_EQ(read[at].substr(0, read[at].find(' ')), firstWords[at]) << read[at];
}

/// Right-to-left paragraphs with English phrases in parentheses, which the office suite, asked to begin them at their
/// start, sets flush left, their starts ragged: a line of English alone goes on with its paragraph where the phrase
/// runs on into it from the end of the line above, in line with it at either end, where it goes on inside a bracket
/// that the line above leaves open at its end, where it closes one before its first word, and where its stop stands at
/// its left end, in line with the left end of the line above. Each paragraph is a text with the grapheme clusters of
/// its source in order.
TEST_F(PdfProducers, ReadEachRightToLeftParagraphSetFlushLeftOverItsEnglishLinesAsOneText) {
    expectParagraphsAsWritten("para-writer-arabic-phrases", "para-arabic-phrases.txt");
    expectParagraphsAsWritten("para-writer-hebrew-phrases", "para-hebrew-phrases.txt");
    expectParagraphsAsWritten("para-writer-hebrew-pointed-phrases", "para-hebrew-pointed-phrases.txt");
}

/// Right-to-left paragraphs that the office suite sets in a narrow column flush left, whatever their first strong
/// letter, with English phrases broken over lines of their own: each is one text, with the grapheme clusters and the
/// spaces of its source, none added. An initial's stop at the right end of a line of English ends no sentence, nor
/// tells that the paragraph reads from the left; a line of English alone that begins at its right end with the bracket
/// that opens its phrase, or with the quotation mark that opens an English title at its paragraph's start, reads from
/// the right, the sign first; two ragged lines that end alike at both sides, the first of Persian alone, over a short
/// line of English, are no justified paragraph from the left; Urdu's full stop ends a sentence as Latin's does; the
/// space that the suite draws at the right end of a line of English alone, before its first word, takes room that the
/// next line's first word would have needed; and a line of an English title alone between guillemets, which the
/// paragraph's direction shows turned about at its ends, opens with the one at its right end.
TEST_F(PdfProducers, ReadEachRightToLeftParagraphOfANarrowColumnSetFlushLeftAsOneText) {
    expectWrittenWithItsSpaces("para-writer-hebrew-phrases-quoted-5cm", "para-hebrew-phrases-quoted.txt");
    expectWrittenWithItsSpaces("para-writer-hebrew-phrases-narrow-5cm", "para-hebrew-phrases.txt");
    expectWrittenWithItsSpaces("para-writer-persian-phrases-5cm", "para-persian-phrases.txt");
    expectWrittenWithItsSpaces("para-writer-persian-phrases-4cm", "para-persian-phrases.txt");
    expectWrittenWithItsSpaces("para-writer-urdu-phrases-5cm", "para-urdu-phrases.txt");
}

/// The same paragraphs twice over, 7 cm wide, on two pages: the lines of a page end alike at the left and begin ragged
/// at the right, so that a page's last line shows the room that it leaves for the next page's first word at its start.
/// An Arabic paragraph whose last line on the page leaves no such room goes on over the page, and a Persian one whose
/// last line leaves it ends there.
TEST_F(PdfProducers, ReadARightToLeftParagraphSetFlushLeftOverAPageAsItGoesOn) {
    for (const auto& [name, source] : {std::pair{"para-writer-arabic-phrases-two-pages", "para-arabic-phrases.txt"},
                                       {"para-writer-persian-phrases-two-pages", "para-persian-phrases.txt"}}) {
        ASSERT_TRUE(load(std::string(name) + ".pdf", test::readFile(fixture(std::string(name) + ".pdf")))) << name;
        std::istringstream lines(test::readFile(fixture(source)));
        std::vector<std::string> twice;
        for (std::string line; std::getline(lines, line);)
            twice.push_back(line);
        const std::size_t once = twice.size();
        for (std::size_t paragraph = 0; paragraph < once; ++paragraph)
            twice.push_back(twice[paragraph]);
        EXPECT_EQ(texts(), twice) << name;
    }
}

/// Pointed Hebrew paragraphs with English phrases, whose last letter's point the office suite draws as a glyph of its
/// own, first on its line, just after the English line above: the point is its Hebrew letter's, not the English
/// word's.
TEST_F(PdfProducers, ReadAHebrewPointDrawnAfterAnEnglishLineWithItsLetter) {
    expectWrittenWithItsSpaces("para-writer-hebrew-pointed-phrases-narrow", "para-hebrew-pointed-phrases.txt");
    expectWrittenWithItsSpaces("para-writer-hebrew-pointed-phrases-justified", "para-hebrew-pointed-phrases.txt");
}

/// Tables of Urdu cells on a page of Urdu, as an office suite and Chromium set them: one of the left-to-right
/// direction, its first column at the left, and one of the right-to-left direction, its first column at the right.
/// The file draws a row's cells one after the other from the first column's, and each row reads from its first cell,
/// each cell's words from the right.
TEST_F(PdfProducers, ReadATableRowFromItsFirstColumnInEitherDirection) {
    const std::vector<std::string> rows = {"نام شہر عمر", "احمد علی لاہور چالیس سال", "فاطمہ کراچی تیس سال"};
    for (const char* name : {"table-writer-urdu-ltr", "table-chromium-urdu-ltr", "table-writer-urdu-naskh"}) {
        EXPECT_TRUE(load(std::string(name) + ".pdf", test::readFile(fixture(std::string(name) + ".pdf")))) << name;
        const std::vector<std::string> read = texts();
        ASSERT_EQ(read.size(), 5u) << name << ": " << testing::PrintToString(read);
        EXPECT_EQ(std::vector(read.begin() + 1, read.begin() + 4), rows) << name;
    }
}

/// A Hebrew paragraph whose English phrase XeLaTeX and LuaLaTeX break at a line's end inside a word, the hyphen that
/// they add standing at the word's end beside the Hebrew words of its line: the hyphen ends the line's text, and the
/// word is read whole.
TEST_F(PdfProducers, ReadAnEnglishWordCutAtTheEndOfALineOfAHebrewParagraphWhole) {
    for (const char* name : {"para-cut-hebrew-xelatex", "para-cut-hebrew-lualatex"}) {
        read(name);
        const std::vector<std::string> read = texts();
        ASSERT_EQ(read.size(), 1u) << name << ": " << testing::PrintToString(read);
        EXPECT_NE(read[0].find("will be closed for renovation during the whole month"), std::string::npos)
            << name << ": " << read[0];
        EXPECT_EQ(read[0].find('-'), std::string::npos) << name << ": " << read[0];
    }
}

/// Hebrew and Arabic with words in parentheses, square brackets and guillemets, and an English phrase with words in
/// parentheses, as Pango, Chromium, an office suite, XeLaTeX and LuaLaTeX set them from the right: each bracket reads
/// as the text writes it, where the text map gives the mirror image that the line shows in its place, as XeLaTeX does
/// for all of them and LuaLaTeX for parentheses alone, also on a line of both, and where it gives the text's own, but
/// for the brackets within the English words, which the line shows as they are; the pair around the English words
/// keeps to them where they end a line, and the stop after them, at the left end of the line under it, ends their
/// sentence, also where that line holds nothing else and ends the paragraph.
TEST_F(PdfProducers, ReadEachBracketOfARightToLeftLineAsTheTextWritesIt) {
    const std::vector<std::string> phrases = {
        "(בדואר רגיל)",
        "[בין השאר]",
        "«הספרים יחכו לכם»",
        "«עבודתם הטובה»,",
        "(بالبريد العادي)",
        "[من بين أمور أخرى]",
        "«الكتب ستنتظركم»",
        "«عملهم الجيد»،",
        "the reading room (on the first floor) is open again.",
        "ספר (רומן) [חדש] באנגלית the book (a novel).",
    };
    const auto folded = [](const std::string& text) {
        // LuaLaTeX's text map gives its ligatures as such.
        std::string plain = text;
        for (const auto& [ligature, letters] : {std::pair{"\uFB01", "fi"}, {"\uFB02", "fl"}}) {
            for (std::size_t at = plain.find(ligature); at != std::string::npos; at = plain.find(ligature))
                plain.replace(at, std::string_view(ligature).size(), letters);
        }
        return plain;
    };
    for (const char* producer : {"pango", "chromium", "writer", "xelatex", "lualatex"}) {
        const std::string name = "mirrored-" + std::string(producer);
        read(name);
        const std::vector<std::string> read = texts();
        EXPECT_EQ(read.size(), 5u) << name << ": " << testing::PrintToString(read);
        std::string all;
        for (const std::string& text : read)
            all += folded(text) + '\n';
        for (const std::string& phrase : phrases)
            EXPECT_EQ(countOf(all, phrase), phrase.starts_with("the") ? 2u : 1u) << name << ": " << phrase << "\n"
                                                                                 << all;
    }
    read("para-cut-hebrew-xelatex");
    EXPECT_EQ(countOf(texts().at(0), "(בדואר רגיל)"), 1u) << texts().at(0);
    // A browser ends an Arabic paragraph with a line of English words in parentheses alone, its stop at the left end;
    // TeX so ends a Hebrew paragraph of two lines, under its first line, indented, and an English one with a line of
    // Hebrew words alone, its stop at the right end. A Hebrew phrase in an English line, and an English one in a
    // Hebrew line, that ends or begins in words in parentheses keeps them where the text has them, whether the file
    // gives the brackets as drawn or as written, draws the phrase from either end, or sets it alone at a line's start.
    // An English paragraph justified to its last line, its stop at the right end, reads from the left though the
    // Hebrew paragraph under it is justified alike.
    for (const auto& [name, sourceName] : {std::pair{"mirrored-end-chromium", "mirrored-end.txt"},
                                           {"mirrored-end-xelatex", "mirrored-end-tex.txt"},
                                           {"mirrored-end-lualatex", "mirrored-end-tex.txt"},
                                           {"mirrored-end-english-xelatex", "mirrored-end-english.txt"},
                                           {"mirrored-end-english-lualatex", "mirrored-end-english.txt"},
                                           {"mirrored-inline-pango", "mirrored-inline.txt"},
                                           {"mirrored-inline-chromium", "mirrored-inline.txt"},
                                           {"mirrored-inline-writer", "mirrored-inline.txt"},
                                           {"mirrored-inline-xelatex", "mirrored-inline.txt"},
                                           {"mirrored-inline-lualatex", "mirrored-inline.txt"},
                                           {"mirrored-inline-xelatex-138", "mirrored-inline.txt"},
                                           {"mirrored-inline-lualatex-138", "mirrored-inline.txt"}}) {
        read(name);
        std::vector<std::string> source;
        std::istringstream lines(test::readFile(fixture(sourceName)));
        for (std::string line; std::getline(lines, line);)
            source.push_back(line);
        EXPECT_EQ(texts(), source) << name;
    }
}

/// What a file reads depends on the file alone: nothing that reading one file leaves behind, in the room that the
/// reading keeps from page to page and from file to file, or in a cache of Poppler's or of Unicode's breaking, changes
/// what the next reads. Every file is read in the order of the names in a process of its own, which has read nothing
/// before, and again in the other order after whatever this one read, each after others than before.
TEST_F(PdfProducers, ReadEachFileTheSameWhateverWasReadBefore) {
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(fixture("")))
        if (entry.path().extension() == ".pdf")
            files.push_back(entry.path());
    std::ranges::sort(files);
    ASSERT_GT(files.size(), 2U);

    // The process of its own writes its readings into this one's folder, which it learns from its environment.
    constexpr char readingsName[] = "LQ_TEST_FIRST_READINGS";
    setenv(readingsName, (folder / "readings").c_str(), 0);
    const std::filesystem::path readings = std::getenv(readingsName);
    const auto readInOrder = [&] {
        std::ofstream out(readings, std::ios::binary);
        for (const std::filesystem::path& file : files) {
            const bool loaded = load("file.pdf", test::readFile(file));
            const std::vector<std::string> read = loaded ? texts() : std::vector<std::string>{};
            out << file.filename().string() << '\n' << read.size() << '\n';
            for (const std::string& text : read)
                out << text.size() << '\n' << text;
        }
        out.close();
        const bool written = !out.fail();
        // Its own folder, which exiting leaves.
        std::filesystem::remove_all(folder.path());
        std::exit(written ? 0 : 1);
    };
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(readInOrder(), testing::ExitedWithCode(0), "");
    unsetenv(readingsName);

    std::map<std::string, std::vector<std::string>> first;
    std::istringstream in(test::readFile(readings));
    for (std::string name; std::getline(in, name);) {
        std::size_t count = 0;
        in >> count;
        in.ignore();
        std::vector<std::string>& read = first[name];
        for (std::size_t at = 0; at < count; ++at) {
            std::size_t size = 0;
            in >> size;
            in.ignore();
            std::string& text = read.emplace_back(size, '\0');
            in.read(text.data(), static_cast<std::streamsize>(size));
        }
    }
    ASSERT_EQ(first.size(), files.size());
    for (const std::filesystem::path& file : std::ranges::reverse_view(files)) {
        ASSERT_TRUE(load("file.pdf", test::readFile(file))) << file.filename();
        EXPECT_EQ(texts(), first[file.filename().string()]) << file.filename();
    }
}

} // namespace
} // namespace ust
