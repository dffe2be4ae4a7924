#include "foundation/html_ending.h"
#include "support/goal.h"

#include <libxml/HTMLparser.h>

namespace {

std::string repeated(std::string_view piece, int times) {
    std::string text;
    for (int time = 0; time < times; ++time)
        text += piece;
    return text;
}

/// Elements left open, then end tags that match none of them, so that a search of them all for each end would take
/// the square of the page's length.
std::string unmatchedEnds(int opened) {
    return "<html><body>" + repeated("<b>", opened) + repeated("</i>", 2 * opened) + "</body></html>";
}

/// An ordinary page of about the same size, which the markup library reads to its end.
std::string prose(std::size_t bytes) {
    std::string page = "<html><body>";
    while (page.size() < bytes)
        page += "<p>Some <i>words</i> of <b>text</b> in a paragraph.</p>\n";
    return page + "</body></html>";
}

void parse(const std::string& page) {
    xmlFreeDoc(htmlReadMemory(page.data(), static_cast<int>(page.size()), nullptr, "UTF-8",
                              HTML_PARSE_NONET | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING));
}

/// Each run from caches that hold neither page: the smaller page fits in them and the larger does not, and a batch of
/// runs of the smaller would find it cached.
double ruleSeconds(const std::string& page) {
    return bench::coldSeconds([&] { ust::XML::htmlEndsCutShort(page); }, 9);
}

} // namespace

LQ_GOAL(HtmlEnding) {
    const std::string page = unmatchedEnds(40'000);
    goal.atMost("time of the cut rule over a parse of a page as long, with 40,000 elements left open and 80,000 "
                "unmatched ends",
                ruleSeconds(page) / bench::coldSeconds([&] { parse(prose(page.size())); }, 9), 1);
    goal.atMost("time of the cut rule for 10 times the unmatched ends",
                ruleSeconds(unmatchedEnds(400'000)) / ruleSeconds(page), 12);
}
