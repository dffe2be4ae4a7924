#include "core/flooded_connections.h"

#include <QHostAddress>

#include <arpa/inet.h>
#include <dirent.h>
#include <fcntl.h>
#include <linux/sockios.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <cstring>
#include <memory>
#include <string_view>
#include <thread>

namespace bs {

namespace {

/// A connection at rest holds nothing unread, and one that is read in step next to nothing at most moments; one that is
/// written faster than it is read holds more than this at nearly every moment, though not at each.
constexpr int floodedBytes = 1024;
/// So the sockets are looked at a few times, a little apart.
constexpr int looks = 8;
constexpr auto betweenLooks = std::chrono::milliseconds(2);

bool isPeer(int socket, const QUrl& server) {
    sockaddr_storage peer{};
    socklen_t size = sizeof peer;
    if (getpeername(socket, reinterpret_cast<sockaddr*>(&peer), &size) != 0)
        return false;
    const int standardPort = server.scheme() == "https" ? 443 : 80;
    const QHostAddress wanted(server.host());
    QHostAddress address;
    quint16 port = 0;
    if (peer.ss_family == AF_INET) {
        const auto& in = reinterpret_cast<const sockaddr_in&>(peer);
        address.setAddress(ntohl(in.sin_addr.s_addr));
        port = ntohs(in.sin_port);
    } else if (peer.ss_family == AF_INET6) {
        const auto& in = reinterpret_cast<const sockaddr_in6&>(peer);
        address.setAddress(in.sin6_addr.s6_addr);
        port = ntohs(in.sin6_port);
    } else {
        return false;
    }
    return port == server.port(standardPort) && (wanted.isNull() || address.isEqual(wanted));
}

/// A socket that is only shut down is still read, as long as its server writes on; so the connection is reset, and
/// the number that its owner holds is given a socket that is connected to nothing, whose next read fails. The owner
/// closes that one itself, so no number is freed beneath it for another file to take.
bool endBeneathItsOwner(int socket) {
    const linger abrupt{.l_onoff = 1, .l_linger = 0};
    setsockopt(socket, SOL_SOCKET, SO_LINGER, &abrupt, sizeof abrupt);
    shutdown(socket, SHUT_RDWR);
    const int unconnected = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (unconnected < 0)
        return false;
    const bool replaced = dup3(unconnected, socket, O_CLOEXEC) == socket;
    close(unconnected);
    return replaced;
}

int resetFloodedOnce(const QUrl& server) {
    const std::unique_ptr<DIR, int (*)(DIR*)> folder(opendir("/proc/self/fd"),
                                                     [](DIR* open) { return closedir(open); });
    if (!folder)
        return 0;
    int count = 0;
    while (const dirent* entry = readdir(folder.get())) {
        const std::string_view name = entry->d_name;
        int socket = -1;
        if (std::from_chars(name.data(), name.data() + name.size(), socket).ec != std::errc() || socket < 0)
            continue;
        struct stat status {};
        int unread = 0;
        if (socket == dirfd(folder.get()) || fstat(socket, &status) != 0 || !S_ISSOCK(status.st_mode) ||
            !isPeer(socket, server) || ioctl(socket, SIOCINQ, &unread) != 0 || unread <= floodedBytes)
            continue;
        if (endBeneathItsOwner(socket))
            ++count;
    }
    return count;
}

} // namespace

int resetFloodedConnections(const QUrl& server) {
    int count = 0;
    for (int look = 0; look < looks; ++look) {
        if (look > 0)
            std::this_thread::sleep_for(betweenLooks);
        count += resetFloodedOnce(server);
    }
    return count;
}

} // namespace bs
