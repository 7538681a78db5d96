#!/usr/bin/env python3
"""Writes the about box picture shared/ui/resources/about_bgr.jpg (360 x 270) of both programs.

The top band is a small random-dot stereogram of our own: each row repeats its dots with a period
that is shorter inside an ellipse, so the ellipse floats for a viewer who diverges on the picture.
Below it a darker window for the scrolling credits (56, 124, 249 x 99) and the picture of the OK
button (275, 233, 73 x 28). Needs rsvg-convert and ImageMagick's convert.
"""
import os
import random
import subprocess
import tempfile

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
OUT = os.path.join(ROOT, "shared", "ui", "resources", "about_bgr.jpg")
W, H, BAND, PERIOD, DOT = 360, 270, 112, 36, 3
COLOURS = ["#1f6fb2", "#35a0d8", "#7fd3f0", "#0d3b66", "#f4d35e", "#5ab0c8"]


def stereogram_band(rng):
    dots = []
    for y in range(0, BAND, DOT):
        row = []
        for x in range(0, W, DOT):
            inside = ((x - W / 2) / 90) ** 2 + ((y - BAND / 2) / 36) ** 2 < 1
            period = PERIOD - (6 if inside else 0)
            source = x - period
            colour = row[source // DOT] if source >= 0 else rng.choice(COLOURS)
            row.append(colour)
            dots.append(f'<rect x="{x}" y="{y}" width="{DOT}" height="{DOT}" fill="{colour}"/>')
    return "\n".join(dots)


def svg(rng):
    return f"""<svg xmlns="http://www.w3.org/2000/svg" width="{W}" height="{H}">
<defs>
<linearGradient id="bg" x1="0" y1="0" x2="0" y2="1">
<stop offset="0" stop-color="#0b2a4a"/><stop offset="1" stop-color="#02101f"/></linearGradient>
<linearGradient id="ok" x1="0" y1="0" x2="0" y2="1">
<stop offset="0" stop-color="#3c8fd0"/><stop offset="1" stop-color="#1b4f82"/></linearGradient>
</defs>
<rect width="{W}" height="{H}" fill="url(#bg)"/>
{stereogram_band(rng)}
<rect x="0" y="{BAND}" width="{W}" height="2" fill="#acf2ff"/>
<rect x="52" y="120" width="257" height="107" rx="6" fill="#020a14" stroke="#2a5f8f"/>
<rect x="275" y="233" width="73" height="28" rx="6" fill="url(#ok)" stroke="#acf2ff"/>
<text x="311.5" y="252" font-family="DejaVu Sans" font-weight="bold" font-size="14"
 fill="#ffffff" text-anchor="middle">OK</text>
</svg>
"""


def main():
    rng = random.Random(1974)
    with tempfile.TemporaryDirectory() as tmp:
        source, png = os.path.join(tmp, "about.svg"), os.path.join(tmp, "about.png")
        with open(source, "w") as f:
            f.write(svg(rng))
        subprocess.run(["rsvg-convert", "-o", png, source], check=True)
        os.makedirs(os.path.dirname(OUT), exist_ok=True)
        subprocess.run(["convert", png, "-strip", "-quality", "92", OUT], check=True)


if __name__ == "__main__":
    main()
