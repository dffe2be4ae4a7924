#include "loaders/content_type.h"

#include "foundation/paths.h"
#include "loaders/book_archive.h"

namespace ust {
namespace {

struct ExtensionRow {
    std::string_view extension;
    const char* asFile;
    /// Null when such an entry decides nothing.
    const char* inArchive;
};

constexpr ExtensionRow extensions[] = {
    {".docx", "application/vnd.openxmlformats-officedocument.wordprocessingml.document", "application/msword+zip"},
    {".epub", "application/epub+zip", "application/epub+zip+zip"},
    {".ebrl", "application/epub+zip", "application/epub+zip+zip"},
    {".txt", "text/plain", "text/plain+zip"},
    {".pdf", "application/pdf", "application/pdf+zip"},
    {".opf", "application/x-daisy3", "application/x-daisy3+zip"},
    {".m3u", "application/mpegurl", nullptr},
    {".xml", "application/x-daisy3-dtbook", nullptr},
    {".htm", "text/html", nullptr},
    {".html", "text/html", nullptr},
};

const char* typeByExtension(std::string_view path, const char* ExtensionRow::*column) {
    for (const ExtensionRow& row : extensions) {
        if (hasFileExtension(path, row.extension))
            return row.*column;
    }
    return nullptr;
}

/// The first entry that decides wins.
std::string typeOfArchive(const std::string& path) {
    const auto book = openBookArchive(path);
    if (!book)
        return {};
    for (const std::string& name : book->archive().fileNames()) {
        if (isNccFile(name))
            return "application/x-daisy202+zip";
        if (const char* type = typeByExtension(name, &ExtensionRow::inArchive))
            return type;
    }
    return firstEntryWithExtension(book->archive(), ".mp3").empty() ? "" : "application/mp3+zip";
}

} // namespace

std::string detectContentType(const std::string& path) {
    if (isNccFile(path))
        return "application/x-daisy202";
    if (hasFileExtension(path, ".zip"))
        return typeOfArchive(path);
    const char* type = typeByExtension(path, &ExtensionRow::asFile);
    return type ? type : "";
}

} // namespace ust
