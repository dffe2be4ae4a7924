#include "platform/http_download.h"

#include <libsoup/soup.h>

#include <memory>

namespace lq {
namespace {

template <typename Object>
auto owned(Object* object) {
    return std::unique_ptr<Object, void (*)(void*)>(object, g_object_unref);
}

} // namespace

bool downloadHttp(const HttpRequest& request, std::stop_token stop, const BodyConsumer& consume) {
    constexpr unsigned timeoutSeconds = 60;
    constexpr std::size_t pieceSize = 64 * 1024;

    const auto session = owned(
        soup_session_new_with_options("timeout", timeoutSeconds, "user-agent", "Lumenquill/" LQ_VERSION, nullptr));
    const auto message = owned(soup_message_new(request.method.c_str(), request.url.c_str()));
    if (!message)
        return false;
    for (const auto& [name, value] : request.headers)
        soup_message_headers_append(soup_message_get_request_headers(message.get()), name.c_str(), value.c_str());
    soup_message_add_flags(message.get(), SOUP_MESSAGE_NO_REDIRECT);

    const auto cancellable = owned(g_cancellable_new());
    const std::stop_callback cancel(stop, [&cancellable] { g_cancellable_cancel(cancellable.get()); });
    const auto body = owned(soup_session_send(session.get(), message.get(), cancellable.get(), nullptr));
    if (!body || !SOUP_STATUS_IS_SUCCESSFUL(soup_message_get_status(message.get())))
        return false;

    const auto expected = soup_message_headers_get_content_length(soup_message_get_response_headers(message.get()));
    std::string piece(pieceSize, '\0');
    while (true) {
        const gssize count = g_input_stream_read(body.get(), piece.data(), piece.size(), cancellable.get(), nullptr);
        if (count <= 0)
            return count == 0;
        if (!consume(std::string_view(piece.data(), count), expected))
            return false;
    }
}

} // namespace lq
