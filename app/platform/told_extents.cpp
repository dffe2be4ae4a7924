#include "platform/told_extents.h"

#include <utility>

namespace lq {

namespace {

AtkComponentIface* componentOf(gpointer kind) {
    return static_cast<AtkComponentIface*>(g_type_interface_peek(kind, ATK_TYPE_COMPONENT));
}

} // namespace

Extents placesToldBy(gpointer kind) {
    AtkComponentIface* const component = componentOf(kind);
    return component ? component->get_extents : nullptr;
}

Extents tellPlacesBy(gpointer kind, Extents drawn) {
    AtkComponentIface* const component = componentOf(kind);
    if (!component || !component->get_extents || component->get_extents == drawn)
        return nullptr;
    return std::exchange(component->get_extents, drawn);
}

} // namespace lq
