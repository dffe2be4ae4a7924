#include "providers/dodp/protocol/request_writer.h"
#include "providers/dodp/protocol/response_reader.h"

#include <gmock/gmock.h>

namespace {

using namespace bs::dodp;
namespace writer = dodpXmlRequestWriter;
namespace reader = dodpXmlResponseReader;
using xml::XML_Document;

constexpr char soap11[] = "http://schemas.xmlsoap.org/soap/envelope/";

QString envelope(const QString& envelopeNamespace, const QString& bodyNamespace, const QString& content) {
    return QString("<s:Envelope xmlns:s='%1' xmlns:dc='urn:dc'><s:Body xmlns='%2'>%3</s:Body></s:Envelope>")
        .arg(envelopeNamespace, bodyNamespace, content);
}

/// As the service sends it: the operation's answer in its namespace, in a SOAP 1.1 envelope.
QString reply(const QString& content) {
    return envelope(soap11, "http://www.daisy.org/ns/daisy-online/", content);
}

TEST(XmlTree, SearchesFromTheLastSiblingAndCollectsByLevel) {
    const auto root = XML_Document::parse("<r><x><c>3</c></x><c>1</c><p:c xmlns:p='urn:p'>2<c>4</c></p:c></r>").root;
    EXPECT_EQ(root.findFirstText("c"), "2");
    QString order;
    for (const auto* element : root.findAll("c"))
        order += element->value;
    EXPECT_EQ(order, "1234");
}

TEST(XmlTree, JoinsTextThatNoChildDivides) {
    const auto root = XML_Document::parse("<a>lost<b>x<!-- -->y<![CDATA[<z>]]></b> kept</a>").root;
    EXPECT_EQ(root.findFirstText("b"), "xy<z>");
    EXPECT_EQ(root.value, " kept");
}

TEST(XmlTree, TakesAnyLengthButNotAnyDepth) {
    EXPECT_TRUE(XML_Document::parse("<r><first/>" + QString("<n/>").repeated(200000) + "</r>").root.findFirst("first"));
    EXPECT_TRUE(XML_Document::parse(QString("<n>").repeated(200000) + QString("</n>").repeated(200000)).isEmpty());
}

TEST(RequestWriter, WritesTheExactBytes) {
    const std::string daisy = "\"http://www.daisy.org/ns/daisy-online/\"";
    const auto operation = [&](const std::string& name, const std::string& content) {
        return "<n2:" + name + " xmlns:n2=" + daisy + " xmlns=" + daisy + '>' + content + "</n2:" + name + '>';
    };
    ReadingSystemAttributes attributes;
    attributes.supportedContentFormats = QStringList{"dtbook"};
    attributes.preferredUILanguage.clear();

    const std::pair<QByteArray, std::string> cases[] = {
        {writer::withoutArguments("logOff"), "<n2:logOff xmlns:n2=" + daisy + "/>"},
        {writer::logOn({}, "<å&'\">\n"),
         operation("logOn", "<username/><password xmlns=" + daisy + ">&lt;å&amp;'&quot;&gt;\n</password>")},
        {writer::getContentList("issued", {}),
         operation("getContentList", "<id>issued</id><firstItem>0</firstItem><lastItem>-1</lastItem>")},
        {writer::withContentId("issueContent", QString("cut") + QChar::Null + "off"),
         operation("issueContent", "<contentID>cut</contentID>")},
        {writer::getQuestions({}), operation("getQuestions", "<userResponses/>")},
        {writer::getQuestions({{"b", "x\ty\n"}, {"a", ""}}),
         operation("getQuestions", R"(<userResponses><userResponse questionID="a"/>)"
                                   R"(<userResponse questionID="b" value="x&#9;y&#10;"/></userResponses>)")},
        {writer::setReadingSystemAttributes(attributes),
         operation("setReadingSystemAttributes",
                   "<readingSystemAttributes><manufacturer>Quorvin</manufacturer><model>tessellon</model>"
                   "<serialNumber>00000</serialNumber><version>0.1.5.105</version><config>"
                   "<supportsMultipleSelections>true</supportsMultipleSelections><preferredUILanguage/>"
                   "<supportedContentFormats><contentFormat>dtbook</contentFormat></supportedContentFormats>"
                   "<supportedContentProtectionFormats/>"
                   R"(<supportedMimeTypes><mimeType type="audio/mpeg" xml:lang="en"/>)"
                   R"(<mimeType type="text/plain" xml:lang="en"/></supportedMimeTypes>)"
                   R"(<supportedInputTypes><input type="TEXT_ALPHANUMERIC"/></supportedInputTypes>)"
                   "<requiresAudioLabels>false</requiresAudioLabels></config></readingSystemAttributes>")},
    };
    for (const auto& [bytes, element] : cases)
        EXPECT_EQ(bytes.toStdString(), R"(<n1:Envelope xmlns:n1="http://schemas.xmlsoap.org/soap/envelope/">)"
                                       R"(<n1:Body xmlns="http://schemas.xmlsoap.org/soap/envelope/")"
                                       R"( xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance")"
                                       R"( xmlns:xsd="http://www.w3.org/2001/XMLSchema">)" +
                                           element + "</n1:Body></n1:Envelope>\n");
}

TEST(ResponseReader, TellsFaultsApart) {
    const QString logOnTrue = "<logOnResponse><logOnResult>true</logOnResult></logOnResponse>";
    const std::tuple<QString, FaultKind, QString, bool> cases[] = {
        {reply("<s:Fault><faultstring>Gone</faultstring><detail><x/><NOACTIVESESSIONFault/></detail></s:Fault>"),
         NoActiveSession, "Gone", false},
        {reply("<s:Fault><Detail><invalidParameter/></Detail></s:Fault>"), InvalidParameter, "", false},
        {reply("<s:Fault><detail><invalidParameter/></detail><faultstring>Late</faultstring></s:Fault>"), OtherFault,
         "Late", false},
        {reply("<s:Fault/>"), OtherFault, "", false},
        {reply("<s:Fault><faultstring>a</faultstring></s:Fault><s:Fault/>"), OtherFault, "", false},
        // A fault without its text is told by its code.
        {reply("<s:Fault><faultcode>s:Server</faultcode><faultstring/></s:Fault>"), OtherFault,
         "The library reported the fault \"s:Server\".", false},
        {"", OtherFault, "No Response", true},
        {"<h1>Bad gateway<br></h1>", OtherFault, "No Response", true},
        {"<html><body>Bad gateway</body></html>", OtherFault, "No Response", true},
        {"<?xml version='1.0'?><maintenance>Back at noon</maintenance>", OtherFault, "No Response", true},
        {reply(""), OtherFault, "No Response", true},
        // Another protocol's envelope, or an operation of another's, says nothing of the log-on, however it reads.
        {envelope("http://www.w3.org/2003/05/soap-envelope", "http://www.daisy.org/ns/daisy-online/", logOnTrue),
         OtherFault, "No Response", true},
        {envelope("http://example.com/not-soap", "http://www.daisy.org/ns/daisy-online/", logOnTrue), OtherFault,
         "No Response", true},
        {envelope(soap11, "urn:another-service", logOnTrue), OtherFault, "No Response", true},
        {envelope(soap11, "", logOnTrue), OtherFault, "No Response", true},
        // A fault of another namespace is no SOAP fault.
        {envelope(soap11, "urn:another-service", "<Fault><faultstring>No</faultstring></Fault>"), OtherFault,
         "No Response", true},
        {reply("<logOnResult>false</logOnResult>"), NoFault, "", false},
    };
    for (const auto& [text, kind, message, unreadable] : cases) {
        const Bool answer = reader::readBool(text, "logOn");
        EXPECT_EQ(std::tie(answer.error, answer.errorText, answer.unreadable), std::tie(kind, message, unreadable))
            << qPrintable(text);
        EXPECT_FALSE(answer.value);
    }
    // The same answer in its own envelope, with a header before the body and prefixes of its own, says yes.
    const Bool welcome = reader::readBool(
        QString("<e:Envelope xmlns:e='%1'><e:Header/><e:Body><d:logOnResponse xmlns:d='http://www.daisy.org/ns/"
                "daisy-online/'><d:logOnResult>true</d:logOnResult></d:logOnResponse></e:Body></e:Envelope>")
            .arg(soap11),
        "logOn");
    EXPECT_EQ(std::tie(welcome.error, welcome.unreadable, welcome.value), std::tuple(NoFault, false, true));
}

TEST(ResponseReader, ReadsBooleans) {
    for (const auto& [text, value] :
         {std::pair{"True", true}, {"1", true}, {"FALSE", false}, {"\n false ", false}, {"0", false}, {"", false}})
        EXPECT_EQ(reader::readBool(reply(QString("<logOnResult>%1</logOnResult>").arg(text)), "logOn").value, value)
            << text;
}

TEST(ResponseReader, KeepsServiceAttributesAtTwoDepths) {
    const auto settings =
        reader::getServiceAttributes(reply("<serviceAttributes><serviceProvider><label><text>Library</text></label>"
                                           "</serviceProvider><methods><method>BROWSE</method></methods>"
                                           "<supportsSearch>false</supportsSearch></serviceAttributes>"))
            .value;
    EXPECT_EQ(settings->getValue("supportsSearch"), "false");
    EXPECT_EQ(settings->settings.size(), 1);
    EXPECT_EQ(settings->groups.size(), 1);
    EXPECT_EQ(settings->getGroup("serviceProvider")->getValue("text"), "Library");
    EXPECT_TRUE(reader::getServiceAttributes("").value);
}

TEST(ResponseReader, ListsItemsOnlyWhenTheListHasATotal) {
    const QString list = reply("<contentList id='new' totalItems='%1' firstItem='3' lastItem='4'><label><text>New"
                               "</text></label><contentItem id='7'><label><text>Emma</text></label></contentItem>"
                               "</contentList>");
    const contentList page = reader::getContentList(list.arg(5)).value;
    ASSERT_EQ(page.items.size(), 1);
    EXPECT_EQ(page.items[0].localId + page.items[0].edition + page.items[0].title, "77Emma");
    EXPECT_EQ(std::tuple(page.totalItems, page.firstItem, page.lastItem), std::tuple(5, 3, 4));
    EXPECT_TRUE(reader::getContentList(list.arg(0)).value.items.isEmpty());
}

TEST(ResponseReader, ReadsMetadata) {
    const contentMetadata metadata =
        reader::getContentMetadata(
            reply("<contentMetadata category='BOOK' requiresReturn=' true'><sample ID='s1'/><metadata>"
                  "<dc:title>First</dc:title><title>Last</title><title/><dc:creator>X</dc:creator>"
                  "<group><creator>hidden</creator><creator>Y</creator></group>"
                  "<META name='cover' content='x.jpg'/></metadata></contentMetadata>"))
            .value;
    EXPECT_EQ(metadata.title, "Last");
    EXPECT_EQ(metadata.creator, QStringList({"X", "Y"}));
    EXPECT_THAT(metadata.meta, testing::ElementsAre(bs::Content::MetaNvp("cover", "x.jpg")));
    EXPECT_EQ(metadata.sampleId + metadata.category, "s1BOOK");
    EXPECT_TRUE(metadata.requiresReturn);
}

TEST(ResponseReader, ReadsResourcesOfAnySize) {
    const contentResources list =
        reader::getContentResources(reply("<resources returnBy='soon'><resource uri='u' mimeType='a' mimetype='b' "
                                          "MIMETYPE='c' size='5000000000' localURI='l'/></resources>"))
            .value;
    ASSERT_EQ(list.resources.size(), 1);
    EXPECT_EQ(list.returnBy + list.resources[0].uri + list.resources[0].mimeType + list.resources[0].localURI,
              "soonubl");
    EXPECT_EQ(list.resources[0].size, 5000000000);
}

TEST(Questions, AMixedReplyIsItsLastMenuWithEveryChoice) {
    const QString menu = "<multipleChoiceQuestion id='q%1'><label><text>Menu %1</text><audio uri='%1.mp3'/></label>"
                         "<choices><choice id='c%1'><label><text>Choice %1</text></label></choice></choices>"
                         "</multipleChoiceQuestion>";
    const Question answer = reader::getQuestions(reply(menu.arg(1) + menu.arg(2) + "<inputQuestion id='i'/>"));
    const auto* choice = questionAs<MultiChoice>(answer);
    ASSERT_TRUE(choice);
    EXPECT_EQ(choice->id + choice->text + choice->audio, "q2Menu 22.mp3");
    ASSERT_EQ(choice->choices.size(), 2);
    EXPECT_EQ(choice->choices[0].id + choice->choices[0].text, "c1Choice 1");
}

TEST(Questions, AReplyWithoutOneIsAFault) {
    const Question answer = reader::getQuestions(reply("<questions/>"));
    EXPECT_EQ(answer.error, OtherFault);
    EXPECT_EQ(answer.errorText, "No Response");
    EXPECT_FALSE(answer.value);
}

} // namespace
