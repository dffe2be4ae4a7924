#include "support/nginx.h"

#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace test {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

constexpr int attempts = 5;
constexpr auto startLimit = 20s;
constexpr char installedNginx[] = "/usr/sbin/nginx";

sockaddr_in loopback(int port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    return address;
}

/// A port that was free a moment ago. Another program may take it meanwhile, so a start that fails is tried again.
int freeLoopbackPort() {
    const int probe = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address = loopback(0);
    socklen_t length = sizeof address;
    const bool bound = bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                       getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length) == 0;
    close(probe);
    if (!bound)
        throw std::runtime_error("no free loopback port");
    return ntohs(address.sin_port);
}

bool acceptsConnections(int port) {
    const int probe = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_in address = loopback(port);
    const bool connected = connect(probe, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    close(probe);
    return connected;
}

/// Runs a tool to its end, its output going to `log`.
void runTool(std::vector<std::string> arguments, const fs::path& log) {
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    pid_t process = -1;
    const int error = posix_spawnp(&process, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0)
        throw std::runtime_error("cannot run " + arguments[0]);
    int status = 0;
    if (waitpid(process, &status, 0) != process || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error(arguments[0] + " failed: " + readFile(log));
}

std::string configuration(const fs::path& prefix, const Nginx::Options& options, int port) {
    const std::string root = options.root.empty() ? (prefix / "empty").string() : options.root.string();
    std::string server = "listen 127.0.0.1:" + std::to_string(port) + (options.tls ? " ssl" : "") + ";\n";
    if (options.tls) {
        server += "ssl_certificate " + (prefix / "certificate.pem").string() + ";\n";
        server += "ssl_certificate_key " + (prefix / "key.pem").string() + ";\n";
    }
    server += "root " + root + ";\n";
    if (!options.backend.empty()) {
        server += "location / { try_files $uri @backend; }\n";
        server += "location @backend { proxy_pass " + options.backend +
                  "; proxy_http_version 1.1; proxy_buffering off; proxy_set_header Host $http_host; }\n";
    }
    std::string text = "daemon off;\nmaster_process off;\npid " + (prefix / "nginx.pid").string() + ";\n";
    text += "error_log " + (prefix / "error.log").string() + ";\nevents { worker_connections 64; }\n";
    text += "http {\naccess_log off;\ndefault_type application/octet-stream;\nsendfile on;\n";
    for (const char* kind : {"client_body", "proxy", "fastcgi", "uwsgi", "scgi"})
        text += std::string(kind) + "_temp_path " + (prefix / kind).string() + ";\n";
    return text + "server {\n" + server + "}\n}\n";
}

} // namespace

Nginx::Nginx(const Options& options) : tls_(options.tls) {
    fs::create_directories(prefix_ / "empty");
    if (tls_) {
        runTool({"openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
                 "-days", "2", "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1", "-keyout",
                 prefix_ / "key.pem", "-out", certificate()},
                prefix_ / "openssl.log");
    }
    for (int attempt = 0; attempt < attempts; ++attempt) {
        if (tryToStart(options))
            return;
    }
    throw std::runtime_error("nginx did not start: " + readFile(prefix_ / "error.log"));
}

Nginx::~Nginx() {
    stop();
}

bool Nginx::tryToStart(const Options& options) {
    port_ = freeLoopbackPort();
    const fs::path config = prefix_.write("nginx.conf", configuration(prefix_.path(), options, port_));
    const fs::path errors = prefix_ / "error.log";
    const std::string prefixArgument = prefix_.path().string() + "/";
    const char* program = fs::exists(installedNginx) ? installedNginx : "nginx";
    const char* argv[] = {program, "-p", prefixArgument.c_str(), "-c", config.c_str(), "-e", errors.c_str(), nullptr};
    const int log = open(errors.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);

    process_ = fork();
    if (process_ == 0) {
        // Nothing but calls that are safe after a fork: nginx goes with the thread that started it.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        dup2(log, STDOUT_FILENO);
        dup2(log, STDERR_FILENO);
        execvp(program, const_cast<char**>(argv));
        _exit(127);
    }
    close(log);
    if (process_ < 0)
        throw std::runtime_error("cannot start nginx");

    for (const auto limit = std::chrono::steady_clock::now() + startLimit; std::chrono::steady_clock::now() < limit;
         std::this_thread::sleep_for(5ms)) {
        int status = 0;
        if (waitpid(process_, &status, WNOHANG) == process_) {
            process_ = -1;
            if (readFile(errors).find("Address already in use") == std::string::npos)
                throw std::runtime_error("nginx stopped: " + readFile(errors));
            return false;
        }
        if (acceptsConnections(port_))
            return true;
    }
    stop();
    throw std::runtime_error("nginx took no connections: " + readFile(errors));
}

void Nginx::stop() {
    if (process_ <= 0)
        return;
    kill(process_, SIGKILL);
    waitpid(process_, nullptr, 0);
    process_ = -1;
}

std::string Nginx::url(const std::string& target) const {
    return (tls_ ? "https://127.0.0.1:" : "http://127.0.0.1:") + std::to_string(port_) + target;
}

fs::path Nginx::certificate() const {
    return prefix_ / "certificate.pem";
}

} // namespace test
