#include "platform/ssml.h"

#include <glib.h>
#include <ust/gobject_ptr.h>

#include <algorithm>
#include <memory>
#include <string_view>

namespace lq {
namespace {

/// The server refuses a message with broken UTF-8, and control characters have no place in XML.
void appendEscaped(std::string& ssml, std::string_view text) {
    if (text.empty())
        return;
    const ust::Owned<char, g_free> valid(g_utf8_make_valid(text.data(), std::ssize(text)));
    for (const char c : std::string_view(valid.get())) {
        if (c == '&')
            ssml += "&amp;";
        else if (c == '<')
            ssml += "&lt;";
        else if (c == '>')
            ssml += "&gt;";
        else
            ssml += g_ascii_iscntrl(c) ? ' ' : c;
    }
}

std::size_t characterStart(std::string_view text, std::size_t offset) {
    offset = std::min(offset, text.size());
    while (offset > 0 && offset < text.size() && (text[offset] & 0xC0) == 0x80)
        --offset;
    return offset;
}

} // namespace

std::string toSsml(const Utterance& utterance, std::optional<std::size_t> fromMark) {
    const std::string_view text = utterance.text;
    std::size_t written = fromMark ? characterStart(text, utterance.marks.at(*fromMark).byteOffset) : 0;
    std::string ssml = "<speak><s>";
    for (std::size_t index = fromMark ? *fromMark + 1 : 0; index < utterance.marks.size(); ++index) {
        const SpeechMark& mark = utterance.marks[index];
        const std::size_t offset = std::max(written, characterStart(text, mark.byteOffset));
        appendEscaped(ssml, text.substr(written, offset - written));
        written = offset;
        // eSpeak NG loses a mark that follows a full stop, unless the sentence was closed in so many words.
        if (mark.beginsSentence)
            ssml += "</s><s>";
        ssml += "<mark name=\"" + std::to_string(index) + "\"/>";
    }
    appendEscaped(ssml, text.substr(written));
    return ssml + "</s></speak>";
}

} // namespace lq
