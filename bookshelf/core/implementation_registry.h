/// Maps each implementation id to the class that serves it. The manager owns it.
#pragma once

#include "core/provider_implementation.h"

#include <QMap>

#include <memory>

namespace bs::ContentProvider {

struct ImplementationLoader {
    std::function<std::unique_ptr<ContentProviderImplementation>()> create;
    bool enabled = false;
};

class ImplementationRegistry {
public:
    /// Adds a row, not yet enabled.
    template <class Implementation>
    void add(const QString& iid) {
        loaders.insert(iid, {[] { return std::make_unique<Implementation>(); }});
    }

    QMap<QString, ImplementationLoader> loaders;
};

} // namespace bs::ContentProvider
