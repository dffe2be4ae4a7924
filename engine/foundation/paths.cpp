#include "foundation/paths.h"

#include "foundation/text.h"

#include <vector>

namespace ust {

std::string translatePath(std::string_view path) {
    std::vector<std::string_view> kept;
    const std::vector<std::string_view> segments = tokenize(path, "/");
    bool endsInFolder = false;
    for (const std::string_view segment : segments) {
        const bool isRoot = kept.size() == 1 && kept.front().empty();
        endsInFolder = true;
        if (segment == ".." && !kept.empty() && kept.back() == ".")
            kept.back() = segment;
        else if (segment == ".." && !kept.empty() && kept.back() != ".." && !isRoot)
            kept.pop_back();
        else if (segment != "." || segment.data() == path.data()) {
            kept.push_back(segment);
            endsInFolder = false;
        }
    }
    std::string translated;
    for (const std::string_view segment : kept)
        (translated += segment) += '/';
    if (!endsInFolder)
        translated.pop_back();
    return translated;
}

std::string resolveRelativePath(std::string_view base, std::string_view relative) {
    // A network-path reference names another host, which no book holds.
    if (relative.starts_with("//"))
        return std::string(relative);
    const std::string joined =
        relative.starts_with('/') ? std::string(relative.substr(1)) : getParentDirectory(base) += relative;
    const bool fromRoot = joined.starts_with('/');
    std::vector<std::string_view> kept;
    const std::vector<std::string_view> segments = tokenize(std::string_view(joined).substr(fromRoot), "/");
    bool endsInFolder = false;
    for (const std::string_view segment : segments) {
        endsInFolder = segment == "." || segment == "..";
        if (segment == ".." && !kept.empty())
            kept.pop_back();
        else if (!endsInFolder)
            kept.push_back(segment);
    }
    std::string path = fromRoot ? "/" : "";
    for (const std::string_view segment : kept)
        (path += segment) += '/';
    if (!kept.empty() && !endsInFolder)
        path.pop_back();
    return path;
}

std::string getParentDirectory(std::string_view path) {
    return std::string(path.substr(0, path.rfind('/') + 1));
}

std::string getFileName(std::string_view path) {
    return std::string(path.substr(path.rfind('/') + 1));
}

std::string getFileBaseName(std::string_view path) {
    const std::string name = getFileName(path);
    const std::size_t dot = name.rfind('.');
    return dot == std::string::npos ? "" : name.substr(0, dot);
}

std::string getFileExtension(std::string_view path) {
    const std::size_t dot = path.rfind('.');
    return dot == std::string_view::npos ? "" : std::string(path.substr(dot));
}

bool hasFileExtension(std::string_view path, std::string_view extension) {
    return equalsIgnoringCase(getFileExtension(path), extension);
}

std::string getMediaTypeFromExtension(std::string_view path) {
    constexpr std::pair<std::string_view, const char*> mediaTypes[] = {
        {".txt", "text/plain"},        {".mp3", "audio/mpeg"}, {".wav", "audio/wav"},  {".html", "text/html"},
        {".smil", "application/smil"}, {".png", "image/png"},  {".jpg", "image/jpeg"}, {".jpeg", "image/jpeg"},
        {".svg", "image/svg"},         {".gif", "image/gif"},  {".bmp", "image/bmp"},
    };
    for (const auto& [extension, mediaType] : mediaTypes) {
        if (path.ends_with(extension))
            return mediaType;
    }
    return {};
}

std::string ensureTrailingSlash(std::string path) {
    if (!path.ends_with('/'))
        path += '/';
    return path;
}

Link splitLink(std::string_view link) {
    const std::size_t hash = link.find('#');
    if (hash == std::string_view::npos)
        return {std::string(link), {}};
    return {std::string(link.substr(0, hash)), std::string(link.substr(hash + 1))};
}

} // namespace ust
