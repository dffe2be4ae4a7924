/// Desktop entries of the test's own, as a package or the reader would lay them out in the home folder, and the
/// programs that they start. For `*_desktop_test.cpp`.
#pragma once

#include <filesystem>
#include <string>

namespace test {

class DesktopEntries {
public:
    DesktopEntries();

    void add(const std::string& id, const std::string& name, const std::string& mimeType,
             const std::filesystem::path& program) const;
    /// A package's own entry, which starts this program in place of the one that it names.
    void install(const std::filesystem::path& entry, const std::filesystem::path& program) const;
    std::filesystem::path pathOf(const std::filesystem::path& entry) const { return entries_ / entry; }
    /// A package's definitions of file types, which the desktop then tells by their names and contents.
    void addMimeTypes(const std::filesystem::path& definitions) const;
    /// As an uninstalled package's entry goes.
    void remove(const std::string& id) const;
    void makeDefault(const std::string& id, const std::string& mimeType) const;
    /// The entry that this process is given for files of the type, or "". The desktop takes in a change to its files
    /// a while after it is written, one folder at a time: the entries may be known before the defaults that name them.
    static std::string defaultFor(const std::string& mimeType);

    /// A program that writes where it was asked to open into `opened()`.
    std::filesystem::path viewer() const;
    std::string opened() const;

private:
    /// The desktop finds entries by their types in this index, which installing a package brings up to date.
    void index() const;

    const std::filesystem::path home_;
    const std::filesystem::path entries_;
};

} // namespace test
