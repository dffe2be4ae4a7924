/// Small books for tests, as sets of files that can be zipped or written to a folder.
#pragma once

#include "support/folders.h"

#include <map>
#include <vector>

namespace test {

/// Names and contents, in the order in which an archive lists them.
class BookFiles : public std::vector<std::pair<std::string, std::string>> {
public:
    using vector::vector;

    /// Adds the file if there is none.
    std::string& operator[](const std::string& name);
    void remove(const std::string& name);

    /// The same files inside a folder of this name, which ends in "/".
    BookFiles inFolder(const std::string& folder) const;

    std::string zipped() const;
    void writeTo(const std::filesystem::path& folder) const;
};

std::string xhtmlOf(std::string_view body);
/// A DTBook of this title, whose body matter is one level that holds `level`.
std::string dtbookOf(std::string_view title, std::string_view level);

/// Where an entry's compressed data starts in the archive and how long it is, as the archive's table of entries says:
/// some producers write the sizes only there.
std::pair<std::size_t, std::size_t> compressedDataOf(std::string_view zip, std::string_view entry);
/// The archive with a few bytes of the entry's compressed data damaged half-way, as a fault on a disk leaves it.
std::string damagedHalfWay(std::string zip, std::string_view entry);
/// The archive with the checksum that its table of entries gives for the entry changed: the data, whole, no longer
/// matches it.
std::string withWrongChecksum(std::string zip, std::string_view entry);

/// The archive with the size that its table of entries and the entry's own header give for the entry's inflated data
/// changed to `size`, which its data no longer matches.
std::string withStatedSize(std::string zip, std::string_view entry, std::uint32_t size);
/// The files zipped with a password, every one of them or all but the first.
std::string encipheredZip(const BookFiles& files, bool everyEntry = true);
/// The files zipped with every entry but "mimetype" packed by the method of that number in the zip format's own list,
/// such as 12 for bzip2.
std::string zippedWithMethod(const BookFiles& files, int method);
/// An EPUB of two chapters, "One" and "Two", whose spine names the first `times` times before the second.
BookFiles spineNamingOneChapter(int times);
/// The files zipped with one more, `name`, that holds `head` and then `piece` over and over to `size` bytes: a few
/// kilobytes of archive that honestly say they inflate to gigabytes. It is never held in memory whole.
std::string zippedWithRepeats(const BookFiles& files, const std::string& name, std::string_view head,
                              std::string_view piece, std::uint64_t size);

/// A real PNG of one bit a pixel, all black, which packs small whatever its size: a few hundred kilobytes for
/// 20,000 by 20,000 pixels, which decoded take over a gigabyte.
std::string blackPng(std::uint32_t width, std::uint32_t height);
/// A PNG of 8-bit RGB pixels, all of one colour.
std::string filledPng(std::uint32_t width, std::uint32_t height, std::uint8_t red, std::uint8_t green,
                      std::uint8_t blue);

/// The same markup with the names of one prefix written with another, which its root declares for `uri` in place of the
/// old declaration. An empty `from` stands for element names without a prefix, and an empty `to` for the default
/// namespace. Only tags are looked at, and each is taken to end at the first ">".
std::string respelt(std::string_view xml, std::string_view from, std::string_view to, std::string_view uri);

/// One file of a book written with other names, as `respelt` writes them.
struct Respelling {
    std::string file;
    std::string from;
    std::string to;
    std::string uri;
};

/// The book with each respelling alone, and last with all of them, each under a label that says what changed.
std::vector<std::pair<std::string, BookFiles>> respeltTwins(const BookFiles& plain,
                                                            const std::vector<Respelling>& respellings);

/// An EPUB 3 with the package "OEBPS/content.opf" and the chapters "OEBPS/ch1.xhtml" and so on.
struct Epub {
    std::string title = "A Small Book";
    std::string author = "Ann Author";
    /// What each chapter's body holds.
    std::vector<std::string> chapters;
    /// The items of the two lists in "OEBPS/nav.xhtml". By default each chapter is listed as "Chapter 1" and so on.
    std::string contents;
    std::string pages;
    /// More items for the manifest.
    std::string manifest;

    BookFiles files() const;
};

/// A talking book in which every phrase is a group of a text and a clip, and every chapter one synchronisation file and
/// one audio file, "1.mp3" and so on. A chapter's first phrase is its heading.
struct TalkingBook {
    struct Phrase {
        std::string text;
        /// 0 for no clip.
        double seconds = 1;
        bool isPageNumber = false;
        /// The body of a note: it stands in a note of its own, which is read where the last phrase of the chapter
        /// before refers to it, and again as a note in its place.
        bool isNote = false;
        /// Without, its clip has no end, and a DAISY 2.02 book gives its begin in that format's own spelling.
        bool clipEnds = true;
    };
    /// What the phrases of a chapter point at in the text file.
    enum class Texts {
        Own,
        /// The chapter's heading, as in a book narrated without its text. The text file then holds the heading alone.
        Heading,
        /// Nothing: each group holds its clip alone.
        None,
    };
    struct Chapter {
        std::vector<Phrase> phrases;
        std::string mp3;
        Texts texts = Texts::Own;
        /// Without, an EPUB's chapter has no media overlay: its text alone, without ids, as in a book narrated in part.
        bool narrated = true;
    };

    std::string title = "A Talking Book";
    std::string author = "Ann Author";
    std::vector<Chapter> chapters;

    /// "ncc.html" and "text.html"; the ids of the phrases are "p1", "p2" and so on through the book.
    BookFiles daisy202() const;
    /// "book.opf", "book.ncx" and "text.xml".
    BookFiles daisy3() const;
    /// An EPUB 3 whose chapters "OEBPS/ch1.xhtml" and so on are narrated by media overlays, and listed in its contents
    /// by their headings. As in many such books, the ids of the phrases start again at "p1" in each chapter.
    BookFiles epub3() const;
};

} // namespace test
