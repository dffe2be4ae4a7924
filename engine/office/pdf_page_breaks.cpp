#include "office/pdf_page_breaks.h"

#include "office/pdf_cut_words.h"
#include "office/pdf_paragraphs.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace ust {
namespace {

/// How many pages before and after a page a running head or foot is looked for on again.
constexpr std::size_t pagesAround = 2;
/// As a part of its height, how much further at least than the lines of the text from each other a running head or
/// foot that names its page stands from the text.
constexpr double furnitureGap = 0.5;

/// Whether the box is the page's number, as a book prints it under or over the text.
bool isPageNumber(const PdfBox& box, const PdfPage& page) {
    return box.text == page.label || std::ranges::all_of(box.text, [](char c) { return c >= '0' && c <= '9'; });
}

/// Whether the text begins or ends with the page's label as a word, as a running head such as "2 CHAPTER 1. THE
/// KEEPER" does.
bool namesPage(std::string_view text, const PdfPage& page) {
    const std::string_view label = page.label;
    if (label.empty() || text.size() <= label.size())
        return false;
    return (text.starts_with(label) && text[label.size()] == ' ') ||
           (text.ends_with(label) && text[text.size() - label.size() - 1] == ' ');
}

/// Without its digits and spaces: a running head is known on each page of its chapter, whatever number it shows.
std::string withoutNumbers(std::string_view text) {
    std::string letters;
    for (const char c : text) {
        if (c != ' ' && (c < '0' || c > '9'))
            letters += c;
    }
    return letters;
}

bool level(const PdfRect& a, const PdfRect& b) {
    return std::min(a.bottom, b.bottom) - std::max(a.top, b.top) > std::min(a.height(), b.height()) / 2;
}

/// The end of the line of boxes that begins with the box `first`, or the start of the one that ends before `end`.
std::size_t lineEnd(const std::vector<PdfBox>& boxes, std::size_t first) {
    std::size_t end = std::min(first + 1, boxes.size());
    while (end < boxes.size() && level(boxes[first].rect, boxes[end].rect))
        ++end;
    return end;
}

std::size_t lineStart(const std::vector<PdfBox>& boxes, std::size_t end) {
    std::size_t start = end > 0 ? end - 1 : 0;
    while (start > 0 && level(boxes[end - 1].rect, boxes[start - 1].rect))
        --start;
    return start;
}

/// The way that most of the page's letters run, in its own frame: that of its text.
std::uint8_t textRotationOf(const std::vector<PdfBox>& boxes) {
    std::array<std::size_t, 4> letters{};
    for (const PdfBox& box : boxes)
        letters[box.rotation & 3] += box.length;
    return static_cast<std::uint8_t>(std::ranges::max_element(letters) - letters.begin());
}

std::string joinedText(const std::vector<PdfBox>& boxes, std::size_t first, std::size_t end) {
    std::string text;
    for (std::size_t box = first; box < end; ++box)
        text += (box > first ? " " : "") + boxes[box].text;
    return text;
}

/// How far apart the two runs of boxes stand, from the bottom of the first to the top of the second.
double gapBetween(const std::vector<PdfBox>& boxes, std::size_t first, std::size_t end, std::size_t next) {
    double bottom = -INFINITY;
    for (std::size_t box = first; box < end; ++box)
        bottom = std::max(bottom, boxes[box].rect.bottom);
    return boxes[next].rect.top - bottom;
}

/// The narrower of two gaps between lines of the text, where the second is one: a line that stands above the one
/// before it begins the next column.
double narrowerGap(double gap, double other) {
    return other >= 0 ? std::min(gap, other) : gap;
}

/// The boxes of a page's text, between what it prints around it.
struct TextRun {
    std::size_t first = 0;
    std::size_t end = 0;

    bool empty() const { return first >= end; }
};

/// What the pages of a document print around their text.
class Furniture {
public:
    explicit Furniture(const std::vector<PdfPage>& pages) : pages_(pages) {
        for (const PdfPage& page : pages) {
            heads_.push_back(withoutNumbers(joinedText(page.boxes, 0, lineEnd(page.boxes, 0))));
            feet_.push_back(
                withoutNumbers(joinedText(page.boxes, lineStart(page.boxes, page.boxes.size()), page.boxes.size())));
        }
    }

    /// Above it a running head, a line that names the page or is printed atop the pages around it too, and the page's
    /// number; under it the notes, set smaller, the page's number and a running foot.
    TextRun textRunOf(std::size_t index) const {
        const PdfPage& page = pages_[index];
        const std::vector<PdfBox>& boxes = page.boxes;
        TextRun text{0, boxes.size()};
        // Set apart from the text by more than the gap between its first lines, or its last ones, or by more than a
        // line's height from a page's one line of text. The narrower of two gaps is the text's: a heading may follow
        // its first line, or precede its last, with space around it.
        const std::size_t headEnd = lineEnd(boxes, 0);
        if (headEnd < boxes.size()) {
            double textGap = (1 - furnitureGap) * boxes[0].rect.height();
            const std::size_t nextEnd = lineEnd(boxes, headEnd);
            if (nextEnd < boxes.size()) {
                textGap = gapBetween(boxes, headEnd, nextEnd, nextEnd);
                const std::size_t thirdEnd = lineEnd(boxes, nextEnd);
                if (thirdEnd < boxes.size())
                    textGap = narrowerGap(textGap, gapBetween(boxes, nextEnd, thirdEnd, thirdEnd));
            }
            const bool apart = gapBetween(boxes, 0, headEnd, headEnd) - textGap > furnitureGap * boxes[0].rect.height();
            if (isRunning(heads_, index, 0, headEnd, apart))
                text.first = headEnd;
        }
        const std::size_t footStart = lineStart(boxes, boxes.size());
        if (footStart > text.first) {
            const std::size_t aboveStart = lineStart(boxes, footStart);
            double textGap = (1 - furnitureGap) * boxes[footStart].rect.height();
            if (aboveStart > text.first) {
                const std::size_t secondStart = lineStart(boxes, aboveStart);
                textGap = gapBetween(boxes, secondStart, aboveStart, aboveStart);
                if (secondStart > text.first)
                    textGap = narrowerGap(textGap,
                                          gapBetween(boxes, lineStart(boxes, secondStart), secondStart, secondStart));
            }
            const bool apart = gapBetween(boxes, aboveStart, footStart, footStart) - textGap >
                               furnitureGap * boxes[footStart].rect.height();
            if (isRunning(feet_, index, footStart, boxes.size(), apart))
                text.end = footStart;
        }
        // A line that runs another way than the text, as a running head or a number that stands upright beside a text
        // turned a quarter does, stands outside it.
        const std::uint8_t rotation = textRotationOf(boxes);
        const auto across = [&](const PdfBox& box) { return box.rotation != rotation; };
        while (!text.empty() && (isPageNumber(boxes[text.first], page) || across(boxes[text.first])))
            ++text.first;
        const double size = textSizeOf(boxes);
        while (!text.empty() && (isPageNumber(boxes[text.end - 1], page) || across(boxes[text.end - 1]) ||
                                 boxes[text.end - 1].fontSize < noteSize * size))
            --text.end;
        return text;
    }

private:
    /// Whether the line of the boxes from `first` to `end` is a running head or foot: printed where it is on the pages
    /// around too, or naming the page where it stands `apart` from the text. A line set larger than the text, as the
    /// heading of each chapter is, is none.
    bool isRunning(const std::vector<std::string>& lines, std::size_t index, std::size_t first, std::size_t end,
                   bool apart) const {
        const std::vector<PdfBox>& boxes = pages_[index].boxes;
        if (boxes[first].fontSize > headingSize * textSizeOf(boxes))
            return false;
        const std::string& line = lines[index];
        for (std::size_t distance = 1; !line.empty() && distance <= pagesAround; ++distance) {
            if ((index >= distance && lines[index - distance] == line) ||
                (index + distance < lines.size() && lines[index + distance] == line))
                return true;
        }
        return apart && namesPage(joinedText(boxes, first, end), pages_[index]);
    }

    const std::vector<PdfPage>& pages_;
    /// Of each page, the letters of its first line and of its last.
    std::vector<std::string> heads_;
    std::vector<std::string> feet_;
};

/// Parts the paragraph that holds the box, so that a paragraph begins with it.
void beginParagraphAt(PdfPage& page, std::size_t box) {
    const auto holder = std::ranges::find_if(page.paragraphs, [&](const PdfParagraph& paragraph) {
        return paragraph.firstBox <= box && box < paragraph.endBox;
    });
    if (holder == page.paragraphs.end() || holder->firstBox == box)
        return;
    const PdfParagraph rest{.firstBox = box, .endBox = holder->endBox};
    holder->endBox = box;
    page.paragraphs.insert(std::next(holder), rest);
}

PdfParagraph* paragraphAt(PdfPage& page, std::size_t box) {
    const auto holder = std::ranges::find_if(page.paragraphs, [&](const PdfParagraph& paragraph) {
        return paragraph.firstBox <= box && box < paragraph.endBox;
    });
    return holder == page.paragraphs.end() ? nullptr : &*holder;
}

/// Where the last box ends in a word cut after a hyphen, which the first goes on with in lower case, or the one line is
/// full and the other goes on at its margin.
bool runsOn(const PdfPage& before, std::size_t last, const PdfPage& after, std::size_t first) {
    return continuesCutWord(before.boxes[last], after.boxes[first]) ||
           runsOnOverPage(before.boxes, last, after.boxes, first, before.phrasesBrokenAtSpaces,
                          before.linesBeginRagged);
}

} // namespace

void continueOverPageBreaks(std::vector<PdfPage>& pages) {
    std::vector<TextRun> texts;
    {
        const Furniture furniture(pages);
        for (std::size_t page = 0; page < pages.size(); ++page)
            texts.push_back(furniture.textRunOf(page));
    }
    for (std::size_t page = 0; page < pages.size(); ++page) {
        if (texts[page].empty())
            continue;
        beginParagraphAt(pages[page], texts[page].first);
        beginParagraphAt(pages[page], texts[page].end);
    }
    for (std::size_t page = 0; page + 1 < pages.size(); ++page) {
        const TextRun& before = texts[page];
        const TextRun& after = texts[page + 1];
        if (before.empty() || after.empty() || !runsOn(pages[page], before.end - 1, pages[page + 1], after.first))
            continue;
        paragraphAt(pages[page + 1], after.first)->continued = true;
    }
    // The parts of a paragraph share the number of the part that begins it, on the page before.
    std::size_t count = 0;
    std::size_t runningOn = 0;
    for (std::size_t page = 0; page < pages.size(); ++page) {
        PdfPage& shown = pages[page];
        // The page's own text, where it holds none but a paragraph from the page before, is an empty paragraph.
        if (std::ranges::all_of(shown.paragraphs, &PdfParagraph::continued))
            shown.paragraphs.push_back({.firstBox = shown.boxes.size(), .endBox = shown.boxes.size()});
        for (PdfParagraph& paragraph : shown.paragraphs)
            paragraph.number = paragraph.continued ? runningOn : count++;
        if (!texts[page].empty())
            runningOn = paragraphAt(shown, texts[page].end - 1)->number;
    }
}

} // namespace ust
