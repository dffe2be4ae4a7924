// Reads an input as the sync store's file and as each reply of the service, then saves what came of it.

#include "fuzz/harness.h"
#include "support/folders.h"
#include "sync/replies.h"

namespace fuzz {
namespace {

using namespace datasync;

std::shared_ptr<SettingStore> smallStore() {
    const auto store = std::make_shared<SettingStore>();
    store->addTextSetting("group", "text", "words");
    store->addNumberSetting("group", "number", 1.5);
    store->addSetting("group", "values", {{"key", "value"}});
    store->addListSetting("group", "list", {{"word", "replacement"}});
    return store;
}

} // namespace

std::vector<std::string> seeds() {
    return {
        smallStore()->toJSON().serialize(),
        R"({"type":4,"default":false,"setting":{"revision":2,"change":"2024-01-02T03:04:05Z","data":{"a":"b"}}})",
        R"({"revision":3,"data":"text"})",
        R"({"change":"2024-01-02T03:04:05.678Z","deleted":[{"group":"group","name":"number"}]})",
        R"({"text":{"change":"2024-01-02T03:04:05Z","revision":1,"title":"A","size":2}})",
    };
}

void tryInput(std::string_view input) {
    constexpr int ok = 200;
    constexpr int created = 201;
    const auto store = smallStore();
    const auto group = store->getGroup("group");
    for (const int status : {ok, created}) {
        for (const char* name : {"text", "number", "values", "list"}) {
            handleSettingReply(status, input,
                               {.setting = group->getSetting(name),
                                .group = group,
                                .name = name,
                                .sent = group->takeListBaseline().taken,
                                .generalStore = store});
        }
    }
    handleMetaListReply(ok, input, {group, group->takeListBaseline()});
    store->toJSON().serialize();

    // A new folder each time, as a damaged file is kept beside its successor.
    store->load(test::TempFolder().write("store.json", input));
    store->toJSON().serialize();
}

} // namespace fuzz
