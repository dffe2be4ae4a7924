#include "narrated_book.h"

#include "foundation/memorystream.h"

#include <algorithm>

namespace test {

using namespace ust;

NarratedBook::NarratedBook() : files_(std::make_shared<std::map<std::string, std::string>>()) {
    document_->resourceManager.documentLoader = std::make_shared<ResourceLoaderFn>(
        [files = files_, loads = loads_](const std::string& name, const std::string&) {
            ++*loads;
            const auto file = files->find(name);
            return file == files->end() ? nullptr : std::make_shared<memorystream>(file->second);
        });
}

void NarratedBook::addFile(std::string bytes, const std::string& mediaType) {
    files_->emplace(std::to_string(document_->manifest.size()), std::move(bytes));
    addMissingFile(mediaType);
}

void NarratedBook::addMissingFile(const std::string& mediaType) {
    const std::string name = std::to_string(document_->manifest.size());
    file_ = &document_->manifest.append(
        {.id = name, .href = name, .mediaType = mediaType, .guid = document_->resourceManager.makeUriGUID(name)});
    document_->makeMainSeq(document_->addSection(name));
}

void NarratedBook::addTones(const std::vector<Tone>& tones, const Mp3Format& format) {
    addFile(mp3Of(tones, format));
    double begin = 0;
    for (const Tone& tone : tones)
        begin = addClip(begin, begin + tone.seconds).clipEnd;
}

Audio& NarratedBook::addClip(double begin, double end) {
    auto& group = document_->items.makeChild<Par>(*document_->sections.back().mainSeq);
    document_->items.makeChild<Text>(group).content = "Phrase " + std::to_string(clips.size());
    auto& clip = document_->items.makeChild<Audio>(group);
    clip.src = file_->href;
    clip.manifestItem = file_;
    clip.clipBegin = begin;
    clip.clipEnd = end;
    clips.push_back(&clip);
    return clip;
}

DocumentPtr NarratedBook::finish() {
    document_->calcTotals();
    return document_;
}

int NarratedBook::numberOf(const SyncItem* clip) const {
    const auto found = std::find(clips.begin(), clips.end(), clip);
    return found == clips.end() ? -1 : static_cast<int>(found - clips.begin());
}

} // namespace test
