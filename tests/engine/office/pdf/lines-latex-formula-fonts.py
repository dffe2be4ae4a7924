#!/usr/bin/env python3
# lines-latex-formula-fonts.py IN OUT: rewrites a file that `qpdf --qdf --object-streams=disable` wrote, then
# `fix-qdf OUT > FIXED` and `qpdf FIXED NAME.pdf` make it whole again.
# Gives the fonts of mathematics of a QDF file the ascent and descent that some producers write for them: the symbols'
# from their font boxes, reaching far past their ink, and the blackboard letters' from the letters' height alone.
import re, sys
text = open(sys.argv[1], 'rb').read().decode('latin-1')
out = []
for obj in re.split(r'(?m)^(?=%% Original object ID)', text):
    name = re.search(r'/FontName /[A-Z]{6}\+(\w+)', obj) if '/Type /FontDescriptor' in obj else None
    if name:
        box = [int(v) for v in re.search(r'/FontBBox \[([^\]]*)\]', obj).group(1).split()]
        face = name.group(1)
        limits = None
        if face.startswith('CMSY') or face.startswith('LMMathSymbols'):
            limits = (box[3], box[1])
        elif face.startswith('MSBM'):
            limits = (464, 0)
        elif face.startswith('CMEX') or face.startswith('LMMathExtension'):
            limits = (40, -600)
        if limits:
            obj = re.sub(r'/Ascent -?\d+', '/Ascent %d' % limits[0], obj)
            obj = re.sub(r'/Descent -?\d+', '/Descent %d' % limits[1], obj)
    out.append(obj)
open(sys.argv[2], 'wb').write(''.join(out).encode('latin-1'))
