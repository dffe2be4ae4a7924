#include "platform/screen_reader.h"

#include "platform/main_thread.h"

#include <algorithm>
#include <fstream>

namespace lq {
namespace {

constexpr char busDaemon[] = "org.freedesktop.DBus";

template <typename Result>
Result askBus(const Glib::RefPtr<Gio::DBus::Connection>& bus, const char* method,
              const Glib::VariantContainerBase& arguments = {}) {
    try {
        Glib::Variant<Result> result;
        bus->call_sync("/org/freedesktop/DBus", busDaemon, method, arguments, busDaemon).get_child(result);
        return result.get();
    } catch (const Glib::Error&) {
        return {}; // The client has left meanwhile.
    }
}

/// Orca takes no name on the session bus, so it is known by the name of its process.
bool isOrcaOn(const Glib::RefPtr<Gio::DBus::Connection>& bus) {
    return std::ranges::any_of(askBus<std::vector<Glib::ustring>>(bus, "ListNames"), [&](const Glib::ustring& client) {
        if (!client.raw().starts_with(':'))
            return false;
        const auto argument = Glib::VariantContainerBase::create_tuple(Glib::Variant<Glib::ustring>::create(client));
        const auto process = askBus<guint32>(bus, "GetConnectionUnixProcessID", argument);
        std::string name;
        std::ifstream("/proc/" + std::to_string(process) + "/comm") >> name;
        return name == "orca";
    });
}

} // namespace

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
    // Changes come in bursts, and each new status lays the page out again.
    const auto checkSoon = [this, timer = std::make_shared<Timer>()](const auto&...) {
        if (timer->isRunning())
            return;
        timer->start(std::chrono::seconds(2), [this] {
            const bool running = readStatus();
            if (std::exchange(running_, running) != running)
                statusChanged();
        });
    };
    status_->signal_properties_changed().connect(checkSoon);
    status_->get_connection()->signal_subscribe(checkSoon, busDaemon, busDaemon, "NameOwnerChanged");
}

bool ScreenReader::readStatus() const {
    const auto isSet = [this](const char* property) {
        Glib::VariantBase value;
        status_->get_cached_property(value, property);
        return value.gobj() && value.equal(Glib::Variant<bool>::create(true));
    };
    // Only the desktop's own switch sets the first. Orca, when it is started by hand, sets just the second.
    return isSet("ScreenReaderEnabled") || (isSet("IsEnabled") && isOrcaOn(status_->get_connection()));
}

} // namespace lq
