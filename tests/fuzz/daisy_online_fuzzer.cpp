// Reads an input as each kind of DAISY Online reply.

#include "fuzz/harness.h"
#include "providers/dodp/protocol/response_reader.h"

namespace fuzz {

std::vector<std::string> seeds() {
    std::vector<std::string> replies{
        "<logOnResponse><logOnResult>true</logOnResult></logOnResponse>",
        "<s:Fault><faultcode>s:Server</faultcode><faultstring>No</faultstring><detail><noActiveSessionFault>"
        "<reason>Gone</reason></noActiveSessionFault></detail></s:Fault>",
        "<getServiceAttributesResponse><serviceAttributes><service id='a'><label><text>A</text></label></service>"
        "<supportsSearch>true</supportsSearch></serviceAttributes></getServiceAttributesResponse>",
        "<getContentListResponse><contentList id='new' totalItems='1' firstItem='0' lastItem='0'><contentItem id='1'>"
        "<label><text>A</text></label></contentItem></contentList></getContentListResponse>",
        "<getContentMetadataResponse><contentMetadata category='BOOK' requiresReturn='true'><metadata><title>A</title>"
        "<size>9</size><meta name='a' content='b'/></metadata></contentMetadata></getContentMetadataResponse>",
        "<getContentResourcesResponse><resources returnBy='2030-01-01T00:00:00Z'><resource uri='http://a/b' size='9' "
        "mimeType='audio/mpeg' localURI='b.mp3'/></resources></getContentResourcesResponse>",
        "<getQuestionsResponse><questions><multipleChoiceQuestion id='q'><label><text>Q</text></label><choices>"
        "<choice id='c'><label><text>C</text></label></choice></choices></multipleChoiceQuestion><inputQuestion id='i'>"
        "<inputTypes><input type='TEXT_ALPHANUMERIC'/></inputTypes></inputQuestion></questions></getQuestionsResponse>",
    };
    for (std::string& reply : replies)
        reply = "<s:Envelope xmlns:s='http://schemas.xmlsoap.org/soap/envelope/'><s:Body "
                "xmlns='http://www.daisy.org/ns/daisy-online/'>" +
                reply + "</s:Body></s:Envelope>";
    return replies;
}

void tryInput(std::string_view input) {
    using namespace bs::dodp::dodpXmlResponseReader;
    const QString reply = QString::fromUtf8(input.data(), static_cast<int>(input.size()));
    readBool(reply, "logOn");
    getServiceAttributes(reply);
    getContentList(reply);
    getContentMetadata(reply);
    getContentResources(reply);
    getQuestions(reply);
}

} // namespace fuzz
