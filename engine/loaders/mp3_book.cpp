#include "loaders/mp3_book.h"

#include "audio/mp3_decoder.h"
#include "foundation/filestream.h"
#include "foundation/log.h"
#include "foundation/paths.h"
#include "foundation/text.h"
#include "foundation/utf8.h"

#include <cmath>

namespace ust {
namespace {

constexpr char mp3MediaType[] = "audio/mpeg";
constexpr double clipSeconds = 5;
/// No recording is as long, though a damaged file may say so.
constexpr double longestFile = 1000 * 3600;

/// Stored positions count the clips, whose number goes by the whole seconds.
void addClips(Document& document, Seq& clips, const ManifestItem& file, double duration) {
    const int count = std::max(1, static_cast<int>(std::ceil(std::floor(duration) / clipSeconds)));
    for (int i = 0; i < count; ++i) {
        auto& clip = document.items.makeChild<Audio>(clips);
        clip.src = file.href;
        clip.clipBegin = i * clipSeconds;
        clip.clipEnd = i + 1 < count ? clip.clipBegin + clipSeconds : duration;
        clip.manifestItem = &file;
        document.syncIndex.set(file.href, clip.id(), clip);
    }
}

void addMp3FileSection(Document& document, const std::string& name, int number) {
    // A name is read as a link first, as some playlists write it, and then as it stands.
    std::string uri = name;
    auto duration = getMp3Duration(document.resourceManager.loadResource(uri, mp3MediaType));
    if (!duration && (uri = urlEncode(name)) != name)
        duration = getMp3Duration(document.resourceManager.loadResource(uri, mp3MediaType));
    if (!duration || *duration > longestFile) {
        if (!name.empty()) {
            ustLog(LogLevel::Warning, "addMp3FileSection", "Could not read %s as MP3", name.c_str());
            document.soundMissing = true;
        }
        return;
    }

    const ManifestItem* file = document.manifest.findByHref(name);
    if (!file) {
        file = &document.manifest.append(
            {.id = name, .href = name, .mediaType = mp3MediaType, .guid = document.resourceManager.makeUriGUID(uri)});
    }

    auto& group = document.items.makeChild<Par>(document.makeMainSeq(document.addSection(name)));
    auto& title = document.items.makeChild<Text>(group);
    auto& clips = document.items.makeChild<Seq>(group);
    addClips(document, clips, *file, *duration);
    title.content = std::to_string(number);
    title.element = "h1";
    title.srcFile = name;
    title.setSrcFragment(clips.id());
    document.syncIndex.set(name, title.id(), title);
    document.headings.emplace_back("", number == 1 ? Heading::Kind::Title : Heading::Kind::Normal, 1,
                                   name + '#' + title.id(), title.content);
}

/// A file that cannot be read still uses up its number.
DocumentPtr makeBook(const std::string& path, std::shared_ptr<ResourceLoader> archive,
                     const std::vector<std::string>& names) {
    auto document = std::make_shared<Document>(Format::Mp3);
    document->type = DocumentType::StructuredAudioOnly;
    document->resourceManager.setRelPath(getParentDirectory(path));
    document->resourceManager.documentLoader = std::move(archive);
    int number = 0;
    for (const std::string& name : names)
        addMp3FileSection(*document, name, ++number);

    if (document->sections.empty() || !document->verifySections())
        return nullptr;
    document->calcTotals();
    document->verifyPages();
    document->syncHeadingsList();
    document->syncPageList();
    return document;
}

} // namespace

DocumentPtr loadM3uDocument(const std::string& path) {
    const auto bytes = readWhole(std::make_shared<filestream>(path));
    if (!bytes)
        return nullptr;
    std::string_view playlist = *bytes;
    if (playlist.starts_with(utf8ByteOrderMark))
        playlist.remove_prefix(utf8ByteOrderMark.size());

    std::vector<std::string> names;
    for (std::string_view line : tokenize(playlist, "\n")) {
        if (line.ends_with('\r'))
            line.remove_suffix(1);
        if (!line.starts_with('#'))
            names.emplace_back(line);
    }
    return makeBook(path, nullptr, names);
}

DocumentPtr loadMp3ZipDocument(const std::string& path) {
    auto archive = std::make_shared<EpubResourceLoader>(std::make_shared<filestream>(path));
    std::vector<std::string> names = archive->archive().fileNames();
    std::erase_if(names, [](const std::string& name) { return !hasFileExtension(name, ".mp3"); });
    std::ranges::sort(names);
    return makeBook(path, std::move(archive), names);
}

} // namespace ust
