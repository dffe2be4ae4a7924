/// Starting, steering and stopping the engine. See bookshelf.h for the rules that all functions share.
#pragma once

#include <bookshelf/records.h>

namespace bs::dll {

struct Version {
    unsigned major = 0;
    unsigned minor = 0;
    unsigned patch = 0;
    unsigned build = 0;
};

enum InitFlag : unsigned {
    Init_DynamicMenus = 0x001,          ///< List the providers that have dynamic menus.
    Init_FirstOptionalProvider = 0x002, ///< List the provider 89b95e5b-a7ef-481e-924b-db9735cc2676.
    Init_Magazines = 0x004,             ///< Keep subscriptions, list magazine providers and give each provider's kind.
    Init_OpticalDrives = 0x008,
    Init_DatabasesWithContent = 0x010, ///< Keep the databases in the download and magazine folders, not in `bookDir`.
    Init_ClientLabel = 0x020,
    Init_SecondOptionalProvider = 0x040, ///< List the provider 902a4a06-d4b3-468e-8800-755df6458e59.
    Init_OrganisationMembers = 0x080,    ///< Ask which member a download or an assignment is for.
    Init_Timeouts = 0x100,               ///< Read the time-outs and `debugStrings`. Without it each time-out is 12 s.
    Init_PluginDir = 0x200,
    Init_FirstNlsImplementation = 0x400,
    Init_LibraryListId = 0x800,
};

/// With a `userId`, every folder but `bookDir` gets "_" and that id added to its name. Null or empty folders are
/// skipped.
struct InitParams {
    Version version;                   ///< Not read.
    const char* bookDir = nullptr;     ///< Settings, the provider cache, "proxy.xml" and bookmarks.
    const char* downloadDir = nullptr; ///< The local library.
    const char* tempDir = nullptr;     ///< Emptied at start.
    const char* extraDir = nullptr;
    Callback callback = nullptr;
    int languageCode = 44; ///< The reader's country, as its telephone code.
    const char* versionText = nullptr;
    const char* implementationIds =
        nullptr;        ///< The providers' implementations to enable, between commas; null for all.
    unsigned flags = 0; ///< InitFlag bits.
    const char* magazineDir = nullptr;
    const char* clientLabel = nullptr;
    unsigned searchTimeout = 0; ///< Milliseconds, like the next two.
    unsigned bookInfoTimeout = 0;
    unsigned loginTimeout = 0;
    bool debugStrings = false;
    const char* pluginDir = nullptr;
    const char* libraryListId = nullptr;
    const char* userId = nullptr;
    /// Milliseconds that an answer may come slower than 1 KiB a second, and half of what its head may take, before it
    /// counts as none; 0 leaves 30 s.
    unsigned slowAnswerWindow = 0;
};

} // namespace bs::dll

extern "C" {

/// Sets a value that differs between deployments, such as a service's address; docs/configuration.md lists the names.
/// Call it before bs_initialize, from any thread.
void bs_setDeploymentValue(const char* name, const char* value);

/// Makes the calling thread the engine's and runs the engine there, returning once it has shut down. It raises
/// InitComplete when it is usable. The record is copied. -1 when the engine already runs, or when the record has no
/// callback, no `bookDir`, or a user id that holds a path separator.
int bs_initialize(const bs::dll::InitParams* params);

/// From any thread: has the engine's thread call `function(context)`, after all that was posted before. False, and no
/// call, before InitComplete is raised and once the shutdown has begun; after true the call is always made.
bool bs_runOnEngineThread(void (*function)(void* context), void* context);

/// From any thread: saves everything, releases every handle and makes bs_initialize return. A host that stays inside
/// InitComplete answers that callback instead.
void bs_shutdown(void);

/// Handles the engine's pending events once, for a host that stays inside a callback. Always 0.
int bs_pumpMessages(void);

/// From any thread.
void bs_getVersion(bs::dll::Version* version);

/// Switches to another user's settings and folders, aborting what is being downloaded, and raises ProvidersLoaded. A
/// null id, the current id and one that holds a path separator are ignored.
void bs_setUserId(const char* userId);

/// Opens the library in another folder. False while a book is being downloaded.
bool bs_changeDownloadDir(const char* folder);

/// Opens the subscriptions in another folder. False while they are being updated or an issue is being downloaded.
bool bs_changeMagazineDir(const char* folder);

/// Restarts the provider services: ProvidersRestarted, then ProvidersLoaded or ProvidersFailed.
void bs_reboot(void);

/// From any thread, also before bs_initialize: tells the engine whether the network can be reached. It is offline until
/// told.
void bs_setOnlineStatus(bool online);

/// Replaces the start record's time-outs for provider services created from now on. Needs Init_Timeouts.
void bs_setTimeouts(unsigned searchTimeout, unsigned bookInfoTimeout, unsigned loginTimeout);

/// Saves and closes the book and subscription databases.
void bs_closeDatabases(void);

/// The record of a ShowMessage callback. The engine releases every message but a Message_Input after the callback.
bs::dll::Message* bs_getMessage(bs::dll::Handle handle);

/// The text of a DebugString callback.
const char* bs_getMessageText(bs::dll::Handle handle);
}
