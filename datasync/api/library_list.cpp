#include <datasync/library_list.h>

#include "api/c_text.h"
#include "sync/client.h"

using namespace datasync;

void datasync_lumenquill_addDefaultProvider(const char* providerId) {
    client().libraries.addDefault(fromHost(providerId));
}

void datasync_lumenquill_clearProviderList() {
    client().libraries.clearDefaults();
}

bool datasync_lumenquill_isProviderEnabled(const char* providerId) {
    return client().libraries.isEnabled(fromHost(providerId));
}

bool datasync_lumenquill_enableProvider(const char* providerId) {
    return client().libraries.setEnabled(fromHost(providerId), true);
}

bool datasync_lumenquill_disableProvider(const char* providerId) {
    return client().libraries.setEnabled(fromHost(providerId), false);
}

bool datasync_lumenquill_syncProviderList() {
    return client().libraries.sync();
}

void datasync_lumenquill_setLibraryListChangedCallback(void (*callback)()) {
    client().host.slots.libraryListChanged = callback;
}
