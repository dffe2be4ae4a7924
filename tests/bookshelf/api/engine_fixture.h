/// A host with a scripted library, and the small readings that the interface's tests share.
#pragma once

#include "bookshelf/support/scripted_library.h"

#include <gmock/gmock.h>

#include <set>

namespace test {

using namespace bs::dll;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::UnorderedElementsAre;
namespace fs = std::filesystem;

template <class Record>
std::vector<std::string> textsOf(const std::vector<Record*>& records, const char* Record::*field) {
    std::vector<std::string> texts;
    for (const Record* record : records)
        texts.push_back(record->*field);
    return texts;
}

/// Everything below a folder, hidden or not, but the databases.
inline std::set<std::string> entriesOf(const fs::path& folder) {
    std::set<std::string> entries;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        // The databases, and the previous good copy kept of the book database.
        if (entry.path().extension() != ".db3" && entry.path().extension() != ".db2" &&
            !name.ends_with(".db3.previous"))
            entries.insert(entry.path().lexically_relative(folder));
    }
    return entries;
}

inline std::vector<std::string> localTitles(TestHost& host) {
    return textsOf(host.localBooks(), &Book::title);
}

struct EngineFixture : testing::Test {
    ~EngineFixture() override { host.stop(); }

    std::vector<std::string> localTitles() { return test::localTitles(host); }

    TestHost host;
    ScriptedLibrary library{host, R"({"def_name":"Root","categories":[{"def_name":"Mine","ri":
        [["category_update_login","1"],["category_update_id","mine"]]}]})"};
    TempFolder source;
};

} // namespace test
