#!/usr/bin/python3
"""Texts that overflow their frame before and after fitting.

Each drawing is extracted, translated with a pseudo-translation that makes every word 35 %
longer (its letters repeated), and rebuilt twice: with --no-fit and with fitting. ezdxf measures
every text of the three drawings with its own fonts (an independent measure), and a translated
text overflows when its box crosses a frame line (LINE, polyline edge) that its source's box did
not cross. Each translated one-line text more than 5 % wider than its source (by its ink along
its direction) must be listed too-wide in the check report: the column "unlisted" counts those
that are not. Prints one row a drawing and the totals; --render DIR also
prints the drawings with LibreCAD's dxf2pdf into PNGs there.

  bench/fit/overflow.py BUILD/src/verbadraft-cli [--render DIR] [DRAWING...]
"""
import math
import os
import re
import shutil
import subprocess
import sys
import tempfile

import logging

import ezdxf
from ezdxf import recover
from ezdxf import bbox
from ezdxf.addons import MTextExplode

CORPUS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "shared",
                      "corpus")
DEFAULT = [
    *(f"LibreCAD__LibreCAD/librecad/support/library/sheets/{n}.dxf" for n in (
        "A1_1_draw", "A1_2_draw", "A2_1_draw", "A2_2_draw", "A3_1_draw", "A3_2_draw", "A4",
        "A4_1_draw", "A4_1_text", "A4_2_draw", "A4_2_text")),
    "LibreCAD__LibreCAD/librecad/support/library/misc/a3.dxf",
    "zamtmn__zcad/environment/runtimefiles/AllCPU-AllOS/zcadelectrotech/data/examples/test_dxf/"
    "elscheme.dxf",
    "mozman__ezdxf/examples_dxf/acad_table_simple.dxf",
]


def grow(match):
    w = match.group(0)
    if not re.search(r"[^\W\d_]", w):
        return w
    return w + (w * 3)[:max(1, round(len(w) * 0.35))].lower()


CODE = re.compile(r"(\\[A-Za-z~](?:[^;\\]*;)?|\\U\+[0-9A-Fa-f]{4}|%%[a-zA-Z])")


def pseudo_translate(path):
    raw = open(path, "rb").read()
    lines = raw.decode("utf-16").split("\r\n")
    out = []
    for line in lines:
        if line.startswith("##") or not line:
            out.append(line)
            continue
        parts = CODE.split(line)
        out.append("".join(p if i % 2 else re.sub(r"\w+", grow, p) for i, p in enumerate(parts)))
    open(path, "wb").write("\r\n".join(out).encode("utf-16"))


def segments(layout):
    for e in layout:
        t = e.dxftype()
        if t == "LINE":
            yield (e.dxf.start.x, e.dxf.start.y), (e.dxf.end.x, e.dxf.end.y)
        elif t == "LWPOLYLINE":
            pts = [(p[0], p[1]) for p in e.get_points("xy")]
            if e.closed and pts:
                pts.append(pts[0])
            yield from zip(pts, pts[1:])
        elif t == "POLYLINE" and not e.is_3d_polyline:
            pts = [(v.dxf.location.x, v.dxf.location.y) for v in e.vertices]
            if e.is_closed and pts:
                pts.append(pts[0])
            yield from zip(pts, pts[1:])


def crosses(box, seg):
    """Whether a segment passes through the inside of a box (x0, y0, x1, y1)."""
    (x0, y0, x1, y1), ((ax, ay), (bx, by)) = box, seg
    # Liang-Barsky clipping against the box.
    t0, t1, dx, dy = 0.0, 1.0, bx - ax, by - ay
    for p, q in ((-dx, ax - x0), (dx, x1 - ax), (-dy, ay - y0), (dy, y1 - ay)):
        if p == 0:
            if q <= 0:
                return False
        else:
            r = q / p
            if p < 0:
                t0 = max(t0, r)
            else:
                t1 = min(t1, r)
    return t1 - t0 > 1e-9


def extents(e, doc):
    """The ink of a text: a paragraph text's by its lines, not its wrapping width."""
    if e.dxftype() != "MTEXT":
        return bbox.extents([e], fast=False)
    scratch = doc.blocks.new(name="OVERFLOW_SCRATCH") if "OVERFLOW_SCRATCH" not in doc.blocks \
        else doc.blocks.get("OVERFLOW_SCRATCH")
    for old in list(scratch):
        scratch.delete_entity(old)
    with MTextExplode(scratch) as explode:
        explode.explode(e, destroy=False)
    return bbox.extents(list(scratch.query("TEXT")), fast=False)


def ink(e, doc):
    """The extents of a text as drawn, or None."""
    # CAD programs draw a text whose style is missing in Standard.
    if e.dxf.get("style", "Standard") not in doc.styles:
        e.dxf.style = "Standard"
    try:
        ext = extents(e, doc)
    except Exception:
        return None
    return ext if ext.has_data else None


def texts(doc):
    """handle -> (box, layout key) of every TEXT and MTEXT, and each layout's frame lines."""
    found, frames = {}, {}
    layouts = [doc.modelspace()] + [b for b in doc.blocks if not b.name.startswith("*Paper")
                                    and b.name != "OVERFLOW_SCRATCH"]
    for layout in layouts:
        key = getattr(layout, "name", "*Model_Space")
        frames[key] = list(segments(layout))
        for e in layout.query("TEXT MTEXT"):
            ext = ink(e, doc)
            if ext is None:
                continue
            # A little inside the ink: a text that touches its frame does not cross it.
            h = e.dxf.get("char_height" if e.dxftype() == "MTEXT" else "height", 1) or 1
            m = 0.1 * h
            box = (ext.extmin.x + m, ext.extmin.y + m, ext.extmax.x - m, ext.extmax.y - m)
            if box[0] < box[2] and box[1] < box[3]:
                found[e.dxf.handle] = (box, key)
    return found, frames


def overflowing(source, translated):
    src, frames = texts(source)
    out, out_frames = texts(translated)
    count = total = 0
    for handle, (box, key) in out.items():
        if handle not in src:
            continue
        total += 1
        before = {i for i, s in enumerate(frames.get(key, [])) if crosses(src[handle][0], s)}
        after = {i for i, s in enumerate(out_frames.get(key, [])) if crosses(box, s)}
        count += bool(after - before)
    return count, total


def scratch_owners(doc):
    if "OVERFLOW_SCRATCH" not in doc.blocks:
        return set()
    return {doc.blocks.get("OVERFLOW_SCRATCH").block_record_handle}


def one_line_texts(doc):
    """handle -> (text, length along its direction) of each single-line text and one-line
    paragraph text, by its ink."""
    found = {}
    for e in list(doc.entitydb.values()):
        # The scratch block of extents() holds pieces of exploded texts, destroyed in turn.
        if not e.is_alive or (e.dxf.hasattr("owner") and e.dxf.owner in scratch_owners(doc)):
            continue
        kind = e.dxftype()
        if kind in ("TEXT", "ATTRIB", "ATTDEF"):
            text = e.dxf.text
        elif kind == "MTEXT":
            # A table's drawn copy (*T...) wraps each cell at its width: a cell may grow within
            # its cell.
            owner = doc.entitydb.get(e.dxf.get("owner"))
            if owner is not None and owner.dxftype() == "BLOCK_RECORD" and \
                    owner.dxf.name.upper().startswith("*T"):
                continue
            text = e.plain_text()
            if "\n" in text.strip():
                continue
        else:
            continue
        ext = ink(e, doc)
        if ext is None:
            continue
        angle = e.dxf.get("rotation", 0) % 180
        upright = 45 < angle < 135
        length = ext.size.y if upright else ext.size.x
        found[e.dxf.handle] = (text.strip(), length)
    return found


def unlisted(source, fitted, report):
    """Translated one-line texts of the fitted drawing more than 5 % wider than their source
    that the check report does not list too-wide."""
    listed = {line.split(",")[1] for line in report.splitlines() if ",too-wide," in line}
    before, after = one_line_texts(source), one_line_texts(fitted)
    count = 0
    for handle, (text, length) in after.items():
        if handle in before and text != before[handle][0] and length > 1.05 * before[handle][1]:
            count += handle not in listed
    return count


def read(path):
    # ezdxf's recover mode reads what its strict reader refuses, and refuses some it reads.
    try:
        return ezdxf.readfile(path)
    except ezdxf.DXFStructureError:
        return recover.readfile(path)[0]


def run(cli, args, cwd):
    subprocess.run([cli, *args], cwd=cwd, check=True, stdout=subprocess.DEVNULL)


def render(dxf, folder, name):
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
    # dxf2pdf writes NAME.pdf beside NAME.dxf, whatever -o says, for a single drawing.
    copy = os.path.join(folder, name + ".dxf")
    shutil.copy(dxf, copy)
    pdf = os.path.join(folder, name + ".pdf")
    subprocess.run(["librecad", "dxf2pdf", copy], env=env, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, timeout=300)
    os.remove(copy)
    subprocess.run(["pdftoppm", "-r", "100", "-png", "-singlefile", pdf,
                    os.path.join(folder, name)], check=True)
    os.remove(pdf)


def main():
    logging.disable(logging.WARNING)  # matplotlib's font look-ups, once a text
    args = sys.argv[1:]
    if not args:
        sys.exit(__doc__)
    cli = os.path.abspath(args.pop(0))
    pictures = None
    if args[:1] == ["--render"]:
        pictures = os.path.abspath(args[1])
        os.makedirs(pictures, exist_ok=True)
        args = args[2:]
    drawings = args or [os.path.join(CORPUS, d) for d in DEFAULT]
    sums = [0, 0, 0, 0]
    print(f"{'drawing':<22} {'texts':>5} {'no fit':>6} {'fit':>4} {'narrowed':>8} {'too-wide':>8}"
          f" {'unlisted':>8}")
    with tempfile.TemporaryDirectory() as tmp:
        for path in drawings:
            name = os.path.splitext(os.path.basename(path))[0]
            work = os.path.join(tmp, name)
            os.mkdir(work)
            shutil.copy(path, work)
            os.chmod(os.path.join(work, name + ".dxf"), 0o644)
            run(cli, ["extract", "--yes", name + ".dxf"], work)
            pseudo_translate(os.path.join(work, name + "-trans1.txt"))
            rebuilt = os.path.join(work, name + "-trans.dxf")
            run(cli, ["rebuild", "--yes", "--no-fit", name + "-trans1.txt"], work)
            shutil.move(rebuilt, os.path.join(work, "nofit.dxf"))
            run(cli, ["rebuild", "--yes", name + "-trans1.txt"], work)
            report = open(os.path.join(work, name + "-trans-check.csv"), encoding="utf-8-sig").read()
            narrowed, too_wide = report.count(",narrowed,"), report.count(",too-wide,")
            source = read(os.path.join(work, name + ".dxf"))
            before, total = overflowing(source, read(os.path.join(work, "nofit.dxf")))
            fitted = read(rebuilt)
            after, _ = overflowing(source, fitted)
            wider = unlisted(read(os.path.join(work, name + ".dxf")), fitted, report)
            for i, v in enumerate((total, before, after, wider)):
                sums[i] += v
            print(f"{name:<22} {total:>5} {before:>6} {after:>4} {narrowed:>8} {too_wide:>8}"
                  f" {wider:>8}", flush=True)
            if pictures:
                render(os.path.join(work, "nofit.dxf"), pictures, name + "-nofit")
                render(rebuilt, pictures, name + "-fit")
    print(f"{'all':<22} {sums[0]:>5} {sums[1]:>6} {sums[2]:>4} {'':>8} {'':>8} {sums[3]:>8}")


if __name__ == "__main__":
    main()
