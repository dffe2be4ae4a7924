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
    Seq* group = &document.items.makeChild<Seq>(mainSeq);
    int count = 0;
    for (std::size_t start = 0; start <= text.size();) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        const std::string_view line = text.substr(start, end - start);
        start = end + 1;
        // A blank line only parts the paragraphs around it, and has nothing to read: a text of ten million of them
        // would otherwise be ten million paragraphs.
        if (isBlank(line))
            continue;
        // The line break before a paragraph stays with it, as a space.
        group->addChild(makePlainParagraph(document, section, std::string(count == 0 ? "" : " ") += line));
        if (++count % paragraphsPerGroup == 0)
            group = &document.items.makeChild<Seq>(mainSeq);
    }
    // A text of nothing but blank lines still opens, as one empty paragraph.
    if (count == 0)
        group->addChild(makePlainParagraph(document, section, {}));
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
