#include "loaders/book_archive.h"

#include "foundation/filestream.h"
#include "foundation/load_error.h"
#include "foundation/log.h"
#include "foundation/paths.h"
#include "foundation/text.h"

namespace ust {

std::shared_ptr<EpubResourceLoader> openBookArchive(const std::string& path) {
    auto archive = std::make_shared<EpubResourceLoader>(std::make_shared<filestream>(path));
    if (archive->isOpen())
        return archive;
    ustLog(LogLevel::Error, "openBookArchive", "Could not open stream for file: %s", path.c_str());
    setLoadError(archive->isDamaged() ? LoadError::Damaged : LoadError::Unreadable);
    return nullptr;
}

std::string firstEntryWithExtension(const ZipArchive& archive, std::string_view extension) {
    const auto found = std::ranges::find_if(archive.fileNames(),
                                            [&](const std::string& name) { return hasFileExtension(name, extension); });
    return found == archive.fileNames().end() ? "" : *found;
}

bool isNccFile(std::string_view path) {
    return isOneOf(toLower(getFileName(path)), {"ncc.htm", "ncc.html"});
}

} // namespace ust
