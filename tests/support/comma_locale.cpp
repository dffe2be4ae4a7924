#include "support/comma_locale.h"

#include <cstdlib>

namespace test {

CommaLocale::CommaLocale() {
    // Compiled here, so that the machine need not have the locale installed.
    const std::string command = "localedef -i de_DE -f ISO-8859-1 '" + (definitions_ / "de_DE").string() + "'";
    if (std::system(command.c_str()) != 0)
        throw std::runtime_error("failed: " + command);
    setenv("LOCPATH", definitions_.path().c_str(), 1);
    previous_ = std::locale::global(std::locale("de_DE"));
}

CommaLocale::~CommaLocale() {
    unsetenv("LOCPATH");
    std::locale::global(previous_);
}

} // namespace test
