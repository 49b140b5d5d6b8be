"""The quote analysis against OmegaT's project statistics. Each batch of corpus drawings is
counted with count --report FILE.json and extracted with extract --xliff; the XLIFF files go
into one OmegaT project (sentence segmentation off), whose console mode writes
omegat/project_stats.txt. The total and unique segments must be OmegaT's; words may differ by
up to 10 % (OmegaT counts words by its own tokenizer: see the README's word count).

Where texts differ only in formatting codes or white space, the analysis takes them for one
(a translator's repetition), OmegaT for several: the test finds these texts in the XLIFF files
and expects OmegaT's unique segments to be ours plus the extra forms, no more and no fewer.
Words with digits are counted (--count-numbers), as OmegaT counts them.

Usage: test_quote_omegat.py VERBADRAFT_CLI CORPUS_DIR
Exits with 77 (skipped) when omegat or the corpus is not there.
"""
import sys

sys.dont_write_bytecode = True  # keep the source tree clean

import glob  # noqa: E402
import json  # noqa: E402
import os  # noqa: E402
import re  # noqa: E402
import shutil  # noqa: E402
import tempfile  # noqa: E402
import xml.etree.ElementTree as ET  # noqa: E402

import omegat_project  # noqa: E402
import roundtrip_check as rc  # noqa: E402

LIBRECAD = "LibreCAD__LibreCAD/librecad/support/library"
# Batches as a translator would get them (a set of title blocks, a symbol library, plans),
# and ezdxf's examples of text features. Those are made of test strings such as
# "BOTTOM_CENTER_gjpqy" and "Lineweight: 0.05", where the word rule (an underscore or a decimal
# point separates words) and OmegaT's tokenizer part by more than 10 %: their words are shown,
# not compared.
BATCHES = {
    "LibreCAD title blocks": ([f"{LIBRECAD}/sheets/*.dxf"], True),
    "LibreCAD electrical symbols": ([f"{LIBRECAD}/elektro/*/*.dxf"], True),
    "LibreCAD plans and dimensions": ([f"{LIBRECAD}/plan/*/*.dxf", f"{LIBRECAD}/misc/*.dxf",
                                       "LibreCAD__LibreCAD/librecad/res/dxf/*.dxf"], True),
    "ezdxf examples": (["mozman__ezdxf/examples_dxf/*.dxf"], False),
}


def omegat_stats(project):
    omegat_project.run(project, "--mode=console-translate")
    with open(os.path.join(project, "omegat", "project_stats.txt"), encoding="utf-8") as f:
        text = f.read()
    rows = {}
    for name in ("Total", "Unique"):
        m = re.search(rf"^{name}:\s+(\d+)\s+(\d+)", text, re.M)
        rows[name] = (int(m.group(1)), int(m.group(2)))
    return rows


XLIFF = "{urn:oasis:names:tc:xliff:document:1.2}"


def forms_beyond_ours(xliff_files):
    """The number of units OmegaT tells apart that the analysis takes for repetitions: source
    texts equal once inline codes are removed and white space collapsed, but different with
    their codes in place (OmegaT leaves out codes and white space only at a segment's start
    and end)."""
    forms = {}
    for path in xliff_files:
        for unit in ET.parse(path).iter(XLIFF + "trans-unit"):
            if unit.get("translate") == "no":
                continue
            source = unit.find(XLIFF + "source")
            pieces = [("text", source.text or "")]
            for code in source:
                pieces += [("code", code.tag), ("text", code.tail or "")]
            while pieces and (pieces[0][0] == "code" or pieces[0][1] == ""):
                pieces.pop(0)
            while pieces and (pieces[-1][0] == "code" or pieces[-1][1] == ""):
                pieces.pop()
            ours = re.sub(r"\s+", " ", "".join(t for k, t in pieces if k == "text")).strip()
            theirs = "".join(t if k == "text" else f"<{t}>" for k, t in pieces).strip()
            forms.setdefault(ours, set()).add(theirs)
    return sum(len(f) - 1 for f in forms.values())


def run_batch(cli, corpus, patterns, tmp):
    drawings = []
    for pattern in patterns:
        drawings += sorted(glob.glob(os.path.join(corpus, pattern), recursive=True))
    folder = os.path.join(tmp, "drawings")
    project = os.path.join(tmp, "project")
    for d in (folder, project):
        shutil.rmtree(d, ignore_errors=True)
    os.makedirs(folder)
    omegat_project.create(project)
    # Numbered copies: drawings of several folders may share a name.
    copies = [rc.copy_into(d, folder, f"{i:03}-{os.path.basename(d)}")
              for i, d in enumerate(drawings)]
    report = os.path.join(tmp, "quote.json")
    r = cli.run("count", "--count-numbers", "--report", report, *copies)
    if r.returncode != 0:
        raise rc.CliError(f"count --report: exit {r.returncode}: "
                          + r.stderr.decode(errors="replace").strip()[:2000])
    with open(report, encoding="utf-8") as f:
        quote = json.load(f)
    # OmegaT 3.6 offers no unit without a target.
    cli.run("extract", "--xliff", "--copy-source", "--yes", *copies)
    xliff_files = glob.glob(os.path.join(folder, "*-trans1.xlf"))
    for xlf in xliff_files:
        shutil.copy(xlf, os.path.join(project, "source"))
    return quote, omegat_stats(project), forms_beyond_ours(xliff_files)


def main():
    cli, corpus = rc.Cli(sys.argv[1]), sys.argv[2]
    if shutil.which("omegat") is None or not os.path.isdir(corpus):
        print("omegat or the corpus is not there: skipped")
        return rc.SKIP
    report = rc.Report("Quote analysis against OmegaT")
    with tempfile.TemporaryDirectory() as tmp:
        for name, (patterns, compare_words) in BATCHES.items():
            quote, stats, forms = run_batch(cli, corpus, patterns, tmp)
            total = quote["total"]
            ours = (total["segments"], total["unique_segments"], total["words"])
            theirs = (stats["Total"][0], stats["Unique"][0], stats["Total"][1])
            print(f"      {name}: {quote['drawings_counted']} drawings; segments, unique "
                  f"segments, words: ours {ours}, OmegaT's {theirs}; texts that differ only "
                  f"in codes or white space: {forms}")
            problems = []
            if ours[0] != theirs[0]:
                problems.append("total segments differ")
            if ours[1] + forms != theirs[1]:
                problems.append("unique segments differ beyond the forms of one text")
            if compare_words and abs(ours[2] - theirs[2]) > 0.1 * max(theirs[2], 1):
                problems.append("words differ by more than 10 %")
            report.case(f"{name}: OmegaT's segments and unique segments" +
                        (", words within 10 %" if compare_words else ""), problems)
    return report.finish()


if __name__ == "__main__":
    sys.exit(main())
