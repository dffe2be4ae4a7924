/// nginx on a loopback port, serving the files of a folder of its own.
#pragma once

#include "support/folders.h"

#include <gio/gio.h>

namespace test {

class FileServer {
public:
    enum class Ranges { Served, Ignored };

    explicit FileServer(Ranges ranges);
    ~FileServer();
    FileServer(const FileServer&) = delete;
    FileServer& operator=(const FileServer&) = delete;

    std::filesystem::path write(const std::string& name, std::string_view bytes) const {
        return folder_.write("files/" + name, bytes);
    }
    std::string url(const std::string& name) const { return "http://127.0.0.1:" + std::to_string(port_) + '/' + name; }

private:
    TempFolder folder_;
    int port_;
    GSubprocess* process_ = nullptr;
};

} // namespace test
