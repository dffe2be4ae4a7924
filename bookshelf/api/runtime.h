/// The process's one running engine, and the ways into it from the flat functions.
#pragma once

#include "api/engine.h"

#include <shared_mutex>

namespace bs::dll {

/// Runs the engine on the calling thread until it is shut down. -1 when one runs already.
int runEngine(const InitParams& params);

/// Any thread may call these. An action that is accepted runs on the engine's thread, in order, before the shutdown.
bool postToEngine(std::function<void()> action);
void requestShutdown();
/// A report that comes before the engine runs holds for its start.
void reportOnlineStatus(bool online);

/// Keeps the running engine, if there is one, from being destroyed while a flat function uses it.
class EngineUse {
public:
    /// In debug mode the function's name is sent to the host, unless it is null.
    explicit EngineUse(const char* function);

    Engine* get() const { return engine_; }

private:
    std::shared_lock<std::shared_mutex> lock_;
    Engine* engine_;
};

/// The body of a flat function. Without an engine, and after an exception, the answer is false, null or no handle.
template <class Body>
auto withEngine(const char* function, Body body) -> std::invoke_result_t<Body, Engine&> {
    try {
        const EngineUse use(function);
        if (use.get())
            return body(*use.get());
    } catch (const std::exception& error) {
        qWarning("The bookshelf engine gave up a call: %s", error.what());
    }
    return std::invoke_result_t<Body, Engine&>();
}

/// The body of a flat function that reads the record behind a handle of one of the given types.
template <class Record>
Record* readResult(const char* function, Handle handle, std::initializer_list<HandleType> types) {
    return withEngine(function, [&](Engine&) {
        return std::ranges::count(types, handle.type) > 0 ? recordOf<Record>(handle) : nullptr;
    });
}

} // namespace bs::dll
