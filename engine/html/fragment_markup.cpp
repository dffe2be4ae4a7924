#include "html/fragment_markup.h"

#include "foundation/identifiers.h"
#include "foundation/log.h"
#include "foundation/paths.h"
#include "foundation/text.h"
#include "html/safe_markup.h"

#include <utility>

namespace ust {
namespace {

class FragmentWriter {
public:
    FragmentWriter(std::string_view tag, const Text& text, Markup& page, bool markWords)
        : tag_(tag), content_(text.content), page_(page), markWords_(markWords) {}

    void write(const TextFragment& fragment) {
        switch (fragment.type) {
        case TextFragment::Types::Paragraph:
            closeSentence("</span>");
            closeParagraph();
            open(tag_, fragment, "paragraph");
            paragraphIsOpen_ = true;
            break;
        case TextFragment::Types::Sentence:
            closeSentence("</span>\n");
            open("span", fragment, "sentence");
            if (!markWords_)
                page_ << textOf(fragment);
            sentenceIsOpen_ = true;
            break;
        case TextFragment::Types::Word:
            if (markWords_)
                open("span", fragment, "word") << textOf(fragment) << "</span>";
            break;
        case TextFragment::Types::Separator:
            if (markWords_)
                page_ << textOf(fragment);
            break;
        }
    }

    void finish() {
        closeSentence("</span>\n");
        closeParagraph();
    }

private:
    Escaped textOf(const TextFragment& fragment) const { return {content_.substr(fragment.offset, fragment.length)}; }

    [[gnu::always_inline]] Markup& open(std::string_view tag, const TextFragment& fragment,
                                        std::string_view className) {
        const auto id = fragment.serialDigits();
        return page_.append("<", tag, " id=\"", std::string_view(id.data(), id.size()), "\" class=\"", className,
                            "\">");
    }

    void closeSentence(std::string_view endTag) {
        if (std::exchange(sentenceIsOpen_, false))
            page_ << endTag;
    }

    void closeParagraph() {
        if (std::exchange(paragraphIsOpen_, false))
            page_ << "</" << tag_ << ">";
    }

    std::string_view tag_;
    std::string_view content_;
    Markup& page_;
    bool markWords_;
    bool sentenceIsOpen_ = false;
    bool paragraphIsOpen_ = false;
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

std::size_t dataUriSize(Document& document, const std::string& path) {
    const StreamPtr stream = findInBook(document, path);
    if (!stream || stream->isRemote() || !stream->ensureOpen())
        return 0;
    return encodedSize(stream->len());
}

/// The bytes of the page's budget that are left.
std::int64_t budgetLeft(const Markup::Embedded& embedded) {
    return static_cast<std::int64_t>(Markup::Embedded::budget) - static_cast<std::int64_t>(embedded.bytes);
}

} // namespace

bool applyFragments(std::string_view tag, const Text& text, Markup& page, bool markWords) {
    FragmentWriter writer(tag, text, page, markWords);
    bool hasFragments = false;
    text.forEachChild<TextFragment>([&](TextFragment& outermost) {
        hasFragments = true;
        outermost.traverse<TextFragment>([&](const TextFragment& fragment) { writer.write(fragment); });
    });
    writer.finish();
    return hasFragments;
}

std::string makeDataUri(Document& document, const std::string& path, std::string_view mediaType, std::int64_t limit) {
    const StreamPtr stream = findInBook(document, path);
    if (!stream || !stream->ensureOpen() || stream->len() > limit)
        return {};
    const auto bytes = stream->readAll(limit);
    if (!bytes)
        return {};
    // The result goes into an attribute as it is, and the manifest is the book's.
    return "data:" + xmlEscaped(mediaType.empty() ? mediaTypeOf(document, path) : mediaType) + ";base64," +
           base64Encode(*bytes);
}

bool writeEmbedded(Markup& page, Document& document, std::string_view name, const std::string& path,
                   std::string_view mediaType) {
    if (page.mode() == Markup::Mode::Discard)
        return true;
    Markup::Embedded& embedded = page.embedded();
    if (const auto known = embedded.numbers.find(path); known != embedded.numbers.end()) {
        if (known->second == 0)
            return false;
        page << " " << name << "=\"\"";
        page.attribute("data-picture-of", std::to_string(known->second));
        return true;
    }
    std::string uri;
    std::int64_t size = 0;
    if (page.mode() == Markup::Mode::Write) {
        uri = makeDataUri(document, path, mediaType, decodedSize(budgetLeft(embedded)));
        size = std::ssize(uri);
    } else {
        size = dataUriSize(document, path);
    }
    // A file that could not be read at all is no picture, and it costs nothing.
    // While measuring, `size` is already that file's size.
    const bool isReadable = size > 0 || (page.mode() == Markup::Mode::Write && dataUriSize(document, path) > 0);
    if (isReadable && (size == 0 || size > budgetLeft(embedded))) {
        ustLog(LogLevel::Warning, "writeEmbedded", "Left out of the page, which has no room for it: %s", path.c_str());
        embedded.numbers.emplace(path, 0);
        return false;
    }
    page << " " << name << "=\"";
    if (page.mode() == Markup::Mode::Write)
        page << uri;
    else
        page.count(size);
    page << "\"";
    if (size > 0) {
        embedded.bytes += size;
        embedded.numbers.emplace(path, ++embedded.carried);
        page.attribute("data-picture", std::to_string(embedded.carried));
    }
    return true;
}

bool writePicture(Markup& page, Document& document, std::string_view name, const std::string& referrer,
                  const std::string& address) {
    if (address.starts_with("data:image/") || address.empty()) {
        page.attribute(name, address);
        return true;
    }
    return writeEmbedded(page, document, name, resolveRelativePath(referrer, address));
}

std::string makeDirAttribute(const Text& text) {
    const std::string* direction = text.attributes.getAttribute("dir");
    return direction ? " dir=\"" + xmlEscaped(*direction) + "\" " : "";
}

std::string makeAttributeText(const Text& text) {
    Markup attributes;
    writeAttributes(attributes, text.element, text.attributes, " ");
    return attributes.take();
}

} // namespace ust
