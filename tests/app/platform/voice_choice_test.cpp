#include "platform/voice_choice.h"

#include <gmock/gmock.h>

namespace lq {
namespace {

TEST(VoiceChoice, TakesAVoiceOfTheTextsLanguageWhereTheChosenOneIsOfAnother) {
    const std::vector<SystemVoice> listed{{"Arabic", "ar"},
                                          {"English (Great Britain)", "en-GB"},
                                          {"English (America)", "en-US"},
                                          {"French (Belgium)", "fr-BE"},
                                          {"French (France)", "fr-FR"},
                                          {"Hebrew", "he"}};
    const SystemVoice british{"English (Great Britain)+Max", "en-GB"};
    const SystemVoice system{"", ""};
    const struct {
        SystemVoice chosen;
        const char* language;
        SystemVoice spoken;
    } cases[] = {
        {british, "", british},
        {british, "und", british},
        // The reader's own voice for their language stays theirs, whatever the region.
        {british, "en-US", british},
        {british, "EN", british},
        {british, "ar", {"", "ar"}},
        {british, "ar-SA", {"", "ar"}},
        {british, "AR_eg", {"", "ar"}},
        {british, "fr-fr", {"", "fr-FR"}},
        {british, "fr", {"", "fr"}},
        {british, "fr-CA", {"", "fr"}},
        {british, "he-IL", {"", "he"}},
        // Where no voice speaks the language, the reader's does.
        {british, "tlh", british},
        {british, "a", british},
        {system, "en-US", {"", "en-US"}},
        {system, "", system},
    };
    for (const auto& [chosen, language, spoken] : cases) {
        EXPECT_EQ(voiceForLanguage(chosen, language, listed), spoken) << chosen.name << " for " << language;
        if (spoken != chosen) {
            EXPECT_FALSE(speaksLanguage(chosen, language)) << chosen.name << " for " << language;
        }
    }
    EXPECT_EQ(voiceForLanguage(british, "ar", {}), british) << "without a list of voices";
}

} // namespace
} // namespace lq
