#include "api/configuration.h"

#include "api/conversion.h"

#include <QDir>

namespace bs::dll {

Configuration::Configuration(const InitParams& params)
    : flags(params.flags), bookDir(absoluteFolder(params.bookDir)), downloadDir(absoluteFolder(params.downloadDir)),
      tempDir(absoluteFolder(params.tempDir)), extraDir(absoluteFolder(params.extraDir)),
      magazineDir(absoluteFolder(params.magazineDir)), userId(params.userId), languageCode(params.languageCode),
      versionText(params.versionText), slowAnswerWindow(params.slowAnswerWindow) {
    if (params.implementationIds)
        implementationIds = params.implementationIds;
    if (has(Init_ClientLabel))
        clientLabel = params.clientLabel;
    if (has(Init_PluginDir))
        pluginDir = absoluteFolder(params.pluginDir);
    if (has(Init_LibraryListId) && params.libraryListId)
        libraryListId = params.libraryListId;
    if (has(Init_Timeouts)) {
        timeouts = {params.searchTimeout, params.bookInfoTimeout, params.loginTimeout};
        debugStrings = params.debugStrings;
    }
}

QString Configuration::userFolder(const QString& hostFolder) const {
    return hostFolder.isEmpty() || userId.isEmpty() ? hostFolder : hostFolder + '_' + userId;
}

void Configuration::adoptSingleUserFolders() const {
    for (const QString& folder : {tempDir, extraDir, downloadDir, magazineDir}) {
        // The books folder is every user's, so a folder that holds it must stay where it is.
        const bool holdsBookDir = (bookDir + '/').startsWith(folder + '/');
        if (!folder.isEmpty() && !holdsBookDir && !QFileInfo::exists(userFolder(folder)))
            QDir().rename(folder, userFolder(folder));
    }
}

QString Configuration::databasePath(const QString& contentFolder, const QString& name) const {
    return QDir(has(Init_DatabasesWithContent) ? contentFolder : bookDir).filePath(name);
}

QString absoluteFolder(const char* folder) {
    return folder && *folder ? QDir(hostPath(folder)).absolutePath() : QString();
}

bool isValidUserId(const QString& userId) {
    return !userId.contains('/') && !userId.contains('\\');
}

} // namespace bs::dll
