/// Ends, beneath Qt, the connections of this process on which a server floods Qt's network thread. While a head comes
/// faster than Qt reads it, a byte at a time, that thread stays within one read of the socket and takes no abort, so
/// that no other request of the process is served until the server stops. Resetting the connection beneath it ends
/// that read at once, and Qt then closes its socket itself. Any thread may call it.
#pragma once

#include <QUrl>

namespace bs {

/// Resets each connection to the host and port of `server` that, at one of a few looks over some
/// milliseconds, holds more unread bytes than a connection at rest or one read in step does; an address given by name
/// matches on its port alone. Returns how many were reset.
int resetFloodedConnections(const QUrl& server);

} // namespace bs
