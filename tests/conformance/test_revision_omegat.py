"""A revision translated in OmegaT with the memory of the earlier rebuild: a drawing is extracted
to XLIFF, translated and rebuilt (which writes NAME-trans.tmx), then revised with ezdxf (a text
changed, one deleted, one added, one moved); the revision's XLIFF file goes into an OmegaT
project with that TMX file in tm/auto/, and OmegaT's console mode fills every segment whose
source is unchanged with the earlier translation as an exact match and leaves the changed and
added ones untranslated. OmegaT 3.6 reads the formatting codes of external TMX files (TMX
inline elements) only with its option for level 2 tags (ext_tmx_show_level2): with it every
unchanged segment is filled, without it (its default) those without codes, and the others are
left as they were.

Usage: test_revision_omegat.py VERBADRAFT_CLI
Exits with 77 (skipped) when omegat is not installed.
"""
import sys

sys.dont_write_bytecode = True  # keep the source tree clean

import os  # noqa: E402
import shutil  # noqa: E402
import tempfile  # noqa: E402

import ezdxf  # noqa: E402
import omegat_project  # noqa: E402
import roundtrip_check as rc  # noqa: E402
from test_revisions import translate_xliff, units  # noqa: E402

TEXTS = ["Main Hall", "Kitchen", "Storage Room", "Emergency exit"]
MTEXTS = ["Open {\\C1;the valve} slowly", "Notes:\\PKeep clear"]


PREFERENCES = """<?xml version="1.0" encoding="UTF-8" ?>
<omegat>
<preference version="1.0">
<ext_tmx_show_level2>{level2}</ext_tmx_show_level2>
</preference>
</omegat>
"""


def build(path):
    doc = ezdxf.new("R2010")
    msp = doc.modelspace()
    for i, t in enumerate(TEXTS):
        msp.add_text(t, dxfattribs={"insert": (0, 5 * i)})
    for i, t in enumerate(MTEXTS):
        msp.add_mtext(t, dxfattribs={"insert": (50, 5 * i)})
    doc.saveas(path)


def revise(src, dst):
    """"Main Hall" changed, "Kitchen" deleted, "Storage Room" moved, a text added."""
    doc = ezdxf.readfile(src)
    msp = doc.modelspace()
    texts = {e.dxf.text: e for e in msp.query("TEXT")}
    texts["Main Hall"].dxf.text = "Main Hall East"
    msp.delete_entity(texts["Kitchen"])
    texts["Storage Room"].dxf.insert = (20, 20)
    msp.add_text("Added note", dxfattribs={"insert": (0, -10)})
    doc.saveas(dst)


def translate(tmp, name, xlf, tmx, level2):
    """OmegaT's console mode on a project of the XLIFF file with the TMX file in tm/auto/, with
    preferences of its own; the units of the file it writes."""
    project = omegat_project.create(os.path.join(tmp, name.replace(" ", "-")))
    shutil.copy(xlf, os.path.join(project, "source"))
    os.makedirs(os.path.join(project, "tm", "auto"))
    shutil.copy(tmx, os.path.join(project, "tm", "auto"))
    config = os.path.join(tmp, name.replace(" ", "-") + "-config")
    os.makedirs(config)
    with open(os.path.join(config, "omegat.prefs"), "w", encoding="utf-8") as f:
        f.write(PREFERENCES.format(level2=str(level2).lower()))
    omegat_project.run(project, "--mode=console-translate", f"--config-dir={config}")
    return units(os.path.join(project, "target", os.path.basename(xlf)))


def main():
    if shutil.which("omegat") is None:
        print("omegat is not installed: skipped")
        return rc.SKIP
    cli = rc.Cli(sys.argv[1])
    report = rc.Report("OmegaT with the rebuild's TMX")
    with tempfile.TemporaryDirectory() as tmp:
        old, new = os.path.join(tmp, "old"), os.path.join(tmp, "new")
        os.makedirs(old)
        os.makedirs(new)
        a, b = os.path.join(old, "plan.dxf"), os.path.join(new, "plan.dxf")
        build(a)
        revise(a, b)
        cli.must("extract", "--yes", "--xliff", "--target-lang", "de-DE", a)
        old_xlf = os.path.join(old, "plan-trans1.xlf")
        translate_xliff(old_xlf)
        cli.must("rebuild", "--yes", "--no-fit", old_xlf)
        tmx = os.path.join(old, "plan-trans.tmx")
        earlier = {}
        for source, target in units(old_xlf).values():
            earlier.setdefault(source, target)

        # OmegaT 3.6 offers no unit without a target: copies of the sources, marked new.
        cli.must("extract", "--yes", "--xliff", "--copy-source", "--target-lang", "de-DE", b)
        for level2 in (False, True):
            name = "level 2" if level2 else "default"
            filled = translate(tmp, name, os.path.join(new, "plan-trans1.xlf"), tmx, level2)
            unchanged = [(uid, s, t) for uid, (s, t) in filled.items() if s in earlier]
            changed = [(uid, s, t) for uid, (s, t) in filled.items() if s not in earlier]
            report.case(f"{name}: the revision keeps sources and has new ones",
                        [] if len(unchanged) >= 5 and len(changed) == 2
                        else [f"{len(unchanged)} unchanged, {len(changed)} new sources"])
            # Without level 2 tags a segment with codes is no exact match: left as it was.
            report.case(f"{name}: every unchanged segment gets its earlier translation",
                        [f"unit {uid} {s!r}: {t!r}, not {earlier[s]!r}"
                         for uid, s, t in unchanged
                         if t != earlier[s] and (level2 or "<" not in s or t != s)])
            report.case(f"{name}: no changed or added segment is translated",
                        [f"unit {uid} {s!r}: {t!r}" for uid, s, t in changed
                         if t not in (None, s)])
    return report.finish()


if __name__ == "__main__":
    sys.exit(main())
