/// Ownership of what GLib-based libraries hand out.
#pragma once

#include <glib-object.h>

#include <memory>
#include <string>

namespace ust::platform {

template <auto release>
struct Releaser {
    template <class T>
    void operator()(T* object) const {
        release(object);
    }
};

/// A C object that `release` frees.
template <class T, auto release>
using Owned = std::unique_ptr<T, Releaser<release>>;

template <class T>
using GObjectPtr = Owned<T, g_object_unref>;

/// Copies and frees a string that the caller owns. Null is the empty string.
inline std::string takeString(char* text) {
    const Owned<char, g_free> owned(text);
    return text ? text : "";
}

} // namespace ust::platform
