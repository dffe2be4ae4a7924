#include "account/data_service.h"

#include "account/file_troubles.h"
#include "account/unsaved_changes.h"
#include "platform/folders.h"
#include "shell/text_format.h"

namespace lq {
namespace {

constexpr char notesEntity[] = "MyNotes/";
constexpr char voicesEntity[] = "DownloadedVoices/";

std::string notePrefix(int uid) {
    return notesEntity + std::to_string(uid) + '/';
}

template <typename Field>
std::string textOf(const Field& field) {
    if constexpr (std::is_same_v<Field, std::string>)
        return field;
    else
        return std::to_string(field);
}

constexpr char owner[] = "local store";

} // namespace

LQDataService& LQDataService::instance() {
    static LQDataService service(documentsFolder() / "local.sqlite");
    return service;
}

template <typename Visit>
void LQDataService::forEachField(Visit visit) {
    visit("TextSettings/textSize", textSettings_.textSize);
    visit("TextSettings/font", textSettings_.font);
    visit("TextSettings/lineSpacing", textSettings_.lineSpacing);
    visit("TextSettings/margins", textSettings_.margins);
    visit("TextSettings/letterSpacing", textSettings_.letterSpacing);
    visit("TextSettings/wordSpacing", textSettings_.wordSpacing);
    visit("TextSettings/highlight", textSettings_.highlight);
    visit("TextSettings/showLines", textSettings_.showLines);
    visit("TextSettings/showAltText", textSettings_.showAltText);
    visit("TextSettings/currentTheme", textSettings_.currentTheme);
    for (auto& [id, theme] : themes_) {
        const std::string prefix = "Theme/" + std::to_string(id);
        visit(prefix + "/background", theme.background);
        visit(prefix + "/text", theme.text);
        visit(prefix + "/sentence", theme.sentence);
        visit(prefix + "/word", theme.word);
    }
    visit("AudioSettings/audioSpeed", audioSettings_.audioSpeed);
    visit("AudioSettings/voiceType", audioSettings_.voiceType);
    visit("VoiceSettings/rate", voiceSettings_.rate);
    visit("VoiceSettings/pitch", voiceSettings_.pitch);
    visit("VoiceSettings/volume", voiceSettings_.volume);
    visit("VoiceSettings/pause", voiceSettings_.pause);
    visit("VoiceSettings/paidRate", voiceSettings_.paidRate);
    visit("SelectedVoice/name", selectedVoice_.name);
    visit("SelectedVoice/language", selectedVoice_.language);
    visit("CurrentVoice/currentVocalizerId", currentVocalizerId_);
    int voiceCount = static_cast<int>(downloadedVoices_.size());
    visit(voicesEntity + std::string("count"), voiceCount);
    downloadedVoices_.resize(std::max(voiceCount, 0));
    for (int index = 0; DownloadedVoice & voice : downloadedVoices_) {
        const std::string prefix = voicesEntity + std::to_string(index++);
        visit(prefix + "/name", voice.name);
        visit(prefix + "/vocalizerid", voice.vocalizerId);
        visit(prefix + "/url_dat", voice.datFile);
        visit(prefix + "/hdr_dat", voice.hdrFile);
    }
    visit("NavigationMode/modeId", modeId_);
}

LQDataService::LQDataService(const std::filesystem::path& file) : store_(file) {
    for (const LQDefaultTheme& theme : textSettingsProvider.defaultThemes)
        themes_.emplace(theme.Id, Theme::of(theme));
    readFields();
    readVoices_ = downloadedVoices_;
    if (store_.setAside())
        fileTroubles::tellSetAside("storage-file_voice_settings", *store_.setAside());
    if (!store_.isReadable())
        unsaved::tellUnreadable(store_, owner, [this] { return retryReading(); });
}

LQDataService::~LQDataService() {
    unsaved::withdrawSettings(owner);
}

void LQDataService::readFields() {
    forEachField([this]<typename Field>(const std::string& key, Field& field) {
        const std::optional<std::string> stored = store_.get(key);
        if constexpr (std::is_same_v<Field, std::string>)
            field = stored.value_or(field);
        else if (stored)
            field = static_cast<Field>(leadingNumber(*stored));
        readTexts_[key] = textOf(field);
    });
}

bool LQDataService::retryReading() {
    if (store_.isReadable())
        return true;
    if (!store_.retryReading())
        return false;
    const std::vector<DownloadedVoice> mine = downloadedVoices_;
    readFields();
    mergeVoices(mine);
    putFields();
    return true;
}

void LQDataService::mergeVoices(const std::vector<DownloadedVoice>& mine) {
    const auto holds = [](const std::vector<DownloadedVoice>& voices, const DownloadedVoice& voice) {
        return std::ranges::count(voices, voice.vocalizerId, &DownloadedVoice::vocalizerId) > 0;
    };
    // The file's voices, but those removed since the list was read; then those added since.
    std::erase_if(downloadedVoices_,
                  [&](const auto& voice) { return holds(readVoices_, voice) && !holds(mine, voice); });
    for (const DownloadedVoice& voice : mine)
        if (!holds(readVoices_, voice) && !holds(downloadedVoices_, voice))
            downloadedVoices_.push_back(voice);
    readVoices_ = downloadedVoices_;
}

void LQDataService::putFields() {
    forEachField([this]<typename Field>(const std::string& key, const Field& field) {
        std::string text = textOf(field);
        if (store_.isReadable())
            return store_.set(key, std::move(text));
        // A list laid over the file a key at a time would mix with the one it holds: it waits for the file, and is
        // merged with it then. A setting changed back to what it was read as is a change too.
        if (!key.starts_with(voicesEntity) && (text != readTexts_[key] || store_.get(key)))
            store_.set(key, std::move(text));
    });
}

bool LQDataService::saveContext() {
    putFields();
    return save();
}

bool LQDataService::save() {
    return unsaved::saveSettings(store_, owner);
}

Theme* LQDataService::getThemeForId(int id) {
    const auto found = themes_.find(id);
    return found == themes_.end() ? nullptr : &found->second;
}

DownloadedVoice LQDataService::currentVoice() const {
    const auto found = std::ranges::find(downloadedVoices_, currentVocalizerId_, &DownloadedVoice::vocalizerId);
    return found == downloadedVoices_.end() ? DownloadedVoice() : *found;
}

void LQDataService::setCurrentVoice(const std::string& vocalizerId) {
    currentVocalizerId_ = vocalizerId;
    audioSettings_.voiceType = "paid";
}

void LQDataService::addDownloadedVoice(DownloadedVoice voice) {
    setCurrentVoice(voice.vocalizerId);
    downloadedVoices_.push_back(std::move(voice));
    saveContext();
}

void LQDataService::removeVoice(const std::string& vocalizerId) {
    if (std::erase_if(downloadedVoices_, [&](const auto& voice) { return voice.vocalizerId == vocalizerId; }) == 0)
        return;
    if (downloadedVoices_.empty()) {
        selectedVoice_ = standardVoice;
        currentVocalizerId_.clear();
        audioSettings_.voiceType = "free";
    } else if (currentVocalizerId_ == vocalizerId) {
        setCurrentVoice(downloadedVoices_.front().vocalizerId);
    }
    saveContext();
}

const LQNavigationModel& LQDataService::getNavigationModel() const {
    return navigationModeProvider.getNavByNavigationMode(modeId_);
}

void LQDataService::saveNavigationModelWithId(int mode) {
    modeId_ = mode;
    saveContext();
}

void LQDataService::addLibraryID(const std::string& providerId) {
    store_.set("SelectedBookLibraries/" + providerId, "");
    save();
}

std::vector<MyNotes> LQDataService::getAllNotes() const {
    std::vector<MyNotes> notes;
    for (const std::string& key : store_.keysBeginningWith(notesEntity)) {
        const int uid = static_cast<int>(leadingNumber(key.substr(std::size(notesEntity) - 1)));
        const auto field = [&](const char* name) { return store_.get(notePrefix(uid) + name).value_or(""); };
        if (notes.empty() || notes.back().uid != uid)
            notes.push_back({uid, field("noteText"), field("recordingTime"), field("soundFile")});
    }
    return notes;
}

void LQDataService::removeNoteWithId(int uid) {
    std::error_code error;
    if (const auto soundFile = store_.get(notePrefix(uid) + "soundFile"))
        std::filesystem::remove(documentsFolder() / safeFileName(*soundFile), error);
    for (const std::string& key : store_.keysBeginningWith(notePrefix(uid)))
        store_.set(key, {});
    save();
}

} // namespace lq
