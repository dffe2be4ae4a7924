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

/// Visits each start element, up to the end of the document or its first error. The text is read in the encoding that
/// its mark, the charset of `contentType` (the answer's Content-Type) or its declaration names.
void forEachElement(const QByteArray& xml, const std::function<void(QXmlStreamReader&)>& visit,
                    const QByteArray& contentType = {});

} // namespace bs::ContentProvider::Implementations
