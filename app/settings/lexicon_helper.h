/// The reader's pronunciation lexicons, which the data-sync client keeps. Every change is saved at once. They belong to
/// the main thread.
#pragma once

#include <string>
#include <vector>

namespace lq {

struct LexiconEntry {
    std::string word;
    std::string replacement;

    bool operator==(const LexiconEntry&) const = default;
};

namespace LQLexiconHelper {

std::vector<std::string> getAllLexiconNames();
/// A lexicon of that name stays as it is.
void addNewVoiceLexicon(const std::string& name);
void deleteVoiceLexicon(const std::string& name);

/// The empty name stands for none.
std::string currentLexicon();
void setCurrentLexicon(const std::string& name);

std::vector<LexiconEntry> getLexiconFor(const std::string& name);
/// A word that the lexicon holds, in exactly this spelling, keeps its place and gets the new replacement.
/// False where nothing was saved, as for an empty word.
bool addLexicon(const std::string& name, const std::string& word, const std::string& replacement);
bool wordExistsInLexicon(const std::string& name, const std::string& word);
void deleteLexiconLine(const std::string& word, const std::string& name);
bool moveLexiconLine(const std::string& name, int from, int to);

} // namespace LQLexiconHelper
} // namespace lq
