#!/usr/bin/env python3
"""Gives the descriptors of pdfLaTeX's ten-point text, math italic and symbol fonts (CMR10, CMMI10, CMSY10) the ascent
and descent of their FontBBox, as a PDF optimiser writes them: `descriptors-from-bbox.py IN.pdf OUT.pdf` (needs qpdf
and fix-qdf)."""
import re
import subprocess
import sys
import tempfile

expanded = subprocess.run(["qpdf", "--qdf", "--object-streams=disable", sys.argv[1], "-"], check=True,
                          capture_output=True).stdout


def from_box(match):
    descriptor = match.group(0)
    if not re.search(rb"/FontName /[A-Z]{6}\+CM(R|MI|SY)10\n", descriptor):
        return descriptor
    box = re.search(rb"/FontBBox \[\s*(-?\d+)\s+(-?\d+)\s+(-?\d+)\s+(-?\d+)\s*\]", descriptor)
    descriptor = re.sub(rb"/Ascent -?\d+", b"/Ascent " + box.group(4), descriptor)
    return re.sub(rb"/Descent -?\d+", b"/Descent " + box.group(2), descriptor)


edited = re.sub(rb"<<\n  /Ascent[^>]*?/Type /FontDescriptor\n[^>]*>>", from_box, expanded)
fixed = subprocess.run(["fix-qdf"], input=edited, check=True, capture_output=True).stdout
with tempfile.NamedTemporaryFile(suffix=".pdf") as qdf:
    qdf.write(fixed)
    qdf.flush()
    subprocess.run(["qpdf", qdf.name, sys.argv[2]], check=True)
