#pragma once

#include "document/document.h"

namespace ust {

/// Turns a reference in one file of a package into the href that the manifest uses for its target, however either of
/// them spells it.
class PackageLinks {
public:
    PackageLinks(const Manifest& manifest, std::string packageFolder);

    /// A fragment is kept. An empty reference stays empty, and a file that is not listed gets a path from the package.
    std::string resolve(const std::string& fromHref, const std::string& reference) const;

    /// Resolves the links of all headings and pages, which were read from this file.
    void resolveLandmarks(Document& document, const std::string& fromHref) const;

private:
    std::string keyOf(const std::string& href) const;
    /// A path from the container's root as seen from the package's folder.
    std::string fromPackage(const std::string& path) const;

    std::string packageFolder_;
    std::unordered_map<std::string, std::string> hrefs_;
};

} // namespace ust
