#include "loaders/plain_text.h"
#include "support/goal.h"

#include <malloc.h>

namespace {

/// Paragraphs of five sentences of twelve words.
std::string prose(int words) {
    std::string text;
    for (int word = 1; word <= words; ++word)
        (text += "words") += word % 60 == 0 ? ".\n" : word % 12 == 0 ? ". " : " ";
    return text;
}

ust::DocumentPtr build(const std::string& text) {
    auto document = std::make_shared<ust::Document>();
    ust::buildPlainTextSection(*document, "text", text);
    ust::finishPlainTextDocument(*document);
    return document;
}

double allocatedBytes() {
    const auto heap = mallinfo2();
    return static_cast<double>(heap.uordblks + heap.hblkhd);
}

} // namespace

LQ_GOAL(Tree) {
    // Both sizes are beyond the processor's caches, which would otherwise flatter the smaller one.
    constexpr int words = 4'000'000;
    const std::string large = prose(words);
    const std::string small = prose(words / 10);
    const auto secondsToBuild = [](const std::string& text) { return bench::seconds([&] { build(text); }, 1); };
    goal.atMost("time to build, cut and count 10 times the words",
                bench::ratioByTurns([&] { return secondsToBuild(large); }, [&] { return secondsToBuild(small); }, 5),
                12);

    const double before = allocatedBytes();
    const ust::DocumentPtr document = build(large);
    goal.atMost("bytes for a word and its space", (allocatedBytes() - before) / words, 250);
}
