#include "fuzz/harness.h"

#include "support/folders.h"

#include <cstdint>

/// Puts the seeds into the corpus folder, which is the last argument unless single inputs are being replayed.
extern "C" int LLVMFuzzerInitialize(int* count, char*** arguments) {
    const std::filesystem::path corpus = (*arguments)[*count - 1];
    if (is_directory(corpus)) {
        int number = 0;
        for (const std::string& seed : fuzz::seeds())
            test::writeFile(corpus / ("seed" + std::to_string(++number)), seed);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    fuzz::tryInput({reinterpret_cast<const char*>(bytes), size});
    return 0;
}
