#include "app/support/focus_mark.h"

#include <gdk/gdk.h>

#include <algorithm>
#include <map>
#include <numbers>

namespace test {

std::vector<Rgb> pixelsOf(const RunningApp::Area& area) {
    static const bool opened = gdk_init_check(nullptr, nullptr);
    std::vector<Rgb> pixels;
    GdkPixbuf* shot =
        opened ? gdk_pixbuf_get_from_window(gdk_get_default_root_window(), area.x, area.y, area.width, area.height)
               : nullptr;
    if (!shot)
        return pixels;
    const int channels = gdk_pixbuf_get_n_channels(shot);
    const int stride = gdk_pixbuf_get_rowstride(shot);
    const guchar* bytes = gdk_pixbuf_read_pixels(shot);
    // At a scale of the desktop the shot has that many pixels to each of the area's: one of them stands for them.
    const int scale = std::max(1, gdk_pixbuf_get_width(shot) / std::max(1, area.width));
    for (int y = 0; y < area.height; ++y) {
        for (int x = 0; x < area.width; ++x) {
            const guchar* pixel = bytes + y * scale * stride + x * scale * channels;
            pixels.push_back({pixel[0], pixel[1], pixel[2]});
        }
    }
    g_object_unref(shot);
    return pixels;
}

int inkOf(const RunningApp::Area& area) {
    const std::vector<Rgb> pixels = pixelsOf(area);
    if (pixels.empty())
        return 0;
    std::map<Rgb, int> counts;
    for (const Rgb& pixel : pixels)
        ++counts[pixel];
    const Rgb background = std::ranges::max_element(counts, {}, &std::pair<const Rgb, int>::second)->first;
    return static_cast<int>(
        std::ranges::count_if(pixels, [&](const Rgb& pixel) { return contrast(pixel, background) > 2; }));
}

RunningApp::Area around(const RunningApp::Area& control) {
    constexpr int margin = 6;
    return {control.x - margin, control.y - margin, control.width + 2 * margin, control.height + 2 * margin};
}

bool marksItsFocus(const std::vector<Rgb>& without, const std::vector<Rgb>& with, const RunningApp::Area& control) {
    std::size_t changed = 0;
    for (std::size_t index = 0; index < without.size() && index < with.size(); ++index)
        changed += contrast(without[index], with[index]) >= 3;
    const double ring = 2 * std::numbers::pi * (control.width + control.height) / 2;
    return !without.empty() && changed >= ring;
}

} // namespace test
