#include "reader/reader_module.h"

#include "account/data_service.h"
#include "account/user_storage.h"
#include "platform/folders.h"
#include "platform/screen_reader.h"
#include "reader/reading_time.h"
#include "reader/stream_registry.h"
#include "shell/localization.h"
#include "shell/notifications.h"
#include "shell/text_format.h"

#include <datasync/reader_settings.h>
#include <ust/contents.h>
#include <ust/load.h>
#include <ust/math.h>
#include <ust/meta.h>
#include <ust/navigation.h>
#include <ust/playback.h>
#include <ust/position.h>
#include <ust/reader.h>
#include <ust/speech.h>

namespace lq {
namespace {

constexpr char pdfTextOnlyKey[] = "inPDFtextonly";
constexpr char speechChosenKey[] = "useTTSAudio";

void setupNavigationMode() {
    LQDataService& data = LQDataService::instance();
    const int mode = data.navigationModeProvider.modeForBook(
        data.getNavigationModel().navigationMode, ust_reader_meta_getBookType() == bookType_textAndAudioWordSync,
        ust_reader_navigation_modeSupported);
    data.saveNavigationModelWithId(mode);
    ust_reader_navigation_setMode(mode);
}

/// For a file that comes without a record of its own.
void completeFromBook(std::string& field, int element) {
    if (field.empty())
        field = trimmed(textOrEmpty(ust_reader_meta_getDublinCoreMetaData(element)));
}

} // namespace

LQReaderModule& LQReaderModule::instance() {
    static LQReaderModule module;
    return module;
}

LQReaderModule::LQReaderModule() {
    ust_reader_load_setTempDir(cacheFolder().c_str());
    ust_reader_load_setAppDataDir(documentsFolder().c_str());
    ust_reader_math_setRulesDir((resourcesFolder() / "math").c_str());
}

void LQReaderModule::open(ReadingSource source, Completion done) {
    releaseDocument();
    waiting_ = {std::move(source), std::move(done)};
    if (!loader_.joinable())
        startWaitingRequest();
}

void LQReaderModule::startWaitingRequest() {
    source_ = std::move(waiting_->source);
    done_ = std::move(waiting_->done);
    waiting_.reset();
    lastBookNavTab = BookNavTab::Headings;
    setServerErrorMessage("");
    datasync_lq_settings_sync("");

    ust_reader_tts_setType(ust_reader_tts_typeExternal);
    ust_reader_load_setReplaceMp3WithTTS(false);
    // Timed here, as the main thread may be busy for a while.
    ust_reader_playback_setOnChanged([](bool playing) {
        postToMainThread(
            [playing, at = std::chrono::steady_clock::now()] { instance().onPlayingChanged(playing, at); });
    });
    ust_reader_playback_setOnSoundMissing([] { postToMainThread([] { instance().audioEngine.onSoundMissing(); }); });
    ust_reader_relativeposition_setOnChanged([](double, double current) {
        instance().eventPosition_ = current;
        postToMainThread([] { instance().onPositionChanged(); });
    });
    registerHostStreamCallbacks();
    streaming.beginBook(source_.id, source_.serverEncoding);

    // The main thread leaves `source_` alone until the load has ended.
    loader_ = std::jthread([this] { postToMainThread([this, result = loadSource(source_)] { onLoadEnded(result); }); });
}

void LQReaderModule::onLoadEnded(const LoadResult& loaded) {
    loader_ = {};
    const Completion done = std::exchange(done_, {});
    LoadResult result = loaded;
    // A book that cannot be divided into pages has not opened either.
    if (done && result.loaded && !setUpLoadedBook())
        takeEngineFailure(result);
    perform(source_.actions.logOpened, result.loaded,
            source_.locations.empty() ? "null" : source_.locations.front().mimeType, result.milliseconds,
            ScreenReader::instance().isRunning());
    if (done) {
        done(result);
        return;
    }
    ust_reader_free_document();
    if (waiting_)
        startWaitingRequest();
}

bool LQReaderModule::setUpLoadedBook() {
    LQUserStorage& storage = LQUserStorage::instance();
    bookLoaded_ = true;
    streaming.enableAlerts();
    outline_ = BookOutline::ofOpenBook();
    settings.inPDFView = !storage.boolForKey(pdfTextOnlyKey);
    useTTSAudio_ = source_.fileType == FileType::Book && offersSpeechForNarration() &&
                   storage.valueForKey(speechChosenKey) == source_.id;
    if (useTTSAudio_)
        ust_reader_load_setReplaceMp3WithTTS(true);

    if (source_.fileType == FileType::Text) {
        constexpr std::size_t longestTitle = 40;
        audioEngine.setCurrentBook(shortened(source_.plainText, longestTitle, ""), LocalizedString("leftMenu-my_texts"),
                                   artwork(), outline_);
    } else {
        completeFromBook(source_.title, DC_Title);
        completeFromBook(source_.author, DC_Creator);
        if (source_.title.empty())
            source_.title = displayStem(source_.getLocalLocation()->url);
        audioEngine.setCurrentBook(source_.title, source_.author, artwork(), outline_);
    }

    if (!pages.setupLayout()) {
        releaseDocument();
        return false;
    }
    setUpPlayback();
    perform(source_.actions.markRead);
    if (source_.isBook())
        storage.setBool(true, "openSurvey", LQUserStorage::Origin::Program);
    position_.emplace(source_);
    audioEngine.setupNowPlaying();
    return true;
}

/// All this belongs to the engine that plays the book, and is lost when another takes over.
void LQReaderModule::setUpPlayback() {
    audioEngine.setNarrated(usingBookAudio());
    setupNavigationMode();
    settings.setupSkippability();
    settings.setAudioSpeed(LQDataService::instance().getAudioSettings().audioSpeed);
    settings.setLexicon();
}

void LQReaderModule::releaseDocument() {
    waiting_.reset();
    done_ = {};
    streaming.endBook();
    if (!bookLoaded_)
        return;
    audioEngine.stopSession();
    // A book whose layout failed had no place yet.
    if (position_)
        position_->syncBookPos();
    position_.reset();
    audioEngine.resetAudioEngine();
    bookLoaded_ = false;
    outline_ = {};
    ust_reader_free_document();
    pages.reset();
    speech.reset();
}

void LQReaderModule::shutDown() {
    releaseDocument();
    pages.awaitPageMakers();
    loader_ = {};
    ust_reader_free_document();
}

void LQReaderModule::onPlayingChanged(bool playing, std::chrono::steady_clock::time_point at) {
    if (!bookLoaded_)
        return;
    // The engine also starts and stops by itself: at the end of the book, or at the page's request.
    if (!audioEngine.isPlaying())
        LQReadingTimeHelper::instance().readingTimeActiveEnd();
    audioEngine.onPlayingChanged(playing, at);
    audioEngine.setupNowPlaying();
    notifications().updatePlayPauseState();
    position_->onPlayingChanged(playing);
}

void LQReaderModule::onPositionChanged() {
    if (!bookLoaded_)
        return;
    audioEngine.setupNowPlaying();
    position_->onPositionChanged();
}

std::filesystem::path LQReaderModule::artwork() const {
    std::error_code error;
    return is_regular_file(source_.cover, error) ? source_.cover : resourcesFolder() / "currentBookLarge.png";
}

bool LQReaderModule::isAudioOnly() const {
    const int type = ust_reader_meta_getBookType();
    return type == bookType_audioOnly || type == bookType_structuredAudioOnly;
}

bool LQReaderModule::isPDF() const {
    return ust_reader_meta_getFormatType() == formatType_pdf;
}

bool LQReaderModule::offersSpeechForNarration() const {
    return ust_reader_meta_getBookType() == bookType_textAndAudio;
}

bool LQReaderModule::setUseTTSAudio(bool speech) {
    useTTSAudio_ = speech;
    LQUserStorage::instance().setValue(speech ? source_.id : "", speechChosenKey);
    ust_reader_load_setReplaceMp3WithTTS(speech);
    if (!pages.setupLayout())
        return false;
    setUpPlayback();
    return true;
}

bool LQReaderModule::isImageOnlyPDF() const {
    const unsigned pageCount = isPDF() ? ust_reader_pages_getCount() : 0;
    unsigned words = 0;
    for (unsigned page = 0; page < pageCount && words < pageCount; ++page)
        words += ust_reader_pages_getMetaCount(cnt_word, page);
    return words < pageCount;
}

bool LQReaderModule::setInPDFView(bool pageImages) {
    LQUserStorage::instance().setBool(!pageImages, pdfTextOnlyKey);
    settings.inPDFView = pageImages;
    return pages.setupLayoutStep2();
}

void LQReaderModule::setServerErrorMessage(std::string message) {
    const std::scoped_lock lock(serverErrorMutex_);
    errSOAPFaultMessage_ = std::move(message);
}

std::string LQReaderModule::getServerErrorMessage() const {
    const std::scoped_lock lock(serverErrorMutex_);
    return errSOAPFaultMessage_;
}

} // namespace lq
