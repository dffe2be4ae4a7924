/// The questions that the reader answers from inside a download or a book action, on the engine's thread.
#pragma once

#include "api/engine.h"

namespace bs::dll {

/// Lets the reader choose among the variants of a book that asks for it, and gives the address to download: `url`
/// unless a variant was chosen. Nothing when the reader declines.
std::optional<QString> confirmGroup(Bookshelf& bookshelf, const Content::Book& book, QString url);

enum class MemberRequest { Download, Assignment };

/// On an organisation's account, lets the reader choose the member that the request is for. False when they choose
/// none.
bool confirmMember(Engine& engine, const QString& providerId, MemberRequest request);

} // namespace bs::dll
