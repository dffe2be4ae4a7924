#include "html/fragment_markup.h"

#include "document/text_steps.h"
#include "foundation/identifiers.h"
#include "foundation/log.h"
#include "foundation/paths.h"
#include "foundation/picture_size.h"
#include "foundation/text.h"
#include "html/safe_markup.h"

#include <algorithm>
#include <utility>

namespace ust {
namespace {

class FragmentWriter {
public:
    FragmentWriter(std::string_view tag, const Text& text, Markup& page, bool markWords)
        : tag_(tag), text_(text), content_(text.shownContent()), page_(page), markWords_(markWords) {
        // A page that is only measured leaves unmade the pieces of a long paragraph that wait to be made.
        const auto isWord = TextFragment::ofType(TextFragment::Types::Word);
        const auto isWaiting = [this](const SyncItem& item) { return isMeasured() && item.childrenDeferred(); };
        const TextFragment* first = text.findSkipping<TextFragment>(isWord, isWaiting);
        const TextFragment* last = text.rfindSkipping<TextFragment>(isWord, isWaiting);
        outer_ = {first ? first->parent() : nullptr, last ? last->parent() : nullptr};
    }

    bool isMeasured() const { return page_.mode() != Markup::Mode::Write; }

    void write(const TextFragment& fragment) {
        switch (fragment.type) {
        case TextFragment::Types::Paragraph:
            writeGapTo(fragment.offset);
            closeSentence();
            closeParagraph();
            open(tag_, fragment, "paragraph");
            paragraphIsOpen_ = true;
            // The white space that the book wrote before the text's first words.
            if (text_.spaceBefore && !fragment.previousSibling())
                page_ << "\n";
            break;
        case TextFragment::Types::Sentence:
            writeGapTo(fragment.offset);
            closeSentence();
            open("span", fragment, "sentence", isOuter(fragment) ? wholeSentence(fragment) : noPieces);
            if (!markWords_)
                page_ << textOf(fragment);
            sentenceIsOpen_ = true;
            writtenTo_ = markWords_ ? fragment.offset : fragment.offset + fragment.length;
            break;
        case TextFragment::Types::Word:
            if (markWords_)
                open("span", fragment, "word") << textOf(fragment) << "</span>";
            noteWritten(fragment);
            break;
        case TextFragment::Types::Separator:
            if (markWords_)
                page_ << textOf(fragment);
            noteWritten(fragment);
            break;
        }
    }

    /// Ends what is open before `next`, the first piece that is not written, or at the text's end where it is null;
    /// after the text's last words the white space that the book wrote there stands.
    void finish(const TextFragment* next) {
        writeGapTo(next ? next->offset : content_.size());
        closeSentence();
        if (!next && text_.spaceAfter)
            page_ << "\n";
        closeParagraph();
    }

    /// Stands for the pieces that wait to be made within a paragraph that was just written, while the page is measured:
    /// their tags and the paragraph's text, as `write` would give them but for the escaping of a few characters.
    void countWaiting(const TextFragment& paragraph, const DeferredPieces::Counts& counts) {
        constexpr std::size_t sentenceEnd = std::string_view("</span>").size();
        std::size_t bytes = paragraph.length + counts.sentences * (openSize("span", "sentence") + sentenceEnd);
        if (markWords_)
            bytes += counts.words * (openSize("span", "word") + std::string_view("</span>").size());
        page_.count(bytes);
    }

private:
    /// Only the first and the last sentence of a text can be pieces of a longer one.
    bool isOuter(const TextFragment& sentence) const { return &sentence == outer_[0] || &sentence == outer_[1]; }

    /// A space that the loader added after the text's words is not shown: a fragment may end in it, or be it.
    Escaped textOf(const TextFragment& fragment) const {
        return {content_.substr(std::min<std::size_t>(fragment.offset, content_.size()), fragment.length)};
    }

    /// What `open` writes, for a fragment that is no piece of a longer sentence.
    static constexpr std::size_t openSize(std::string_view tag, std::string_view className) {
        return std::string_view("<").size() + tag.size() + std::string_view(" id=\"").size() +
               std::tuple_size_v<decltype(std::declval<const SyncItem&>().serialDigits())> +
               std::string_view("\" class=\"").size() + className.size() + std::string_view("\">").size();
    }

    [[gnu::always_inline]] Markup& open(std::string_view tag, const TextFragment& fragment, std::string_view className,
                                        const std::vector<const TextFragment*>& pieces = {}) {
        const auto id = fragment.serialDigits();
        page_.append("<", tag, " id=\"", std::string_view(id.data(), id.size()), "\" class=\"", className, "\"");
        // A sentence that inline elements cut is lit and read whole from any of its pieces.
        if (pieces.size() > 1) {
            page_ << " data-pieces=\"";
            for (const TextFragment* piece : pieces) {
                const auto pieceId = piece->serialDigits();
                page_.append(piece == pieces.front() ? "" : " ", std::string_view(pieceId.data(), pieceId.size()));
            }
            page_ << "\"";
        }
        return page_ << ">";
    }

    void noteWritten(const TextFragment& fragment) {
        if (markWords_)
            writtenTo_ = std::max<std::size_t>(writtenTo_, fragment.offset + fragment.length);
    }

    /// The text between what the open sentence wrote and the next piece, which no word holds: a line break of a
    /// preformatted text that ends a sentence or follows a space, or stands alone on a blank line. The lines would run
    /// together without it.
    void writeGapTo(std::size_t offset) {
        if (sentenceIsOpen_ && offset > writtenTo_ && writtenTo_ < content_.size())
            page_ << Escaped{content_.substr(writtenTo_, offset - writtenTo_)};
    }

    /// The text's own white space stands between its sentences: a page writes none of its own within a text.
    void closeSentence() {
        if (std::exchange(sentenceIsOpen_, false))
            page_ << "</span>";
    }

    void closeParagraph() {
        if (std::exchange(paragraphIsOpen_, false))
            page_ << "</" << tag_ << ">";
    }

    std::string_view tag_;
    const Text& text_;
    std::string_view content_;
    Markup& page_;
    bool markWords_;
    bool sentenceIsOpen_ = false;
    /// Where the text that the open sentence wrote ends.
    std::size_t writtenTo_ = 0;
    bool paragraphIsOpen_ = false;
    std::array<const SyncItem*, 2> outer_;
    static inline const std::vector<const TextFragment*> noPieces;
};

/// Local books are confined by their loaders. A server cannot be, so a path that climbs is not sent to one.
StreamPtr findInBook(Document& document, const std::string& path) {
    if (contains(path, "://"))
        return nullptr;
    StreamPtr stream = document.resourceManager.loadResource(path, "image/*");
    if (stream && stream->isRemote() && translatePath(urlDecode(path)).starts_with("../"))
        return nullptr;
    return stream;
}

std::string_view mediaTypeOf(Document& document, const std::string& path) {
    const std::string& folder = document.resourceManager.getRelPath();
    const ManifestItem* item =
        document.manifest.findByHref(path.starts_with(folder) ? path.substr(folder.size()) : path);
    if (const auto guid = item ? std::nullopt : document.resourceManager.getGuid(path))
        item = document.manifest.findByGuid(*guid);
    return item && !item->mediaType.empty() ? std::string_view(item->mediaType) : "image";
}

constexpr std::string_view dataUriStart = "data:image/png;base64,";

std::int64_t encodedSize(std::int64_t bytes) {
    return std::ssize(dataUriStart) + (std::max<std::int64_t>(bytes, 0) + 2) / 3 * 4;
}

/// The most bytes that encode within `size`.
std::int64_t decodedSize(std::int64_t size) {
    return std::max<std::int64_t>(size - std::ssize(dataUriStart), 0) / 4 * 3;
}

/// The bytes of the page's budget that are left.
std::int64_t budgetLeft(const Markup::Embedded& embedded) {
    return static_cast<std::int64_t>(Markup::Embedded::budget) - static_cast<std::int64_t>(embedded.bytes);
}

int hexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    c = static_cast<char>(c | 0x20);
    return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

/// The bytes of a picture given inline, as a browser reads them: percent-escapes first, then base 64 past any white
/// space. A fault in the base 64 ends what is read, as it ends the browser's reading.
std::string inlinePicture(std::string_view address) {
    constexpr std::string_view alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    const std::size_t comma = address.find(',');
    if (comma == std::string_view::npos)
        return {};
    const std::string_view type = address.substr(0, comma);
    const bool isBase64 = type.size() >= 7 && equalsIgnoringCase(type.substr(type.size() - 7), ";base64");
    std::string bytes;
    bytes.reserve(isBase64 ? (address.size() - comma) / 4 * 3 : address.size() - comma);
    std::uint32_t group = 0;
    int bits = 0;
    for (std::size_t at = comma + 1; at < address.size(); ++at) {
        char c = address[at];
        if (c == '%' && at + 2 < address.size() && hexValue(address[at + 1]) >= 0 && hexValue(address[at + 2]) >= 0) {
            c = static_cast<char>(hexValue(address[at + 1]) << 4 | hexValue(address[at + 2]));
            at += 2;
        }
        if (!isBase64) {
            bytes += c;
            continue;
        }
        if (std::string_view(" \t\n\f\r").find(c) != std::string_view::npos)
            continue;
        const std::size_t value = alphabet.find(c);
        if (value == std::string_view::npos)
            break;
        group = group << 6 | static_cast<std::uint32_t>(value);
        if ((bits += 6) >= 8)
            bytes += static_cast<char>(group >> (bits -= 8) & 0xFF);
    }
    return bytes;
}

/// How a page carries one of the book's files.
struct Embedding {
    enum class Form {
        /// The file is not there to be read, and takes nothing.
        Missing,
        First,
        /// The page carries it already.
        Again,
        /// Past the page's budget, or a picture too large to decode.
        LeftOut,
    };
    Form form = Form::Missing;
    /// While the page is written.
    std::string uri;
    std::size_t number = 0;
};

Embedding leaveOut(Markup::Embedded& embedded, const std::string& path, const char* reason) {
    ustLog(LogLevel::Warning, "writeEmbedded", "Left out of the page, %s: %s", reason, path.c_str());
    embedded.numbers.emplace(path, 0);
    return {Embedding::Form::LeftOut};
}

/// Decides how the page carries the file, and counts it against the page's budget. While the page is only measured,
/// nothing is read: a picture of too many pixels is found out only when the page is written, which makes it smaller.
Embedding embed(Markup& page, Document& document, const std::string& path, std::string_view mediaType) {
    Markup::Embedded& embedded = page.embedded();
    if (const auto known = embedded.numbers.find(path); known != embedded.numbers.end())
        return {known->second == 0 ? Embedding::Form::LeftOut : Embedding::Form::Again, {}, known->second};

    const bool isWritten = page.mode() == Markup::Mode::Write;
    const StreamPtr stream = findInBook(document, path);
    // A picture that would have to be fetched is not while the page is measured.
    if (!stream || (!isWritten && stream->isRemote()) || !stream->ensureOpen())
        return {};
    std::int64_t size = encodedSize(stream->len());
    if (size > budgetLeft(embedded))
        return leaveOut(embedded, path, "which has no room for it");
    Embedding embedding{Embedding::Form::First};
    if (isWritten) {
        const auto bytes = stream->readAll(decodedSize(budgetLeft(embedded)));
        if (!bytes)
            return stream->isRemote() ? Embedding{} : leaveOut(embedded, path, "which has no room for it");
        if (isPastPixelBudget(*bytes))
            return leaveOut(embedded, path, "since it has too many pixels to show");
        // The result goes into an attribute as it is, and the manifest is the book's.
        embedding.uri = "data:" + xmlEscaped(mediaType.empty() ? mediaTypeOf(document, path) : mediaType) + ";base64," +
                        base64Encode(*bytes);
        size = std::ssize(embedding.uri);
    }
    embedded.bytes += size;
    embedding.number = ++embedded.carried;
    embedded.numbers.emplace(path, embedding.number);
    return embedding;
}

/// The attribute `name` with the file, unless it was left out.
void writeEmbedding(Markup& page, std::string_view name, const Embedding& embedding, std::int64_t size) {
    switch (embedding.form) {
    case Embedding::Form::Missing:
        page.attribute(name, "");
        break;
    case Embedding::Form::Again:
        page.attribute(name, "").attribute("data-picture-of", std::to_string(embedding.number));
        break;
    case Embedding::Form::First:
        page << " " << name << "=\"";
        if (page.mode() == Markup::Mode::Write)
            page << embedding.uri;
        else
            page.count(size);
        page << "\"";
        page.attribute("data-picture", std::to_string(embedding.number));
        break;
    case Embedding::Form::LeftOut:
        break;
    }
}

/// In the place of a picture, a text that the reader sees and a screen reader reads as it reads the page.
void writeLeftOutPicture(Markup& page, std::string_view description) {
    page << R"(<span class="ust_leftOutPicture">)"
         << "Picture too large to show";
    if (!description.empty())
        page << ": " << Escaped{description};
    page << "</span>";
}

} // namespace

bool applyFragments(std::string_view tag, const Text& text, Markup& page, bool markWords) {
    return applyFragments(tag, text, page, markWords, nullptr, nullptr);
}

bool applyFragments(std::string_view tag, const Text& text, Markup& page, bool markWords, const TextFragment* from,
                    const TextFragment* to) {
    FragmentWriter writer(tag, text, page, markWords);
    bool hasFragments = false;
    bool isBefore = from != nullptr;
    bool atEnd = true;
    text.forEachChild<TextFragment>([&](TextFragment& outermost) {
        if (&outermost == to)
            return atEnd = false;
        if (isBefore && &outermost != from)
            return true;
        isBefore = false;
        hasFragments = true;
        if (!writer.isMeasured()) {
            outermost.traverse<TextFragment>([&](const TextFragment& fragment) { writer.write(fragment); });
            return true;
        }
        // Measuring divides the whole book into pages as it opens, so it counts what waits rather than making it.
        outermost.traverseMade<TextFragment>([&](const TextFragment& fragment) {
            writer.write(fragment);
            if (const DeferredPieces* waiting = Document::waitingPieces(fragment))
                writer.countWaiting(fragment, waiting->counts());
        });
        return true;
    });
    writer.finish(atEnd ? nullptr : to);
    return hasFragments;
}

bool writeEmbedded(Markup& page, Document& document, std::string_view name, const std::string& path,
                   std::string_view mediaType) {
    const std::size_t before = page.embedded().bytes;
    const Embedding embedding = embed(page, document, path, mediaType);
    writeEmbedding(page, name, embedding, page.embedded().bytes - before);
    return embedding.form != Embedding::Form::LeftOut;
}

bool writePicture(Markup& page, Document& document, std::string_view name, const std::string& referrer,
                  const std::string& address) {
    if (address.starts_with("data:image/") || address.empty()) {
        if (isPastPixelBudget(inlinePicture(address)))
            return false;
        page.attribute(name, address);
        return true;
    }
    return writeEmbedded(page, document, name, resolveRelativePath(referrer, address));
}

void writeImage(Markup& page, Document& document, std::optional<std::string_view> description, const std::string& path,
                std::string_view mediaType, std::string_view end) {
    const std::size_t before = page.embedded().bytes;
    const Embedding embedding = embed(page, document, path, mediaType);
    if (embedding.form == Embedding::Form::LeftOut) {
        writeLeftOutPicture(page, description.value_or(""));
        return;
    }
    page << "<img";
    if (description)
        page.attribute("alt", *description);
    writeEmbedding(page, "src", embedding, page.embedded().bytes - before);
    page << end;
}

void writeImageAt(Markup& page, Document& document, std::optional<std::string_view> description,
                  const std::string& referrer, const std::string& address, std::string_view end) {
    if (!address.starts_with("data:image/") && !address.empty()) {
        writeImage(page, document, description, resolveRelativePath(referrer, address), {}, end);
    } else if (isPastPixelBudget(inlinePicture(address))) {
        writeLeftOutPicture(page, description.value_or(""));
    } else {
        page << "<img";
        if (description)
            page.attribute("alt", *description);
        page.attribute("src", address);
        page << end;
    }
}

void writeWhereLinkLeads(Markup& page, const Document& document, const SyncItem& target) {
    constexpr std::size_t mostWords = 8;
    const auto hasWords = [](const Text& text) { return !isBlank(text.content); };
    const Text* text = target.as<Text>();
    if (!text || !hasWords(*text))
        text = target.findFirst<Text>(hasWords);
    std::string words;
    if (const Heading* heading = text ? document.headingOf(*text) : nullptr;
        heading && heading->item == text && !isBlank(heading->label)) {
        words = trimmed(heading->label);
    } else if (text) {
        TextFragment* word = text->firstWord();
        TextFragment* sentence = word ? word->enclosing(TextFragment::Types::Sentence) : nullptr;
        words = sentence ? wordsOfPieces(wholeSentence(*sentence)) : text->content;
        normalizeWhitespace(words, true);
        std::size_t end = 0;
        for (std::size_t count = 0; count < mostWords && end != std::string::npos; ++count)
            end = words.find(' ', count == 0 ? 0 : end + 1);
        if (end != std::string::npos)
            words = words.substr(0, end) + "\u2026";
    }
    page.attribute("data-leads-to", words);
}

void writeLinkAddress(Markup& page, std::string_view address) {
    page.attribute("href", isBlank(address) ? "#" : address);
}

std::string makeDirAttribute(const Text& text) {
    const std::string* direction = text.attributes.getAttribute("dir");
    return direction ? " dir=\"" + xmlEscaped(*direction) + "\" " : "";
}

std::string makeAttributeText(const Text& text, const AttributeValueOnPage& onPage) {
    Markup attributes;
    writeAttributes(attributes, text.element, text.attributes, " ", {}, onPage);
    return attributes.take();
}

void writeSpokenWords(Markup& page, const Text* text, std::string_view withoutText, bool markWords) {
    // A paragraph would end the paragraph that holds the picture: the words after it would stand in none.
    page << R"(<span class="alttext">)";
    if (text)
        applyFragments("span", *text, page, markWords);
    else
        page << Escaped{withoutText};
    page << "</span>";
}

} // namespace ust
