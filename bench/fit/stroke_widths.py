#!/usr/bin/python3
"""Translated texts wider than their source, measured in LibreCAD's stroke fonts, that the check
report does not list too-wide.

Each drawing is extracted, translated German-like (Cyrillic and Greek letters written in Latin
ones, then every word made 35 % longer, its letters repeated) and rebuilt with the defaults and
with --no-fit. Every translated one-line text of each rebuilt drawing is then measured as LibreCAD
draws it, independently of the program: in the LibreCAD font (.lff) named like its style, else
in standard.lff, a character that font lacks in unicode.lff; its height, width factor (code 41)
and a paragraph text's "\\W" taken; a paragraph wider than its wrapping width is several lines
and left out. A text more than 5 % wider than its source is "unlisted" when
the check report of that rebuild does not list it too-wide. Prints a row a drawing and the
totals.

  bench/fit/stroke_widths.py BUILD/src/verbadraft-cli [--keep DIR] [--render DIR] [DRAWING...]

--keep DIR keeps the rebuilt drawings and their check reports there; --render DIR prints both
rebuilds with LibreCAD's dxf2pdf into PNGs there (NAME-fit.png, NAME-nofit.png).
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile

import ezdxf
from ezdxf import recover

from overflow import render

CORPUS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "shared",
                      "corpus")
DEFAULT = [
    *(f"LibreCAD__LibreCAD/librecad/support/library/sheets/{n}.dxf" for n in (
        "A1_1_draw", "A1_2_draw", "A2_1_draw", "A2_2_draw", "A3_1_draw", "A3_2_draw", "A4",
        "A4_1_draw", "A4_1_text", "A4_2_draw", "A4_2_text")),
    "LibreCAD__LibreCAD/librecad/support/library/misc/a3.dxf",
    "zamtmn__zcad/environment/runtimefiles/AllCPU-AllOS/zcadelectrotech/data/examples/test_dxf/"
    "em.dxf",
]
LFF = "/usr/share/librecad/fonts"

LATIN = dict(zip("абвгдеёжзийклмнопрстуфхцчшщъыьэюя",
                 ["a", "b", "w", "g", "d", "e", "jo", "sh", "s", "i", "j", "k", "l", "m", "n",
                  "o", "p", "r", "s", "t", "u", "f", "ch", "z", "tsch", "sch", "schtsch", "", "y",
                  "", "e", "ju", "ja"]))
LATIN.update(zip("αβγδεζηθικλμνξοπρστυφχψω",
                 ["a", "b", "g", "d", "e", "z", "i", "th", "i", "k", "l", "m", "n", "x", "o", "p",
                  "r", "s", "t", "y", "f", "ch", "ps", "o"]))


def latin(word):
    out = ""
    for c in word:
        t = LATIN.get(c.lower())
        out += c if t is None else (t.capitalize() if c.isupper() else t)
    return out


def grow(match):
    w = latin(match.group(0))
    if not re.search(r"[^\W\d_]", w):
        return w
    return w + (w * 3)[:max(1, round(len(w) * 0.35))].lower()


CODE = re.compile(r"(\\[A-Za-z~](?:[^;\\]*;)?|\\U\+[0-9A-Fa-f]{4}|%%[a-zA-Z])")


def pseudo_translate(path):
    lines = open(path, "rb").read().decode("utf-16").split("\r\n")
    out = []
    for line in lines:
        if line.startswith("##") or not line:
            out.append(line)
            continue
        parts = CODE.split(line)
        out.append("".join(p if i % 2 else re.sub(r"\w+", grow, p) for i, p in enumerate(parts)))
    open(path, "wb").write("\r\n".join(out).encode("utf-16"))


FONTS = {}


def lff(name):
    """code point -> advance in font units (right edge + letter spacing), and the word space."""
    if name in FONTS:
        return FONTS[name]
    path = os.path.join(LFF, name + ".lff")
    if not os.path.exists(path):
        FONTS[name] = None
        return None
    glyphs, refs, spacing, word = {}, {}, 3.0, 6.75
    current = None
    for line in open(path, encoding="utf-8", errors="replace"):
        line = line.strip()
        m = re.match(r"#\s*LetterSpacing:\s*([\d.]+)", line)
        if m:
            spacing = float(m.group(1))
        m = re.match(r"#\s*WordSpacing:\s*([\d.]+)", line)
        if m:
            word = float(m.group(1))
        m = re.match(r"\[#?([0-9A-Fa-f]+)\]", line)
        if m:
            current = int(m.group(1), 16)
            glyphs[current] = 0.0
            continue
        if current is None or not line or line.startswith("#"):
            continue
        if line.startswith("C"):
            refs.setdefault(current, []).append(int(line[1:5], 16))
            continue
        for point in line.split(";"):
            xs = point.split(",")
            try:
                glyphs[current] = max(glyphs[current], float(xs[0]))
            except ValueError:
                pass
    for c, rs in refs.items():
        for r in rs:
            glyphs[c] = max(glyphs[c], glyphs.get(r, 0.0))
    FONTS[name] = ({c: e + spacing for c, e in glyphs.items()}, word)
    return FONTS[name]


def width(text, style, height, factor):
    font = lff(style.lower()) or lff("standard")
    fallback = lff("unicode")
    w = 0.0
    for ch in text:
        if ch == " ":
            w += font[1]
        elif ord(ch) in font[0]:
            w += font[0][ord(ch)]
        else:
            w += fallback[0].get(ord(ch), 9.0)
    return w / 9.0 * height * factor


def one_line_texts(doc):
    """handle -> (text, width) of each single-line text and one-line paragraph text."""
    found = {}
    for e in doc.entitydb.values():
        kind = e.dxftype()
        if kind in ("TEXT", "ATTRIB", "ATTDEF"):
            text = e.dxf.text
            factor = e.dxf.get("width", 1.0)
            height = e.dxf.get("height", 1.0)
            text = re.sub(r"%%[dD]", "°", text)
        elif kind == "MTEXT":
            raw = e.text
            # The style's width factor, as CAD programs draw paragraph texts (a style missing
            # from the table is Standard): a paragraph rewritten as a single-line text carries
            # it in its own.
            name = e.dxf.get("style", "Standard")
            style = doc.styles.get(name) if name in doc.styles else doc.styles.get("Standard")
            factor = style.dxf.get("width", 1.0) if style is not None else 1.0
            m = re.match(r"\{\\W([\d.]+);", raw)
            if m:
                factor *= float(m.group(1))
            text = e.plain_text()
            height = e.dxf.get("char_height", 1.0)
            if "\n" in text.strip():
                continue
        else:
            continue
        text = re.sub(r"\\U\+([0-9A-Fa-f]{4})", lambda m: chr(int(m.group(1), 16)), text)
        text = text.replace("\\~", " ").strip()
        w = width(text, e.dxf.get("style", "Standard"), height, factor)
        # A paragraph wider than its wrapping width is drawn on several lines.
        if kind == "MTEXT" and 0 < e.dxf.get("width", 0) < w:
            continue
        found[e.dxf.handle] = (text, w)
    return found


def read(path):
    try:
        return ezdxf.readfile(path)
    except ezdxf.DXFStructureError:
        return recover.readfile(path)[0]


def unlisted(before, rebuilt, report):
    listed = {line.split(",")[1] for line in report.splitlines() if ",too-wide," in line}
    after = one_line_texts(rebuilt)
    translated = wider = missed = 0
    for handle, (text, w) in after.items():
        if handle not in before or text == before[handle][0] or before[handle][1] <= 0:
            continue
        translated += 1
        if w > 1.05 * before[handle][1]:
            wider += 1
            missed += handle not in listed
    return translated, wider, missed


def run(cli, args, cwd):
    subprocess.run([cli, *args], cwd=cwd, check=True, stdout=subprocess.DEVNULL)


def main():
    args = sys.argv[1:]
    if not args:
        sys.exit(__doc__)
    cli = os.path.abspath(args.pop(0))
    keep = pictures = None
    while args[:1] in (["--keep"], ["--render"]):
        folder = os.path.abspath(args[1])
        os.makedirs(folder, exist_ok=True)
        if args[0] == "--keep":
            keep = folder
        else:
            pictures = folder
        args = args[2:]
    drawings = args or [os.path.join(CORPUS, d) for d in DEFAULT]
    sums = [0] * 6
    print(f"{'drawing':<14} {'texts':>5} | fit: {'wider':>5} {'unlisted':>8} | no fit: {'wider':>5}"
          f" {'unlisted':>8}")
    with tempfile.TemporaryDirectory() as tmp:
        work_root = keep or tmp
        for path in drawings:
            name = os.path.splitext(os.path.basename(path))[0]
            work = os.path.join(work_root, name)
            os.makedirs(work, exist_ok=True)
            shutil.copy(path, work)
            os.chmod(os.path.join(work, name + ".dxf"), 0o644)
            run(cli, ["extract", "--yes", name + ".dxf"], work)
            pseudo_translate(os.path.join(work, name + "-trans1.txt"))
            before = one_line_texts(read(os.path.join(work, name + ".dxf")))
            row = []
            for flags, out in (([], "fit"), (["--no-fit"], "nofit")):
                run(cli, ["rebuild", "--yes", *flags, name + "-trans1.txt"], work)
                shutil.move(os.path.join(work, name + "-trans.dxf"), os.path.join(work, out + ".dxf"))
                shutil.move(os.path.join(work, name + "-trans-check.csv"),
                            os.path.join(work, out + "-check.csv"))
                report = open(os.path.join(work, out + "-check.csv"), encoding="utf-8-sig").read()
                row.append(unlisted(before, read(os.path.join(work, out + ".dxf")), report))
                if pictures:
                    render(os.path.join(work, out + ".dxf"), pictures, name + "-" + out)
            (total, fw, fm), (_, nw, nm) = row
            for i, v in enumerate((total, fw, fm, 0, nw, nm)):
                sums[i] += v
            print(f"{name:<14} {total:>5} |      {fw:>5} {fm:>8} |         {nw:>5} {nm:>8}",
                  flush=True)
    print(f"{'all':<14} {sums[0]:>5} |      {sums[1]:>5} {sums[2]:>8} |         {sums[4]:>5}"
          f" {sums[5]:>8}")


if __name__ == "__main__":
    main()
