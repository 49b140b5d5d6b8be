"""The ink of a preview picture beside ezdxf's drawing add-on's rendering of the same drawing
over the same area: both rasterised at one size, their ink masks dilated a few pixels, and
each picture's ink measured against the other's dilated ink.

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

SIZE = 480  # pixels along the picture's longer side
DILATION = 3  # pixels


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
    # ezdxf is asked for hatches' outlines only (its drawing add-on draws no pattern lines), so
    # the preview's hatch fills are outlined here too.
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
    doc, _ = recover.readfile(drawing)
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
    ax.set_xlim(x, x + w)
    ax.set_ylim(y, y + h)
    ax.set_aspect("auto")
    fig.patch.set_facecolor("white")
    ax.set_facecolor("white")
    fig.savefig(png_path, dpi=100, facecolor="white")
    plt.close(fig)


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
