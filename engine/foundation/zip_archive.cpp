#include "foundation/zip_archive.h"

#include "foundation/load_error.h"
#include "foundation/log.h"
#include "foundation/paths.h"
#include "foundation/text.h"
#include "foundation/zip_layout.h"

#include <mutex>
#include <unordered_map>
#include <zip.h>

namespace ust {

class ZipDirectory {
public:
    explicit ZipDirectory(StreamPtr stream) : source(std::move(stream)) { zip_error_init(&sourceError_); }

    ~ZipDirectory() {
        if (archive)
            zip_discard(archive);
        zip_error_fini(&sourceError_);
    }

    bool open() {
        zip_source_t* zipSource = zip_source_function_create(onSourceCommand, this, nullptr);
        if (!zipSource) {
            ustLog(LogLevel::Error, "open", "Failed to load zip source");
            return false;
        }
        archive = zip_open_from_source(zipSource, ZIP_RDONLY, nullptr);
        if (!archive) {
            zip_source_free(zipSource);
            ustLog(LogLevel::Error, "open", "Failed to load zip archive");
            return false;
        }
        if (const auto overlapping = findOverlappingEntries(*source)) {
            ustLog(LogLevel::Error, "open", "Damaged zip archive: the entries %s and %s share their data",
                   overlapping->first.c_str(), overlapping->second.c_str());
            return false;
        }
        for (zip_int64_t index = 0, count = zip_get_num_entries(archive, 0); index < count; ++index) {
            const char* name = zip_get_name(archive, index, 0);
            names.emplace_back(name ? name : "");
        }
        return true;
    }

    /// The exact name; else, ignoring case, a whole name; else the end of one after a "/".
    std::optional<zip_uint64_t> locate(const std::string& name) {
        if (name.empty())
            return std::nullopt;
        if (const zip_int64_t exact = zip_name_locate(archive, name.c_str(), 0); exact >= 0)
            return exact;
        if (looseNames_.empty())
            indexLooseNames();
        const auto found = looseNames_.find(toLower(name));
        return found == looseNames_.end() ? std::nullopt : std::optional(found->second);
    }

    const StreamPtr source;
    /// Guards every call into the library, which keeps one position in the source for all entries.
    std::mutex mutex;
    zip_t* archive = nullptr;
    std::vector<std::string> names;

private:
    void indexLooseNames() {
        // A name of nothing but slashes would otherwise cost the square of its length.
        constexpr int deepestEnding = 16;
        for (std::size_t index = 0; index < names.size(); ++index)
            looseNames_.try_emplace(toLower(names[index]), index);
        for (std::size_t index = 0; index < names.size(); ++index) {
            const std::string name = toLower(names[index]);
            std::size_t slash = name.rfind('/');
            for (int depth = 0; depth < deepestEnding && slash != std::string::npos; ++depth) {
                looseNames_.try_emplace(name.substr(slash + 1), index);
                slash = slash == 0 ? std::string::npos : name.rfind('/', slash - 1);
            }
        }
    }

    static zip_int64_t onSourceCommand(void* self, void* data, zip_uint64_t length, zip_source_cmd_t command) {
        return static_cast<ZipDirectory*>(self)->run(command, data, length);
    }

    zip_int64_t run(zip_source_cmd_t command, void* data, zip_uint64_t length) {
        switch (command) {
        case ZIP_SOURCE_OPEN:
            return source->ensureOpen() && source->seek(0) ? 0 : fail(ZIP_ER_OPEN);
        case ZIP_SOURCE_READ: {
            const std::int64_t count = source->readFully(data, length);
            return source->failed() ? fail(ZIP_ER_READ) : count;
        }
        case ZIP_SOURCE_STAT: {
            auto* status = static_cast<zip_stat_t*>(data);
            status->size = source->len();
            status->valid |= ZIP_STAT_SIZE;
            return sizeof *status;
        }
        case ZIP_SOURCE_SEEK: {
            // Always from the start, since streams disagree on what an offset from the end means.
            const zip_int64_t target =
                zip_source_seek_compute_offset(source->tell(), source->len(), data, length, &sourceError_);
            return target >= 0 && source->seek(target) ? 0 : fail(ZIP_ER_SEEK);
        }
        case ZIP_SOURCE_TELL:
            return source->tell();
        case ZIP_SOURCE_ERROR:
            return zip_error_to_data(&sourceError_, data, length);
        case ZIP_SOURCE_SUPPORTS:
            return ZIP_SOURCE_SUPPORTS_SEEKABLE;
        case ZIP_SOURCE_CLOSE:
        case ZIP_SOURCE_FREE:
            return 0;
        default:
            return fail(ZIP_ER_OPNOTSUPP);
        }
    }

    zip_int64_t fail(int error) {
        zip_error_set(&sourceError_, error, 0);
        return -1;
    }

    zip_error_t sourceError_;
    std::unordered_map<std::string, zip_uint64_t> looseNames_;
};

bool ZipArchive::open() {
    if (!directory_ && source_ && source_->ensureOpen()) {
        if (auto directory = std::make_shared<ZipDirectory>(source_); directory->open())
            directory_ = std::move(directory);
    }
    return isOpen();
}

bool ZipArchive::isDamaged() {
    constexpr std::string_view signature = "PK\x03\x04";
    char start[signature.size()] = {};
    return !isOpen() && source_ && source_->ensureOpen() && source_->seek(0) &&
           source_->read(start, std::ssize(start)) == std::ssize(start) &&
           std::string_view(start, sizeof start) == signature;
}

StreamPtr ZipArchive::openEntry(std::string_view name) const {
    std::string path = translatePath(name);
    if (path.starts_with("./"))
        path.erase(0, 1);
    if (path.starts_with('/'))
        path.erase(0, 1);
    return std::make_shared<zipStream>(directory_, std::move(path));
}

StreamPtr ZipArchive::openEntryAt(std::size_t index) const {
    return std::make_shared<zipStream>(directory_, index < fileNames().size() ? fileNames()[index] : std::string());
}

const std::vector<std::string>& ZipArchive::fileNames() const {
    static const std::vector<std::string> none;
    return directory_ ? directory_->names : none;
}

const std::vector<std::string>& ZipArchive::getFileList() {
    open();
    return fileNames();
}

namespace {

/// Whether an entry is packed as every zipped book may be: stored or deflated, the only methods that EPUB, Word and
/// DAISY archives allow. Any other may unpack to any size from a few bytes, as bzip2 does, so it is not unpacked.
bool isPackedAsBooksAre(const zip_stat_t& status) {
    return (status.valid & ZIP_STAT_COMP_METHOD) &&
           (status.comp_method == ZIP_CM_STORE || status.comp_method == ZIP_CM_DEFLATE);
}

/// Whether an entry says that it holds more than its packed bytes can: deflate packs at most 1032 bytes into one, and a
/// stored entry is its own size. Room is made for the size that an entry says, so it is bounded by the file.
bool saysMoreThanItCanHold(const zip_stat_t& status) {
    constexpr zip_uint64_t mostDeflated = 1032;
    constexpr zip_uint64_t sizes = ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE;
    if ((status.valid & sizes) != sizes)
        return false;
    if (status.comp_method == ZIP_CM_STORE)
        return status.size > status.comp_size;
    return status.size / mostDeflated > status.comp_size;
}

} // namespace

bool zipStream::open() {
    close();
    if (!directory_)
        return false;
    const std::lock_guard lock(directory_->mutex);
    const auto index = directory_->locate(name_);
    zip_stat_t status;
    if (!index || zip_stat_index(directory_->archive, *index, 0, &status) != 0)
        return false;
    if ((status.valid & ZIP_STAT_ENCRYPTION_METHOD) && status.encryption_method != ZIP_EM_NONE) {
        ustLog(LogLevel::Error, "open", "Enciphered zip entry: %s", name_.c_str());
        setLoadError(LoadError::Locked);
        return false;
    }
    if (!isPackedAsBooksAre(status)) {
        ustLog(LogLevel::Error, "open", "Damaged zip entry, packed by a method that no book may use: %s",
               name_.c_str());
        setLoadError(LoadError::Damaged);
        return false;
    }
    if (saysMoreThanItCanHold(status)) {
        ustLog(LogLevel::Error, "open", "Damaged zip entry, larger than its packed data can hold: %s", name_.c_str());
        setLoadError(LoadError::Damaged);
        return false;
    }
    file_ = zip_fopen_index(directory_->archive, *index, 0);
    if (file_) {
        size_ = std::min<zip_uint64_t>(status.size, INT64_MAX);
        isStored_ = status.comp_method == ZIP_CM_STORE;
    }
    return isOpen();
}

void zipStream::close() {
    if (file_) {
        const std::lock_guard lock(directory_->mutex);
        zip_fclose(file_);
    }
    file_ = nullptr;
    size_ = position_ = 0;
    failed_ = false;
}

std::int64_t zipStream::read(void* buffer, std::int64_t length) {
    // The library drops all that it inflated in a call that meets damaged data, so a compressed entry is read in
    // pieces: what came before the damage is delivered, and only the piece that holds it is lost.
    constexpr std::int64_t inflatedPiece = 1024;
    if (!file_ || failed_ || length <= 0)
        return 0;
    const std::int64_t piece = isStored_ ? length : inflatedPiece;
    const std::lock_guard lock(directory_->mutex);
    std::int64_t total = 0;
    while (total < length) {
        // The library would inflate past the size that the archive states, to any size: the entry ends there.
        if (position_ == size_) {
            char more;
            if (const zip_int64_t count = zip_fread(file_, &more, 1); count > 0)
                fail("Damaged zip entry, longer than its archive says", LoadError::Damaged);
            else if (count < 0)
                fail("Damaged zip entry");
            break;
        }
        const std::int64_t count =
            zip_fread(file_, static_cast<char*>(buffer) + total, std::min({piece, length - total, size_ - position_}));
        if (count < 0 || count == 0) {
            fail("Damaged zip entry");
            break;
        }
        position_ += count;
        total += count;
    }
    return total;
}

void zipStream::fail(const char* what, LoadError error) {
    ustLog(LogLevel::Error, "read", "%s: %s", what, name_.c_str());
    failed_ = true;
    if (error != LoadError::None)
        setLoadError(error);
}

bool zipStream::isRemote() const {
    return directory_ && directory_->source->isRemote();
}

bool zipStream::jumpTo(std::int64_t position) {
    // The library stays at the end once a read has met it, so the entry is opened afresh.
    if (!file_ || !isStored_ || !open())
        return false;
    const std::lock_guard lock(directory_->mutex);
    failed_ = zip_fseek(file_, position, SEEK_SET) != 0;
    if (!failed_)
        position_ = position;
    return !failed_;
}

} // namespace ust
