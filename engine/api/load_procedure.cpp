#include "api/load_procedure.h"

#include "api/open_book.h"
#include "foundation/load_error.h"

namespace ust {

bool loadDocument(const std::function<DocumentPtr()>& loader) {
    clearLoadErrors();
    setLoadError(LoadError::None);
    const bool loaded = guarded(false, [&] {
        const DocumentPtr document = loader();
        if (document) {
            reader().setDocument(document);
            document->log();
        }
        return document != nullptr;
    });
    if (!loaded && latestLoadError == LoadError::None)
        setLoadError(LoadError::Unreadable);
    return loaded;
}

LoadFolders& loadFolders() {
    static LoadFolders folders;
    return folders;
}

} // namespace ust
