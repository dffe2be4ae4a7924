#include "library/book_facts.h"

#include "library/book_formats.h"
#include "reader/mime_types.h"
#include "shell/localization.h"
#include "shell/text_format.h"

#include <algorithm>
#include <glibmm/uriutils.h>

namespace lq {
namespace {

template <typename Predicate>
const Location* firstLocation(const Book& book, Predicate matches) {
    const auto found = std::ranges::find_if(book.locations, matches);
    return found == book.locations.end() ? nullptr : &*found;
}

void setRow(NamedValues& rows, const std::string& label, const std::string& value) {
    const auto found = std::ranges::find(rows, label, &NamedValues::value_type::first);
    if (found == rows.end())
        rows.emplace_back(label, value);
    else
        found->second = value;
}

void addMetaRow(NamedValues& rows, const std::string& name, const std::string& value) {
    if (name.starts_with("X-")) {
        const std::string key = "bookMetaData-" + lowercased(name.substr(2));
        const std::string label = LocalizedString(key);
        setRow(rows, label == key ? name.substr(2) : label,
               key == "bookMetaData-totaltime" ? withBookTime(value, false, true) : value);
    } else if (name == "requiresReturn") {
        setRow(rows, LocalizedString("bookMetaData-requires_return"),
               LocalizedString(value == "true" ? "general-yes" : "general-no"));
    } else if (name == "Expires") {
        setRow(rows, LocalizedString("bookMetaData-expires"), dateStringNoTime(value));
    }
}

} // namespace

const Location* getPrioLocation(const Book& book) {
    const auto best = std::ranges::min_element(
        book.locations, {}, [](const Location& location) { return getBookFormat(location.mimeType); });
    return best == book.locations.end() ? nullptr : &*best;
}

const Location* getLocalLocation(const Book& book) {
    const Location* stored = firstLocation(
        book, [](const Location& location) { return location.exists && !isStreamingContent(location.mimeType); });
    return stored ? stored : firstLocation(book, &Location::exists);
}

const Location* getNextOnlineLocation(const Book& book) {
    return firstLocation(book, std::not_fn(&Location::exists));
}

const Location* getLocationNonVUV(const Book& book) {
    return firstLocation(
        book, [](const Location& location) { return !location.exists && !isStreamingContent(location.mimeType); });
}

const Location* shownLocation(const Book& book) {
    const Location* local = getLocalLocation(book);
    return local ? local : getPrioLocation(book);
}

bool isLocalOnlyBook(const Book& book) {
    return !book.locations.empty() && !getNextOnlineLocation(book);
}

bool isMissingItsFile(const Book& book) {
    return !getLocalLocation(book) &&
           std::ranges::any_of(book.locations, [](const Location& location) { return location.url.starts_with('/'); });
}

bool isBookSupported(const Book& book) {
    const Location* location = getPrioLocation(book);
    return location && isSupportedByReader(location->mimeType);
}

unsigned evaluateBookSize(const Book& book) {
    const Location* location = isLocalOnlyBook(book) ? getLocalLocation(book) : getPrioLocation(book);
    return location ? location->size : 0;
}

std::string_view hasTextOrAudio(const Book& book) {
    const Location* location = getPrioLocation(book);
    return location ? hasTextOrAudio(location->mimeType) : "";
}

std::string getCoverImgName(const Book& book) {
    const Location* location = shownLocation(book);
    switch (location ? getBookFormat(location->mimeType) : BookFormat::Unknown) {
    case BookFormat::Docx:
        return "coverDocx";
    case BookFormat::Pdf:
        return "coverPdf";
    case BookFormat::Link:
        return "coverLink";
    default:
        return "currentBook";
    }
}

NamedValues getGuiMetaNVPsForBook(const Book& book, const std::string& libraryName) {
    constexpr unsigned smallestShownSize = 501;
    NamedValues rows;
    if (const Location* location = getPrioLocation(book)) {
        rows.emplace_back(LocalizedString("bookMetaData-format"), getBookFormatForType(location->mimeType));
        if (evaluateBookSize(book) >= smallestShownSize)
            rows.emplace_back(LocalizedString("bookMetaData-size"), mbString(evaluateBookSize(book)));
    }
    if (!libraryName.empty())
        rows.emplace_back(LocalizedString("bookMetaData-library"), libraryName);
    for (const auto& [name, value] : book.meta)
        addMetaRow(rows, name, value);
    return rows;
}

std::string urlEncode(const std::string& url) {
    const std::string lower = lowercased(url);
    for (const std::string scheme : {"http://", "https://"}) {
        if (lower.starts_with(scheme) && url.size() > scheme.size())
            return scheme + Glib::uri_escape_string(url.substr(scheme.size()), "!$&'()*+,;=:@/?%[]", false);
    }
    return url;
}

} // namespace lq
