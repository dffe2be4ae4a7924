#include "foundation/resource_loaders.h"

#include "foundation/block_memory_stream.h"
#include "foundation/bufferedstream.h"
#include "foundation/file_system.h"
#include "foundation/paths.h"
#include "foundation/text.h"

namespace ust {

void FilesystemResourceLoader::setRelPath(std::string path) {
    root_ = relPath_ = ensureTrailingSlash(path.empty() ? "." : std::move(path));
}

StreamPtr FilesystemResourceLoader::loadResource(const std::string& name, const std::string&) {
    if (relPath_.empty())
        return nullptr;
    std::string path = relPath_ + urlDecode(name);
    if (!fileExists(path))
        path = findIgnoringCase(path);
    return isInsideFolder(path, root_) ? std::make_shared<filestream>(path) : nullptr;
}

std::string FilesystemResourceLoader::findIgnoringCase(const std::string& path) {
    const std::string folder = getParentDirectory(path);
    const std::lock_guard lock(mutex_);
    const auto [listing, isNew] = listings_.try_emplace(folder);
    if (isNew && isInsideFolder(folder, root_)) {
        for (const std::string& name : listFiles(folder))
            listing->second.try_emplace(toLower(name), name);
    }
    const auto found = listing->second.find(toLower(getFileName(path)));
    return found == listing->second.end() ? "" : folder + found->second;
}

StreamPtr EpubResourceLoader::loadResource(const std::string& name, const std::string& mediaType) {
    if (!archive_.isOpen())
        return nullptr;
    StreamPtr entry = archive_.openEntry(baseFolder + urlDecode(name));
    return mediaType == "audio/mpeg" ? std::make_shared<blockMemoryStream>(entry) : entry;
}

StreamPtr HTTPResourceLoader::loadResource(const std::string& name, const std::string&) {
    constexpr std::size_t bufferSize = 16384;
    StreamPtr body = httpGet(baseUrl_ + name, headers_);
    return body ? std::make_shared<bufferedstream>(std::move(body), bufferSize) : nullptr;
}

} // namespace ust
