/// Addresses, keys and seeds that differ between installations. The host sets them before the engine starts; any
/// thread may read them. docs/configuration.md lists the keys.
#pragma once

#include <QString>

namespace bs::Deployment {

/// The base address of the bookshelf web service. Without one the service is off.
inline constexpr char serviceUrl[] = "service_url";
/// "true" or "1" lets that address be plain HTTP.
inline constexpr char allowPlainHttp[] = "allow_plain_http";
/// The key of the setting cipher: 64 bits, decimal or "0x" hexadecimal; any other text is hashed.
inline constexpr char cipherSeed[] = "cipher_seed";

/// An empty value takes the key back to its default.
void setValue(const QString& key, const QString& value);
QString value(const QString& key, const QString& defaultValue = {});

/// The service's base address, ending in "/"; empty when none is set or its scheme is not allowed.
QString serviceBaseUrl();

/// The key under which passwords and tokens are remembered.
quint64 cipherKey();

} // namespace bs::Deployment
