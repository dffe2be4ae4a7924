#include "foundation/text_guess.h"

#include "foundation/decoders.h"
#include "foundation/encodings.h"
#include "foundation/utf8.h"

#include <uchardet.h>

#include <memory>
#include <string_view>

namespace ust {
namespace {

/// The detector's names are read as labels of the table. These few are not labels there; the detector's guess of an
/// encoding that the table reads as nothing but an error says too little to lose a whole book for.
constexpr std::pair<std::string_view, std::string_view> detectorNames[] = {
    {"UHC", "windows-949"}, {"MAC-CYRILLIC", "x-mac-cyrillic"}, {"HZ-GB-2312", ""}, {"ISO-2022-KR", ""},
    {"ISO-2022-CN", ""},
};

/// Text that passes for Latin-1 mostly holds the Windows quotation marks too, and so does text of an encoding that the
/// table lacks more often than not.
constexpr Encoding fallback = Encoding::Windows1252;

/// The encoding that the bytes seem to be in; none when they seem not to be text.
std::optional<Encoding> guessEncoding(std::string_view bytes) {
    if (const auto wide = unmarkedWideTextEncodingOf(bytes))
        return wide;
    const std::unique_ptr<uchardet, decltype(&uchardet_delete)> detector(uchardet_new(), uchardet_delete);
    uchardet_handle_data(detector.get(), bytes.data(), bytes.size());
    uchardet_data_end(detector.get());
    std::string_view name = uchardet_get_charset(detector.get());
    if (name.empty() && bytes.find('\0') != std::string_view::npos)
        return {};
    for (const auto& [detected, label] : detectorNames) {
        if (name == detected)
            name = label;
    }
    return encodingForLabel(name).value_or(fallback);
}

} // namespace

std::optional<std::string> guessedTextToUtf8(std::string bytes) {
    // A NUL is no letter of a text in UTF-8, but one byte of most letters of UTF-16.
    if (bytes.find('\0') == std::string::npos && utf8_isValid(bytes)) {
        if (bytes.starts_with(utf8ByteOrderMark))
            bytes.erase(0, utf8ByteOrderMark.size());
        return bytes;
    }
    if (byteOrderMarkOf(bytes))
        return decodeMarkedToUtf8(bytes, Encoding::Utf8);
    const auto encoding = guessEncoding(bytes);
    if (!encoding)
        return std::nullopt;
    return decodeToUtf8(bytes, *encoding);
}

} // namespace ust
