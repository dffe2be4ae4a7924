#include "office/pdf_loader.h"

#include "foundation/filestream.h"
#include "foundation/load_error.h"
#include "foundation/log.h"
#include "foundation/paths.h"
#include "foundation/utf8.h"
#include "foundation/zip_archive.h"
#include "loaders/custom_document.h"
#include "office/pdf_cut_words.h"

#include <algorithm>
#include <lq/book_file.h>
#include <unistd.h>
#include <utility>

namespace ust {
namespace {

using platform::PdfFile;
using platform::PdfOutlineEntry;

struct HostChoices {
    std::mutex mutex;
    PdfSettings settings;
    std::string password;
};

HostChoices& hostChoices() {
    static HostChoices choices;
    return choices;
}

LoadError loadErrorFor(PdfFile::Failure failure) {
    switch (failure) {
    case PdfFile::Failure::NeedsPassword:
        return LoadError::PdfNeedsPassword;
    case PdfFile::Failure::UnknownSecurity:
        return LoadError::Locked;
    case PdfFile::Failure::Unreadable:
        break;
    }
    return LoadError::Damaged;
}

/// A PDF file ends with a marker, which readers look for in its last kilobyte. Without it the file was cut short, as
/// a broken download is.
constexpr std::size_t endLength = 1024;

bool endsWhole(std::string_view contents) {
    return contents.substr(contents.size() - std::min(contents.size(), endLength)).find("%%EOF") !=
           std::string_view::npos;
}

bool endsWhole(const lq::BookFile& file) {
    std::string tail(static_cast<std::size_t>(std::min<std::uintmax_t>(file.size(), endLength)), '\0');
    const auto read =
        ::pread(file.descriptor(), tail.data(), tail.size(), static_cast<off_t>(file.size() - tail.size()));
    return read == std::ssize(tail) && endsWhole(std::string_view(tail));
}

struct OpenedPdf {
    PdfFile file;
    bool whole;
};

/// A ".zip" archive stands for the first PDF file in it.
std::variant<OpenedPdf, LoadError> openPdf(const std::string& path, const std::string& password) {
    std::variant<PdfFile, PdfFile::Failure> opened = PdfFile::Failure::Unreadable;
    bool whole = true;
    if (!hasFileExtension(path, ".zip")) {
        // Opened as every file of a book is, and read from what was opened.
        const lq::BookFile file = lq::BookFile::open(path);
        if (!file.isOpen()) {
            logUnopened(path, file);
            return LoadError::Unreadable;
        }
        opened = PdfFile::open(file, password);
        whole = endsWhole(file);
    } else {
        ZipArchive archive(std::make_shared<filestream>(path));
        const auto& entries = archive.getFileList();
        const auto entry =
            std::ranges::find_if(entries, [](const auto& name) { return hasFileExtension(name, ".pdf"); });
        auto contents = entry == entries.end() ? std::nullopt : readWhole(archive.openEntry(*entry));
        if (!contents)
            return LoadError::Unreadable;
        whole = endsWhole(std::string_view(*contents));
        opened = PdfFile::openContents(std::move(*contents), password);
    }
    if (auto* failure = std::get_if<PdfFile::Failure>(&opened))
        return loadErrorFor(*failure);
    return OpenedPdf{std::move(std::get<PdfFile>(opened)), whole};
}

/// A page that cannot be read is left out, and the book is told as damaged. Poppler loses track of the pages after a
/// broken one, so only their number is known, not which they were. A file that has lost its end, or whose table of
/// objects Poppler had to rebuild, is told as damaged too: the pages that can be read open, but what came after the
/// damage, such as the outline, may be lost.
std::vector<PdfPage> readPages(const PdfFile& file, bool whole) {
    PdfPageBuilder builder;
    platform::PdfPageReader reader(file);
    const int count = file.pageCount();
    for (int index = 0; index < count; ++index) {
        if (auto text = reader.read(index))
            builder.add(index, std::move(*text));
    }
    std::vector<PdfPage> pages = builder.finish();
    const auto failed = count - std::ssize(pages);
    if (pages.empty())
        return pages;
    if (failed > 0)
        reportDamagedPart(std::to_string(failed) + " of its " + std::to_string(count) + " pages", LoadError::Damaged);
    if (!whole)
        reportDamagedPart("its end, which is cut off", LoadError::Damaged);
    else if (file.rebuilt())
        reportDamagedPart("its table of objects, which was rebuilt", LoadError::Damaged);
    return pages;
}

/// By the index of their page in the file. A file without an outline is headed by the first line of its first page,
/// which stands for the whole of it, or by the page's label where the page shows no text.
std::multimap<int, PdfOutlineEntry> getHeadings(const PdfFile& file, const PdfPage& firstPage) {
    std::multimap<int, PdfOutlineEntry> headings;
    for (const PdfOutlineEntry& entry : file.outline())
        headings.emplace(entry.pageIndex, entry);
    if (headings.empty())
        headings.emplace(firstPage.index,
                         PdfOutlineEntry{firstPage.boxes.empty() ? "Page " + firstPage.label : firstPage.boxes[0].text,
                                         0, firstPage.index});
    return headings;
}

/// Finds the words where pages begin within a text, in their order, gathering them once for all its pages and counting
/// its characters once.
class WordsOfText {
public:
    /// The first word of the text from the start of that box on, or null.
    TextFragment* from(Text& text, const PdfBox& box) {
        if (&text != text_ || box.paragraphOffset < characters_) {
            text_ = &text;
            characters_ = 0;
            bytes_ = 0;
            words_.clear();
            text.traverse<TextFragment>([&](TextFragment& fragment) {
                if (fragment.type == TextFragment::Types::Word)
                    words_.push_back(&fragment);
            });
        }
        bytes_ += utf8_characterPositionToBytePosition(std::string_view(text.content).substr(bytes_),
                                                       box.paragraphOffset - characters_);
        characters_ = box.paragraphOffset;
        const auto word = std::ranges::lower_bound(words_, bytes_, {}, &TextFragment::offset);
        return word == words_.end() ? nullptr : *word;
    }

private:
    const Text* text_ = nullptr;
    std::size_t characters_ = 0;
    std::size_t bytes_ = 0;
    std::vector<TextFragment*> words_;
};

/// Also notes in each paragraph the text that was made for it. A paragraph's text is made on the page that it begins
/// on; each page's mark and headings stand at its first text of its own.
void buildDocument(Document& document, std::vector<PdfPage>& pages,
                   const std::multimap<int, PdfOutlineEntry>& headings) {
    using enum CustomItemType;
    CustomDocumentState state(document);
    int depth = 0;
    const auto addHeading = [&](const PdfOutlineEntry& entry) {
        const int wanted = std::min(entry.depth, ust::Heading::deepestLevel - 1);
        for (; depth != wanted; depth += depth < wanted ? 1 : -1)
            state.addItem(depth < wanted ? LevelUp : LevelDown);
        state.addItem(CustomItemType::Heading, entry.title);
    };

    std::vector<Text*> texts;
    std::vector<std::size_t> marks;
    for (std::size_t index = 0; index < pages.size(); ++index) {
        PdfPage& page = pages[index];
        state.addItem(NamedSection, PDF::sectionId(index));
        bool marked = false;
        for (PdfParagraph& paragraph : page.paragraphs) {
            if (paragraph.continued) {
                paragraph.textId = texts.at(paragraph.number)->id();
                continue;
            }
            state.addItem(Paragraph, textOf(pages, partsOf(pages, index, paragraph)));
            paragraph.textId = state.paragraph()->id();
            texts.push_back(state.paragraph());
            if (std::exchange(marked, true))
                continue;
            marks.push_back(document.pages.size());
            state.addItem(CustomItemType::Page, page.label);
            for (auto [entry, end] = headings.equal_range(page.index); entry != end; ++entry)
                addHeading(entry->second);
        }
    }
    state.finish();

    // A page that begins within a paragraph begins at its first word there.
    WordsOfText words;
    for (std::size_t index = 0; index < pages.size() && index < marks.size(); ++index) {
        if (marks[index] >= document.pages.size())
            break;
        const auto part = std::ranges::find_if(pages[index].paragraphs, &PdfParagraph::continued);
        if (part == pages[index].paragraphs.end() || part->firstBox >= part->endBox)
            continue;
        ust::Page& page = document.pages[marks[index]];
        page.start = words.from(*texts.at(part->number), pages[index].boxes[part->firstBox]);
        if (page.start)
            document.pagesWithinTexts.push_back(&page);
    }
}

} // namespace

void setPdfSettings(PdfSettings settings) {
    const std::lock_guard lock(hostChoices().mutex);
    hostChoices().settings = settings;
}

void setPdfPassword(std::string password) {
    const std::lock_guard lock(hostChoices().mutex);
    hostChoices().password = std::move(password);
}

DocumentPtr loadPdfDocument(const std::string& path) {
    std::unique_lock lock(hostChoices().mutex);
    const PdfSettings settings = hostChoices().settings;
    const std::string password = hostChoices().password;
    lock.unlock();

    auto opened = openPdf(path, password);
    if (const auto* error = std::get_if<LoadError>(&opened)) {
        ustLog(LogLevel::Error, "loadPDF", "Could not load PDF file: %s", path.c_str());
        ustLog(LogLevel::Error, "loadPDF", "Loading PDF error code: %d", static_cast<int>(*error));
        setLoadError(*error);
        return nullptr;
    }
    auto& [file, whole] = std::get<OpenedPdf>(opened);
    std::vector<PdfPage> pages = readPages(file, whole);
    joinCutWords(pages, file.language());
    if (pages.empty()) {
        ustLog(LogLevel::Error, "loadPDF", "No pages found in the PDF");
        // A file that names pages, or has lost its end, is damaged; one that is whole and names none has no content.
        setLoadError(file.pageCount() > 0 || !whole ? LoadError::Damaged : LoadError::NoContent);
        return nullptr;
    }

    const auto document = std::make_shared<PdfDocument>();
    document->type = DocumentType::TextOnly;
    document->manifest.append({.id = "mainDocument", .href = path, .mediaType = "application/pdf"});
    // What the file names as its language is the whole document's, as a book's metadata names its own.
    if (const std::string language = file.language(); !language.empty())
        document->addMeta("dc:language", language, false);
    buildDocument(*document, pages, getHeadings(file, pages.front()));
    document->pdf.emplace(std::move(file), std::move(pages), settings);
    return document;
}

} // namespace ust
