#include "foundation/resource_manager.h"

#include "foundation/identifiers.h"
#include "foundation/paths.h"

namespace ust {

void ResourceManager::addLoader(std::shared_ptr<ResourceLoader> loader) {
    const std::lock_guard lock(mutex_);
    loaders_.push_back(std::move(loader));
}

void ResourceManager::removeLoader(const ResourceLoader& loader) {
    const std::lock_guard lock(mutex_);
    std::erase_if(loaders_, [&](const auto& added) { return added.get() == &loader; });
}

StreamPtr ResourceManager::loadResource(const std::string& name, const std::string& mediaType) {
    if (name.empty())
        return nullptr;
    std::unique_lock lock(mutex_);
    const auto loaders = loaders_;
    lock.unlock();
    for (const auto& loader : loaders) {
        if (StreamPtr stream = loader->loadResource(name, mediaType))
            return stream;
    }
    StreamPtr stream = documentLoader ? documentLoader->loadResource(name, mediaType) : nullptr;
    return stream ? stream : loadFileResource(name);
}

StreamPtr ResourceManager::loadResourceGUID(const std::string& guid, const std::string& mediaType) {
    return loadResource(getUri(guid).value_or(""), mediaType);
}

std::string ResourceManager::makeUriGUID(const std::string& uri) {
    std::string guid = generateUuid();
    std::string decoded = urlDecode(uri);
    const std::lock_guard lock(mutex_);
    uriByGuid_.emplace(guid, uri);
    guidByUri_.emplace(std::move(decoded), guid);
    return guid;
}

std::optional<std::string> ResourceManager::getUri(const std::string& guid) const {
    const std::lock_guard lock(mutex_);
    const auto found = uriByGuid_.find(guid);
    return found == uriByGuid_.end() ? std::nullopt : std::optional(found->second);
}

std::string ResourceManager::getUri(const std::string& guid, const std::string& path) const {
    const auto uri = getUri(guid);
    return uri ? resolveRelativePath(*uri, path) : path;
}

std::optional<std::string> ResourceManager::getGuid(const std::string& uri) const {
    const std::string decoded = urlDecode(uri);
    const std::lock_guard lock(mutex_);
    const auto found = guidByUri_.find(decoded);
    return found == guidByUri_.end() ? std::nullopt : std::optional(found->second);
}

} // namespace ust
