#include "reader/pasted_text.h"

#include <gtest/gtest.h>

namespace lq {
namespace {

TEST(PastedText, HasAStableFormThatCanBeUndone) {
    const std::string text = "a < b & \"c\"\n\n'd' > &lt;</p>";
    const std::string html = getHtmlVersion(text);
    EXPECT_EQ(html, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<html><body><p>a &lt; b &amp; &quot;c&quot;</p><p></p>"
                    "<p>&apos;d&apos; &gt; &amp;lt;&lt;/p&gt;</p></body></html>");
    EXPECT_EQ(plainVersion(html), text);
    EXPECT_EQ(proposedTitle("First\r\nSecond"), "First");
    EXPECT_EQ(proposedTitle(std::string(54, 'a') + "éé"), std::string(54, 'a') + "é");
}

TEST(PastedText, TellsItsAgeInTheLargestUnit) {
    const auto now = Glib::DateTime::create_from_iso8601("2024-03-05T12:00:00Z");
    for (const auto& [created, text] : {std::pair{"", "Added just now"},
                                        {"2024-03-05T11:59:01Z", "Added just now"},
                                        {"2024-04-01T00:00:00Z", "Added just now"},
                                        {"2024-03-05T11:00:00Z", "Added 1 hour ago"},
                                        {"2024-03-02T11:00:00Z", "Added 3 days ago"},
                                        {"2024-02-05T12:00:01Z", "Added 4 weeks ago"},
                                        {"2023-03-06T12:00:00Z", "Added 11 months ago"},
                                        {"2022-03-05T12:00:00Z", "Added 2 years ago"}})
        EXPECT_EQ(addedText(Glib::DateTime::create_from_iso8601(created), now), text) << created;
}

} // namespace
} // namespace lq
