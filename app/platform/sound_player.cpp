#include "platform/sound_player.h"

#include "platform/http.h"

#include <giomm/file.h>
#include <gst/gst.h>

#include <memory>
#include <utility>

namespace lq {

bool SoundPlayer::playFile(const std::filesystem::path& file) {
    std::error_code error;
    return std::filesystem::is_regular_file(file, error) && playUri(Gio::File::create_for_path(file)->get_uri());
}

bool SoundPlayer::playFromWeb(const std::string& url) {
    stop();
    const auto cancellable = Gio::Cancellable::create();
    const bool sent = sendHttpRequest({.url = url, .cancellable = cancellable}, [this](const HttpResponse& response) {
        fetching_.reset();
        if (!response.isOk() || !playBytes(response.body))
            ended();
    });
    if (sent)
        fetching_ = cancellable;
    return sent;
}

bool SoundPlayer::playBytes(std::string bytes) {
    if (!prepare("appsrc://"))
        return false;
    // The whole recording is handed over at once, as the source asks for it.
    auto held = std::make_unique<std::string>(std::move(bytes));
    const auto setUp = +[](GstElement*, GstElement* source, gpointer data) {
        const auto* recording = static_cast<const std::string*>(data);
        g_object_set(source, "format", GST_FORMAT_BYTES, "size", static_cast<gint64>(recording->size()), nullptr);
        GstBuffer* buffer = gst_buffer_new_memdup(recording->data(), recording->size());
        GstFlowReturn pushed = GST_FLOW_OK;
        g_signal_emit_by_name(source, "push-buffer", buffer, &pushed);
        gst_buffer_unref(buffer);
        g_signal_emit_by_name(source, "end-of-stream", &pushed);
    };
    g_signal_connect_data(
        pipeline_, "source-setup", G_CALLBACK(setUp), held.release(),
        [](gpointer data, GClosure*) { delete static_cast<std::string*>(data); }, GConnectFlags{});
    return start();
}

bool SoundPlayer::playUri(const std::string& uri) {
    return prepare(uri) && start();
}

bool SoundPlayer::prepare(const std::string& uri) {
    stop();
    // Only now, because starting GStreamer takes time and most sessions play no such sound.
    if (!gst_init_check(nullptr, nullptr, nullptr))
        return false;
    pipeline_ = gst_element_factory_make("playbin", nullptr);
    if (!pipeline_)
        return false;
    gst_object_ref_sink(pipeline_);
    g_object_set(pipeline_, "uri", uri.c_str(), nullptr);
    gst_util_set_object_arg(G_OBJECT(pipeline_), "flags", "audio");

    const GstBusFunc onMessage = [](GstBus*, GstMessage* message, gpointer data) -> gboolean {
        if (message->type == GST_MESSAGE_EOS || message->type == GST_MESSAGE_ERROR) {
            auto& self = *static_cast<SoundPlayer*>(data);
            self.stop();
            self.ended();
        }
        return G_SOURCE_CONTINUE;
    };
    watch_ = gst_bus_add_watch(GST_ELEMENT_BUS(pipeline_), onMessage, this);
    return true;
}

bool SoundPlayer::start() {
    if (gst_element_set_state(pipeline_, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE)
        stop();
    return isPlaying();
}

void SoundPlayer::stop() {
    if (fetching_)
        std::exchange(fetching_, {})->cancel();
    if (!pipeline_)
        return;
    g_source_remove(watch_);
    gst_element_set_state(pipeline_, GST_STATE_NULL);
    gst_object_unref(std::exchange(pipeline_, nullptr));
}

} // namespace lq
