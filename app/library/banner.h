/// A library's banner, which its provider-list entry names. It belongs to the main thread.
#pragma once

#include "library/records.h"

#include <gtkmm/image.h>

namespace lq {

using Picture = Glib::RefPtr<Gdk::Pixbuf>;

/// `loaded` gets the picture, shrunk to fit the size, and is not called when there is none.
void loadBanner(const std::string& url, int width, int height, sigc::slot<void(const Picture&)> loaded);

/// For a container to own. It stays empty until the picture has arrived.
Gtk::Image& bannerOf(const LQContentProviderWrap& library);

} // namespace lq
