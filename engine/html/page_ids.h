/// The ids under which a page shows the elements of the files on it. Chapters of one book often use the same ids, and a
/// page that shows several of them must still name one element by each id, so that a highlight, a link's target and a
/// bookmark's mark land in their own chapter. The first file on a page to use an id keeps it; any other file shows it
/// as its file, "#" and the id, which an XML id cannot hold. The attributes by which a file's elements refer to its ids
/// (a drawing's labels, a cell's headers, a fill's gradient) refer to them as the page shows them.
///
/// A generator fills this while it divides the book into pages, on the thread that attaches it; afterwards any thread
/// may read it.
#pragma once

#include "document/sync_item.h"
#include "html/markup.h"
#include "html/safe_markup.h"

#include <string>
#include <unordered_map>
#include <unordered_set>

namespace ust {

class PageIds {
public:
    /// Of the page that is being divided.
    void startPage() { ownerOfId_.clear(); }
    /// The id under which the page being divided shows the element of the file; empty for an empty id. The file's name
    /// must last until the page ends.
    std::string claim(const std::string& file, const std::string& id);
    /// The same once the book is divided.
    std::string of(const std::string& file, const std::string& id) const;
    /// Whether any id shows as another so far.
    bool movesAny() const { return !moved_.empty(); }
    /// The same for a text of a book whose texts may share an element. A text that shows with words of its own an
    /// element that an earlier text has shown with words (a note read where it is referred to and again in its place)
    /// shows it under an id of its own, so that each is lit where it is read. The texts of a run that reads one element
    /// in turn, of which only the last has words, keep the element's id.
    std::string claim(const Text& text);
    /// The id under which the page shows the text once the book is divided.
    std::string of(const Text& text) const;
    /// What only dividing needs.
    void finish() {
        ownerOfId_ = {};
        shownWithWords_ = {};
    }

private:
    /// A reference to several ids parts them by white space, which a file's name may hold.
    static std::string qualified(const std::string& file, const std::string& id);

    std::unordered_map<std::string, const std::string*> ownerOfId_;
    /// Qualified ids. Few books have any.
    std::unordered_set<std::string> moved_;
    /// Qualified ids of the elements that a text has shown with words.
    std::unordered_set<std::string> shownWithWords_;
    /// The ids of the texts that show again an element shown before.
    std::unordered_map<const Text*, std::string> rereadings_;
};

/// What a writer asks for an id. The pages are first divided, which claims the ids, and then written as they are asked
/// for, which only reads them.
class PageIdsInUse {
public:
    /// While the book is divided: each id asked for is claimed for the page being divided.
    static PageIdsInUse claiming(PageIds& dividing) { return PageIdsInUse(dividing, &dividing); }
    /// Once the book is divided: each id asked for is the one claimed then.
    static PageIdsInUse reading(const PageIds& divided) { return PageIdsInUse(divided, nullptr); }

    std::string operator()(const std::string& file, const std::string& id) const {
        return dividing_ ? dividing_->claim(file, id) : ids_.of(file, id);
    }
    std::string operator()(const Text& text) const { return dividing_ ? dividing_->claim(text) : ids_.of(text); }
    /// The value of an attribute of an element of the file, with each id of the file that it refers to as the page
    /// shows it; nothing where that is the value itself. While the book is divided the ids are not all claimed yet,
    /// and the value is only measured.
    std::optional<std::string> referring(std::string_view file, std::string_view attribute,
                                         std::string_view value) const;

    /// The same for the attributes of one file's elements, while the file's name lasts.
    class ReferencesIn final : public AttributeValueOnPage {
    public:
        ReferencesIn(const PageIdsInUse& ids, std::string_view file) : ids_(ids), file_(file) {}
        std::optional<std::string> operator()(std::string_view name, std::string_view value) const override {
            return ids_.referring(file_, name, value);
        }

    private:
        const PageIdsInUse& ids_;
        std::string_view file_;
    };
    ReferencesIn referringIn(std::string_view file) const { return {*this, file}; }

private:
    PageIdsInUse(const PageIds& ids, PageIds* dividing) : ids_(ids), dividing_(dividing) {}

    const PageIds& ids_;
    PageIds* dividing_;
};

/// Writes the "id" under which the page shows a text and, where that is not the text's own, the "textId" by which a tap
/// names the text to the engine. Where `mayShareElement`, the text's id follows the rule for texts that share one.
void writeTextId(Markup& page, const PageIdsInUse& ids, const Text& text, bool mayShareElement = false);

} // namespace ust
