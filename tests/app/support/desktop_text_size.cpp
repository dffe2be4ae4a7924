#include "app/support/desktop_text_size.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace test {
namespace {

/// What the toolkit takes as the usual text, in its units: dots per inch, times 1024.
constexpr double usualDpi = 96 * 1024;

/// The settings in the wire's form: the byte order, a serial and each setting, all in this machine's order.
std::vector<unsigned char> settingsOf(unsigned serial, std::int32_t dpi) {
    std::vector<unsigned char> bytes;
    const auto card32 = [&](std::uint32_t value) {
        const auto* const raw = reinterpret_cast<const unsigned char*>(&value);
        bytes.insert(bytes.end(), raw, raw + sizeof value);
    };
    const std::uint32_t one = 1;
    bytes.push_back(*reinterpret_cast<const unsigned char*>(&one) == 1 ? LSBFirst : MSBFirst);
    bytes.insert(bytes.end(), 3, 0);
    card32(serial);
    card32(1);
    const std::string name = "Xft/DPI";
    // An integer, its name padded to four bytes, when it last changed, and its value.
    bytes.push_back(0);
    bytes.push_back(0);
    const auto length = static_cast<std::uint16_t>(name.size());
    const auto* const rawLength = reinterpret_cast<const unsigned char*>(&length);
    bytes.insert(bytes.end(), rawLength, rawLength + sizeof length);
    bytes.insert(bytes.end(), name.begin(), name.end());
    bytes.insert(bytes.end(), (4 - name.size() % 4) % 4, 0);
    card32(serial);
    card32(static_cast<std::uint32_t>(dpi));
    return bytes;
}

} // namespace

struct DesktopTextSize::Display {
    ::Display* display = nullptr;
    Window owner = None;
    Atom settings = None;
    bool managing = false;
};

DesktopTextSize::DesktopTextSize() : display_(std::make_unique<Display>()) {
    ::Display* const display = XOpenDisplay(nullptr);
    if (!display)
        return;
    display_->display = display;
    const Window root = DefaultRootWindow(display);
    const Atom selection =
        XInternAtom(display, ("_XSETTINGS_S" + std::to_string(DefaultScreen(display))).c_str(), False);
    display_->settings = XInternAtom(display, "_XSETTINGS_SETTINGS", False);
    display_->owner = XCreateSimpleWindow(display, root, 0, 0, 1, 1, 0, 0, 0);
    if (XGetSelectionOwner(display, selection) != None)
        return;
    XSetSelectionOwner(display, selection, display_->owner, CurrentTime);
    if (XGetSelectionOwner(display, selection) != display_->owner)
        return;
    display_->managing = true;
    scaleBy(1);
    // Programs that run already hear of the new manager.
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = root;
    event.xclient.message_type = XInternAtom(display, "MANAGER", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = CurrentTime;
    event.xclient.data.l[1] = static_cast<long>(selection);
    event.xclient.data.l[2] = static_cast<long>(display_->owner);
    XSendEvent(display, root, False, StructureNotifyMask, &event);
    XFlush(display);
}

DesktopTextSize::~DesktopTextSize() {
    if (display_->display) {
        XDestroyWindow(display_->display, display_->owner);
        XCloseDisplay(display_->display);
    }
}

bool DesktopTextSize::managing() const {
    return display_->managing;
}

void DesktopTextSize::scaleBy(double factor) {
    if (!display_->managing)
        return;
    const std::vector<unsigned char> bytes =
        settingsOf(++serial_, static_cast<std::int32_t>(std::lround(usualDpi * factor)));
    XChangeProperty(display_->display, display_->owner, display_->settings, display_->settings, 8, PropModeReplace,
                    bytes.data(), static_cast<int>(bytes.size()));
    XFlush(display_->display);
}

} // namespace test
