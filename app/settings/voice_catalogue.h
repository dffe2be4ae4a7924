/// The voices that can be downloaded, and the server that offers them. Plain values for any thread.
#pragma once

#include "platform/http.h"

namespace lq {

struct CatalogueVoice {
    std::string id;
    std::string name;
    std::string language;
    std::string brand;
    /// In bytes.
    double size = 0;
    std::string vocalizerId;
    /// The names of the data and header files, and their MD5 digests in lower case.
    std::string datFile;
    std::string hdrFile;
    std::string datChecksum;
    std::string hdrChecksum;
};

struct VoiceServer {
    /// As lumenquill.conf gives it.
    static VoiceServer configured();

    /// The credentials travel in a header. Without an address the request cannot be sent.
    HttpRequest requestFor(const std::string& name, const std::string& folder = {}) const;

    std::string url;
    std::string user;
    std::string password;
};

struct VoiceSection {
    std::string language;
    /// Indexes into the catalogue.
    std::vector<std::size_t> voices;
};

/// Sorted by language. What is not a catalogue gives no voices.
std::vector<CatalogueVoice> parseVoiceCatalogue(const std::string& json);

/// One section for each language. It also lists the voices whose language contains its own, whatever the case and the
/// accents.
std::vector<VoiceSection> voiceSections(const std::vector<CatalogueVoice>& voices);

/// "1.50 KB" for 1536.
std::string voiceSizeText(double bytes);

} // namespace lq
