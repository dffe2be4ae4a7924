#include "loaders/dodp_resources.h"

#include "foundation/text.h"
#include "foundation/xml_parser.h"

#include <charconv>

namespace ust {
namespace {

std::string headerLine(std::string_view name, std::string value) {
    std::erase_if(value, [](char c) { return c == '\r' || c == '\n'; });
    return std::string(name) + ": " + value;
}

bool isNavigationFile(const DODPResourceInfo& resource) {
    const std::string name = toLower(resource.localURI);
    return resource.mimeType == "text/html" && (name.ends_with("ncc.html") || name.ends_with("ncc.htm"));
}

/// The digits that end the name. Some producers count in hexadecimal, which shows only where there is a letter.
std::uint64_t smilNumber(const DODPResourceInfo* resource) {
    constexpr std::size_t extensionLength = std::string_view(".smil").size();
    std::string_view digits = resource->localURI;
    digits.remove_suffix(std::min(digits.size(), extensionLength));
    digits.remove_prefix(digits.find_last_not_of("0123456789abcdefABCDEF") + 1);
    std::uint64_t number = 0;
    std::from_chars(digits.data(), digits.data() + digits.size(), number,
                    std::ranges::all_of(digits, isDigit) ? 10 : 16);
    return number;
}

} // namespace

std::string DODPResourceInfo::address() const {
    return replaceAll(uri, "&#38;", "&");
}

HttpHeaders DODPResourceInfo::headers(HttpHeaders extraHeaders) const {
    extraHeaders.push_back(headerLine("X-LocalPath", localURI));
    extraHeaders.push_back(headerLine("X-Mimetype", mimeType));
    extraHeaders.push_back(headerLine("X-Size", sizeText));
    return extraHeaders;
}

bool dodp::isWebAddress(std::string_view address) {
    const std::string lowered = toLower(address);
    return lowered.starts_with("http://") || lowered.starts_with("https://");
}

bool dodp::isElement(std::string_view qualifiedName, std::string_view name) {
    return qualifiedName.substr(qualifiedName.rfind(':') + 1) == name;
}

std::vector<DODPResourceInfo> dodp::readResourceList(const StreamPtr& reply) {
    std::vector<DODPResourceInfo> resources;
    const auto onStart = [&](std::string_view name, const XML::AttributeList& attributes) {
        if (isElement(name, "resource") && isWebAddress(attributes["uri"]) && attributes.getAttribute("localURI"))
            resources.push_back(
                {attributes["uri"], attributes["mimeType"], attributes["size"], attributes["localURI"]});
    };
    if (XML::parseStream(reply, {.onStart = onStart}) != XML::Parsed::Whole)
        return {};
    return resources;
}

std::vector<const DODPResourceInfo*> dodp::resourcesToPrepare(const std::vector<DODPResourceInfo>& resources) {
    std::vector<const DODPResourceInfo*> ordered;
    const auto append = [&](auto wanted) {
        for (const DODPResourceInfo& resource : resources) {
            if (wanted(resource))
                ordered.push_back(&resource);
        }
    };
    const auto found = std::ranges::find_if(resources, isNavigationFile);
    const DODPResourceInfo* navigation = found == resources.end() ? nullptr : &*found;

    append([](const DODPResourceInfo& resource) { return resource.mimeType == "application/smil"; });
    std::ranges::stable_sort(ordered, {}, smilNumber);
    if (navigation)
        ordered.insert(ordered.begin(), navigation);
    append(
        [&](const DODPResourceInfo& resource) { return resource.mimeType == "text/html" && &resource != navigation; });
    append([](const DODPResourceInfo& resource) { return resource.mimeType.starts_with("image/"); });
    return ordered;
}

} // namespace ust
