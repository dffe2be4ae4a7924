#include "platform/loopback_socket.h"

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace ust {

std::optional<LoopbackSocket> LoopbackSocket::listenAt(int port) {
    constexpr int backlog = 8;
    constexpr int yes = 1;
    LoopbackSocket listener(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    const sockaddr_in address{.sin_family = AF_INET, .sin_port = htons(port), .sin_addr = {htonl(INADDR_LOOPBACK)}};
    setsockopt(listener.descriptor_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    if (bind(listener.descriptor_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        listen(listener.descriptor_, backlog) != 0)
        return std::nullopt;
    return listener;
}

LoopbackSocket::~LoopbackSocket() {
    if (descriptor_ >= 0)
        close(descriptor_);
}

std::optional<LoopbackSocket> LoopbackSocket::accept() {
    constexpr int momentMs = 100;
    constexpr timeval patience{.tv_sec = 5};
    pollfd waiting{.fd = descriptor_, .events = POLLIN};
    const int accepted = poll(&waiting, 1, momentMs) > 0 ? accept4(descriptor_, nullptr, nullptr, SOCK_CLOEXEC) : -1;
    if (accepted < 0)
        return std::nullopt;
    for (const int option : {SO_RCVTIMEO, SO_SNDTIMEO})
        setsockopt(accepted, SOL_SOCKET, option, &patience, sizeof patience);
    return LoopbackSocket(accepted);
}

bool LoopbackSocket::receive(std::string& bytes) {
    char buffer[4096];
    const ssize_t count = recv(descriptor_, buffer, sizeof buffer, 0);
    if (count > 0)
        bytes.append(buffer, count);
    return count > 0;
}

void LoopbackSocket::send(std::string_view bytes) {
    for (ssize_t sent; !bytes.empty() && (sent = ::send(descriptor_, bytes.data(), bytes.size(), MSG_NOSIGNAL)) > 0;)
        bytes.remove_prefix(sent);
}

} // namespace ust
