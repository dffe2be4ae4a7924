/// Parses that the host carries out with a parser of its own. Its events pass through the same rules as the engine's.
#pragma once

#include "foundation/xml_events.h"

namespace ust::XML {

/// Has the host parse the stream of this key, and returns the host's result; 0 when the key is in use or the host has
/// no load function. The handlers run under a lock and must not start another external parse.
long ust_xml_open_external(unsigned key, Handlers handlers);

} // namespace ust::XML
