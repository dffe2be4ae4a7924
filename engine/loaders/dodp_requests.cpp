#include "loaders/dodp_requests.h"

#include "foundation/text.h"

namespace ust::dodp {
namespace {

constexpr char defaultManufacturer[] = "Quorvin";
constexpr char soapNamespace[] = R"( xmlns="http://schemas.xmlsoap.org/soap/envelope/")";
constexpr char daisyNamespace[] = R"( xmlns="http://www.daisy.org/ns/daisy-online/")";

std::string& manufacturer() {
    static std::string name;
    return name;
}

std::string attribute(const std::string& name, const std::string& value) {
    return ' ' + name + "=\"" + xmlEscaped(value) + '"';
}

/// Writes one element to a line, and starts inside the envelope's body.
class Envelope {
public:
    explicit Envelope(std::string operation, std::size_t indent = 2)
        : operation_(std::move(operation)), indent_(indent) {
        open("Envelope", soapNamespace).open("Body");
    }

    Envelope& openOperation() { return open(operation_, daisyNamespace); }
    Envelope& emptyOperation() { return empty(operation_, daisyNamespace); }

    Envelope& open(const std::string& name, const std::string& attributes = {}) {
        line('<' + name + attributes + '>');
        open_.push_back(name);
        return *this;
    }

    Envelope& close() {
        const std::string name = std::move(open_.back());
        open_.pop_back();
        return line("</" + name + '>');
    }

    Envelope& empty(const std::string& name, const std::string& attributes = {}) {
        return line('<' + name + attributes + "/>");
    }

    Envelope& text(const std::string& name, const std::string& value) {
        return line('<' + name + '>' + xmlEscaped(value) + "</" + name + '>');
    }

    /// Closes all that is still open.
    Request finish(std::string_view ending = {}) {
        while (!open_.empty())
            close();
        return {operation_, markup_ += ending};
    }

private:
    Envelope& line(const std::string& markup) {
        markup_ += '\n' + std::string(open_.size() * indent_, ' ') + markup;
        return *this;
    }

    std::string operation_;
    std::size_t indent_;
    std::vector<std::string> open_;
    std::string markup_ = R"(<?xml version="1.0" encoding="UTF-8"?>)";
};

void writeConfig(Envelope& envelope) {
    envelope.open("config");
    envelope.text("supportsMultipleSelections", "true").text("preferredUILanguage", "en").text("bandwidth", "8000000");
    envelope.open("supportedContentFormats");
    for (const char* format :
         {"application/epub+zip", "ANSI/NISO Z39.86-2002", "ANSI/NISO Z39.86-2005", "Daisy 2.02", "dtbook"})
        envelope.text("contentFormat", format);
    envelope.close();
    envelope.empty("supportedContentProtectionFormats");
    envelope.open("supportedMimeTypes");
    for (const char* type : {"audio/mpeg", "text/xml", "text/plain"})
        envelope.empty("mimeType", attribute("type", type) + attribute("xml:lang", "en"));
    envelope.close();
    envelope.open("supportedInputTypes").empty("input", attribute("type", "TEXT_ALPHANUMERIC")).close();
    envelope.text("requiresAudioLabels", "false");
    envelope.close();
}

Request withContentId(const std::string& operation, const std::string& contentId) {
    return Envelope(operation).openOperation().text("contentID", contentId).finish();
}

} // namespace

Request logOn(const std::string& userName, const std::string& password) {
    return Envelope("logOn").openOperation().text("username", userName).text("password", password).finish();
}

Request logOff() {
    return Envelope("logOff").emptyOperation().finish();
}

Request getServiceAttributes() {
    return Envelope("getServiceAttributes", 0).emptyOperation().finish("\n");
}

Request setReadingSystemAttributes() {
    Envelope envelope("setReadingSystemAttributes", 3);
    envelope.openOperation().open("readingSystemAttributes");
    envelope.text("manufacturer", manufacturer().empty() ? defaultManufacturer : manufacturer());
    envelope.text("model", "tessellon").text("serialNumber", "00000").text("version", "1.0.0.1");
    writeConfig(envelope);
    return envelope.finish("\n");
}

Request getQuestions(const QuestionResponse& response) {
    Envelope envelope("getQuestions");
    envelope.openOperation().open("userResponses");
    envelope.open("userResponse", attribute("questionID", response.questionId) + attribute("value", response.value));
    return envelope.finish();
}

Request getContentMetadata(const std::string& contentId) {
    return withContentId("getContentMetadata", contentId);
}

Request issueContent(const std::string& contentId) {
    return withContentId("issueContent", contentId);
}

Request getContentResources(const std::string& contentId) {
    return withContentId("getContentResources", contentId);
}

void setManufacturer(std::string name) {
    manufacturer() = std::move(name);
}

} // namespace ust::dodp
