/// A real web server for tests and benchmarks: a private nginx on a free loopback port, with its own configuration,
/// logs and prefix in a temporary folder. It serves the files of `root`, passes what is not there to `backend`, and is
/// stopped when the object goes:
///
///     test::Nginx web({.root = folder.path(), .tls = true});
///     fetch(web.url("/book.epub"));  // https://127.0.0.1:<port>/book.epub, signed by web.certificate()
#pragma once

#include "support/folders.h"

#include <filesystem>
#include <string>

#include <sys/types.h>

namespace test {

class Nginx {
public:
    struct Options {
        /// Empty: nothing is served from files.
        std::filesystem::path root;
        /// "http://127.0.0.1:<port>", which gets every request for a file that `root` does not hold.
        std::string backend;
        /// HTTPS, with a self-signed certificate for 127.0.0.1 made now.
        bool tls = false;
    };

    /// Returns once the port takes connections; throws when nginx cannot start.
    explicit Nginx(const Options& options);
    ~Nginx();
    Nginx(const Nginx&) = delete;
    Nginx& operator=(const Nginx&) = delete;

    /// "http://127.0.0.1:<port>" or "https://...", followed by `target`.
    std::string url(const std::string& target = "/") const;
    /// The certificate in PEM, which is its own authority.
    std::filesystem::path certificate() const;
    pid_t process() const { return process_; }

private:
    bool tryToStart(const Options& options);
    void stop();

    TempFolder prefix_;
    bool tls_ = false;
    int port_ = 0;
    pid_t process_ = -1;
};

} // namespace test
