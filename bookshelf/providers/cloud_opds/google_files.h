/// What the Drive and Classroom providers both know about files on Google Drive.
#pragma once

#include "core/content.h"
#include "core/file_download.h"

namespace bs::ContentProvider::Implementations {

/// The address of a file's resource, followed by `query`; empty when the deployment names no Drive address.
QString driveFileAddress(const QString& fileId, const QString& query = {});

/// The address of a listing's next part; empty when the reply names none.
QString nextPartAddress(const QJsonObject& reply, const QString& firstAddress);

/// The type that a file has once it is on this device.
QString localMimeType(const QString& driveType);

/// Takes the author from a file resource's owners.
void applyOwners(Content::Book& book, const QJsonObject& resource);

/// Gives the book the location, type and name of a file resource. False when the reader cannot open that type.
bool applyDriveFile(Content::Book& book, const QJsonObject& resource);

/// Fetches the file at `fileAddress`, or exports it when it is one of Google's own documents.
FileDownload* createGoogleDownload(const Content::Book& book, const QString& fileAddress, const QString& token,
                                   const QString& folder);

} // namespace bs::ContentProvider::Implementations
