#include "api/open_book.h"
#include "engine/support/reader_fixture.h"
#include "foundation/text.h"

#include <sstream>

using namespace testing;

namespace {

constexpr char container[] = "urn:oasis:names:tc:opendocument:xmlns:container";
constexpr char opf[] = "http://www.idpf.org/2007/opf";
constexpr char oebPackage[] = "http://openebook.org/namespaces/oeb-package/1.0/";
constexpr char dublinCore[] = "http://purl.org/dc/elements/1.1/";
constexpr char xhtml[] = "http://www.w3.org/1999/xhtml";
constexpr char ops[] = "http://www.idpf.org/2007/ops";
constexpr char ncx[] = "http://www.daisy.org/z3986/2005/ncx/";
constexpr char smil3[] = "http://www.w3.org/ns/SMIL";
constexpr char smil2[] = "http://www.w3.org/2001/SMIL20/";
constexpr char dtbook[] = "http://www.daisy.org/z3986/2005/dtbook/";

/// What a reader meets of a loaded book. Serial numbers and the ids made for files, which differ from load to load,
/// are left out.
std::string describe(const ust::Document& document) {
    std::ostringstream out;
    out << "type " << int(document.type) << " format " << int(document.formatIndex) << " audio "
        << document.totalAudioLength << " fragments " << document.textFragmentCount << '\n';
    for (const auto& [name, value] : document.meta)
        out << "meta " << name << '=' << value << '\n';
    for (const ust::ManifestItem& item : document.manifest)
        out << "item " << item.href << ' ' << item.mediaType << ' ' << item.properties << ' ' << item.mediaOverlay
            << '\n';
    const auto landmark = [&](const char* kind, const ust::Landmark& entry) {
        const auto* target = entry.item ? entry.item->as<ust::Text>() : nullptr;
        out << kind << ' ' << entry.label << ' ' << entry.link << " -> " << (target ? target->content : "") << '\n';
    };
    for (const ust::Heading& heading : document.headings)
        landmark(("heading " + std::to_string(heading.level)).c_str(), heading);
    for (const ust::Page& page : document.pages)
        landmark("page", page);
    for (const ust::Section& section : document.sections)
        out << "section " << section.id << ' ' << section.basePath << '\n';
    document.traverseAllSyncs([&](const ust::SyncItem& item) {
        if (const auto* text = item.as<ust::Text>()) {
            out << "text " << text->element << ' ' << text->srcFile << ' ' << text->content << ' '
                << int(text->eventClass);
            for (const auto& [name, value] : text->attributes) {
                if (!name.starts_with("xmlns"))
                    out << ' ' << name << '=' << value;
            }
            out << '\n';
        } else if (const auto* clip = item.as<ust::Audio>()) {
            out << "clip " << clip->src << ' ' << clip->clipBegin << ' ' << clip->clipEnd << '\n';
        } else if (const auto* par = item.as<ust::Par>()) {
            out << "par " << int(par->classFlags) << '\n';
        }
    });
    return out.str();
}

class NamespacedFiles : public test::ReaderFixture {
protected:
    /// A book of one file is loaded as that file.
    std::string loaded(const std::string& name, const test::BookFiles& files) {
        if (!load(name, files.size() == 1 ? files.front().second : files.zipped()))
            return "not loaded";
        return describe(*ust::reader().document());
    }

    /// Each respelling alone, and then all of them together, load as the book that was written without them.
    void expectTheSameBook(const std::string& name, const test::BookFiles& plain,
                           const std::vector<test::Respelling>& respellings) {
        const std::string expected = loaded(name, plain);
        ASSERT_THAT(expected, AllOf(HasSubstr("\nheading "), HasSubstr("\ntext "))) << expected;
        for (const auto& [change, twin] : test::respeltTwins(plain, respellings))
            EXPECT_EQ(loaded(name, twin), expected) << change;
    }

    test::Epub epub{
        .chapters = {"<h1 id='h'>One</h1><p id='p'>Hello <b>world</b></p><aside id='n'>A note</aside>",
                     "<p id='q'>Two <img src='x.png' alt='A cat'/></p>"},
        .pages = "<li><a href='ch2.xhtml#q'>2</a></li>",
        .manifest = "<item id='o' href='o.smil' media-type='application/smil+xml'/>"
                    "<item id='a' href='a.mp3' media-type='audio/mpeg'/>",
    };

    test::TalkingBook talkingBook{
        .chapters = {{{{"One", 1.5}, {"Hello world", 2}, {"12", 1, true}}}, {{{"Two", 1.5}}}},
    };
};

} // namespace

TEST_F(NamespacedFiles, AnEpubLoadsTheSameWhateverPrefixesItsFilesUse) {
    test::BookFiles files = epub.files();
    files["OEBPS/content.opf"] = ust::replaceAll(files["OEBPS/content.opf"], "id='ch1'", "id='ch1' media-overlay='o'");
    files["OEBPS/o.smil"] = "<smil xmlns='http://www.w3.org/ns/SMIL' xmlns:epub='http://www.idpf.org/2007/ops' "
                            "version='3.0'><body><seq epub:textref='ch1.xhtml'><par id='a1'><text src='ch1.xhtml#p'/>"
                            "<audio src='a.mp3' clipBegin='1s' clipEnd='2.5s'/></par></seq></body></smil>";
    expectTheSameBook("book.epub", files,
                      {{"META-INF/container.xml", "", "c", container},
                       {"OEBPS/content.opf", "", "opf", opf},
                       {"OEBPS/content.opf", "dc", "d", dublinCore},
                       {"OEBPS/nav.xhtml", "", "h", xhtml},
                       {"OEBPS/nav.xhtml", "epub", "ops", ops},
                       {"OEBPS/ch1.xhtml", "", "h", xhtml},
                       {"OEBPS/ch2.xhtml", "", "x", xhtml},
                       {"OEBPS/o.smil", "", "s", smil3}});
}

TEST_F(NamespacedFiles, AnEpubWithANavigationControlFileLoadsTheSame) {
    test::BookFiles files = epub.files();
    files["OEBPS/content.opf"] = ust::replaceAll(
        files["OEBPS/content.opf"], "id='nav' href='nav.xhtml' media-type='application/xhtml+xml' properties='nav'",
        "id='ncx' href='toc.ncx' media-type='application/x-dtbncx+xml'");
    files["OEBPS/toc.ncx"] = "<ncx xmlns='http://www.daisy.org/z3986/2005/ncx/'><head><meta name='dtb:uid' "
                             "content='u'/></head><docTitle><text>Title</text></docTitle><navMap><navPoint id='n1'>"
                             "<navLabel><text>One</text></navLabel><content src='ch1.xhtml#h'/></navPoint></navMap>"
                             "<pageList><pageTarget id='t2'><navLabel><text>2</text></navLabel><content "
                             "src='ch2.xhtml#q'/></pageTarget></pageList></ncx>";
    expectTheSameBook("book.epub", files, {{"OEBPS/toc.ncx", "", "n", ncx}});
}

TEST_F(NamespacedFiles, DaisyBooksLoadTheSameWhateverPrefixesTheirFilesUse) {
    expectTheSameBook("book.zip", talkingBook.daisy202(),
                      {{"ncc.html", "", "h", xhtml}, {"text.html", "", "h", xhtml}});
    expectTheSameBook("book.zip", talkingBook.daisy3(),
                      {{"book.opf", "", "o", oebPackage},
                       {"book.opf", "dc", "d", dublinCore},
                       {"book.ncx", "", "n", ncx},
                       {"1.smil", "", "s", smil2},
                       {"text.xml", "", "d", dtbook}});
    talkingBook.chapters = {{{{"One", 0}, {"Two", 0}}}};
    test::BookFiles textOnly = talkingBook.daisy3();
    expectTheSameBook("book.zip", textOnly, {{"text.xml", "", "d", dtbook}});
    const std::string dtbookFile =
        ust::replaceAll(textOnly["text.xml"], "<book>", "<head><meta name='dc:Title' content='Alone'/></head><book>");
    expectTheSameBook("text.xml", {{"text.xml", dtbookFile}}, {{"text.xml", "", "d", dtbook}});
}
