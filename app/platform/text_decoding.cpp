#include "platform/text_decoding.h"

#include <glib.h>
#include <iconv.h>
#include <uchardet.h>

#include <array>
#include <cerrno>
#include <memory>
#include <string_view>

namespace lq {
namespace {

using namespace std::string_view_literals;

struct Encoding {
    std::string name;
    /// The size of a code unit, by which a bad one is skipped.
    std::size_t unit = 1;
};

constexpr std::string_view utf8Mark = "\xEF\xBB\xBF";

/// Latin text in UTF-16 has a zero in every other byte.
std::optional<Encoding> unmarkedUtf16(std::string_view bytes) {
    const std::string_view sample = bytes.substr(0, 4096);
    std::array<std::size_t, 2> zeros{};
    for (std::size_t index = 0; index < sample.size(); ++index)
        zeros[index % 2] += sample[index] == 0;
    const auto dominates = [&](int side) {
        return zeros[side] > sample.size() / 16 && zeros[side] > 8 * zeros[1 - side];
    };
    if (dominates(1))
        return Encoding{"UTF-16LE", 2};
    if (dominates(0))
        return Encoding{"UTF-16BE", 2};
    return {};
}

/// The one that a byte-order mark names.
std::optional<Encoding> markedEncoding(std::string_view bytes) {
    if (bytes.starts_with("\xFF\xFE\0\0"sv) || bytes.starts_with("\0\0\xFE\xFF"sv))
        return Encoding{"UTF-32", 4};
    if (bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF"))
        return Encoding{"UTF-16", 2};
    if (bytes.starts_with(utf8Mark))
        return Encoding{"UTF-8"};
    return {};
}

std::optional<Encoding> guessEncoding(std::string_view bytes) {
    if (auto marked = markedEncoding(bytes))
        return marked;
    if (auto wide = unmarkedUtf16(bytes))
        return wide;

    const std::unique_ptr<uchardet, decltype(&uchardet_delete)> detector(uchardet_new(), uchardet_delete);
    uchardet_handle_data(detector.get(), bytes.data(), bytes.size());
    uchardet_data_end(detector.get());
    const std::string name = uchardet_get_charset(detector.get());
    if (name.empty() && bytes.find('\0') != std::string_view::npos)
        return {};
    // Files that pass for Latin-1 mostly hold the Windows quotation marks too.
    return Encoding{name.empty() || name == "ISO-8859-1" || name == "ASCII" ? "WINDOWS-1252" : name};
}

std::optional<std::string> convert(std::string& bytes, const Encoding& encoding) {
    const iconv_t opened = iconv_open("UTF-8", encoding.name.c_str());
    if (opened == reinterpret_cast<iconv_t>(-1))
        return {};
    const std::unique_ptr<void, decltype(&iconv_close)> converter(opened, iconv_close);

    std::string text;
    text.reserve(bytes.size());
    char* input = bytes.data();
    std::size_t left = bytes.size();
    bool lossy = false;
    while (left > 0) {
        std::array<char, 16384> block;
        char* output = block.data();
        std::size_t room = block.size();
        const bool stuck = iconv(converter.get(), &input, &left, &output, &room) == std::size_t(-1) && errno != E2BIG;
        text.append(block.data(), output);
        if (stuck) {
            const std::size_t skipped = std::min(left, encoding.unit);
            input += skipped;
            left -= skipped;
            text += "\uFFFD";
            lossy = true;
        }
    }
    g_debug(lossy ? "Used lossy" : "Did not use lossy");
    return text;
}

} // namespace

std::optional<std::string> decodeText(std::string bytes) {
    std::optional<std::string> text;
    if (g_utf8_validate_len(bytes.data(), bytes.size(), nullptr))
        text = std::move(bytes);
    else if (const auto encoding = guessEncoding(bytes))
        text = convert(bytes, *encoding);
    if (text && text->starts_with(utf8Mark))
        text->erase(0, utf8Mark.size());
    return text;
}

} // namespace lq
