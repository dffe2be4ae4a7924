/// Finds a book's files, and gives them opaque ids that pages can use in place of paths. Its document owns it. It is
/// set up while the book loads; after that any thread may use it.
#pragma once

#include "foundation/resource_loaders.h"

#include <unordered_map>

namespace ust {

class ResourceManager {
public:
    /// Added loaders are asked first, in the order of their adding; then the document's; then the book's folder.
    void addLoader(std::shared_ptr<ResourceLoader> loader);
    void removeLoader(const ResourceLoader& loader);
    std::shared_ptr<ResourceLoader> documentLoader;
    FilesystemResourceLoader filesystemLoader;

    void setRelPath(std::string path) { filesystemLoader.setRelPath(std::move(path)); }
    const std::string& getRelPath() const { return filesystemLoader.relPath(); }

    /// Not yet opened; null when nobody has it.
    StreamPtr loadResource(const std::string& name, const std::string& mediaType = {});
    StreamPtr loadFileResource(const std::string& name) { return filesystemLoader.loadResource(name, {}); }
    StreamPtr loadResourceGUID(const std::string& guid, const std::string& mediaType = {});

    /// A new GUID, also for a name that already has one.
    std::string makeUriGUID(const std::string& uri);
    std::optional<std::string> getUri(const std::string& guid) const;
    /// `path` as seen from the resource of this GUID; unchanged for an unknown GUID.
    std::string getUri(const std::string& guid, const std::string& path) const;
    /// A GUID of the name, which is percent-decoded first.
    std::optional<std::string> getGuid(const std::string& uri) const;

private:
    mutable std::mutex mutex_;
    std::vector<std::shared_ptr<ResourceLoader>> loaders_;
    std::unordered_map<std::string, std::string> uriByGuid_;
    std::unordered_map<std::string, std::string> guidByUri_;
};

} // namespace ust
