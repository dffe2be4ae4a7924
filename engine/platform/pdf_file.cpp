#include "platform/pdf_file.h"

#include "foundation/text.h"
#include "foundation/utf8.h"
#include "platform/gobject_ptr.h"

#include <GlobalParams.h>
#include <Link.h>
#include <Outline.h>
#include <PDFDoc.h>
#include <SplashOutputDev.h>
#include <Stream.h>
#include <TextOutputDev.h>
#include <UTF.h>
#include <glib.h>
#include <goo/GooString.h>
#include <splash/SplashBitmap.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace ust::platform {

/// One document for the text, the outline and the pictures of a file.
struct PdfFile::Opened {
    /// The bytes that a document opened from memory reads from for as long as it lives.
    std::shared_ptr<const std::string> contents;
    std::unique_ptr<PDFDoc> document;
    /// Set by Poppler whenever it rebuilds the table, which it may do only once a page is read.
    std::shared_ptr<bool> rebuilt = std::make_shared<bool>(false);
};

namespace {

// A damaged outline may lead to the same entries again and again.
constexpr int deepestOutline = 32;
constexpr std::size_t longestOutline = 100'000;

/// Poppler's own measure, as a fraction of the font size: a gap wider than this parts two words.
constexpr double widestGapInWord = 0.1;
/// How far below the top of a large first letter the first line beside it may begin, in the line's font sizes.
constexpr double dropCapitalReach = 1.5;
/// How much larger than the text beside it a first letter is that stands over several lines.
constexpr double dropCapitalSize = 1.5;

/// Poppler's settings, which other users of Poppler in the process, such as its GLib interface, share: the first
/// to come makes them under Poppler's own lock, and the last to go destroys them. The engine holds them until the
/// process ends, so that they are never replaced or destroyed under a file it reads.
void setUpPoppler() {
    // What Poppler reports of a damaged file is told through the book's load errors instead. Poppler takes the
    // reporter of the first that comes.
    static const GlobalParamsIniter* const settings =
        new GlobalParamsIniter([](ErrorCategory, Goffset, const char*) {});
    (void)settings;
}

/// Poppler reports a file under an unknown security scheme like one that needs its password. The scheme's name always
/// stands in the clear.
bool namesPasswordSecurity(std::string_view contents) {
    constexpr std::string_view name = "/Standard";
    for (std::size_t at; (at = contents.find(name)) != std::string_view::npos;) {
        contents.remove_prefix(at + name.size());
        if (!contents.empty() && !isAsciiAlphanumeric(contents.front()))
            return true;
    }
    return false;
}

/// Poppler takes text from the file as Latin-1 or as UTF-16 after its byte order mark.
std::string utf8Of(const Unicode* text, int length) {
    std::string utf8;
    for (int at = 0; at < length; ++at)
        appendUtf8(utf8, text[at]);
    return utf8;
}

std::string utf8Of(const GooString& text) {
    Unicode* characters = nullptr;
    const int length = TextStringToUCS4(text.toStr(), &characters);
    std::string utf8 = utf8Of(characters, length);
    gfree(characters);
    return utf8;
}

int destinationPage(PDFDoc& document, const LinkAction* action) {
    if (!action || action->getKind() != actionGoTo)
        return -1;
    const auto& goTo = static_cast<const LinkGoTo&>(*action);
    std::unique_ptr<LinkDest> named;
    const LinkDest* destination = goTo.getDest();
    if (!destination && goTo.getNamedDest()) {
        named = document.findDest(goTo.getNamedDest());
        destination = named.get();
    }
    if (!destination || !destination->isOk())
        return -1;
    const int page =
        destination->isPageRef() ? document.findPage(destination->getPageRef()) : destination->getPageNum();
    return page > 0 ? page - 1 : -1;
}

void readOutline(PDFDoc& document, const std::vector<OutlineItem*>* items, int depth,
                 std::vector<PdfOutlineEntry>& entries) {
    if (!items || depth > deepestOutline)
        return;
    for (OutlineItem* item : *items) {
        if (entries.size() >= longestOutline)
            return;
        entries.push_back(
            {utf8Of(item->getTitle(), item->getTitleLength()), depth, destinationPage(document, item->getAction())});
        item->open();
        readOutline(document, item->getKids(), depth + 1, entries);
    }
}

/// Poppler's word reader in the order of drawing, which also notes where the file draws a space: Poppler drops them.
class WordReader : public TextOutputDev {
public:
    /// A glyph drawn: where it is given in the page's text, and how many characters it stands for.
    struct Glyph {
        int position;
        int length;
    };

    /// `glyphs` is only room to note them in, kept from page to page.
    explicit WordReader(std::vector<Glyph>& glyphs) : TextOutputDev(nullptr, false, 0, true, false), glyphs_(glyphs) {}

    void startPage(int pageNum, GfxState* state, XRef* xref) override {
        position_ = 0;
        spaces_.clear();
        glyphs_.clear();
        replacement_.reset();
        severalLetters_ = false;
        TextOutputDev::startPage(pageNum, state, xref);
    }
    void drawChar(GfxState* state, double x, double y, double dx, double dy, double originX, double originY,
                  CharCode code, int bytes, const Unicode* text, int length) override {
        if (length == 1 && text[0] == ' ')
            spaces_.push_back(position_);
        glyphs_.push_back({position_, length});
        severalLetters_ = severalLetters_ || length > 1;
        position_ += bytes;
        TextOutputDev::drawChar(state, x, y, dx, dy, originX, originY, code, bytes, text, length);
    }
    /// Poppler takes the text that the file gives in the place of the glyphs between these for one glyph of its own.
    void beginActualText(GfxState* state, const GooString* text) override {
        Unicode* characters = nullptr;
        replacement_ = {
            .first = glyphs_.size(), .position = position_, .length = TextStringToUCS4(text->toStr(), &characters)};
        gfree(characters);
        TextOutputDev::beginActualText(state, text);
    }
    void endActualText(GfxState* state) override {
        if (replacement_) {
            glyphs_.resize(replacement_->first);
            if (position_ > replacement_->position) {
                glyphs_.push_back({replacement_->position, replacement_->length});
                severalLetters_ = severalLetters_ || replacement_->length > 1;
            }
            replacement_.reset();
        }
        TextOutputDev::endActualText(state);
    }
    void incCharCount(int count) override {
        position_ += count;
        TextOutputDev::incCharCount(count);
    }

    /// Whether a space is drawn at this place in the page's text, counted as Poppler counts its words' places.
    bool drawsSpaceAt(int position) const { return std::ranges::binary_search(spaces_, position); }

    /// Marks the characters of a word that continue the glyph before them. Poppler gives each letter of a glyph as a
    /// character of its own, in the order of drawing; where its characters are not those of the glyphs drawn in its
    /// place, as when it drops a glyph drawn twice over itself, none is marked.
    void markGlyphs(const TextWord& word, std::vector<PdfCharacter>& characters) const {
        if (!severalLetters_)
            return;
        const auto first = std::ranges::lower_bound(glyphs_, word.getCharPos(), {}, &Glyph::position);
        const int end = word.getCharPos() + word.getCharLen();
        std::size_t count = 0;
        for (auto glyph = first; glyph != glyphs_.end() && glyph->position < end; ++glyph)
            count += static_cast<std::size_t>(std::max(glyph->length, 0));
        if (count != characters.size())
            return;
        std::size_t at = 0;
        for (auto glyph = first; glyph != glyphs_.end() && glyph->position < end; ++glyph) {
            for (int letter = 0; letter < glyph->length; ++letter)
                characters[at++].continuesGlyph = letter > 0;
        }
    }

private:
    struct Replacement {
        /// Of the first glyph that it stands in for.
        std::size_t first;
        int position;
        int length;
    };

    int position_ = 0;
    std::vector<int> spaces_;
    std::vector<Glyph>& glyphs_;
    std::optional<Replacement> replacement_;
    /// Whether a glyph of the page stands for several characters.
    bool severalLetters_ = false;
};

PdfRect extent(const PdfWord& word) {
    PdfRect rect = word.characters.front().box;
    for (const PdfCharacter& character : word.characters)
        rect = {std::min(rect.left, character.box.left), std::min(rect.top, character.box.top),
                std::max(rect.right, character.box.right), std::max(rect.bottom, character.box.bottom)};
    return rect;
}

/// A word as the file draws it.
struct DrawnWord {
    PdfWord word;
    PdfRect extent;
    /// Its place among the page's words.
    std::size_t order;
    /// Whether the file draws a space right after it.
    bool spaceDrawn;
};

struct DrawnLine {
    std::vector<DrawnWord> words;
    /// Upright glyphs set one below the other, as vertical Japanese is: each is a word of its own to Poppler.
    bool downward = false;
};

bool standsBelow(const DrawnWord& above, const DrawnWord& below) {
    const PdfRect& a = above.extent;
    const PdfRect& b = below.extent;
    const double size = below.word.fontSize;
    const double overlap = std::min(a.right, b.right) - std::max(a.left, b.left);
    return overlap > std::min(a.width(), b.width()) / 2 && b.top > a.top + size / 4 && b.top < a.bottom + size / 4 &&
           std::abs(above.word.fontSize - size) < size / 4;
}

/// Within a line its words are level with each other, or, on a vertical one, one below the other.
bool continues(DrawnLine& line, const DrawnWord& next) {
    const DrawnWord& previous = line.words.back();
    const auto glyph = [](const DrawnWord& word) {
        return word.word.rotation == 0 && word.word.characters.size() == 1;
    };
    if ((line.downward || (line.words.size() == 1 && glyph(previous))) && (glyph(next) || next.word.rotation == 1) &&
        standsBelow(previous, next))
        return line.downward = true;
    if (line.downward || previous.word.rotation != next.word.rotation)
        return false;
    const PdfRect& a = previous.extent;
    const PdfRect& b = next.extent;
    const bool upright = next.word.rotation % 2 == 0;
    const double across = upright ? std::abs((a.top + a.bottom) - (b.top + b.bottom)) / 2
                                  : std::abs((a.left + a.right) - (b.left + b.right)) / 2;
    const double thinner = upright ? std::min(a.height(), b.height()) : std::min(a.width(), b.width());
    return across <= thinner / 2;
}

/// A large first letter beside the first lines of its paragraph, which begins the word of the first line.
bool isDropCapital(const DrawnLine& line, const DrawnLine& next) {
    if (line.words.size() != 1 || line.downward || next.downward)
        return false;
    const PdfWord& capital = line.words[0].word;
    const PdfWord& word = next.words[0].word;
    const PdfRect& a = line.words[0].extent;
    const PdfRect& b = next.words[0].extent;
    const double size = word.fontSize;
    return capital.rotation == 0 && word.rotation == 0 && capital.characters.size() <= 2 &&
           g_unichar_isalpha(capital.characters.back().code) && capital.fontSize > dropCapitalSize * size &&
           b.left >= a.right - size / 4 && b.left < a.right + size && b.top >= a.top - size / 2 &&
           b.top < a.top + dropCapitalReach * size;
}

/// Along each line its words in the order in which they stand, and within each word its characters, with the spaces
/// that the file draws between them or that their gaps leave.
std::vector<PdfWord> alongLine(DrawnLine& line) {
    const int rotation = line.downward ? 1 : line.words.front().word.rotation;
    // Most files draw them in that order already.
    const auto characterStart = [&](const PdfCharacter& character) { return character.box.startAlong(rotation); };
    for (DrawnWord& drawn : line.words) {
        drawn.word.rotation = rotation;
        if (!std::ranges::is_sorted(drawn.word.characters, {}, characterStart))
            std::ranges::stable_sort(drawn.word.characters, {}, characterStart);
    }
    const auto wordStart = [&](const DrawnWord& word) { return word.extent.startAlong(rotation); };
    if (!std::ranges::is_sorted(line.words, {}, wordStart))
        std::ranges::stable_sort(line.words, {}, wordStart);
    std::vector<PdfWord> words;
    words.reserve(line.words.size());
    for (std::size_t at = 0; at < line.words.size(); ++at) {
        DrawnWord& word = line.words[at];
        if (at + 1 < line.words.size()) {
            const DrawnWord& next = line.words[at + 1];
            // A space drawn after the word that is drawn next, whichever side of it that stands on.
            const bool drawn =
                (word.spaceDrawn && next.order == word.order + 1) || (next.spaceDrawn && word.order == next.order + 1);
            const double gap = next.extent.startAlong(rotation) - word.extent.endAlong(rotation);
            word.word.spaceAfter = drawn || gap > widestGapInWord * word.word.fontSize;
        }
        words.push_back(std::move(word.word));
    }
    return words;
}

std::vector<std::vector<PdfWord>> readLines(PDFDoc& document, int index) {
    thread_local std::vector<WordReader::Glyph> glyphs;
    WordReader reader(glyphs);
    document.displayPage(&reader, index + 1, 72, 72, 0, false, false, false);
    const std::unique_ptr<TextWordList> words = reader.makeWordList();
    std::vector<DrawnLine> drawn;
    for (int at = 0; at < words->getLength(); ++at) {
        const TextWord& found = *words->get(at);
        DrawnWord word{.word = {.fontSize = found.getFontSize(), .rotation = found.getRotation()},
                       .order = static_cast<std::size_t>(at),
                       .spaceDrawn = reader.drawsSpaceAt(found.getCharPos() + found.getCharLen())};
        word.word.characters.reserve(found.getLength());
        for (int character = 0; character < found.getLength(); ++character) {
            PdfRect box;
            found.getCharBBox(character, &box.left, &box.top, &box.right, &box.bottom);
            word.word.characters.push_back({static_cast<char32_t>(*found.getChar(character)), box});
        }
        if (word.word.characters.empty())
            continue;
        reader.markGlyphs(found, word.word.characters);
        word.extent = extent(word.word);
        if (drawn.empty() || !continues(drawn.back(), word))
            drawn.emplace_back();
        drawn.back().words.push_back(std::move(word));
    }

    std::vector<std::vector<PdfWord>> lines;
    for (std::size_t at = 0; at < drawn.size(); ++at) {
        if (at + 1 < drawn.size() && isDropCapital(drawn[at], drawn[at + 1])) {
            PdfWord& word = drawn[at + 1].words.front().word;
            const auto& capital = drawn[at].words.front().word.characters;
            word.characters.insert(word.characters.begin(), capital.begin(), capital.end());
            continue;
        }
        lines.push_back(alongLine(drawn[at]));
    }
    return lines;
}

/// Splash keeps a pixel as its red, green and blue, with rows padded.
Bitmap rgbaOf(SplashBitmap& drawn, int width, int height) {
    Bitmap bitmap{width, height};
    bitmap.pixels.assign(static_cast<std::size_t>(width) * height * 4, 0xFF);
    const int rows = std::min(height, drawn.getHeight());
    const int columns = std::min(width, drawn.getWidth());
    for (int row = 0; row < rows; ++row) {
        const unsigned char* from = drawn.getDataPtr() + static_cast<std::ptrdiff_t>(row) * drawn.getRowSize();
        std::uint8_t* to = &bitmap.pixels[static_cast<std::size_t>(row) * width * 4];
        for (int column = 0; column < columns; ++column, from += 3, to += 4)
            std::memcpy(to, from, 3);
    }
    return bitmap;
}

} // namespace

template <class Open>
std::variant<PdfFile, PdfFile::Failure> PdfFile::openWith(const std::string& password, Open open) {
    setUpPoppler();
    // Without a password first: one that was meant for another file would lock one that is only protected against
    // changes. Poppler's own readers of a password try its Latin-1 form before its UTF-8 one.
    std::vector<std::optional<std::string>> attempts{std::nullopt};
    if (const std::string latin1 = takeString(
            g_convert(password.c_str(), std::ssize(password), "ISO-8859-1", "UTF-8", nullptr, nullptr, nullptr));
        !latin1.empty() && latin1 != password)
        attempts.emplace_back(latin1);
    attempts.emplace_back(password);
    for (const auto& text : attempts) {
        std::optional<GooString> attempt;
        if (text)
            attempt.emplace(*text);
        auto opened = std::make_shared<Opened>();
        opened->document = open(*opened, attempt, [rebuilt = opened->rebuilt] { *rebuilt = true; });
        if (opened->document && opened->document->isOk())
            return PdfFile(std::move(opened));
        if (!opened->document || opened->document->getErrorCode() != errEncrypted)
            return Failure::Unreadable;
    }
    return Failure::NeedsPassword;
}

std::variant<PdfFile, PdfFile::Failure> PdfFile::open(const std::string& path, const std::string& password) {
    auto opened = openWith(password, [&](Opened&, const std::optional<GooString>& attempt, auto rebuilt) {
        return std::make_unique<PDFDoc>(std::make_unique<GooString>(path), attempt, attempt, nullptr, rebuilt);
    });
    if (std::get_if<Failure>(&opened) && std::get<Failure>(opened) == Failure::NeedsPassword) {
        const Owned<GMappedFile, g_mapped_file_unref> mapped(g_mapped_file_new(path.c_str(), false, nullptr));
        if (!mapped || !namesPasswordSecurity(std::string_view(g_mapped_file_get_contents(mapped.get()),
                                                               g_mapped_file_get_length(mapped.get()))))
            return Failure::UnknownSecurity;
    }
    return opened;
}

std::variant<PdfFile, PdfFile::Failure> PdfFile::openContents(std::string contents, const std::string& password) {
    if (contents.empty())
        return Failure::Unreadable;
    auto kept = std::make_shared<const std::string>(std::move(contents));
    auto opened = openWith(password, [&](Opened& into, const std::optional<GooString>& attempt, auto rebuilt) {
        into.contents = kept;
        return std::make_unique<PDFDoc>(
            new MemStream(kept->data(), 0, static_cast<Goffset>(kept->size()), Object(objNull)), attempt, attempt,
            nullptr, rebuilt);
    });
    if (std::get_if<Failure>(&opened) && std::get<Failure>(opened) == Failure::NeedsPassword &&
        !namesPasswordSecurity(*kept))
        return Failure::UnknownSecurity;
    return opened;
}

int PdfFile::pageCount() const {
    return opened_->document->getNumPages();
}

std::optional<PdfPageText> PdfFile::readPage(int index) const {
    PDFDoc& document = *opened_->document;
    if (index < 0 || index >= pageCount() || !document.getPage(index + 1))
        return std::nullopt;
    PdfPageText text;
    if (GooString label; document.getCatalog()->indexToLabel(index, &label))
        text.label = utf8Of(label);
    const bool turned = document.getPageRotate(index + 1) % 180 != 0;
    text.width = turned ? document.getPageCropHeight(index + 1) : document.getPageCropWidth(index + 1);
    text.height = turned ? document.getPageCropWidth(index + 1) : document.getPageCropHeight(index + 1);
    text.lines = readLines(document, index);
    return text;
}

std::vector<PdfOutlineEntry> PdfFile::outline() const {
    std::vector<PdfOutlineEntry> entries;
    if (Outline* outline = opened_->document->getOutline())
        readOutline(*opened_->document, outline->getItems(), 0, entries);
    return entries;
}

std::optional<Bitmap> PdfFile::render(int index, const PdfRect& region, double scale) const {
    PDFDoc& document = *opened_->document;
    const int width = static_cast<int>(region.width() * scale);
    const int height = static_cast<int>(region.height() * scale);
    if (index < 0 || index >= pageCount() || !document.getPage(index + 1) || width <= 0 || height <= 0)
        return std::nullopt;
    SplashColor paper{0xFF, 0xFF, 0xFF};
    SplashOutputDev output(splashModeRGB8, 1, false, paper);
    output.setFontAntialias(true);
    output.setVectorAntialias(true);
    output.startDoc(&document);
    document.displayPageSlice(&output, index + 1, 72 * scale, 72 * scale, 0, false, true, false,
                              static_cast<int>(std::lround(region.left * scale)),
                              static_cast<int>(std::lround(region.top * scale)), width, height);
    SplashBitmap* drawn = output.getBitmap();
    if (!drawn)
        return std::nullopt;
    return rgbaOf(*drawn, width, height);
}

bool PdfFile::rebuilt() const {
    return *opened_->rebuilt;
}

std::string PdfFile::language() const {
    const Object catalog = opened_->document->getXRef()->getCatalog();
    const Object language = catalog.isDict() ? catalog.dictLookup("Lang") : Object();
    return language.isString() ? utf8Of(*language.getString()) : std::string();
}

} // namespace ust::platform
