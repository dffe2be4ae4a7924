#include "api/load_procedure.h"

#include "api/open_book.h"
#include "foundation/load_error.h"
#include "foundation/memory_budget.h"

namespace ust {

namespace {

/// What the loader had built is gone by the time the error is told. Memory that ran out is told as such, whichever
/// allocation failed and whatever the code that asked for it made of the failure: a part that could not be read for
/// want of memory is not damaged.
DocumentPtr loadWithinBudget(const std::function<DocumentPtr()>& loader) {
    try {
        const MemoryBudget::Scope budget;
        DocumentPtr document = loader();
        MemoryBudget::check();
        if (document)
            document->heldAtLoad = document->memoryHeld = MemoryBudget::held();
        return document;
    } catch (const std::bad_alloc&) {
        ustLog(LogLevel::Error, "loadDocument", "%s", TooLargeForMemory().what());
        replaceLoadError(LoadError::TooLarge);
        return nullptr;
    }
}

} // namespace

bool loadDocument(const LoadTimer& timer, const std::function<DocumentPtr()>& loader) {
    clearLoadErrors();
    replaceLoadError(LoadError::None);
    const auto start = logClockNow();
    const bool loaded = guarded(false, [&] {
        const DocumentPtr document = loadWithinBudget(loader);
        if (document) {
            reader().setDocument(document);
            if (timer.summary)
                document->log();
        }
        return document != nullptr;
    });
    if (!loaded)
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
