/// The synchronisation tree: sequences and parallel groups, as in SMIL, whose leaves point into text or audio.
///
/// A SyncPool owns every node, so all links are plain pointers and are valid as long as the pool's document. A tree is
/// built on the loading thread and only read afterwards, but for the children of a very long piece of text, which are
/// made when they are first reached, by whichever thread reaches them (DeferredChildren). No walk recurses.
#pragma once

#include "foundation/attribute_list.h"
#include "foundation/compact_string.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <limits>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ust {

struct ManifestItem;
struct Section;
class SyncItem;

/// What makes the children of an item when they are first reached: a paragraph of a long text, or a text of many
/// lines, would otherwise cost many times its bytes while the book opens, whether or not it is ever read.
class DeferredChildren {
public:
    /// Makes the children of `parent`, which is waiting for them, only texts and fragments, and links them to it with
    /// SyncItem::adoptChildren, unless another thread has done so first; several threads may call it at once. It may
    /// throw where memory runs out, and the item then waits still.
    virtual void make(SyncItem& parent) = 0;
    /// How many items it makes, their children included, for walks that count what a book holds without making it.
    virtual std::uint32_t count() const = 0;

protected:
    ~DeferredChildren() = default;
};

class SyncItem {
public:
    enum class Kind : std::uint8_t { Seq, Par, Text, Audio, TextFragment };

    SyncItem(const SyncItem&) = delete;
    SyncItem& operator=(const SyncItem&) = delete;

    static constexpr bool isKind(Kind) { return true; }
    Kind itemKind() const { return static_cast<Kind>(kind_); }

    /// Null when the item is of another kind.
    template <class T>
    T* as() {
        return T::isKind(itemKind()) ? static_cast<T*>(this) : nullptr;
    }
    template <class T>
    const T* as() const {
        return const_cast<SyncItem*>(this)->as<T>();
    }

    /// The id that the book gave, or else the serial number in 16 hexadecimal digits.
    std::string id() const;
    /// Counts the items of the process from 0.
    std::uint64_t serial() const { return serial_; }
    /// A fragment's id, without the cost of a string.
    std::array<char, 16> serialDigits() const;

    SyncItem* parent() const { return parent_; }
    /// Makes the children first where they wait to be made.
    SyncItem* firstChild() const {
        SyncItem* first = firstChild_.load(std::memory_order_acquire);
        return isDeferred(first) ? madeChildren() : first;
    }
    SyncItem* lastChild() const {
        SyncItem* first = firstChild();
        return first ? first->previous_ : nullptr;
    }
    SyncItem* nextSibling() const { return next_; }
    SyncItem* previousSibling() const {
        return parent_ && parent_->firstChild_.load(std::memory_order_relaxed) != this ? previous_ : nullptr;
    }

    /// Leaves an item without children to have them made when they are first reached. `maker` must outlive the item.
    void deferChildren(DeferredChildren& maker) {
        firstChild_.store(reinterpret_cast<SyncItem*>(reinterpret_cast<std::uintptr_t>(&maker) | deferredTag),
                          std::memory_order_relaxed);
    }
    /// Whether the children wait to be made, for walks that count what a book holds without making it.
    bool childrenDeferred() const { return isDeferred(firstChild_.load(std::memory_order_acquire)); }
    /// What will make them; null where they do not wait.
    DeferredChildren* deferredChildren() const {
        SyncItem* first = firstChild_.load(std::memory_order_acquire);
        return isDeferred(first)
                   ? reinterpret_cast<DeferredChildren*>(reinterpret_cast<std::uintptr_t>(first) & ~deferredTag)
                   : nullptr;
    }
    /// For a DeferredChildren: gives a waiting item the children `first` to `last`, siblings in that order that are in
    /// no tree, and makes them reachable from every thread. False, and nothing changed, where it has them already.
    bool adoptChildren(SyncItem& first, SyncItem& last);

    int childCount() const;
    /// Both are -1 when there is no such relation.
    int indexOfChild(const SyncItem& child) const { return child.parent_ == this ? child.indexInParent() : -1; }
    int indexInParent() const;

    /// Each takes an item that is in no tree. All but the first need this item to have a parent.
    void addChild(SyncItem& item);
    void appendSibling(SyncItem& item) { parent_->addChild(item); }
    void insertBefore(SyncItem& item);
    void insertAfter(SyncItem& item);
    void replaceWith(SyncItem& item);

    /// Neighbours in document order, where an item comes before its children. With `within`, null beyond its subtree.
    SyncItem* following(const SyncItem* within = nullptr) const {
        SyncItem* first = firstChild();
        return first ? first : followingSubtree(within);
    }
    SyncItem* followingSubtree(const SyncItem* within = nullptr) const;
    SyncItem* preceding() const;
    /// The last item of this subtree, which is this item when it has no children.
    SyncItem* lastDescendant() const;

    /// The walks visit the items of kind T, this one included. A visitor that returns false stops the walk, which then
    /// returns false; a visitor may also return nothing.
    ///
    /// Fragments hold only fragments, so that walks and searches for items of other kinds pass over what is inside
    /// them, and leave unmade the pieces of a long paragraph that wait to be made; walks for groups or clips also pass
    /// over texts that wait to be made.
    template <class T = SyncItem, class Visit>
    bool traverse(Visit visit) {
        for (SyncItem* item = this; item; item = item->followingFor<T>(this)) {
            if (!visitAs<T>(*item, visit))
                return false;
        }
        return true;
    }

    /// The exact reverse of traverse.
    template <class T = SyncItem, class Visit>
    bool rtraverse(Visit visit) {
        for (SyncItem* item = lastDescendantFor<T>(); item != this; item = item->precedingFor<T>()) {
            if (!visitAs<T>(*item, visit))
                return false;
        }
        return visitAs<T>(*this, visit);
    }

    /// Like traverse, but passing over children that wait to be made, which it leaves unmade.
    template <class T = SyncItem, class Visit>
    bool traverseMade(Visit visit) {
        for (SyncItem* item = this; item;) {
            if (!visitAs<T>(*item, visit))
                return false;
            SyncItem* first = item->firstChild_.load(std::memory_order_acquire);
            item = first && !isDeferred(first) ? first : item->followingSubtree(this);
        }
        return true;
    }

    template <class T = SyncItem, class Visit>
    bool forEachChild(Visit visit) const {
        for (SyncItem* child = firstChild(); child; child = child->next_) {
            if (!visitAs<T>(*child, visit))
                return false;
        }
        return true;
    }

    /// Calls `visit(item, entering)` before and after each item's children.
    template <class Visit>
    bool traverseEnterExit(Visit visit) {
        SyncItem* item = this;
        for (bool entering = true; visit(*item, entering);) {
            if (SyncItem* first = entering ? item->firstChild() : nullptr) {
                item = first;
            } else if (entering) {
                entering = false;
            } else if (item == this) {
                return true;
            } else {
                entering = item->next_ != nullptr;
                item = entering ? item->next_ : item->parent_;
            }
        }
        return false;
    }

    struct Any {
        bool operator()(const SyncItem&) const { return true; }
    };

    /// The searches give the nearest item of kind T that matches, or null. None gives this item itself.
    /// The first descendant.
    template <class T, class Match = Any>
    T* find(Match match = {}) const {
        return findSkipping<T>(match, [](const SyncItem&) { return false; });
    }

    /// The last descendant.
    template <class T, class Match = Any>
    T* rfind(Match match = {}) const {
        return rfindSkipping<T>(match, [](const SyncItem&) { return false; });
    }

    /// The first descendant or, failing that, the first item after this one in its tree.
    template <class T, class Match = Any>
    T* findFirst(Match match = {}) const {
        return search<T>(followingFor<T>(), match, [](SyncItem& item) { return item.followingFor<T>(); });
    }

    /// The nearest item before this one in its tree, ancestors included; if asked, its descendants come first.
    template <class T, class Match = Any>
    T* findLast(bool includeSubtree = false, Match match = {}) const {
        T* inside = includeSubtree ? rfind<T>(match) : nullptr;
        return inside ? inside
                      : search<T>(precedingFor<T>(), match, [](SyncItem& item) { return item.precedingFor<T>(); });
    }

    /// find and rfind that pass over the items below those that `skip` names, where nothing is to be found: a search
    /// by place that would otherwise have the pieces made of every long paragraph that it passes.
    template <class T, class Match, class Skip>
    T* findSkipping(Match match, Skip skip) const {
        const auto passes = [&skip](const SyncItem& item) { return item.holdsOnlyFragments<T>() || skip(item); };
        SyncItem* first = passes(*this) ? nullptr : firstChild();
        return search<T>(first, match, [this, &passes](SyncItem& item) { return item.followingUnless(passes, this); });
    }
    template <class T, class Match, class Skip>
    T* rfindSkipping(Match match, Skip skip) const {
        const auto passes = [&skip](const SyncItem& item) { return item.holdsOnlyFragments<T>() || skip(item); };
        SyncItem* last = passes(*this) || !firstChild() ? nullptr : lastDescendantUnless(passes);
        return search<T>(last, match, [this, &passes](SyncItem& item) {
            SyncItem* before = item.precedingUnless(passes);
            return before == this ? nullptr : before;
        });
    }

    template <class T, class Match = Any>
    T* findParentOfType(Match match = {}) const {
        return search<T>(parent_, match, [](SyncItem& item) { return item.parent_; });
    }

    /// Keeps `count` serial numbers for items to be made later, and gives the first.
    static std::uint64_t reserveSerials(std::uint64_t count) { return nextSerial_.fetch_add(count); }

protected:
    explicit SyncItem(Kind kind) : SyncItem(kind, nextSerial_++) {}
    /// With a serial number that reserveSerials kept.
    SyncItem(Kind kind, std::uint64_t serial) : serial_(serial), kind_(static_cast<std::uint8_t>(kind)) {}
    ~SyncItem() = default;

private:
    /// Whether a walk for items of kind T need not look inside this item: a fragment holds only fragments, and what
    /// waits to be made is only texts and fragments, which such a walk then leaves unmade.
    template <class T>
    bool holdsOnlyFragments() const {
        if constexpr (T::isKind(Kind::TextFragment))
            return false;
        else if constexpr (T::isKind(Kind::Text))
            return itemKind() == Kind::TextFragment;
        else
            return itemKind() == Kind::TextFragment || childrenDeferred();
    }
    /// following, preceding and lastDescendant that pass over what is below the items that `skip` names.
    template <class Skip>
    SyncItem* followingUnless(const Skip& skip, const SyncItem* within = nullptr) const {
        return skip(*this) ? followingSubtree(within) : following(within);
    }
    template <class Skip>
    SyncItem* precedingUnless(const Skip& skip) const {
        const SyncItem* sibling = previousSibling();
        return sibling ? sibling->lastDescendantUnless(skip) : parent_;
    }
    template <class Skip>
    SyncItem* lastDescendantUnless(const Skip& skip) const {
        auto* item = const_cast<SyncItem*>(this);
        while (!skip(std::as_const(*item)) && item->firstChild())
            item = item->lastChild();
        return item;
    }
    /// The same for a walk for items of kind T.
    template <class T>
    struct HoldsNo {
        bool operator()(const SyncItem& item) const { return item.holdsOnlyFragments<T>(); }
    };
    template <class T>
    SyncItem* followingFor(const SyncItem* within = nullptr) const {
        return followingUnless(HoldsNo<T>{}, within);
    }
    template <class T>
    SyncItem* precedingFor() const {
        return precedingUnless(HoldsNo<T>{});
    }
    template <class T>
    SyncItem* lastDescendantFor() const {
        return lastDescendantUnless(HoldsNo<T>{});
    }

    template <class T, class Visit>
    static bool visitAs(SyncItem& item, Visit& visit) {
        T* typed = item.as<T>();
        if (!typed)
            return true;
        if constexpr (std::is_void_v<std::invoke_result_t<Visit, T&>>) {
            visit(*typed);
            return true;
        } else {
            return visit(*typed);
        }
    }

    template <class T, class Match, class Step>
    static T* search(SyncItem* item, Match& match, Step step) {
        for (; item; item = step(*item)) {
            if (T* typed = item->as<T>(); typed && match(*typed))
                return typed;
        }
        return nullptr;
    }

    void detach();

    /// A first child that is a DeferredChildren, whose address is aligned, with its lowest bit set.
    static constexpr std::uintptr_t deferredTag = 1;
    static bool isDeferred(const SyncItem* first) {
        return (reinterpret_cast<std::uintptr_t>(first) & deferredTag) != 0;
    }
    /// Has the waiting children made, and gives the first.
    SyncItem* madeChildren() const;

    static inline std::atomic<std::uint64_t> nextSerial_ = 0;

    // A book has two nodes for every word, so each byte here counts.
    SyncItem* parent_ = nullptr;
    /// Written only while the tree is built, but for children made when first reached, which may be read on other
    /// threads as they are given.
    std::atomic<SyncItem*> firstChild_ = nullptr;
    SyncItem* next_ = nullptr;
    /// A first child's leads to the last child.
    SyncItem* previous_ = nullptr;
    std::uint64_t serial_ : 56;
    std::uint64_t kind_ : 8;
};

/// An item that a loader made, as opposed to a fragment. It can have an id of its own and carry attachments.
class SourceItem : public SyncItem {
public:
    /// What other parts of the engine hang on an item: at most one of each type.
    struct GenericData {
        virtual ~GenericData() = default;
    };

    static constexpr bool isKind(Kind kind) { return kind != Kind::TextFragment; }

    /// An empty id leaves the automatic one.
    void setId(std::string id) {
        if (extras_ || !id.empty())
            extras().givenId = std::move(id);
    }
    const std::string& givenId() const {
        static const std::string none;
        return extras_ ? extras_->givenId : none;
    }

    template <class Data>
    Data* getGenericData() const {
        if (!extras_)
            return nullptr;
        for (const auto& data : extras_->genericData) {
            if (auto* typed = dynamic_cast<Data*>(data.get()))
                return typed;
        }
        return nullptr;
    }

    template <class Data>
    Data& addGenericData(Data data = {}) {
        removeGenericData<Data>();
        return static_cast<Data&>(*extras().genericData.emplace_back(std::make_unique<Data>(std::move(data))));
    }

    template <class Data>
    bool removeGenericData() {
        return extras_ && std::erase_if(extras_->genericData,
                                        [](const auto& data) { return dynamic_cast<Data*>(data.get()); }) > 0;
    }

protected:
    using SyncItem::SyncItem;

    /// What few texts have, apart from the rest of an item's extras, which most texts that have an id need too.
    struct TextExtras {
        CompactString src;
        CompactString region;
        std::string srcFragment;
        std::uint32_t numberLength = 0;
    };

    /// Most items have none of these, and a book may have millions of items, so they take a pointer until they are set.
    struct Extras {
        std::string givenId;
        std::vector<std::unique_ptr<GenericData>> genericData;
        /// An event's, set only for notes, sidebars and page numbers.
        SyncItem* skipTarget = nullptr;
        std::unique_ptr<TextExtras> text;
    };

    /// Null until something is set.
    const Extras* extrasIfAny() const { return extras_.get(); }
    Extras& extras() {
        if (!extras_)
            extras_ = std::make_unique<Extras>();
        return *extras_;
    }

private:
    std::unique_ptr<Extras> extras_;
};

struct Seq : SourceItem {
    enum class Role : std::uint8_t { Main = 0, Nested = 1, Unset = 3 };

    Seq() : SourceItem(Kind::Seq) {}
    static constexpr bool isKind(Kind kind) { return kind == Kind::Seq; }

    Role kind = Role::Unset;
    double duration = 0;
    /// Set on a section's main sequence only.
    Section* section = nullptr;
};

struct Par : SourceItem {
    enum ClassFlag : std::uint8_t { Sidebar = 1, ProducersNote = 2, Note = 4, PageNumber = 8 };

    Par() : SourceItem(Kind::Par) {}
    static constexpr bool isKind(Kind kind) { return kind == Kind::Par; }

    /// 0 when the group ends with its last child, else -1.
    std::int8_t endSyncFlag = 0;
    bool endsOnUserResume = false;
    std::uint8_t classFlags = 0;
};

/// A text or a clip. Document::calcTotals numbers them and sets their times; their positions, which run from 0 to 1,
/// the document gives from those.
struct Event : SourceItem {
    /// What the reader can choose to skip.
    enum class Class : std::uint8_t { None, PageNumber, Image, Other, Sidebar, Note, ProducersNote };

    static constexpr bool isKind(Kind kind) { return kind == Kind::Text || kind == Kind::Audio; }

    /// The seconds of audio before this event.
    double audioTime = 0;

    const ManifestItem* manifestItem = nullptr;
    /// From 1, counting texts, clips and fragments in document order. It comes last, so that a text's small fields
    /// fill the room after it.
    std::uint32_t index = 0;
    Class eventClass = Class::None;

    /// Where reading goes on when the event's class is skipped; null where it goes on to what follows.
    SyncItem* skipTarget() const {
        const Extras* extras = extrasIfAny();
        return extras ? extras->skipTarget : nullptr;
    }
    void setSkipTarget(SyncItem* target) {
        if (target || extrasIfAny())
            extras().skipTarget = target;
    }

protected:
    using SourceItem::SourceItem;
};

/// An id as a text gives it: a view of one that is kept, or an automatic one, whose digits it holds, since a book of a
/// million texts would otherwise keep a million copies of what their serial numbers spell. Read it while it lives.
class ItemId {
public:
    explicit ItemId(std::string_view kept) : kept_(kept) {}
    /// The automatic id of an item, which is empty for the item of serial number 0.
    explicit ItemId(const SyncItem& item) : digits_(item.serialDigits()), automatic_(item.serial() != 0) {
        if (!automatic_)
            kept_ = {};
    }

    std::string_view view() const& { return automatic_ ? std::string_view(digits_.data(), digits_.size()) : kept_; }
    std::string str() const { return std::string(view()); }
    operator std::string_view() const& { return view(); }
    operator std::string() const { return str(); }
    bool empty() const { return view().empty(); }

    friend bool operator==(const ItemId& a, std::string_view b) { return a.view() == b; }
    friend std::string operator+(std::string a, const ItemId& b) { return std::move(a) += b.view(); }
    friend std::ostream& operator<<(std::ostream& out, const ItemId& id) { return out << id.view(); }

private:
    std::array<char, 16> digits_{};
    std::string_view kept_;
    bool automatic_ = false;
};

struct TextFragment;

struct Text : Event {
    Text() : Event(Kind::Text) {}
    /// One of those that SyncItem::reserveSerials kept.
    explicit Text(std::uint64_t serial) : Event(Kind::Text, serial) {}
    static constexpr bool isKind(Kind kind) { return kind == Kind::Text; }

    /// Sets `src` and its two halves.
    void setSource(std::string link);
    /// `src`, or, where it is left empty because it would only repeat them, its file and its fragment.
    std::string source() const {
        return srcIsSource_ || (textExtras().src.empty() && !srcFile.empty()) ? srcFile.str() + '#' + srcFragment()
                                                                              : textExtras().src.str();
    }

    TextFragment* firstWord() const;
    /// The first word that ends past the byte, passing over the long paragraphs before it, whose pieces need not be
    /// made for it.
    TextFragment* firstWordFrom(std::size_t byte) const;
    /// Whether this is the stand-in that the parser puts after a formula.
    bool isFormula() const { return attributes.hasAttributeValue("class", "mathAlt"); }

    /// A file, "#" and an id; empty where it would be srcFile, "#" and srcFragment, which a book of a million texts
    /// would hold twice over. A text may say that it is that all the same (setSrcToSource), and it is then made when
    /// it is asked for.
    std::string src() const { return srcIsSource_ ? source() : textExtras().src.str(); }
    void setSrc(CompactString link) {
        srcIsSource_ = false;
        setTextExtra(&TextExtras::src, std::move(link));
    }
    /// `src` is srcFile, "#" and srcFragment, whatever they are when it is asked for.
    void setSrcToSource() {
        setSrc({});
        srcIsSource_ = true;
    }
    /// The region of the screen that the book's layout gives the text.
    const CompactString& region() const { return textExtras().region; }
    void setRegion(CompactString region) { setTextExtra(&TextExtras::region, std::move(region)); }
    /// The id of the text's element in its file. Most texts take their own id, which is then not kept twice.
    ItemId srcFragment() const {
        return fragmentIsId_ ? (givenId().empty() ? ItemId(*this) : ItemId(givenId()))
                             : ItemId(textExtras().srcFragment);
    }
    void setSrcFragment(std::string fragment) {
        fragmentIsId_ = false;
        setTextExtra(&TextExtras::srcFragment, std::move(fragment));
    }
    /// The text's id, as it is when it is asked for.
    void setSrcFragmentToId() {
        setSrcFragment({});
        fragmentIsId_ = true;
    }
    /// The bytes at its start that the number of a list item or a heading takes, such as "1. ". The number is read
    /// with the sentence that it begins, so no sentence ends inside it.
    std::uint32_t numberLength() const { return textExtras().numberLength; }
    void setNumberLength(std::uint32_t length) { setTextExtra(&TextExtras::numberLength, length); }

    /// 1 for a text that only marks the end of an element.
    std::uint8_t marker = 0;
    /// Whether a block, as a paragraph, a division or a list item is, began or ended between the text before in the
    /// file and this one, where the loader that read the file tells; an inline text that begins a block starts a line
    /// and a sentence of its own.
    bool beginsBlock = false;
    /// How many lists, as HTML's ul and ol and DTBook's list are, hold the text, or are its element, where the loader
    /// that read the file tells; a text of an item and those of its element's children stand in one item.
    std::uint8_t listDepth = 0;
    /// Where an item, as HTML's and DTBook's li is, began between the text before in the file and this one: how many
    /// lists held the outermost such item, or 0 for none.
    std::uint8_t beginsItemAt = 0;
    /// Which of the lists that hold the text are ordered, the outermost in the lowest bit, where its loader tells; a
    /// list that holds no text of its own keeps its kind so. Sixteen lists deep, in the room that the flags before and
    /// after leave, as a book may have millions of texts.
    std::uint16_t orderedLists = 0;
    /// How many tables, as HTML's and DTBook's table are, hold the text, or are its element, where the loader that read
    /// the file tells; a text within a table stands in a cell of its innermost one.
    std::uint8_t tableDepth = 0;
    /// Whether the book wrote white space before the text's first words, and after its last, which the content leaves
    /// out: the page shows a space there, and only there, between this text and the one beside it. Set by
    /// normalizeContent, the one place where a text's white space is made one.
    bool spaceBefore : 1 = false;
    bool spaceAfter : 1 = false;
    /// Whether the book broke the line after the text's last words, as HTML's "br" does: a page that shows each text
    /// as a block of its own draws the break where the text after it goes on in its line.
    bool breaksLineAfter : 1 = false;
    /// Whether the content ends in a space that its loader put after the words where the book wrote no white space, as
    /// a DAISY 2.02 book's loader puts one after every text: positions count it, as other devices do, but the page
    /// neither shows it nor stands the text apart from the next one by it.
    bool addedSpaceAfter : 1 = false;
    /// Whether the text stands within a preformatted block, as one of an emphasis within it does, which the words after
    /// the emphasis join: its white space is the book's, and each of its lines a paragraph.
    bool preformatted : 1 = false;

    /// Whether the text is a preformatted block's, or stands within one: its white space and line ends are the book's.
    bool inPreformattedBlock() const { return preformatted || element == "pre"; }

    /// The content as the page shows it: without a space that its loader added.
    std::string_view shownContent() const {
        const std::string_view shown = content;
        return addedSpaceAfter && shown.ends_with(' ') ? shown.substr(0, shown.size() - 1) : shown;
    }

    /// Makes the content's runs of white space one space and leaves out those at its start and, if asked, its end,
    /// noting which it left out.
    void normalizeContent(bool trimEnd);

private:
    bool fragmentIsId_ : 1 = false;
    bool srcIsSource_ : 1 = false;

public:
    CompactString srcFile;
    /// What the text shows and speaks. Fragments point into this, so it must not change once they are cut.
    std::string content;
    CompactString element;
    XML::AttributeList attributes;
    /// The language that the book declares for the text, as a BCP 47 tag such as "ar" or "en-US"; "und" where it
    /// declares that the language is not known, and null where it says nothing, so that the book's own holds. Texts
    /// share one copy of each tag, which their document keeps (Document::languageTag): a book has a few languages and
    /// may have millions of texts.
    const std::string* language = nullptr;

private:
    const TextExtras& textExtras() const {
        static const TextExtras none;
        const Extras* extras = extrasIfAny();
        return extras && extras->text ? *extras->text : none;
    }
    /// Leaves the extras unmade where the value is the one that they would start with.
    template <class Field>
    void setTextExtra(Field TextExtras::*field, Field value) {
        const Extras* kept = extrasIfAny();
        if (!(kept && kept->text) && value == Field{})
            return;
        Extras& all = extras();
        if (!all.text)
            all.text = std::make_unique<TextExtras>();
        (*all.text).*field = std::move(value);
    }
};

struct Audio : Event {
    Audio() : Event(Kind::Audio) {}
    static constexpr bool isKind(Kind kind) { return kind == Kind::Audio; }

    /// The end of a clip that the book gives none, until its file's length is known: it plays to its file's end.
    static constexpr double endOfFile = std::numeric_limits<double>::infinity();

    bool endsWithItsFile() const { return clipEnd == endOfFile; }
    /// A clip that ends before it begins, or whose end is not known, has no length.
    double duration() const { return clipEnd > clipBegin && !endsWithItsFile() ? clipEnd - clipBegin : 0; }

    std::string src;
    double clipBegin = 0;
    double clipEnd = 0;
};

/// A piece of a text: paragraphs hold sentences, which hold words and separators. It counts as an event, and shares its
/// text's heading, page and audio time.
struct TextFragment : SyncItem {
    enum class Types : std::uint8_t { Paragraph = 0, Sentence = 1, Word = 2, Separator = 4 };

    TextFragment() : SyncItem(Kind::TextFragment) {}
    /// One of those that SyncItem::reserveSerials kept.
    explicit TextFragment(std::uint64_t serial) : SyncItem(Kind::TextFragment, serial) {}
    static constexpr bool isKind(Kind kind) { return kind == Kind::TextFragment; }

    /// A match for the searches.
    static auto ofType(Types wanted) {
        return [wanted](const TextFragment& fragment) { return fragment.type == wanted; };
    }

    Text& owner() const { return *findParentOfType<Text>(); }
    std::string_view text() const { return std::string_view(owner().content).substr(offset, length); }
    TextFragment* firstFragmentOfType(Types wanted) const { return find<TextFragment>(ofType(wanted)); }
    /// This fragment or the one around it that is of this type.
    TextFragment* enclosing(Types wanted) {
        return type == wanted ? this : findParentOfType<TextFragment>(ofType(wanted));
    }
    /// The fragment of this type around this one or, where there is none, the first within it.
    TextFragment* aroundOrFirstWithin(Types wanted) {
        if (TextFragment* around = enclosing(wanted))
            return around;
        TextFragment* from = type == Types::Separator ? enclosing(Types::Sentence) : this;
        if (!from)
            return this;
        TextFragment* within = from->firstFragmentOfType(wanted);
        return within ? within : from;
    }

    std::uint32_t index = 0;
    /// In bytes of the text's content.
    std::uint32_t offset = 0;
    std::uint32_t length = 0;
    Types type = Types::Paragraph;
    Event::Class eventClass = Event::Class::None;
};

/// Like SyncItem::as, for an item that may be null.
template <class T>
T* itemAs(SyncItem* item) {
    return item ? item->as<T>() : nullptr;
}

} // namespace ust
