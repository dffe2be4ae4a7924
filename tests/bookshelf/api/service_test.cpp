#include "bookshelf/api/engine_fixture.h"
#include "support/nginx.h"

#include <QSslCertificate>
#include <QSslConfiguration>

namespace test {
namespace {

using Service = EngineFixture;

TEST_F(Service, TheListComesOverHttpsOnlyFromATrustedServerUnlessTheProxyFileSaysOtherwise) {
    // nginx holds the certificate and hands the requests to the scripted service.
    const Nginx web({.backend = host.service.url(""), .tls = true});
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
    host.stop();

    // With the checks on, a certificate from a trusted authority passes.
    fs::remove(proxyFile);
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
