#include "platform/request_head.h"

#include <algorithm>
#include <optional>

namespace lq {
namespace {

using State = RequestHead::State;

bool isTokenChar(char c) {
    const auto u = static_cast<unsigned char>(c);
    return (u >= '0' && u <= '9') || (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') ||
           std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

bool isToken(std::string_view text) {
    return !text.empty() && std::ranges::all_of(text, isTokenChar);
}

/// A target is visible ASCII: a browser escapes everything else.
bool isTargetChar(char c) {
    const auto u = static_cast<unsigned char>(c);
    return u > 0x20 && u < 0x7F;
}

/// A header's value may hold any byte but the controls, tabs aside.
bool isValueChar(char c) {
    const auto u = static_cast<unsigned char>(c);
    return u == '\t' || (u >= 0x20 && u != 0x7F);
}

bool isVersion(std::string_view version) {
    return version.size() == 8 && version.starts_with("HTTP/1.") && version[7] >= '0' && version[7] <= '9';
}

bool startsWithNoCase(std::string_view text, std::string_view start) {
    return text.size() >= start.size() && std::equal(start.begin(), start.end(), text.begin(), [](char a, char b) {
               return a == (b >= 'A' && b <= 'Z' ? b - 'A' + 'a' : b);
           });
}

/// The path and query of an origin-form or absolute-form target; none for the forms that ask a proxy or the server
/// as a whole.
std::optional<std::string> pathOf(std::string_view target) {
    if (target.starts_with('/'))
        return std::string(target);
    for (const std::string_view scheme : {"http://", "https://"}) {
        if (!startsWithNoCase(target, scheme))
            continue;
        const std::size_t end = target.find_first_of("/?#", scheme.size());
        const std::string_view rest = end == target.npos ? std::string_view() : target.substr(end);
        if (rest.starts_with('#'))
            return std::nullopt;
        return rest.starts_with('/') ? std::string(rest) : '/' + std::string(rest);
    }
    return std::nullopt;
}

bool isHeaderLine(std::string_view line) {
    const std::size_t colon = line.find(':');
    return colon != line.npos && isToken(line.substr(0, colon)) && std::ranges::all_of(line, isValueChar);
}

/// What has come of a line whose end has not: a control byte already shows that no head is coming.
bool mayBecomeALine(std::string_view start) {
    if (start.ends_with('\r'))
        start.remove_suffix(1);
    return std::ranges::all_of(start, isValueChar);
}

} // namespace

RequestHead readRequestHead(std::string_view bytes) {
    RequestHead head;
    std::size_t at = 0;
    std::string_view line;
    const auto nextLine = [&] {
        const std::size_t end = bytes.find('\n', at);
        if (end == bytes.npos)
            return false;
        line = bytes.substr(at, end - at);
        if (line.ends_with('\r'))
            line.remove_suffix(1);
        at = end + 1;
        return true;
    };
    const auto waitOrRefuse = [&] {
        head.state = mayBecomeALine(bytes.substr(at)) ? State::Incomplete : State::Malformed;
        return head;
    };

    do {
        if (!nextLine())
            return waitOrRefuse();
    } while (line.empty());

    const std::size_t first = line.find(' ');
    const std::size_t second = first == line.npos ? line.npos : line.find(' ', first + 1);
    if (second == line.npos || line.find(' ', second + 1) != line.npos) {
        head.state = State::Malformed;
        return head;
    }
    const std::string_view method = line.substr(0, first);
    const std::string_view target = line.substr(first + 1, second - first - 1);
    const std::optional<std::string> path = std::ranges::all_of(target, isTargetChar) ? pathOf(target) : std::nullopt;
    if (!isToken(method) || !path || !isVersion(line.substr(second + 1))) {
        head.state = State::Malformed;
        return head;
    }

    for (;;) {
        if (!nextLine())
            return waitOrRefuse();
        if (line.empty())
            break;
        // A line that goes on from the one before is no longer HTTP.
        if (line.front() == ' ' || line.front() == '\t' || !isHeaderLine(line)) {
            head.state = State::Malformed;
            return head;
        }
    }
    head = {State::Complete, std::string(method), *path};
    return head;
}

} // namespace lq
