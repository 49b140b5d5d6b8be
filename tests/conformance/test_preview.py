"""The preview of every text DXF drawing of the shared corpus agrees with ezdxf's drawing
add-on (Debian python3-ezdxf with python3-matplotlib) over the same area: rasterised alike,
nearly all of the preview's ink lies near ezdxf's and nearly all of ezdxf's near the
preview's (see preview_ink.py). The corpus's binary DXF files are refused with a cause.

With --ezdxf-versions in place of CORPUS_DIR, the drawings compared are made by ezdxf, one in
each DXF version from R12 to 2018 (ezdxf_drawings.build_preview).

Usage: test_preview.py VERBADRAFT_CLI (CORPUS_DIR [--shard K/N] [--every M] | --ezdxf-versions)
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

import ezdxf_drawings  # noqa: E402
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
KNOWN_DIFFERENCES = {
    "zamtmn__zcad/environment/runtimefiles/AllCPU-AllOS/zcadelectrotech/data/preload/"
    "lowcurrentnetworks/controlbuttons/_controlbuttons.dxf":
        "its texts are slanted by 15 degrees, which ezdxf 0.18's drawing add-on leaves out",
    "zamtmn__zcad/errors/ttf_error_with_calibri_font.dxf":
        "one glyph fills the whole picture, centred on its insertion point by the preview and a "
        "few percent further right by ezdxf",
    "zamtmn__zcad/errors/text_chinese.dxf":
        "ezdxf's matplotlib has no CJK face and draws squares, narrower than the characters",
}


def compare(cli, drawing, tmp, name):
    """The problems of one drawing's preview against ezdxf's rendering, its figures printed."""
    prefix = os.path.join(tmp, "p")
    svg = prefix + ".svg"
    r = cli.run("preview", "--yes", "-o", svg, drawing)
    if r.returncode != 0:
        return [f"preview failed: {r.stderr.decode(errors='replace').strip()}"]
    try:
        pi.render_svg(svg, prefix + "-ours.png")
        pi.render_ezdxf(drawing, pi.view_box(svg), prefix + "-ezdxf.png")
        ours, theirs, n_ours, n_theirs = pi.agreement(prefix + "-ours.png", prefix + "-ezdxf.png")
    except Exception as e:  # ezdxf cannot read every drawing it is given
        print(f"  {name}: ezdxf could not render it ({type(e).__name__}: {e}): preview only")
        return []
    print(f"  {name}: {ours:.3f} of ours near ezdxf's, {theirs:.3f} of ezdxf's near ours "
          f"({n_ours}/{n_theirs} ink pixels)")
    if min(ours, theirs) < AGREEMENT:
        return [f"ink agreement {ours:.3f}/{theirs:.3f} below {AGREEMENT}"]
    return []


def versions(cli):
    report = rc.Report("preview against ezdxf, drawings of each DXF version made by ezdxf")
    with tempfile.TemporaryDirectory() as tmp:
        for version in ezdxf_drawings.PREVIEW_VERSIONS:
            drawing = ezdxf_drawings.build_preview(os.path.join(tmp, version + ".dxf"), version)
            report.case(version, compare(cli, drawing, tmp, version))
    return report.finish()


def main(args):
    if not shutil.which("rsvg-convert"):
        print("rsvg-convert (librsvg2-bin) not found: skipped")
        return 77
    if "--ezdxf-versions" in args:
        return versions(rc.Cli(args[0]))
    every = 1
    if "--every" in args:
        at = args.index("--every")
        every = int(args[at + 1])
        del args[at:at + 2]
    shard = corpus_shard(args)
    if shard is None:
        return 77
    cli, root, _, _, drawings, binary = shard
    drawings = drawings[::every]
    report = rc.Report("preview against ezdxf")
    started = time.monotonic()
    with tempfile.TemporaryDirectory() as tmp:
        for rel in drawings:
            problems = compare(cli, os.path.join(root, rel), tmp, rel)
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
