#include "library/bookshelf_module.h"

// Start-up, the network's state, the provider list, and the callbacks that answer no particular request.

#include "account/data_service.h"
#include "account/file_troubles.h"
#include "account/identity.h"
#include "library/bookshelf_thread.h"
#include "library/engine_messages.h"
#include "library/sign_in.h"
#include "library/sorting.h"
#include "platform/configuration.h"
#include "platform/folders.h"
#include "platform/http.h"
#include "platform/main_thread.h"
#include "platform/mount_points.h"
#include "shell/localization.h"
#include "shell/notifications.h"

#include <algorithm>
#include <array>
#include <datasync/datasync.h>
#include <giomm/networkmonitor.h>
#include <glibmm/convert.h>
#include <glibmm/regex.h>

#include <sys/stat.h>

namespace lq {

using namespace bs::dll;

namespace {

/// Never offered.
constexpr std::array<std::string_view, 2> ignoredProviders{"e181ef98-3276-46c0-84c9-89e6126968e8",
                                                           "731fa0be-0787-45fb-bc5b-a6842021cde5"};

constexpr char providerCache[] = "lib.cache";

/// A folder of books on another disk, as a reader whose books fill their home keeps it, mounted there or reached
/// through a link, is only there while that disk is: until then the shelf in it cannot be read, and My Books would be
/// empty without a word.
void tellIfUnreachable(const std::filesystem::path& folder) {
    // A disk that the system mounts on the folder, or on one that holds it, leaves an empty folder while it is not
    // mounted, and My Books would look like a new one.
    if (const std::optional<UnmountedDisk> disk = unmountedDiskHolding(folder)) {
        return postToMainThread(
            [text = Glib::ustring::compose(
                 LocalizedString("storage-shelf_not_mounted"), Glib::filename_display_name(folder.string()),
                 disk->source, Glib::filename_display_name(disk->mountPoint.string()))] { fileTroubles::tell(text); });
    }
    struct stat link {};
    struct stat target {};
    if (::lstat(folder.c_str(), &link) != 0 || ::stat(folder.c_str(), &target) == 0)
        return;
    const int reason = errno;
    std::error_code error;
    const std::filesystem::path shown = std::filesystem::read_symlink(folder, error);
    postToMainThread([text = Glib::ustring::compose(LocalizedString("storage-shelf_unreachable"),
                                                    Glib::filename_display_name((error ? folder : shown).string()),
                                                    g_strerror(reason))] { fileTroubles::tell(text); });
}

/// What the reader calls what the library's file holds; `file` may be the name it was set aside under.
std::string contentsOfLibraryFile(const std::filesystem::path& file) {
    std::string name = file.filename().string();
    name = name.substr(0, name.find(".damaged"));
    if (name == "localcontent.db3")
        return LocalizedString("storage-file_shelf");
    if (name.starts_with("settings") && name.ends_with(".xml"))
        return LocalizedString("storage-file_library_settings");
    if (name == providerCache)
        return LocalizedString("storage-file_library_list");
    if (name == "magazines.db2")
        return LocalizedString("storage-file_magazines");
    if (file.parent_path().filename() == "bookmarks")
        return LocalizedString("storage-file_bookmarks");
    return LocalizedString("storage-file_other");
}

/// Tells the reader of what the library found wrong with its files, once the window is up.
void tellOfLibraryTrouble(LibraryTrouble trouble, const char* path, int error) {
    const std::filesystem::path file = path;
    postToMainThread([file, trouble, error] {
        const std::string shown = Glib::filename_display_name(file.string());
        switch (trouble) {
        case LibraryTrouble::FileUnreadable:
            return fileTroubles::tellUnreadable(contentsOfLibraryFile(file), file, error);
        case LibraryTrouble::FileRecovered:
        case LibraryTrouble::FileLost:
            return fileTroubles::tell(Glib::ustring::compose(LocalizedString(trouble == LibraryTrouble::FileRecovered
                                                                                 ? "storage-file_recovered"
                                                                                 : "storage-file_lost"),
                                                             contentsOfLibraryFile(file), shown));
        case LibraryTrouble::FileUnwritable:
            return fileTroubles::tell(Glib::ustring::compose(LocalizedString("storage-file_unwritable"),
                                                             contentsOfLibraryFile(file), g_strerror(error), shown));
        case LibraryTrouble::BooksFolderEmpty:
            return fileTroubles::tell(Glib::ustring::compose(LocalizedString("storage-shelf_folder_empty"), shown));
        }
    });
}

/// The engine adds the user's suffix to the folders, and creates them.
void runEngine(int languageCode, const std::string& userId, const std::string& libraryList, Callback callback) {
    for (const auto& [name, value] : configuredGroup("bookshelf"))
        bs_setDeploymentValue(name.c_str(), value.c_str());

    const std::filesystem::path books = LQBookShelfModule::getBookDir();
    const std::filesystem::path downloads = documentsFolder() / "Downloads";
    const std::filesystem::path magazines = documentsFolder() / "Magazines";
    const std::filesystem::path temporary = documentsFolder() / "Temp";
    std::error_code error;
    if (create_directories(books, error); error)
        g_warning("Error: Create folder failed %s", books.c_str());
    tellIfUnreachable(userId.empty() ? downloads : std::filesystem::path(downloads.string() + "_" + userId));
    copy_file(resourcesFolder() / providerCache, books / providerCache, error);

    bs_setOnlineStatus(true);
    bs_setLibraryTroubleCallback(tellOfLibraryTrouble);
    const InitParams params{
        .version = {0, 1, 9, 0},
        .bookDir = books.c_str(),
        .downloadDir = downloads.c_str(),
        .tempDir = temporary.c_str(),
        .callback = callback,
        .languageCode = languageCode,
        .versionText = "Lumenquill Mac " LQ_VERSION,
        .flags = Init_DynamicMenus | Init_Magazines | Init_OpticalDrives | Init_DatabasesWithContent |
                 Init_ClientLabel | Init_SecondOptionalProvider | Init_OrganisationMembers | Init_Timeouts |
                 Init_LibraryListId,
        .magazineDir = magazines.c_str(),
        .clientLabel = userId.empty() ? "IOS-TEST" : userId.c_str(),
        .searchTimeout = 30'000,
        .bookInfoTimeout = 12'000,
        .loginTimeout = 60'000,
        .libraryListId = libraryList.empty() ? "lq_v6" : libraryList.c_str(),
        .userId = userId.empty() ? nullptr : userId.c_str(),
        // One pace rule for every answer, the application's own and the library core's.
        .slowAnswerWindow = static_cast<unsigned>(slowAnswerWindow().count()),
    };
    if (bs_initialize(&params) < 0)
        g_warning("The bookshelf did not start");
}

/// Such services can be reached without a network.
bool servicesAreOnLoopback() {
    std::string addresses = readFile(LQBookShelfModule::getBookDir() / providerCache).value_or("");
    for (const auto& [name, value] : configuredGroup("bookshelf"))
        addresses += value;
    return std::ranges::any_of(std::array{"://127.", "://localhost", "://[::1]"},
                               [&](const char* host) { return addresses.find(host) != addresses.npos; });
}

/// The shared-group library's books still open, but it is in no list of libraries.
Libraries withoutUnlisted(Libraries libraries) {
    std::erase_if(libraries, [](const LibraryPtr& library) { return library->id == sharedGroupLibraryId; });
    return libraries;
}

} // namespace

LQBookShelfModule& LQBookShelfModule::instance() {
    static LQBookShelfModule module;
    return module;
}

std::filesystem::path LQBookShelfModule::getBookDir() {
    return documentsFolder() / "Books";
}

std::filesystem::path LQBookShelfModule::getTempDir() {
    return cacheFolder() / "imports";
}

void LQBookShelfModule::initLibraryWithLanugageCode(int languageCode) {
    datasync_lumenquill_setLibraryListChangedCallback([] {
        QIDHelper::saveDataSyncStore();
        instance().updateLibrariesSignal();
    });
    BookshelfThread::instance().start(
        std::bind_front(runEngine, languageCode, QIDHelper::getUserID(), configuredValue("bookshelf", "libraryList")),
        [this](CallbackType type, Handle handle) { bsCallback(type, handle); });
}

void LQBookShelfModule::shutDown() {
    BookshelfThread::instance().stop();
}

void LQBookShelfModule::startMonitoringNetworkConnection() {
    const auto update = [this](bool available) { setReachable(available || servicesAreOnLoopback()); };
    const auto monitor = Gio::NetworkMonitor::get_default();
    monitor->signal_network_changed().connect(update);
    update(monitor->get_network_available());
}

void LQBookShelfModule::setReachable(bool reachable) {
    engineIsOnline_ = reachable;
    BookshelfThread::instance().post([reachable] { bs_setOnlineStatus(reachable); });
    if (std::exchange(reachable_, reachable) == reachable)
        return;
    sendOnlineStatus_ = reachable;
    if (!reachable)
        notifications().Network_Not_Reachable();
}

void LQBookShelfModule::bsCallback(CallbackType type, Handle handle) {
    BookshelfThread& thread = BookshelfThread::instance();
    switch (type) {
    case CallbackType::InitComplete:
        return postToMainThread([this, damaged = bs_libraryWasDamaged()] {
            if (damaged)
                fileTroubles::tell(LocalizedString("storage-shelf_rebuilt"));
            startMonitoringNetworkConnection();
        });
    case CallbackType::ProvidersLoaded:
    case CallbackType::LoginOk:
        return postToMainThread(
            [this, type, providers = copyOfList(bs_getContentProviders(handle), thread.own(handle))] {
                loadContentProvider(providers);
                if (type == CallbackType::LoginOk)
                    loginSignal(std::nullopt);
            });
    case CallbackType::SignedOut:
        return postToMainThread([this, providers = copyOfList(bs_getContentProviders(handle), thread.own(handle))] {
            Libraries signedOut;
            for (const LibraryPtr& library : providers) {
                const LibraryPtr before = getProviderForID(library->id);
                if (before && before->loginStatus == bs::dll::LoginStatus::SignedIn &&
                    library->loginStatus != bs::dll::LoginStatus::SignedIn)
                    signedOut.push_back(library);
            }
            loadContentProvider(providers);
            std::ranges::for_each(signedOut, tellSignedOut);
        });
    case CallbackType::ProvidersFailed:
        return postToMainThread([this] { loseProviderList(); });
    case CallbackType::ProvidersRestarted:
        return postToMainThread([this] {
            loseProviderList();
            notifications().Network_Not_Reachable();
        });
    case CallbackType::LostOnlineConnection:
        return postToMainThread([this] {
            engineIsOnline_ = false;
            notifications().Network_Not_Reachable();
            updateLibrariesSignal();
        });
    case CallbackType::RegainedOnlineConnection:
        return postToMainThread([this] { engineIsOnline_ = true; });
    case CallbackType::Categories:
        // A menu of the provider list's own, or of a request that was let go of.
        bs_releaseHandle(handle);
        return;
    case CallbackType::ShowMessage:
        return answerEngineMessage(handle);
    case CallbackType::DebugString:
        g_debug("Tessellon: %s", bs_getMessageText(handle));
        bs_releaseHandle(handle);
        return;
    default:
        return;
    }
}

void LQBookShelfModule::loadContentProvider(const Libraries& providers) {
    const bool isFirstList = bookLibraries_.empty() && LQDataService::instance().firstLaunch();
    bookLibraries_.clear();
    magazineContents_.clear();
    for (const LibraryPtr& provider : providers) {
        if (provider->isDefaultEnabled)
            datasync_lumenquill_addDefaultProvider(provider->id.c_str());
        if (std::ranges::count(ignoredProviders, provider->id) == 0)
            (provider->kind == ProviderKind::Books ? bookLibraries_ : magazineContents_).push_back(provider);
    }
    for (const LibraryPtr& library : bookLibraries_) {
        if (isFirstList && library->isDefaultEnabled)
            LQDataService::instance().addLibraryID(library->id);
    }
    hasProviderList_ = true;
    updateLibrariesSignal();
    if (std::exchange(sendOnlineStatus_, false))
        notifications().Network_Reachable();
}

void LQBookShelfModule::loseProviderList() {
    hasProviderList_ = false;
    updateLibrariesSignal();
}

Libraries LQBookShelfModule::getUserBookLibraries() const {
    Libraries libraries = withoutUnlisted(bookLibraries_);
    std::erase_if(libraries, [](const LibraryPtr& library) { return !library->isUserLibrary(); });
    return libraries;
}

Libraries LQBookShelfModule::getAllBooksLibraries() const {
    return sortLibraries(withoutUnlisted(bookLibraries_));
}

LibraryPtr LQBookShelfModule::getProviderForID(const std::string& id) const {
    for (const Libraries* list : {&bookLibraries_, &magazineContents_}) {
        if (const auto found = std::ranges::find(*list, id, &LQContentProviderWrap::id); found != list->end())
            return *found;
    }
    return {};
}

LibraryPtr latestRecordOf(const LibraryPtr& library) {
    const LibraryPtr listed = LQBookShelfModule::instance().getProviderForID(library->id);
    return listed ? listed : library;
}

} // namespace lq
