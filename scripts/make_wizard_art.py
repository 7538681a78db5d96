#!/usr/bin/env python3
"""Writes the wizard's pictures dotweave/resources/wiz0.jpg .. wiz6.jpg (185 x 240 each).

Every picture is a depth mask drawn here or a stereogram that our own dotweave-cli renders
from one; ImageMagick's convert joins, marks and encodes them.
usage: make_wizard_art.py [path of dotweave-cli]   (default: build/cli/dotweave-cli/dotweave-cli)
"""
import math
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from make_samples import write_bmp8  # noqa: E402

ROOT = os.path.join(HERE, "..")
OUT = os.path.join(ROOT, "dotweave", "resources")
W, H = 185, 240
COLOURS = ["16777215", "65535", "16744448", "8388608", "255"]


def mask(fn):
    """A W x H depth mask from fn(u, v) -> 0..1, u and v from -1 to 1 (v down)."""
    rows = []
    for y in range(H):
        v = (y - H / 2) / (W / 2)
        rows.append([max(0, min(255, int(round(255 * fn((x - W / 2) / (W / 2), v))))) for x in range(W)])
    return rows


def sphere_ring(u, v):
    d = math.hypot(u, v)
    if d < 0.55:
        return 0.45 + 0.5 * math.sqrt(1 - (d / 0.55) ** 2)
    if 0.7 < d < 0.95:
        t = (d - 0.825) / 0.125
        return 0.15 + 0.25 * math.sqrt(max(0.0, 1 - t * t))
    return 0.0


def star(u, v):
    d, a = math.hypot(u, v), math.atan2(v, u) + math.pi / 2
    edge = 0.5 + 0.35 * math.cos(5 * a)
    return 0.9 * (1 - d / edge) + 0.1 if d < edge else 0.0


def pyramid(u, v):
    e = max(abs(u), abs(v) * 0.8)
    return max(0.0, 0.95 - e * 1.1)


def render(cli, mask_path, out, *sets, texture=None, blend=False):
    cmd = [cli, "render", mask_path, "-o", out, "--set", "CustomRez=1", "--set", f"PWidth={W}",
           "--set", f"PHeight={H}", "--set", "Base=26", "--set", "AutoBase=0", "--set", "DotNum=140"]
    for colour in COLOURS:
        cmd += ["--set", f"Colors.{colour}={colour}"]
    for s in sets:
        cmd += ["--set", s]
    if texture:
        cmd += ["--texture", texture]
    if blend:
        cmd += ["--blend"]
    subprocess.run(cmd, check=True)


def convert(*args):
    # ImageMagick's own, not a stand-in of the same name earlier on the path.
    subprocess.run(["/usr/bin/convert", *args], check=True)


def main():
    cli = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build/cli/dotweave-cli/dotweave-cli")
    texture = os.path.join(ROOT, "assets", "samples", "waves_texture.bmp")
    jpeg = ["-quality", "88", "-sampling-factor", "1x1"]
    with tempfile.TemporaryDirectory() as tmp:
        masks = {}
        for name, fn in (("ring", sphere_ring), ("star", star), ("pyramid", pyramid)):
            masks[name] = os.path.join(tmp, name + ".bmp")
            write_bmp8(masks[name], W, H, mask(fn))
        t = lambda name: os.path.join(tmp, name)  # noqa: E731
        render(cli, masks["ring"], t("dots.bmp"), "Randm=1", "UseGradient=1")
        render(cli, masks["star"], t("texture.bmp"), "Randm=0", texture=texture)
        render(cli, masks["pyramid"], t("plain.bmp"), "Randm=1", "UseGradient=0")
        render(cli, masks["ring"], t("blend.bmp"), "Randm=1", "UseGradient=1", "Blending.Effect=5",
               "Blending.Color=33023", "Blending.Volume=40", "Blending.Inverse=1", blend=True)
        out = lambda i: os.path.join(OUT, f"wiz{i}.jpg")  # noqa: E731
        convert(t("dots.bmp"), *jpeg, out(0))
        convert(masks["ring"], "-type", "TrueColor", *jpeg, out(1))
        # Half random dots, half texture: the two kinds of pattern.
        convert("(", t("dots.bmp"), "-crop", f"{W // 2}x{H}+0+0", ")", "(", t("texture.bmp"),
                "-crop", f"{W - W // 2}x{H}+{W // 2}+0", ")", "+repage", "+append", *jpeg, out(2))
        convert(t("texture.bmp"), *jpeg, out(3))
        convert(t("plain.bmp"), *jpeg, out(4))
        # Two marks one period apart over the random dots: the repetition period.
        convert(t("dots.bmp"), "-fill", "white", "-stroke", "black", "-draw",
                "polygon 67,6 87,6 77,20", "-draw", "polygon 93,6 113,6 103,20", *jpeg, out(5))
        convert(t("blend.bmp"), *jpeg, out(6))


if __name__ == "__main__":
    main()
