/// Drives the sample entries of docs/providers.md through the flat functions, against a scripted server.
#pragma once

#include "bookshelf/support/test_host.h"

#include <gmock/gmock.h>

namespace test {

class SampleProviders : public testing::Test {
protected:
    /// Starts the engine with the entries of the family's JSON block, whose addresses then lead to `server`.
    void start(const std::string& family);

    /// Lets an OPDS catalogue sign in: the public address that shows the network answers, and the catalogue's own feed.
    void serveCatalogueSignIn();
    /// Answers with a text in which "https://library.example/" stands for the server's address.
    void serve(const std::string& method, const std::string& path, const std::string& text);
    /// Downloads the book, by default from its first location, and opens it in the reading engine.
    testing::AssertionResult downloadsAndOpens(const bs::dll::Book& book, bs::dll::Location* location = nullptr);
    void logout(const std::string& providerId);
    static std::string smallEpub();

    HttpServer server;
    TestHost host;
};

} // namespace test
