#include "platform/text_decoding.h"

#include <glib.h>
#include <uchardet.h>
#include <ust/answer.h>

#include <array>
#include <memory>
#include <string_view>

namespace lq {
namespace {

using namespace std::string_view_literals;

constexpr std::string_view utf8Mark = "\xEF\xBB\xBF";

/// Latin text in UTF-16 has a zero in every other byte: the label of its encoding.
std::optional<std::string> unmarkedUtf16(std::string_view bytes) {
    const std::string_view sample = bytes.substr(0, 4096);
    std::array<std::size_t, 2> zeros{};
    for (std::size_t index = 0; index < sample.size(); ++index)
        zeros[index % 2] += sample[index] == 0;
    const auto dominates = [&](int side) {
        return zeros[side] > sample.size() / 16 && zeros[side] > 8 * zeros[1 - side];
    };
    if (dominates(1))
        return "utf-16le";
    if (dominates(0))
        return "utf-16be";
    return {};
}

/// The detector's names are read as labels of the engine's table. These few are not labels there; the detector's
/// guess of an encoding that the table reads as nothing but an error says too little to lose a whole book for.
constexpr std::pair<std::string_view, std::string_view> detectorNames[] = {
    {"UHC", "windows-949"}, {"MAC-CYRILLIC", "x-mac-cyrillic"}, {"HZ-GB-2312", ""}, {"ISO-2022-KR", ""},
    {"ISO-2022-CN", ""},
};

/// Text that passes for Latin-1 mostly holds the Windows quotation marks too, and so does text of an encoding that the
/// table lacks more often than not.
constexpr const char* fallbackLabel = "windows-1252";

/// The label of the encoding that the bytes seem to be in; none when they seem not to be text.
std::optional<std::string> guessEncoding(std::string_view bytes) {
    if (auto wide = unmarkedUtf16(bytes))
        return wide;
    const std::unique_ptr<uchardet, decltype(&uchardet_delete)> detector(uchardet_new(), uchardet_delete);
    uchardet_handle_data(detector.get(), bytes.data(), bytes.size());
    uchardet_data_end(detector.get());
    std::string name = uchardet_get_charset(detector.get());
    if (name.empty() && bytes.find('\0') != std::string_view::npos)
        return {};
    for (const auto& [detected, label] : detectorNames) {
        if (name == detected)
            name = label;
    }
    return name;
}

/// The bytes in the encoding that their byte-order mark or else `label` names, by the engine's rule for text.
std::optional<std::string> decoded(std::string_view bytes, const char* label) {
    std::size_t length = 0;
    const std::unique_ptr<char, decltype(&ust_answer_free)> text(
        ust_text_toUtf8(bytes.data(), bytes.size(), label, &length), ust_answer_free);
    if (!text)
        return {};
    return std::string(text.get(), length);
}

} // namespace

std::optional<std::string> decodeText(std::string bytes) {
    if (g_utf8_validate_len(bytes.data(), bytes.size(), nullptr)) {
        if (bytes.starts_with(utf8Mark))
            bytes.erase(0, utf8Mark.size());
        return bytes;
    }
    if (auto marked = decoded(bytes, nullptr))
        return marked;
    const auto label = guessEncoding(bytes);
    if (!label)
        return {};
    if (auto text = decoded(bytes, label->c_str()))
        return text;
    return decoded(bytes, fallbackLabel);
}

} // namespace lq
