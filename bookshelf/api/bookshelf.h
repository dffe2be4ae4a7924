/// The engine's end of the interface: the only caller of the host's callback, and the context of all that is on its way
/// to the host. The engine owns it, on its thread.
#pragma once

#include "api/record_arena.h"
#include "local/async.h"

#include <bookshelf/records.h>

namespace bs::dll {

/// A message for the reader, before it becomes a record and after the host has answered.
struct Question {
    struct Option {
        QString name;
        QString value;
        bool selected = false;
        bool takesText = false;
    };

    MessageKind kind = Message_Information;
    std::optional<QString> title;
    std::optional<QString> text;
    QVector<Option> options;
    qint64 answer = 0;
};

class Bookshelf : public QObject {
public:
    explicit Bookshelf(Callback host) : host_(host) {}

    /// Calls the host at once. The host may then call the engine, so the caller's state must be in order.
    CbResult callback(CallbackType type, Handle handle = {});

    /// Calls the host from the event loop, unless it has released the handle by then.
    void postCallback(CallbackType type, Handle handle = {});

    /// The host hears nothing more.
    void detach() { host_ = nullptr; }

    /// Any thread may call this.
    void signalDebugString(const QString& text);

    /// Shows the message, and returns it with what the host has chosen and typed.
    Question ask(Question question);

    /// Registers a request. When it ends, `convert(arena, outcome)` makes its record and `announce(handle, outcome)`
    /// tells the host; neither runs once the handle is released. A null future gives no handle.
    template <class T, class Convert, std::invocable<Handle, const Outcome<T>&> Announce>
    Handle addRequest(HandleType type, const qts::FuturePtr<T>& future, Convert convert, Announce announce) {
        using Record = std::remove_pointer_t<std::invoke_result_t<Convert, RecordArena&, const Outcome<T>&>>;
        if (!future)
            return {};
        const Handle handle = handles().add(type, std::make_shared<Result<Record>>());
        whenEnded(future, this, [=](const Outcome<T>& outcome) {
            if (const auto result = handles().find<Result<Record>>(handle)) {
                result->record = convert(*result, outcome);
                result->timedOut = outcome.timedOut;
                if (!result->record)
                    result->failure = result->copyStringOrNull(outcome.failure);
                announce(handle, outcome);
            }
        });
        return handle;
    }

    /// The same for a request that always ends in one callback.
    template <class T, class Convert>
    Handle addRequest(HandleType type, const qts::FuturePtr<T>& future, Convert convert, CallbackType ready) {
        return addRequest(type, future, convert,
                          [this, ready](Handle handle, const Outcome<T>&) { callback(ready, handle); });
    }

    /// The same for a request without a record, whose result chooses the callback.
    template <class T, class Choose>
    Handle addOperation(HandleType type, const qts::FuturePtr<T>& future, Choose choose) {
        return addRequest(
            type, future, [](RecordArena&, const Outcome<T>&) -> void* { return nullptr; },
            [this, choose](Handle handle, const Outcome<T>& outcome) { callback(choose(outcome.result), handle); });
    }

private:
    Callback host_;
};

} // namespace bs::dll
