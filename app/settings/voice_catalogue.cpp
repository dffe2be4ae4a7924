#include "settings/voice_catalogue.h"

#include "platform/configuration.h"
#include "shell/text_format.h"

#include <glibmm/uriutils.h>
#include <glibmm/ustring.h>
#include <picojson.h>

#include <algorithm>

namespace lq {
namespace {

CatalogueVoice voiceOf(const picojson::value& entry) {
    const auto text = [&entry](const char* key) {
        const picojson::value& value = entry.get(key);
        return value.is<std::string>() ? textOrEmpty(value.get<std::string>().c_str()) : "";
    };
    const picojson::value& size = entry.get("size");
    return {.id = text("id"),
            .name = text("name"),
            .language = text("language"),
            .brand = text("brand"),
            .size = size.is<double>() ? size.get<double>() : leadingNumber(text("size")),
            .vocalizerId = text("vocalizerid"),
            .datFile = text("url_dat"),
            .hdrFile = text("url_hdr"),
            .datChecksum = text("checksum_dat"),
            .hdrChecksum = text("checksum_hdr")};
}

std::string withoutCaseAndAccents(const Glib::ustring& text) {
    Glib::ustring plain;
    for (const gunichar character : text.casefold().normalize(Glib::NORMALIZE_NFD)) {
        if (!g_unichar_ismark(character))
            plain += character;
    }
    return plain;
}

} // namespace

VoiceServer VoiceServer::configured() {
    return {configuredValue("voices", "url"), configuredValue("voices", "user"), configuredValue("voices", "password")};
}

HttpRequest VoiceServer::requestFor(const std::string& name, const std::string& folder) const {
    const std::string root = url.ends_with('/') ? url : url + '/';
    return {.url = root + "downloads/inapp/v3/" + folder + Glib::uri_escape_string(name, {}, false),
            .headers = {{"Authorization", "Basic " + toBase64String(user + ':' + password)}}};
}

std::vector<CatalogueVoice> parseVoiceCatalogue(const std::string& json) {
    picojson::value catalogue;
    if (!picojson::parse(catalogue, json).empty() || !catalogue.is<picojson::object>() ||
        !catalogue.get("voice").is<picojson::array>())
        return {};
    std::vector<CatalogueVoice> voices;
    for (const picojson::value& entry : catalogue.get("voice").get<picojson::array>()) {
        if (entry.is<picojson::object>())
            voices.push_back(voiceOf(entry));
    }
    std::ranges::stable_sort(voices, {}, [](const CatalogueVoice& voice) { return lowercased(voice.language); });
    return voices;
}

std::vector<VoiceSection> voiceSections(const std::vector<CatalogueVoice>& voices) {
    std::vector<VoiceSection> sections;
    std::vector<std::string> plainLanguages;
    for (const CatalogueVoice& voice : voices) {
        plainLanguages.push_back(withoutCaseAndAccents(voice.language));
        if (std::ranges::find(sections, voice.language, &VoiceSection::language) == sections.end())
            sections.push_back({voice.language});
    }
    for (VoiceSection& section : sections) {
        const std::string wanted = withoutCaseAndAccents(section.language);
        for (std::size_t index = 0; index < voices.size(); ++index) {
            if (plainLanguages[index].find(wanted) != std::string::npos)
                section.voices.push_back(index);
        }
    }
    return sections;
}

std::string voiceSizeText(double bytes) {
    constexpr const char* units[] = {"bytes", "KB", "MB", "GB", "TB", "PB", "EB", "ZB", "YB"};
    std::size_t unit = 0;
    for (; bytes > 1024 && unit + 1 < std::size(units); ++unit)
        bytes /= 1024;
    return fixedPoint(bytes, 2) + ' ' + units[unit];
}

} // namespace lq
