#!/usr/bin/env python3
# unended-replacements.py OUT: writes three pages, each with a replacement text that is left open or nested.
#
# The first page begins a replacement, "twelve" for the glyphs "12", and never ends it: the text drawn after it is
# part of what it replaces, and the page reads "Read before twelve".
# The second nests a replacement "two" within one "one" and ends both: the outer stands for all within it, and the
# page reads "one end".
# The third draws a form that begins a replacement, "form" for "F", and never ends it, and then a line of its own:
# the replacement ends with the form, and the page reads "Before form" and then "After".
import sys

from written_pdf import add, objects, stream, write

font = add(b'<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>')
form_content = b'BT /F1 12 Tf 90 240 Td /Span << /ActualText (form) >> BDC (F) Tj ET'
form = add(stream(form_content, b' /Type /XObject /Subtype /Form /BBox [0 0 400 300] '
                       b'/Resources << /Font << /F1 %d 0 R >> >>' % font))
contents = [
    b'BT /F1 12 Tf 40 240 Td (Read before ) Tj /Span << /ActualText (twelve) >> BDC (12) Tj 0 -30 Td (and after) Tj ET',
    b'BT /F1 12 Tf 40 240 Td /Span << /ActualText (one) >> BDC (1) Tj /Span << /ActualText (two) >> BDC (2) Tj EMC '
    b'(3) Tj EMC ( end) Tj ET',
    b'BT /F1 12 Tf 40 240 Td (Before) Tj ET /X1 Do BT /F1 12 Tf 40 210 Td (After) Tj ET',
]
pages = len(objects) + 2 * len(contents) + 1
kids = []
for content in contents:
    body = add(stream(content))
    kids.append(add(b'<< /Type /Page /Parent %d 0 R /MediaBox [0 0 400 300] /Contents %d 0 R '
                    b'/Resources << /Font << /F1 %d 0 R >> /XObject << /X1 %d 0 R >> >> >>' % (pages, body, font, form)))
add(b'<< /Type /Pages /Kids [%s] /Count %d >>' % (b' '.join(b'%d 0 R' % kid for kid in kids), len(kids)))
catalog = add(b'<< /Type /Catalog /Pages %d 0 R >>' % pages)

write(sys.argv[1], catalog)
