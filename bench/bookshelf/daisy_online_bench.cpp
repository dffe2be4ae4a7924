#include "providers/dodp/book_mapping.h"
#include "providers/dodp/protocol/response_reader.h"
#include "support/daisy_online_service.h"
#include "support/goal.h"

#include <QXmlStreamReader>

namespace {

using namespace bs::dodp;

double secondsToMap(int subjects) {
    contentMetadata metadata;
    for (int index = 0; index < subjects; ++index)
        metadata.subject.append(QString::number(index));
    return bench::seconds([&] { benchmark::DoNotOptimize(bookFromMetadata(metadata, {})); });
}

} // namespace

LQ_GOAL(DaisyOnlineList) {
    constexpr int count = 20000;
    test::soap::Pairs items;
    for (int index = 0; index < count; ++index)
        items.emplace_back(std::to_string(index), "Book " + std::to_string(index));
    const QString reply = QString::fromStdString(test::soap::contentList("issued", count, items).body);

    const double scanning = bench::seconds([&] {
        for (QXmlStreamReader reader(reply); !reader.atEnd();)
            reader.readNext();
    });
    const double reading =
        bench::seconds([&] { benchmark::DoNotOptimize(dodpXmlResponseReader::getContentList(reply)); });
    goal.atMost("time to read 20,000 items against scanning their XML", reading / scanning, 6);
}

LQ_GOAL(DaisyOnlineMetadata) {
    goal.atMost("time to map 5,000 subjects against 500", secondsToMap(5000) / secondsToMap(500), 20);
}
