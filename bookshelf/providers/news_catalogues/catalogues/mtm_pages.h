/// Reads the pages of the MTM web archive, as far as they are well-formed XML. Any thread may call these.
#pragma once

#include "core/provider_types.h"

namespace bs::mtm {

/// Of several forms or inputs the last counts.
struct LoginForm {
    bool found = false;
    QString action;
    QString textInputId;
    QString passwordInputId;
};

struct DownloadPage {
    /// The page shows a form while the archive is still making the book.
    bool isPreparing = false;
    QString link;
};

/// `contentType` is the page's Content-Type, which may name the encoding of its text.
LoginForm readLoginForm(const QByteArray& page, const QByteArray& contentType = {});
ContentProvider::LoginResult::Status readLoginResult(const QByteArray& page, const QByteArray& contentType = {});
DownloadPage readDownloadPage(const QByteArray& page, const QByteArray& contentType = {});

} // namespace bs::mtm
