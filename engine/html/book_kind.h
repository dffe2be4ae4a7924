/// What kind of book is open, and the names by which the page script and the script commands know the kinds.
#pragma once

#include "document/document.h"

namespace ust {

struct BookKind {
    /// As the host is told it.
    enum class FileFormat { Unknown, Daisy2, Daisy3, Epub2, Epub3, TextUtf8, Html, Docx, Pdf };

    DocumentType type = DocumentType::Unknown;
    FileFormat format = FileFormat::Unknown;

    bool isTextOnly() const { return type == DocumentType::TextOnly || type == DocumentType::ComplexTextOnly; }
    bool isAudioOnly() const { return type == DocumentType::AudioOnly || type == DocumentType::StructuredAudioOnly; }
    bool hasTextAndAudio() const {
        return type == DocumentType::TextAndAudio || type == DocumentType::TextAndAudioWordSync;
    }
};

inline constexpr std::string_view bookTypeNames[] = {
    "bookType_unknown",
    "bookType_textOnly",
    "bookType_complexTextOnly",
    "bookType_audioOnly",
    "bookType_structuredAudioOnly",
    "bookType_textAndAudio",
    "bookType_textAndAudioWordSync",
};

inline constexpr std::string_view formatTypeNames[] = {
    "formatType_unknown",  "formatType_daisy2", "formatType_daisy3", "formatType_epub2", "formatType_epub3",
    "formatType_textUtf8", "formatType_html",   "formatType_docx",   "formatType_pdf",
};

} // namespace ust
