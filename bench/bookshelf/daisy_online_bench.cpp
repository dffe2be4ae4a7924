#include "providers/dodp/book_mapping.h"
#include "providers/dodp/protocol/response_reader.h"
#include "support/daisy_online_service.h"
#include "support/goal.h"
#include "support/process_memory.h"

#include <QXmlStreamReader>

#include <malloc.h>

namespace {

using namespace bs::dodp;

double secondsToMap(int subjects) {
    contentMetadata metadata;
    for (int index = 0; index < subjects; ++index)
        metadata.subject.append(QString::number(index));
    return bench::seconds([&] { benchmark::DoNotOptimize(bookFromMetadata(metadata, {})); });
}

/// The answer with a list of `count` books.
std::string contentListOf(int count) {
    test::soap::Pairs items;
    for (int index = 0; index < count; ++index)
        items.emplace_back(std::to_string(index), "Book " + std::to_string(index));
    return test::soap::contentList("issued", count, items).body;
}

} // namespace

LQ_GOAL(DaisyOnlineList) {
    const QString reply = QString::fromStdString(contentListOf(20000));

    const double scanning = bench::seconds([&] {
        for (QXmlStreamReader reader(reply); !reader.atEnd();)
            reader.readNext();
    });
    const double reading =
        bench::seconds([&] { benchmark::DoNotOptimize(dodpXmlResponseReader::getContentList(reply)); });
    goal.atMost("time to read 20,000 items against scanning their XML", reading / scanning, 6);
}

LQ_GOAL(DaisyOnlineListMemory) {
    const QByteArray body = QByteArray::fromStdString(contentListOf(100000));
    malloc_trim(0);
    const double before = static_cast<double>(test::statusBytes("VmRSS:"));
    test::restartResidentPeak();
    {
        // As the client has it: the answer's text, then its reading.
        const QString reply = QString::fromUtf8(body);
        benchmark::DoNotOptimize(dodpXmlResponseReader::getContentList(reply));
    }
    const double peak = static_cast<double>(test::statusBytes("VmHWM:")) - before;
    goal.atMost("peak memory to read an answer of 100,000 items against its length", peak / body.size(), 15);
}

LQ_GOAL(DaisyOnlineMetadata) {
    goal.atMost("time to map 5,000 subjects against 500", secondsToMap(5000) / secondsToMap(500), 20);
}
