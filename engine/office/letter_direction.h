/// Which way a letter is written, as the passes that read a PDF line in its order weigh it. Any thread may call it.
#pragma once

#include <unicode/uchar.h>

namespace ust {

/// The direction that a character gives the text around it, as Unicode's bidirectional algorithm takes it: none for
/// digits, signs, spaces and marks, which take the direction of the text around them.
enum class Strong { None, LeftToRight, RightToLeft };

inline Strong strongDirectionOf(char32_t code) {
    switch (u_charDirection(static_cast<UChar32>(code))) {
    case U_LEFT_TO_RIGHT:
        return Strong::LeftToRight;
    case U_RIGHT_TO_LEFT:
    case U_RIGHT_TO_LEFT_ARABIC:
        return Strong::RightToLeft;
    default:
        return Strong::None;
    }
}

/// A letter of Hebrew, Arabic or another script written from the right.
inline bool isRightToLeft(char32_t code) {
    return strongDirectionOf(code) == Strong::RightToLeft;
}

/// A letter of Arabic script, or of another that is written as it is, its letters joined.
inline bool isArabicLetter(char32_t code) {
    return u_charDirection(static_cast<UChar32>(code)) == U_RIGHT_TO_LEFT_ARABIC;
}

} // namespace ust
