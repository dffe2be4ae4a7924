#pragma once

#include "support/folders.h"

#include <locale>

namespace test {

/// Puts the whole process, C and C++ alike, under a locale that writes 1,5 for one and a half, while it lives.
class CommaLocale {
public:
    CommaLocale();
    ~CommaLocale();

private:
    TempFolder definitions_;
    std::locale previous_;
};

} // namespace test
