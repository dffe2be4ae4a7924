/// The local store: the settings and records that stay on this device. It belongs to the main thread.
///
/// Records are handed out by reference. A change to one is written at the next `saveContext`. While the file cannot be
/// read the records hold their defaults, and only what the reader changes is written once it can; a save that fails is
/// told and tried again (`unsaved`).
#pragma once

#include "platform/key_value_store.h"
#include "platform/utterance.h"
#include "reader/navigation_modes.h"
#include "reader/text_settings_provider.h"

namespace lq {

struct AudioSettings {
    /// Of recorded narration, in per cent.
    int audioSpeed = 100;
    /// "free" for a system voice, "paid" for a downloaded one.
    std::string voiceType = "free";
};

struct VoiceSettings {
    int rate = 50;
    int pitch = 100;
    int volume = 80;
    /// In fifths of a second, after each utterance.
    int pause = 3;
    /// The rate of downloaded voices.
    int paidRate = 100;
};

struct DownloadedVoice {
    std::string name;
    std::string vocalizerId;
    /// Names in the documents folder.
    std::string datFile;
    std::string hdrFile;
};

/// A note that has a recording.
struct MyNotes {
    int uid = 0;
    std::string noteText;
    std::string recordingTime;
    /// A name in the documents folder.
    std::string soundFile;
};

class LQDataService {
public:
    static constexpr std::pair<int, int> minAndMaxAudioSpeed{75, 300};

    static LQDataService& instance();
    explicit LQDataService(const std::filesystem::path& file);
    ~LQDataService();
    LQDataService(const LQDataService&) = delete;
    LQDataService& operator=(const LQDataService&) = delete;

    /// False when the changes could not be written; they are then kept and tried again.
    bool saveContext();
    /// Reads the file if it could not be read before, and then the records from it. True when it has been read.
    bool retryReading();

    TextSettings& getTextSettings() { return textSettings_; }
    /// Begins as the default theme of that id. Null when there is no such theme.
    Theme* getThemeForId(int id);
    AudioSettings& getAudioSettings() { return audioSettings_; }
    VoiceSettings& getVoiceSettings() { return voiceSettings_; }
    /// Without a name it is the system's standard voice for the language.
    SystemVoice& selectedVoice() { return selectedVoice_; }

    const std::vector<DownloadedVoice>& downloadedVoices() const { return downloadedVoices_; }
    /// Without a name when no downloaded voice is current.
    DownloadedVoice currentVoice() const;
    /// The voice becomes the current one, and the one that is to speak.
    void addDownloadedVoice(DownloadedVoice voice);
    /// If it was current, another downloaded voice takes its place, or else the system's standard voice.
    void removeVoice(const std::string& vocalizerId);

    const LQNavigationModel& getNavigationModel() const;
    void saveNavigationModelWithId(int mode);

    /// Whether the store was made by this run of the program.
    bool firstLaunch() const { return firstLaunch_; }
    void addLibraryID(const std::string& providerId);

    std::vector<MyNotes> getAllNotes() const;
    /// Deletes the note's sound file too.
    void removeNoteWithId(int uid);

    const LQTextSettingsDataProvider textSettingsProvider;
    const LQNavigationModelDataProvider navigationModeProvider;

private:
    /// Calls `visit(key, field)` for every stored field.
    template <typename Visit>
    void forEachField(Visit visit);

    void setCurrentVoice(const std::string& vocalizerId);
    void readFields();
    /// Hands the records to the store.
    void putFields();
    /// Lays the downloaded voices added and removed since the list was last read over the list just read.
    void mergeVoices(const std::vector<DownloadedVoice>& mine);
    bool save();

    KeyValueStore store_;
    const bool firstLaunch_ = store_.isReadable() && store_.keysBeginningWith("").empty();
    /// Each field as it was last read, so that a store not yet read gets only what changed.
    std::map<std::string, std::string> readTexts_;
    TextSettings textSettings_;
    std::map<int, Theme> themes_;
    AudioSettings audioSettings_;
    VoiceSettings voiceSettings_;
    static inline const SystemVoice standardVoice{"", "en-GB"};
    SystemVoice selectedVoice_ = standardVoice;
    std::vector<DownloadedVoice> downloadedVoices_;
    /// As the file held them when it was last read.
    std::vector<DownloadedVoice> readVoices_;
    std::string currentVocalizerId_;
    int modeId_ = 0;
};

} // namespace lq
