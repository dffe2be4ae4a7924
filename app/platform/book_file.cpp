#include "platform/book_file.h"

namespace lq {

std::string notAFileKey(BookFile::Kind kind) {
    switch (kind) {
    case BookFile::Kind::Folder:
        return "import-not_a_file-folder";
    case BookFile::Kind::Pipe:
        return "import-not_a_file-pipe";
    case BookFile::Kind::Device:
        return "import-not_a_file-device";
    case BookFile::Kind::Socket:
        return "import-not_a_file-socket";
    case BookFile::Kind::Other:
        return "import-not_a_file-other";
    case BookFile::Kind::Regular:
    case BookFile::Kind::Unopened:
        break;
    }
    return {};
}

} // namespace lq
