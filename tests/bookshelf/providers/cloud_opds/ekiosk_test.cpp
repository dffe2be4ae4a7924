#include "providers/cloud_opds/ekiosk_download.h"

#include <gmock/gmock.h>

namespace {

using bs::ContentProvider::Implementations::forEachElement;

TEST(EKiosk, ReadsItsAnswersByTheRuleForEveryAnswer) {
    // What says Latin-1 is read as Windows' superset of it, as every other answer of a service is.
    const QByteArray answer = "<?xml version='1.0' encoding='iso-8859-1'?><issue><title>\x93"
                              "Caf\xE9\x94 \x96 \x80</title></issue>";
    QStringList titles;
    forEachElement(answer, [&](QXmlStreamReader& element) {
        if (element.name() == u"title")
            titles << element.readElementText();
    });
    EXPECT_EQ(titles, QStringList{"\u201CCaf\u00E9\u201D \u2013 \u20AC"});

    // The header's charset comes before the declaration.
    titles.clear();
    forEachElement(
        "<?xml version='1.0' encoding='iso-8859-1'?><issue><title>\xB0\xA1</title></issue>",
        [&](QXmlStreamReader& element) {
            if (element.name() == u"title")
                titles << element.readElementText();
        },
        "text/xml; charset=euc-kr");
    EXPECT_EQ(titles, QStringList{"가"});
}

} // namespace
