#include "office/pdf_line_scripts.h"

#include <gmock/gmock.h>

namespace ust {
namespace {

/// The script of most letters of a line is that of its words of two letters or more: a formula's variables and an
/// abbreviation's letters tell none. Chinese, Japanese and Korean, mixed in a sentence, are one.
TEST(ScriptCounts, TakesTheScriptOfMostOfTheLinesWords) {
    for (const auto& [text, script] : {
             std::pair{"על «עבודתם הטובה» ועל סבלנותם הרבה (Thank you).", USCRIPT_HEBREW},
             {"«شكرا جزيلا» כתב גם בערבית, ואחר כך הוסיף", USCRIPT_HEBREW},
             {"وكتب القارئ في رده (انظر الصفحة 12)", USCRIPT_ARABIC},
             {"その本は図書館にあります。", USCRIPT_HAN},
             {"α1 ≤ α 2", USCRIPT_INVALID_CODE},
             {"o. B. d. A.", USCRIPT_INVALID_CODE},
             {"12, 13.", USCRIPT_INVALID_CODE},
             {"Das Wort «שלום» heißt Frieden.", USCRIPT_LATIN},
             // As many letters of each: the script counted first.
             {"ab אב", USCRIPT_LATIN},
             {"אב ab", USCRIPT_HEBREW},
         }) {
        ScriptCounts counts;
        counts.add(text);
        EXPECT_EQ(counts.main(), script) << text;
    }
}

/// The letters of each text added count on from those of the texts before.
TEST(ScriptCounts, CountsOnFromTheTextsAddedBefore) {
    ScriptCounts counts;
    counts.add("ab");
    counts.add("אבג cd");
    EXPECT_EQ(counts.main(), USCRIPT_LATIN);
    counts.add("דה");
    EXPECT_EQ(counts.main(), USCRIPT_HEBREW);
}

} // namespace
} // namespace ust
