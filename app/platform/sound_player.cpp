#include "platform/sound_player.h"

#include <giomm/file.h>
#include <gst/gst.h>

#include <utility>

namespace lq {

bool SoundPlayer::playFile(const std::filesystem::path& file) {
    std::error_code error;
    return std::filesystem::is_regular_file(file, error) && playUri(Gio::File::create_for_path(file)->get_uri());
}

bool SoundPlayer::playUri(const std::string& uri) {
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

    if (gst_element_set_state(pipeline_, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE)
        stop();
    return isPlaying();
}

void SoundPlayer::stop() {
    if (!pipeline_)
        return;
    g_source_remove(watch_);
    gst_element_set_state(pipeline_, GST_STATE_NULL);
    gst_object_unref(std::exchange(pipeline_, nullptr));
}

} // namespace lq
