// The reading screen's playing, stepping, progress and timers.

#include "account/data_service.h"
#include "platform/desktop.h"
#include "platform/screen_reader.h"
#include "reader/book_screen.h"
#include "reader/no_further_step.h"
#include "reader/speed_change.h"
#include "shell/localization.h"
#include "shell/picker.h"
#include "shell/router.h"

#include <ust/contents.h>
#include <ust/meta.h>
#include <ust/navigation.h>
#include <ust/playback.h>
#include <ust/position.h>

namespace lq {

using namespace std::chrono_literals;

namespace {

constexpr auto playStateSettles = 300ms;
constexpr auto pageLearnsOfPlaying = 1s;
constexpr auto sleepNoticeTime = 2s;

Reached reachedBy(int mode) {
    switch (mode) {
    case nav_Page:
        return Reached::Page;
    case nav_HeadingLevel1:
    case nav_HeadingLevel2:
    case nav_HeadingLevel3:
        return Reached::Heading;
    default:
        return Reached::Place;
    }
}

/// The engine's mode for a step of the screen: the phrase, a book's own smallest step, is the engine's own step where
/// the book is narrated, and a whole sentence where it is not, where the engine's own step takes one text of the book:
/// a part of a sentence that a stressed word cuts, or a paragraph of several.
int engineModeOf(int mode) {
    const int type = ust_reader_meta_getBookType();
    const bool narrated = type != bookType_textOnly && type != bookType_complexTextOnly;
    return mode == nav_EngineDefault && !narrated ? nav_Sentence : mode;
}

std::vector<LQNavigationModel> supportedModes() {
    return LQDataService::instance().navigationModeProvider.getSupportedNavigationModes(
        ust_reader_navigation_modeSupported);
}

} // namespace

void LQBookVC::startPlay(bool play) {
    delayedPlay_.stop();
    if (!play)
        return reader_.audioEngine.stopAudio();
    // A step that goes on playing by itself moved the screen reader to the step's text, which it would read on over
    // the book.
    if (ScreenReader::instance().isRunning())
        controlView_.playBtn.grab_focus();
    reader_.audioEngine.playAudio();
}

void LQBookVC::playPressed() {
    // The reader's own key keeps the focus where it is: on the play button the screen reader says the new state, and
    // in the text it is silent while the book plays, and reads from where the playing stopped.
    delayedPlay_.stop();
    const bool wasPlaying = reader_.audioEngine.isPlaying();
    if (wasPlaying)
        reader_.audioEngine.stopAudio();
    else
        reader_.audioEngine.playAudio();
    keepDisplayOn(true);
    // Over a sheet, where neither the button nor the text has the keys, the reader hears what the key did.
    if (!LQRouter::instance().window().is_active())
        LQRouter::instance().hud().announce(LocalizedString(wasPlaying ? "reader-paused" : "reader-playing"));
}

void LQBookVC::doUpdatePlayPauseState() {
    // The button shows the state once it has settled, so that a start that ends at once does not flicker it.
    if (!showPlayState_.isRunning())
        showPlayState_.start(playStateSettles,
                             [this] { controlView_.setPlayAudioState(reader_.audioEngine.isPlaying()); });
    // A page that has just come learns of the playing late, so that the first sentence lit on it still takes the
    // caret, from where a screen reader goes on once the playing stops. It learns of a stop at once.
    const bool playing = reader_.audioEngine.isPlaying();
    if (playing) {
        tellPagePlaying_.start(pageLearnsOfPlaying, [this] { webView_.evaluate("setIsPlaying(true);"); });
    } else {
        tellPagePlaying_.stop();
        webView_.evaluate("setIsPlaying(false);");
    }
    // The caret stayed where the playing began: in the text, the screen reader goes on from where it stopped.
    if (std::exchange(wasPlaying_, playing) && !playing && webView_.widget().has_focus())
        reader_.pages.onAfterNavigation();
}

void LQBookVC::step(bool forward) {
    if (blockNextPress_.isRunning())
        return;
    const bool narratedBefore = ust_reader_playback_usesNarration();
    const bool moved = forward ? ust_reader_navigation_next() : ust_reader_navigation_prev();
    const int mode = ust_reader_navigation_getMode();
    if (moved)
        LQRouter::instance().hud().showHint(LQDataService::instance().getNavigationModel().name, 1200ms);
    else
        tellNoFurtherStep(mode, forward);
    reader_.pages.holdCaretAfterStep();
    doAutoPlay(moved ? reachedBy(mode) : Reached::Place);
    if (moved)
        announceStep(narratedBefore, reachedBy(mode));
    if (reader_.isPDF())
        blockNextPress_.start(500ms, [] {});
}

void LQBookVC::stepBy(int mode, bool forward) {
    const bool narratedBefore = ust_reader_playback_usesNarration();
    const int engineMode = engineModeOf(mode);
    if (!(forward ? ust_reader_navigation_nextOfMode(engineMode) : ust_reader_navigation_prevOfMode(engineMode)))
        return tellNoFurtherStep(mode, forward);
    updateTitleReadProgress();
    // A page step's key pages the screen reader's own view too, which would read the line at the caret after the step,
    // and an arrow's moves its caret, which would read the letter or the line there.
    if (stepKeyIsTakenForACaretMove(mode))
        reader_.pages.holdCaretAfterStep();
    reader_.pages.onAfterNavigation(reachedBy(mode));
    announceStep(narratedBefore, reachedBy(mode));
}

/// Beside the bell, the words, for a reader who cannot tell one bell from another.
void LQBookVC::tellNoFurtherStep(int mode, bool forward) {
    error_bell();
    LQRouter::instance().hud().tell(noFurtherStep(mode, forward), 1200ms);
}

void LQBookVC::goToRelativePosition(double position) {
    const bool narratedBefore = ust_reader_playback_usesNarration();
    ust_reader_relativeposition_navigateTo(position);
    updateTitleReadProgress();
    // Its keys are Alt with Up and Down.
    reader_.pages.holdCaretAfterStep();
    reader_.pages.onAfterNavigation();
    announceStep(narratedBefore);
}

void LQBookVC::doAutoPlay(Reached reached) {
    updateTitleReadProgress();
    reader_.pages.onAfterNavigation(reached);
    if (reader_.settings.playOnNavigate && !reader_.audioEngine.isPlaying())
        delayedPlay_.start(500ms, command([this] { startPlay(true); }));
}

void LQBookVC::turnRotor(bool forward) {
    const std::vector<LQNavigationModel> modes = supportedModes();
    const std::size_t places = modes.size() + 1;
    // The first turn tells the unit that the rotor stands on, which the next step of the rotor takes.
    if (std::exchange(rotorTold_, true))
        rotor_ = (rotor_ + (forward ? 1 : places - 1)) % places;
    const std::string name = rotor_ < modes.size() ? modes[rotor_].name : LocalizedString("reader-rotor_speed");
    LQRouter::instance().hud().tell(name, 1200ms);
}

void LQBookVC::stepRotor(bool forward) {
    if (const std::vector<LQNavigationModel> modes = supportedModes(); rotor_ < modes.size())
        stepBy(modes[rotor_].navigationMode, forward);
    else
        doSpeedChange(!forward);
}

Track LQBookVC::currentTrack() const {
    const BookOutline& outline = reader_.outline();
    return {outline, outline.valid(ust_reader_relativeposition_headingAt(ust_reader_relativeposition_get())),
            reader_.usingBookAudio()};
}

void LQBookVC::updateTitleReadProgress() {
    if (controlView_.sliderIsMoved())
        return;
    const double position = shownPosition();
    // In steps of 1%, because a screen reader may announce each change.
    if (const double shown = std::floor(position * 100) / 100; shown != readingProgress_.get_fraction())
        readingProgress_.set_fraction(shown);
    const Track track = currentTrack();
    controlView_.updateTrackInfo(track.isNarrated() ? track.infoAt(ust_reader_audioposition_get())
                                                    : track.infoAt(position, reader_.eventPosition()));
}

void LQBookVC::sliderTrackEnd(double slider) {
    if (!isLoaded())
        return;
    const Track track = currentTrack();
    controlView_.updateTrackInfo(track.infoAtSlider(slider));
    if (slider == 0 && track.heading())
        ust_reader_headings_navigateTo(*track.heading());
    else if (track.isNarrated())
        ust_reader_audioposition_navigateTo(track.positionAtSlider(slider));
    else
        ust_reader_relativeposition_navigateTo(track.positionAtSlider(slider));
    if (std::exchange(resumePlay_, false))
        delayedPlay_.start(500ms, command([this] { startPlay(true); }));
}

void LQBookVC::timerUpdateProgress() {
    constexpr int ticksBetweenSaves = 11;
    constexpr int idleTicksBeforeSync = 60;
    updateTitleReadProgress();
    if (++tickSaveProgress_ >= ticksBetweenSaves) {
        tickSaveProgress_ = 0;
        reader_.position()->updateProgress();
    }
    if (reader_.audioEngine.isPlaying()) {
        ticksSincePlaying_ = 0;
    } else if (ticksSincePlaying_ && ++*ticksSincePlaying_ > idleTicksBeforeSync) {
        ticksSincePlaying_.reset();
        reader_.position()->syncBookPos();
    }
}

void LQBookVC::navigationModesPressed() {
    startPlay(false);
    LQDataService& data = LQDataService::instance();
    const std::vector<LQNavigationModel> modes = supportedModes();
    PickerChoices choices{.tittle = LocalizedString("reader-navigation_modes"),
                          .selectedValue = data.getNavigationModel().name,
                          .shouldDismissOnPick = true};
    for (const LQNavigationModel& mode : modes)
        choices.dataSource.push_back(mode.name);
    const auto pick = [this, &data, modes](int row) {
        ust_reader_navigation_setMode(modes.at(row).navigationMode);
        data.saveNavigationModelWithId(modes.at(row).navigationMode);
        controlView_.updateNavModesIcons(modes.at(row));
        LQRouter::instance().hud().tell(LocalizedString("reader-navigation_modes") + ": " + modes.at(row).name, 1200ms);
    };
    choices.itemSelected = sigc::slot<void(int)>(sigc::track_obj(pick, *this));
    LQPickerV::showPicker(std::move(choices));
}

void LQBookVC::doSpeedChange(bool faster) {
    LQDataService& data = LQDataService::instance();
    SpeedKind kind = SpeedKind::Narration;
    int* speed = &data.getAudioSettings().audioSpeed;
    if (!reader_.usingBookAudio()) {
        const bool isSystemVoice = data.getAudioSettings().voiceType == "free";
        kind = isSystemVoice ? SpeedKind::SystemVoice : SpeedKind::DownloadedVoice;
        speed = isSystemVoice ? &data.getVoiceSettings().rate : &data.getVoiceSettings().paidRate;
    }
    const SpeedChange change = changeSpeed(kind, *speed, faster);
    *speed = change.speed;
    data.saveContext();
    if (kind == SpeedKind::Narration)
        reader_.settings.setAudioSpeed(change.speed);

    LQRouter::instance().hud().tell(LocalizedString(change.messageKey) + ' ' + LocalizedNumber(change.speed) + " %",
                                    2s);
}

void LQBookVC::sleepPressed() {
    MenuEntries entries;
    if (sleepTimer_.isRunning()) {
        entries.push_back({sleepTimer_.offTitle(), command([this] {
                               sleepTimer_.cancel();
                               LQRouter::instance().hud().tell(LocalizedString("reader-sleep-off"), sleepNoticeTime);
                           })});
    }
    for (int quarters = 1; quarters <= 4; ++quarters) {
        entries.push_back(
            {LocalizedString("reader-sleep-timer" + std::to_string(quarters)), command([this, quarters] {
                 const int minutes = quarters * 15;
                 sleepTimer_.sleepTimerOn(std::chrono::minutes(minutes));
                 LQRouter::instance().hud().tell(
                     LocalizedString(minutes == 1 ? "reader-sleep-set_one" : "reader-sleep-set_other", minutes),
                     sleepNoticeTime);
             })});
    }
    showActionSheet(*btnOptions_, LocalizedString("reader-sleep-title"), entries);
}

void LQBookVC::sleepTimerOff() {
    sleepEnds_.stop();
    startPlay(false);
    sleepTimer_.cancel();
    keepDisplayOn(false);
}

void LQBookVC::sleepTimerRanOut() {
    // Told while the book still sounds, so that the reader knows why it falls silent.
    constexpr auto heardBeforeTheStop = 1500ms;
    LQRouter::instance().hud().tell(LocalizedString("reader-sleep-ended"), sleepNoticeTime);
    sleepEnds_.start(heardBeforeTheStop, [this] { sleepTimerOff(); });
}

} // namespace lq
