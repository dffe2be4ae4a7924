/// One configured library service, as the provider list describes it. The manager, the service's implementation and
/// the interface share it on the bookshelf thread.
#pragma once

#include "core/category.h"

#include <QObject>
#include <QSharedPointer>

namespace bs::ContentProvider {

class ContentProvider : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString name MEMBER name CONSTANT)
    Q_PROPERTY(QString implementationId MEMBER implementationId CONSTANT)
    Q_PROPERTY(QString contentProviderId MEMBER contentProviderId CONSTANT)

public:
    QString name;
    /// Selects the implementation class in the registry.
    QString implementationId;
    QString type;
    QString url;
    /// The key of every request.
    QString contentProviderId;
    QString description;
    bool defaultEnabled = false;
    int regionCode = 0;
    /// The root's render info carries the provider's settings.
    Category categories;
};

using ContentProviderPtr = QSharedPointer<ContentProvider>;

} // namespace bs::ContentProvider
