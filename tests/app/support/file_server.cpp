#include "app/support/file_server.h"

#include <thread>

namespace test {
namespace {

int freePort() {
    GSocketListener* listener = g_socket_listener_new();
    const int port = g_socket_listener_add_any_inet_port(listener, nullptr, nullptr);
    g_socket_listener_close(listener);
    g_object_unref(listener);
    return port;
}

} // namespace

FileServer::FileServer(Ranges ranges) : port_(freePort()) {
    std::string http = "types { audio/mpeg mp3; text/html html; application/smil smil; }\n"
                       "access_log off;\n";
    for (const std::string kind : {"client_body", "proxy", "fastcgi", "uwsgi", "scgi"})
        http += kind + "_temp_path temp;\n";
    if (ranges == Ranges::Ignored)
        http += "max_ranges 0;\n";
    http += "server { listen 127.0.0.1:" + std::to_string(port_) + "; root files; }\n";
    const auto configuration = folder_.write(
        "nginx.conf", "daemon off; master_process off; pid nginx.pid; events {}\nhttp {\n" + http + "}\n");

    process_ = g_subprocess_new(G_SUBPROCESS_FLAGS_NONE, nullptr, "/usr/sbin/nginx", "-e", "stderr", "-p",
                                folder_.path().c_str(), "-c", configuration.c_str(), nullptr);
    // It writes this file once it listens.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!exists(folder_ / "nginx.pid")) {
        if (!process_ || std::chrono::steady_clock::now() > deadline)
            throw std::runtime_error("nginx did not start");
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

FileServer::~FileServer() {
    g_subprocess_force_exit(process_);
    g_subprocess_wait(process_, nullptr, nullptr);
    g_object_unref(process_);
}

} // namespace test
