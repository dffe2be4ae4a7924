/// The engine's one network access manager, which asks the web alone: a request for an address of any other scheme,
/// such as a "file:" address that a service's answer gave, ends at once in an error and opens nothing. Every other
/// request is answered through a `BoundedReply`, which bounds the answer and follows its redirects. Owned by the
/// network manager; for the bookshelf thread.
#pragma once

#include <QNetworkAccessManager>

namespace bs {

class WebAccessManager : public QNetworkAccessManager {
public:
    using QNetworkAccessManager::QNetworkAccessManager;

    /// What a refused request's reply says.
    static constexpr char notOnTheWeb[] = "The address is not on the web (http or https), so it was not opened.";

protected:
    QNetworkReply* createRequest(Operation operation, const QNetworkRequest& request, QIODevice* body) override;
};

} // namespace bs
