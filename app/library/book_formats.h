/// The number and the name of a book's format. Types match byte for byte. Any thread may ask.
#pragma once

#include <string>
#include <string_view>

namespace lq {

/// Of a book's locations, the one with the lowest format is preferred.
enum class BookFormat : unsigned {
    StreamedEpub = 0,
    StreamedEpubAudio = 1,
    OnlineEpub = 2,
    OnlineEpubAudio = 3,
    Epub = 4,
    StreamedDaisy = 5,
    StreamedDaisyTextAndAudio = 6,
    StreamedDaisyText = 7,
    StreamedDaisyAudio = 8,
    Daisy = 9,
    DaisyTextAndAudio = 10,
    DaisyText = 11,
    DaisyAudio = 12,
    Html = 16,
    Text = 17,
    Docx = 18,
    Pdf = 19,
    Doc = 20,
    Braille = 21,
    Mp3 = 22,
    Presentation = 23,
    Spreadsheet = 24,
    Link = 25,
    /// Known only from another device.
    Recent = 26,
    Unknown = 99,
};

BookFormat getBookFormat(std::string_view mimeType);
/// The format's localised name.
std::string getBookFormatForType(std::string_view mimeType);

} // namespace lq
