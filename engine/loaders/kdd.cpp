#include "loaders/kdd.h"

#include "foundation/paths.h"
#include "foundation/text.h"
#include "loaders/book_archive.h"
#include "loaders/plain_text.h"

#include <set>

namespace ust {
namespace {

constexpr char informationFile[] = "kddinfo.txt";
constexpr char annotationFile[] = "anotace.txt";
constexpr char contentsFile[] = "obsah.txt";

struct Chapter {
    std::string file;
    std::string title;
};

/// A line holds the file's name up to its dot, six or more spaces, and the title.
Chapter parseContentsLine(std::string_view line) {
    line = trimmed(line);
    const std::size_t gap = line.rfind("      ");
    if (gap == std::string_view::npos)
        return {};
    Chapter chapter{std::string(line.substr(0, gap)), std::string(line.substr(gap))};
    normalizeWhitespace(chapter.file, true);
    normalizeWhitespace(chapter.title, true);
    chapter.file += "txt";
    return chapter;
}

/// A list that names any file that is not there is not trusted at all.
std::vector<Chapter> readContents(const ZipArchive& archive, const std::set<std::string>& names) {
    const std::string text = names.contains(contentsFile) ? readPlainText(archive.openEntry(contentsFile)) : "";
    std::vector<Chapter> chapters;
    for (const std::string_view line : tokenize(trimmed(text), "\n")) {
        chapters.push_back(parseContentsLine(line));
        if (!names.contains(chapters.back().file))
            return {};
    }
    return chapters;
}

std::vector<Chapter> listChapters(const ZipArchive& archive, const std::set<std::string>& names) {
    std::vector<Chapter> chapters = readContents(archive, names);
    std::erase_if(chapters, [](const Chapter& chapter) {
        return isOneOf(chapter.file, {informationFile, annotationFile});
    });
    std::set<std::string> taken{informationFile, annotationFile, contentsFile};
    for (const Chapter& chapter : chapters)
        taken.insert(chapter.file);
    for (const std::string& name : names) {
        if (hasFileExtension(name, ".txt") && !taken.contains(name))
            chapters.push_back({name, getFileBaseName(name).empty() ? name : getFileBaseName(name)});
    }
    return chapters;
}

Section* addFile(Document& document, const ZipArchive& archive, const std::string& file) {
    const std::string text = readPlainText(archive.openEntry(file));
    return text.empty() ? nullptr : &buildPlainTextSection(document, file, text);
}

void addTitle(Document& document, const Section& section, const std::string& title) {
    Text& paragraph = makePlainParagraph(document, section, title);
    // Before the first group of lines, which may wait to be made.
    section.mainSeq->firstChild()->insertBefore(paragraph);
    const std::string id = section.id + '#';
    document.headings.emplace_back(id, Heading::Kind::Normal, 1, id + paragraph.id(), title).pointAt(paragraph);
    document.pages.emplace_back(id, id + paragraph.id(), std::to_string(document.pages.size() + 1)).pointAt(paragraph);
}

} // namespace

DocumentPtr loadKddDocument(const std::string& path) {
    const auto book = openBookArchive(path);
    if (!book)
        return nullptr;
    const ZipArchive& archive = book->archive();
    const std::set<std::string> names(archive.fileNames().begin(), archive.fileNames().end());

    auto document = std::make_shared<Document>(Format::PlainText);
    for (const char* file : {informationFile, annotationFile}) {
        if (names.contains(file))
            addFile(*document, archive, file);
    }
    for (const Chapter& chapter : listChapters(archive, names)) {
        if (const Section* section = addFile(*document, archive, chapter.file))
            addTitle(*document, *section, chapter.title);
    }
    if (document->sections.empty())
        return nullptr;
    finishPlainTextDocument(*document);
    return document;
}

} // namespace ust
