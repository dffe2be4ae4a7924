/// The application's one bridge to the reading engine: it opens and releases books, and owns the helpers that serve the
/// open one. It belongs to the main thread; only the load itself runs on a thread of its own.
#pragma once

#include "reader/audi_engine.h"
#include "reader/book_loading.h"
#include "reader/book_speech.h"
#include "reader/book_streaming.h"
#include "reader/page_bridge.h"
#include "reader/position_sync.h"
#include "reader/reader_settings.h"

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

namespace lq {

enum class BookNavTab { Headings, Pages, Notes };

class LQReaderModule {
public:
    using Completion = sigc::slot<void(const LoadResult&)>;

    /// The engine's callbacks reach the bridge through this from any thread, once it exists.
    static LQReaderModule& instance();

    /// Releases the open book, loads the source and lays it out. An open that another overtakes never completes. A book
    /// that loads but cannot be laid out is closed again, and completes as one that did not load.
    void open(ReadingSource source, Completion done);

    /// Stores all that is known of the open book and frees it. An open that is under way is abandoned.
    void releaseDocument();
    /// For the end of the program: also waits until the engine has let go of a book that is loading.
    void shutDown();

    /// While this is false the engine may be loading, and nothing else may call it.
    bool isBookLoaded() const { return bookLoaded_; }

    /// The source that was opened last.
    const ReadingSource& source() const { return source_; }
    const BookOutline& outline() const { return outline_; }
    /// Null while no book is loaded.
    PositionSync* position() { return position_ ? &*position_ : nullptr; }
    /// The place of the reader's text or clip, not of the word, as the engine last told it. Any thread.
    double eventPosition() const { return eventPosition_; }
    /// The cover, or the application's own picture for a source without one.
    std::filesystem::path artwork() const;

    bool isAudioOnly() const;
    bool isPDF() const;
    /// Whether the book has both text and narration, so that the reader may choose speech instead.
    bool offersSpeechForNarration() const;
    bool useTTSAudio() const { return useTTSAudio_; }
    /// Remembered for the book. False when the book could not be laid out again; it must then be closed.
    [[nodiscard]] bool setUseTTSAudio(bool speech);
    bool hasBookAudio() const { return outline_.audioLength() > 0; }
    bool usingBookAudio() const { return hasBookAudio() && !useTTSAudio_; }
    /// Whether a PDF has less than one word to a page.
    bool isImageOnlyPDF() const;

    /// Shows a PDF as page images or as text, and remembers the choice. False as for setUseTTSAudio.
    [[nodiscard]] bool setInPDFView(bool pageImages);

    /// The last fault text of a streaming server; empty at each load. Any thread may call these two.
    void setServerErrorMessage(std::string message);
    std::string getServerErrorMessage() const;

    ReaderSettings settings;
    BookSpeech speech;
    BookStreaming streaming;
    PageBridge pages{*this};
    LQAudiEngine audioEngine;
    BookNavTab lastBookNavTab = BookNavTab::Headings;
    /// What the place that a list chose last is.
    Reached placeChosen = Reached::Place;

private:
    struct Request {
        ReadingSource source;
        Completion done;
    };

    LQReaderModule();

    void startWaitingRequest();
    void onLoadEnded(const LoadResult& loaded);
    /// False, with the book released, when it cannot be laid out.
    bool setUpLoadedBook();
    void setUpPlayback();
    void onPlayingChanged(bool playing, std::chrono::steady_clock::time_point at);
    void onPositionChanged();

    ReadingSource source_;
    BookOutline outline_;
    std::optional<PositionSync> position_;
    bool bookLoaded_ = false;
    bool useTTSAudio_ = false;
    std::atomic<double> eventPosition_ = 0;

    /// Waits for the load that is under way, which cannot be interrupted.
    std::optional<Request> waiting_;
    /// Empty when the load that is under way has been abandoned.
    Completion done_;
    std::jthread loader_;

    mutable std::mutex serverErrorMutex_;
    std::string errSOAPFaultMessage_;
};

} // namespace lq
