/// What every load function shares.
#pragma once

#include "document/document.h"

#include <functional>

namespace ust {

/// Starts the load errors afresh, runs the loader and makes its document the open book. When it gives none, the open
/// book stays and there is an error code.
bool loadDocument(const std::function<DocumentPtr()>& loader);

/// The host's folders. Set and read on the host's side, never by engine threads.
struct LoadFolders {
    std::string temporary;
    std::string appData;
    std::string certificateAuthorities;
};

LoadFolders& loadFolders();

} // namespace ust
