#include "api/runtime.h"

#include "core/file_name_codec.h"
#include "core/network_manager.h"

#include <QCoreApplication>

#include <cstdlib>
#include <deque>

namespace bs::dll {
namespace {

/// Lets what the shutdown has set going come to rest before the event loop goes.
constexpr std::chrono::milliseconds quitDelay{500};

/// GLib's main context is the host's. This is set as the library loads, because changing the environment is not safe
/// once other threads run.
[[gnu::constructor]] void keepQtOffGlib() {
    setenv("QT_NO_GLIB", "1", 1);
}

struct Runtime {
    /// Guards all but `engine`.
    std::mutex mutex;
    bool started = false;
    bool stopRequested = false;
    bool online = false;
    /// Set while the engine's event loop takes events.
    QObject* loopContext = nullptr;
    bool acceptsActions = false;
    std::deque<std::function<void()>> actions;

    std::shared_mutex engineMutex;
    Engine* engine = nullptr;
};

Runtime& runtime() {
    // Never destroyed: a host may exit while the engine's thread still runs.
    static auto* const instance = new Runtime;
    return *instance;
}

template <class Change>
auto locked(Change change) {
    const std::lock_guard lock(runtime().mutex);
    return change(runtime());
}

void publish(Engine* engine) {
    const std::unique_lock lock(runtime().engineMutex);
    runtime().engine = engine;
}

bool runNextAction() {
    const auto action = locked([](Runtime& state) {
        std::function<void()> next;
        if (!state.actions.empty()) {
            next = std::move(state.actions.front());
            state.actions.pop_front();
        }
        return next;
    });
    if (action)
        action();
    return action != nullptr;
}

void onInitComplete(Engine& engine) {
    locked([](Runtime& state) { state.acceptsActions = !state.stopRequested; });
    if (engine.bookshelf.callback(CallbackType::InitComplete) != 0)
        requestShutdown();
}

/// The engine is only taken down here, outside its event loop, so never under the feet of a callback.
int runUntilShutdown(const InitParams& params, Configuration configuration) {
    Engine engine(std::move(configuration), params.callback);
    // Queued, because a host may stay inside this callback, and the network manager must not stay with it.
    QObject::connect(
        NetworkManager::instance(), &NetworkManager::initComplete, &engine.bookshelf, [&] { onInitComplete(engine); },
        Qt::QueuedConnection);
    publish(&engine);
    const bool stopRequested = locked([&](Runtime& state) {
        state.loopContext = &engine.bookshelf;
        NetworkManager::instance()->configuration.online = state.online;
        return state.stopRequested;
    });
    NetworkManager::requestUpdate();

    const int exitCode = stopRequested ? 0 : QCoreApplication::exec();

    locked([](Runtime& state) {
        state.acceptsActions = false;
        state.loopContext = nullptr;
    });
    while (runNextAction()) {
    }
    publish(nullptr);
    return exitCode;
}

} // namespace

int runEngine(const InitParams& params) {
    if (locked([](Runtime& state) { return std::exchange(state.started, true); }))
        return -1;
    const auto markStopped =
        qScopeGuard([] { locked([](Runtime& state) { state.started = state.stopRequested = false; }); });

    int argumentCount = 0;
    QCoreApplication application(argumentCount, nullptr);
    // The host's paths are bytes, UTF-8 where they are text, whatever the locale.
    qts::useFileNameCodec();
    Configuration configuration(params);
    if (!configuration.pluginDir.isEmpty()) {
        QCoreApplication::addLibraryPath(configuration.pluginDir);
        qputenv("QT_PLUGIN_PATH", configuration.pluginDir.toUtf8());
    }

    const int exitCode = runUntilShutdown(params, std::move(configuration));
    QTimer::singleShot(quitDelay, &application, &QCoreApplication::quit);
    QCoreApplication::exec();
    return exitCode;
}

bool postToEngine(std::function<void()> action) {
    return locked([&](Runtime& state) {
        if (!state.acceptsActions)
            return false;
        state.actions.push_back(std::move(action));
        post(state.loopContext, runNextAction);
        return true;
    });
}

void requestShutdown() {
    locked([](Runtime& state) {
        state.stopRequested = state.started;
        state.acceptsActions = false;
        if (state.loopContext)
            post(state.loopContext, &QCoreApplication::quit);
    });
}

void reportOnlineStatus(bool online) {
    const bool isEngineThread = locked([&](Runtime& state) {
        state.online = online;
        if (!state.loopContext)
            return false;
        if (state.loopContext->thread() == QThread::currentThread())
            return true;
        post(state.loopContext, [online] { NetworkManager::reportOnline(online); });
        return false;
    });
    if (isEngineThread)
        NetworkManager::reportOnline(online);
}

EngineUse::EngineUse(const char* function) : lock_(runtime().engineMutex), engine_(runtime().engine) {
    if (engine_ && function && engine_->configuration.debugStrings)
        engine_->bookshelf.signalDebugString(function);
}

} // namespace bs::dll
