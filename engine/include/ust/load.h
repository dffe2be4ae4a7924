/// Opening books. A load runs on the calling thread and may take long. When it fails the open book stays, and the error
/// functions say why.
#pragma once

#include <stdbool.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef enum ust_reader_load_Errors {
    Err_NoError = 0,
    Err_FileNotFound = 1,
    Err_PDF_PDFium_not_loaded = 2,
    Err_PDF_requires_password = 3,
    /// A PDF file under a security handler that cannot be opened, or a zipped book whose entries are enciphered.
    Err_Locked = 4,
    Err_PDF_no_pages = 5,
    /// A damaged file of any kind: a PDF file, or a zipped book whose archive or one of whose entries is damaged.
    Err_Damaged = 6,
    Err_OpfParseError = 7,
    Err_NccParseError = 8,
    Err_XmlParseError = 9,
    Err_HtmlParseError = 10,
    Err_DODPStreamError = 11,
    Err_DODPStreamLoginError = 12,
    Err_DODPStreamIssueContentError = 13,
    Err_UndefinedContentType = 15,
    Err_Undefined = 16,
    /// Reading the book would take more memory than a book may have.
    Err_TooLargeForMemory = 17,
} ust_reader_load_Errors;

/// Loads by media type, which is matched byte for byte. Without one, it is worked out from the file's name.
bool ust_reader_load(const char* path, const char* mediaType);
/// Whether the media type has a loader. The path is not looked at.
bool ust_reader_load_isSupported(const char* path, const char* mediaType);

/// An EPUB file, or a ".zip" that holds one.
bool ust_reader_load_epub(const char* path);
bool ust_reader_load_epub_folder(const char* path);
bool ust_reader_load_epub_stream(int handle);

/// The path of the navigation file, ncc.html.
bool ust_reader_load_daisy202(const char* path);
bool ust_reader_load_daisy202_zip(const char* path);
/// The address of the book's folder, ending in "/".
bool ust_reader_load_daisy202_HTTP(const char* url);

/// Borrow a book from the DAISY Online service at `url` and stream it. They need the HTTP callbacks of <ust/stream.h>,
/// and a host that keeps the service's cookies.
bool ust_reader_load_daisy202_DODPv1(const char* url, const char* userName, const char* password,
                                     const char* contentId);
bool ust_reader_load_epub_DODPv1(const char* url, const char* userName, const char* password, const char* contentId);
/// The same for the book that a ".vuv" descriptor of the bookshelf engine stands for.
bool ust_reader_load_vuv(const char* path);
/// The maker's name that these tell the service. Null or empty stands for the default.
void ust_reader_load_setManufacturer(const char* name);

/// The path of the package file.
bool ust_reader_load_daisy3(const char* path);
bool ust_reader_load_daisy3_zip(const char* path);

/// HTML, XHTML or a single DTBook file.
bool ust_reader_load_xhtml(const char* path);
bool ust_reader_load_xhtml_stream(int handle);

bool ust_reader_load_textUtf8(const char* path);
/// The first ".txt" in an archive.
bool ust_reader_load_textUtf8_zip(const char* path);
bool ust_reader_load_textUtf8_stream(int handle);

/// A textbook of the KDD service, and a newspaper of the UICI service.
bool ust_reader_load_kdd_zip(const char* path);
bool ust_reader_load_uici_zip(const char* path);

/// Audio books of plain MP3 files: those that a playlist names, or those in an archive.
bool ust_reader_load_m3u(const char* path);
bool ust_reader_load_mp3_zip(const char* path);

/// A DOCX file, or a ".zip" that holds one.
bool ust_reader_load_docx(const char* path);

bool ust_reader_load_pdf(const char* path);
/// How finely the pages of PDF files loaded from now on are drawn. A page is at most `widthFactor` times the binary
/// logarithm of the view's width wide, in pixels; `zoomWeight`, from 0 to 1, is how much of a zoom adds pixels.
void ust_reader_load_set_pdf_settings(int widthFactor, double zoomWeight);
/// Tried on every locked PDF file from now on.
void ust_reader_load_set_pdf_password(const char* password);

/// Adds one item to a book that the host builds. `text` need not end in a zero. `data` may be null; otherwise a section
/// writes its name there, and a paragraph, image or page the paragraph's id of up to 16 characters, followed by a zero.
///
/// Types: 10 or 11 a section; 0 a paragraph; 4 an image by its source, and 5 its text; for the last paragraph, 1 its
/// element, 2 and 3 an attribute's name and value, 6 a heading at it and 9 a page at it; 7 and 8 a heading level deeper
/// and higher.
typedef bool (*ust_reader_load_AddItem)(unsigned type, const char* text, unsigned length, char* data);

/// `build` adds the items before it returns. `loadResource` may be null; it gives a read-stream handle or -1.
bool ust_reader_load_custom(bool (*build)(ust_reader_load_AddItem addItem), unsigned (*loadResource)(const char* name));

void ust_reader_load_setTempDir(const char* path);
void ust_reader_load_setAppDataDir(const char* path);
void ust_reader_load_setCAPath(const char* path);

/// Has the open book spoken in place of its own narration, or goes back, keeping the position. The next load clears it.
void ust_reader_load_setReplaceMp3WithTTS(bool replace);

/// One of ust_reader_load_Errors, for the latest load.
int ust_reader_load_errors_getLatest(void);
/// The warnings and errors since the latest load began.
unsigned ust_reader_load_errors_getCount(void);
/// Null when out of range. Valid until the next load.
const char* ust_reader_load_errors_getText(unsigned index);

#ifdef __cplusplus
}
#endif
