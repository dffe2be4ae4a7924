#include "narrated_book.h"

#include "foundation/memorystream.h"

#include <algorithm>

namespace test {

using namespace ust;

namespace {

/// Bytes whose reads fail past a point, as the host's do when the server stops sending.
class CutStream : public memorystream {
public:
    CutStream(std::string bytes, std::int64_t cut) : memorystream(std::move(bytes)), cut_(cut) {}

    std::int64_t read(void* buffer, std::int64_t length) override {
        const std::int64_t left = std::max<std::int64_t>(cut_ - tell(), 0);
        failed_ = failed_ || length > left;
        return memorystream::read(buffer, std::min(length, left));
    }
    bool failed() const override { return failed_; }

private:
    std::int64_t cut_;
    bool failed_ = false;
};

} // namespace

NarratedBook::NarratedBook() : files_(std::make_shared<std::map<std::string, std::string>>()) {
    document_->resourceManager.documentLoader = std::make_shared<ResourceLoaderFn>(
        [files = files_, cuts = cuts_, loads = loads_](const std::string& name, const std::string&) -> StreamPtr {
            ++*loads;
            const auto file = files->find(name);
            if (file == files->end())
                return nullptr;
            if (const auto cut = cuts->extract(name))
                return std::make_shared<CutStream>(file->second, cut.mapped());
            return std::make_shared<memorystream>(file->second);
        });
}

void NarratedBook::addFileThatStopsComing(std::string bytes, std::int64_t cut) {
    cuts_->emplace(std::to_string(document_->manifest.size()), cut);
    addFile(std::move(bytes));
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
