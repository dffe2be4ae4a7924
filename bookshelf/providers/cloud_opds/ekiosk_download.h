/// Fetches one issue from the e-kiosk service and stores it as a single HTML page.
#pragma once

#include "core/file_download.h"

#include <QXmlStreamReader>

namespace bs::ContentProvider::Implementations {

class EKioskSBVDownload : public FileDownload {
public:
    explicit EKioskSBVDownload(const QUrl& source) : FileDownload(source) {}

private:
    bool VerifyFinishedDownload() override;
};

/// Visits each start element, up to the end of the document or its first error.
void forEachElement(const QByteArray& xml, const std::function<void(QXmlStreamReader&)>& visit);

} // namespace bs::ContentProvider::Implementations
