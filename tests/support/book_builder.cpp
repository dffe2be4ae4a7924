#include "support/book_builder.h"

#include <algorithm>
#include <regex>
#include <zip.h>
#include <zlib.h>

namespace test {

namespace {

std::string tag(const std::string& name, const std::string& attributes, const std::string& content = {}) {
    return '<' + name + (attributes.empty() ? "" : " " + attributes) + '>' + content + "</" + name + ">\n";
}

/// Attributes are quoted with apostrophes throughout, which keeps them readable here.
std::string item(const std::string& id, const std::string& href, const std::string& mediaType,
                 const std::string& more = {}) {
    return tag("item", "id='" + id + "' href='" + href + "' media-type='" + mediaType + "' " + more);
}

std::string milliseconds(double seconds) {
    return std::to_string(static_cast<int>(seconds * 1000 + 0.5)) + "ms";
}

/// The attributes of a phrase's clip in a file of sound, which begins at `time` seconds.
std::string clipTimes(const TalkingBook::Phrase& phrase, double time, bool isDaisy202 = false) {
    if (phrase.clipEnds)
        return "clipBegin='" + milliseconds(time) + "' clipEnd='" + milliseconds(time + phrase.seconds) + "'";
    const int thousandths = static_cast<int>(time * 1000 + 0.5);
    std::string fraction = std::to_string(1000 + thousandths % 1000);
    fraction[0] = '.';
    return isDaisy202 ? "clip-begin='npt=" + std::to_string(thousandths / 1000) + fraction + "s'"
                      : "clipBegin='" + milliseconds(time) + "'";
}

/// What the two DAISY formats share.
struct Layout {
    struct Target {
        std::string link;
        std::string label;
        bool isPage;
    };

    std::vector<Target> targets;
    std::string paragraphs;
    BookFiles files;
};

/// The groups that read the notes of a chapter where the chapter before refers to them. `firstNumber` is the number of
/// the chapter's first phrase. A DAISY 3 reference reads the note's own phrases, and a DAISY 2.02 one the note.
std::string noteReferences(const TalkingBook::Chapter& chapter, const std::string& name, int firstNumber,
                           const std::string& textFile, bool isDaisy3) {
    std::string groups;
    double time = 0;
    int number = firstNumber;
    for (const auto& phrase : chapter.phrases) {
        const std::string id = 'p' + std::to_string(number++);
        if (phrase.isNote)
            groups += tag("par", "id='par_note_" + id + "'",
                          tag("text", "src='" + textFile + (isDaisy3 ? "#" : "#note_") + id + "'") +
                              tag("audio", "src='" + name + ".mp3' " + clipTimes(phrase, time, !isDaisy3)));
        time += phrase.seconds;
    }
    return groups;
}

Layout layOut(const TalkingBook& book, const std::string& textFile, bool isDaisy3) {
    Layout layout;
    int chapterCount = 0;
    int phraseCount = 0;
    for (const auto& chapter : book.chapters) {
        const std::string name = std::to_string(++chapterCount);
        using enum TalkingBook::Texts;
        std::string groups;
        std::string headingId;
        double time = 0;
        for (const auto& phrase : chapter.phrases) {
            const std::string id = 'p' + std::to_string(++phraseCount);
            const bool isHeading = groups.empty();
            if (isHeading)
                headingId = id;
            if (isHeading || phrase.isPageNumber)
                layout.targets.push_back({name + ".smil#par_" + id, phrase.text, !isHeading});
            const std::string own = tag(isHeading ? "h1" : "p", "id='" + id + "'", phrase.text);
            const std::string note = isDaisy3 ? tag("note", "id='note_" + id + "'",
                                                    tag("p", "", tag("sent", "id='" + id + "'", phrase.text)))
                                              : tag("div", "class='notebody' id='note_" + id + "'",
                                                    tag("p", "", tag("span", "id='" + id + "'", phrase.text)));
            if (chapter.texts == Own || (chapter.texts == Heading && isHeading))
                layout.paragraphs += phrase.isNote ? note : own;

            const std::string& target = chapter.texts == Heading ? headingId : id;
            std::string content = chapter.texts == None
                                      ? std::string()
                                      : tag("text", "id='text_" + id + "' src='" + textFile + '#' + target + "'");
            if (phrase.seconds > 0)
                content += tag("audio", "src='" + name + ".mp3' " + clipTimes(phrase, time, !isDaisy3));
            const char* pageMark = isDaisy3 ? " customTest='pagenum'" : " system-required='pagenumber-on'";
            const char* noteMark = isDaisy3 ? " customTest='note'" : " system-required='footnote-on'";
            groups += tag("par",
                          "id='par_" + id + "'" +
                              (phrase.isPageNumber ? pageMark
                               : phrase.isNote     ? noteMark
                                                   : ""),
                          content);
            time += phrase.seconds;
        }
        if (static_cast<std::size_t>(chapterCount) < book.chapters.size())
            groups += noteReferences(book.chapters[chapterCount], std::to_string(chapterCount + 1), phraseCount + 1,
                                     textFile, isDaisy3);
        layout.files[name + ".smil"] = tag("smil", "", tag("body", "", tag("seq", "", groups)));
        if (!chapter.mp3.empty())
            layout.files[name + ".mp3"] = chapter.mp3;
    }
    return layout;
}

} // namespace

std::string& BookFiles::operator[](const std::string& name) {
    const auto found = std::ranges::find(*this, name, &value_type::first);
    return found == end() ? emplace_back(name, "").second : found->second;
}

void BookFiles::remove(const std::string& name) {
    std::erase_if(*this, [&](const value_type& file) { return file.first == name; });
}

BookFiles BookFiles::inFolder(const std::string& folder) const {
    BookFiles moved = *this;
    for (auto& [name, content] : moved)
        name.insert(0, folder);
    return moved;
}

namespace {

/// The files, which must outlive the archive's closing, with "mimetype" stored as EPUB wants it.
void addFiles(zip_t* archive, const BookFiles& files) {
    for (const auto& [name, content] : files) {
        const zip_int64_t index =
            zip_file_add(archive, name.c_str(), zip_source_buffer(archive, content.data(), content.size(), 0), 0);
        if (name == "mimetype")
            zip_set_file_compression(archive, index, ZIP_CM_STORE, 0);
    }
}

/// An archive that cannot be written, or whose entry cannot be packed as asked, is discarded: libzip keeps it open.
[[noreturn]] void discard(zip_t* archive, const char* what) {
    zip_discard(archive);
    throw std::runtime_error(what);
}

std::string closed(zip_t* archive, const TempFolder& folder) {
    if (zip_close(archive) != 0)
        discard(archive, "cannot write an archive");
    return readFile(folder / "book.zip");
}

} // namespace

std::string BookFiles::zipped() const {
    const TempFolder folder;
    zip_t* archive = zip_open((folder / "book.zip").c_str(), ZIP_CREATE, nullptr);
    addFiles(archive, *this);
    return closed(archive, folder);
}

BookFiles spineNamingOneChapter(int times) {
    BookFiles files = Epub{.chapters = {"<p>One</p>", "<p>Two</p>"}}.files();
    std::string& package = files["OEBPS/content.opf"];
    std::string refs;
    for (int ref = 0; ref < times; ++ref)
        refs += "<itemref idref='ch1'/>";
    package.insert(package.find("<itemref idref='ch2'"), refs);
    return files;
}

std::string encipheredZip(const BookFiles& files, bool everyEntry) {
    const TempFolder folder;
    zip_t* archive = zip_open((folder / "book.zip").c_str(), ZIP_CREATE, nullptr);
    addFiles(archive, files);
    for (zip_uint64_t index = everyEntry ? 0 : 1; index < files.size(); ++index) {
        if (zip_file_set_encryption(archive, index, ZIP_EM_AES_256, "secret") != 0)
            discard(archive, "cannot encipher an archive's entry");
    }
    return closed(archive, folder);
}

std::string zippedWithMethod(const BookFiles& files, int method) {
    const TempFolder folder;
    zip_t* archive = zip_open((folder / "book.zip").c_str(), ZIP_CREATE, nullptr);
    addFiles(archive, files);
    for (zip_uint64_t index = 0; index < files.size(); ++index) {
        if (files.at(index).first != "mimetype" && zip_set_file_compression(archive, index, method, 0) != 0)
            discard(archive, "cannot pack an archive's entry by that method");
    }
    return closed(archive, folder);
}

namespace {

constexpr std::size_t listingSize = 46;

/// The table of entries stands after the data, so the last mention of the name is its listing there.
std::size_t listingOf(std::string_view zip, std::string_view entry) {
    return zip.rfind(entry) - listingSize;
}

} // namespace

std::pair<std::size_t, std::size_t> compressedDataOf(std::string_view zip, std::string_view entry) {
    // Where the fields stand in the listing and in the entry's own header before its data.
    constexpr std::size_t compressedSizeAt = 20;
    constexpr std::size_t headerOffsetAt = 42;
    constexpr std::size_t nameLengthAt = 26;
    constexpr std::size_t extraLengthAt = 28;
    constexpr std::size_t headerSize = 30;
    const auto number = [&](std::size_t at, int bytes) {
        std::size_t value = 0;
        while (bytes-- > 0)
            value = value << 8 | static_cast<unsigned char>(zip.at(at + static_cast<std::size_t>(bytes)));
        return value;
    };
    const std::size_t listing = listingOf(zip, entry);
    const std::size_t header = number(listing + headerOffsetAt, 4);
    return {header + headerSize + number(header + nameLengthAt, 2) + number(header + extraLengthAt, 2),
            number(listing + compressedSizeAt, 4)};
}

std::string damagedHalfWay(std::string zip, std::string_view entry) {
    constexpr std::size_t damage = 8;
    const auto [start, size] = compressedDataOf(zip, entry);
    for (std::size_t at = start + size / 2; at < start + size / 2 + damage; ++at)
        zip.at(at) = static_cast<char>(zip[at] ^ 0x5A);
    return zip;
}

std::string withWrongChecksum(std::string zip, std::string_view entry) {
    constexpr std::size_t checksumAt = 16;
    char& checksum = zip.at(listingOf(zip, entry) + checksumAt);
    checksum = static_cast<char>(checksum ^ 1);
    return zip;
}

std::string withStatedSize(std::string zip, std::string_view entry, std::uint32_t size) {
    constexpr std::size_t listedSizeAt = 24;
    constexpr std::size_t headerOffsetAt = 42;
    constexpr std::size_t headerSizeAt = 22;
    const std::size_t listing = listingOf(zip, entry);
    std::size_t header = 0;
    for (int byte = 3; byte >= 0; --byte)
        header = header << 8 | static_cast<unsigned char>(zip.at(listing + headerOffsetAt + byte));
    for (const std::size_t at : {listing + listedSizeAt, header + headerSizeAt}) {
        for (int byte = 0; byte < 4; ++byte)
            zip.at(at + byte) = static_cast<char>(size >> 8 * byte & 0xFF);
    }
    return zip;
}

namespace {

/// Gives a head and then a piece over and over, to a size, as a source of the archive library.
struct Repeats {
    std::string head;
    std::string piece;
    std::uint64_t size;
    std::uint64_t given = 0;

    char at(std::uint64_t offset) const {
        return offset < head.size() ? head[offset] : piece[(offset - head.size()) % piece.size()];
    }

    static zip_int64_t run(void* self, void* data, zip_uint64_t length, zip_source_cmd_t command) {
        auto& repeats = *static_cast<Repeats*>(self);
        switch (command) {
        case ZIP_SOURCE_OPEN:
            repeats.given = 0;
            return 0;
        case ZIP_SOURCE_READ: {
            const zip_uint64_t count = std::min<zip_uint64_t>(length, repeats.size - repeats.given);
            auto* out = static_cast<char*>(data);
            for (zip_uint64_t at = 0; at < count; ++at)
                out[at] = repeats.at(repeats.given + at);
            repeats.given += count;
            return static_cast<zip_int64_t>(count);
        }
        case ZIP_SOURCE_STAT: {
            auto* status = static_cast<zip_stat_t*>(data);
            zip_stat_init(status);
            status->size = repeats.size;
            status->valid |= ZIP_STAT_SIZE;
            return sizeof *status;
        }
        case ZIP_SOURCE_SUPPORTS:
            return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                                  ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
        default:
            return 0;
        }
    }
};

} // namespace

std::string zippedWithRepeats(const BookFiles& files, const std::string& name, std::string_view head,
                              std::string_view piece, std::uint64_t size) {
    const TempFolder folder;
    zip_t* archive = zip_open((folder / "book.zip").c_str(), ZIP_CREATE, nullptr);
    addFiles(archive, files);
    Repeats repeats{std::string(head), std::string(piece), size};
    const zip_int64_t index =
        zip_file_add(archive, name.c_str(), zip_source_function(archive, Repeats::run, &repeats), 0);
    // The fastest packing takes a second or so for each gigabyte.
    zip_set_file_compression(archive, index, ZIP_CM_DEFLATE, 1);
    return closed(archive, folder);
}

void BookFiles::writeTo(const std::filesystem::path& folder) const {
    for (const auto& [name, content] : *this)
        writeFile(folder / name, content);
}

namespace {

void appendBigEndian(std::string& bytes, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8)
        bytes += static_cast<char>(value >> shift & 0xFF);
}

void appendChunk(std::string& png, std::string_view type, std::string_view data) {
    appendBigEndian(png, static_cast<std::uint32_t>(data.size()));
    const std::string typed = std::string(type) + std::string(data);
    png += typed;
    appendBigEndian(png, static_cast<std::uint32_t>(
                             crc32(0, reinterpret_cast<const Bytef*>(typed.data()), static_cast<uInt>(typed.size()))));
}

} // namespace

namespace {

/// A PNG whose every line is `row`, with the filter byte that begins it.
std::string pngOfRows(std::uint32_t width, std::uint32_t height, std::string_view depthAndType,
                      const std::string& row) {
    std::string header;
    appendBigEndian(header, width);
    appendBigEndian(header, height);
    header += depthAndType;
    header += std::string("\x00\x00\x00", 3);

    z_stream stream{};
    deflateInit(&stream, Z_BEST_COMPRESSION);
    std::string packed;
    std::string buffer(1 << 16, '\0');
    const auto drain = [&](int flush) {
        do {
            stream.next_out = reinterpret_cast<Bytef*>(buffer.data());
            stream.avail_out = static_cast<uInt>(buffer.size());
            deflate(&stream, flush);
            packed.append(buffer.data(), buffer.size() - stream.avail_out);
        } while (stream.avail_out == 0);
    };
    for (std::uint32_t line = 0; line < height; ++line) {
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(row.data()));
        stream.avail_in = static_cast<uInt>(row.size());
        drain(Z_NO_FLUSH);
    }
    drain(Z_FINISH);
    deflateEnd(&stream);

    std::string png("\x89PNG\r\n\x1a\n", 8);
    appendChunk(png, "IHDR", header);
    appendChunk(png, "IDAT", packed);
    appendChunk(png, "IEND", "");
    return png;
}

} // namespace

std::string blackPng(std::uint32_t width, std::uint32_t height) {
    return pngOfRows(width, height, std::string("\x01\x00", 2), std::string(1 + (width + 7) / 8, '\0'));
}

std::string filledPng(std::uint32_t width, std::uint32_t height, std::uint8_t red, std::uint8_t green,
                      std::uint8_t blue) {
    std::string row(1, '\0');
    for (std::uint32_t x = 0; x < width; ++x)
        row += {static_cast<char>(red), static_cast<char>(green), static_cast<char>(blue)};
    return pngOfRows(width, height, std::string("\x08\x02", 2), row);
}

std::string xhtmlOf(std::string_view body) {
    return "<?xml version='1.0' encoding='UTF-8'?>\n<html xmlns='http://www.w3.org/1999/xhtml' "
           "xmlns:epub='http://www.idpf.org/2007/ops'><head><title>Page</title></head><body>" +
           std::string(body) + "</body></html>";
}

std::string dtbookOf(std::string_view title, std::string_view level) {
    return "<?xml version='1.0'?><dtbook xmlns='http://www.daisy.org/z3986/2005/dtbook/'><head><meta name='dc:Title' "
           "content='" +
           std::string(title) + "'/></head><book><bodymatter><level1>" + std::string(level) +
           "</level1></bodymatter></book></dtbook>";
}

std::string respelt(std::string_view xml, std::string_view from, std::string_view to, std::string_view uri) {
    const std::string oldPrefix = from.empty() ? "" : std::string(from) + ':';
    const std::string newPrefix = to.empty() ? "" : std::string(to) + ':';
    const std::regex oldDeclaration("\\s+xmlns" + (from.empty() ? "" : ':' + std::string(from)) +
                                    "=('[^']*'|\"[^\"]*\")");
    const std::regex attribute("(\\s)" + oldPrefix + "([\\w.-]+=)");
    std::string out;
    bool atRoot = true;
    for (std::size_t at = 0; at < xml.size();) {
        const std::size_t open = xml.find('<', at);
        const std::size_t close = xml.find('>', open);
        out += xml.substr(at, close == std::string_view::npos ? close : open - at);
        if (close == std::string_view::npos)
            break;
        std::string tag(xml.substr(open, close + 1 - open));
        at = close + 1;
        if (tag[1] == '?' || tag[1] == '!') {
            out += tag;
            continue;
        }
        const std::size_t nameStart = tag[1] == '/' ? 2 : 1;
        const std::size_t nameEnd = tag.find_first_of(" \t\r\n/>", nameStart);
        const std::string name = tag.substr(nameStart, nameEnd - nameStart);
        const bool renamed = from.empty() ? name.find(':') == std::string::npos : name.starts_with(oldPrefix);
        if (renamed)
            tag.replace(nameStart, nameEnd - nameStart, newPrefix + name.substr(oldPrefix.size()));
        if (nameStart == 1) {
            tag = std::regex_replace(tag, oldDeclaration, "");
            if (!from.empty())
                tag = std::regex_replace(tag, attribute, "$1" + newPrefix + "$2");
        }
        if (nameStart == 1 && std::exchange(atRoot, false)) {
            const std::string declaration =
                " xmlns" + (to.empty() ? "" : ':' + std::string(to)) + "='" + std::string(uri) + "'";
            tag.insert(tag.find_first_of(" \t\r\n/>", 1), declaration);
        }
        out += tag;
    }
    return out;
}

std::vector<std::pair<std::string, BookFiles>> respeltTwins(const BookFiles& plain,
                                                            const std::vector<Respelling>& respellings) {
    std::vector<std::pair<std::string, BookFiles>> twins;
    BookFiles all = plain;
    for (const auto& [file, from, to, uri] : respellings) {
        BookFiles one = plain;
        one[file] = respelt(one[file], from, to, uri);
        all[file] = respelt(all[file], from, to, uri);
        twins.emplace_back(file + " with " + to + ":\n" + one[file], std::move(one));
    }
    twins.emplace_back("every file respelt", std::move(all));
    return twins;
}

BookFiles Epub::files() const {
    BookFiles files{{"mimetype", "application/epub+zip"}};
    files["META-INF/container.xml"] = tag(
        "container", "", tag("rootfile", "full-path='OEBPS/content.opf' media-type='application/oebps-package+xml'"));
    std::string items = item("nav", "nav.xhtml", "application/xhtml+xml", "properties='nav'");
    std::string spine;
    std::string chapterList;
    for (std::size_t index = 0; index < chapters.size(); ++index) {
        const std::string number = std::to_string(index + 1);
        const std::string href = "ch" + number + ".xhtml";
        files["OEBPS/" + href] = xhtmlOf(chapters[index]);
        items += item("ch" + number, href, "application/xhtml+xml");
        spine += tag("itemref", "idref='ch" + number + "'");
        chapterList += tag("li", "", tag("a", "href='" + href + "'", "Chapter " + number));
    }
    files["OEBPS/nav.xhtml"] =
        xhtmlOf(tag("nav", "epub:type='toc'", tag("ol", "", contents.empty() ? chapterList : contents)) +
                tag("nav", "epub:type='page-list'", tag("ol", "", pages)));
    const std::string metadata = tag("dc:title", "", title) + tag("dc:creator", "", author) +
                                 tag("dc:language", "", "en") + tag("dc:identifier", "", "urn:test:" + title);
    files["OEBPS/content.opf"] =
        tag("package", "xmlns:dc='http://purl.org/dc/elements/1.1/' version='3.0'",
            tag("metadata", "", metadata) + tag("manifest", "", items + manifest) + tag("spine", "", spine));
    return files;
}

BookFiles TalkingBook::daisy202() const {
    Layout layout = layOut(*this, "text.html", false);
    std::string entries;
    for (const auto& [link, label, isPage] : layout.targets)
        entries +=
            tag(isPage ? "span" : "h1", isPage ? "class='page-normal'" : "", tag("a", "href='" + link + "'", label));
    std::string head;
    for (const auto& [name, content] :
         BookFiles{{"dc:title", title}, {"dc:creator", author}, {"dc:identifier", title}, {"dc:format", "Daisy 2.02"}})
        head += "<meta name='" + name + "' content='" + content + "'/>";
    layout.files["ncc.html"] = tag("html", "", tag("head", "", head) + tag("body", "", entries));
    layout.files["text.html"] = xhtmlOf(layout.paragraphs);
    return layout.files;
}

BookFiles TalkingBook::epub3() const {
    Epub epub{.title = title, .author = author};
    std::vector<std::string> overlays;
    for (std::size_t index = 0; index < chapters.size(); ++index) {
        const std::string number = std::to_string(index + 1);
        if (!chapters[index].phrases.empty())
            epub.contents += tag("li", "", tag("a", "href='ch" + number + ".xhtml'", chapters[index].phrases[0].text));
        std::string body;
        std::string groups;
        double time = 0;
        for (std::size_t phrase = 0; phrase < chapters[index].phrases.size(); ++phrase) {
            const Phrase& each = chapters[index].phrases[phrase];
            const std::string id = 'p' + std::to_string(phrase + 1);
            // As in such books, the text without narration has no ids.
            body += tag(phrase == 0 ? "h1" : "p", chapters[index].narrated ? "id='" + id + "'" : "", each.text);
            groups += tag("par", "",
                          tag("text", "src='../ch" + number + ".xhtml#" + id + "'") +
                              tag("audio", "src='../audio/" + number + ".mp3' " + clipTimes(each, time)));
            time += each.seconds;
        }
        epub.chapters.push_back(body);
        overlays.push_back(tag("smil", "xmlns='http://www.w3.org/ns/SMIL' version='3.0'", tag("body", "", groups)));
        if (chapters[index].narrated)
            epub.manifest += item("mo" + number, "mo/ch" + number + ".smil", "application/smil+xml") +
                             item("audio" + number, "audio/" + number + ".mp3", "audio/mpeg");
    }
    BookFiles files = epub.files();
    for (std::size_t index = 0; index < chapters.size(); ++index) {
        if (!chapters[index].narrated)
            continue;
        const std::string number = std::to_string(index + 1);
        files["OEBPS/mo/ch" + number + ".smil"] = overlays[index];
        files["OEBPS/audio/" + number + ".mp3"] = chapters[index].mp3;
        std::string& package = files["OEBPS/content.opf"];
        const std::string chapterItem = "id='ch" + number + "'";
        package.replace(package.find(chapterItem), chapterItem.size(),
                        chapterItem + " media-overlay='mo" + number + "'");
    }
    return files;
}

BookFiles TalkingBook::daisy3() const {
    Layout layout = layOut(*this, "text.xml", true);
    std::string points;
    std::string pageTargets;
    for (const auto& [link, label, isPage] : layout.targets)
        (isPage ? pageTargets : points) +=
            tag(isPage ? "pageTarget" : "navPoint", "",
                tag("navLabel", "", tag("text", "", label)) + tag("content", "src='" + link + "'"));
    std::string items =
        item("ncx", "book.ncx", "application/x-dtbncx+xml") + item("text", "text.xml", "application/x-dtbook+xml");
    std::string spine;
    for (const auto& [name, content] : layout.files) {
        const bool isSmil = name.ends_with(".smil");
        items += item(name, name, isSmil ? "application/smil" : "audio/mpeg");
        spine += isSmil ? tag("itemref", "idref='" + name + "'") : "";
    }
    const std::string metadata =
        tag("dc:Title", "", title) + tag("dc:Creator", "", author) + tag("dc:Identifier", "", title);
    layout.files["book.opf"] = tag("package", "xmlns:dc='http://purl.org/dc/elements/1.1/'",
                                   tag("metadata", "", tag("dc-metadata", "", metadata)) + tag("manifest", "", items) +
                                       tag("spine", "", spine));
    layout.files["book.ncx"] = tag("ncx", "", tag("navMap", "", points) + tag("pageList", "", pageTargets));
    layout.files["text.xml"] = tag("dtbook", "", tag("book", "", layout.paragraphs));
    return layout.files;
}

} // namespace test
