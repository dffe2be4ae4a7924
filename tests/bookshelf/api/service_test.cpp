#include "bookshelf/api/engine_fixture.h"
#include "support/nginx.h"

#include <QSslCertificate>
#include <QSslConfiguration>

namespace test {
namespace {

using Service = EngineFixture;

TEST_F(Service, ListsAndBooksComeOverHttpsOnlyFromATrustedServerUnlessTheProxyFileSays) {
    // nginx holds the certificate, serves a book and hands every other request to the scripted service.
    const Nginx web({.root = source.path(), .backend = host.service.url(""), .tls = true});
    source.write("emma.txt", "Emma Woodhouse, handsome, clever, and rich");
    library.offer("Emma", "").locations[0].url = web.url("/emma.txt").c_str();
    const auto downloadState = [&] { return host.download(*host.search("shelf", "")->books)->state.load(); };
    const auto listRequests = [&] { return host.service.requests("/14/contentprovider/list/*").size(); };
    host.serviceUrl = web.url();
    host.allowPlainHttp = false;
    const fs::path proxyFile = host.folder("books") / "proxy.xml";

    EXPECT_EQ(host.start(), CallbackType::ProvidersFailed) << "a certificate that nobody vouches for";
    EXPECT_EQ(listRequests(), 0u);

    writeFile(proxyFile, R"(<settings><proxy ignoreSSLErrors="false"/></settings>)");
    EXPECT_EQ(host.restart(), CallbackType::ProvidersFailed);
    EXPECT_EQ(listRequests(), 0u);

    writeFile(proxyFile, R"(<settings><proxy ignoreSSLErrors="true"/></settings>)");
    EXPECT_EQ(host.restart(), CallbackType::ProvidersLoaded);
    EXPECT_EQ(listRequests(), 1u);
    EXPECT_THAT(textsOf(host.providers(), &ContentProvider::id), ElementsAre("kiosk", "shelf"));
    EXPECT_EQ(downloadState(), DownloadState::Complete);

    // The list now comes from the cache, but neither it nor a book comes over the connection.
    fs::remove(proxyFile);
    EXPECT_EQ(host.restart(), CallbackType::ProvidersLoaded);
    EXPECT_EQ(listRequests(), 1u);
    EXPECT_EQ(downloadState(), DownloadState::Failed);
    host.stop();

    // With the checks on, a certificate from a trusted authority passes.
    const QSslConfiguration system = QSslConfiguration::defaultConfiguration();
    QSslConfiguration trusting = system;
    trusting.addCaCertificates(QSslCertificate::fromPath(web.certificate().c_str()));
    QSslConfiguration::setDefaultConfiguration(trusting);
    host.start();
    QSslConfiguration::setDefaultConfiguration(system);
    EXPECT_EQ(listRequests(), 2u);

    host.serviceUrl = host.service.url();
    host.restart();
    EXPECT_EQ(listRequests(), 2u) << "plain HTTP, which nobody allowed";
    host.allowPlainHttp = true;
    host.restart();
    EXPECT_EQ(listRequests(), 3u);
}

} // namespace
} // namespace test
