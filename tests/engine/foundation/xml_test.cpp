#include "foundation/memorystream.h"
#include "foundation/utf8.h"
#include "foundation/xml_external.h"
#include "foundation/xml_node.h"
#include "foundation/xml_parser.h"
#include "support/comma_locale.h"
#include "support/encoding_labels.h"

#include <gmock/gmock.h>
#include <ust/xml.h>

using namespace ust;
using namespace std::string_literals;
using namespace std::string_view_literals;

namespace {

/// Writes the events back as markup.
struct Recorder {
    std::string events;
    std::string text;
    std::string ends;

    void onStart(std::string_view name, const XML::AttributeList& attributes) {
        (events += '<') += name;
        for (const auto& [key, value] : attributes)
            events += ' ' + key + '=' + value;
        events += '>';
    }
    void onEnd(std::string_view name) {
        events += "</>";
        (ends += name) += ' ';
    }
    void onCharacters(std::string_view run) {
        events += run;
        text += run;
    }
};

Recorder parse(std::string bytes, bool asHtml = false, std::optional<std::string> idPrefix = {}) {
    Recorder recorder;
    XML::Handlers handlers = XML::handlersOf(recorder);
    handlers.idPrefix = std::move(idPrefix);
    const auto stream = std::make_shared<memorystream>(std::move(bytes));
    if (asHtml)
        EXPECT_NE(XML::parseHtmlFile(stream, handlers), XML::Parsed::Unreadable);
    else
        EXPECT_NE(XML::parseStream(stream, handlers), XML::Parsed::Unreadable);
    return recorder;
}

} // namespace

TEST(Xml, WrapsTextAfterEndTagsAndNumbersElementsInOrder) {
    EXPECT_EQ(parse("<p>Hello <b id='b'>world</b>\tagain<pre><i/>\tas\nis</pre>\n</p>", false, "t").events,
              "<p id=t0>Hello <b id=b>world</><span id=t1> again</><pre id=t2><i id=t3></>\tas\nis</> </>");
}

TEST(Xml, AnnouncesAFormulaWithWellFormedMarkup) {
    EXPECT_THAT(parse("<p><math><mi a='1'>x &amp; y &lt; 2</mi><annotation>spoken</annotation></math></p>").events,
                testing::EndsWith("<span class=mathAlt alt=x & y < 2 original=<math><mi>x &amp; y &lt; 2</mi></math> "
                                  "annotation=spoken>e</></>"));
}

TEST(Xml, SpellsTheNamesOfBookVocabulariesOneWayWhateverTheirPrefix) {
    constexpr char opf[] = "xmlns:o='http://www.idpf.org/2007/opf'";
    constexpr char xhtml[] = "xmlns:h='http://www.w3.org/1999/xhtml'";
    const struct {
        std::string markup;
        const char* events;
        const char* ends;
    } cases[] = {
        // A main vocabulary loses its prefix; attributes in it get theirs, and those in no namespace stay.
        {std::string("<o:package ") + opf + "><o:item id='i' o:role='r'/></o:package>",
         "<package xmlns:o=http://www.idpf.org/2007/opf><item id=i opf:role=r></></>", "item package "},
        // A borrowed one gets its usual prefix, also as the default namespace.
        {"<title xmlns='http://purl.org/dc/elements/1.1/'>T</title>",
         "<dc:title xmlns=http://purl.org/dc/elements/1.1/>T</>", "dc:title "},
        {std::string("<h:nav ") + xhtml + " xmlns:ops='http://www.idpf.org/2007/ops' ops:type='toc'/>",
         "<nav xmlns:h=http://www.w3.org/1999/xhtml xmlns:ops=http://www.idpf.org/2007/ops epub:type=toc></>", "nav "},
        // Other namespaces and undeclared prefixes stay as written, and a declaration holds only within its element.
        {std::string("<x:a xmlns:x='urn:x'><dc:b/><h:c ") + xhtml + "><h:d xmlns:h='urn:x'/><h:e/></h:c><h:f/></x:a>",
         "<x:a xmlns:x=urn:x><dc:b></><c xmlns:h=http://www.w3.org/1999/xhtml><h:d "
         "xmlns:h=urn:x></><e></></><h:f></></>",
         "dc:b h:d e c h:f x:a "},
        {"<p xmlns='urn:x'><i xmlns=''/></p>", "<p xmlns=urn:x><i xmlns=></></>", "i p "},
    };
    for (const auto& [markup, events, ends] : cases) {
        const Recorder recorder = parse(markup);
        EXPECT_EQ(recorder.events, events) << markup;
        EXPECT_EQ(recorder.ends, ends) << markup;
    }

    // A prefixed formula is announced. A prefixed html root makes a page XML, which has no body until it opens one;
    // the HTML parser still reads other prefixed roots as their twins, into a body of its own.
    EXPECT_THAT(parse("<p><m:math xmlns:m='http://www.w3.org/1998/Math/MathML'><m:mi>x</m:mi></m:math></p>").events,
                testing::HasSubstr("original=<math><mi>x</mi></math>"));
    const std::string page = std::string("<!DOCTYPE html><h:html ") + xhtml + "><h:head/><h:body>x</h:body></h:html>";
    EXPECT_EQ(parse(page, true).ends, "head body html ");
    EXPECT_EQ(parse("<d:dtbook xmlns:d='http://www.daisy.org/z3986/2005/dtbook/'><d:p>x</d:p></d:dtbook>", true).ends,
              parse("<dtbook><p>x</p></dtbook>", true).ends);
}

TEST(Xml, KeepsEveryLetterAndSpaceInEveryEncoding) {
    const test::CommaLocale locale;
    const std::string expected = "Les Misérables\u00A0– “A&B”";
    const std::string windows = "<p>Les Mis\xE9rables\xA0\x96 \x93"
                                "A&amp;B\x94</p>";
    const std::string utf16 = std::string("\xFF\xFE<\0p\0>\0\xE9\0<\0/\0p\0>\0", 18);
    for (const bool asHtml : {false, true}) {
        for (const std::string& markup :
             {std::string("<p>Les Misérables\u00A0– “A&amp;B”</p>"),
              {"\xEF\xBB\xBF<p>Les Mis&eacute;rables&nbsp;&#8211; &ldquo;A&#38;B&rdquo;</p>"},
              "<?xml version='1.0' encoding='windows-1252'?>" + windows,
              "<html><head><meta content='text/html; charset=ISO-8859-1'/></head><body>" + windows + "</body></html>"})
            EXPECT_EQ(parse(markup, asHtml).text, expected) << markup;
        EXPECT_EQ(parse(utf16, asHtml).text, "é");
        EXPECT_EQ(parse("<p>é \xE9 é</p>", asHtml).text, "é ? é");
    }
    EXPECT_EQ(parse("<p a='x&amp;y&nbsp;'>R & D\f<![CDATA[&nbsp;]]></p>").events, "<p a=x&y\u00A0>R & D &nbsp;</>");
}

TEST(Xml, ABookIsReadByTheLabelsThatAnAnswerIsReadBy) {
    for (const auto& [label, bytes, text] : test::eightBitLabels()) {
        // A book's broken UTF-8 is repaired by the rule of its own that the test above shows.
        if (label == "utf-8"sv)
            continue;
        const std::string declaration = test::declarationOf(label);
        EXPECT_EQ(markupToUtf8(declaration + bytes), declaration + text) << label;
        const std::string meta = std::string("<html><head><meta charset='") + label + "'>";
        EXPECT_EQ(markupToUtf8(meta + bytes), meta + text) << label;
    }
    EXPECT_EQ(parse("<?xml version='1.0' encoding='Shift_JIS'?><p>\x87\x40~\x5C</p>").text, "\u2460~\\");
    // UTF-16 and UTF-32 cannot be named in 8-bit bytes; a mark tells them.
    EXPECT_EQ(markupToUtf8("<?xml version='1.0' encoding='UTF-16'?><p>\xC3\xA9</p>"),
              "<?xml version='1.0' encoding='UTF-16'?><p>\u00E9</p>");
    EXPECT_EQ(textToUtf8("\0\0\xFE\xFF\0\0\0\xE9\0\x11\0\0\0\0\0A"s), "\u00E9\uFFFDA");
}

TEST(Xml, KeepsWhatCameBeforeAFaultAndReadsNoEntityFromOutside) {
    EXPECT_EQ(parse("<a><b>kept</b><c").text, "kept");
    EXPECT_EQ(parse("<!DOCTYPE a [<!ENTITY x SYSTEM 'file:///etc/passwd'>]><a>1&x;2</a>").text, "12");
    EXPECT_EQ(XML::parseStream(std::make_shared<memorystream>(""), {}), XML::Parsed::Unreadable);
}

TEST(Xml, ReadsPastFaultsAndTellsWhetherItGotToTheEnd) {
    using enum XML::Parsed;
    const struct {
        const char* markup;
        const char* text;
        const char* ends;
        XML::Parsed parsed;
    } cases[] = {
        {"<d><p>a < b</p><p>last</p></d>", "a  blast", "p p d ", Whole},
        {"<d><p><t>a</w:x></p><p>last</p></d>", "alast", "t p p d ", Whole},
        {"<d><p>a &unknown; & b</p><p>last</p></d>", "a  & blast", "p p d ", Whole},
        {"<?xml version='1.0' encoding='UTF-16'?><d><p a='1' a='2'>a\x01"
         "b</p><p>last</p></d>",
         "a blast", "p p d ", Whole},
        {"<d><p>last</p></d>\n<!-- after -->\n<?after?>\n", "last", "p d ", Whole},
        // Elements cut short end at the cut.
        {"<d><p>one</p><p>tw", "onetw", "p p d ", Cut},
        {"<d><p>one</p><p>two</d>", "onetwo", "p p d ", Cut},
        {"<d>one</d><d>lost</d>", "one", "d ", Cut},
        {"no element", "", "", Cut},
    };
    for (const auto& [markup, text, ends, parsed] : cases) {
        Recorder recorder;
        EXPECT_EQ(XML::parseStream(std::make_shared<memorystream>(markup), XML::handlersOf(recorder)), parsed)
            << markup;
        EXPECT_EQ(recorder.text, text) << markup;
        EXPECT_EQ(recorder.ends, ends) << markup;
    }
    EXPECT_TRUE(XML::isWellFormed("<d><p>a</p></d>"));
    EXPECT_FALSE(XML::isWellFormed("<d><p>a < b</p></d>"));
}

TEST(Html, TellsATextCutShortFromOneThatIsOnlySloppy) {
    using enum XML::Parsed;
    const std::pair<const char*, XML::Parsed> cases[] = {
        // The end tags that the standard lets a page leave out, and faults that a parse reads past.
        {"<p>One<p>Two", Whole},
        {"<html><head><title>T</title><body><ul><li>a<li>b</ul><table><tr><td>1<td>2</table><dl><dt>x<dd>y</dl>",
         Whole},
        {"<div><p>a < b, c<3 & d<p>e</div>\n", Whole},
        {"<h1>A<h2>B</h2><a name=x><a href='y'>link</a><img src=a.png alt='<div>'><br/><hr>", Whole},
        // An element named like no heading ends none.
        {"<h2>One</h>two</h2>", Whole},
        {"<script>if (a<b) x = '</div>';</script><style>p>em{}</style><p>text", Whole},
        {"<div id='x'/><span/><p>XHTML</p>", Whole},
        {"<!DOCTYPE html><p>x</p><!-- c --><?pi?><![CDATA[ y ]]>", Whole},
        // An end that the author wrote says so, whatever was left open before it.
        {"<body><div><span>open</body>\n<!-- end -->\n", Whole},
        {"<p>open</body></html><script>t()</script>", Whole},
        // An end tag that matches nothing is passed over, also one that is a heading's name cut short.
        {"<h1>One</h><p>two</p></h1>", Whole},
        {"<h>a</h2>b</h>", Whole},
        {"<div>a</h2></span>b</div>", Whole},
        {"<h2>a</h>b</h2>", Whole},
        // The input ends where a whole page cannot.
        {"<div><p>one</p><p>tw", Cut},
        {"<p>one</p><h1>Tit", Cut},
        {"<table><tr><td>a", Cut},
        {"<p>one <span class=\"sen", Cut},
        {"<p>one</p><sp", Cut},
        {"<p>one</p><", Cut},
        {"<p>one</p></", Cut},
        {"<p>one</p><!-- a note", Cut},
        {"<p>one</p><script>var a = 1;", Cut},
        {"<div>x</div></body></html><div>more", Cut},
        {"<h>a</h2>", Cut},
    };
    for (const auto& [markup, parsed] : cases) {
        Recorder recorder;
        EXPECT_EQ(XML::parseHtmlFile(std::make_shared<memorystream>(markup), XML::handlersOf(recorder)), parsed)
            << markup;
        EXPECT_FALSE(recorder.text.empty()) << markup;
    }
    EXPECT_EQ(XML::parseHtmlFile(std::make_shared<memorystream>(""), {}), Unreadable);
    // A prefixed root is read as XML, by its rules.
    EXPECT_EQ(
        XML::parseHtmlFile(std::make_shared<memorystream>("<h:html xmlns:h='http://www.w3.org/1999/xhtml'><h:p>a"), {}),
        Cut);
}

TEST(Xml, ALongPreformattedTextComesInPiecesThatEndAtItsLastLineBreakWithinThePiece) {
    // Lines of every length up to a hundred bytes, and one longer than a piece, which ends at its own line break.
    std::string listing;
    for (int line = 0; listing.size() < (200 << 10); ++line)
        listing += std::string(line % 97, 'x') + (line == 1000 ? std::string(6000, 'y') : "") + '\n';
    struct Pieces {
        std::vector<std::string> pieces;
        void onStart(std::string_view, const XML::AttributeList&) {}
        void onEnd(std::string_view) {}
        void onCharacters(std::string_view run) { pieces.emplace_back(run); }
    } read;
    ASSERT_EQ(XML::parseStream(std::make_shared<memorystream>("<pre>" + listing + "</pre>"), XML::handlersOf(read)),
              XML::Parsed::Whole);
    ASSERT_GT(read.pieces.size(), 40u);
    std::string joined;
    for (const std::string& piece : read.pieces) {
        EXPECT_TRUE(piece.ends_with('\n'));
        if (piece.find('y') == std::string::npos)
            EXPECT_LE(piece.size(), (4 << 10) + 1);
        else
            EXPECT_EQ(piece, std::string(1000 % 97, 'x') + std::string(6000, 'y') + '\n');
        joined += piece;
    }
    EXPECT_EQ(joined, listing);
}

TEST(Xml, ReportsElementsNestedToAnyDepth) {
    constexpr int depth = 100'000;
    std::string deep;
    for (int level = 0; level < depth; ++level)
        deep += "<a>";
    deep += "<b>deepest</b>";
    for (int level = 0; level < depth; ++level)
        deep += "</a>";
    std::vector<std::string> open;
    std::size_t deepest = 0;
    std::string readIn;
    const XML::Parsed parsed = XML::parseText(
        deep, {.onStart =
                   [&](std::string_view name, const XML::AttributeList&) {
                       open.emplace_back(name);
                       deepest = std::max(deepest, open.size());
                   },
               .onEnd = [&](std::string_view) { open.pop_back(); },
               .onCharacters = [&](std::string_view text) { readIn = open.back() + ':' + std::string(text); }});
    EXPECT_EQ(parsed, XML::Parsed::Whole);
    EXPECT_EQ(deepest, depth + 1u);
    EXPECT_EQ(readIn, "b:deepest");
    EXPECT_TRUE(open.empty());
}

TEST(Xml, FlattensEndlessNestingWithoutLosingText) {
    std::string deep;
    for (int level = 0; level < 20'000; ++level)
        deep += "<a>";
    const auto root = XML::Node::parse(std::make_shared<memorystream>(deep + "bottom"));
    const XML::Node* node = &*root;
    while (!node->child("a").isEmptyNode())
        node = &node->child("a");
    EXPECT_EQ(node->text, "bottom");
}

TEST(Xml, AHostsParserGetsTheSameRules) {
    ust_xml_setOnLoad([](unsigned long key) {
        ust_xml_external_startElement(key, "p", nullptr);
        ust_xml_external_startElement(key, "br", nullptr);
        ust_xml_external_endElement(key, "br");
        ust_xml_external_characters(key, "one ");
        ust_xml_external_characters(key + 1, "stray");
        ust_xml_external_characters(key, "run");
        ust_xml_external_endElement(key, "p");
        return ust_xml_releaseOnLoad() ? 0L : 42L;
    });
    Recorder recorder;
    EXPECT_EQ(XML::ust_xml_open_external(3, XML::handlersOf(recorder)), 42);
    EXPECT_EQ(recorder.events, parse("<p><br/>one run</p>").events);
}

TEST(Xml, AnElementsAttributesKeepTheirOrderAndValuesAsTheirListGrowsIsCopiedMovedAndShrunk) {
    for (const int count : {0, 1, 2, 3, 17}) {
        const auto value = [](int pair) { return std::string(pair * 10, static_cast<char>('a' + pair)); };
        XML::AttributeList list;
        for (int pair = 0; pair < count; ++pair)
            list.emplace_back("n" + std::to_string(pair), value(pair));
        XML::AttributeList copy = list;
        list.shrink_to_fit();
        const XML::AttributeList moved = std::move(copy);
        for (const XML::AttributeList* each : std::initializer_list<const XML::AttributeList*>{&list, &moved}) {
            ASSERT_EQ(each->size(), static_cast<std::size_t>(count));
            int pair = 0;
            for (const auto& [name, kept] : *each) {
                EXPECT_EQ(name, "n" + std::to_string(pair)) << count;
                EXPECT_EQ(kept, value(pair++)) << count;
            }
        }
        EXPECT_TRUE(copy.empty()); // NOLINT(bugprone-use-after-move): a moved list holds nothing.
        EXPECT_EQ(list, moved);
    }
}

TEST(Utf8, ACharacterIsOneThatUnicodeHasWrittenTheShortestWay) {
    const struct {
        const char* bytes;
        std::size_t length;
    } cases[] = {
        {"a", 1},
        {"\xC2\x80", 2},
        {"\xC1\xBF", 0},
        // Three bytes from U+0800: below it, the shortest way is two.
        {"\xE0\xA0\x80", 3},
        {"\xE0\x9F\xBF", 0},
        {"\xED\x9F\xBF", 3},
        {"\xED\xA0\x80", 0},
        {"\xEF\xBF\xBF", 3},
        // Four bytes from U+10000, and Unicode ends at U+10FFFF.
        {"\xF0\x90\x80\x80", 4},
        {"\xF0\x8F\xBF\xBF", 0},
        {"\xF4\x8F\xBF\xBF", 4},
        {"\xF4\x90\x80\x80", 0},
        {"\xF5\x80\x80\x80", 0},
        {"\xE2\x82", 0},
    };
    for (const auto& [bytes, length] : cases)
        EXPECT_EQ(utf8_characterLength(bytes), length) << testing::PrintToString(std::string(bytes));
}

TEST(Utf8, RepairsOnlyWhatIsBroken) {
    EXPECT_EQ(repairUtf8("é\xC3"
                         "A\xED\xA0\x80😀\xF0\x9F"),
              "é?A???😀??");
    EXPECT_EQ(safe_utf8("a\x01"
                        "b\tc\r\nd",
                        true, false),
              "ab c\nd");
    // A text that holds only what it keeps is repaired alone.
    const struct {
        std::string_view text;
        bool keepNewline;
        bool keepCarriageReturn;
        std::string_view safe;
    } kept[] = {
        {"a\nb\xC3", true, false, "a\nb?"}, {"a\nb", false, false, "a b"}, {"a\r\nb", true, true, "a\r\nb"},
        {"a\rb", true, false, "a b"},       {"a\x7F", true, true, "a"},
    };
    for (const auto& [text, keepNewline, keepCarriageReturn, safe] : kept)
        EXPECT_EQ(safe_utf8(text, keepNewline, keepCarriageReturn), safe) << testing::PrintToString(std::string(text));
    EXPECT_EQ(utf8_prefix("aé", 2), "a");
}
