#include "app/settings/open_book.h"
#include "shell/router.h"
#include "support/book_builder.h"

#include <gtkmm/label.h>

namespace lq {
namespace {

using WritingSystems = OpenBook;

/// Whether every label of the window that holds the text draws each of its letters, rather than a box for a letter that
/// no font has.
bool labelsDraw(Gtk::Widget& widget, const std::string& text, int& found) {
    if (auto* label = dynamic_cast<Gtk::Label*>(&widget);
        label && label->get_text().raw().find(text) != std::string::npos) {
        ++found;
        return label->get_layout()->get_unknown_glyphs_count() == 0;
    }
    auto* container = dynamic_cast<Gtk::Container*>(&widget);
    bool draws = true;
    for (Gtk::Widget* child : container ? container->get_children() : std::vector<Gtk::Widget*>{})
        draws = labelsDraw(*child, text, found) && draws;
    return draws;
}

TEST_F(WritingSystems, ChineseJapaneseAndKoreanShowTheirOwnLetters) {
    const std::string title = "吾輩は猫である";
    open({.fileType = FileType::Text,
          .id = "cjk",
          .title = title,
          .text = test::xhtmlOf("<h1>" + title + "</h1><p>春眠不觉晓。</p><p>나는 고양이로소이다.</p>")});
    ASSERT_TRUE(pageGives("document.body.textContent.includes('고양이')", "true"));

    // A letter that no font has is drawn as a box, the same for every such letter.
    const std::string shapes =
        "(() => { const canvas = document.createElement('canvas'); canvas.width = 48; canvas.height = 32;"
        " const context = canvas.getContext('2d');"
        " context.font = '24px ' + getComputedStyle(document.querySelector('p')).fontFamily;"
        " const shape = letter => { context.clearRect(0, 0, 48, 32); context.fillText(letter, 0, 26);"
        " return context.getImageData(0, 0, 48, 32).data.join(); };"
        " const box = shape('\\u{10FFFD}');"
        " return [shape('\\u{10FFFC}') === box, ...Array.from('猫晓고', letter => shape(letter) !== box)].join(); })()";
    EXPECT_TRUE(pageGives(shapes, "true,true,true,true"));

    int found = 0;
    EXPECT_TRUE(labelsDraw(LQRouter::instance().window(), title, found));
    EXPECT_GT(found, 0);
}

} // namespace
} // namespace lq
