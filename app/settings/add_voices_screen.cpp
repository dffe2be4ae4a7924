#include "settings/add_voices_screen.h"

#include "platform/configuration.h"
#include "settings/voice_samples.h"
#include "shell/hand_off.h"
#include "shell/localization.h"
#include "shell/widgets.h"

#include <gtkmm/progressbar.h>

namespace lq {
namespace {

/// Fetched once, and then kept.
std::vector<CatalogueVoice>& jsonVoices() {
    static std::vector<CatalogueVoice> voices;
    return voices;
}

} // namespace

LQAddVoicesTableViewController::LQAddVoicesTableViewController()
    : SettingsSheet(LocalizedString("audioSettings-add_voices"), "general-back") {
    useListSize();
    if (const std::string site = configuredValue("voices", "web_site"); !site.empty()) {
        addButton("addVoices-preview", [site] {
            openLink(site + "/product/voice/samples?product_id=23&auth_server_id=" + std::to_string(getLangCode()));
        });
    }
    const auto update = [this](const auto&...) { updateData(); };
    subscriptions_.add(downloads_.voiceDownloadComplete, update);
    subscriptions_.add(downloads_.failed, update);
    subscriptions_.add(VoiceSamples::instance().changed, update);
    if (jsonVoices().empty())
        fetchVoiceCatalogue();
    else
        showVoices();
}

void LQAddVoicesTableViewController::fetchVoiceCatalogue() {
    const sigc::slot<void()> fetched = sigc::mem_fun(*this, &LQAddVoicesTableViewController::showVoices);
    sendHttpRequest(VoiceServer::configured().requestFor("voices.json"), [fetched](const HttpResponse& response) {
        if (response.isOk())
            jsonVoices() = parseVoiceCatalogue(response.body);
        fetched();
    });
}

void LQAddVoicesTableViewController::showVoices() {
    for (const VoiceSection& section : voiceSections(jsonVoices())) {
        addWideRow(heading(section.language));
        for (const std::size_t index : section.voices)
            addVoice(jsonVoices()[index]);
    }
    get_content_area()->show_all();
}

void LQAddVoicesTableViewController::addVoice(const CatalogueVoice& voice) {
    Gtk::Button& play = iconButton("media-playback-start-symbolic", "reader-play_button",
                                   [voice] { VoiceSamples::instance().playOrStop(voice); });
    Gtk::Button& action = iconButton("folder-download-symbolic", "addVoices-download_voice",
                                     [this, voice] { downloadRemoveVoice(voice); });
    auto& line = *Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, controlSpacing);
    line.pack_start(description(voice));
    for (Gtk::Button* button : {&play, &action}) {
        button->get_accessible()->set_description(voice.name + ", " + voice.language + ", " +
                                                  voiceSizeText(voice.size));
        line.pack_start(*button, Gtk::PACK_SHRINK);
    }
    addWideRow(line);

    keepCurrent([this, voice, &play, &action] {
        const bool installed = downloads_.isInstalled(voice);
        if (VoiceSamples::instance().isPlaying(voice))
            setIcon(play, "media-playback-stop-symbolic", LocalizedString("reader-pause_button"));
        else
            setIcon(play, "media-playback-start-symbolic", LocalizedString("reader-play_button"));
        setShown(play, !installed);
        if (installed)
            setIcon(action, "user-trash-symbolic", LocalizedString("general-delete"));
        else
            setIcon(action, "folder-download-symbolic",
                    LocalizedString(isDownloading(voice) ? "addVoices-download_info" : "addVoices-download_voice"));
        action.set_sensitive(!downloads_.running());
    });
}

Gtk::Widget& LQAddVoicesTableViewController::description(const CatalogueVoice& voice) {
    Gtk::Label& name = wrappingLabel("");
    Gtk::Label& brand = wrappingLabel(voice.brand);
    auto& progress = *Gtk::make_managed<Gtk::ProgressBar>();
    progress.set_show_text();
    setAccessibleName(progress, LocalizedString("addVoices-downloading_voice"));
    auto& lines = *Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
    lines.set_margin_start(groupSpacing);
    lines.add(name);
    lines.add(brand);
    lines.add(progress);

    const auto showProgress = [this, voice, &progress] {
        if (!isDownloading(voice))
            return;
        progress.set_fraction(downloads_.percentDone() / 100.0);
        progress.set_text(LocalizedString("addVoices-downloading_voice") + ' ' +
                          LocalizedNumber(downloads_.percentDone()) + " %");
    };
    subscriptions_.add(downloads_.progressed, showProgress);
    keepCurrent([this, voice, showProgress, &name, &brand, &progress] {
        const std::string installed =
            downloads_.isInstalled(voice) ? " (" + LocalizedString("addVoices-voice_installed") + ')' : "";
        name.set_text(voice.name + ", " + voiceSizeText(voice.size) + installed);
        setShown(brand, !isDownloading(voice));
        setShown(progress, isDownloading(voice));
        showProgress();
    });
    return lines;
}

bool LQAddVoicesTableViewController::isDownloading(const CatalogueVoice& voice) const {
    return downloads_.running() && downloads_.running()->vocalizerId == voice.vocalizerId;
}

void LQAddVoicesTableViewController::downloadRemoveVoice(const CatalogueVoice& voice) {
    if (downloads_.isInstalled(voice))
        downloads_.remove(voice);
    else
        downloads_.download(voice);
    updateData();
}

} // namespace lq
