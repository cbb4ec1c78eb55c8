#!/usr/bin/env python3
"""Writes the reference documents of the reports from pandoc's default reference.odt, styled
like the HTML reports: a sans-serif body, dark-blue headings, A4 pages with 2 cm margins.

Run from this folder: python3 make_reference_docs.py (needs pandoc on the PATH)."""
import re
import subprocess
import zipfile

TARGETS = ["contour_ref.odt", "profile.odt", "contour_trace_profile.odt"]
HEADING_COLOUR = "#1f3864"


def restyle(styles: str) -> str:
    # Body text: Arial 11 pt instead of Times New Roman 12 pt.
    styles = styles.replace('style:font-name="Times New Roman" fo:font-size="12pt"',
                            'style:font-name="Arial" fo:font-size="11pt"')
    # Headings in the report colour.
    styles = re.sub(r'(<style:style style:name="Heading"[^>]*>.*?<style:text-properties )',
                    r'\1fo:color="%s" ' % HEADING_COLOUR, styles, count=1, flags=re.S)
    # A4 with 2 cm margins.
    styles = re.sub(r'fo:page-width="[^"]*"', 'fo:page-width="21cm"', styles)
    styles = re.sub(r'fo:page-height="[^"]*"', 'fo:page-height="29.7cm"', styles)
    for side in ("top", "bottom", "left", "right"):
        styles = re.sub(r'fo:margin-%s="[^"]*"(?=[^>]*fo:page-width|[^<]*</style:page-layout-properties)' % side,
                        'fo:margin-%s="2cm"' % side, styles)
    return styles


def main() -> None:
    default = subprocess.run(["pandoc", "--print-default-data-file", "reference.odt"],
                             check=True, capture_output=True).stdout
    with open("reference.tmp.odt", "wb") as f:
        f.write(default)
    with zipfile.ZipFile("reference.tmp.odt") as src:
        entries = [(info, src.read(info.filename)) for info in src.infolist()]
    for target in TARGETS:
        with zipfile.ZipFile(target, "w") as out:
            for info, data in entries:
                if info.filename == "styles.xml":
                    data = restyle(data.decode("utf-8")).encode("utf-8")
                # "mimetype" first and stored uncompressed, as the format asks.
                kind = zipfile.ZIP_STORED if info.filename == "mimetype" else zipfile.ZIP_DEFLATED
                out.writestr(info.filename, data, compress_type=kind)
    import os
    os.remove("reference.tmp.odt")


if __name__ == "__main__":
    main()
