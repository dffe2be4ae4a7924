#include "api/open_book.h"
#include "api/page_reference.h"
#include "api/script_commands.h"
#include "audio/buffered_audio_engine.h"
#include "audio/formula_words.h"
#include "document/navigation.h"
#include "foundation/number_text.h"
#include "html/html_renderer.h"
#include "office/pdf.h"

#include <ust/renderer.h>

namespace ust {
namespace {

bool eval(const ScriptCall& call) {
    pageHost().evalJS(call.argumentCount(), call.texts.data() + 1, call.replyFunction);
    return static_cast<bool>(pageHost().evalJS);
}

PdfView::Size viewSizeOf(const ScriptCall& call) {
    return {leadingNumber<int>(call.argument(1)), leadingNumber<int>(call.argument(2))};
}

bool documentReady(const ScriptCall& call) {
    if (call.argumentCount() == 2)
        reader().pdfView.setSize(viewSizeOf(call));
    reader().renderBookmarks();
    if (openBookKind().isAudioOnly()) {
        reader().renderer()->applyLayoutOption(layoutOption_ThumbnailImageSrc);
        reader().renderer()->applyLayoutOption(layoutOption_HeadingText);
    }
    reader().pdfView.renderPdfPage();
    return call.replyFlag(true);
}

bool reload(const ScriptCall& call) {
    getSinkImpl()->reload();
    return call.replyFlag(true);
}

/// A PDF page names a box, its paragraph and the place of the tap as "x:y"; or else a paragraph, nothing and a box.
std::optional<PageReference> referenceFromPdfPage(const PDF& pdf, const PageReference& given) {
    const double x = given.fragment.find(':') == std::string::npos ? 0 : leadingNumber<int>(given.fragment);
    const auto place = given.section.empty() ? pdf.resolveParagraphOffset(given.id, given.fragment, 0)
                                             : pdf.resolveParagraphOffset(given.section, given.id, x);
    if (!place)
        return std::nullopt;
    return PageReference{place->textId, place->sectionId,
                         std::string(PageReference::offsetPrefix) + std::to_string(place->offset)};
}

/// The text, section and element that the call names.
bool jumpToReference(const ScriptCall& call) {
    const auto engine = reader().engine();
    if (!engine || call.argumentCount() < 1 || call.argumentCount() > 3)
        return false;
    std::optional reference = PageReference{call.argument(1), call.argument(2), call.argument(3)};
    if (const auto pdf = reader().pdfView.shownPdf())
        reference = referenceFromPdfPage(*pdf, *reference);
    return reference && (reader().jumpTo(reference->resolveDirectly(*engine)) ||
                         reader().jumpTo(reference->resolveBySearch(*engine)));
}

bool navigateId(const ScriptCall& call) {
    return call.replyFlag(jumpToReference(call));
}

/// A link, such as a note reference, leads away from the reading: the place left becomes a step of the history, which
/// leads back to it.
bool followLink(const ScriptCall& call) {
    const auto engine = reader().engine();
    const DocumentPosition left = engine ? engine->getPosition() : DocumentPosition{};
    const bool moved = jumpToReference(call);
    if (moved)
        reader().updateHistory(left);
    return call.replyFlag(moved);
}

/// A page names each formula by its spoken form for a screen reader: it gives the text that holds the formula as a tap
/// would, and the id of the element to name, which `ust_nameFormula` gets back with the words, or with none when the
/// formula cannot be found or spoken. The translator takes a while, above all at its start, so the math thread does it.
bool speakFormula(const ScriptCall& call) {
    const auto engine = reader().engine();
    if (!engine || call.argumentCount() != 3)
        return call.replyFlag(false);
    const DocumentPosition position = PageReference{call.argument(1), call.argument(2), ""}.resolveDirectly(*engine);
    const Text* formula = position.text();
    const bool found = formula && formula->isFormula();
    const auto name = [element = std::string(call.argument(3))](const std::string& words) {
        callPageFunction({"ust_nameFormula", element.c_str(), words.c_str()});
    };
    if (found)
        formulas::whenKnown(engine->document(), *formula, name);
    else
        name("");
    return call.replyFlag(found);
}

/// Such a command replies twice when it has run, and not at all outside the PDF layout.
JSCommand pdfCommand(std::size_t argumentCount, void (*run)(const ScriptCall&)) {
    return [=](const ScriptCall& call) {
        if (!reader().pdfView.shownPdf())
            return true;
        if (call.argumentCount() != argumentCount) {
            call.replyFlag(false);
            return true;
        }
        run(call);
        call.replyFlag(true);
        return call.replyFlag(true);
    };
}

void renderArea(const ScriptCall& call) {
    const auto number = [&](std::size_t argument) { return leadingNumber<float>(call.argument(argument)); };
    reader().pdfView.renderPdfPageZoomed({number(1), number(2), number(3), number(4)}, number(5));
}

void pageSizeUpdate(const ScriptCall& call) {
    reader().pdfView.resize(viewSizeOf(call));
}

bool updateHighlight(const ScriptCall& call) {
    const auto engine = reader().engine();
    if (!engine) {
        call.replyFlag(false);
    } else if (const DocumentPosition position = engine->getTextPosition()) {
        engine->renderer->renderSync(*position.section, *position.text(), position.fragment);
        const TextFragment* word = reader().markedWordAt(position);
        if (word && engine->highlightsFragments)
            engine->renderer->renderFragment(*position.section, word->owner(), *word);
    }
    return true;
}

bool getCurrPos(const ScriptCall& call) {
    const auto engine = currentEngineAs<AudioEngine>();
    const Audio* clip = engine ? engine->getAudioPosition().audio() : nullptr;
    call.reply(clip ? formatSignificant(clip->audioTime) : "");
    return true;
}

/// The work is left to the engine's worker, as a slow book would otherwise hold up the host's main thread.
JSCommand playback(bool play) {
    return [play](const ScriptCall& call) {
        const auto engine = currentEngineAs<BufferedAudioEngine>();
        const bool wasPlaying = engine && engine->isPlaying();
        if (engine)
            play ? engine->startPlaying() : engine->stopPlaying();
        call.reply(!engine ? "" : play || wasPlaying ? "1" : "0");
        return true;
    };
}

JSCommand step(bool (Engine::*move)()) {
    return [move](const ScriptCall& call) {
        const auto engine = reader().engine();
        const bool moved = engine && engine->resyncIfPlaying() && (*engine.*move)();
        reader().fitEngine();
        call.replyFlag(moved);
        return true;
    };
}

JSCommand stepByMode(Direction direction) {
    return [direction](const ScriptCall& call) {
        call.replyFlag(Navigation::navigate(reader(), reader().navigationMode, direction, false));
        return true;
    };
}

JSCommand selectMode(Direction direction) {
    return [direction](const ScriptCall& call) {
        reader().navigationMode = Navigation::cycleMode(reader(), reader().navigationMode, direction);
        return call.replyFlag(true);
    };
}

bool getCurrentMode(const ScriptCall& call) {
    call.reply(std::to_string(reader().navigationMode));
    return true;
}

JSCommand forwarded(ust_reader_renderer_callbackType event) {
    const bool takesArgument = event != ust_documentLoadComplete && event != ust_navigationLink;
    return [=](const ScriptCall& call) {
        if (!pageHost().rendererCallback || (takesArgument && call.argumentCount() != 1))
            return false;
        pageHost().rendererCallback(event, takesArgument ? call.argument(1) : "");
        return call.replyFlag(true);
    };
}

} // namespace

void addPageCommands(JSCommandTable& table) {
    table.insert({
        {"eval", eval},
        {"ust_documentReady", documentReady},
        {"reload", reload},
        {"navigateNext", step(&Engine::stepNext)},
        {"navigatePrev", step(&Engine::stepPrev)},
        {"navigateId", navigateId},
        {"followLink", followLink},
        {"updateHighlight", updateHighlight},
        {"getCurrPos", getCurrPos},
        {"play", playback(true)},
        {"stop", playback(false)},
        {"navigateNextMode", stepByMode(Direction::Forward)},
        {"navigatePrevMode", stepByMode(Direction::Backward)},
        {"selectNextMode", selectMode(Direction::Forward)},
        {"selectPrevMode", selectMode(Direction::Backward)},
        {"getCurrentMode", getCurrentMode},
        {"renderArea", pdfCommand(5, renderArea)},
        {"pageSizeUpdate", pdfCommand(2, pageSizeUpdate)},
        {"ust_documentLoadComplete", forwarded(ust_documentLoadComplete)},
        {"ust_bookmark", forwarded(ust_bookmark)},
        {"ust_bookmarkMenu", forwarded(ust_bookmarkMenu)},
        {"ust_externalLink", forwarded(ust_externalLink)},
        {"ust_navigationLink", forwarded(ust_navigationLink)},
        {"ust_ebrailleLink", forwarded(ust_ebrailleLink)},
        {"ttsSpeak", forwarded(ttsSpeak)},
        {"ust_speakFormula", speakFormula},
    });
}

} // namespace ust
