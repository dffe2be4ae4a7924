/// What a DAISY Online service answers: a fault or a value.
#pragma once

#include "core/content.h"
#include "core/settings.h"
#include "providers/dodp/protocol/questions.h"

#include <QStringList>

namespace bs::dodp {

enum FaultKind : int {
    NoFault,
    InternalServerError,
    NoActiveSession,
    OperationNotSupported,
    InvalidOperation,
    InvalidParameter,
    OtherFault
};

struct Outcome {
    bool failed() const { return error != NoFault; }
    /// The service understood the request and turned it down; asking again would change nothing.
    bool refused() const {
        return error == OperationNotSupported || error == InvalidOperation || error == InvalidParameter;
    }

    FaultKind error = NoFault;
    QString errorText = {};
    /// This `OtherFault` is not the service's word: the reply was empty, malformed or a web page.
    bool unreadable = false;
};

template <class T>
struct DOResponse : Outcome {
    /// Keeps its default after a fault.
    T value{};
};

struct contentList {
    int totalItems = 0;
    int firstItem = 0;
    int lastItem = 0;
    QString id;
    /// Each has its label as title, and its content id as local id and as edition.
    QVector<Content::Book> items;
};

struct contentMetadata {
    QString title;
    QString identifier;
    QString publisher;
    QString format;
    QString date;
    QString source;
    QStringList type;
    QStringList subject;
    QStringList rights;
    QStringList relation;
    QStringList language;
    QStringList description;
    QStringList creator;
    QStringList coverage;
    QStringList contributor;
    QStringList narrator;
    QString size;
    QVector<Content::MetaNvp> meta;
    QString sampleId;
    QString category;
    bool requiresReturn = false;
};

struct resource {
    QString uri;
    QString mimeType;
    qint64 size = 0;
    /// The file's path within the book, percent-encoded.
    QString localURI;
    QString lastModifiedDate;
};

struct contentResources {
    QList<resource> resources;
    QString returnBy;
};

using Bool = DOResponse<bool>;
/// The group is never null.
using ServiceAttributes = DOResponse<QSharedPointer<qts::SettingsGroup>>;
using ContentList = DOResponse<contentList>;
using Metadata = DOResponse<contentMetadata>;
using ContentResources = DOResponse<contentResources>;
using Question = DOResponse<std::optional<question>>;

/// Null for a fault or a question of another kind.
template <class Kind>
const Kind* questionAs(const Question& answer) {
    return answer.value ? std::get_if<Kind>(&*answer.value) : nullptr;
}

} // namespace bs::dodp
