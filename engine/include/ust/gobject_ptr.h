/// Ownership of what GLib-based libraries hand out, written once for the engine and the application alike: an owner
/// frees its object with the object's own release function when it goes, and never a null one. Header-only, with
/// nothing of libust.so behind it; an owner may be used on whichever thread may use its object.
#pragma once

#include <glib-object.h>

#include <memory>
#include <string>

namespace ust {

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

} // namespace ust
