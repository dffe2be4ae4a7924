#include <datasync/reader_settings.h>

#include "api/c_text.h"
#include "store/number_text.h"
#include "sync/client.h"

#include <algorithm>

using namespace datasync;

namespace {

constexpr int whiteColour = 0xFFFFFF;
constexpr char mathLanguageKey[] = "math_language";

std::string toStored(int value) {
    return std::to_string(value);
}

std::string toStored(bool value) {
    return value ? "true" : "false";
}

std::string toStored(const char* value) {
    return value;
}

/// A text is returned in `buffer`.
template <class Type>
Type get(const char* key, Type fallback, std::string& buffer) {
    buffer = client().settings.get(key).value_or(toStored(fallback));
    if constexpr (std::is_same_v<Type, int>)
        return leadingInteger(buffer);
    else if constexpr (std::is_same_v<Type, bool>)
        return buffer == toStored(true);
    else
        return buffer.c_str();
}

template <class Type>
bool set(const char* key, Type value, bool isAllowed) {
    if (isAllowed)
        client().settings.set(key, toStored(value));
    return isAllowed;
}

bool isAmong(std::span<const int> choices, int value) {
    return std::ranges::count(choices, value) > 0;
}

bool isAmong(std::span<const char* const> choices, const char* value) {
    return value && std::ranges::count(choices, std::string_view(value)) > 0;
}

int choiceAt(std::span<const int> choices, std::size_t index) {
    constexpr int noSuchChoice = -999;
    return index < choices.size() ? choices[index] : noSuchChoice;
}

const char* choiceAt(std::span<const char* const> choices, std::size_t index) {
    return index < choices.size() ? choices[index] : "INDEX NOT FOUND";
}

enum class Reset { Text, Audio };

void reset(Reset which) {
#define RESET_ROW(Name, Type, key, reset, ...) {key, Reset::reset},
    constexpr std::pair<const char*, Reset> rows[] = {DATASYNC_READER_SETTINGS(RESET_ROW, RESET_ROW, RESET_ROW)};
    std::vector<const char*> keys;
    for (const auto& [key, reset] : rows) {
        if (reset == which)
            keys.push_back(key);
    }
    client().settings.reset(keys);
}

} // namespace

#define DEFINE_SETTING(Name, Type, key, fallback, isAllowed)                                                           \
    Type datasync_lq_settings_get##Name() {                                                                            \
        static std::string buffer;                                                                                     \
        return get<Type>(key, fallback, buffer);                                                                       \
    }                                                                                                                  \
    bool datasync_lq_settings_set##Name(Type value) {                                                                  \
        return set(key, value, isAllowed);                                                                             \
    }                                                                                                                  \
    Type datasync_lq_settings_getDefault##Name() {                                                                     \
        return fallback;                                                                                               \
    }

#define DEFINE_CHOICE(Name, Type, key, reset, fallback, ...)                                                           \
    constexpr Type choicesOf##Name[] = {__VA_ARGS__};                                                                  \
    DEFINE_SETTING(Name, Type, key, fallback, isAmong(choicesOf##Name, value))                                         \
    int datasync_lq_settings_get##Name##Count() {                                                                      \
        return std::size(choicesOf##Name);                                                                             \
    }                                                                                                                  \
    Type datasync_lq_settings_get##Name##At(int index) {                                                               \
        return choiceAt(choicesOf##Name, index);                                                                       \
    }

#define DEFINE_COLOUR(Name, Type, key, reset, fallback)                                                                \
    DEFINE_SETTING(Name, Type, key, fallback, value >= 0 && value <= whiteColour)

#define DEFINE_SWITCH(Name, Type, key, reset, fallback) DEFINE_SETTING(Name, Type, key, fallback, true)

DATASYNC_READER_SETTINGS(DEFINE_CHOICE, DEFINE_COLOUR, DEFINE_SWITCH)

const char* datasync_lq_settings_getMathLanguage() {
    static std::string buffer;
    return get(mathLanguageKey, "en", buffer);
}

bool datasync_lq_settings_setMathLanguage(const char* language) {
    return set(mathLanguageKey, language, language != nullptr);
}

const char* datasync_lq_settings_getSelectedLexicon() {
    static std::string buffer;
    return lendToHost(buffer, client().lexicons.selected());
}

bool datasync_lq_settings_setSelectedLexicon(const char* name) {
    if (name)
        client().lexicons.select(name);
    return name != nullptr;
}

void datasync_lq_settings_resetTextSettings() {
    reset(Reset::Text);
}

void datasync_lq_settings_resetAudioSettings() {
    reset(Reset::Audio);
}

bool datasync_lq_settings_sync(const char* path) {
    if (path && *path)
        client().settings.open(path);
    return client().settings.sync();
}

void datasync_lq_settings_beginChanges() {
    client().settings.beginChanges();
}

void datasync_lq_settings_endChanges() {
    client().settings.endChanges();
}

bool datasync_lq_settings_saveOwed() {
    return client().settings.writeOwedSave();
}

void datasync_lq_settings_setSaveCallback(void (*callback)(bool saved)) {
    client().settings.onSaved(callback ? std::function<void(bool)>(callback) : nullptr);
}
