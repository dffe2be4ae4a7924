#include "audio/math_engine.h"
#include "audio/math_speech.h"
#include "foundation/text.h"
#include "support/folders.h"

#include <gmock/gmock.h>
#include <ust/math.h>

#include <future>
#include <set>
#include <thread>

namespace ust {
namespace {

using math::GetSpeechText;
using testing::AllOf;
using testing::HasSubstr;

constexpr char quadratic[] = "<m:math><m:mi>x</m:mi><m:mo>=</m:mo><m:mfrac><m:mrow><m:mo>-</m:mo><m:mi>b</m:mi>"
                             "<m:mo>&PlusMinus;</m:mo><m:msqrt><m:msup><m:mi>b</m:mi><m:mn>2</m:mn></m:msup>"
                             "<m:mo>-</m:mo><m:mn>4</m:mn><m:mi>a</m:mi><m:mi>c</m:mi></m:msqrt></m:mrow>"
                             "<m:mrow><m:mn>2</m:mn><m:mi>a</m:mi></m:mrow></m:mfrac></m:math>";
constexpr char matrix[] = "<math xmlns='http://www.w3.org/1998/Math/MathML'><mo>(</mo><mtable>"
                          "<mtr><mtd><mn>1</mn></mtd><mtd><mn>2</mn></mtd></mtr>"
                          "<mtr><mtd><mn>3</mn></mtd><mtd><mn>4</mn></mtd></mtr></mtable><mo>)</mo></math>";
constexpr char sum[] = "<math><munderover><mo>∑</mo><mrow><mi>i</mi><mo>=</mo><mn>1</mn></mrow><mi>n</mi>"
                       "</munderover><mi>i</mi></math>";

class MathSpeech : public testing::Test {
protected:
    void SetUp() override {
        ust_reader_math_setRulesDir((test::buildFolder() / "share/lumenquill/math").c_str());
        ASSERT_TRUE(ust_reader_math_setLanguage("en"));
        ASSERT_TRUE(ust_reader_math_setSpeechStyle(0));
        ASSERT_TRUE(ust_reader_math_setSpeechVerbosity(2));
    }
};

TEST_F(MathSpeech, SpeaksEnglishAndGerman) {
    EXPECT_THAT(GetSpeechText(quadratic), AllOf(HasSubstr("plus or minus the square root of b squared minus 4 a c"),
                                                HasSubstr("denominator 2 a")));
    EXPECT_THAT(GetSpeechText(matrix), AllOf(HasSubstr("2 by 2 matrix"), HasSubstr("Row 2")));
    EXPECT_THAT(GetSpeechText(sum), HasSubstr("sum from i equals 1 to n"));

    ASSERT_TRUE(ust_reader_math_setLanguage("de"));
    // The settings reach every thread, though the translator's own are each thread's.
    EXPECT_THAT(std::async(std::launch::async, GetSpeechText, quadratic).get(), HasSubstr("Quadratwurzel"));
    EXPECT_THAT(GetSpeechText(matrix), HasSubstr("Zeile 2"));
    EXPECT_THAT(GetSpeechText(sum), HasSubstr("Summe"));
}

TEST_F(MathSpeech, AFormulaAskedForLaterIsSpokenOnTheMathThreadAndTheAskerNeverWaits) {
    // The translator is held as it is at its start, and the asker goes on all the same.
    std::promise<void> release;
    math::speakLater(
        sum, [held = release.get_future().share()](const std::string&) { held.wait_for(std::chrono::seconds(5)); });
    std::promise<std::pair<std::thread::id, std::string>> heard;
    math::speakLater(quadratic, [&](const std::string& words) {
        heard.set_value({std::this_thread::get_id(), words});
    });
    auto answer = heard.get_future();
    EXPECT_EQ(answer.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout);
    release.set_value();
    const auto [thread, words] = answer.get();
    EXPECT_NE(thread, std::this_thread::get_id());
    EXPECT_THAT(words, HasSubstr("plus or minus the square root of b squared"));
}

TEST_F(MathSpeech, WhatAConverterFromTexWritesIsSaidAsItIsDrawn) {
    const auto row = [](const std::string& cells) { return "<mtable><mtr>" + cells + "</mtr></mtable>"; };
    const std::string aligned = row("<mtd><mn>2</mn><mi>x</mi></mtd><mtd><mo>=</mo><mn>1</mn></mtd><mtd/>");
    for (const std::string& whole : {"<math>" + aligned + "</math>", "<math><mrow>" + aligned + "</mrow></math>"})
        EXPECT_EQ(GetSpeechText(whole), "2 x equals 1") << whole;
    // A number written a digit at a time, as such converters do.
    EXPECT_EQ(GetSpeechText("<math><mi>x</mi><mo>=</mo><mn>1</mn>\n <mn>3</mn><mn>.5</mn><mo>+</mo><mn>2</mn></math>"),
              "x equals 13.5 plus 2");
    const std::string vector =
        "<math><mo>(</mo>" + row("<mtd><mn>1</mn></mtd><mtd><mn>2</mn></mtd>") + "<mo>)</mo></math>";
    EXPECT_THAT(GetSpeechText(vector), HasSubstr("1 by 2"));
    EXPECT_THAT(GetSpeechText("<math>" + aligned +
                              "<mtable><mtr><mtd><mn>3</mn></mtd></mtr><mtr><mtd><mn>4</mn></mtd>"
                              "</mtr></mtable></math>"),
                HasSubstr("2 lines"));
}

TEST_F(MathSpeech, EveryListedLanguageSpeaksInItsOwnWords) {
    const std::string english = GetSpeechText(quadratic);
    const auto languages = tokenize(ust_reader_math_getLanguages(), ",");
    ASSERT_GT(languages.size(), 10u);
    for (const std::string_view language : languages) {
        ASSERT_TRUE(ust_reader_math_setLanguage(std::string(language).c_str()));
        const std::string words = GetSpeechText(quadratic);
        EXPECT_GT(words.size(), 40u) << language;
        EXPECT_EQ(words == english, language == "en") << language;
    }
}

TEST_F(MathSpeech, StyleAndVerbosityChangeTheWords) {
    std::set<std::string> readings;
    for (const int style : {0, 1}) {
        for (const int verbosity : {0, 1, 2}) {
            ASSERT_TRUE(ust_reader_math_setSpeechStyle(style) && ust_reader_math_setSpeechVerbosity(verbosity));
            readings.insert(GetSpeechText(quadratic));
        }
    }
    EXPECT_EQ(readings.size(), 6u) << testing::PrintToString(readings);
    for (const int value : {-1, 0, 1, 2})
        EXPECT_TRUE(ust_reader_math_setImpairment(value) && ust_reader_math_setChemistry(value));
}

TEST_F(MathSpeech, RefusesWhatItCannotSpeak) {
    for (const char* broken : {"", "x + 1", "<math><mi>x</math>", "<p>x</p>", "<math/>"})
        EXPECT_EQ(GetSpeechText(broken), "") << broken;
    for (const char* language : {"xx", "", "..", "../Braille/UEB"})
        EXPECT_FALSE(ust_reader_math_setLanguage(language)) << language;
    EXPECT_THAT(GetSpeechText(sum), HasSubstr("sum"));

    const test::TempFolder empty;
    ust_reader_math_setRulesDir(empty.path().c_str());
    EXPECT_FALSE(ust_reader_math_setSpeechStyle(1));
    EXPECT_EQ(GetSpeechText(sum), "");
}

TEST(MathEngine, KeepsAnErrorUntilItIsTaken) {
    const auto take = [](char* result) {
        std::string text = result;
        FreeMathString(result);
        return text;
    };
    EXPECT_EQ(take(SetMathPreference("Colour", "red")), "");
    EXPECT_EQ(std::async(std::launch::async, [&] { return take(GetMathLastError()); }).get(), "");
    EXPECT_THAT(take(GetMathLastError()), HasSubstr("Colour"));
    EXPECT_EQ(take(GetMathLastError()), "");
}

} // namespace
} // namespace ust
