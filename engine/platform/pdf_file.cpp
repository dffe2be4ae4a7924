#include "platform/pdf_file.h"

#include "foundation/text.h"
#include "foundation/utf8.h"
#include "platform/pdf_fonts.h"
#include "platform/pdf_glyph_ink.h"
#include "platform/pdf_text_map.h"

#include <Catalog.h>
#include <GfxFont.h>
#include <GlobalParams.h>
#include <Lexer.h>
#include <Link.h>
#include <Outline.h>
#include <PDFDoc.h>
#include <Page.h>
#include <Parser.h>
#include <SplashOutputDev.h>
#include <Stream.h>
#include <TextOutputDev.h>
#include <UTF.h>
#include <fcntl.h>
#include <glib.h>
#include <goo/GooString.h>
#include <goo/gfile.h>
#include <lq/book_file.h>
#include <splash/SplashBitmap.h>
#include <ust/gobject_ptr.h>

#include <algorithm>
#include <array>
#include <bitset>
#include <cmath>
#include <cstring>
#include <span>
#include <tuple>
#include <unordered_map>

namespace ust::platform {

namespace {

/// A marked content of a page that the document's structure ties to a block of text: by the page's object, its marked
/// content id and the block's number.
struct TiedContent {
    int page;
    int generation;
    int id;
    std::int32_t block;

    auto key() const { return std::tuple(page, generation, id); }
};

} // namespace

/// One document for the text, the outline and the pictures of a file.
struct PdfFile::Opened {
    /// The file that a document opened from the disk reads from for as long as it lives.
    std::unique_ptr<GooFile> file;
    /// The bytes that a document opened from memory reads from for as long as it lives.
    std::shared_ptr<const std::string> contents;
    /// The fonts of the document's pages, read once for all of them; they outlive the document, whose table holds
    /// what they read.
    std::unique_ptr<PdfFonts> fonts;
    std::unique_ptr<PDFDoc> document;
    /// Set by Poppler whenever it rebuilds the table, which it may do only once a page is read.
    std::shared_ptr<bool> rebuilt = std::make_shared<bool>(false);
    /// The marked contents of every page that the document's structure ties to a block, by page and id; read once a
    /// page is read.
    std::optional<std::vector<TiedContent>> tied;
};

namespace {

// A damaged outline may lead to the same entries again and again.
constexpr std::size_t longestOutline = 100'000;

/// As a part of a space glyph's advance: how far from its start, along it and off its baseline, the next glyph may be
/// drawn, at most, where the pen went back by the whole space, as rounding leaves it.
constexpr double takenBack = 0.01;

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

/// Which page each page's object is, found once for a walk of the outline: Poppler's own search for it passes every
/// page before it, and took a time that grew with the number of entries times that of pages.
class PageNumbers {
public:
    explicit PageNumbers(PDFDoc& document) : document_(document) {}

    /// As Poppler's own search gives it: the first page, from 1, whose object it is, or 0 where none is.
    int of(const Ref& page) {
        if (!numbers_) {
            numbers_.emplace();
            Catalog& catalog = *document_.getCatalog();
            for (int number = 1; number <= catalog.getNumPages(); ++number) {
                if (const Ref* object = catalog.getPageRef(number))
                    numbers_->emplace(*object, number);
            }
        }
        const auto found = numbers_->find(page);
        return found == numbers_->end() ? 0 : found->second;
    }

private:
    PDFDoc& document_;
    /// Made where an entry first leads to a page's object.
    std::optional<std::unordered_map<Ref, int>> numbers_;
};

int destinationPage(PDFDoc& document, PageNumbers& pages, const LinkAction* action) {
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
    const int page = destination->isPageRef() ? pages.of(destination->getPageRef()) : destination->getPageNum();
    return page > 0 ? page - 1 : -1;
}

/// In document order, however deep the outline nests: the walk keeps its own stack of the lists that it is in.
void readOutline(PDFDoc& document, const std::vector<OutlineItem*>* items, std::vector<PdfOutlineEntry>& entries) {
    struct Place {
        const std::vector<OutlineItem*>* items;
        std::size_t next;
    };
    std::vector<Place> open;
    if (items)
        open.push_back({items, 0});
    PageNumbers pages(document);
    while (!open.empty() && entries.size() < longestOutline) {
        Place& place = open.back();
        if (place.next == place.items->size()) {
            open.pop_back();
            continue;
        }
        OutlineItem* item = (*place.items)[place.next++];
        const int depth = static_cast<int>(open.size()) - 1;
        entries.push_back({utf8Of(item->getTitle(), item->getTitleLength()), depth,
                           destinationPage(document, pages, item->getAction())});
        item->open();
        if (const std::vector<OutlineItem*>* kids = item->getKids(); kids && !kids->empty())
            open.push_back({kids, 0});
    }
}

/// Whether elements of the structure's type hold text of their own, read as a paragraph is: those that hold them, as
/// a list, a table or the document itself, do not. A type of the producer's own stands for the standard one that the
/// structure's role map leads it to.
bool isTextBlock(const Object& roleMap, std::string type) {
    // A role map may lead from one type of its own to another, and round.
    constexpr int longestChain = 8;
    for (int step = 0; step < longestChain; ++step) {
        for (std::string_view block : {"P", "H", "H1", "H2", "H3", "H4", "H5", "H6", "LI", "LBody", "TH", "TD",
                                       "Caption", "BlockQuote", "TOCI"}) {
            if (type == block)
                return true;
        }
        const Object mapped = roleMap.isDict() ? roleMap.dictLookup(type.c_str()) : Object();
        if (!mapped.isName() || type == mapped.getName())
            return false;
        type = mapped.getName();
    }
    return false;
}

/// Ties each marked content of the document's structure to the innermost block that holds it, sorted by page and id.
/// The walk keeps its own stack, however deep the structure nests, and reads each object once, however often a broken
/// structure leads back to it. A content that such a structure ties to two blocks is tied to none.
std::vector<TiedContent> tiedContentsOf(PDFDoc& document) {
    std::vector<TiedContent> tied;
    XRef* xref = document.getXRef();
    const Object catalog = xref->getCatalog();
    const Object root = catalog.isDict() ? catalog.dictLookup("StructTreeRoot") : Object();
    if (!root.isDict())
        return tied;
    const Object roleMap = root.dictLookup("RoleMap");
    struct Open {
        Object kid;
        std::int32_t block;
        /// Of the element that holds it, where one names its page.
        Ref page;
    };
    std::vector<Open> open;
    open.push_back({root.dictLookupNF("K").copy(), -1, Ref::INVALID()});
    std::vector<bool> read(static_cast<std::size_t>(std::max(xref->getNumObjects(), 0)));
    std::int32_t blocks = 0;
    while (!open.empty()) {
        auto [kid, block, page] = std::move(open.back());
        open.pop_back();
        if (kid.isRef()) {
            const Ref ref = kid.getRef();
            if (ref.num < 0 || static_cast<std::size_t>(ref.num) >= read.size() || read[ref.num])
                continue;
            read[ref.num] = true;
            kid = kid.fetch(xref);
        }
        if (kid.isArray()) {
            for (int at = kid.arrayGetLength(); at-- > 0;)
                open.push_back({kid.arrayGetNF(at).copy(), block, page});
        } else if (kid.isInt()) {
            if (block >= 0 && page != Ref::INVALID())
                tied.push_back({page.num, page.gen, kid.getInt(), block});
        } else if (kid.isDict()) {
            const Object& onPage = kid.dictLookupNF("Pg");
            if (onPage.isRef())
                page = onPage.getRef();
            if (kid.dictIs("MCR")) {
                if (const Object id = kid.dictLookup("MCID"); id.isInt() && block >= 0 && page != Ref::INVALID())
                    tied.push_back({page.num, page.gen, id.getInt(), block});
            } else if (!kid.dictIs("OBJR")) {
                if (const Object type = kid.dictLookup("S"); type.isName() && isTextBlock(roleMap, type.getName()))
                    block = blocks++;
                open.push_back({kid.dictLookupNF("K").copy(), block, page});
            }
        }
    }
    std::ranges::sort(tied, {}, &TiedContent::key);
    for (std::size_t at = 1; at < tied.size(); ++at) {
        if (tied[at].key() == tied[at - 1].key() && tied[at].block != tied[at - 1].block)
            tied[at].block = tied[at - 1].block = -1;
    }
    for (std::size_t at = tied.size(); at-- > 1;) {
        if (tied[at].key() == tied[at - 1].key() && tied[at].block < 0)
            tied[at - 1].block = -1;
    }
    const auto [end, last] = std::ranges::unique(tied, {}, &TiedContent::key);
    tied.erase(end, last);
    return tied;
}

/// Where a marked content of the page's own content begins or ends, in the order that the page draws them.
struct Mark {
    enum class Kind : std::uint8_t { begins, beginsNamed, ends };
    Kind kind;
    /// Of one whose properties the page's resources hold under the name that it gives: the id that they give it.
    std::optional<int> id;
};

/// Past the data of an image that the content gives in place, up to the end of its tag, as Poppler reads it where it
/// draws no image.
void skipInlineImage(Parser& parser) {
    Stream* stream = parser.getStream();
    if (!stream)
        return;
    int before = ' ';
    int last = stream->getChar();
    for (int next = stream->getChar(); next != EOF; next = stream->getChar()) {
        if (Lexer::isSpace(before) && last == 'E' && next == 'I')
            return;
        before = std::exchange(last, next);
    }
}

/// The beginnings and ends of the marked contents that the page's own content draws, where it names the properties
/// of any from its resources, as a paragraph's text may name those that give its id. Poppler tells its reader of a
/// content that gives its properties in place, and of every end, but not of a content that names them: the ends tell
/// which it is. Empty where the page names none. The operands of an operator are read as Poppler reads them: the last
/// of those that it keeps, each of the type that the operator takes.
std::vector<Mark> namedMarksOf(Page& page, XRef* xref) {
    std::vector<Mark> marks;
    Dict* resources = page.getResourceDict();
    const Object properties = resources ? resources->lookup("Properties") : Object();
    if (!properties.isDict() || properties.dictGetLength() == 0)
        return marks;
    Object contents = page.getContents();
    if (!contents.isStream() && !contents.isArray())
        return marks;
    Parser parser(xref, &contents, false);
    constexpr int mostOperands = 33;
    std::array<Object, 2> last;
    int operands = 0;
    bool named = false;
    int open = 0;
    for (Object token = parser.getObj(); !token.isEOF(); token = parser.getObj()) {
        if (!token.isCmd()) {
            if (operands < mostOperands) {
                last[0] = std::exchange(last[1], std::move(token));
                ++operands;
            }
            continue;
        }
        const std::string_view name = token.getCmd();
        if (name == "BMC" && operands >= 1 && last[1].isName()) {
            marks.push_back({Mark::Kind::begins, std::nullopt});
            ++open;
        } else if (name == "BDC" && operands >= 2 && last[0].isName() && last[1].isDict()) {
            marks.push_back({Mark::Kind::begins, std::nullopt});
            ++open;
        } else if (name == "BDC" && operands >= 2 && last[0].isName() && last[1].isName()) {
            const Object given = properties.dictLookup(last[1].getName());
            const Object id = given.isDict() ? given.dictLookup("MCID") : Object();
            marks.push_back({Mark::Kind::beginsNamed, id.isInt() ? std::optional(id.getInt()) : std::nullopt});
            named = true;
            ++open;
        } else if (name == "EMC" && open > 0) {
            // Poppler passes over an end with no content open.
            marks.push_back({Mark::Kind::ends, std::nullopt});
            --open;
        } else if (name == "BI") {
            Object key = parser.getObj();
            while (!key.isEOF() && !key.isCmd("ID"))
                key = parser.getObj();
            skipInlineImage(parser);
        }
        operands = 0;
        last = {};
    }
    if (!named)
        marks.clear();
    return marks;
}

constexpr Unicode replacementCharacter = 0xFFFD;
/// The stretch of a justified Arabic word.
constexpr Unicode tatweel = 0x0640;

/// The codes to which a font's own text map gives text.
struct FontTextMap {
    Ref font;
    std::bitset<256> mapped;
};

/// The codes of the font to which its own text map gives text; every code where its map is not a stream, as nothing
/// can be told of it.
const std::bitset<256>& codesTheMapGives(const GfxFont& font, XRef* xref, std::vector<FontTextMap>& maps) {
    auto map = std::ranges::find(maps, *font.getID(), &FontTextMap::font);
    if (map == maps.end()) {
        const Object dictionary = xref->fetch(*font.getID());
        const Object stream = dictionary.isDict() ? dictionary.dictLookup("ToUnicode") : Object();
        std::string contents;
        if (stream.isStream())
            stream.getStream()->fillString(contents);
        maps.push_back({*font.getID(), stream.isStream() ? codesWithText(contents) : std::bitset<256>().set()});
        map = maps.end() - 1;
    }
    return map->mapped;
}

/// Whether a glyph that Poppler gives `text` for stands for none. A symbolic TrueType font of one byte a code, which
/// names no encoding, means nothing by its codes, which pick its glyphs: only its text map gives them text (a Type 1
/// font's own encoding names its glyphs, which tell their letters), and a code that the map leaves out has none, as the
/// office suite leaves out the stretch of a justified Arabic word and pieces of Nastaliq letters, where Poppler would
/// read the code as a Latin sign or a space ('"', '#', 'a', ' '). Nor is the stretch text where a map gives it, as
/// U+0640: it is heard as nothing, and a search for the word must find it without.
bool standsForNoText(GfxState* state, XRef* xref, std::vector<FontTextMap>& maps, CharCode code, const Unicode* text,
                     int length) {
    if (length == 1 && text[0] == tatweel)
        return true;
    const std::shared_ptr<GfxFont>& font = state->getFont();
    const bool trueType = font && (font->getType() == fontTrueType || font->getType() == fontTrueTypeOT);
    if (length == 0 || !trueType || !xref || !font->isSymbolic() || !font->hasToUnicodeCMap() ||
        static_cast<const Gfx8BitFont&>(*font).getHasEncoding() || code > 0xFF)
        return false;
    return !codesTheMapGives(*font, xref, maps)[code];
}

/// Whether Poppler's text for a glyph tells nothing of its letters: none, or control characters or characters of
/// private use alone, as it gives where a font's text map leaves a ligature out or gives it a code of its own.
bool tellsNoLetter(Unicode character) {
    return character < 0x20 || character == 0x7F || (character >= 0xE000 && character <= 0xF8FF);
}
/// Asked of every glyph drawn, most of which give one character.
[[gnu::always_inline]] inline bool tellsNoLetters(const Unicode* text, int length) {
    return length == 1 ? tellsNoLetter(text[0]) : std::all_of(text, text + length, tellsNoLetter);
}

/// Whether a font names its glyph at `code` by the code alone, as TeX names the glyphs of a font it draws from
/// bitmaps: 'a' and the code in decimal as pdfTeX writes it, or 'x' and it in two hexadecimal digits as dvipdfmx does.
/// Poppler reads such a name as the code itself.
bool namedByCode(const Gfx8BitFont& font, CharCode code) {
    const char* name = font.getCharName(static_cast<int>(code));
    if (!name)
        return false;
    const std::string_view glyph = name;
    constexpr std::string_view digits = "0123456789ABCDEF";
    return glyph == "a" + std::to_string(code) ||
           (glyph.size() == 3 && glyph[0] == 'x' && glyph[1] == digits[code >> 4 & 0xF] &&
            glyph[2] == digits[code & 0xF]);
}

/// Whether a font that TeX draws from bitmaps holds letters of text: vowels of ASCII, which its font of text symbols
/// lacks. There the codes from 128 on are the accented letters of the T1 encoding, where Poppler would take them for
/// those of Latin-1; its other fonts of 256 glyphs hold symbols there.
bool holdsLettersOfText(const Gfx8BitFont& font) {
    constexpr std::string_view vowels = "aeiouAEIU";
    return std::ranges::any_of(vowels,
                               [&](char vowel) { return namedByCode(font, static_cast<unsigned char>(vowel)); });
}

/// Whether a font of one byte a code names any of TeX's big symbols among its glyphs: asked once for each font.
bool namesTexBigSymbols(const GfxFont& font) {
    if (font.isCIDFont() || font.getType() == fontType3)
        return false;
    const auto& simple = static_cast<const Gfx8BitFont&>(font);
    for (int code = 0; code <= 0xFF; ++code) {
        const char* name = simple.getCharName(code);
        if (name && textOfTexBigSymbol(name))
            return true;
    }
    return false;
}

/// Where TeX's math italic draws its straight phi, which it names "phi", and its curly one, which it names "phi1": the
/// glyph list reads the names the other way round.
constexpr CharCode straightPhi = 0x1E;
constexpr CharCode curlyPhi = 0x27;

bool isTexMathItalicPhi(CharCode code, std::string_view name) {
    return (code == straightPhi && name == "phi") || (code == curlyPhi && name == "phi1");
}

/// The letters of a glyph of a font of one byte a code that Poppler reads wrongly or gives no letters for, which may
/// be none; nothing where Poppler's text stands. Where a font gives no letters for a glyph, its name tells them. TeX's
/// big symbols are named by what they draw, which Poppler does not know: it reads their codes as letters, or as
/// nothing, where the file's text map gives them none. Where TeX draws a font from bitmaps and names each glyph by its
/// code, below the space those are the quotes, dashes and ligatures of the T1 encoding, and from 128 its accented
/// letters in a font of text that gives no text map.
/// `bigSymbols` tells whether the font names any of TeX's big symbols.
std::optional<std::u32string> lettersOfNamedGlyph(GfxState* state, XRef* xref, std::vector<FontTextMap>& maps,
                                                  bool bigSymbols, CharCode code, const Unicode* text, int length) {
    const std::shared_ptr<GfxFont>& font = state->getFont();
    if (!font || font->isCIDFont() || code > 0xFF)
        return std::nullopt;
    const auto& simple = static_cast<const Gfx8BitFont&>(*font);
    const bool bitmaps = font->getType() == fontType3;
    const auto unlessEmpty = [](std::u32string letters) {
        return letters.empty() ? std::nullopt : std::optional(std::move(letters));
    };
    if (bitmaps && code >= 0x80 && !font->hasToUnicodeCMap() && namedByCode(simple, code) && holdsLettersOfText(simple))
        return unlessEmpty(textOfTexBitmapSlot(code));
    const char* name = simple.getCharName(static_cast<int>(code));
    // TeX's fonts of symbols name the slash that negates a relation by a name that Poppler does not know, and read it
    // as its code, a digit, where the file gives no text map.
    if (name && std::string_view(name) == "negationslash" && !font->hasToUnicodeCMap())
        return U"\u0338";
    // They draw a map's arrow as the bar of its tail, a glyph of no width, then the arrow over it, and name the bar
    // "mapstochar" (Computer Modern) or "mapsto" (Latin Modern), which Poppler reads as its code, "7", where the text
    // map gives it nothing. It reads as the map's sign, which takes in the arrow after it.
    if (name && (std::string_view(name) == "mapstochar" || std::string_view(name) == "mapsto") &&
        (!xref || !font->hasToUnicodeCMap() || !codesTheMapGives(*font, xref, maps)[code]))
        return U"\u21A6";
    const bool noLetters = tellsNoLetters(text, length);
    // Their fonts of mathematics name glyphs by names that Poppler does not know, and reads as their codes ("rho1" as
    // '%', "floorleft" as 'b'), or by names that it reads as characters of private use, where no text map gives them
    // text.
    const auto unmapped = [&] {
        return !xref || !font->hasToUnicodeCMap() || !codesTheMapGives(*font, xref, maps)[code];
    };
    if (name && (noLetters || (length == 1 && text[0] == code)) && unmapped()) {
        if (const std::optional<std::u32string_view> math = textOfTexMathGlyph(name))
            return std::u32string(*math);
    }
    if (name && isTexMathItalicPhi(code, name) && unmapped())
        return code == straightPhi ? U"\u03D5" : U"\u03C6";
    if (name && bigSymbols) {
        const std::optional<std::u32string_view> symbol = textOfTexBigSymbol(name);
        if (symbol && (noLetters || !xref || !font->hasToUnicodeCMap() || !codesTheMapGives(*font, xref, maps)[code]))
            return std::u32string(*symbol);
    }
    if (!noLetters)
        return std::nullopt;
    if (bitmaps && code < 0x20 && namedByCode(simple, code))
        return unlessEmpty(textOfTexBitmapSlot(code));
    return name ? unlessEmpty(lettersOfGlyphName(name)) : std::nullopt;
}

/// Whether each glyph of a font reads as Poppler reads it wherever Poppler gives it letters: neither standsForNoText
/// nor lettersOfNamedGlyph reads one otherwise, as the font is of one byte a code, neither drawn from bitmaps nor one
/// of TeX's big symbols, names no glyph whose name alone tells its letters (TeX's glyphs of mathematics among them),
/// and is no symbolic TrueType font whose text map alone gives its glyphs text.
bool readsAsPopplerDoes(const GfxFont& font, bool bigSymbols) {
    if (font.isCIDFont() || font.getType() == fontType3 || bigSymbols)
        return false;
    const auto& simple = static_cast<const Gfx8BitFont&>(font);
    const bool trueType = font.getType() == fontTrueType || font.getType() == fontTrueTypeOT;
    if (trueType && font.isSymbolic() && font.hasToUnicodeCMap() && !simple.getHasEncoding())
        return false;
    for (int code = 0; code <= 0xFF; ++code) {
        const char* name = simple.getCharName(code);
        if (name && (std::string_view(name) == "negationslash" || std::string_view(name) == "mapstochar" ||
                     std::string_view(name) == "mapsto" || textOfTexMathGlyph(name) ||
                     isTexMathItalicPhi(static_cast<CharCode>(code), name)))
            return false;
    }
    return true;
}

/// How many times as wide as its advance the ink of a glyph is at least whose ink tells where the gap after it begins.
constexpr double inkOverAdvance = 4;

/// The size of the glyph's font as the file gives it, where it is drawn by a procedure of the file's own in the usual
/// glyph space, of a thousand units to the size, upright or turned upside down; 0 otherwise.
float sizeAsGiven(const GfxState* state) {
    const std::shared_ptr<GfxFont>& font = state->getFont();
    if (!font || font->getType() != fontType3)
        return 0;
    const double* matrix = font->getFontMatrix();
    constexpr double usual = 0.001;
    constexpr double close = 1e-6;
    const bool usualSpace = std::abs(matrix[0] - usual) < close && std::abs(std::abs(matrix[3]) - usual) < close &&
                            std::abs(matrix[1]) < close && std::abs(matrix[2]) < close;
    return usualSpace ? static_cast<float>(state->getTransformedFontSize()) : 0;
}

/// Poppler's word reader in the order of drawing, which also notes where the file draws a space: Poppler drops them.
class WordReader : public TextOutputDev {
public:
    /// A glyph drawn: where it is given in the page's text, and how many characters it stands for.
    struct Glyph {
        int position;
        int length;
        /// Of its baseline.
        float slope = 0;
        /// That the file ties it to, or -1.
        std::int32_t block = -1;
        /// Of its font, where the file draws it by a procedure of its own in the usual glyph space, a thousand units
        /// to the size; 0 where Poppler's size holds.
        float givenSize = 0;
    };

    /// Of a font: whether it names any of TeX's big symbols, and whether its glyphs read as Poppler reads them.
    struct NamedGlyphs {
        Ref font;
        bool bigSymbols = false;
        bool asPoppler = false;
    };

    /// The room of the lists that a reading notes a page's glyphs in, kept from page to page.
    struct Rooms {
        std::vector<PdfRect> spaces;
        std::vector<PdfRect> textless;
        std::vector<PdfRect> advances;
        std::vector<PdfDot> dots;
        std::vector<PdfRect> rules;
        std::vector<Glyph> glyphs;
        std::vector<std::pair<std::size_t, PdfRect>> inks;
        /// Of the fonts of the file read so far, and their programs.
        std::vector<FontTextMap> fontTextMaps;
        /// What the names of the glyphs of each font of the file read so far tell.
        std::vector<NamedGlyphs> namedGlyphs;
        std::unique_ptr<GlyphInkReader> inkReader;
    };

    /// Takes the room of its lists from `rooms`, and gives it back as it goes; keeps the fonts of the forms that it
    /// draws in `fonts`.
    WordReader(Rooms& rooms, PdfFonts& fonts)
        : TextOutputDev(nullptr, false, 0, true, false), fonts_(fonts), rooms_(rooms), spaces_(std::move(rooms.spaces)),
          textless_(std::move(rooms.textless)), advances_(std::move(rooms.advances)), dots_(std::move(rooms.dots)),
          rules_(std::move(rooms.rules)), glyphs_(std::move(rooms.glyphs)), inks_(std::move(rooms.inks)) {}
    ~WordReader() override {
        rooms_ = {std::move(spaces_),
                  std::move(textless_),
                  std::move(advances_),
                  std::move(dots_),
                  std::move(rules_),
                  std::move(glyphs_),
                  std::move(inks_),
                  std::move(rooms_.fontTextMaps),
                  std::move(rooms_.namedGlyphs),
                  std::move(rooms_.inkReader)};
    }
    WordReader(const WordReader&) = delete;
    WordReader& operator=(const WordReader&) = delete;

    void startPage(int pageNum, GfxState* state, XRef* xref) override {
        position_ = 0;
        spaces_.clear();
        spaceBefore_ = false;
        unseenSpaces_.clear();
        textless_.clear();
        textlessInk_.clear();
        advances_.clear();
        dots_.clear();
        rules_.clear();
        glyphs_.clear();
        inks_.clear();
        inkExtents_.clear();
        askInkOf(nullptr);
        namesFont_.reset();
        namedGlyphs_ = {};
        replacement_.reset();
        innerReplacements_ = 0;
        severalLetters_ = false;
        movedBack_.clear();
        reaches_.clear();
        pendingReach_.reset();
        replaced_.clear();
        advanced_.clear();
        previous_ = {};
        found_ = 0;
        sizesGiven_ = false;
        markedBlocks_.clear();
        nextMark_ = 0;
        openNamed();
        forms_ = 0;
        xref_ = xref;
        TextOutputDev::startPage(pageNum, state, xref);
    }
    void drawChar(GfxState* state, double x, double y, double dx, double dy, double originX, double originY,
                  CharCode code, int bytes, const Unicode* text, int length) override {
        // The replacement character that a text map gives a glyph of no text it knows tells nothing: the font's own
        // program may tell the glyph's character, or that it has none.
        if (length == 1 && text[0] == replacementCharacter && state->getFont()) {
            if (const std::optional<std::u32string> known = rooms_.inkReader->textOf(*state->getFont(), code)) {
                named_.assign(known->begin(), known->end());
                text = named_.data();
                length = static_cast<int>(named_.size());
            }
        }
        // Most glyphs are of fonts whose glyphs read as Poppler reads them, where it gives them letters.
        const bool asPoppler = !(length == 1 && text[0] == tatweel) && namedGlyphsOf(state->getFont()).asPoppler &&
                               !tellsNoLetters(text, length);
        if (!asPoppler && standsForNoText(state, xref_, rooms_.fontTextMaps, code, text, length)) {
            length = 0;
        } else if (const std::optional<std::u32string> letters =
                       asPoppler
                           ? std::nullopt
                           : lettersOfNamedGlyph(state, xref_, rooms_.fontTextMaps,
                                                 namedGlyphsOf(state->getFont()).bigSymbols, code, text, length)) {
            named_.assign(letters->begin(), letters->end());
            text = named_.data();
            length = static_cast<int>(named_.size());
        }
        // Within the advance of the glyph before: the pen moved back.
        const double along = previous_.dx * previous_.dx + previous_.dy * previous_.dy;
        const double reached =
            along > 0 ? ((x - previous_.x) * previous_.dx + (y - previous_.y) * previous_.dy) / along : 1;
        // A space glyph whose advance the pen goes back by before the next glyph parts no words: a shaper draws it so
        // for a character that shows nothing and that the font has no glyph for, as a zero-width non-joiner inside a
        // Persian word.
        const double off =
            along > 0 ? std::abs((x - previous_.x) * previous_.dy - (y - previous_.y) * previous_.dx) / along : 1;
        if (spaceBefore_ && std::abs(reached) < takenBack && off < takenBack)
            spaces_.pop_back();
        spaceBefore_ = length == 1 && text[0] == ' ';
        if (spaceBefore_)
            spaces_.push_back(baseline(state, x, y, dx, dy));
        else if (length == 0)
            textless_.push_back(baseline(state, x, y, dx, dy));
        else if (dx != 0 || dy != 0)
            advances_.push_back(baseline(state, x, y, dx, dy));
        if (!glyphs_.empty() && reached >= 0 && reached < 1)
            movedBack_.push_back(
                {glyphs_.size() - 1, baseline(state, previous_.x, previous_.y, previous_.dx, previous_.dy)});
        previous_ = {x, y, dx, dy};
        // Most glyphs are drawn in the font of the glyph before, which it holds while it draws them.
        if (state->getFont() != inkFont_)
            askInkOf(state->getFont());
        std::optional<GlyphInk> ink;
        if (inkFontTells_) {
            double sizeX = 0;
            double sizeY = 0;
            state->textTransformDelta(state->getFontSize() * state->getHorizScaling(), 0, &sizeX, &sizeY);
            const double size = std::hypot(sizeX, sizeY);
            // The ink of a glyph after one whose ink reaches past its advance tells where the gap between them ends.
            const double advance = size > 0 && !pendingReach_ ? std::hypot(dx, dy) / size : 0;
            ink = rooms_.inkReader->inkOf(*inkFont_, code, advance, inkOverAdvance);
            if (ink) {
                const PdfRect across = inkAcross(state, x, y, *ink);
                inks_.emplace_back(glyphs_.size(), across);
                // Only the ink that reaches past the glyph's advance may reach past the box of its letter, as the
                // top of an italic capital leans out past its advance where an exponent is set after it.
                if ((ink->withinBox || ink->top > ink->bottom) && size > 0 && ink->end * size > std::hypot(dx, dy))
                    inkExtents_.emplace_back(glyphs_.size(), inkEnd(state, x, y, *ink));
                if (length == 0 && across.left <= across.right)
                    textlessInk_.push_back(baseline(state, x, y, dx, dy).enclosing(across));
            }
        }
        // A mark's ink stands over its letter, and takes none of the line's room.
        const auto lettered = [&] {
            return std::any_of(text, text + std::max(length, 0), [](Unicode code) { return !g_unichar_ismark(code); });
        };
        const std::optional<PdfRect> reach =
            ink && (replacement_ || lettered()) ? inkReach(state, x, y, dx, dy, *ink) : std::nullopt;
        if ((pendingReach_ && ink) || reach) {
            const PdfRect pen = fromPen(state, x, y, 0, 0);
            const PdfRect height = heightOf(state, x, y, *ink);
            if (pendingReach_)
                reachTowards(pen, height,
                             fromPen(state, x, y, ink->start * state->getFontSize() * state->getHorizScaling(), 0));
            pendingReach_.reset();
            if (reach) {
                const PdfRect size = fromPen(state, x, y, 0, state->getFontSize());
                pendingReach_ =
                    PendingReach{.glyph = glyphs_.size(),
                                 .pen = pen,
                                 .reach = *reach,
                                 .height = height,
                                 .size = std::hypot(size.left - pen.left, size.top - pen.top),
                                 .replacement = replacement_ ? std::optional(replacement_->first) : std::nullopt};
            }
        } else {
            pendingReach_.reset();
        }
        if (replacement_) {
            const PdfRect advance = baseline(state, x, y, dx, dy);
            const bool first = replacement_->first == glyphs_.size();
            replacement_->extent = first ? advance : replacement_->extent->enclosing(advance);
            if (first) {
                replacement_->firstBaseline = advance;
                replacement_->drawn.reset(state->copy(true));
            }
            const auto length = [](const PdfRect& stretch) { return stretch.width() + stretch.height(); };
            if (first || length(advance) > length(replacement_->letterBaseline))
                replacement_->letterBaseline = advance;
            if (dx != 0 || dy != 0)
                replacement_->advanced = replacement_->advanced ? replacement_->advanced->enclosing(advance) : advance;
        }
        glyphs_.push_back({position_, length, baselineSlope(state), markedBlock(), sizeAsGiven(state)});
        sizesGiven_ = sizesGiven_ || glyphs_.back().givenSize > 0;
        severalLetters_ = severalLetters_ || length > 1;
        position_ += bytes;
        TextOutputDev::drawChar(state, x, y, dx, dy, originX, originY, code, bytes, text, length);
    }
    /// Poppler takes the text that the file gives in the place of the glyphs between these for one glyph of its own. A
    /// replacement within another is part of what the outer one replaces, and so is not read.
    void beginActualText(GfxState* state, const GooString* text) override {
        if (replacement_) {
            ++innerReplacements_;
            return;
        }
        Unicode* characters = nullptr;
        replacement_ = Replacement{.first = glyphs_.size(),
                                   .position = position_,
                                   .length = TextStringToUCS4(text->toStr(), &characters),
                                   .slope = baselineSlope(state),
                                   .block = markedBlock(),
                                   .forms = forms_};
        replacement_->space = replacement_->length == 1 && characters[0] == ' ';
        gfree(characters);
        TextOutputDev::beginActualText(state, text);
    }
    void endActualText(GfxState* state) override {
        if (innerReplacements_ > 0) {
            --innerReplacements_;
            return;
        }
        // Ended already where the content that began it ended.
        if (!replacement_)
            return;
        // A space given for no glyph at all, which Poppler drops.
        if (replacement_->space && glyphs_.size() == replacement_->first)
            unseenSpaces_.push_back(baseline(state, state->getCurX(), state->getCurY(), 0, 0));
        // The ink of the glyphs that it stands in for, where each is known.
        const auto replaced =
            std::ranges::lower_bound(inks_, replacement_->first, {}, &std::pair<std::size_t, PdfRect>::first);
        std::optional<PdfRect> ink;
        if (replaced != inks_.end() &&
            inks_.end() - replaced == static_cast<std::ptrdiff_t>(glyphs_.size() - replacement_->first)) {
            ink = replaced->second;
            for (auto glyph = replaced + 1; glyph != inks_.end(); ++glyph)
                ink = ink->enclosing(glyph->second);
        }
        inks_.erase(replaced, inks_.end());
        // And how far the ink of those whose ink reaches past their advances reaches, all of them together.
        const auto extents =
            std::ranges::lower_bound(inkExtents_, replacement_->first, {}, &std::pair<std::size_t, PdfRect>::first);
        std::optional<PdfRect> extent;
        for (auto glyph = extents; glyph != inkExtents_.end(); ++glyph)
            extent = extent ? extent->enclosing(glyph->second) : glyph->second;
        inkExtents_.erase(extents, inkExtents_.end());
        glyphs_.resize(replacement_->first);
        if (position_ > replacement_->position) {
            if (ink)
                inks_.emplace_back(glyphs_.size(), *ink);
            if (extent)
                inkExtents_.emplace_back(glyphs_.size(), *extent);
            glyphs_.push_back({replacement_->position, replacement_->length, replacement_->slope, replacement_->block});
            severalLetters_ = severalLetters_ || replacement_->length > 1;
            if (replacement_->extent && replacement_->length > 1)
                replaced_.push_back(
                    {glyphs_.size() - 1,
                     {*replacement_->extent, replacement_->firstBaseline, replacement_->letterBaseline}});
            else if (replacement_->advanced && replacement_->length == 1)
                advanced_.push_back({glyphs_.size() - 1, *replacement_->advanced});
        }
        std::erase_if(movedBack_, [&](const auto& glyph) { return glyph.first >= replacement_->first; });
        std::erase_if(reaches_, [&](const auto& glyph) { return glyph.first >= replacement_->first; });
        // The ink of its last glyph may reach on past the pen towards the glyph after it.
        if (pendingReach_ && pendingReach_->replacement == replacement_->first && position_ > replacement_->position) {
            pendingReach_->glyph = glyphs_.size() - 1;
            pendingReach_->replacement.reset();
            pendingReach_->replaced = true;
        } else if (pendingReach_ && pendingReach_->replacement) {
            pendingReach_.reset();
        }
        replacement_.reset();
        TextOutputDev::endActualText(state);
    }
    /// A replacement that the page begins and never ends stands for the rest of the page's text; one that stands for
    /// no glyph at all has nothing to stand in.
    void endPage() override {
        if (replacement_ && replacement_->drawn)
            endUnended();
        replacement_.reset();
        TextOutputDev::endPage();
    }
    void fill(GfxState* state) override {
        noteShape(state, true);
        TextOutputDev::fill(state);
    }
    void eoFill(GfxState* state) override {
        noteShape(state, true);
        TextOutputDev::eoFill(state);
    }
    void stroke(GfxState* state) override {
        noteShape(state, false);
        TextOutputDev::stroke(state);
    }
    /// The marked content that the file ties to an element of its structure by its id, as a paragraph's text is; any
    /// other goes on with the one it stands in. The ids of the content of a form drawn on the page are those of the
    /// form's own structure, not the page's: the text of a form goes on with the content that draws it.
    void beginMarkedContent(const char* name, Dict* properties) override {
        if (forms_ == 0) {
            passMark(Mark::Kind::begins);
            std::int32_t block = markedBlock();
            if (properties) {
                if (const Object id = properties->lookup("MCID"); id.isInt())
                    block = blockOf(id.getInt());
            }
            markedBlocks_.push_back(block);
            openNamed();
        }
        TextOutputDev::beginMarkedContent(name, properties);
    }
    void endMarkedContent(GfxState* state) override {
        if (forms_ == 0) {
            passMark(Mark::Kind::ends);
            if (!markedBlocks_.empty())
                markedBlocks_.pop_back();
            openNamed();
        }
        TextOutputDev::endMarkedContent(state);
    }
    void beginForm(Ref id) override {
        ++forms_;
        fonts_.keepFontsOfForm(id);
        TextOutputDev::beginForm(id);
    }
    void endForm(Ref id) override {
        // A replacement that the form begins and never ends stands for the rest of the form's content, where that draws
        // any glyph; else for what the page draws after the form.
        if (replacement_ && replacement_->drawn && replacement_->forms == forms_ && forms_ > 0)
            endUnended();
        forms_ = std::max(forms_ - 1, 0);
        TextOutputDev::endForm(id);
    }

    /// The marked contents of the next page that the document's structure ties to blocks, sorted by their ids, and
    /// where the page names the properties of any, the beginnings and ends of all that it draws.
    void tieTo(std::span<const TiedContent> tied, std::vector<Mark> marks) {
        tied_ = tied;
        marks_ = std::move(marks);
    }

    /// The block that the file ties the word's first glyph to, or -1.
    std::int32_t blockOf(const TextWord& word) {
        const auto first = firstGlyphOf(word);
        return first == glyphs_.end() ? -1 : first->block;
    }

    void incCharCount(int count) override {
        position_ += count;
        TextOutputDev::incCharCount(count);
    }

    /// The slope of the baseline of the word's first glyph.
    float slopeOf(const TextWord& word) {
        const auto first = firstGlyphOf(word);
        return first == glyphs_.end() ? 0 : first->slope;
    }

    /// The size of the font of the word's first glyph as the file gives it, where Poppler's is a guess; 0 where it
    /// is not.
    double givenSizeOf(const TextWord& word) {
        if (!sizesGiven_)
            return 0;
        const auto first = firstGlyphOf(word);
        return first == glyphs_.end() ? 0 : first->givenSize;
    }

    /// Where the spaces of the page are drawn, the glyphs that stand for no text, and the advances of the others.
    /// Each list keeps room for as many on the next page, as pages are mostly alike: the room is taken while Poppler
    /// still holds what it read of this page, not while it reads the next into the room that it gave back, which
    /// the lists growing glyph by glyph merged.
    std::vector<PdfRect> takeSpaces() { return takeKeepingRoom(spaces_); }
    std::vector<PdfRect> takeTextless() { return takeKeepingRoom(textless_); }
    std::vector<PdfRect> takeAdvances() { return takeKeepingRoom(advances_); }
    std::vector<PdfDot> takeDots() { return takeKeepingRoom(dots_); }
    std::vector<PdfRect> takeRules() { return takeKeepingRoom(rules_); }
    std::vector<PdfRect> takeUnseenSpaces() { return std::exchange(unseenSpaces_, {}); }
    std::vector<PdfRect> takeTextlessInk() { return std::exchange(textlessInk_, {}); }

    /// Marks the characters of a word that continue the glyph before them, and gives each the ink of the glyph that
    /// it stands for, its box reaching as far as the ink of a glyph whose advance is far narrower, towards the glyph
    /// after it. Poppler gives each letter of a glyph as a character of its own, in the order of drawing;
    /// where its characters are not those of the glyphs drawn in its place, as when it leaves out a glyph drawn off the
    /// page, none is marked.
    void markGlyphs(const TextWord& word, std::vector<PdfCharacter>& characters) {
        if (!severalLetters_ && inks_.empty())
            return;
        const auto first = glyphsGiving(word, characters.size());
        if (first == glyphs_.end())
            return;
        const int end = word.getCharPos() + word.getCharLen();
        const int rotation = word.getRotation();
        const auto firstIndex = static_cast<std::size_t>(first - glyphs_.begin());
        auto ink = std::ranges::lower_bound(inks_, firstIndex, {}, &std::pair<std::size_t, PdfRect>::first);
        auto reach = std::ranges::lower_bound(reaches_, firstIndex, {}, &std::pair<std::size_t, PdfRect>::first);
        std::size_t at = 0;
        for (auto glyph = first; glyph != glyphs_.end() && glyph->position < end; ++glyph) {
            const auto index = static_cast<std::size_t>(glyph - glyphs_.begin());
            while (ink != inks_.end() && ink->first < index)
                ++ink;
            while (reach != reaches_.end() && reach->first < index)
                ++reach;
            const bool inked = ink != inks_.end() && ink->first == index;
            const bool reaches = reach != reaches_.end() && reach->first == index;
            for (int letter = 0; letter < glyph->length; ++letter, ++at) {
                PdfCharacter& character = characters[at];
                character.continuesGlyph = severalLetters_ && letter > 0;
                if (inked)
                    inkWithin(character, ink->second, rotation);
                if (reaches)
                    character.box.reachOnTo(reach->second, rotation);
            }
        }
    }

    /// Notes where the ink stands within the character's box, across its line as the glyph stands: its top faces up
    /// the page on a line that runs from the left, right on one that runs down.
    static void inkWithin(PdfCharacter& character, const PdfRect& ink, int rotation) {
        const PdfRect& box = character.box;
        // Where the box holds the ink.
        if (ink.left > ink.right) {
            character.setInk(0, 0);
            return;
        }
        const auto [belowTop, aboveBottom] = rotation == 1   ? std::pair(box.right - ink.right, ink.left - box.left)
                                             : rotation == 2 ? std::pair(box.bottom - ink.bottom, ink.top - box.top)
                                             : rotation == 3 ? std::pair(ink.left - box.left, box.right - ink.right)
                                                             : std::pair(ink.top - box.top, box.bottom - ink.bottom);
        character.setInk(belowTop, aboveBottom);
    }

    /// Notes how far past the end of its box the ink of the glyph that gives each character of the word reaches, the
    /// boxes being as they stand.
    void markInkPastEnds(const TextWord& word, std::vector<PdfCharacter>& characters) {
        if (inkExtents_.empty())
            return;
        const auto first = glyphsGiving(word, characters.size());
        if (first == glyphs_.end())
            return;
        const int end = word.getCharPos() + word.getCharLen();
        const int rotation = word.getRotation();
        const auto firstIndex = static_cast<std::size_t>(first - glyphs_.begin());
        auto extent = std::ranges::lower_bound(inkExtents_, firstIndex, {}, &std::pair<std::size_t, PdfRect>::first);
        std::size_t at = 0;
        for (auto glyph = first; glyph != glyphs_.end() && glyph->position < end; ++glyph) {
            const auto index = static_cast<std::size_t>(glyph - glyphs_.begin());
            while (extent != inkExtents_.end() && extent->first < index)
                ++extent;
            const bool inked = extent != inkExtents_.end() && extent->first == index;
            for (int letter = 0; letter < glyph->length; ++letter, ++at) {
                PdfCharacter& character = characters[at];
                const double past = inked ? extent->second.endAlong(rotation) - character.box.endAlong(rotation) : 0;
                if (past > 0)
                    character.setInkPastEnd(past);
            }
        }
    }

    /// Where the file moves the pen back to draw a mark over a letter, Poppler ends the letter's box at the mark: the
    /// box reaches as far as the letter's own advance.
    void reachPastMarks(const TextWord& word, std::vector<PdfCharacter>& characters) {
        if (movedBack_.empty() && replaced_.empty() && advanced_.empty())
            return;
        const auto first = glyphsGiving(word, characters.size());
        if (first == glyphs_.end())
            return;
        const int end = word.getCharPos() + word.getCharLen();
        const int rotation = word.getRotation();
        std::size_t at = 0;
        for (auto glyph = first; glyph != glyphs_.end() && glyph->position < end && at < characters.size(); ++glyph) {
            const std::size_t next = at + static_cast<std::size_t>(std::max(glyph->length, 0));
            const auto index = static_cast<std::size_t>(glyph - glyphs_.begin());
            const auto replaced = std::ranges::lower_bound(replaced_, index, {}, &std::pair<std::size_t, Drawn>::first);
            if (replaced != replaced_.end() && replaced->first == index && next > at)
                spread(characters, at, next, replaced->second, rotation);
            const auto letter = std::ranges::lower_bound(advanced_, index, {}, &std::pair<std::size_t, PdfRect>::first);
            if (letter != advanced_.end() && letter->first == index && glyph->length == 1)
                keepToAdvances(characters[at].box, letter->second, rotation,
                               g_unichar_type(static_cast<gunichar>(characters[at].code)) == G_UNICODE_FORMAT);
            const auto advance =
                std::ranges::lower_bound(movedBack_, index, {}, &std::pair<std::size_t, PdfRect>::first);
            const bool moved = advance != movedBack_.end() && advance->first == index;
            if (moved && glyph->length == 1 && next < characters.size()) {
                PdfRect& box = characters[at].box;
                const double reach = advance->second.endAlong(rotation);
                const double nextStart = characters[next].box.startAlong(rotation);
                if (nextStart < reach && box.endAlong(rotation) < reach && nextStart >= box.startAlong(rotation))
                    (rotation == 1   ? box.bottom
                     : rotation == 2 ? box.left
                     : rotation == 3 ? box.top
                                     : box.right) = rotation == 2 || rotation == 3 ? -reach : reach;
            }
            at = next;
        }
    }

private:
    /// The word's first glyph, where the glyphs drawn in its place give its characters one for one, as Poppler gives
    /// each letter of a glyph; the end of the glyphs where they give more or fewer, as where Poppler leaves out a glyph
    /// drawn off the page.
    std::vector<Glyph>::const_iterator glyphsGiving(const TextWord& word, std::size_t characters) {
        const auto first = firstGlyphOf(word);
        const int end = word.getCharPos() + word.getCharLen();
        std::size_t count = 0;
        for (auto glyph = first; glyph != glyphs_.end() && glyph->position < end; ++glyph)
            count += static_cast<std::size_t>(std::max(glyph->length, 0));
        return count == characters ? first : glyphs_.end();
    }

    /// The first glyph drawn at the word's start or after it. Their places only grow as they are drawn, and words are
    /// mostly asked for in the order of drawing: the search goes on a few glyphs from the one found for the word
    /// before.
    std::vector<Glyph>::const_iterator firstGlyphOf(const TextWord& word) {
        constexpr std::size_t mostSteps = 16;
        const int position = word.getCharPos();
        std::size_t at =
            found_ <= glyphs_.size() && (found_ == 0 || glyphs_[found_ - 1].position < position) ? found_ : 0;
        for (std::size_t steps = 0; at < glyphs_.size() && steps < mostSteps; ++steps, ++at) {
            if (glyphs_[at].position >= position) {
                found_ = at;
                return glyphs_.begin() + static_cast<std::ptrdiff_t>(at);
            }
        }
        const auto first = std::ranges::lower_bound(glyphs_.begin() + static_cast<std::ptrdiff_t>(at), glyphs_.end(),
                                                    position, {}, &Glyph::position);
        found_ = static_cast<std::size_t>(first - glyphs_.begin());
        return first;
    }

    std::int32_t markedBlock() const { return markedBlocks_.empty() ? -1 : markedBlocks_.back(); }

    /// Notes the font of the glyphs drawn next, and whether the file tells their ink.
    /// What the names of the font's glyphs tell: asked of the font of the glyph before, which most glyphs are drawn in,
    /// and of each other once for the file.
    /// Most glyphs are of the font of the glyph before, which is told without a call.
    const NamedGlyphs& namedGlyphsOf(const std::shared_ptr<GfxFont>& font) {
        return font == namesFont_ ? namedGlyphs_ : namedGlyphsOfAnother(font);
    }
    [[gnu::noinline]] const NamedGlyphs& namedGlyphsOfAnother(const std::shared_ptr<GfxFont>& font) {
        namesFont_ = font;
        namedGlyphs_ = {};
        if (!font)
            return namedGlyphs_;
        auto known = std::ranges::find(rooms_.namedGlyphs, *font->getID(), &NamedGlyphs::font);
        if (known == rooms_.namedGlyphs.end()) {
            const bool bigSymbols = namesTexBigSymbols(*font);
            known =
                rooms_.namedGlyphs.insert(known, {*font->getID(), bigSymbols, readsAsPopplerDoes(*font, bigSymbols)});
        }
        namedGlyphs_ = *known;
        return namedGlyphs_;
    }
    void askInkOf(const std::shared_ptr<GfxFont>& font) {
        inkFont_ = font;
        inkFontTells_ = font && rooms_.inkReader->tellsInk(*font);
    }

    /// From the top of the glyph's ink to its bottom at the pen, on the page, whatever the box holds.
    static PdfRect heightOf(GfxState* state, double x, double y, const GlyphInk& ink) {
        const double size = state->getFontSize();
        return fromPen(state, x, y, 0, ink.top * size).enclosing(fromPen(state, x, y, 0, ink.bottom * size));
    }

    /// The gap after the glyph drawn before, whose ink reaches past its advance, is the one between its ink and that of
    /// the glyph drawn now at `pen`, whose ink begins at `inkStart` and takes `height` across the line, where this one
    /// stands after it on its line and the two inks share some of that height: a conjunct's form drawn under its
    /// consonant without an advance, which the shaper moved the pen past by the offset of the next glyph alone, stands
    /// close to a comma drawn after it at its height, and reaches under the next word's letters, which stand over it,
    /// beyond a space. The glyph's box reaches on as far as the gap leaves room before the pen.
    void reachTowards(const PdfRect& pen, const PdfRect& height, const PdfRect& inkStart) {
        const PendingReach& before = *pendingReach_;
        const double alongX = before.reach.left - before.pen.left;
        const double alongY = before.reach.top - before.pen.top;
        const double reach = std::hypot(alongX, alongY);
        if (!(reach > 0) || !(before.size > 0))
            return;
        const double toX = pen.left - before.pen.left;
        const double toY = pen.top - before.pen.top;
        const double along = (toX * alongX + toY * alongY) / reach;
        const double off = std::abs(toX * alongY - toY * alongX) / reach;
        if (!(along > 0 && along <= reach + before.size && off <= before.size / 2))
            return;
        // Across the line, each height from its least to its most.
        const auto acrossOf = [&](const PdfRect& rect) {
            double low = INFINITY;
            double high = -INFINITY;
            for (const double cornerX : {rect.left, rect.right}) {
                for (const double cornerY : {rect.top, rect.bottom}) {
                    const double across = (cornerY * alongX - cornerX * alongY) / reach;
                    low = std::min(low, across);
                    high = std::max(high, across);
                }
            }
            return std::pair(low, high);
        };
        const auto [lowBefore, highBefore] = acrossOf(before.height);
        const auto [low, high] = acrossOf(height);
        if (!(std::max(low, lowBefore) < std::min(high, highBefore)))
            return;
        // How far past its pen the ink of this glyph begins, and where the gap before it begins.
        const double bearing = ((inkStart.left - pen.left) * alongX + (inkStart.top - pen.top) * alongY) / reach;
        const double gapStart = std::clamp(reach - bearing, 0.0, along);
        const PdfRect end{before.pen.left + alongX * gapStart / reach, before.pen.top + alongY * gapStart / reach,
                          before.pen.left + alongX * gapStart / reach, before.pen.top + alongY * gapStart / reach};
        if (before.replacement && replacement_ && replacement_->first == *before.replacement) {
            replacement_->extent = replacement_->extent ? replacement_->extent->enclosing(end) : end;
            return;
        }
        if (before.replaced) {
            if (!replaced_.empty() && replaced_.back().first == before.glyph)
                replaced_.back().second.extent = replaced_.back().second.extent.enclosing(end);
            if (!advanced_.empty() && advanced_.back().first == before.glyph)
                advanced_.back().second = advanced_.back().second.enclosing(end);
        }
        if (glyphs_.size() > before.glyph && glyphs_[before.glyph].length > 0)
            reaches_.emplace_back(before.glyph, end);
    }

    /// Where the ink of the glyph drawn at the pen reaches across its line, on the page: from its top to its bottom at
    /// the pen; a rectangle that holds nothing, ending before it begins, where the glyph's box holds its ink.
    static PdfRect inkAcross(GfxState* state, double x, double y, const GlyphInk& ink) {
        if (ink.withinBox)
            return PdfRect{INFINITY, INFINITY, -INFINITY, -INFINITY};
        return heightOf(state, x, y, ink);
    }

    /// Where the ink of the glyph drawn at the pen ends along its baseline, on the page, as a rectangle of no size.
    static PdfRect inkEnd(GfxState* state, double x, double y, const GlyphInk& ink) {
        return fromPen(state, x, y, ink.end * state->getFontSize() * state->getHorizScaling(), 0);
    }

    /// Where the ink of the glyph drawn at the pen ends along its line, on the page, as a rectangle of no size, where
    /// its advance is far narrower than its ink and ends before it, and the ink reaches down past the baseline: a
    /// shaper draws the form of a conjunct's second consonant under the first with no advance of its own, and moves
    /// the pen past it by the offset of the next glyph alone. A reph, drawn over its cluster's end, takes no room
    /// along the line. None for any other glyph.
    static std::optional<PdfRect> inkReach(GfxState* state, double x, double y, double dx, double dy,
                                           const GlyphInk& ink) {
        if (!(ink.end > 0 && ink.end > ink.start && ink.bottom < 0) || state->getFont()->getWMode() != 0)
            return std::nullopt;
        const double scale = state->getFontSize() * state->getHorizScaling();
        double inkX = 0;
        double inkY = 0;
        state->textTransformDelta((ink.end - ink.start) * scale, 0, &inkX, &inkY);
        double endX = 0;
        double endY = 0;
        state->textTransformDelta(ink.end * scale, 0, &endX, &endY);
        const double advance = std::hypot(dx, dy);
        if (!(advance * inkOverAdvance < std::hypot(inkX, inkY)) || !(std::hypot(endX, endY) > advance))
            return std::nullopt;
        return fromPen(state, x, y, ink.end * scale, 0);
    }

    /// The point of the page that stands `along` and `up` from the pen, in the glyph's text space.
    static PdfRect fromPen(GfxState* state, double x, double y, double along, double up) {
        double penX = 0;
        double penY = 0;
        state->transform(x, y, &penX, &penY);
        double userX = 0;
        double userY = 0;
        state->textTransformDelta(along, up, &userX, &userY);
        double pageX = 0;
        double pageY = 0;
        state->transformDelta(userX, userY, &pageX, &pageY);
        return PdfRect{penX + pageX, penY + pageY, penX + pageX, penY + pageY};
    }

    /// Opens the contents that name their properties, of which Poppler tells nothing, up to the next that it tells of:
    /// their text is drawn after them.
    void openNamed() {
        for (; nextMark_ < marks_.size() && marks_[nextMark_].kind == Mark::Kind::beginsNamed; ++nextMark_) {
            const std::optional<int> id = marks_[nextMark_].id;
            markedBlocks_.push_back(id ? blockOf(*id) : markedBlock());
        }
    }

    /// Goes past the beginning or end that Poppler tells of among those that the page draws. Where they part ways, as
    /// in a content that Poppler reads otherwise, the rest of the page is read by what Poppler tells alone.
    void passMark(Mark::Kind kind) {
        if (nextMark_ < marks_.size() && marks_[nextMark_].kind == kind)
            ++nextMark_;
        else
            nextMark_ = marks_.size();
    }

    std::int32_t blockOf(int id) const {
        const auto tied = std::ranges::lower_bound(tied_, id, {}, &TiedContent::id);
        return tied != tied_.end() && tied->id == id ? tied->block : -1;
    }

    template <class Place>
    static std::vector<Place> takeKeepingRoom(std::vector<Place>& places) {
        std::vector<Place> taken = std::move(places);
        places.reserve(taken.size());
        return taken;
    }

    /// Where the glyphs drawn in the place of a text stand.
    struct Drawn {
        PdfRect extent;
        PdfRect firstBaseline;
        PdfRect letterBaseline;
    };

    /// Poppler spreads the characters of a text given in the place of glyphs evenly from the first glyph's origin to
    /// where the pen stands after the last, on the first one's baseline: a mark drawn back over its letter leaves the
    /// pen within the letter, and a mark drawn first and raised, as a browser draws the sheva within a final kaf,
    /// raises the text. They reach as far as the glyphs' advances and stand on the baseline of the widest, the letter,
    /// so that no gap opens after a letter that carries a mark nor does it leave its line, as a browser gives each
    /// cluster of pointed Hebrew.
    static void spread(std::vector<PdfCharacter>& characters, std::size_t first, std::size_t end, const Drawn& drawn,
                       int rotation) {
        const PdfRect& extent = drawn.extent;
        const double start = std::min(characters[first].box.startAlong(rotation), extent.startAlong(rotation));
        const double reach = std::max(characters[end - 1].box.endAlong(rotation), extent.endAlong(rotation));
        const bool across = rotation == 1 || rotation == 3;
        const double lowered = across ? drawn.letterBaseline.left - drawn.firstBaseline.left
                                      : drawn.letterBaseline.top - drawn.firstBaseline.top;
        if (!std::isfinite(start + reach + lowered))
            return;
        const double each = (reach - start) / static_cast<double>(end - first);
        for (std::size_t at = first; at < end; ++at) {
            const double from = start + each * static_cast<double>(at - first);
            const double to = from + each;
            PdfRect& box = characters[at].box;
            if (rotation == 1) {
                box = {box.left + lowered, from, box.right + lowered, to};
            } else if (rotation == 2) {
                box = {-to, box.top + lowered, -from, box.bottom + lowered};
            } else if (rotation == 3) {
                box = {box.left + lowered, -to, box.right + lowered, -from};
            } else {
                box = {from, box.top + lowered, to, box.bottom + lowered};
            }
        }
    }

    /// Poppler reaches a letter given in the place of several glyphs from the first one's origin to where the pen
    /// stands after the last. A piece drawn without an advance tells nothing of where the letter stands: as Nastaliq
    /// draws a yeh barree's last pieces at the pen where its word begins, and a letter's dots after its body, each at a
    /// place of its own within it, where Poppler's box would end. The box is the stretch that the advances of the
    /// others take. A character that shows nothing, as a zero-width non-joiner that an office suite draws as a space
    /// the pen then goes back over, takes no more room than Poppler gives it.
    static void keepToAdvances(PdfRect& box, const PdfRect& advances, int rotation, bool showsNothing) {
        const double start = showsNothing ? std::max(box.startAlong(rotation), advances.startAlong(rotation))
                                          : advances.startAlong(rotation);
        const double end =
            showsNothing ? std::min(box.endAlong(rotation), advances.endAlong(rotation)) : advances.endAlong(rotation);
        if (!(start < end))
            return;
        if (rotation == 1) {
            box.top = start;
            box.bottom = end;
        } else if (rotation == 2) {
            box.left = -end;
            box.right = -start;
        } else if (rotation == 3) {
            box.top = -end;
            box.bottom = -start;
        } else {
            box.left = start;
            box.right = end;
        }
    }

    /// Where a glyph is drawn, in the text's space, and its advance.
    struct Pen {
        double x = 0;
        double y = 0;
        double dx = 0;
        double dy = 0;
    };
    struct Replacement {
        /// Of the first glyph that it stands in for.
        std::size_t first;
        int position;
        int length;
        float slope;
        /// The stretch of the baseline that the advances of its glyphs take, and those of the first and of the widest,
        /// its letter's.
        std::optional<PdfRect> extent = std::nullopt;
        PdfRect firstBaseline = {};
        PdfRect letterBaseline = {};
        /// The stretch that the advances of its glyphs drawn with one take.
        std::optional<PdfRect> advanced = std::nullopt;
        /// Whether its text is a space alone.
        bool space = false;
        std::int32_t block = -1;
        /// How deep in forms the content that begins it is drawn.
        int forms = 0;
        /// The drawing state of the first glyph that it stands for, kept for where it is never ended.
        std::unique_ptr<GfxState> drawn = nullptr;
    };

    /// Ends the replacement that stands, and those within it, where the content that began it ends without ending it,
    /// in the drawing state of the first glyph that it stands for: the content's own state may be gone.
    void endUnended() {
        innerReplacements_ = 0;
        const std::unique_ptr<GfxState> drawn = std::move(replacement_->drawn);
        endActualText(drawn.get());
    }

    /// Of the baseline of the text that the file draws now, where it runs across the page: how far down the page it
    /// goes for each point rightwards. 0 for a line that runs down or up the page.
    static float baselineSlope(GfxState* state) {
        double x = 0;
        double y = 0;
        state->textTransformDelta(1, 0, &x, &y);
        state->transformDelta(x, y, &x, &y);
        return std::abs(x) <= std::abs(y) || !std::isfinite(y / x) ? 0 : static_cast<float>(y / x);
    }

    /// The stretch of the baseline that a glyph takes on the page.
    static PdfRect baseline(GfxState* state, double x, double y, double dx, double dy) {
        PdfRect from;
        PdfRect to;
        state->transform(x, y, &from.left, &from.top);
        state->transform(x + dx, y + dy, &to.left, &to.top);
        return {std::min(from.left, to.left), std::min(from.top, to.top), std::max(from.left, to.left),
                std::max(from.top, to.top)};
    }

    /// A shape is a dot where it is at most twice as wide as high, and at most twice as high as wide.
    static constexpr double squatness = 2;
    /// A rectangle is a rule where it is at least this many times as long as it is thick.
    static constexpr double ruleLength = 4;

    /// Notes a dot, or a rule: a level or upright rectangle filled, or a level or upright line stroked, as TeX draws
    /// the bar of a fraction, of a root or over a letter, and the sides of a frame. Only a closed outline, drawn alone,
    /// is a ring: an open one is a line or a tick.
    void noteShape(GfxState* state, bool filled) {
        const GfxPath* path = state->getPath();
        if (path->getNumSubpaths() != 1)
            return;
        const GfxSubpath* outline = path->getSubpath(0);
        const int points = outline->getNumPoints();
        if (points < 2)
            return;
        std::vector<PdfRect>& corners = corners_;
        corners.clear();
        PdfRect extent;
        bool curved = false;
        for (int point = 0; point < points; ++point) {
            PdfRect at;
            state->transform(outline->getX(point), outline->getY(point), &at.left, &at.top);
            at.right = at.left;
            at.bottom = at.top;
            extent = point == 0 ? at : extent.enclosing(at);
            curved = curved || outline->getCurve(point);
            corners.push_back(at);
        }
        const double width = extent.width();
        const double height = extent.height();
        if (!std::isfinite(width + height) || curved)
            return noteDot(extent, filled, curved, points, outline->isClosed());
        if (!filled && points == 2 && (height == 0) != (width == 0)) {
            const double half = state->transformWidth(state->getLineWidth()) / 2;
            if (half > 0 && std::max(width, height) >= ruleLength * 2 * half)
                rules_.push_back(height == 0
                                     ? PdfRect{extent.left, extent.top - half, extent.right, extent.bottom + half}
                                     : PdfRect{extent.left - half, extent.top, extent.right + half, extent.bottom});
            return;
        }
        const auto onEdge = [&](const PdfRect& at) {
            const double slack = 1e-3 * std::max(width, 1.0);
            return (std::abs(at.left - extent.left) <= slack || std::abs(at.left - extent.right) <= slack) &&
                   (std::abs(at.top - extent.top) <= slack || std::abs(at.top - extent.bottom) <= slack);
        };
        if (filled && points <= 5 && height > 0 && width > 0 &&
            (width >= ruleLength * height || height >= ruleLength * width) && std::ranges::all_of(corners, onEdge)) {
            rules_.push_back(extent);
            return;
        }
        noteDot(extent, filled, curved, points, outline->isClosed());
    }

    void noteDot(const PdfRect& extent, bool filled, bool curved, int points, bool closed) {
        if (points < 3 || (!filled && !closed))
            return;
        const double width = extent.width();
        const double height = extent.height();
        if (!(width > 0 && height > 0 && width <= squatness * height && height <= squatness * width &&
              std::isfinite(width + height)))
            return;
        using enum PdfDot::Shape;
        dots_.push_back({extent, !filled ? Ring : curved ? Disc : Square});
    }

    int position_ = 0;
    XRef* xref_ = nullptr;
    PdfFonts& fonts_;
    Rooms& rooms_;
    std::vector<PdfRect> spaces_;
    /// Whether the glyph drawn last is a space, the last of `spaces_`.
    bool spaceBefore_ = false;
    std::vector<PdfRect> textless_;
    std::vector<PdfRect> advances_;
    std::vector<PdfDot> dots_;
    std::vector<PdfRect> rules_;
    /// The corners of the shape drawn last, kept from shape to shape.
    std::vector<PdfRect> corners_;
    std::vector<PdfRect> unseenSpaces_;
    std::vector<PdfRect> textlessInk_;
    std::vector<Glyph> glyphs_;
    /// Where the ink of each glyph that the file tells it of reaches, by its place among them.
    std::vector<std::pair<std::size_t, PdfRect>> inks_;
    /// The font of the glyph drawn last, and whether the file tells the ink of its glyphs.
    std::shared_ptr<GfxFont> inkFont_;
    /// Held, that no other font takes its place.
    std::shared_ptr<GfxFont> namesFont_;
    NamedGlyphs namedGlyphs_;
    bool inkFontTells_ = false;
    std::optional<Replacement> replacement_;
    /// Whether a glyph of the page stands for several characters.
    bool severalLetters_ = false;
    /// The glyphs within whose advance the file draws the next, as it moves the pen back to draw a mark over a letter,
    /// with the stretch of the baseline that their advance takes; and where it drew the glyph before.
    std::vector<std::pair<std::size_t, PdfRect>> movedBack_;
    /// The glyphs whose ink reaches past their advance, far narrower than it, towards the glyph after them, with where
    /// it ends.
    std::vector<std::pair<std::size_t, PdfRect>> reaches_;
    /// Of the glyphs of fonts whose boxes may not hold their ink, whose ink reaches past their advances, where it ends
    /// along the baseline.
    std::vector<std::pair<std::size_t, PdfRect>> inkExtents_;
    /// Of the glyph drawn last, whose ink reaches past its advance: where its pen stands, where its ink ends, and the
    /// height across the line that the ink takes at the pen, and the font's size along the page. The glyph among the
    /// glyphs drawn in the place of a text, by the first of them, while they are drawn; whether it stands for such a
    /// text once they are.
    struct PendingReach {
        std::size_t glyph;
        PdfRect pen;
        PdfRect reach;
        PdfRect height;
        double size;
        std::optional<std::size_t> replacement;
        bool replaced = false;
    };
    std::optional<PendingReach> pendingReach_;
    /// The glyphs that stand in for a text of several characters that the file gives in their place, with the stretch
    /// of the baseline that the advances of the glyphs drawn in their place take.
    std::vector<std::pair<std::size_t, Drawn>> replaced_;
    /// The glyphs that stand in for a letter that the file gives in their place, with the stretch of the baseline
    /// that the advances of those drawn with one take.
    std::vector<std::pair<std::size_t, PdfRect>> advanced_;
    Pen previous_;
    /// Where the glyph found last for a word stands among them.
    std::size_t found_ = 0;
    /// Whether a glyph of the page has the size that the file gives its font, as most pages have none.
    bool sizesGiven_ = false;
    /// The letters of the glyph drawn last, where its name gave them.
    std::vector<Unicode> named_;
    std::span<const TiedContent> tied_;
    /// Of each marked content open, innermost last: the block that it ties its text to, or -1.
    std::vector<std::int32_t> markedBlocks_;
    std::vector<Mark> marks_;
    /// The first of them that the page has not yet drawn.
    std::size_t nextMark_ = 0;
    /// How many forms the page draws within each other here.
    int forms_ = 0;
    /// How many replacements have begun within the one that stands, and not ended.
    int innerReplacements_ = 0;
};

/// The name of the font's face, past the tag of the subset that the file embeds: a producer may embed several subsets
/// of one face, as one for the letters of a script and one for the signs of a simpler encoding.
std::string_view faceName(const GooString* name) {
    std::string_view font = name ? std::string_view(name->toStr()) : std::string_view();
    if (font.size() > 7 && font[6] == '+')
        font.remove_prefix(7);
    return font;
}

/// Whether the font, by its name without the prefix of a subset, is one of TeX's fonts of mathematics alone: Computer
/// Modern's and Latin Modern's math letters, symbols and big operators, the AMS symbols and Euler's letters, or an
/// OpenType font of mathematics, named for it.
bool isMathematicsFont(const GooString* name) {
    if (!name)
        return false;
    const std::string_view font = faceName(name);
    for (std::string_view family : {"CMMI", "CMBSY", "CMSY", "CMEX", "MSAM", "MSBM", "EUFM", "EUFB", "EUSM", "EUSB",
                                    "EUEX", "LMMathItalic", "LMMathSymbols", "LMMathExtension"}) {
        if (font.starts_with(family))
            return true;
    }
    const std::size_t math = font.find("Math");
    return math != std::string_view::npos && (math + 4 == font.size() || font[math + 4] == '-');
}

/// Whether the font is a bold one, as it says or as its name, without the prefix of a subset, tells: a weight in the
/// name, or TeX's bold extended faces of Computer Modern and its European forms, whose names say "BX".
bool isBoldFont(const TextFontInfo& font) {
    if (font.isBold())
        return true;
    if (!font.getFontName())
        return false;
    const std::string_view face = faceName(font.getFontName());
    for (std::string_view weight : {"Bold", "Black", "Heavy", "Demi", "Semibold"}) {
        if (face.find(weight) != std::string_view::npos)
            return true;
    }
    for (std::string_view family : {"CMBX", "ECBX", "SFBX", "ECBI", "SFBI"}) {
        if (face.starts_with(family))
            return true;
    }
    return false;
}

void readWords(PDFDoc& document, int index, WordReader& reader, PdfPageText& text) {
    document.displayPage(&reader, index + 1, 72, 72, 0, false, false, false);
    const std::unique_ptr<TextWordList> found = reader.makeWordList();
    std::vector<PdfWord>& words = text.words;
    words.reserve(static_cast<std::size_t>(found->getLength()));
    const TextFontInfo* lastFont = nullptr;
    // Whether the page's second glyph has been read.
    bool secondDrawn = false;
    bool lastMathematical = false;
    bool lastBold = false;
    // A formula's letters, symbols and operators switch among a few fonts from glyph to glyph: what their names tell
    // is kept for the last few, which stay for the page.
    struct FontFacts {
        const TextFontInfo* font = nullptr;
        bool mathematical = false;
        bool bold = false;
    };
    std::array<FontFacts, 8> known{};
    std::size_t nextKnown = 0;
    CharacterRooms& rooms = CharacterRooms::ofThread();
    const auto factsOf = [&](const TextFontInfo* font) {
        for (const FontFacts& facts : known) {
            if (facts.font == font)
                return facts;
        }
        FontFacts& facts = known[nextKnown++ % known.size()];
        facts = {font, isMathematicsFont(font->getFontName()), isBoldFont(*font)};
        return facts;
    };
    for (int at = 0; at < found->getLength(); ++at) {
        const TextWord& word = *found->get(at);
        if (word.getLength() <= 0)
            continue;
        const std::int32_t block = reader.blockOf(word);
        PdfWord& read = words.emplace_back(PdfWord{.characters = rooms.take(),
                                                   .fontSize = word.getFontSize(),
                                                   .givenSize = reader.givenSizeOf(word),
                                                   .rotation = word.getRotation(),
                                                   .slope = reader.slopeOf(word)});
        read.characters.reserve(static_cast<std::size_t>(word.getLength()));
        for (int character = 0; character < word.getLength(); ++character) {
            PdfRect box;
            word.getCharBBox(character, &box.left, &box.top, &box.right, &box.bottom);
            // A page draws in a few fonts, most words in one; two subsets of a face are one font.
            const TextFontInfo* font = word.getFontInfo(character);
            const bool inAnotherFont = lastFont && font != lastFont &&
                                       (!font || faceName(font->getFontName()) != faceName(lastFont->getFontName()));
            // The page's first glyph has none drawn before it: it is in another font where the one after it is, as a
            // fallback font's stop that ends the first line of a page read from the right may be drawn first.
            if (inAnotherFont && !secondDrawn)
                words.front().characters.front().inAnotherFont = true;
            secondDrawn = secondDrawn || lastFont != nullptr;
            if (font != lastFont) {
                lastFont = font;
                const FontFacts facts = font ? factsOf(font) : FontFacts{};
                lastMathematical = facts.mathematical;
                lastBold = facts.bold;
            }
            const auto code = static_cast<char32_t>(*word.getChar(character));
            // A zero-width non-joiner shows nothing and takes no room: producers give its glyph an advance that they
            // do not move the pen by, and it stands where the pen stood, between the letters that it parts.
            if (code == U'\u200C' && word.getRotation() == 0)
                box.right = box.left;
            read.characters.push_back({.code = code,
                                       .box = box,
                                       .mathematical = lastMathematical,
                                       .inAnotherFont = inAnotherFont,
                                       .bold = lastBold,
                                       .block = block});
        }
        // Poppler keeps the baseline across its line: down the page on a level one, along it on one that runs down.
        const PdfRect& first = read.characters.front().box;
        const double base = word.getBaseline();
        read.baseline = read.rotation % 2 == 0 ? PdfRect{first.left, base, first.left, base}
                                               : PdfRect{base, first.top, base, first.top};
        reader.markGlyphs(word, read.characters);
        reader.reachPastMarks(word, read.characters);
        reader.markInkPastEnds(word, read.characters);
    }
    text.spaces = reader.takeSpaces();
    text.textless = reader.takeTextless();
    text.advances = reader.takeAdvances();
    text.dots = reader.takeDots();
    text.rules = reader.takeRules();
    text.unseenSpaces = reader.takeUnseenSpaces();
    text.textlessInk = reader.takeTextlessInk();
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
        if (opened->document && opened->document->isOk()) {
            opened->fonts = std::make_unique<PdfFonts>(opened->document->getXRef());
            return PdfFile(std::move(opened));
        }
        if (!opened->document || opened->document->getErrorCode() != errEncrypted)
            return Failure::Unreadable;
    }
    return Failure::NeedsPassword;
}

std::variant<PdfFile, PdfFile::Failure> PdfFile::open(const lq::BookFile& file, const std::string& password) {
    if (!file.isOpen())
        return Failure::Unreadable;
    const auto size = static_cast<Goffset>(file.size());
    auto opened = openWith(password, [&](Opened& into, const std::optional<GooString>& attempt, auto rebuilt) {
        // Each attempt reads the file that was opened, never its name again, and no further than its size then.
        const int descriptor = ::fcntl(file.descriptor(), F_DUPFD_CLOEXEC, 0);
        if (descriptor < 0)
            return std::unique_ptr<PDFDoc>();
        into.file = GooFile::open(descriptor);
        return std::make_unique<PDFDoc>(new FileStream(into.file.get(), 0, true, size, Object(objNull)), attempt,
                                        attempt, nullptr, rebuilt);
    });
    if (std::get_if<Failure>(&opened) && std::get<Failure>(opened) == Failure::NeedsPassword) {
        const Owned<GMappedFile, g_mapped_file_unref> mapped(
            g_mapped_file_new_from_fd(file.descriptor(), false, nullptr));
        if (!mapped || !namesPasswordSecurity(std::string_view(
                           g_mapped_file_get_contents(mapped.get()),
                           std::min<std::size_t>(g_mapped_file_get_length(mapped.get()), file.size()))))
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
    return PdfPageReader(*this).read(index);
}

class PdfPageReader::Rooms : public WordReader::Rooms {};

PdfPageReader::PdfPageReader(const PdfFile& file) : opened_(file.opened_), rooms_(std::make_unique<Rooms>()) {
    rooms_->inkReader = std::make_unique<GlyphInkReader>(*opened_->fonts);
}

PdfPageReader::~PdfPageReader() = default;

std::optional<PdfPageText> PdfPageReader::read(int index) {
    PDFDoc& document = *opened_->document;
    if (index < 0 || index >= document.getNumPages() || !document.getPage(index + 1))
        return std::nullopt;
    PdfPageText text;
    if (GooString label; document.getCatalog()->indexToLabel(index, &label))
        text.label = utf8Of(label);
    const bool turned = document.getPageRotate(index + 1) % 180 != 0;
    text.width = turned ? document.getPageCropHeight(index + 1) : document.getPageCropWidth(index + 1);
    text.height = turned ? document.getPageCropWidth(index + 1) : document.getPageCropHeight(index + 1);
    // Poppler's reader of a page is made for it, and gives back what it read as soon as the page's words are taken,
    // while they are still at hand in the processor's caches.
    WordReader reader(*rooms_, *opened_->fonts);
    if (!opened_->tied)
        opened_->tied = tiedContentsOf(document);
    if (const Ref* page = document.getCatalog()->getPageRef(index + 1); page && !opened_->tied->empty()) {
        const auto [first, end] =
            std::ranges::equal_range(*opened_->tied, std::pair(page->num, page->gen), {},
                                     [](const TiedContent& tied) { return std::pair(tied.page, tied.generation); });
        reader.tieTo({first, end}, first == end ? std::vector<Mark>()
                                                : namedMarksOf(*document.getPage(index + 1), document.getXRef()));
    }
    // The fonts that the page names are made from what was read of them for the pages before.
    opened_->fonts->keepFontsOf(document.getPage(index + 1)->getResourceDict());
    readWords(document, index, reader, text);
    return text;
}

std::vector<PdfOutlineEntry> PdfFile::outline() const {
    std::vector<PdfOutlineEntry> entries;
    if (Outline* outline = opened_->document->getOutline())
        readOutline(*opened_->document, outline->getItems(), entries);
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
