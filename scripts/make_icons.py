#!/usr/bin/env python3
"""Writes the program icons assets/icons/dotweave.svg and maskwright.svg (pure Python).

Dotweave's icon is a small random-dot stereogram of its own: rows of coloured dots that repeat
with a period, shorter inside a disc, so the disc floats for a viewer who diverges on the two
guide dots. Maskwright's is the depth mask of a sphere (white = near) under a wire frame.
The PNG sizes of the desktop theme are made from these files at build time.
"""
import os
import random

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets", "icons")

FRAME = '<rect x="8" y="8" width="240" height="240" rx="44" fill="url(#bg)"/>'


def svg(defs, body):
    return (
        '<svg xmlns="http://www.w3.org/2000/svg" width="256" height="256" viewBox="0 0 256 256">\n'
        f"<defs>{defs}</defs>\n{FRAME}\n{body}\n</svg>\n"
    )


def background(top, bottom):
    return (
        '<linearGradient id="bg" x1="0" y1="0" x2="0" y2="1">'
        f'<stop offset="0" stop-color="{top}"/><stop offset="1" stop-color="{bottom}"/>'
        "</linearGradient>"
    )


def dot_rows(cols, rows, period, inside):
    """Colour indices per cell: each cell repeats the one a period (less one in the disc) left."""
    rng = random.Random(1974)
    grid = []
    for r in range(rows):
        row = []
        for c in range(cols):
            link = c - (period - 1 if inside(c, r) else period)
            row.append(row[link] if link >= 0 else rng.randrange(4))
        grid.append(row)
    return grid


def dotweave():
    colours = ["#ffcf4a", "#ff6b6b", "#4ad6c8", "#b388ff"]
    cols, rows, cell, period = 20, 15, 10, 5
    left, top = 28, 62
    centre_c, centre_r = 11.0, 7.0

    def inside(c, r):
        return (c - centre_c) ** 2 + (r - centre_r) ** 2 <= 4.2**2

    body = []
    for r, row in enumerate(dot_rows(cols, rows, period, inside)):
        for c, index in enumerate(row):
            x, y = left + c * cell + cell / 2, top + r * cell + cell / 2
            body.append(f'<circle cx="{x:g}" cy="{y:g}" r="4.2" fill="{colours[index]}"/>')
    guide = period * cell / 2
    for x in (128 - guide, 128 + guide):
        body.append(f'<circle cx="{x:g}" cy="38" r="8" fill="#ffffff"/>')
    return svg(background("#2b4478", "#111a33"), "\n".join(body))


def maskwright():
    defs = background("#34373f", "#0c0d10") + (
        '<radialGradient id="depth" cx="0.5" cy="0.5" r="0.5">'
        '<stop offset="0" stop-color="#ffffff"/><stop offset="0.7" stop-color="#b4b4b4"/>'
        '<stop offset="1" stop-color="#4a4a4a"/></radialGradient>'
    )
    wire = 'fill="none" stroke="#ff9a3c" stroke-width="5" stroke-opacity="0.9"'
    body = [
        '<circle cx="128" cy="132" r="88" fill="url(#depth)"/>',
        f'<ellipse cx="128" cy="132" rx="88" ry="30" {wire}/>',
        f'<ellipse cx="128" cy="132" rx="34" ry="88" {wire}/>',
        f'<circle cx="128" cy="132" r="88" {wire}/>',
        f'<path d="M128 44 V220" {wire}/>',
    ]
    return svg(defs, "\n".join(body))


def main():
    os.makedirs(OUT, exist_ok=True)
    for name, text in (("dotweave.svg", dotweave()), ("maskwright.svg", maskwright())):
        with open(os.path.join(OUT, name), "w", encoding="ascii") as f:
            f.write(text)


if __name__ == "__main__":
    main()
