#include "support/goal.h"

#include "engine/support/web_page.h"
#include "support/book_builder.h"

#include <dirent.h>
#include <fstream>
#include <sstream>
#include <unistd.h>
#include <ust/text_settings.h>

namespace {

/// A field of /proc/PID/status, in bytes; 0 when there is none.
double statusBytes(pid_t process, const std::string& field) {
    std::ifstream status("/proc/" + std::to_string(process) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with(field + ":"))
            return std::stod(line.substr(field.size() + 1)) * 1024;
    }
    return 0;
}

/// The web views' processes that this one started, the latest last.
std::vector<pid_t> webProcesses() {
    std::vector<pid_t> found;
    DIR* folder = opendir("/proc");
    while (const dirent* entry = folder ? readdir(folder) : nullptr) {
        const pid_t process = static_cast<pid_t>(std::atoi(entry->d_name));
        std::ifstream stat("/proc/" + std::to_string(process) + "/stat");
        std::string text((std::istreambuf_iterator<char>(stat)), {});
        const std::size_t nameEnd = text.rfind(')');
        if (process <= 0 || nameEnd == std::string::npos || text.find("(WebKitWebProces") == std::string::npos)
            continue;
        std::istringstream rest(text.substr(nameEnd + 2));
        char state = 0;
        pid_t parent = 0;
        rest >> state >> parent;
        if (parent == getpid())
            found.push_back(process);
    }
    if (folder)
        closedir(folder);
    std::ranges::sort(found);
    return found;
}

/// The peak resident size of the page viewer that shows the chapter's first page, in a web view of its own.
double viewerPeak(const std::string& block) {
    std::string chapter;
    while (chapter.size() < (5 << 20))
        chapter += block;
    const test::TempFolder folder;
    const auto book = folder.write("book.epub", test::Epub{.chapters = {chapter}}.files().zipped());
    test::WebPage page;
    // As the application sets it.
    ust_reader_textSettings_setLayoutOption(layoutOption_DocumentMaxSize, "2000000");
    page.load(book);
    page.show();
    const std::vector<pid_t> processes = webProcesses();
    return processes.empty() ? 0 : statusBytes(processes.back(), "VmHWM");
}

} // namespace

LQ_GOAL(PageViewer) {
    const std::string words = "Some words of a long chapter, to be read one page at a time. ";
    const double paragraphs = viewerPeak("<p>" + words + words + "</p>");
    const double divisions = viewerPeak("<div>" + words + words + "</div>");
    goal.atMost("page viewer's peak for a 5 MB chapter of divisions against one of paragraphs", divisions / paragraphs,
                1.5);
}
