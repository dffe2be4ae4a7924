/// Tells whether anything opened a file while it was watched, so that a test can show that a request which must never
/// be made was not: a refusal that is only told by its outcome could still have read the file.
#pragma once

#include <filesystem>

namespace test {

class OpenWatch {
public:
    explicit OpenWatch(const std::filesystem::path& file);
    ~OpenWatch();
    OpenWatch(const OpenWatch&) = delete;
    OpenWatch& operator=(const OpenWatch&) = delete;

    /// Whether the file was opened since the watch began, by this process or another.
    bool opened() const;

private:
    int watcher_ = -1;
};

} // namespace test
