#include "reader/mime_types.h"

#include <algorithm>

namespace lq {
namespace {

struct TypeRow {
    std::string_view mimeType;
    BookLoader loader;
    std::string_view kind;
    bool supported = true;
};

constexpr std::string_view text = "text";
constexpr std::string_view audio = "audio";
constexpr std::string_view textAndAudio = "text+audio";
/// Loads, but is not offered to libraries as a format that the reader takes.
constexpr bool unlisted = false;

using enum BookLoader;

constexpr TypeRow types[] = {
    {"application/epub+zip", Epub, text},
    {"application/epub+zip+zip", Epub, text},
    {"Epub", Epub, text},
    {"application/epub3TextOnly+zip", Epub, text},
    {"application/epub3+zip", Epub, textAndAudio},
    {"application/epub3+zip+zip", Epub, textAndAudio},
    {"application/epub3AudioOnly+zip", Epub, audio},
    {"EPUB", Epub, text, unlisted},
    {"Epub3", Epub, text, unlisted},
    {"application/epub3TextAndAudio+zip", Epub, text, unlisted},
    {"application/epub+dodp", EpubFolder, text},
    {"application/epub+dodp+audio", EpubFolder, textAndAudio},
    {"application/epub+dodp+vuv", Streamed, text},
    {"application/epub+dodp+audio+vuv", Streamed, textAndAudio},
    {"application/x-daisy202", Daisy202, audio},
    {"application/x-daisy202AudioOnly", Daisy202, audio},
    {"application/x-daisy202TextAndAudio", Daisy202, textAndAudio},
    {"application/x-daisy202TextOnly", Daisy202, text},
    {"application/x-daisy202+zip", Daisy202Zip, audio},
    {"application/x-daisy202AudioOnly+zip", Daisy202Zip, audio},
    {"application/x-daisy202TextAndAudio+zip", Daisy202Zip, textAndAudio},
    {"application/x-daisy202TextOnly+zip", Daisy202Zip, text},
    {"application/x-daisy202+vuv", Streamed, audio},
    {"application/x-daisy202AudioOnly+vuv", Streamed, audio},
    {"application/x-daisy202TextAndAudio+vuv", Streamed, textAndAudio},
    {"application/x-daisy202TextOnly+vuv", Streamed, text},
    {"application/x-daisy3", Daisy3, text},
    {"application/x-daisy3TextOnly", Daisy3, text},
    {"application/x-daisy3TextAndAudio", Daisy3, textAndAudio},
    {"application/x-daisy3AudioOnly", Daisy3, audio},
    {"application/x-daisy3+zip", Daisy3Zip, text},
    {"application/x-daisy3TextOnly+zip", Daisy3Zip, text},
    {"application/x-daisy3TextAndAudio+zip", Daisy3Zip, textAndAudio},
    {"application/x-daisy3AudioOnly+zip", Daisy3Zip, audio},
    {"application/x-daisy3-dtbook", Xhtml, text},
    {"application/x-dtbook+xml", Xhtml, text},
    {"text/html", Xhtml, text},
    {"text/htm", Xhtml, text},
    {"text/plain", Text, text},
    {"text/plain+zip", TextZip, text},
    {"application/kdd+zip", KddZip, text},
    {"application/uici", UiciZip, text},
    {"application/mpegurl", Playlist, audio},
    // As the library names the playlist of a folder of MP3 files that it found or wrote.
    {"application/x-m3u", Playlist, audio},
    {"application/mp3+zip", Mp3Zip, audio},
    {"application/pdf", Pdf, text},
    {"application/pdf+zip", Pdf, text, unlisted},
    {"application/vnd.openxmlformats-officedocument.wordprocessingml.document", Docx, text},
    {"application/vnd.openxmlformats-officedocument.wordprocessingml.document+zip", Docx, text},
    {"application/vnd.google-apps.document", Docx, text},
    {"application/msword+zip", Docx, text},
};

TypeRow rowOf(std::string_view mimeType) {
    const auto found = std::ranges::find(types, mimeType, &TypeRow::mimeType);
    return found == std::end(types) ? TypeRow{mimeType, None, text, unlisted} : *found;
}

} // namespace

BookLoader loaderFor(std::string_view mimeType) {
    return rowOf(mimeType).loader;
}

bool isSupportedByReader(std::string_view mimeType) {
    return rowOf(mimeType).supported;
}

std::string_view hasTextOrAudio(std::string_view mimeType) {
    return rowOf(mimeType).kind;
}

bool isStreamingContent(std::string_view mimeType) {
    return loaderFor(mimeType) == Streamed;
}

bool isPDFContent(std::string_view mimeType) {
    return loaderFor(mimeType) == Pdf;
}

bool isRecentContent(std::string_view mimeType) {
    return mimeType == "application/x-quorvinrecentformat";
}

bool isWordSyncContent(std::string_view mimeType) {
    return mimeType == "application/epub+dodp+audio" || mimeType == "application/epub+dodp+audio+vuv";
}

} // namespace lq
