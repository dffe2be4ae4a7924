/// The desktop's media keys and now-playing display, over MPRIS as the player "lumenquill". It belongs to the main
/// thread.
#pragma once

#include <giomm/dbusconnection.h>
#include <giomm/dbusinterfacevtable.h>

#include <functional>
#include <map>
#include <optional>
#include <string>

namespace lq {

enum class RemoteCommand { Play, Pause, TogglePlayPause, NextTrack, PreviousTrack, SeekForward, SeekBackward };

/// A heading is presented as a track, and what comes before the first heading as a track of its own.
struct NowPlaying {
    std::string title;
    std::string album;
    std::string author;
    std::string genre;
    std::string date;
    std::string artworkUri;
    /// 1 for the first heading; 0 before it.
    unsigned trackNumber = 0;
    unsigned chapterCount = 0;
    int durationSeconds = 0;
    /// Speech has no time line to move along.
    bool live = true;

    bool operator==(const NowPlaying&) const = default;
};

class MediaControls {
public:
    /// A handler that returns false fails the request.
    struct Handlers {
        std::function<bool(RemoteCommand)> command;
        /// Seconds from the start of the chapter, as is `elapsed`.
        std::function<bool(double)> changePosition;
        std::function<double()> elapsed;
    };

    explicit MediaControls(Handlers handlers);
    ~MediaControls();

    /// The player is on the bus only while it is enabled.
    void setEnabled(bool enabled);

    /// Only changes are sent. None removes the information.
    void publish(std::optional<NowPlaying> nowPlaying, bool playing);
    /// Tells clients, which otherwise count the time on by themselves, that the position has jumped.
    void announceJump();

private:
    using Properties = std::map<Glib::ustring, Glib::VariantBase>;

    void exportObject(const Glib::RefPtr<Gio::DBus::Connection>& bus);
    bool perform(const Glib::ustring& method, const Glib::VariantContainerBase& arguments);
    Properties changingProperties() const;
    Properties allProperties() const;
    Properties metadata() const;
    std::string trackId() const;
    gint64 positionMicroseconds() const;

    Handlers handlers_;
    Gio::DBus::InterfaceVTable table_;
    Glib::RefPtr<Gio::DBus::Connection> bus_;
    std::vector<guint> registrations_;
    guint name_ = 0;
    std::optional<NowPlaying> nowPlaying_;
    bool playing_ = false;
};

} // namespace lq
