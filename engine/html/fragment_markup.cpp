#include "html/fragment_markup.h"

#include "foundation/identifiers.h"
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

std::size_t dataUriSize(Document& document, const std::string& path) {
    constexpr std::string_view typicalStart = "data:image/png;base64,";
    const StreamPtr stream = findInBook(document, path);
    if (!stream || stream->isRemote() || !stream->ensureOpen())
        return 0;
    return typicalStart.size() + (std::max<std::int64_t>(stream->len(), 0) + 2) / 3 * 4;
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

std::string makeDataUri(Document& document, const std::string& path, std::string_view mediaType) {
    const auto bytes = readWhole(findInBook(document, path));
    if (!bytes)
        return {};
    // The result goes into an attribute as it is, and the manifest is the book's.
    return "data:" + xmlEscaped(mediaType.empty() ? mediaTypeOf(document, path) : mediaType) + ";base64," +
           base64Encode(*bytes);
}

void writeDataUri(Markup& page, Document& document, const std::string& path, std::string_view mediaType) {
    if (page.mode() == Markup::Mode::Write)
        page << makeDataUri(document, path, mediaType);
    else if (page.mode() == Markup::Mode::Measure)
        page.count(dataUriSize(document, path));
}

void writePictureUri(Markup& page, Document& document, const std::string& referrer, const std::string& address) {
    if (address.starts_with("data:image/"))
        page << Escaped{address};
    else if (!address.empty())
        writeDataUri(page, document, resolveRelativePath(referrer, address));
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
