/// The engine's own copy of the host's start record, and the folders that follow from it. The engine owns it.
#pragma once

#include <bookshelf/engine.h>

#include <QString>

#include <optional>

namespace bs::dll {

/// In milliseconds.
struct Timeouts {
    static constexpr unsigned usual = 12000;

    unsigned search = usual;
    unsigned bookInfo = usual;
    unsigned login = usual;
};

struct Configuration {
    explicit Configuration(const InitParams& params);

    bool has(InitFlag flag) const { return (flags & flag) != 0; }

    /// The current user's version of one of the host's folders. Empty stays empty.
    QString userFolder(const QString& hostFolder) const;

    /// Hands the folders of a time without users to the first user who starts the engine.
    void adoptSingleUserFolders() const;

    /// Where a database is kept for the content in `contentFolder`.
    QString databasePath(const QString& contentFolder, const QString& name) const;

    unsigned flags;
    // The folders as the host gave them, made absolute.
    QString bookDir;
    QString downloadDir;
    QString tempDir;
    QString extraDir;
    QString magazineDir;
    QString pluginDir;
    QString userId;
    int languageCode;
    QByteArray versionText;
    QByteArray clientLabel;
    std::optional<QByteArray> implementationIds;
    QByteArray libraryListId = "reserved";
    Timeouts timeouts;
    bool debugStrings = false;
    /// In milliseconds; 0 leaves the network manager's own.
    unsigned slowAnswerWindow = 0;
};

/// Empty for null and for an empty text, which would otherwise stand for the working folder.
QString absoluteFolder(const char* folder);

/// A user id becomes part of file names.
bool isValidUserId(const QString& userId);

} // namespace bs::dll
