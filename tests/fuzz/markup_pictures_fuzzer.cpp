// Reads an input as a page that stands in a folder of its own in the library, and finds the files that it shows and
// whether the folder is the page's alone.

#include "fuzz/harness.h"
#include "local/html_pictures.h"
#include "support/folders.h"

#include <QDir>
#include <QFileInfo>

#include <cstdlib>
#include <set>

namespace fuzz {
namespace {

/// A library with one book's folder, which holds the page, pictures beside and below it, a name in Latin-1, a link
/// that leads out, and a picture outside the folder.
const test::TempFolder& library() {
    static const test::TempFolder folder;
    [[maybe_unused]] static const bool made = [] {
        for (const char* file : {"outside.png", "book/shore.png", "book/pictures/sea.png", "book/caf\xe9.png"})
            folder.write(file, "picture");
        std::filesystem::create_symlink(folder / "outside.png", folder / "book/link.png");
        return true;
    }();
    return folder;
}

} // namespace

std::vector<std::string> seeds() {
    return {
        "<html><body><img src='shore.png'/><IMG SRC=\"pictures/sea.png#top\"><svg><image xlink:href='Shore.PNG'/></svg>"
        "<object data=caf%E9.png></object></body></html>",
        "<img src='../outside.png'><img src='/etc/passwd'><img src='file:///etc/passwd'><img src='link.png'>"
        "<img src='http://127.0.0.1:9/shore.png'><img src='pictures/../shore.png?x=1&amp;y=2'><img src=''>",
        "<?xml version='1.0'?><dtbook><book><imggroup><img src='pictures/sea.png' "
        "alt='Sea'/></imggroup></book></dtbook>",
    };
}

void tryInput(std::string_view input) {
    const std::filesystem::path page = library() / "book/page.html";
    test::writeFile(page, input);
    const QString file = QFile::decodeName(page.c_str());
    const QDir folder = QFileInfo(file).absoluteDir();
    std::set<QString> seen;
    for (const QString& shown : bs::picturesOfHtmlFile(file)) {
        // Each once, as a path inside the folder to a file that is there.
        const QFileInfo found(folder, shown);
        const bool inside = found.canonicalFilePath().startsWith(folder.canonicalPath() + '/');
        if (!seen.insert(shown).second || QDir::isAbsolutePath(shown) || !found.isFile() || !inside)
            std::abort();
    }
    // The folder holds pictures that no input can show all of, as the link is never one.
    if (!bs::folderOfItsOwn(file, QFile::decodeName(library().path().c_str())).isEmpty())
        std::abort();
}

} // namespace fuzz
