#include "reader/position_sync.h"

#include "account/identity.h"
#include "reader/bookmarks.h"
#include "reader/reader_module.h"
#include "reader/reading_time.h"
#include "shell/notifications.h"
#include "shell/text_format.h"

#include <datasync/datasync.h>
#include <ust/contents.h>
#include <ust/meta.h>
#include <ust/position.h>

namespace lq {
namespace {

using namespace std::chrono_literals;

/// How far the shelf says the reader came in a book for which the client holds no place, as when the client's file
/// of places was lost: the client opens such a book at its start, and the shelf's place is taken instead.
struct ShelvedPlace {
    std::string bookId;
    double position = 0;
};
std::optional<ShelvedPlace> shelvedPlace;

bool goToPosition(const char* bookId, double position) {
    if (shelvedPlace && position == 0 && bookId && shelvedPlace->bookId == bookId &&
        !datasync_lumenquill_hasStoredPosition(bookId))
        position = shelvedPlace->position;
    shelvedPlace.reset();
    return ust_reader_relativeposition_navigateTo(position);
}

bool getTextPosition(const char*, double* position, const char**, const char**, const char**) {
    *position = ust_reader_relativeposition_get();
    return *position >= 0 && *position <= 1;
}

bool getBookPosition(const char* bookId, double* position, const char** chapter, const char** page, const char** text) {
    // The client reads these after the return, when the engine may have reused its buffers.
    static std::string chapterText, pageText, currentText;
    *chapter = (chapterText = textOrEmpty(ust_reader_headings_getText(ust_reader_headings_getCurrent()))).c_str();
    *page = (pageText = textOrEmpty(ust_reader_pages_getText(ust_reader_pages_getCurrent()))).c_str();
    *text = (currentText = textOrEmpty(ust_reader_currenttext_get())).c_str();
    return getTextPosition(bookId, position, chapter, page, text);
}

} // namespace

PositionSync::PositionSync(ReadingSource& source) : source_(source) {
    if (source.isBook()) {
        handOverBook();
    } else if (source.fileType == FileType::Text) {
        datasync_lumenquill_setGoToPositionCallback(goToPosition);
        datasync_lumenquill_setGetPositionCallback(getTextPosition);
        datasync_lumenquill_onLoadClipboardText(source.id.c_str());
    }
}

void PositionSync::handOverBook() {
    datasync_lumenquill_setGoToPositionCallback(goToPosition);
    datasync_lumenquill_setGetPositionCallback(getBookPosition);
    datasync_lumenquill_setSchedulePositionSyncCallback([](unsigned delay) {
        if (PositionSync* position = LQReaderModule::instance().position())
            position->syncBookPosOnTimer(std::chrono::milliseconds(delay));
    });
    datasync_lumenquill_setBookmarksChangedCallback(bookmarks::reload);
    datasync_lumenquill_setLexiconsChangedCallback([] { notifications().refreshLexicon(); });

    const datasync_lumenquill_book book{.id = source_.id.c_str(),
                                        .title = source_.title.c_str(),
                                        .author = source_.author.c_str(),
                                        .providerTitle = source_.providerTitle.c_str(),
                                        .providerid = source_.providerId.c_str(),
                                        .localid = source_.localId.c_str(),
                                        .thumbnailurl = source_.thumbnailUrl.c_str(),
                                        .mimetype = source_.getMetaNvpValue("org_mimetype"),
                                        .url = source_.getMetaNvpValue("org_url"),
                                        .size = source_.getMetaNvpValue("org_size")};
    shelvedPlace.reset();
    if (const double shelved = leadingNumber(textOrEmpty(source_.getMetaNvpValue("_ReadingProgress")));
        shelved > 0 && shelved <= 1 && !datasync_lumenquill_hasStoredPosition(book.id))
        shelvedPlace = ShelvedPlace{source_.id, shelved};
    datasync_lumenquill_onLoadBook(&book);
    shelvedPlace.reset();
}

PositionSync::~PositionSync() {
    if (const double length = ust_reader_meta_getAudioLength(); length > 0 && !source_.getMetaNvpValue("X-TotalTime"))
        setMeta("X-TotalTime", withSecondsToHHMMSS(static_cast<unsigned>(length)));
    datasync_lumenquill_setBookmarksChangedCallback(nullptr);
    datasync_lumenquill_setLexiconsChangedCallback(nullptr);
    datasync_lumenquill_setSchedulePositionSyncCallback(nullptr);
    LQReadingTimeHelper::instance().saveReadingTime();
    datasync_lumenquill_onCloseBook();
    datasync_lumenquill_setGoToPositionCallback(nullptr);
    datasync_lumenquill_setGetPositionCallback(nullptr);
    QIDHelper::saveDataSyncStore();
}

void PositionSync::onPlayingChanged(bool playing) {
    navigateEvent_.stop();
    playing ? datasync_lumenquill_onPlay() : datasync_lumenquill_onStop();
    QIDHelper::saveDataSyncStore();
}

void PositionSync::onPositionChanged() {
    if (!navigateEvent_.isRunning())
        navigateEvent_.start(1s, [this] { recordMove(); });
}

void PositionSync::recordMove() {
    const char* id = source_.id.c_str();
    const auto stored = [id] {
        return datasync_lumenquill_hasStoredPosition(id) ? std::optional(datasync_lumenquill_getStoredPosition(id))
                                                         : std::nullopt;
    };
    const std::optional<double> before = stored();
    datasync_lumenquill_onNavigate();
    // The service hears of it later; the disk at once, so that a crash or a power cut takes back no more than a second.
    if (stored() != before)
        QIDHelper::saveDataSyncStore();
}

void PositionSync::updateProgress() {
    constexpr int decimals = 20;
    const double position = ust_reader_relativeposition_get();
    if (std::exchange(lastSavedReadingPos_, position) == position)
        return;
    setMeta("_ReadingProgress", fixedPoint(position, decimals));
    if (datasync_lumenquill_storeReadingPosition(source_.id.c_str()))
        QIDHelper::saveDataSyncStore();
}

void PositionSync::saveNow() {
    if (navigateEvent_.isRunning()) {
        navigateEvent_.stop();
        recordMove();
    }
    updateProgress();
}

void PositionSync::syncBookPos() {
    setMeta("_AudioProgress", std::to_string(static_cast<int>(ust_reader_audioposition_get())));
    updateProgress();
    datasync_lumenquill_syncReadingPosition();
}

void PositionSync::syncBookPosOnTimer(std::chrono::milliseconds delay) {
    timerSync_.start(delay, [this] { syncBookPos(); });
}

void PositionSync::setMeta(const std::string& name, const std::string& value) {
    if (source_.isBook() && std::exchange(source_.meta[name], value) != value)
        perform(source_.actions.setMeta, name, value);
}

} // namespace lq
