/// A second, simpler way into the engine, for tools: one document, one engine and one MP3 decoder for the process, with
/// no pages, no callbacks and no sound. It shares nothing with the ust_reader_* functions and is for one thread only.
/// Texts are null when there is nothing to report, and last until the next call of the same function.
#pragma once

#include <stdbool.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct ust_PCMInfo {
    uint64_t sampleRate;
    int16_t bitsPerSample;
    int16_t channels;
} ust_PCMInfo;

typedef struct ust_LandmarkRecord {
    const char* id;
    const char* text;
    /// 0 for a page.
    int level;
    const char* sectionId;
    const char* syncId;
} ust_LandmarkRecord;

/// Each replaces the document, even when it fails.
bool loadDaisy202(const char* path);
bool loadDaisy202Http(const char* url);
bool loadDaisy3(const char* path);
bool loadEpub(const char* path);
/// Reads the snapshot at a fixed debugging path.
bool reloadDaisy202(void);

/// `kind` is 0 for the text scale, 1 for the audio scale and 2 for whichever suits. -1 for an unknown reference.
double getReferenceRelativePosition(int kind, const char* file, const char* id);
/// Fills the two buffers and returns 0; without a document, returns `position`.
double getReferenceAtRelativePosition(int kind, char* file, int fileSize, char* id, int idSize, double position);

bool openMp3Resource(const char* name);
bool openMp3File(const char* path);
bool seekMp3(double seconds);
bool decodeMp3(void* buffer, unsigned size, int* bytes, ust_PCMInfo* format);

/// Reads from the current clip.
bool readEngineAudio(void* buffer, unsigned size, int* bytes, ust_PCMInfo* format);
/// Replaces the engine that reads ahead by one that only decodes, and tries one read.
bool switchToAudioEngine(void);
bool skipSeconds(double seconds);
/// -1 unless the engine reads ahead.
double getAudioTime(void);

bool moveToBookStart(void);
bool moveToBookEnd(void);
bool moveNext(void);
bool movePrev(void);
bool moveToNextSection(void);
bool moveToPrevSection(void);
/// These three move only an engine that reads ahead.
bool nextItem(void);
bool prevItem(void);
bool navigateToId(const char* file, const char* id);

const char* getPositionSectionId(void);
const char* getPositionSyncId(void);
const char* getPositionText(void);
const char* getPositionSrc(void);
const char* getPositionTextFile(void);
const char* getPositionAnchor(void);
const char* getPositionAudioSrc(void);
double getPositionClipBegin(void);
/// 0 for a clip that ends with its file, whose length is not known.
double getPositionClipEnd(void);

/// A record is null until a walk has started, and lasts until the walk moves on.
bool firstHeading(void);
bool nextHeading(void);
const ust_LandmarkRecord* getHeadingRecord(void);
bool firstPage(void);
bool nextPage(void);
const ust_LandmarkRecord* getPageRecord(void);

/// As the ust_log_* functions.
void logText(int16_t level, const char* tag, const char* text);
int64_t logClockMilliseconds(void);
void logDurationSince(int64_t startMilliseconds, int16_t level, const char* tag);
void finishLogging(void);

#ifdef __cplusplus
}
#endif
