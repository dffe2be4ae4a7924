#include "datasync/client_fixture.h"
#include "sync/client.h"

using namespace testing;
using test::StandInService;

namespace {

class Exchange : public test::ClientFixture {
protected:
    Exchange() {
        datasync_lumenquill_addNumberSetting("g", "n", 0);
        datasync_lumenquill_setNumber("g", "n", 1);
    }

    StandInService::Request send(const char* name = "n") {
        EXPECT_TRUE(datasync_lumenquill_syncSetting("g", name));
        return service().take();
    }

    static auto setting(const char* name = "n") { return datasync::client().generalStore->getSetting("g", name); }
};

} // namespace

TEST_F(Exchange, PostsWhatIsDirtyDeletesTombstonesAndFetchesTheRest) {
    datasync_lumenquill_setDeviceId("AB-12");
    datasync_lumenquill_setMeta("g", "n", "type", "play");
    const auto upload = send();
    EXPECT_THAT(upload.headers,
                ElementsAre("Content-Type: application/json", "x-deviceid: ab-12", "x-clientid: lq_ios-1.0"));
    EXPECT_THAT(upload.body,
                MatchesRegex(
                    R"(\{"changed":"[-0-9T:]+Z","data":1,"meta":\[\{"name":"type","value":"play"\}\],"revision":0\})"));
    EXPECT_TRUE(StandInService::deliver(upload, {201, ""}));

    StandInService::deliver(send(), {});
    datasync_lumenquill_deleteNumberSetting("g", "n");
    EXPECT_FALSE(StandInService::deliver(send(), {200, ""}));
    EXPECT_TRUE(StandInService::deliver(send(), {200, "{}"}));
    EXPECT_EQ(setting(), nullptr);
    StandInService::deliver(send("urn:a/../b?c#d"), {});
    EXPECT_FALSE(datasync_lumenquill_syncSetting("g", ".."));
    EXPECT_THAT(service().seen,
                ElementsAre("POST g/n/", "GET g/n/", "DELETE g/n/", "DELETE g/n/", "GET g/urn:a%2F..%2Fb%3Fc%23d/"));
}

TEST_F(Exchange, StoresNothingFromAFailedOrMalformedReply) {
    const StandInService::Reply replies[] = {
        {0, ""},
        {500, R"({"data":2})"},
        {404, ""},
        {200, R"({"data":"text"})"},
        {200, R"({"data":2,"change":7})"},
        {200, R"({"setting":{"data":{"a":"1","b":2},"revision":3},"type":4,"default":""})"},
        {200, R"({"setting":{"data":2,"revision":3},"type":2,"default":0})"},
        {201, R"({"deleted":[{"group":"g","name":"n"},7]})"},
        {201, "<html>"},
    };
    const std::string before = datasync::client().generalStore->toJSON().serialize();
    for (const auto& reply : replies) {
        EXPECT_FALSE(StandInService::deliver(send(), reply)) << reply.body;
        EXPECT_EQ(datasync::client().generalStore->toJSON().serialize(), before) << reply.body;
    }
    EXPECT_FALSE(StandInService::deliver(send("unknown"), {201, ""}));
}

TEST_F(Exchange, KeepsAChangeMadeAfterTheRequestLeft) {
    for (const StandInService::Reply& reply : {StandInService::Reply{200, R"({"data":9,"revision":2})"},
                                               {201, R"({"deleted":[{"group":"g","name":"n"}]})"},
                                               {404, ""}}) {
        const auto request = send();
        datasync_lumenquill_setNumber("g", "n", reply.status);
        StandInService::deliver(request, reply);
        ASSERT_NE(setting(), nullptr);
        EXPECT_EQ(setting()->number, reply.status);
        EXPECT_TRUE(setting()->dirty);
    }
}

TEST_F(Exchange, MergesMapsAndReadsTheServicesTimes) {
    datasync_lumenquill_addSetting("g", "map");
    datasync_lumenquill_setSettingValue("g", "map", "mine", "secret", DATASYNC_ENCODING_SCRAMBLED);
    const auto request = send("map");
    EXPECT_THAT(request.body, Not(HasSubstr("secret")));
    StandInService::deliver(request, {200, R"({"data":{"theirs":"1"},"revision":7.9,"change":"2024-03-05 17:04:09"})"});

    char* value = nullptr;
    ASSERT_TRUE(datasync_lumenquill_getSettingValue("g", "map", "mine", &value, DATASYNC_ENCODING_SCRAMBLED));
    EXPECT_STREQ(value, "secret");
    datasync_lumenquill_freeValue(&value);
    EXPECT_EQ(setting("map")->values.at("theirs"), "1");
    EXPECT_EQ(setting("map")->revision, 7);
    EXPECT_EQ(datasync::formatTimestamp(setting("map")->serverChanged), "2024-03-05T17:04:09Z");
}

TEST_F(Exchange, JoinsTheLocalSettingsWithTheServicesList) {
    ASSERT_TRUE(datasync_lumenquill_fetchMetaWith("g", StandInService::callbacks()->_onHttpRequest, nullptr));
    StandInService::deliver(service().take(),
                            {200, R"({"a":{"change":"2024-03-05T17:04:09Z","size":1234567,"ok":true}})"});

    datasync_lumenquill_settingInfo* first = nullptr;
    ASSERT_TRUE(datasync_lumenquill_getGroupInfo("g", &first));
    EXPECT_STREQ(first->name, "a");
    EXPECT_FALSE(first->local);
    EXPECT_STREQ(first->metaChanged, "2024-03-05T17:04:09Z");
    EXPECT_STREQ(first->meta->value, "ERR");
    EXPECT_STREQ(first->meta->next->value, "1.23457e+06");
    EXPECT_STREQ(first->next->name, "n");
    EXPECT_TRUE(first->next->local && first->next->changed && !first->next->next);
    datasync_lumenquill_freeGroupInfo(first);
}
