/// Tokens and the like, kept in the desktop's keyring or, where there is none, in files that only their owner can read.
/// Any thread may call these; they wait while a locked keyring asks for its password.
#pragma once

#include <optional>
#include <string>

namespace lq::Secrets {

std::optional<std::string> load(const std::string& name);
bool store(const std::string& name, const std::string& secret);
void remove(const std::string& name);

} // namespace lq::Secrets
