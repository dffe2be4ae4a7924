/// The generators that show a whole book on one page.
#pragma once

#include "html/simple_html_generator.h"

namespace ust {

/// One page, "<family>/document.html", with a body that the page script fills.
class SinglePageGenerator : public SimpleHTMLGenerator {
public:
    /// The page, for any text, clip or fragment.
    PagePtr getManifestItem(const SyncItem& item) const override;

protected:
    SinglePageGenerator(std::string family, std::string_view body) : family_(std::move(family)), body_(body) {}

    void generateHtml() override;
    void writePage(std::size_t, Markup& body) const override { body << body_; }

private:
    std::string family_;
    std::string_view body_;
};

/// An audio book as its cover and its current heading.
class AudioBookHTMLGenerator : public SinglePageGenerator {
public:
    AudioBookHTMLGenerator();
};

/// A PDF as page images.
class PDFHTMLGenerator : public SinglePageGenerator {
public:
    PDFHTMLGenerator() : SinglePageGenerator("pdfHTMLGenerator", "<div></div>") {}

    /// The page knows boxes, and places within them, and no elements.
    std::string elementIdOf(const Text& text) const override;
    void highlightFragment(ExternalSink& sink, const TextFragment& fragment) const override;
};

class EmptyHTMLGenerator : public SinglePageGenerator {
public:
    EmptyHTMLGenerator() : SinglePageGenerator("emptyHTMLGenerator", R"(<div class="content" />)") {}
};

/// An audio book as its headings, each followed by its page numbers.
class SimpleHTMLAudioBookGenerator : public SinglePageGenerator {
public:
    SimpleHTMLAudioBookGenerator() : SinglePageGenerator("simpleHTMLAudioBookGenerator", {}) {}

    /// The page, for texts only.
    PagePtr getManifestItem(const SyncItem& item) const override;

private:
    void writePage(std::size_t page, Markup& body) const override;
};

} // namespace ust
