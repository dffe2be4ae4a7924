#include "library/browser_sign_in.h"

#include "platform/desktop.h"
#include "platform/main_thread.h"
#include "shell/hand_off.h"
#include "shell/localization.h"
#include "shell/router.h"
#include "shell/widgets.h"

namespace lq {

namespace {

/// RFC 6749, 4.1.2.1: these errors say that the server could not deal with the request for now, which refuses no one.
bool isPassing(const std::string& error) {
    return error == "temporarily_unavailable" || error == "server_error";
}

} // namespace

void BrowserSignIn::doAuthorizationWithContentProvider(LibraryPtr library, Done done, const std::string& why) {
    std::unique_ptr<BrowserSignIn> sheet(new BrowserSignIn(library, done, why));
    const oauth::Client& client = sheet->request_.client;
    // Without these settings the library gives no way to sign in.
    if (client.id.empty() || client.redirectUri.empty() || !isWebAddress(client.authorizationEndpoint) ||
        !isWebAddress(client.tokenEndpoint))
        return done({.refused = true});
    openLink(sheet->request_.url());
    present(std::move(sheet));
}

BrowserSignIn::BrowserSignIn(LibraryPtr library, Done done, const std::string& why)
    : Sheet(library->name), library_(library), done_(std::move(done)),
      request_(LQOAuthUtils::getAuthRequestForContentProvider(*library)),
      receiver_(request_.client.redirectUri, LocalizedString("libraryLogin-browser_done"),
                [this](const std::string& uri) { return onRedirect(uri); }) {
    request_.client.redirectUri = receiver_.uri();
    if (!why.empty())
        get_content_area()->pack_start(paragraph(why));
    get_content_area()->pack_start(paragraph(LocalizedString("libraryLogin-browser_waiting")));
    add_button(LocalizedString("general-cancel"), Gtk::RESPONSE_CANCEL);
}

bool BrowserSignIn::onRedirect(const std::string& uri) {
    oauth::Parameters answer = oauth::parametersOf(uri);
    // Anyone can send a redirect, so a false one neither signs in nor ends the wait for the true one.
    if (!request_.isAnsweredBy(answer) || std::exchange(answered_, true))
        return false;
    const sigc::slot<void(const oauth::TokenResult&)> exchanged =
        sigc::track_obj([this](const oauth::TokenResult& result) { finish(result); }, *this);
    // The authorization server's own answer to the reader.
    const auto error = answer.find("error");
    if (error != answer.end() && isPassing(error->second))
        exchanged({});
    else if (error != answer.end() || answer["code"].empty())
        exchanged({.refused = true});
    else
        oauth::exchangeCode(request_, answer["code"], exchanged, exchange_);
    return true;
}

void BrowserSignIn::finish(const oauth::TokenResult& result) {
    const Done done = done_;
    if (!done)
        return;
    dismiss();
    LQRouter::instance().window().present();
    if (result.tokens || result.refused)
        LQOAuthUtils::storeAuthState(result.tokens, *library_);
    done(result);
}

} // namespace lq
