"""The ink of a preview picture beside ezdxf's drawing add-on's rendering of the same drawing
over the same area: both rasterised at one size, their ink masks dilated a few pixels, and
each picture's ink measured against the other's dilated ink. What this ezdxf's add-on leaves
out (hatch pattern lines, image frames) is drawn into its picture from ezdxf's own geometry.

Used by test_preview.py; `preview_ink.py CLI DRAWING OUT_PREFIX` renders one drawing's pair of
PNG pictures for a look.
"""
import os
import re
import subprocess
import sys

import matplotlib

matplotlib.use("Agg")
import matplotlib.image  # noqa: E402
import matplotlib.pyplot as plt  # noqa: E402
from ezdxf import recover  # noqa: E402
from ezdxf.addons.drawing import Frontend, RenderContext  # noqa: E402
from ezdxf.addons.drawing.config import Configuration, HatchPolicy  # noqa: E402
from ezdxf.addons.drawing.matplotlib import MatplotlibBackend  # noqa: E402
from ezdxf.addons.drawing.properties import LayoutProperties  # noqa: E402
from ezdxf.lldxf.const import DXFAttributeError  # noqa: E402
from ezdxf.render import hatching  # noqa: E402

SIZE = 480  # pixels along the picture's longer side
DILATION = 3  # pixels
PATTERN_SEGMENTS = 200_000  # at most this many pattern dashes and frame sides added to ezdxf's


def view_box(svg_path):
    with open(svg_path, encoding="utf-8") as f:
        head = f.read(2000)
    m = re.search(r'viewBox="([^"]+)"', head)
    x, y, w, h = map(float, m.group(1).split())
    return x, -(y + h), w, h  # in drawing units, y up


def pixels(w, h):
    k = SIZE / max(w, h)
    return max(1, round(w * k)), max(1, round(h * k))


def render_svg(svg_path, png_path):
    """The picture with its thin lines drawn two pixels wide, as ezdxf's are drawn here: the
    comparison is of the geometry, not of line widths or fills."""
    x, y, w, h = view_box(svg_path)
    pw, ph = pixels(w, h)
    with open(svg_path, encoding="utf-8") as f:
        svg = f.read()
    unit = max(w, h) / SIZE
    svg = re.sub(r'(<g fill="none" stroke-width=")[^"]*', r"\g<1>%g" % (2 * unit), svg, count=1)
    # ezdxf is asked for hatches' outlines (and their pattern lines drawn apart, as its drawing
    # add-on draws none), so the preview's hatch fills are outlined here too.
    svg = re.sub(r'fill="#[0-9a-f]{6}" fill-rule="evenodd"', 'fill="none"', svg)
    thick = png_path + ".svg"
    with open(thick, "w", encoding="utf-8") as f:
        f.write(svg)
    subprocess.run(["rsvg-convert", "-w", str(pw), "-h", str(ph), "-b", "white", "-o", png_path,
                    thick], check=True, capture_output=True)
    os.remove(thick)


def render_ezdxf(drawing, box, png_path):
    x, y, w, h = box
    pw, ph = pixels(w, h)
    # This ezdxf reads "\U+" escapes with upper-case digits only, CAD programs either case.
    with open(drawing, "rb") as f:
        data = f.read()
    upper = re.sub(rb"\\U\+([0-9a-fA-F]{4})", lambda m: b"\\U+" + m.group(1).upper(), data)
    if upper != data:
        drawing = png_path + ".dxf"
        with open(drawing, "wb") as f:
            f.write(upper)
    doc, _ = recover.readfile(drawing)
    if upper != data:
        os.remove(drawing)
    # A layer that objects name but the layer table lacks is made as CAD programs make it, in
    # colour 7: ezdxf's drawing add-on would draw their paragraph texts white on the white sheet.
    named = set()
    for e in doc.entitydb.values():
        try:
            if e.dxf.hasattr("layer"):
                named.add(e.dxf.layer)
        except DXFAttributeError:  # an object without layers, such as a table in this ezdxf
            continue
    for name in named:
        if name and not doc.layers.has_entry(name):
            doc.layers.add(name)
    fig = plt.figure(figsize=(pw / 100, ph / 100), dpi=100)
    ax = fig.add_axes([0, 0, 1, 1])
    ax.set_axis_off()
    # Hatches as their outlines: this ezdxf draws no pattern lines.
    # Lines at least a pixel wide, as the preview's are at this size.
    config = Configuration.defaults().with_changes(hatch_policy=HatchPolicy.SHOW_OUTLINE,
                                                   min_lineweight=1.0)
    ctx = RenderContext(doc)
    sheet = LayoutProperties.from_layout(doc.modelspace())
    sheet.set_colors("#ffffff")  # the preview's white sheet, on which colour 7 is black
    Frontend(ctx, MatplotlibBackend(ax), config=config).draw_layout(
        doc.modelspace(), finalize=False, layout_properties=sheet)
    draw_undrawn(doc.modelspace(), ax)
    ax.set_xlim(x, x + w)
    ax.set_ylim(y, y + h)
    ax.set_aspect("auto")
    fig.patch.set_facecolor("white")
    ax.set_facecolor("white")
    fig.savefig(png_path, dpi=100, facecolor="white")
    plt.close(fig)


def undrawn_lines(entities, depth=0):
    """What ezdxf's drawing add-on leaves out, from ezdxf's own geometry, as line segments: the
    dashes of hatch patterns (it draws their outlines alone) and the frames of images (it draws
    no image; CAD programs show the frame of one whose file is missing), among `entities` and
    the blocks they insert."""
    for e in entities:
        kind = e.dxftype()
        if kind not in ("HATCH", "IMAGE", "INSERT"):
            continue
        layer = e.doc.layers.get(e.dxf.layer) if e.doc and e.doc.layers.has_entry(e.dxf.layer) \
            else None
        if layer is not None and (layer.is_off() or layer.is_frozen()):
            continue
        if kind == "HATCH":
            try:
                # Text boxes kept: CAD programs leave them out of the pattern, as the preview does.
                yield from hatching.hatch_entity(e, filter_text_boxes=False)
            except (hatching.HatchingError, ArithmeticError, ValueError):
                continue
        elif kind == "IMAGE":
            try:
                if e.dxf.get("clipping", 0):
                    frame = e.boundary_path_wcs()
                else:  # the whole image, from the outer corner of its first pixel
                    at, u, v = e.dxf.insert, e.dxf.u_pixel * e.dxf.image_size.x, \
                        e.dxf.v_pixel * e.dxf.image_size.y
                    frame = [at, at + u, at + u + v, at + v]
            except (ArithmeticError, ValueError, AttributeError):
                continue
            yield from zip(frame, frame[1:] + frame[:1])
        elif kind == "INSERT" and depth < 8:
            try:
                yield from undrawn_lines(e.virtual_entities(), depth + 1)
            except Exception:  # a block reference ezdxf cannot transform
                continue


def draw_undrawn(layout, ax):
    xs, ys = [], []
    for n, (start, end) in enumerate(undrawn_lines(layout)):
        if n >= PATTERN_SEGMENTS:
            break
        xs += [start.x, end.x, None]
        ys += [start.y, end.y, None]
    if xs:
        ax.plot(xs, ys, color="black", linewidth=0.75, solid_capstyle="round")


def ink(png_path):
    img = matplotlib.image.imread(png_path)[:, :, :3]
    return (img < 0.9).any(axis=2)


def dilate(mask, r=DILATION):
    out = mask.copy()
    h, w = mask.shape
    for dy in range(-r, r + 1):
        for dx in range(-r, r + 1):
            if dx * dx + dy * dy > r * r:
                continue
            src = mask[max(0, -dy):h - max(0, dy), max(0, -dx):w - max(0, dx)]
            out[max(0, dy):max(0, dy) + src.shape[0], max(0, dx):max(0, dx) + src.shape[1]] |= src
    return out


def agreement(ours_png, theirs_png):
    """(share of our ink near theirs, share of their ink near ours, our ink pixels, theirs)."""
    a, b = ink(ours_png), ink(theirs_png)
    if a.shape != b.shape:
        h, w = min(a.shape[0], b.shape[0]), min(a.shape[1], b.shape[1])
        a, b = a[:h, :w], b[:h, :w]
    na, nb = int(a.sum()), int(b.sum())
    near_theirs = (a & dilate(b)).sum() / na if na else 1.0
    near_ours = (b & dilate(a)).sum() / nb if nb else 1.0
    return near_theirs, near_ours, na, nb


if __name__ == "__main__":
    cli, drawing, prefix = sys.argv[1:4]
    svg = prefix + ".svg"
    subprocess.run([cli, "preview", "--yes", "-o", svg, drawing], check=True)
    render_svg(svg, prefix + "-ours.png")
    render_ezdxf(drawing, view_box(svg), prefix + "-ezdxf.png")
    print("ours near ezdxf %.3f, ezdxf near ours %.3f (%d, %d ink pixels)" %
          agreement(prefix + "-ours.png", prefix + "-ezdxf.png"))
