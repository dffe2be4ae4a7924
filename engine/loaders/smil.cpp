#include "loaders/smil.h"

#include "foundation/load_error.h"
#include "foundation/log.h"
#include "foundation/number_text.h"
#include "foundation/paths.h"
#include "foundation/text.h"
#include "foundation/xml_parser.h"
#include "loaders/clip_times.h"

namespace ust {
namespace {

struct SmilReader {
    Document& document;
    Section& section;
    bool isDaisy3;
    std::vector<SyncItem*> open;

    void onStart(std::string_view name, const XML::AttributeList& attributes) {
        if (isDaisy3 ? name == "body" : name == "seq" && open.empty()) {
            Seq& root = document.makeMainSeq(section);
            root.duration = isDaisy3 ? 0 : leadingNumber<double>(attributes["dur"]);
            open.push_back(&root);
        } else if (SourceItem* item = open.empty() ? nullptr : makeItem(name, attributes)) {
            item->setId(attributes["id"]);
            document.syncIndex.set(section.id, item->id(), *item);
            open.back()->addChild(*item);
            open.push_back(item);
        }
    }

    void onCharacters(std::string_view) {}

    void onEnd(std::string_view name) {
        if (!open.empty() && isOneOf(name, {"seq", "par", "text", "audio"}))
            open.pop_back();
    }

    /// References are relative to the synchronisation file, which may lie in a folder of its own.
    std::string resolve(const std::string& file) const {
        return file.empty() ? file : resolveRelativePath(section.id, file);
    }

    SourceItem* makeItem(std::string_view name, const XML::AttributeList& attributes) {
        if (name == "seq") {
            auto& seq = document.items.make<Seq>();
            seq.kind = Seq::Role::Nested;
            seq.duration = leadingNumber<double>(attributes["dur"]);
            return &seq;
        }
        if (name == "par") {
            auto& par = document.items.make<Par>();
            par.endSyncFlag = attributes["endsync"] == "last" ? 0 : -1;
            par.classFlags = parseCustomTest(attributes[isDaisy3 ? "customTest" : "system-required"]);
            par.endsOnUserResume = attributes["end"] == "DTBuserResume";
            return &par;
        }
        if (name == "audio") {
            auto& clip = document.items.make<Audio>();
            clip.src = resolve(attributes["src"]);
            readClipTimes(clip, attributes);
            return &clip;
        }
        return name == "text" ? &makeText(attributes) : nullptr;
    }

    Text& makeText(const XML::AttributeList& attributes) {
        auto& text = document.items.make<Text>();
        text.setSource(attributes["src"]);
        text.srcFile = resolve(text.srcFile);
        text.setRegion(attributes["region"]);
        if (!isDaisy3)
            document.syncIndex.set(text.srcFile, text.srcFragment(), text);
        return text;
    }
};

} // namespace

bool loadSmil(Document& document, Section& section, SmilDialect dialect) {
    bool cut = false;
    const auto smil = XML::readMarkup(document.resourceManager.loadResource(section.id, "application/smil"), cut);
    if (!smil) {
        ustLog(LogLevel::Error, "loadSmilList", "Loading SMIL: %s FAILED!", section.id.c_str());
        return false;
    }
    SmilReader reader{document, section, dialect == SmilDialect::Daisy3};
    if (XML::parseText(reader.isDaisy3 ? *smil : repairSmil(*smil), XML::handlersOf(reader)) == XML::Parsed::Cut || cut)
        reportDamagedPart(section.id);
    return true;
}

std::string repairSmil(std::string smil) {
    constexpr std::string_view emptyGroup = R"(<par endsync="last" />)";
    constexpr std::string_view groupEnd = "</par>";
    constexpr std::string_view sequenceEnd = "</seq>";
    constexpr std::string_view closedTwice = "</par>\r\n</par>";

    const std::size_t firstGroup = smil.find("<par endsync=");
    if (firstGroup == std::string::npos)
        return smil;
    if (smil.compare(firstGroup, emptyGroup.size(), emptyGroup) == 0) {
        // The sequence that follows is the group's audio, so the group ends after it.
        if (const std::size_t end = smil.find(sequenceEnd, firstGroup); end != std::string::npos) {
            smil.insert(end + sequenceEnd.size(), groupEnd);
            smil[firstGroup + emptyGroup.find('/')] = ' ';
        }
    } else if (const std::size_t twice = smil.find(closedTwice, firstGroup);
               twice != std::string::npos && !XML::isWellFormed(smil)) {
        smil.erase(twice, groupEnd.size());
    }
    return smil;
}

std::uint8_t parseCustomTest(std::string_view value) {
    if (isOneOf(value, {"sidebar-on", "optional-sidebar"}))
        return Par::Sidebar;
    if (isOneOf(value, {"prodnote-on", "optional-prodnote"}))
        return Par::ProducersNote;
    if (isOneOf(value, {"footnote-on", "note", "endnote"}))
        return Par::Note;
    return isOneOf(value, {"pagenumber-on", "pagenum", "pagebreak"}) ? Par::PageNumber : 0;
}

} // namespace ust
