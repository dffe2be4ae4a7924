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
         }) {
        ScriptCounts counts;
        counts.add(text);
        EXPECT_EQ(counts.main(), script) << text;
    }
}

} // namespace
} // namespace ust
