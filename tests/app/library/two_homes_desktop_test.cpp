#include "app/library/catalogue.h"

#include <glibmm/miscutils.h>
#include <picojson.h>

namespace {

using namespace test;

/// Keeps the latest upload of every setting, as the sync service does.
class SyncService {
public:
    SyncService() {
        for (const char* method : {"GET", "POST"})
            server_.on(method, "/setting/*", [this](const HttpRequest& request) { return answer(request); });
    }

    std::string url() const { return server_.url(); }

private:
    HttpReply answer(const HttpRequest& request) {
        const std::scoped_lock lock(mutex_);
        if (request.method == "POST")
            store(request);
        if (settings_.contains(request.path))
            return {settings_[request.path].serialize()};
        picojson::object group;
        for (const auto& [path, stored] : settings_) {
            if (path.starts_with(request.path))
                group.emplace(path.substr(request.path.size(), path.size() - request.path.size() - 1),
                              stored.get("setting"));
        }
        return group.empty() ? HttpReply::withStatus(404) : HttpReply{picojson::value(group).serialize()};
    }

    void store(const HttpRequest& request) {
        picojson::value upload;
        picojson::parse(upload, request.body);
        const picojson::value& data = upload.get("data");
        const double type = data.is<std::string>() ? 0 : data.is<double>() ? 1 : upload.contains("type") ? 5 : 4;
        const picojson::object setting{{"data", data},
                                       {"revision", picojson::value(upload.get("revision").get<double>() + 1)},
                                       {"change", picojson::value(outputOf({"date", "-u", "+%FT%TZ"}))}};
        settings_[request.path] = picojson::value(
            picojson::object{{"setting", picojson::value(setting)}, {"type", picojson::value(type)}, {"default", {}}});
    }

    std::mutex mutex_;
    picojson::object settings_;
    HttpServer server_;
};

class TwoHomes : public CatalogueTest {
protected:
    void startIn(const std::string& home) {
        const auto token = folder.write(home + "/lumenquill/secrets/token-for-service-datasync", "token");
        permissions(token, std::filesystem::perms::owner_read);
        Glib::setenv("XDG_DATA_HOME", folder / home);
        start();
    }

    void downloadAndOpen() {
        startDownload("Volume 03");
        pressButton("Open Book");
        seeContent("The lamp");
    }
};

TEST_F(TwoHomes, ALibraryAPositionAndABookmarkFollowTheReader) {
    const SyncService sync;
    addCatalogue({}, false);
    configuration += "[account]\nuser=ann\n[sync]\nurl=" + sync.url() + '\n';

    startIn("first");
    press("space");
    openBooks();
    downloadAndOpen();
    press("ctrl+Down");
    seeContent("The lamp went out.");
    press("ctrl+b");
    press("ctrl+w");
    seeFocusOn("Volume 03");

    // The library's password has followed too.
    startIn("second");
    chooseFromSideMenu("Town Library");
    seeContent("**SET_TOKEN**");
    pressButton("Sign In");
    chooseRow("Fiction");
    chooseRow("All books");
    downloadAndOpen();
    EXPECT_TRUE(eventually([] {
        return outputOf({"playerctl", "-p", "lumenquill", "metadata", "xesam:title"}) == "Chapter 2";
    }));
    press("alt+b");
    seeFocusOn("Dusk");
    quit();
}

} // namespace
