#include "library/banner.h"

#include "library/book_facts.h"
#include "platform/http.h"
#include "shell/widgets.h"

#include <gdkmm/pixbufloader.h>

namespace lq {
namespace {

Picture decode(const std::string& bytes, int maxWidth, int maxHeight) {
    const auto loader = Gdk::PixbufLoader::create();
    loader->signal_size_prepared().connect([&](int width, int height) {
        const double scale = std::min({1.0, 1.0 * maxWidth / width, 1.0 * maxHeight / height});
        loader->set_size(std::max(1, static_cast<int>(width * scale)), std::max(1, static_cast<int>(height * scale)));
    });
    try {
        loader->write(reinterpret_cast<const guint8*>(bytes.data()), bytes.size());
        loader->close();
        return loader->get_pixbuf();
    } catch (const Glib::Error&) {
        return {};
    }
}

} // namespace

void loadBanner(const std::string& url, int width, int height, sigc::slot<void(const Picture&)> loaded) {
    sendHttpRequest({.url = urlEncode(url)}, [=](const HttpResponse& response) {
        if (const Picture picture = response.isOk() ? decode(response.body, width, height) : Picture())
            loaded(picture);
    });
}

Gtk::Image& bannerOf(const LQContentProviderWrap& library) {
    constexpr int width = 480;
    constexpr int height = 120;
    auto& image = *Gtk::make_managed<Gtk::Image>();
    setAccessibleName(image, library.name);
    loadBanner(library.categories.renderInfo.value("category_banner_image"), width, height,
               sigc::track_obj([&image](const Picture& picture) { image.set(picture); }, image));
    return image;
}

} // namespace lq
