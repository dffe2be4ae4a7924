#include <ust/playback.h>

#include "audio/host_playback_device.h"

using ust::getSharedPlaybackDevice;

void ust_reader_playbackdevice_setBuffers(unsigned count, unsigned size) {
    getSharedPlaybackDevice()->setBuffers(count, size);
}

void ust_reader_playbackdevice_setOnAllocateBuffer(bool (*function)(void**)) {
    getSharedPlaybackDevice()->onAllocateBuffer.set(function);
}

void ust_reader_playbackdevice_setOnFreeBuffer(bool (*function)(void*)) {
    getSharedPlaybackDevice()->onFreeBuffer.set(function);
}

void ust_reader_playbackdevice_setOnOpen(bool (*function)(const ust_PCMInfo*)) {
    getSharedPlaybackDevice()->onOpen.set(function);
}

void ust_reader_playbackdevice_setOnWrite(bool (*function)(void**, const void*, unsigned, unsigned)) {
    getSharedPlaybackDevice()->onWrite.set(function);
}

void ust_reader_playbackdevice_setOnIsOpen(bool (*function)()) {
    getSharedPlaybackDevice()->onIsOpen.set(function);
}

void ust_reader_playbackdevice_setOnPause(bool (*function)()) {
    getSharedPlaybackDevice()->onPause.set(function);
}

void ust_reader_playbackdevice_setOnResume(bool (*function)()) {
    getSharedPlaybackDevice()->onResume.set(function);
}

void ust_reader_playbackdevice_setOnStop(void (*function)(void*, void*)) {
    getSharedPlaybackDevice()->onStop.set(function);
}

void ust_reader_playbackdevice_setOnGetState(int (*function)()) {
    getSharedPlaybackDevice()->onGetState.set(function);
}

void ust_reader_playbackdevice_stopped() {
    getSharedPlaybackDevice()->stopped();
}

void ust_reader_playbackdevice_bufferDone(unsigned identifier) {
    if (const auto& bufferDone = getSharedPlaybackDevice()->bufferDone)
        bufferDone(identifier);
}
