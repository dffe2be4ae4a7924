#include <datasync/lexicons.h>

#include "api/c_text.h"
#include "sync/client.h"

using namespace datasync;

int datasync_lq_lexicons_count() {
    return static_cast<int>(client().lexicons.count());
}

const char* datasync_lq_lexicons_getNameAt(int index) {
    static std::string buffer;
    return lendToHost(buffer, client().lexicons.nameAt(index));
}

bool datasync_lq_lexicons_add(const char* name) {
    return client().lexicons.add(fromHost(name));
}

void datasync_lq_lexicons_delete_dictionary(const char* name) {
    client().lexicons.remove(fromHost(name));
}

int datasync_lq_lexicons_getEntryCount(const char* name) {
    return static_cast<int>(client().lexicons.entryCount(fromHost(name)));
}

const char* datasync_lq_lexicons_getWordAt(const char* name, unsigned index) {
    static std::string buffer;
    return lendToHost(buffer, client().lexicons.entryAt(fromHost(name), index).word);
}

const char* datasync_lq_lexicons_getReplacementAt(const char* name, unsigned index) {
    static std::string buffer;
    return lendToHost(buffer, client().lexicons.entryAt(fromHost(name), index).replacement);
}

bool datasync_lq_lexicons_addWord(const char* name, const char* word, const char* replacement) {
    return replacement && client().lexicons.addWord(fromHost(name), {fromHost(word), replacement});
}

void datasync_lq_lexicons_deleteEntryAt(const char* name, unsigned index) {
    client().lexicons.deleteEntryAt(fromHost(name), index);
}

bool datasync_lq_lexicons_moveEntry(const char* name, unsigned from, unsigned to) {
    return client().lexicons.moveEntry(fromHost(name), from, to);
}

bool datasync_lq_lexicons_sync() {
    return client().lexicons.sync();
}

void datasync_lumenquill_setLexiconsChangedCallback(void (*callback)()) {
    client().host.slots.lexiconsChanged = callback;
}
