/// The libraries that the reader has switched on. The list lives in the general store.
#pragma once

#include <stdbool.h>

#ifdef __cplusplus
extern "C" {
#endif

/// Default libraries count as enabled until the reader makes a first choice.
void datasync_lumenquill_addDefaultProvider(const char* providerId);
void datasync_lumenquill_clearProviderList(void);

bool datasync_lumenquill_isProviderEnabled(const char* providerId);

/// Both record the choice and send it. The callback follows when the exchange ends, or at once when there is none.
bool datasync_lumenquill_enableProvider(const char* providerId);
bool datasync_lumenquill_disableProvider(const char* providerId);

/// True when a request started; the callback follows its reply.
bool datasync_lumenquill_syncProviderList(void);

void datasync_lumenquill_setLibraryListChangedCallback(void (*callback)(void));

#ifdef __cplusplus
}
#endif
