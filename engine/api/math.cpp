#include <ust/math.h>

#include "api/guard.h"
#include "audio/math_speech.h"

using namespace ust;

void ust_reader_math_setRulesDir(const char* folder) {
    math::setRulesDir(fromHost(folder));
}

const char* ust_reader_math_getLanguages() {
    return guarded<const char*>("", math::getLanguages);
}

bool ust_reader_math_setLanguage(const char* language) {
    return guarded(false, [&] { return math::setLanguage(fromHost(language)); });
}

bool ust_reader_math_setSpeechStyle(int style) {
    return guarded(false, [&] { return math::setSpeechStyle(style); });
}

bool ust_reader_math_setSpeechVerbosity(int verbosity) {
    return guarded(false, [&] { return math::setSpeechVerbosity(verbosity); });
}

bool ust_reader_math_setImpairment(int impairment) {
    return guarded(false, [&] { return math::setImpairment(impairment); });
}

bool ust_reader_math_setChemistry(int chemistry) {
    return guarded(false, [&] { return math::setChemistry(chemistry); });
}
