/// The fonts of one PDF file, read once for all of its pages. Poppler makes the fonts that a page's resources name
/// anew for each page, from the file's objects: it parses each font's dictionaries again and decodes its whole embedded
/// program to learn its encoding, before the page draws a glyph. A long book set in a few fonts thus reads every
/// program once for each page that uses it. The keeper reads them once: it parses the objects of each font that a
/// page names and decodes its program, its text map and its map of glyphs, and gives them to the file's table of
/// objects in their place, from which Poppler then makes the font of each later page. What a font reads is what the
/// file gives: the same objects, the same bytes that decoding them gives each time, damaged or not.
#pragma once

#include <Object.h>

#include <cstddef>
#include <memory>
#include <mutex>
#include <span>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class Dict;
class XRef;

namespace ust::platform {

class PdfFonts {
public:
    /// How many fonts are kept at most, and how many bytes of their decoded programs, text maps and maps of glyphs: a
    /// file may name any number of fonts, and a font's program may decode to any size. A font past the bound is made
    /// from the file for each page, as Poppler makes it.
    static constexpr std::size_t mostFonts = 256;
    static constexpr std::size_t mostBytes = std::size_t{64} << 20;

    /// Of the document whose table is `xref`, and whose objects it keeps for as long as the document lives: the
    /// document must go before it.
    explicit PdfFonts(XRef* xref);
    ~PdfFonts();
    PdfFonts(const PdfFonts&) = delete;
    PdfFonts& operator=(const PdfFonts&) = delete;

    /// Keeps the fonts that the resources name, and those of the forms that they draw, up to the bound.
    void keepFontsOf(Dict* resources);
    /// Keeps the fonts of the form that `ref` names, as it is first drawn.
    void keepFontsOfForm(const Ref& ref);
    /// The decoded bytes of the stream that `ref` names, as a font's program: kept, or decoded now and kept, where
    /// the bound leaves room; empty where it does not, or where the object is no stream. They last as long as the
    /// keeper.
    std::span<const unsigned char> programOf(const Ref& ref);

private:
    void keepFontsWithin(Dict* resources);
    void keepFont(const Object& font);
    void keepWithin(const Object& container, std::size_t& objects);
    /// Kept decoded in the table's place of the object, where the bound leaves room.
    const std::vector<unsigned char>* keepStream(const Ref& ref, Object& stream);
    /// Puts what was read in the table's place of the object.
    void replace(const Ref& ref, const Object& read);
    /// Gives the object of the reference's number back to the file, where one of another generation was kept.
    void guard(const Ref& ref);

    XRef* xref_;
    std::mutex mutex_;
    /// The objects already taken in hand: kept, or left to the file.
    std::unordered_set<Ref> seen_;
    /// The forms whose fonts were kept.
    std::unordered_set<Ref> forms_;
    /// The generation of each object kept in the table's place, by its number.
    std::unordered_map<int, int> replaced_;
    std::size_t fonts_ = 0;
    std::size_t bytes_ = 0;
    /// By the stream's object; none where it could not be kept.
    std::unordered_map<Ref, const std::vector<unsigned char>*> streams_;
    /// Every stream decoded, kept for as long as the table may hold a stream that reads from it.
    std::vector<std::unique_ptr<std::vector<unsigned char>>> decoded_;
};

} // namespace ust::platform
