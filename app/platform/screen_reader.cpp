#include "platform/screen_reader.h"

namespace lq {

ScreenReader& ScreenReader::instance() {
    static ScreenReader screenReader;
    return screenReader;
}

ScreenReader::ScreenReader() {
    try {
        status_ = Gio::DBus::Proxy::create_for_bus_sync(Gio::DBus::BUS_TYPE_SESSION, "org.a11y.Bus", "/org/a11y/bus",
                                                        "org.a11y.Status");
    } catch (const Glib::Error&) {
        return; // No screen reader can run without the bus.
    }
    running_ = readStatus();
    status_->signal_properties_changed().connect([this](const auto&, const auto&) {
        const bool running = readStatus();
        if (std::exchange(running_, running) != running)
            statusChanged();
    });
}

bool ScreenReader::readStatus() const {
    Glib::VariantBase enabled;
    status_->get_cached_property(enabled, "ScreenReaderEnabled");
    return enabled.gobj() && enabled.equal(Glib::Variant<bool>::create(true));
}

} // namespace lq
