#include "platform/audio_session.h"

#include <pulse/glib-mainloop.h>
#include <pulse/pulseaudio.h>

#include <algorithm>
#include <span>

namespace lq {
namespace {

void forget(pa_operation* operation) {
    if (operation)
        pa_operation_unref(operation);
}

AudioSession& sessionOf(void* data) {
    return *static_cast<AudioSession*>(data);
}

} // namespace

AudioSession::AudioSession()
    : loop_(pa_glib_mainloop_new(nullptr)), server_(pa_context_new(pa_glib_mainloop_get_api(loop_), "Lumenquill")),
      sinkIndex_(PA_INVALID_INDEX) {
    const pa_context_notify_cb_t onState = [](pa_context* server, void* self) {
        if (pa_context_get_state(server) == PA_CONTEXT_READY)
            sessionOf(self).onServerReady();
    };
    pa_context_set_state_callback(server_, onState, this);
    pa_context_connect(server_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr);
    Gio::DBus::Connection::get(Gio::DBus::BUS_TYPE_SYSTEM, sigc::mem_fun(*this, &AudioSession::watchSleep));
}

AudioSession::~AudioSession() {
    if (systemBus_)
        systemBus_->signal_unsubscribe(sleepSubscription_);
    pa_context_disconnect(server_);
    pa_context_unref(server_);
    pa_glib_mainloop_free(loop_);
}

bool AudioSession::isAvailable() const {
    return PA_CONTEXT_IS_GOOD(pa_context_get_state(server_));
}

void AudioSession::watchSleep(Glib::RefPtr<Gio::AsyncResult>& result) {
    try {
        systemBus_ = Gio::DBus::Connection::get_finish(result);
    } catch (const Glib::Error&) {
        return; // A system without this bus does not announce its sleep.
    }
    sleepSubscription_ = systemBus_->signal_subscribe(
        [this](const auto&, const auto&, const auto&, const auto&, const auto&,
               const Glib::VariantContainerBase& arguments) {
            if (arguments.equal(Glib::VariantContainerBase::create_tuple(Glib::Variant<bool>::create(true))))
                interrupted();
        },
        "org.freedesktop.login1", "org.freedesktop.login1.Manager", "PrepareForSleep");
}

void AudioSession::onServerReady() {
    const pa_context_subscribe_cb_t onEvent = [](pa_context*, pa_subscription_event_type_t event, uint32_t index,
                                                 void* self) {
        if ((event & PA_SUBSCRIPTION_EVENT_TYPE_MASK) == PA_SUBSCRIPTION_EVENT_REMOVE)
            sessionOf(self).onSinkRemoved(index);
        sessionOf(self).askForOutput();
    };
    pa_context_set_subscribe_callback(server_, onEvent, this);
    const auto mask = static_cast<pa_subscription_mask_t>(PA_SUBSCRIPTION_MASK_SINK | PA_SUBSCRIPTION_MASK_SERVER);
    forget(pa_context_subscribe(server_, mask, nullptr, nullptr));
    askForOutput();
}

void AudioSession::askForOutput() {
    const pa_sink_info_cb_t onSink = [](pa_context*, const pa_sink_info* sink, int, void* self) {
        if (sink)
            sessionOf(self).onOutput(*sink);
    };
    forget(pa_context_get_sink_info_by_name(server_, "@DEFAULT_SINK@", onSink, this));
}

void AudioSession::onOutput(const pa_sink_info& sink) {
    const bool unplugged =
        sink.index == sinkIndex_ && std::ranges::any_of(std::span(sink.ports, sink.n_ports), [this](const auto* port) {
            return port->name == port_ && port->available == PA_PORT_AVAILABLE_NO;
        });
    sinkIndex_ = sink.index;
    const bool usable = sink.active_port && sink.active_port->available != PA_PORT_AVAILABLE_NO;
    port_ = usable ? sink.active_port->name : "";
    if (unplugged)
        outputLost();
}

void AudioSession::onSinkRemoved(unsigned index) {
    if (index == sinkIndex_)
        outputLost();
}

} // namespace lq
