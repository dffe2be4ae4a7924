#include "settings/lexicon_helper.h"

#include "shell/text_format.h"

#include <datasync/lexicons.h>
#include <datasync/reader_settings.h>

#include <optional>

namespace lq::LQLexiconHelper {
namespace {

std::optional<int> indexOf(const std::string& name, const std::string& word) {
    const int count = datasync_lq_lexicons_getEntryCount(name.c_str());
    for (int index = 0; index < count; ++index) {
        if (word == datasync_lq_lexicons_getWordAt(name.c_str(), index))
            return index;
    }
    return {};
}

} // namespace

std::vector<std::string> getAllLexiconNames() {
    std::vector<std::string> names;
    for (int index = 0, count = datasync_lq_lexicons_count(); index < count; ++index)
        names.push_back(textOrEmpty(datasync_lq_lexicons_getNameAt(index)));
    return names;
}

void addNewVoiceLexicon(const std::string& name) {
    datasync_lq_lexicons_add(name.c_str());
}

void deleteVoiceLexicon(const std::string& name) {
    datasync_lq_lexicons_delete_dictionary(name.c_str());
}

std::string currentLexicon() {
    return textOrEmpty(datasync_lq_settings_getSelectedLexicon());
}

void setCurrentLexicon(const std::string& name) {
    datasync_lq_settings_setSelectedLexicon(name.c_str());
}

std::vector<LexiconEntry> getLexiconFor(const std::string& name) {
    std::vector<LexiconEntry> entries(datasync_lq_lexicons_getEntryCount(name.c_str()));
    for (unsigned index = 0; index < entries.size(); ++index) {
        entries[index].word = textOrEmpty(datasync_lq_lexicons_getWordAt(name.c_str(), index));
        entries[index].replacement = textOrEmpty(datasync_lq_lexicons_getReplacementAt(name.c_str(), index));
    }
    return entries;
}

bool addLexicon(const std::string& name, const std::string& word, const std::string& replacement) {
    return datasync_lq_lexicons_addWord(name.c_str(), word.c_str(), replacement.c_str());
}

bool wordExistsInLexicon(const std::string& name, const std::string& word) {
    return indexOf(name, word).has_value();
}

void deleteLexiconLine(const std::string& word, const std::string& name) {
    if (const std::optional<int> index = indexOf(name, word))
        datasync_lq_lexicons_deleteEntryAt(name.c_str(), *index);
}

bool moveLexiconLine(const std::string& name, int from, int to) {
    return datasync_lq_lexicons_moveEntry(name.c_str(), from, to);
}

} // namespace lq::LQLexiconHelper
