#include "app/support/running_app.h"
#include "app/support/unruly_answers.h"
#include "books/thumbnail_service.h"
#include "platform/http.h"
#include "support/folders.h"

#include <gdkmm/pixbuf.h>
#include <gdkmm/wrap_init.h>
#include <giomm/init.h>
#include <gmock/gmock.h>

#include <cstdlib>

namespace lq {
namespace {

using namespace std::chrono_literals;

std::string pngCover() {
    const auto picture = Gdk::Pixbuf::create(Gdk::COLORSPACE_RGB, false, 8, 60, 90);
    picture->fill(0x336699ff);
    gchar* bytes = nullptr;
    gsize size = 0;
    picture->save_to_buffer(bytes, size, "png");
    std::string png(bytes, size);
    g_free(bytes);
    return png;
}

TEST(Covers, OnePastItsBoundIsNoCoverAndTheNextStillComes) {
    const test::TempFolder cache;
    setenv("XDG_CACHE_HOME", cache.path().c_str(), 1);
    Gio::init();
    Gdk::wrap_init();
    test::HttpServer server;
    constexpr std::uint64_t tenGibibytes = std::uint64_t{10} << 30;
    server.on("GET", "/packed.jpg", test::gzipBomb(tenGibibytes));
    server.on("GET", "/stated.jpg", test::hugeReply(tenGibibytes));
    server.on("GET", "/endless.jpg", test::endlessReply());
    server.on("GET", "/cover.png", test::HttpReply{pngCover()});

    LQThumbnailService& covers = LQThumbnailService::instance();
    int ready = 0;
    covers.thumbnailReady.connect([&ready] { ++ready; });
    const auto book = [&](const std::string& path) {
        return std::make_shared<const Book>(Book{.id = path, .thumbnailUrl = server.url(path)});
    };
    for (const char* path : {"/packed.jpg", "/stated.jpg", "/endless.jpg"}) {
        EXPECT_FALSE(covers.requestThumbnailForBook(book(path))) << path;
        ASSERT_TRUE(test::eventually([&] { return !server.requests(path).empty(); })) << path;
    }
    const BookPtr good = book("/cover.png");
    EXPECT_FALSE(covers.requestThumbnailForBook(good));
    ASSERT_TRUE(test::eventually([&] { return ready > 0; }, 20s));
    finishHttpRequests(20s);
    EXPECT_EQ(ready, 1);
    const auto picture = covers.requestThumbnailForBook(good);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->get_height(), 300);
    for (const char* path : {"/packed.jpg", "/stated.jpg", "/endless.jpg"})
        EXPECT_FALSE(exists(LQThumbnailService::thumbnailPathForBook(*book(path)))) << path;
    covers.stop();
}

} // namespace
} // namespace lq
