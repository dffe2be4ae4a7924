#include "shell/localization.h"

#include "platform/folders.h"
#include "shell/text_format.h"

#include <glib.h>
#include <langinfo.h>
#include <libintl.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <unordered_map>

namespace lq {
namespace {

constexpr char domain[] = "lumenquill";

std::unordered_map<std::string, std::string> loadEnglishTexts() {
    bindtextdomain(domain, (resourcesFolder().parent_path() / "locale").c_str());
    bind_textdomain_codeset(domain, "UTF-8");

    std::unordered_map<std::string, std::string> texts;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(resourcesFolder() / "texts", error)) {
        std::ifstream file(entry.path());
        for (std::string line; std::getline(file, line);) {
            if (const std::size_t equals = line.find('='); equals != std::string::npos && !line.starts_with('#'))
                texts.emplace(line.substr(0, equals), line.substr(equals + 1));
        }
    }
    return texts;
}

} // namespace

std::string LocalizedString(const std::string& key) {
    static const auto english = loadEnglishTexts();
    const auto found = english.find(key);
    return found == english.end() ? key : dgettext(domain, found->second.c_str());
}

std::string LocalizedString(const std::string& key, long long number) {
    std::string text = LocalizedString(key);
    if (const std::size_t place = text.find("%d"); place != std::string::npos)
        text.replace(place, 2, LocalizedNumber(number));
    return text;
}

int getLangCode() {
    constexpr int france = 33;
    if (std::string_view(g_get_language_names()[0]).starts_with("fr_CA"))
        return france;
    return std::max(1, static_cast<int>(leadingNumber(nl_langinfo(_NL_TELEPHONE_INT_PREFIX))));
}

std::string LocalizedNumber(long long number) {
    std::array<char, 96> text;
    std::snprintf(text.data(), text.size(), "%Illd", number);
    return text.data();
}

} // namespace lq
