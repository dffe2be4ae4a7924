/// Builds a narrated book in memory: one group of a text and a clip for each phrase.
#pragma once

#include "document/document.h"
#include "support/sound.h"

#include <cstdint>
#include <map>
#include <memory>

namespace test {

class NarratedBook {
public:
    NarratedBook();

    /// Starts a section whose clips lie in a new file.
    void addFile(std::string bytes, const std::string& mediaType = "audio/mpeg");
    /// The same for a file that the book lists but does not hold.
    void addMissingFile(const std::string& mediaType = "audio/mpeg");
    /// The same for a file whose reads fail past its first `cut` bytes the first time that it is loaded, as a server's
    /// that stalls and times out, and that reads whole after that.
    void addFileThatStopsComing(std::string bytes, std::int64_t cut);
    /// The same with a clip for each tone.
    void addTones(const std::vector<Tone>& tones, const Mp3Format& format = {});
    ust::Audio& addClip(double begin, double end);

    /// Call it once, when all is added.
    ust::DocumentPtr finish();

    ust::Par& groupOf(std::size_t clip) const { return *clips[clip]->findParentOfType<ust::Par>(); }
    /// -1 for any other item.
    int numberOf(const ust::SyncItem* clip) const;

    /// How often the engine has asked for a file, held or not.
    int loads() const { return *loads_; }
    std::size_t fileCount() const { return document_->manifest.size(); }

    std::vector<ust::Audio*> clips;

private:
    ust::DocumentPtr document_ = std::make_shared<ust::Document>();
    std::shared_ptr<std::map<std::string, std::string>> files_;
    /// The files that stop coming, by name, with their cut; each is taken out as it is loaded.
    std::shared_ptr<std::map<std::string, std::int64_t>> cuts_ =
        std::make_shared<std::map<std::string, std::int64_t>>();
    std::shared_ptr<int> loads_ = std::make_shared<int>(0);
    const ust::ManifestItem* file_ = nullptr;
};

} // namespace test
