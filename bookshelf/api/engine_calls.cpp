#include "api/runtime.h"
#include "core/deployment.h"
#include "core/network_manager.h"

#include <bookshelf/engine.h>

#include <QCoreApplication>

using namespace bs::dll;

void bs_setDeploymentValue(const char* name, const char* value) {
    bs::Deployment::setValue(name, value);
}

int bs_initialize(const InitParams* params) {
    if (!params || !params->callback || !params->bookDir || !*params->bookDir || !isValidUserId(params->userId))
        return -1;
    return runEngine(*params);
}

bool bs_runOnEngineThread(void (*function)(void*), void* context) {
    return function && postToEngine([function, context] { function(context); });
}

void bs_shutdown() {
    requestShutdown();
}

int bs_pumpMessages() {
    withEngine(nullptr, [](Engine&) {
        QCoreApplication::processEvents();
        // Only the event loop itself would do this, and a host that pumps never returns to it.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    });
    return 0;
}

void bs_getVersion(Version* version) {
    if (version)
        *version = engineVersionNumbers();
}

void bs_setUserId(const char* userId) {
    withEngine(__func__, [&](Engine& engine) {
        if (userId)
            engine.setUserId(userId);
    });
}

bool bs_changeDownloadDir(const char* folder) {
    return withEngine(__func__, [&](Engine& engine) { return engine.changeDownloadDir(absoluteFolder(folder)); });
}

bool bs_changeMagazineDir(const char* folder) {
    return withEngine(__func__, [&](Engine& engine) { return engine.changeMagazineDir(absoluteFolder(folder)); });
}

void bs_reboot() {
    withEngine(__func__, [](Engine&) { bs::NetworkManager::instance()->reboot(); });
}

void bs_setOnlineStatus(bool online) {
    const EngineUse use(__func__);
    reportOnlineStatus(online);
}

void bs_setTimeouts(unsigned searchTimeout, unsigned bookInfoTimeout, unsigned loginTimeout) {
    withEngine(nullptr, [&](Engine& engine) {
        if (engine.configuration.has(Init_Timeouts))
            engine.configuration.timeouts = {searchTimeout, bookInfoTimeout, loginTimeout};
    });
}

void bs_closeDatabases() {
    withEngine(nullptr, [](Engine& engine) {
        engine.library.saveDatabase();
        if (engine.subscriptions())
            engine.subscriptions()->manager().database().close();
    });
}

bool bs_releaseHandle(Handle handle) {
    // Naming this call for a debug string would give the host one more to release, without end.
    withEngine(handle.type == HandleType::DebugString ? nullptr : __func__,
               [&](Engine&) { handles().release(handle); });
    return true;
}

void bs_enumHandles(bool includeReleased) {
    withEngine(__func__, [&](Engine& engine) {
        for (const Handle handle : handles().list(includeReleased))
            engine.bookshelf.callback(CallbackType::EnumHandle, handle);
    });
}

Message* bs_getMessage(Handle handle) {
    return readResult<Message>(__func__, handle, {HandleType::Message});
}

const char* bs_getMessageText(Handle handle) {
    return readResult<char>(nullptr, handle, {HandleType::DebugString});
}
