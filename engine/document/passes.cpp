// The passes that check a document, count it and say what kind of book it is.

#include "document/document.h"
#include "foundation/log.h"
#include "foundation/text.h"

#include <algorithm>
#include <limits>
#include <unordered_set>

namespace ust {
namespace {

Event::Class classOf(const Par& par) {
    switch (par.classFlags) {
    case Par::Sidebar:
        return Event::Class::Sidebar;
    case Par::ProducersNote:
        return Event::Class::ProducersNote;
    case Par::Note:
        return Event::Class::Note;
    case Par::PageNumber:
        return Event::Class::PageNumber;
    default:
        return Event::Class::None;
    }
}

void classifyEvents(Par& par) {
    const Event::Class eventClass = classOf(par);
    if (eventClass == Event::Class::None)
        return;
    Par* skipTarget = par.findFirst<Par>();
    par.traverseMade([&](SyncItem& item) {
        if (auto* event = item.as<Event>()) {
            event->eventClass = eventClass;
            event->setSkipTarget(skipTarget);
        } else if (auto* fragment = item.as<TextFragment>()) {
            fragment->eventClass = eventClass;
        }
    });
}

void placeEvents(Document& document) {
    double time = 0;
    document.audioIndex.forEachEntry(
        [&](Event& event) {
            event.audioTime = time;
            const Audio* clip = event.as<Audio>();
            time += clip ? clip->duration() : 0;
        },
        [&](DeferredTexts& texts) { texts.setAudioTime(time); });
}

struct Contents {
    bool text = false;
    bool structure = false;
    /// Text beyond headings and page numbers.
    bool body = false;
    bool audio = false;
};

Contents surveyContents(const Document& document) {
    std::unordered_set<std::string_view> landmarkIds;
    for (const Heading& heading : document.headings)
        landmarkIds.insert(heading.id);
    for (const Page& page : document.pages)
        landmarkIds.insert(page.id);
    const auto isLandmark = [&](const Text& text) {
        const Heading* heading = document.headingOf(text);
        const Page* page = document.pageOf(text);
        return (heading && heading->item == &text) || (page && page->item == &text) ||
               landmarkIds.contains(text.srcFragment());
    };

    Contents contents;
    document.traverseAllMade([&](const SyncItem& item) {
        // No landmark points into texts that wait to be made, for it would have had them made.
        if (const DeferredTexts* texts = Document::waitingTexts(item); texts && texts->counts().texts > 0)
            contents.text = contents.body = true;
        const Event* event = item.as<Event>();
        if (!event)
            return;
        const Text* text = event->as<Text>();
        contents.audio = contents.audio || !text;
        if (!text || text->srcFile == "ncc.html")
            return;
        contents.text = true;
        contents.structure = contents.structure || isOneOf(text->element, {"li", "ul", "tr"});
        contents.body = contents.body || !isLandmark(*text);
    });
    return contents;
}

} // namespace

bool Document::verifySections() {
    std::size_t missing = 0;
    for (Section& section : sections) {
        if (section.mainSeq)
            continue;
        ++missing;
        ustLog(LogLevel::Error, "verifySections", "Section main Seq is null, inserting error node");
        items.makeChild<Text>(makeMainSeq(section));
    }
    if (missing * 4 > sections.size())
        return false;
    traverseAllSyncs<Par>([&](Par& par) {
        if (par.firstChild())
            return;
        ustLog(LogLevel::Error, "verifySections", "Par is empty, inserting empty text node");
        items.makeChild<Text>(par);
    });
    return true;
}

void Document::verifyPages() {
    constexpr std::size_t fewestToNumber = 4;
    std::unordered_set<std::string> links;
    std::erase_if(pages, [&](const Page& page) {
        const bool isNew = links.insert(page.link).second;
        if (!isNew)
            ustLog(LogLevel::Error, "verifyPages", "Found duplicate page: %s", page.link.c_str());
        return !isNew;
    });
    const auto sharesFirstLabel = [&](const Page& page) { return page.label == pages.front().label; };
    if (pages.size() >= fewestToNumber && std::ranges::all_of(pages, sharesFirstLabel)) {
        for (std::size_t index = 1; index < pages.size(); ++index)
            pages[index].label += " (" + std::to_string(index + 1) + ")";
    }
}

void Document::calcTotals() {
    eventCount = 0;
    totalAudioLength = 0;
    classCounts.clear();
    textIndex.clear();
    audioIndex.clear();
    clipIndex.clear();
    {
        const std::lock_guard lock(paragraphIndexMutex_);
        paragraphIndex_.reset();
    }
    {
        const std::lock_guard lock(wordIndexMutex_);
        wordIndex_.reset();
    }
    std::unordered_set<const Section*> clipsIn;
    // The pieces of a long paragraph that wait to be made are counted, and take their numbers once they are made.
    const auto count = [&](SyncItem& item) {
        if (DeferredTexts* texts = waitingTexts(item)) {
            texts->setFirstIndex(eventCount + 1);
            eventCount += static_cast<int>(texts->count());
            classCounts[Event::Class::None] += static_cast<int>(texts->count());
            textIndex.pushWaiting(*texts);
            audioIndex.pushWaiting(*texts);
        }
        if (auto* fragment = item.as<TextFragment>()) {
            fragment->index = ++eventCount;
            const DeferredPieces* pieces = waitingPieces(*fragment);
            const int waiting = pieces ? static_cast<int>(pieces->count()) : 0;
            eventCount += waiting;
            classCounts[fragment->eventClass] += 1 + waiting;
        } else if (auto* event = item.as<Event>()) {
            event->index = ++eventCount;
            ++classCounts[event->eventClass];
            audioIndex.push_back(*event);
        }
        if (auto* text = item.as<Text>()) {
            textIndex.push_back(*text);
        } else if (auto* clip = item.as<Audio>()) {
            clipIndex.push_back(clip);
            totalAudioLength += clip->duration();
            clipsIn.insert(getSection(*clip));
        } else if (auto* par = item.as<Par>()) {
            classifyEvents(*par);
        }
    };
    traverseAllMade(count);
    textEventCount = static_cast<int>(textIndex.size());
    audioEventCount = static_cast<int>(clipIndex.size());
    for (Section& section : sections) {
        section.spoken = !clipIndex.empty() && !clipsIn.contains(&section) && section.mainSeq &&
                         section.mainSeq->find<Text>() != nullptr;
    }
    narratedInPart_ = std::ranges::any_of(sections, &Section::spoken);
    placeEvents(*this);
}

void Document::detectDocumentType() {
    const Contents has = surveyContents(*this);
    if (has.body && has.audio)
        type = isWordSynchronised() ? DocumentType::TextAndAudioWordSync : DocumentType::TextAndAudio;
    else if (has.body)
        type = has.structure ? DocumentType::ComplexTextOnly : DocumentType::TextOnly;
    else if (has.audio && !has.structure)
        type = has.text ? DocumentType::StructuredAudioOnly : DocumentType::AudioOnly;
}

} // namespace ust
