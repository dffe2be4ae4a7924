#!/usr/bin/env python3
"""Gives the descriptors of pdfLaTeX's fonts of symbols the ascent and descent of their FontBBox, as a PDF optimiser
writes them: usage `relations-latex-chain.py IN.pdf OUT.pdf` (needs qpdf and fix-qdf)."""
import re
import subprocess
import sys
import tempfile

expanded = subprocess.run(["qpdf", "--qdf", "--object-streams=disable", sys.argv[1], "-"], check=True,
                          capture_output=True).stdout


def deepen(match):
    descriptor = match.group(0)
    if b"+CMSY" not in descriptor:
        return descriptor
    descriptor = re.sub(rb"/Ascent \d+", b"/Ascent 775", descriptor)
    return re.sub(rb"/Descent -\d+", b"/Descent -960", descriptor)


edited = re.sub(rb"<<\n  /Ascent[^>]*?/Type /FontDescriptor\n[^>]*>>", deepen, expanded)
fixed = subprocess.run(["fix-qdf"], input=edited, check=True, capture_output=True).stdout
with tempfile.NamedTemporaryFile(suffix=".pdf") as qdf:
    qdf.write(fixed)
    qdf.flush()
    subprocess.run(["qpdf", qdf.name, sys.argv[2]], check=True)
