/// The values of lumenquill.conf, read once; see docs/configuration.md. Any thread may call these.
#pragma once

#include <map>
#include <string>

namespace lq {

/// Empty when the value is not given.
std::string configuredValue(const std::string& group, const std::string& key);

const std::map<std::string, std::string>& configuredGroup(const std::string& group);

} // namespace lq
