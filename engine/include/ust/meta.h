/// What a book says about itself. A value that is missing is an empty text.
#pragma once

#include <stdbool.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef enum ust_meta_DublinCoreElements {
    DC_Contributor,
    DC_Coverage,
    DC_Creator,
    DC_Date,
    DC_Description,
    DC_Format,
    DC_Identifier,
    DC_Language,
    DC_Publisher,
    DC_Relation,
    DC_Rights,
    DC_Source,
    DC_Subject,
    DC_Title,
    DC_Type,
} ust_meta_DublinCoreElements;

typedef enum ust_reader_meta_BookTypes {
    bookType_unknown,
    bookType_textOnly,
    bookType_complexTextOnly,
    bookType_audioOnly,
    bookType_structuredAudioOnly,
    bookType_textAndAudio,
    bookType_textAndAudioWordSync,
} ust_reader_meta_BookTypes;

typedef enum ust_reader_meta_FormatTypes {
    formatType_unknown,
    formatType_daisy2,
    formatType_daisy3,
    formatType_epub2,
    formatType_epub3,
    formatType_textUtf8,
    formatType_html,
    formatType_docx,
    formatType_pdf,
} ust_reader_meta_FormatTypes;

/// Of the open book.
const char* ust_reader_meta_getDublinCoreMetaData(int element);
double ust_reader_meta_getAudioLength(void);
/// How many items there are of one of ust_reader_playback_SkipItems.
int ust_reader_meta_getClassCount(unsigned kind);
int ust_reader_meta_getBookType(void);
int ust_reader_meta_getFormatType(void);

/// The functions below read a book that is not being read. There is one such book for the process, so whoever shares it
/// with another thread holds this lock from ust_meta_open to their last call. It may be taken again by its holder.
void ust_meta_lock(void);
void ust_meta_unlock(void);

/// The name must end in ".epub" or ".docx". The media type and the last argument are not used.
bool ust_meta_open(int readHandle, const char* fileName, const char* mediaType, int reserved);
/// Texts last until the next ust_meta_open or ust_meta_free.
const char* ust_meta_getDublinCoreMetaData(int element);
unsigned ust_meta_getMetaCount(void);
const char* ust_meta_getMetaKey(int index);
const char* ust_meta_getMetaValue(int index);
/// Writes the cover or, failing that, the first image.
bool ust_meta_writeThumbnail(int writeHandle);
void ust_meta_free(void);

#ifdef __cplusplus
}
#endif
