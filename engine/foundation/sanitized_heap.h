/// Whether a sanitizer's runtime holds the heap: its allocation functions then stand for the engine's, and it tells of
/// each allocation through hooks instead.
#pragma once

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define LQ_SANITIZERS_HOLD_THE_HEAP 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define LQ_SANITIZERS_HOLD_THE_HEAP 1
#endif
#endif

#ifndef LQ_SANITIZERS_HOLD_THE_HEAP
#define LQ_SANITIZERS_HOLD_THE_HEAP 0
#endif
