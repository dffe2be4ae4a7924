#include "loaders/uici.h"

#include "foundation/log.h"
#include "foundation/number_text.h"
#include "foundation/text.h"
#include "foundation/utf8.h"
#include "loaders/book_archive.h"
#include "loaders/custom_document.h"

namespace ust {
namespace {

constexpr std::size_t numberLength = 3;
constexpr char logTag[] = "loadUiciDocument";

struct IssueFile {
    std::string name;
    std::string category;
    unsigned number = 0;
    bool printed = false;
};

unsigned numberAt(std::string_view text) {
    return leadingNumber<unsigned>(text.substr(0, numberLength));
}

class IssueBuilder {
public:
    IssueBuilder(const ZipArchive& archive, CustomDocumentState& book) : archive_(archive), book_(book) {
        for (const std::string& name : archive.fileNames()) {
            if (!name.ends_with('/'))
                classify(name);
        }
        std::ranges::reverse(indexes_);
        std::ranges::stable_sort(indexes_, {}, &IssueFile::number);
    }

    bool build() {
        for (const IssueFile& index : indexes_) {
            startSection(index.category);
            addListedArticles(index);
            addUnlistedArticles(&index.category);
            book_.addItem(CustomItemType::LevelDown);
        }
        if (!std::ranges::all_of(articles_, &IssueFile::printed)) {
            startSection("Altri articoli");
            addUnlistedArticles(nullptr);
        }
        return book_.paragraph() != nullptr;
    }

private:
    void classify(const std::string& name) {
        const std::size_t dash = name.find('-');
        if (dash != numberLength || !std::all_of(name.begin(), name.begin() + dash, isDigit)) {
            const unsigned number = dash == std::string::npos ? 0 : numberAt(name.substr(dash + 1));
            articleByNumber_.try_emplace({name.substr(0, dash), number}, articles_.size());
            articles_.push_back({name, name.substr(0, dash), number});
            return;
        }
        const std::size_t tail = std::min(name.find('-', dash + 1), name.size());
        if (name.substr(tail) != "-000.txt")
            ustLog(LogLevel::Warning, logTag, "Unkown number not 0, was=%s", name.c_str() + tail);
        indexes_.push_back({name, name.substr(dash + 1, tail - dash - 1), numberAt(name)});
    }

    std::string read(const IssueFile& file) const {
        return latin1ToUtf8(readWhole(archive_.openEntry(file.name)).value_or(""));
    }

    void addHeading(std::string_view title) {
        book_.addItem(CustomItemType::Paragraph, title);
        book_.addItem(CustomItemType::Heading, title);
    }

    void startSection(const std::string& name) {
        book_.addItem(CustomItemType::NamedSection, name);
        addHeading(name);
        book_.addItem(CustomItemType::LevelUp);
    }

    void addListedArticles(const IssueFile& index) {
        const std::string text = read(index);
        for (const std::string_view line : tokenize(text, "\n")) {
            if (isBlank(line))
                continue;
            const std::string title(line.substr(utf8_characterPositionToBytePosition(line, numberLength + 1)));
            if (const auto found = articleByNumber_.find({index.category, numberAt(line)});
                found != articleByNumber_.end())
                addArticle(articles_[found->second], title);
            else
                ustLog(LogLevel::Warning, logTag, "Failed to find article: %s, %u, %.10s", index.category.c_str(),
                       numberAt(line), title.c_str());
        }
    }

    /// Of one category, or of all.
    void addUnlistedArticles(const std::string* category) {
        for (IssueFile& article : articles_) {
            if (article.printed || (category && article.category != *category))
                continue;
            if (category)
                ustLog(LogLevel::Warning, logTag, "Printing non-found article: %s, %u, %s", category->c_str(),
                       article.number, article.category.c_str());
            else
                ustLog(LogLevel::Warning, logTag, "Printing non-found article: %u, %s", article.number,
                       article.category.c_str());
            addArticle(article, article.name);
        }
    }

    void addArticle(IssueFile& article, std::string_view title) {
        article.printed = true;
        addHeading(title);
        const std::string text = read(article);
        for (std::string_view rest = text; !rest.empty();) {
            const std::string_view sentence = rest.substr(0, std::min(rest.find('.'), rest.size()) + 1);
            addSentence(sentence);
            rest.remove_prefix(sentence.size());
        }
    }

    /// As spans, so that the sentences run on within the article.
    void addSentence(std::string_view sentence) {
        book_.addItem(CustomItemType::Paragraph, sentence);
        book_.addItem(CustomItemType::ElementName, "span");
        for (const char* attribute : {"override-paragraph-type", "override-container-type"}) {
            book_.addItem(CustomItemType::AttributeName, attribute);
            book_.addItem(CustomItemType::AttributeValue, "span");
        }
    }

    const ZipArchive& archive_;
    CustomDocumentState& book_;
    std::vector<IssueFile> indexes_;
    std::vector<IssueFile> articles_;
    std::map<std::pair<std::string, unsigned>, std::size_t> articleByNumber_;
};

} // namespace

DocumentPtr loadUiciDocument(const std::string& path) {
    const auto issue = openBookArchive(path);
    return issue ? loadCustomDocument(
                       [&](CustomDocumentState& book) { return IssueBuilder(issue->archive(), book).build(); })
                 : nullptr;
}

} // namespace ust
