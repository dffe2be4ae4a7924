#!/usr/bin/env python3
# glyphs-type3-names.py OUT: writes a page of three lines in fonts of the kind that a page drawn from bitmaps uses, each
# glyph a filled box, whose text must come from the glyphs' names where the file gives no letters for them.
#
# The first line's font gives no text map and names each glyph 'a' and its code, as TeX names the glyphs of a font it
# draws from bitmaps, but for one glyph named after another code: code 28 is "fi" in TeX's T1 encoding, code 29 named
# a30 tells nothing, and from 128 on a font of letters holds the T1 encoding's accented letters. It reads
# "fine oer Œuvre".
# The second line's font has a text map, which gives codes 1 to 4 an empty text, a control character, a character of
# private use and the delete character, and code 5 the letter k: the first four take their letters from their names
# (f_f, fi, f_l, uni00E9), the fifth keeps its own and not its name's (f_f_i). It reads "effort fine flow café kite".
# The third line's first font names its glyphs by their codes but has a text map, which gives code 215 the sign of
# multiplication; its second names them so and has none, but holds no vowel, as TeX's font of text symbols, where code
# 183 is the middle dot of Latin-1. It reads "a 2×3 ·".
import sys

from written_pdf import add, objects, stream, write

BOX = b'500 0 0 0 400 600 d1 0 0 400 600 re f'
LETTERS = 'acefiknortw'


def type3(name, names, to_unicode=None):
    """A Type 3 font whose every named code draws the box."""
    procs = {glyph: add(stream(BOX)) for glyph in names.values()}
    differences = b' '.join(b'%d /%s' % (code, glyph.encode()) for code, glyph in sorted(names.items()))
    charprocs = b' '.join(b'/%s %d 0 R' % (glyph.encode(), ref) for glyph, ref in procs.items())
    widths = b' '.join(b'500' if code in names else b'0' for code in range(256))
    entries = b'/Type /Font /Subtype /Type3 /Name /%s /FontBBox [0 0 400 600] ' \
        b'/FontMatrix [0.001 0 0 0.001 0 0] /CharProcs << %s >> /Encoding << /Type /Encoding /Differences [%s] >> ' \
        b'/FirstChar 0 /LastChar 255 /Widths [%s] /Resources << >>' % (name, charprocs, differences, widths)
    if to_unicode:
        entries += b' /ToUnicode %d 0 R' % add(stream(to_unicode))
    return add(b'<< ' + entries + b' >>')


def cmap(pairs):
    chars = b'\n'.join(b'<%02X> <%s>' % (code, text.encode()) for code, text in pairs)
    return b'/CIDInit /ProcSet findresource begin 12 dict begin begincmap\n' \
        b'/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n' \
        b'/CMapName /Adobe-Identity-UCS def /CMapType 2 def\n' \
        b'1 begincodespacerange <00> <FF> endcodespacerange\n' \
        b'%d beginbfchar\n%s\nendbfchar\nendcmap CMapName currentdict /CMap defineresource pop end end' % (
            len(pairs), chars)


def words(*parts):
    """A TJ array of words, each a run of codes, parted by a gap as wide as a space."""
    return b'[' + b' -400 '.join(b'<%s>' % bytes(part).hex().encode() for part in parts) + b'] TJ'


bitmap = type3(b'F1', {**{ord(c): 'a%d' % ord(c) for c in LETTERS + 'uv'}, 28: 'a28', 29: 'a30', 215: 'a215'})
mapped_bitmap = type3(b'F3', {code: 'a%d' % code for code in (ord('a'), ord('2'), ord('3'), 215)},
                      cmap([(ord('a'), '0061'), (ord('2'), '0032'), (ord('3'), '0033'), (215, '00D7')]))
symbols = type3(b'F4', {183: 'a183'})
mapped_names = {ord(c): c for c in LETTERS}
mapped_names.update({1: 'f_f', 2: 'fi', 3: 'f_l', 4: 'uni00E9', 5: 'f_f_i'})
mapped = type3(b'F2', mapped_names, cmap([(ord(c), '%04X' % ord(c)) for c in LETTERS] +
                                         [(1, ''), (2, '0007'), (3, 'E001'), (4, '007F'), (5, '006B')]))

b = lambda text: list(text.encode())
content = b'BT /A 12 Tf 40 240 Td ' + words([28] + b('ne'), b('o') + [29] + b('er'), [215] + b('uvre')) + \
    b' 0 -60 Td /B 12 Tf ' + words(b('e') + [1] + b('ort'), [2] + b('ne'), [3] + b('ow'), b('caf') + [4],
                                   [5] + b('ite')) + \
    b' 0 -60 Td /C 12 Tf ' + words(b('a'), b('2') + [215] + b('3')) + b' /D 12 Tf ' + words(b'', [183]) + b' ET'
contents = add(stream(content))
pages = len(objects) + 2
page = add(b'<< /Type /Page /Parent %d 0 R /MediaBox [0 0 400 300] /Contents %d 0 R '
           b'/Resources << /Font << /A %d 0 R /B %d 0 R /C %d 0 R /D %d 0 R >> >> >>' % (
               pages, contents, bitmap, mapped, mapped_bitmap, symbols))
add(b'<< /Type /Pages /Kids [%d 0 R] /Count 1 >>' % page)
catalog = add(b'<< /Type /Catalog /Pages %d 0 R >>' % pages)

write(sys.argv[1], catalog)
