#include "loaders/plain_text.h"

#include "foundation/filestream.h"
#include "foundation/text.h"
#include "foundation/utf8.h"
#include "loaders/book_archive.h"

namespace ust {

DocumentPtr loadPlainTextUTF8Document(const std::string& path) {
    return loadPlainTextUTF8StreamDocument(std::make_shared<filestream>(path), path);
}

DocumentPtr loadPlainTextUTF8StreamDocument(const StreamPtr& stream, const std::string& name) {
    const std::string text = readPlainText(stream);
    if (text.empty())
        return nullptr;
    auto document = std::make_shared<Document>(Format::PlainText);
    document->manifest.append({.id = "mainDocument", .href = name, .mediaType = "plain/text"});
    buildPlainTextSection(*document, name, text);
    finishPlainTextDocument(*document);
    return document;
}

DocumentPtr loadPlainTextZip(const std::string& path) {
    const auto book = openBookArchive(path);
    if (!book)
        return nullptr;
    const std::string name = firstEntryWithExtension(book->archive(), ".txt");
    return loadPlainTextUTF8StreamDocument(book->archive().openEntry(name), name);
}

std::string readPlainText(const StreamPtr& stream) {
    std::string text = textToUtf8(readWhole(stream).value_or(""));
    // A zero would end the text early for every host.
    std::ranges::replace(text, '\0', ' ');
    return text;
}

Section& buildPlainTextSection(Document& document, const std::string& name, std::string_view text) {
    constexpr int paragraphsPerGroup = 151;
    const ManifestItem* item = document.manifest.findByHref(name);
    Section& section = document.addSection(
        name, item ? item : &document.manifest.append({.id = name, .href = name, .mediaType = "plain/text"}));
    Seq& mainSeq = document.makeMainSeq(section);
    int count = 0;
    for (std::size_t start = 0; start < text.size();) {
        // The group's stretch ends with its last line that is not blank.
        const std::size_t groupStart = start;
        std::size_t groupEnd = start;
        for (int lines = 0; lines < paragraphsPerGroup && start < text.size();) {
            const std::size_t end = std::min(text.find('\n', start), text.size());
            if (!isBlank(text.substr(start, end - start))) {
                ++lines;
                groupEnd = end;
            }
            start = end + 1;
        }
        if (groupEnd == groupStart)
            break;
        const std::string_view lines = text.substr(groupStart, groupEnd - groupStart);
        Seq& group = document.items.makeChild<Seq>(mainSeq);
        const bool first = count == 0;
        // Lines wait to be made until they are reached, unless one is long enough to wait on its own.
        if (const auto counts = document.countLines(lines, first)) {
            document.deferTexts(section, group, document.keepText(std::string(lines)), first, *counts);
            count += static_cast<int>(counts->texts);
            continue;
        }
        DeferredTexts::forEachLine(lines, first, [&](std::string_view line, bool firstLine) {
            // The line break before a paragraph stays with it, as a space.
            group.addChild(makePlainParagraph(document, section, std::string(firstLine ? "" : " ") += line));
            ++count;
        });
    }
    // A text of nothing but blank lines still opens, as one empty paragraph.
    if (count == 0)
        document.items.makeChild<Seq>(mainSeq).addChild(makePlainParagraph(document, section, {}));
    return section;
}

Text& makePlainParagraph(Document& document, const Section& section, std::string content) {
    auto& paragraph = document.items.make<Text>();
    paragraph.manifestItem = section.manifestItem;
    paragraph.setSrcFragmentToId();
    paragraph.content = std::move(content);
    document.syncIndex.set(section.id, paragraph.srcFragment(), paragraph);
    return paragraph;
}

void finishPlainTextDocument(Document& document) {
    document.type = DocumentType::TextOnly;
    document.detectFragments(true, true);
    document.calcTotals();
    document.syncHeadingsList();
    document.syncPageList();
}

} // namespace ust
