/// Vowel signs that stand before their consonant, put where Unicode writes them: after it. A file whose text map
/// follows the drawing gives such a sign, a glyph of its own drawn left of its consonant cluster, before the cluster,
/// as XeLaTeX does for Bengali, Tamil, Sinhala, Khmer and Burmese. Used on the thread that reads the file.
#pragma once

#include "platform/pdf_file.h"

#include <vector>

namespace ust {

/// A vowel sign, or a medial consonant, that is drawn left of its consonant.
bool isPreBase(char32_t code);

/// Whether the characters of a word, as Poppler gives them, hold such a sign before its cluster.
bool holdsPreBaseSignsFirst(const std::vector<platform::PdfCharacter>& characters, int rotation);

/// How many such signs end a word, drawn before the consonant that begins the next, which belong to it.
std::size_t preBaseSignsAtTheEnd(const std::vector<platform::PdfCharacter>& characters,
                                 const std::vector<platform::PdfCharacter>& next, int rotation);

/// Moves each such sign after the consonant cluster that it is drawn before, in a time linear in the word: after
/// the consonant, its nukta, each further consonant that a virama joins to it and its medials. Malayalam's form of ra
/// after a consonant, a glyph of virama and ra drawn so, goes before a form of ya or va drawn after the cluster.
void putPreBaseSignsAfterTheirClusters(std::vector<platform::PdfCharacter>& characters, int rotation);

/// Whether a glyph of the word gives its letters in an order, or with a letter, that no text of its script holds, as
/// XeLaTeX's text map gives some conjuncts: see `mendGlyphTexts`.
bool holdsGlyphTextsToMend(const std::vector<platform::PdfCharacter>& characters, int rotation);

/// Gives such glyphs the letters that they draw, in Unicode's order: Bengali's ya-phala, given as ya and a virama
/// after the consonant that it goes on, as the virama and ya; a stacker that a glyph gives before a vowel sign, where
/// it stacks no consonant, and a joiner that it gives before a virama, where it joins nothing, are no part of the text;
/// a Khmer subscript or consonant shifter drawn under or over the glyph of its consonant and vowel sign, and given
/// after it, goes before the vowel sign; a Telugu, Kannada or Gurmukhi consonant and virama, a glyph of the form of a
/// conjunct's second consonant drawn under or after the first, are read as the virama and consonant after the first,
/// before its vowel signs; a Lao tone mark given before the niggahita that it stands over goes after it.
void mendGlyphTexts(std::vector<platform::PdfCharacter>& characters, int rotation);

/// The two parts of a vowel that stands on both sides of its cluster, each a sign of its own after the consonant,
/// become the vowel, as a reader searches and hears it.
void composeVowelParts(std::vector<platform::PdfCharacter>& characters);

/// How many characters begin `next` that are the form of a Telugu, Kannada or Gurmukhi consonant drawn under or after
/// the consonant cluster that ends `characters`, which Poppler may take for a word of its own as it has no advance,
/// otherwise 0: see `mendGlyphTexts`.
std::size_t belowBaseFormAtTheStart(const std::vector<platform::PdfCharacter>& characters,
                                    const std::vector<platform::PdfCharacter>& next, int rotation);

/// How many characters begin `next` that are a reph drawn on the consonant cluster that ends `characters`, which
/// Poppler may take for a word of its own, otherwise 0: see `putRephsBeforeTheirClusters`.
std::size_t rephAtTheStart(const std::vector<platform::PdfCharacter>& characters,
                           const std::vector<platform::PdfCharacter>& next, int rotation);

/// How many characters begin `next` that are a joiner after the virama that ends `characters`, which asks for the
/// half form of the consonant before that virama, as Devanagari's eyelash ra, given as a glyph of its own that Poppler
/// may take for a word: 1, otherwise 0. It is read with the virama, and the ra before it is no reph.
std::size_t joinerAtTheStart(const std::vector<platform::PdfCharacter>& characters,
                             const std::vector<platform::PdfCharacter>& next);

/// Whether the word holds a reph that a text map which follows the drawing gives after the cluster it is drawn on.
bool holdsRephsAfterTheirClusters(const std::vector<platform::PdfCharacter>& characters, int rotation);

/// Moves each reph, the form of ra and virama that stands on the end of the consonant cluster that they begin, before
/// that cluster, as Unicode writes it: a glyph that gives ra and virama, or Malayalam's dot reph, with no advance of
/// its own, or Kannada's ra and virama with the advance of its reph, drawn within the cluster given before it or at
/// its end. A ra and virama drawn where they stand, as a half form, an
/// eyelash ra or one given before its cluster, is read as it is given. Linear in the word.
void putRephsBeforeTheirClusters(std::vector<platform::PdfCharacter>& characters, int rotation);

} // namespace ust
