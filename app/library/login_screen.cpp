#include "library/login_screen.h"

#include "library/banner.h"
#include "library/library_routes.h"
#include "library/provider_announcement.h"
#include "library/stored_credentials.h"
#include "shell/alert.h"
#include "shell/localization.h"
#include "shell/widgets.h"

namespace lq {
namespace {

void addField(Gtk::Box& form, Gtk::Entry& field, const std::string& captionKey) {
    auto& caption = *Gtk::make_managed<Gtk::Label>(LocalizedString(captionKey), Gtk::ALIGN_START);
    caption.set_mnemonic_widget(field);
    setAccessibleName(field, caption.get_text());
    field.set_placeholder_text(caption.get_text());
    // As wide as a long address where the screen has room for it, and as narrow as the screen where it has not, as in
    // very large text.
    field.set_max_width_chars(36);
    form.add(caption);
    form.add(field);
}

} // namespace

LQLoginVC::LQLoginVC(LibraryPtr content, sigc::slot<void()> exitToView)
    : content_(std::move(content)), exitToView_(std::move(exitToView)) {
    setNavigationTittle(content_->name);
    addRightItem(iconButton("dialog-information-symbolic", "general-acc_library_info",
                            [this] { showLibraryDetails(content_); }));

    auto& form = *Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, groupSpacing);
    form.set_halign(Gtk::ALIGN_CENTER);
    form.set_border_width(3 * groupSpacing);
    form.add(bannerOf(*content_));
    // A library that takes a token has nothing to ask for but the token, which is shown no more than a password.
    if (content_->signsInWithToken) {
        addField(form, passField_, "general-login-token");
    } else {
        addField(form, loginField_, "general-login-username");
        addField(form, passField_, "general-login-password");
    }
    passField_.set_visibility(false);
    passField_.set_input_purpose(Gtk::INPUT_PURPOSE_PASSWORD);
    auto& login = textButton(LocalizedString("general-login-login_button"), [this] { loginPressed(); });
    login.get_style_context()->add_class("suggested-action");
    form.add(login);
    pack_start(scrollingPage(form));

    loginField_.signal_activate().connect([this] { passField_.grab_focus(); });
    passField_.signal_activate().connect([this] { loginPressed(); });
    fetchStoredCredentials(content_->id, sigc::mem_fun(*this, &LQLoginVC::fillIn));
    announceClosingOnce(*content_);
}

void LQLoginVC::viewDidAppear() {
    (content_->signsInWithToken ? passField_ : loginField_).grab_focus();
}

std::string LQLoginVC::nothingBefore() const {
    return Glib::ustring::compose(LocalizedString("libraryLogin-first_screen"), content_->name).raw();
}

void LQLoginVC::fillIn(const Credentials& stored) {
    // The reader may have been quicker than the sync service.
    if (loginField_.get_text_length() > 0 || passField_.get_text_length() > 0)
        return;
    // A token goes only into the token field, and a password only into a password field.
    if (content_->signsInWithToken != (stored.user == tokenUserName))
        return;
    loginField_.set_text(stored.user);
    loginField_.select_region(0, -1);
    passField_.set_text(stored.password);
}

void LQLoginVC::loginPressed() {
    const bool token = content_->signsInWithToken;
    const Credentials typed{token ? tokenUserName : loginField_.get_text(), passField_.get_text()};
    if (isWaiting())
        return;
    if (token ? typed.password.empty() : typed.user.empty()) {
        Gtk::Entry& empty = token ? passField_ : loginField_;
        return LQAlert::show(LocalizedString("general-warning"),
                             LocalizedString(token ? "general-login-token_empty" : "general-login-login_fields_empty"),
                             {{"general-ok", whileShown([&empty] { empty.grab_focus(); })}});
    }
    const unsigned attempt = ++attempts_;
    beginWait("general-login-logging_in", signingInDetails(content_->name, typed.user), [this] {
        ++attempts_;
        passField_.grab_focus();
    });
    logIn(content_, typed, true, whileShown([this, typed, attempt](const LoginResult& result) {
              if (attempt == attempts_)
                  onResult(result, typed);
          }));
}

void LQLoginVC::onResult(const LoginResult& result, const Credentials& sent) {
    endWait();
    if (result.failure) {
        const auto retry = whileShown([this] { passField_.grab_focus(); });
        // A catalogue turns a token down by its status alone, which speaks of no user name or password.
        if (content_->signsInWithToken && result.failure->refused)
            return showLoginFailure(LocalizedString("general-login-token_refused"), retry);
        return showLoginFailure(result.failure->reason, retry);
    }
    storeCredentials(content_->id, sent);
    exitToView_();
}

} // namespace lq
