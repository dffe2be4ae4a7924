#include "html/title_page_generator.h"

namespace ust {
namespace {

struct Line {
    std::string element;
    std::string className;

    std::string id() const { return "titlepage_gen_" + className + "_id"; }
};

std::array<Line, 2> titlePageLines() {
    return {{{"h1", "title"}, {"p", "author"}}};
}

} // namespace

PagePtr TitlePageGenerator::getManifestItem(const SyncItem& item) const {
    const Text* text = item.as<Text>();
    return text && text->manifestItem == manifestItem_ ? pages().front() : nullptr;
}

void TitlePageGenerator::generateHtml() {
    const PagePtr& page =
        addPage("titlePageGenerator_titlepage_gen", "titlePageGenerator/titlepage_gen.html", "text/html+titlePageGen");
    manifestItem_ = &document().manifest.append(*page);
    Seq& root = document().makeMainSeq(document().prependSection("titlepage_gen.html", manifestItem_));
    for (const Line& line : titlePageLines()) {
        Text& text = document().items.makeChild<Text>(root);
        text.setSource(page->href + "#" + line.id());
        text.element = line.element;
        text.attributes = {{"class", line.className}, {"id", line.id()}};
        text.manifestItem = manifestItem_;
    }
}

void TitlePageGenerator::writePage(std::size_t, Markup& body) const {
    body << R"(<html><head><meta charset="utf-8"/></head><body>)";
    for (const Line& line : titlePageLines())
        body << "<" << line.element << " class='" << line.className << "' id='" << line.id() << "'></" << line.element
             << ">";
    body << "</body></html>";
}

} // namespace ust
