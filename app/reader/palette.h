/// The named colours that text settings offer.
#pragma once

#include "reader/colour.h"

namespace lq::palette {

constexpr Colour colLumenquillWhite = Colour::fromRgb(0xFFFFFF);
constexpr Colour colLumenquillOffWhite = Colour::fromRgb(0xFDFDFA);
constexpr Colour colLumenquillPaleGrey = Colour::fromRgb(0xF4F4F0);
constexpr Colour colLumenquillLightGrey = Colour::fromRgb(0xD9D9D9);
constexpr Colour colLumenquillGrey = Colour::fromRgb(0x575757);
constexpr Colour colLumenquillDarkGrey = Colour::fromRgb(0x1C1C1C);
constexpr Colour colLumenquillBlack = Colour::fromRgb(0x000000);
constexpr Colour colLumenquillCream = Colour::fromRgb(0xFFFF9B);
constexpr Colour colLumenquillYellow = Colour::fromRgb(0xFFFF00);
constexpr Colour colLumenquillSoftOrange = Colour::fromRgb(0xFEEBA9);
constexpr Colour colLumenquillLightOrange = Colour::fromRgb(0xFED854);
constexpr Colour colLumenquillOrange = Colour::fromRgb(0xFFCC00);
constexpr Colour colLumenquillDarkOrange = Colour::fromRgb(0xDE8400);
constexpr Colour colLumenquillLightGreen = Colour::fromRgb(0xCCFF66);
constexpr Colour colLumenquillGreen = Colour::fromRgb(0x009900);
constexpr Colour colLumenquillDarkGreen = Colour::fromRgb(0x003300);
constexpr Colour colLumenquillLightBlue = Colour::fromRgb(0xDBEEF4);
constexpr Colour colLumenquillBlue = Colour::fromRgb(0x0000FF);
constexpr Colour colLumenquillDarkBlue = Colour::fromRgb(0x0000A0);
constexpr Colour colLumenquillLightPink = Colour::fromRgb(0xFFD1E0);
constexpr Colour colLumenquillPink = Colour::fromRgb(0xFF3399);
constexpr Colour colLumenquillLightPurple = Colour::fromRgb(0xE6E0EC);
constexpr Colour colLumenquillPurple = Colour::fromRgb(0x604A7B);
constexpr Colour colLumenquillDarkPurple = Colour::fromRgb(0x392B49);
constexpr Colour colLumenquillLightRed = Colour::fromRgb(0xFF9F9F);
constexpr Colour colLumenquillRed = Colour::fromRgb(0xFF0000);
constexpr Colour colLumenquillDarkRed = Colour::fromRgb(0x800000);
constexpr Colour colLumenquillSepia = Colour::fromRgb(0xFAF4E8);
constexpr Colour colLumenquillLightBrown = Colour::fromRgb(0xE2C5A8);
constexpr Colour colLumenquillBrown = Colour::fromRgb(0x9E6934);
constexpr Colour colLumenquillDarkBrown = Colour::fromRgb(0x4C2600);

/// The application's own orange, outside the palette: the word highlight of the default colours.
constexpr Colour colOrange = Colour::fromRgb(0xF6A62F);

} // namespace lq::palette
