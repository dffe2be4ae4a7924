#include "support/process_memory.h"

#include <charconv>
#include <fstream>
#include <string>

namespace test {

std::int64_t statusBytes(std::string_view field) {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with(field)) {
            std::int64_t kib = 0;
            const std::size_t digits = line.find_first_of("0123456789");
            if (digits != std::string::npos)
                std::from_chars(line.data() + digits, line.data() + line.size(), kib);
            return kib * 1024;
        }
    }
    return 0;
}

void restartResidentPeak() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

} // namespace test
