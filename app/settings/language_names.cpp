#include "settings/language_names.h"

#include "shell/localization.h"

namespace lq {

std::string languageName(const std::string& code) {
    const std::size_t dash = code.find('-');
    const std::string key = "language-" + code.substr(0, dash);
    const std::string name = LocalizedString(key);
    if (name == key)
        return code;
    return dash == std::string::npos ? name : name + " (" + code.substr(dash + 1) + ')';
}

} // namespace lq
