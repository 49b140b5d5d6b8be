"""Revisions of translated corpus drawings: each drawing is translated (XLIFF and text pair),
then revised with ezdxf (a text changed, one deleted, one moved, two added), and:
- extract --reuse of the revision gives every unit whose source is unchanged its earlier
  translation and no unit with a new source a target; the text pair likewise;
- the earlier XLIFF file rebuilt with the revision's pair names the units whose source changed
  (exit status 1, source-changed in the check report);
- count --reuse quotes exact and no-match words, the bands and repetitions adding up to the words;
- the rebuild's NAME-trans.tmx (of the XLIFF file, and of the text pair) validates against the
  TMX 1.4b DTD and translate-toolkit reads every unit of it; the text pair's carries the same
  lines into the revision's pair as the pair itself.

Usage: test_revisions.py VERBADRAFT_CLI CORPUS_DIR [COUNT]
"""
import sys

sys.dont_write_bytecode = True  # keep the source tree clean

import csv  # noqa: E402
import os  # noqa: E402
import re  # noqa: E402
import shutil  # noqa: E402
import subprocess  # noqa: E402
import tempfile  # noqa: E402
import xml.etree.ElementTree as ET  # noqa: E402

import ezdxf  # noqa: E402
import roundtrip_check as rc  # noqa: E402
from test_corpus import corpus_drawings  # noqa: E402

NS = "urn:oasis:names:tc:xliff:document:1.2"
X = "{%s}" % NS
DTD = os.path.join(os.path.dirname(os.path.abspath(__file__)), "../../../shared/tmx/tmx14.dtd")


def part_xml(element):
    """A <source> or <target> as its inner XML, for comparing units."""
    inner = (element.text or "") + "".join(ET.tostring(c, encoding="unicode") for c in element)
    return re.sub(r' xmlns(:\w+)?="[^"]*"', "", inner).replace("ns0:", "")


def units(path):
    """unit id -> (source XML, target XML or None), for the units to translate."""
    found = {}
    for u in ET.parse(path).getroot().iter(X + "trans-unit"):
        if u.get("translate") == "no":
            continue
        target = u.find(X + "target")
        found[u.get("id")] = (part_xml(u.find(X + "source")),
                              None if target is None else part_xml(target))
    return found


def translate_xliff(path):
    """Every unit to translate gets a target: its source with "T-" before its first text."""
    ET.register_namespace("", NS)
    tree = ET.parse(path)
    for u in tree.getroot().iter(X + "trans-unit"):
        if u.get("translate") == "no":
            continue
        source = u.find(X + "source")
        target = ET.fromstring(ET.tostring(source))
        target.tag = X + "target"
        target.text = "T-" + (target.text or "")
        u.insert(list(u).index(source) + 1, target)
    tree.write(path, encoding="UTF-8", xml_declaration=True)


def revise(src, dst):
    """A text changed, one deleted, one moved, two added; None when the drawing has too few
    single-line texts in model space to revise."""
    try:
        doc = ezdxf.readfile(src)
    except Exception:  # noqa: BLE001 - ezdxf cannot read every corpus drawing
        return None
    texts = [e for e in doc.modelspace() if e.dxftype() == "TEXT"
             and re.search(r"[A-Za-z]{3}", e.dxf.text or "")]
    if len(texts) < 3:
        return None
    texts[0].dxf.text = texts[0].dxf.text + " revised"
    doc.modelspace().delete_entity(texts[1])
    x, y, *_ = texts[2].dxf.insert
    texts[2].dxf.insert = (x + 10, y + 10)
    doc.modelspace().add_text("Added note alpha", dxfattribs={"insert": (0, -10)})
    doc.modelspace().add_text("Added note beta gamma", dxfattribs={"insert": (0, -20)})
    try:
        doc.saveas(dst)
    except Exception:  # noqa: BLE001 - nor write every drawing it reads
        return None
    return dst


def tmx_problems(tmx, translated):
    """The TMX file against the TMX 1.4b DTD, and read by translate-toolkit: one unit for each
    of the `translated` units."""
    problems = []
    v = subprocess.run(["xmllint", "--noout", "--dtdvalid", DTD, tmx], capture_output=True)
    if v.returncode != 0:
        problems.append(f"{os.path.basename(tmx)} is not valid: " + v.stderr.decode()[-300:])
    from translate.storage import tmx as ttk_tmx
    read = ttk_tmx.tmxfile.parsefile(tmx)
    if len(read.units) != translated:
        problems.append(f"translate-toolkit reads {len(read.units)} units of {translated} "
                        "translated")
    return problems


def check_drawing(cli, drawing, tmp):
    problems = []
    old, new = os.path.join(tmp, "old"), os.path.join(tmp, "new")
    for d in (old, new):
        os.makedirs(d)
    name = "plan.dxf"
    a = rc.copy_into(drawing, old, name)
    if revise(a, os.path.join(new, name)) is None:
        return None
    b = os.path.join(new, name)

    # The earlier translation, and its rebuild (with the drawing beside it: no source changed).
    cli.must("extract", "--yes", "--xliff", "--target-lang", "de-DE", a)
    old_xlf = os.path.join(old, "plan-trans1.xlf")
    translate_xliff(old_xlf)
    r = cli.run("rebuild", "--yes", "--no-fit", old_xlf)
    if r.returncode != 0:
        problems.append("the earlier translation's rebuild failed: "
                        + r.stderr.decode(errors="replace")[-300:])
    tmx = os.path.join(old, "plan-trans.tmx")
    earlier = units(old_xlf)
    by_source = {}
    for source, target in earlier.values():
        by_source.setdefault(source, target)
    if not os.path.exists(tmx):
        problems.append("no plan-trans.tmx written")
    else:
        problems += tmx_problems(tmx, len(earlier))

    # The revision extracted with the earlier XLIFF file.
    cli.must("extract", "--yes", "--xliff", "--reuse", old_xlf, b)
    revised = units(os.path.join(new, "plan-trans1.xlf"))
    kept = new_sources = 0
    for uid, (source, target) in revised.items():
        if source in by_source:
            kept += 1
            if target != by_source[source]:
                problems.append(f"unit {uid} {source[:40]!r} got {target!r}, "
                                f"not its earlier {by_source[source]!r}")
        else:
            new_sources += 1
            if target is not None:
                problems.append(f"unit {uid} with a new source got a target {target!r}")
    if new_sources < 2:
        problems.append(f"only {new_sources} units with a new source")

    # The same with the TMX file, and with the text pair.
    tmx_dir = os.path.join(tmp, "tmx")
    os.makedirs(tmx_dir)
    c = rc.copy_into(b, tmx_dir)
    cli.must("extract", "--yes", "--xliff", "--reuse", tmx, c)
    if units(os.path.join(tmx_dir, "plan-trans1.xlf")) != revised:
        problems.append("the TMX file carries other translations than the XLIFF file")

    pair_old, pair_new = os.path.join(tmp, "pair-old"), os.path.join(tmp, "pair-new")
    os.makedirs(pair_old)
    os.makedirs(pair_new)
    pa = rc.copy_into(drawing, pair_old, name)
    _, segments = rc.extract(cli, pa)
    translated = [(i, "T-" + t) for i, t in segments]
    rc.write_trans1(rc.pair_names(pa)[0], translated)
    earlier_text = {}
    for (_, t), (_, tt) in zip(segments, translated):
        earlier_text.setdefault(t, tt)
    pb = rc.copy_into(b, pair_new)
    cli.must("extract", "--yes", "--reuse", rc.pair_names(pa)[0], pb)
    _, new_lines = rc.read_utf16_lines(rc.pair_names(pb)[0])
    plain = os.path.join(tmp, "plain")
    os.makedirs(plain)
    _, new_segments = rc.extract(cli, rc.copy_into(b, plain))
    lines = new_lines[1::2]
    for (_, source), line in zip(new_segments, lines):
        want = earlier_text.get(source, source)
        if line != want:
            problems.append(f"text pair: {source[:40]!r} became {line[:40]!r}, not {want[:40]!r}")
            break

    # The text pair's rebuild writes its TMX file too (the drawing is beside the pair), which
    # carries the same translations into the revision's pair.
    r = cli.run("rebuild", "--yes", "--no-fit", rc.pair_names(pa)[0])
    pair_tmx = os.path.join(pair_old, "plan-trans.tmx")
    if r.returncode != 0:
        problems.append("the text pair's rebuild failed: " + r.stderr.decode(errors="replace")[-300:])
    elif not os.path.exists(pair_tmx):
        problems.append("no plan-trans.tmx written by the text pair's rebuild")
    else:
        problems += tmx_problems(pair_tmx, len(segments))
        pair_tmx_dir = os.path.join(tmp, "pair-tmx")
        os.makedirs(pair_tmx_dir)
        pc = rc.copy_into(b, pair_tmx_dir)
        cli.must("extract", "--yes", "--reuse", pair_tmx, pc)
        if rc.read_utf16_lines(rc.pair_names(pc)[0])[1] != new_lines:
            problems.append("the text pair's TMX file carries other lines than the pair")

    # The earlier XLIFF file rebuilt with the revision's pair.
    stale = os.path.join(tmp, "stale")
    os.makedirs(stale)
    s = rc.copy_into(b, stale)
    cli.must("extract", "--yes", "--xliff", s)
    shutil.copyfile(old_xlf, os.path.join(stale, "plan-trans1.xlf"))
    r = cli.run("rebuild", "--yes", "--no-fit", os.path.join(stale, "plan-trans1.xlf"))
    if r.returncode != 1:
        problems.append(f"the stale file's rebuild exits {r.returncode}")
    with open(os.path.join(stale, "plan-trans-check.csv"), encoding="utf-8-sig") as f:
        changed = [row for row in csv.DictReader(f) if row["problem"] == "source-changed"]
    if not changed:
        problems.append("no source-changed row for the stale file")

    # The quote by match bands.
    report = os.path.join(tmp, "quote.csv")
    cli.must("count", "--reuse", old_xlf, "--report", report, b)
    with open(report, encoding="utf-8") as f:
        total = [row for row in csv.DictReader(f) if row["path"] == "Total"][0]
    bands = ["tm_exact_words", "tm_95_99_words", "tm_85_94_words", "tm_75_84_words",
             "tm_50_74_words", "tm_no_match_words"]
    if sum(int(total[k]) for k in bands) + int(total["repeated_words"]) != int(total["words"]):
        problems.append(f"bands and repetitions do not add up to the words: {total}")
    if int(total["tm_exact_words"]) == 0 or int(total["tm_no_match_words"]) == 0:
        problems.append(f"no exact or no no-match words: {total}")
    return problems, kept, new_sources


def main():
    if len(sys.argv) < 3 or not os.path.isdir(sys.argv[2]):
        print("corpus not found: skipped")
        return rc.SKIP
    cli = rc.Cli(sys.argv[1])
    root = sys.argv[2]
    wanted = int(sys.argv[3]) if len(sys.argv) > 3 else 15
    report = rc.Report("Revisions")
    text, _ = corpus_drawings(root)
    # The smallest drawings first: the checks, not the sizes, are what this test is about.
    text.sort(key=lambda p: os.path.getsize(os.path.join(root, p)))
    done = 0
    for relpath in text:
        if done == wanted:
            break
        with tempfile.TemporaryDirectory() as tmp:
            try:
                result = check_drawing(cli, os.path.join(root, relpath), tmp)
            except rc.CliError as e:
                report.case(relpath, [str(e)])
                done += 1
                continue
            if result is None:
                continue
            problems, kept, new_sources = result
            report.case(f"{relpath} ({kept} units kept, {new_sources} new)", problems)
            done += 1
    return report.finish()


if __name__ == "__main__":
    sys.exit(main())
