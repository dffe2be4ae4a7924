#include "platform/media_controls.h"

#include <giomm/dbuserror.h>
#include <giomm/dbusintrospection.h>
#include <giomm/dbusownname.h>

namespace lq {
namespace {

constexpr char busName[] = "org.mpris.MediaPlayer2.lumenquill";
constexpr char objectPath[] = "/org/mpris/MediaPlayer2";
constexpr char rootInterface[] = "org.mpris.MediaPlayer2";
constexpr char playerInterface[] = "org.mpris.MediaPlayer2.Player";

constexpr char introspection[] = R"(<node>
  <interface name="org.mpris.MediaPlayer2">
    <method name="Raise"/> <method name="Quit"/>
    <property name="CanQuit" type="b" access="read"/> <property name="CanRaise" type="b" access="read"/>
    <property name="HasTrackList" type="b" access="read"/> <property name="Identity" type="s" access="read"/>
    <property name="SupportedUriSchemes" type="as" access="read"/>
    <property name="SupportedMimeTypes" type="as" access="read"/>
  </interface>
  <interface name="org.mpris.MediaPlayer2.Player">
    <method name="Play"/> <method name="Pause"/> <method name="PlayPause"/> <method name="Stop"/>
    <method name="Next"/> <method name="Previous"/>
    <method name="Seek"><arg name="Offset" type="x"/></method>
    <method name="SetPosition"><arg name="TrackId" type="o"/><arg name="Position" type="x"/></method>
    <signal name="Seeked"><arg name="Position" type="x"/></signal>
    <property name="PlaybackStatus" type="s" access="read"/> <property name="Metadata" type="a{sv}" access="read"/>
    <property name="Position" type="x" access="read"/> <property name="Volume" type="d" access="read"/>
    <property name="Rate" type="d" access="read"/> <property name="MinimumRate" type="d" access="read"/>
    <property name="MaximumRate" type="d" access="read"/> <property name="CanControl" type="b" access="read"/>
    <property name="CanGoNext" type="b" access="read"/> <property name="CanGoPrevious" type="b" access="read"/>
    <property name="CanPlay" type="b" access="read"/> <property name="CanPause" type="b" access="read"/>
    <property name="CanSeek" type="b" access="read"/>
  </interface>
</node>)";

template <typename T>
Glib::VariantBase variant(const T& value) {
    return Glib::Variant<T>::create(value);
}

/// The bus refuses broken UTF-8, which a book's metadata may hold.
Glib::VariantBase text(const std::string& value) {
    return variant(Glib::ustring(value).make_valid());
}

Glib::VariantBase texts(const std::string& value) {
    return variant(std::vector{Glib::ustring(value).make_valid()});
}

} // namespace

MediaControls::MediaControls(Handlers handlers)
    : handlers_(std::move(handlers)),
      table_(
          [this](const auto&, const auto&, const auto&, const auto&, const Glib::ustring& method,
                 const Glib::VariantContainerBase& arguments, const Glib::RefPtr<Gio::DBus::MethodInvocation>& call) {
              if (perform(method, arguments))
                  call->return_value({});
              else
                  call->return_error(Gio::DBus::Error(Gio::DBus::Error::FAILED, "The command failed"));
          },
          [this](Glib::VariantBase& value, const auto&, const auto&, const auto&, const auto&,
                 const Glib::ustring& name) { value = allProperties()[name]; }) {}

MediaControls::~MediaControls() {
    setEnabled(false);
}

void MediaControls::setEnabled(bool enabled) {
    if (enabled && name_ == 0) {
        name_ = Gio::DBus::own_name(Gio::DBus::BUS_TYPE_SESSION, busName,
                                    [this](const auto& bus, const Glib::ustring&) { exportObject(bus); });
    } else if (!enabled && name_ != 0) {
        Gio::DBus::unown_name(std::exchange(name_, 0));
        for (const guint registration : std::exchange(registrations_, {}))
            bus_->unregister_object(registration);
        bus_.reset();
    }
}

void MediaControls::exportObject(const Glib::RefPtr<Gio::DBus::Connection>& bus) {
    bus_ = bus;
    const auto node = Gio::DBus::NodeInfo::create_for_xml(introspection);
    for (const char* interface : {rootInterface, playerInterface})
        registrations_.push_back(bus_->register_object(objectPath, node->lookup_interface(interface), table_));
}

bool MediaControls::perform(const Glib::ustring& method, const Glib::VariantContainerBase& arguments) {
    static const std::map<std::string, RemoteCommand> commands = {
        {"Play", RemoteCommand::Play},
        {"Pause", RemoteCommand::Pause},
        // Stopping a book keeps its place, so that play goes on from there.
        {"Stop", RemoteCommand::Pause},
        {"Next", RemoteCommand::NextTrack},
        {"PlayPause", RemoteCommand::TogglePlayPause},
        {"Previous", RemoteCommand::PreviousTrack},
    };
    if (const auto found = commands.find(method); found != commands.end())
        return handlers_.command(found->second);

    auto* values = const_cast<GVariant*>(arguments.gobj());
    gint64 microseconds = 0;
    if (method == "Seek") {
        g_variant_get(values, "(x)", &microseconds);
        return microseconds == 0 ||
               handlers_.command(microseconds > 0 ? RemoteCommand::SeekForward : RemoteCommand::SeekBackward);
    }
    if (method == "SetPosition") {
        const char* track = nullptr;
        g_variant_get(values, "(&ox)", &track, &microseconds);
        const bool stale = track != trackId() || microseconds < 0;
        return stale || handlers_.changePosition(static_cast<double>(microseconds) / G_USEC_PER_SEC);
    }
    return false;
}

void MediaControls::publish(std::optional<NowPlaying> nowPlaying, bool playing) {
    if (nowPlaying == nowPlaying_ && playing == playing_)
        return;
    nowPlaying_ = std::move(nowPlaying);
    playing_ = playing;
    if (bus_) {
        bus_->emit_signal(
            objectPath, "org.freedesktop.DBus.Properties", "PropertiesChanged", {},
            Glib::VariantContainerBase::create_tuple(
                {text(playerInterface), variant(changingProperties()), variant(std::vector<Glib::ustring>())}));
    }
}

void MediaControls::announceJump() {
    if (bus_) {
        bus_->emit_signal(objectPath, playerInterface, "Seeked", {},
                          Glib::VariantContainerBase::create_tuple(variant(positionMicroseconds())));
    }
}

MediaControls::Properties MediaControls::changingProperties() const {
    const char* status = playing_ ? "Playing" : "Paused";
    return {{"PlaybackStatus", text(nowPlaying_ ? status : "Stopped")}, {"Metadata", variant(metadata())}};
}

MediaControls::Properties MediaControls::allProperties() const {
    Properties all = changingProperties();
    all["Identity"] = text("Lumenquill");
    all["Position"] = variant(positionMicroseconds());
    for (const char* name : {"CanControl", "CanGoNext", "CanGoPrevious", "CanPlay", "CanPause", "CanSeek"})
        all[name] = variant(true);
    for (const char* name : {"CanQuit", "CanRaise", "HasTrackList"})
        all[name] = variant(false);
    for (const char* name : {"Volume", "Rate", "MinimumRate", "MaximumRate"})
        all[name] = variant(1.0);
    for (const char* name : {"SupportedUriSchemes", "SupportedMimeTypes"})
        all[name] = variant(std::vector<Glib::ustring>());
    return all;
}

MediaControls::Properties MediaControls::metadata() const {
    if (!nowPlaying_)
        return {};
    const NowPlaying& now = *nowPlaying_;
    Properties entries = {
        {"mpris:trackid", variant(Glib::DBusObjectPathString(trackId()))},
        {"mpris:artUrl", text(now.artworkUri)},
        {"xesam:title", text(now.title)},
        {"xesam:album", text(now.album)},
        {"xesam:artist", texts(now.author)},
        {"xesam:albumArtist", texts(now.author)},
        {"xesam:composer", texts(now.author)},
        {"xesam:genre", texts(now.genre)},
        {"xesam:contentCreated", text(now.date)},
        {"xesam:trackNumber", variant(static_cast<gint32>(now.trackNumber))},
        {"xesam:discNumber", variant(gint32{1})},
        {"lumenquill:trackCount", variant(static_cast<gint32>(now.chapterCount))},
    };
    // A track without a length is how MPRIS says "live".
    if (!now.live)
        entries["mpris:length"] = variant(gint64{now.durationSeconds} * G_USEC_PER_SEC);
    return entries;
}

std::string MediaControls::trackId() const {
    return "/org/lumenquill/track/" + std::to_string(nowPlaying_ ? nowPlaying_->trackNumber : 0);
}

gint64 MediaControls::positionMicroseconds() const {
    return nowPlaying_ ? static_cast<gint64>(handlers_.elapsed() * G_USEC_PER_SEC) : 0;
}

} // namespace lq
