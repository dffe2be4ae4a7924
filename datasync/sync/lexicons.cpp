#include "sync/lexicons.h"

#include "store/text_encoding.h"

#include <algorithm>

namespace datasync {
namespace {

constexpr char lexiconGroup[] = "pronunciations";
constexpr char selectionKey[] = "pronunciation_selected";

std::string decoded(const std::string& stored) {
    return decodeBase64UnlessEmpty(stored).value_or(undecodableText);
}

} // namespace

Lexicons::Lexicons(Host& host, Service& service, ReaderSettings& settings)
    : host_(host), service_(service), settings_(settings), requests_([this](bool active) { onActivity(active); }) {}

std::size_t Lexicons::count() const {
    const auto group = settings_.store().getGroup(lexiconGroup);
    return group ? group->liveNames().size() : 0;
}

std::string Lexicons::nameAt(std::size_t index) const {
    return index < count() ? decoded(settings_.store().getGroup(lexiconGroup)->liveNames()[index]) : "";
}

bool Lexicons::add(const std::string& name) {
    const std::string storedName = encodeBase64Unpadded(name);
    if (name.empty() || find(storedName))
        return false;
    commit(*create(storedName));
    return true;
}

void Lexicons::remove(const std::string& name) {
    const std::string storedName = encodeBase64Unpadded(name);
    const auto lexicon = settings_.store().getSetting(lexiconGroup, storedName);
    if (!lexicon)
        return;
    lexicon->markDeleted();
    lexicon->list.clear();
    commit(*lexicon);
    if (host_.syncEnabled())
        requests_.sync(service_, settings_.store(), lexiconGroup, storedName);
}

std::string Lexicons::selected() const {
    const std::string storedName = settings_.get(selectionKey).value_or("");
    return find(storedName) ? decoded(storedName) : "";
}

void Lexicons::select(const std::string& name) {
    settings_.set(selectionKey, encodeBase64Unpadded(name));
}

std::size_t Lexicons::entryCount(const std::string& name) const {
    const auto lexicon = find(encodeBase64Unpadded(name));
    return lexicon ? lexicon->list.size() : 0;
}

Lexicons::Entry Lexicons::entryAt(const std::string& name, std::size_t index) const {
    const auto lexicon = findWithEntry(name, index);
    if (!lexicon)
        return {};
    const auto& [word, replacement] = lexicon->list[index];
    return {decoded(word), decoded(replacement)};
}

bool Lexicons::addWord(const std::string& name, const Entry& entry) {
    if (name.empty() || entry.word.empty())
        return false;
    const std::string storedName = encodeBase64Unpadded(name);
    auto lexicon = find(storedName);
    if (!lexicon)
        lexicon = create(storedName);

    const std::string word = encodeBase64Unpadded(entry.word);
    auto pair = std::ranges::find(lexicon->list, word, &Pairs::value_type::first);
    if (pair == lexicon->list.end())
        pair = lexicon->list.emplace(pair, word, "");
    pair->second = encodeBase64Unpadded(entry.replacement);
    commit(*lexicon);
    return true;
}

void Lexicons::deleteEntryAt(const std::string& name, std::size_t index) {
    if (const auto lexicon = findWithEntry(name, index)) {
        lexicon->list.erase(lexicon->list.begin() + index);
        commit(*lexicon);
    }
}

bool Lexicons::moveEntry(const std::string& name, std::size_t from, std::size_t to) {
    if (from == to)
        return true;
    const auto lexicon = findWithEntry(name, std::max(from, to));
    if (!lexicon)
        return false;
    Pairs& entries = lexicon->list;
    auto moved = std::move(entries[from]);
    entries.erase(entries.begin() + from);
    entries.insert(entries.begin() + to, std::move(moved));
    commit(*lexicon);
    return true;
}

bool Lexicons::sync() {
    if (!host_.syncEnabled()) {
        notify(host_.slots.lexiconsChanged);
        return false;
    }
    SettingStore& store = settings_.store();
    requests_.begin();
    for (const std::string& name : store.getOrCreateGroup(lexiconGroup)->dirtyNames())
        requests_.sync(service_, store, lexiconGroup, name);
    const bool started = service_.fetchMeta(store, lexiconGroup, service_.then([this] { onLexiconMetaFetched(); }));
    if (!started)
        requests_.end();
    return started;
}

void Lexicons::collectPending(std::vector<PendingChange>& pending) {
    SettingStore& store = settings_.store();
    const auto upload = [this, &store](const std::string& name) {
        requests_.sync(service_, store, lexiconGroup, name);
    };
    service_.collectPending(store, lexiconGroup, upload, pending);
}

void Lexicons::onLexiconMetaFetched() {
    if (const auto group = settings_.store().getGroup(lexiconGroup)) {
        for (const std::string& name : group->metaNames())
            requests_.sync(service_, settings_.store(), lexiconGroup, name);
        group->removeUnlisted();
    }
    requests_.end();
}

void Lexicons::onActivity(bool active) {
    if (active)
        return;
    settings_.save();
    notify(host_.slots.lexiconsChanged);
}

std::shared_ptr<Setting> Lexicons::find(const std::string& storedName) const {
    auto lexicon = settings_.store().getSetting(lexiconGroup, storedName);
    return lexicon && !lexicon->deleted ? lexicon : nullptr;
}

std::shared_ptr<Setting> Lexicons::findWithEntry(const std::string& name, std::size_t index) const {
    auto lexicon = find(encodeBase64Unpadded(name));
    return lexicon && index < lexicon->list.size() ? lexicon : nullptr;
}

std::shared_ptr<Setting> Lexicons::create(const std::string& storedName) {
    SettingStore& store = settings_.store();
    // A tombstone would otherwise come back with its old revision.
    store.removeSetting(lexiconGroup, storedName);
    store.addListSetting(lexiconGroup, storedName);
    return store.getSetting(lexiconGroup, storedName);
}

void Lexicons::commit(Setting& lexicon) {
    // Under any other type the entries would not reach the file.
    lexicon.type = SettingType::List;
    lexicon.touch();
    settings_.save();
}

} // namespace datasync
