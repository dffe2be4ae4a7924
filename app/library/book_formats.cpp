#include "library/book_formats.h"

#include "shell/localization.h"

#include <algorithm>
#include <vector>

namespace lq {
namespace {

struct FormatRow {
    BookFormat format;
    /// Follows "general-formats-".
    const char* nameKey;
    std::vector<std::string_view> mimeTypes;
};

const FormatRow& rowFor(std::string_view mimeType) {
    using enum BookFormat;
    static const FormatRow unknown{Unknown, "unknown_format"};
    static const FormatRow rows[] = {
        {StreamedEpub, "unknown_format", {"application/epub+dodp+vuv"}},
        {StreamedEpubAudio, "epub_a", {"application/epub+dodp+audio+vuv"}},
        {OnlineEpub, "epub", {"application/epub+dodp"}},
        {OnlineEpubAudio, "epub_a", {"application/epub+dodp+audio"}},
        {Epub,
         "epub",
         {"application/epub+zip", "application/epub+zip+zip", "Epub", "EPUB", "Epub3", "application/epub3+zip",
          "application/epub3+zip+zip", "application/epub3TextAndAudio+zip", "application/epub3TextOnly+zip",
          "application/epub3AudioOnly+zip"}},
        {StreamedDaisy, "daisy", {"application/x-daisy202+vuv"}},
        {StreamedDaisyTextAndAudio, "daisy_a_t", {"application/x-daisy202TextAndAudio+vuv"}},
        {StreamedDaisyText, "daisy_t", {"application/x-daisy202TextOnly+vuv"}},
        {StreamedDaisyAudio, "daisy_a", {"application/x-daisy202AudioOnly+vuv"}},
        {Daisy,
         "daisy",
         {"application/x-dtb+zip", "application/x-dtb", "application/x-daisy202", "application/x-daisy3+zip"}},
        {DaisyTextAndAudio,
         "daisy_a_t",
         {"application/x-daisy202TextAndAudio+zip", "application/x-daisy202TextAndAudio",
          "application/x-daisy3TextAndAudio", "application/x-daisy3TextAndAudio+zip"}},
        {DaisyText,
         "daisy_t",
         {"application/x-daisy202TextOnly+zip", "application/x-daisy202TextOnly", "application/x-daisy3",
          "application/x-daisy3TextOnly", "application/x-daisy3TextOnly+zip", "application/x-daisy3-dtbook",
          "application/x-dtbook+xml"}},
        {DaisyAudio,
         "daisy_a",
         {"application/x-daisy202+zip", "application/x-daisy202AudioOnly+zip", "application/x-daisy202AudioOnly",
          "application/x-daisy3AudioOnly", "application/x-daisy3AudioOnly+zip"}},
        {Html, "html", {"text/html", R"(text/html; charset="utf-8")", R"(text/html; charset="iso-8859-1")"}},
        {Text,
         "text",
         {"text/plain", "text/plain+zip", R"(text/plain; charset="utf-8")", "application/kdd+zip", "application/uici"}},
        {Docx,
         "docx",
         {"application/vnd.openxmlformats-officedocument.wordprocessingml.document",
          "application/vnd.google-apps.document", "application/msword+zip"}},
        {Pdf, "pdf", {"application/pdf"}},
        {Doc, "doc", {"application/msword"}},
        {Braille, "braille", {"application/x-brf"}},
        {Mp3, "mp3", {"application/mpegurl", "application/x-m3u", "application/mp3+zip", "application/mp3+nnels"}},
        {Presentation, "powerpoint", {"application/vnd.openxmlformats-officedocument.presentationml.presentation"}},
        {Spreadsheet, "excel", {"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"}},
        {Link,
         "link",
         {"application/hyperlink", "application/vnd.google-apps.spreadsheet",
          "application/vnd.google-apps.presentation"}},
        {Recent, "notavailable", {"application/x-quorvinrecentformat"}},
    };
    const auto found = std::ranges::find_if(
        rows, [&](const FormatRow& row) { return std::ranges::count(row.mimeTypes, mimeType) > 0; });
    return found == std::end(rows) ? unknown : *found;
}

} // namespace

BookFormat getBookFormat(std::string_view mimeType) {
    return rowFor(mimeType).format;
}

std::string getBookFormatForType(std::string_view mimeType) {
    return LocalizedString(std::string("general-formats-") + rowFor(mimeType).nameKey);
}

} // namespace lq
