/// The namespaces of DAISY Online's SOAP 1.1 messages, which requests are written in and answers must be in.
#pragma once

namespace bs::dodp {

inline constexpr char soapNamespace[] = "http://schemas.xmlsoap.org/soap/envelope/";
inline constexpr char daisyNamespace[] = "http://www.daisy.org/ns/daisy-online/";

} // namespace bs::dodp
