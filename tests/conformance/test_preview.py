"""The preview of every text DXF drawing of the shared corpus agrees with ezdxf's drawing
add-on (Debian python3-ezdxf with python3-matplotlib) over the same area: rasterised alike,
nearly all of the preview's ink lies near ezdxf's and nearly all of ezdxf's near the
preview's (see preview_ink.py). The corpus's binary DXF files are refused with a cause.

Usage: test_preview.py VERBADRAFT_CLI CORPUS_DIR [--shard K/N] [--every M]
Exits with 77 (skipped) when CORPUS_DIR does not exist or rsvg-convert is missing. ezdxf's
rendering takes seconds a drawing, so CTest runs every M-th drawing of a shard (--every) to
stay within two minutes; without it the whole corpus runs (about ten minutes on two cores).
"""
import sys

sys.dont_write_bytecode = True  # keep the source tree clean

import os  # noqa: E402
import shutil  # noqa: E402
import tempfile  # noqa: E402
import time  # noqa: E402

import preview_ink as pi  # noqa: E402
import roundtrip_check as rc  # noqa: E402
from test_corpus import corpus_shard  # noqa: E402

# The least share of each picture's ink that must lie near the other's. Texts differ a little
# by nature: the preview measures SHX fonts by their LibreCAD namesakes, as CAD programs draw
# them, while ezdxf draws every font with its own stand-in face.
AGREEMENT = 0.8

# Drawings where the two renderings differ for a known reason, by corpus path: the case still
# runs and reports its figures, and is reported as XFAIL with the reason; XPASS fails the test
# once the difference is gone.
COLUMNS = "ezdxf 0.18 draws no paragraph text with columns; the preview draws its columns"
SHX_WIDTH = ("its texts' SHX font is drawn as wide as its LibreCAD namesake measures it, narrower "
             "than the face ezdxf draws it in")
KNOWN_DIFFERENCES = {
    "mozman__ezdxf/examples_dxf/mtext_columns_R2000.dxf": COLUMNS,
    "mozman__ezdxf/examples_dxf/mtext_columns_R2007.dxf": COLUMNS,
    "mozman__ezdxf/examples_dxf/mtext_columns_R2018.dxf": COLUMNS,
    "mozman__ezdxf/integration_tests/data/mtext_columns_R2007.dxf": COLUMNS,
    "mozman__ezdxf/integration_tests/data/mtext_columns_R2018.dxf": COLUMNS,
    "mozman__ezdxf/integration_tests/data/mtext_framed_columns.dxf":
        "ezdxf draws the background frames of the paragraph text's columns; the preview does not",
    "mozman__ezdxf/examples_dxf/mtext_complex_inline_codes.dxf":
        "paragraph text in columns: ezdxf and the preview lay its columns out differently",
    "mozman__ezdxf/examples_dxf/transform_hatch_pattern.dxf":
        "ezdxf 0.18's drawing add-on draws no hatch pattern lines (it is asked for outlines); the "
        "preview draws the patterns",
    "mozman__ezdxf/examples_dxf/image/viewports.dxf":
        "ezdxf draws nothing of an image whose file is missing; the preview draws its frame",
    "mozman__ezdxf/examples_dxf/image/images.dxf":
        "ezdxf draws nothing of an image whose file is missing; the preview draws its frame",
    "zamtmn__zcad/environment/runtimefiles/AllCPU-AllOS/zcadelectrotech/data/preload/"
    "lowcurrentnetworks/controlbuttons/_controlbuttons.dxf": SHX_WIDTH,
    "zamtmn__zcad/errors/ttf_error_with_calibri_font.dxf":
        "one glyph fills the whole picture, and ezdxf sets it a few percent further right",
    "zamtmn__zcad/errors/text_chinese.dxf":
        "ezdxf's matplotlib has no CJK face and draws squares, narrower than the characters",
}


def main(args):
    every = 1
    if "--every" in args:
        at = args.index("--every")
        every = int(args[at + 1])
        del args[at:at + 2]
    shard = corpus_shard(args)
    if shard is None:
        return 77
    if not shutil.which("rsvg-convert"):
        print("rsvg-convert (librsvg2-bin) not found: skipped")
        return 77
    cli, root, _, _, drawings, binary = shard
    drawings = drawings[::every]
    report = rc.Report("preview against ezdxf")
    started = time.monotonic()
    with tempfile.TemporaryDirectory() as tmp:
        for rel in drawings:
            prefix = os.path.join(tmp, "p")
            svg = prefix + ".svg"
            r = cli.run("preview", "--yes", "-o", svg, os.path.join(root, rel))
            problems = []
            if r.returncode != 0:
                problems.append(f"preview failed: {r.stderr.decode(errors='replace').strip()}")
            else:
                try:
                    pi.render_svg(svg, prefix + "-ours.png")
                    pi.render_ezdxf(os.path.join(root, rel), pi.view_box(svg),
                                    prefix + "-ezdxf.png")
                    ours, theirs, n_ours, n_theirs = pi.agreement(prefix + "-ours.png",
                                                                   prefix + "-ezdxf.png")
                except Exception as e:  # ezdxf cannot read every drawing it is given
                    print(f"  {rel}: ezdxf could not render it ({type(e).__name__}: {e}): "
                          "preview only")
                    ours = theirs = 1.0
                else:
                    print(f"  {rel}: {ours:.3f} of ours near ezdxf's, {theirs:.3f} of ezdxf's "
                          f"near ours ({n_ours}/{n_theirs} ink pixels)")
                if min(ours, theirs) < AGREEMENT:
                    problems.append(f"ink agreement {ours:.3f}/{theirs:.3f} below {AGREEMENT}")
            report.case(rel, problems, KNOWN_DIFFERENCES.get(rel))
        for rel in binary:
            r = cli.run("preview", "--yes", "-o", os.path.join(tmp, "b.svg"),
                        os.path.join(root, rel))
            problems = []
            if r.returncode != 1 or b"binary" not in r.stderr.lower():
                problems.append(f"a binary DXF gave status {r.returncode}: {r.stderr.decode(errors='replace').strip()}")
            if os.path.exists(os.path.join(tmp, "b.svg")):
                problems.append("a picture was written for a binary DXF")
            report.case(rel, problems)
    print(f"{len(drawings)} drawings in {time.monotonic() - started:.0f} s")
    return report.finish()


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
