#include "reader/book_streaming.h"

#include "reader/reader_module.h"
#include "reader/stream_registry.h"
#include "shell/alert.h"
#include "shell/localization.h"
#include "shell/router.h"

#include <ust/stream.h>

namespace lq {

void BookStreaming::beginBook(const std::string& bookId, const std::string& serverEncoding) {
    alertsEnabled_ = false;
    {
        const std::scoped_lock lock(mutex_);
        closed_ = {};
        serverEncoding_ = serverEncoding;
    }
    HTTPStreamSession::instance().deleteOldItems();
    HTTPStreamSession::instance().setBookIdWithId(bookId);

    ust_stream_setOnHTTPGet([](const char* url, unsigned headerCount, const char** headers) {
        return lendReadStream(std::make_shared<HTTPGetStream>(LQReaderModule::instance().streaming.currentBook(), url,
                                                              headersFrom({headers, headerCount})));
    });
    ust_stream_setOnHTTPAbandon([] { LQReaderModule::instance().streaming.abandonWaits(); });
    ust_stream_setOnHTTPPost([](const char* url, unsigned headerCount, const char** headers, const char* body) {
        return lendReadStream(std::make_shared<HTTPPostStream>(LQReaderModule::instance().streaming.currentBook(), url,
                                                               headersFrom({headers, headerCount}), body));
    });
}

void BookStreaming::endBook() {
    alertsEnabled_ = false;
    showBuffering(false);
    const std::scoped_lock lock(mutex_);
    closed_.request_stop();
}

StreamedBook BookStreaming::currentBook() {
    const std::scoped_lock lock(mutex_);
    return {.session = HTTPStreamSession::instance(),
            .observer = *this,
            .closed = closed_.get_token(),
            .abandonment = &abandonment_,
            .serverEncoding = serverEncoding_};
}

void BookStreaming::onBuffering(bool waiting) {
    postToMainThread([this, waiting] {
        waitingReads_ += waiting ? 1 : -1;
        showBuffering(waitingReads_ > 0 && alertsEnabled_ && !alertVisible_);
    });
}

void BookStreaming::onFailure(const std::string& message) {
    if (alertsEnabled_)
        postToMainThread([this, message] { showAlert(message); });
}

void BookStreaming::onServerMessage(const std::string& message) {
    LQReaderModule::instance().setServerErrorMessage(message);
}

void BookStreaming::showBuffering(bool shown) {
    if (std::exchange(bufferingShown_, shown) == shown)
        return;
    if (shown)
        LQRouter::instance().hud().showProgress(LocalizedString("streaming-stream_buffering"), "");
    else
        LQRouter::instance().hud().hideProgress();
}

void BookStreaming::showAlert(const std::string& message) {
    if (!alertsEnabled_)
        return;
    LQReaderModule::instance().audioEngine.stopAudio();
    LQReaderModule::instance().audioEngine.onNetworkFailure();
    if (std::exchange(alertVisible_, true))
        return;
    showBuffering(false);
    LQAlert::show(LocalizedString("streaming-stream_error"), message,
                  {{"general-ok", [this] { alertVisible_ = false; }}});
}

} // namespace lq
