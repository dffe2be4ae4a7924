/// What the reader knows about the MIME types of books. Types match byte for byte. Any thread may ask.
#pragma once

#include <string_view>

namespace lq {

/// Which of the engine's load functions takes a type.
enum class BookLoader {
    None,
    Epub,
    EpubFolder,
    Streamed,
    Daisy202,
    Daisy202Zip,
    Daisy3,
    Daisy3Zip,
    Playlist,
    Mp3Zip,
    Docx,
    Text,
    TextZip,
    Xhtml,
    KddZip,
    UiciZip,
    Pdf,
};

BookLoader loaderFor(std::string_view mimeType);

bool isSupportedByReader(std::string_view mimeType);
/// "text", "audio" or "text+audio"; "text" for an unknown type.
std::string_view hasTextOrAudio(std::string_view mimeType);

bool isStreamingContent(std::string_view mimeType);
bool isPDFContent(std::string_view mimeType);
/// The stand-in for a recent book that is not on this device.
bool isRecentContent(std::string_view mimeType);
bool isWordSyncContent(std::string_view mimeType);

} // namespace lq
