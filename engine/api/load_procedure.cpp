#include "api/load_procedure.h"

#include "api/open_book.h"
#include "foundation/load_error.h"

namespace ust {

bool loadDocument(const LoadTimer& timer, const std::function<DocumentPtr()>& loader) {
    clearLoadErrors();
    setLoadError(LoadError::None);
    const auto start = logClockNow();
    const bool loaded = guarded(false, [&] {
        const DocumentPtr document = loader();
        if (document) {
            reader().setDocument(document);
            if (timer.summary)
                document->log();
        }
        return document != nullptr;
    });
    if (!loaded && latestLoadError == LoadError::None)
        setLoadError(LoadError::Unreadable);
    if (loaded)
        logDuration(start, LogLevel::Info, timer.succeeded.c_str());
    else
        logDuration(start, timer.failureLevel, timer.failed.c_str());
    return loaded;
}

LoadFolders& loadFolders() {
    static LoadFolders folders;
    return folders;
}

} // namespace ust
