#include "foundation/xml_external.h"

#include "foundation/host_callback.h"
#include "foundation/log.h"

#include <map>
#include <mutex>
#include <ust/xml.h>

namespace ust::XML {

namespace {

struct Registry {
    std::mutex mutex;
    std::map<unsigned, EventProcessor> parses;
    HostCallback<long(unsigned long)> load;
};

Registry& registry() {
    static Registry registry;
    return registry;
}

template <class Event>
bool deliver(unsigned key, const char* text, Event event) try {
    const std::lock_guard lock(registry().mutex);
    if (const auto found = registry().parses.find(key); text && found != registry().parses.end())
        event(found->second);
    return true;
} catch (const std::exception&) {
    return false;
}

} // namespace

long ust_xml_open_external(unsigned key, Handlers handlers) {
    constexpr char tag[] = "ust_xml_open_external";
    if (!registry().load) {
        ustLog(LogLevel::Error, tag, "No xml load function set");
        return 0;
    }
    std::unique_lock lock(registry().mutex);
    const auto [parse, isNew] = registry().parses.try_emplace(key, std::move(handlers));
    if (!isNew) {
        ustLog(LogLevel::Error, tag, "Stream currently getting parsed.");
        return 0;
    }
    lock.unlock();
    const long result = registry().load(key);
    lock.lock();
    registry().parses.extract(parse).mapped().finish();
    return result;
}

} // namespace ust::XML

using namespace ust::XML;

void ust_xml_setOnLoad(long (*callback)(unsigned long)) {
    registry().load.set(callback);
}

bool ust_xml_releaseOnLoad() {
    const std::lock_guard lock(registry().mutex);
    if (registry().parses.empty())
        registry().load.set(nullptr);
    return registry().parses.empty();
}

bool ust_xml_external_startElement(int key, const char* name, const char** attributes) {
    return deliver(key, name,
                   [&](EventProcessor& events) { events.startElement(name, AttributeList::fromArray(attributes)); });
}

bool ust_xml_external_endElement(int key, const char* name) {
    return deliver(key, name, [&](EventProcessor& events) { events.endElement(name); });
}

bool ust_xml_external_characters(int key, const char* text) {
    return deliver(key, text, [&](EventProcessor& events) { events.characters(text); });
}
