/// Reading aloud, by the book's narration or by speech. These belong to the host's main thread.
#pragma once

#include <stdbool.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/// Neither waits for the sound. False when nothing can play, or the state is already the one asked for.
bool ust_reader_playback_play(void);
bool ust_reader_playback_stop(void);
bool ust_reader_playback_isPlaying(void);
/// Whether playing last stopped by itself because the book had nothing more, and the position is still where it did.
bool ust_reader_playback_isAtEnd(void);

/// Hears every change of the playing state, from any thread: also the end of the book and the loss of the sound output.
/// Null unregisters.
void ust_reader_playback_setOnChanged(void (*callback)(bool playing));

/// Narration passes over sound of the book that is missing, cut short or unreadable. The callback hears of it once for
/// each book: the first time narration meets such sound, or as it starts when the load found some. It may run on any
/// thread. Null unregisters.
void ust_reader_playback_setOnSoundMissing(void (*callback)(void));
/// Whether some of the sound is known to be missing, by the load or by what has played.
bool ust_reader_playback_isSoundMissing(void);

/// These four concern narration only, and answer false or 0 for a spoken book. Each load starts afresh with speed 1 and
/// no advance. A setter returns whether the value changed.
/// 0.75 to 3 in steps of 0.25; other values are rounded down, and from 3.25 on the tempo is normal.
bool ust_reader_playback_setAudioSpeed(double factor);
double ust_reader_playback_getAudioSpeed(void);
/// How far the highlight runs ahead of the sound.
bool ust_reader_playback_setTimeSyncAdvance(double seconds);
double ust_reader_playback_getTimeSyncAdvance(void);

enum ust_reader_playback_SkipItems {
    Skip_Pagenumber,
    Skip_Sidebar,
    Skip_Prodnote,
    Skip_Note,
    Skip_Image,
    Skip_Annotation
};

/// Whether narration passes over one kind of item. Each load starts with none skipped.
void ust_reader_playback_setSkipItem(int item, bool skip);

/// A sound output that the host provides. The engine does not attach it by itself: narration goes to the system's sound
/// server. An operation whose function is not set fails.

struct ust_PCMInfo {
    uint64_t sampleRate;
    int16_t bitsPerSample;
    int16_t channels;
};

/// 2 to 1024 buffers of 255 to 67108864 bytes. A value out of range leaves that one unchanged.
void ust_reader_playbackdevice_setBuffers(unsigned count, unsigned size);
void ust_reader_playbackdevice_setOnAllocateBuffer(bool (*function)(void** buffer));
void ust_reader_playbackdevice_setOnFreeBuffer(bool (*function)(void* buffer));
void ust_reader_playbackdevice_setOnOpen(bool (*function)(const struct ust_PCMInfo* format));
void ust_reader_playbackdevice_setOnWrite(bool (*function)(void** buffer, const void* data, unsigned length,
                                                           unsigned identifier));
void ust_reader_playbackdevice_setOnIsOpen(bool (*function)(void));
void ust_reader_playbackdevice_setOnPause(bool (*function)(void));
void ust_reader_playbackdevice_setOnResume(bool (*function)(void));
/// Both arguments are null. The host answers with `ust_reader_playbackdevice_stopped`.
void ust_reader_playbackdevice_setOnStop(void (*function)(void*, void*));
void ust_reader_playbackdevice_setOnGetState(int (*function)(void));

/// The host's reports, from any thread but not from inside one of its functions above.
void ust_reader_playbackdevice_stopped(void);
/// The buffer that was written with this identifier has been played.
void ust_reader_playbackdevice_bufferDone(unsigned identifier);

#ifdef __cplusplus
}
#endif
