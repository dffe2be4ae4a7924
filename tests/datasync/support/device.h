/// A host of the data-sync client, as the application is: it starts the client on a folder and plays the reader.
#pragma once

#include "datasync/support/stand_in_service.h"

#include <datasync/datasync.h>

#include <functional>
#include <optional>

namespace test {

class Device {
public:
    enum class Account { None, Member };

    /// Replaces the process's client by a new one, as a restart would.
    Device(std::filesystem::path folder, const std::filesystem::path& serviceState, Account account);
    ~Device();

    void open(const char* bookId, const char* providerId = "library-7");
    static int addBookmark(double position = 0.5);
    static std::vector<int> bookmarkIds();
    static std::vector<std::string> recentTitles();

    const std::filesystem::path folder;
    StandInService service;
    ClientInfo clientInfo{"token", 1, "lq_ios", "1.0", false};

    double position = 0;
    /// Where a place sends the reader, as an engine that can show only some places rounds it.
    std::function<double(double)> shownAt = [](double place) { return place; };
    std::optional<double> wentTo;
    int lexiconNotices = 0;
    int recentNotices = 0;
    int libraryNotices = 0;
};

} // namespace test
