"""XLIFF on every text DXF drawing of the shared corpus, with default options and with --other:
- every NAME-trans1.xlf validates with xmllint against the XLIFF 1.2 transitional schema
  (../shared/xliff/) and follows the XLIFF 1.2 rules (xliff12_rules);
- both ways write the same trans2 file, and a rebuild from the untouched NAME-trans1.xlf gives
  the drawing that the text pair's unchanged round trip gives, byte for byte: each special in
  the drawing's own spelling (%%D, a typed degree sign, %%176, %%%), every code as it was;
- the rebuild's check report lists no unit of either untouched file but as untranslated;
- translate-toolkit reads for each value of the trans2 file its units (one per paragraph with
  text), whose text is the value's text; no inline code holds a paragraph break "\\P" (but a
  break inside a sentence, an inline code of its own) or a paragraph text's non-breaking space
  "\\~", and no text shows a %% code; every unit to translate carries a note (CAT tools show
  the notes of units, not of their groups);
- translate-toolkit's pocount counts every unit to translate untranslated, none fuzzy.

Usage: test_xliff_corpus.py VERBADRAFT_CLI CORPUS_DIR [--shard K/N]
Exits with 77 (skipped) when CORPUS_DIR does not exist.
"""
import sys

sys.dont_write_bytecode = True  # keep the source tree clean

import csv  # noqa: E402
import os  # noqa: E402
import re  # noqa: E402
import shutil  # noqa: E402
import subprocess  # noqa: E402
import tempfile  # noqa: E402

import roundtrip_check as rc  # noqa: E402
import xliff12_rules  # noqa: E402
from test_corpus import corpus_shard, run_batch  # noqa: E402
from translate.storage import xliff  # noqa: E402
from translate.tools import pocount  # noqa: E402

MODES = [(), ("--other",)]
TOKEN = re.compile(r"##(\d{6})##")
UNFIT = re.compile("[\x00-\x08\x0a-\x1f\ufffe\uffff]|[\ud800-\udfff]")
CARRIED = re.compile(r"\\U\+[0-9A-F]{4}")
# The specials as a translator reads them; codes kept as codes are dropped.
SPECIALS = re.compile(r"%%([dDpPcC%]|[0-9]{3}|[uUoO])|\^[@-_]")
SHOWN = {"d": "\u00b0", "p": "\u00b1", "c": "\u2300", "%": "%"}
CODE_IN_TEXT = re.compile(r"%%[dDpPcCuUoO%0-9]")
NAMES = ("Single-line text", "Paragraph text", "Attribute", "Dimension text", "Multileader",
         "Table cell")


def read_bytes(path):
    with open(path, "rb") as f:
        return f.read()


def utf16_lines(path):
    """The lines of a trans file; a lone surrogate a value may hold stays as it is."""
    return read_bytes(path)[2:].decode("utf-16-le", "surrogatepass").split("\r\n")


def escape_unfit(text):
    return UNFIT.sub(lambda m: "\\U+%04X" % ord(m.group()), text)


def readable(text):
    """Text with its specials read: the same for a text pair's segment and a unit's text."""
    def one(m):
        k = m.group(1)
        if k is None or k in "uUoO":
            return ""
        if k.lower() in SHOWN:
            return SHOWN[k.lower()]
        n = int(k)
        return chr(n) if 0 < n < 256 else m.group()
    # A break inside a sentence, and the non-breaking spaces beside it, stand in the text pair's
    # segment as codes and in the unit as a code of its own and characters.
    return SPECIALS.sub(one, text).replace("\u00a0", "").replace("\\P", "").replace("\\~", "")


def value_texts(trans1, trans2):
    """{first id: the value's text} from the text pair."""
    lines = utf16_lines(trans1)
    texts = {int(lines[i][2:8]): lines[i + 1] for i in range(0, len(lines) - 1, 2)}
    values = {}
    for line in utf16_lines(trans2):
        ids = [int(i) for i in TOKEN.findall(line)]
        if ids:
            values[ids[0]] = "".join(texts[i] for i in ids)
    return values


def check_units(path, values):
    problems = []
    store = xliff.xlifffile.parsefile(path)
    got = {}
    for unit in store.getunits():
        uid = unit.getid().split("\x04")[-1]
        value = int(uid.split(".")[0])
        elements = unit.rich_source[0].flatten() if unit.rich_source else []
        text, codes = "", []
        for e in elements:
            s = str(e)
            if type(e).__name__ == "StringElem":
                text += s
            elif CARRIED.fullmatch(s) and UNFIT.fullmatch(chr(int(s[3:], 16))):
                text += s  # a character XML cannot hold stands as a code holding its escape
            else:
                codes.append(s)
        got[value] = got.get(value, "") + text
        paragraph = "." in uid or unit.getnotes().startswith(("Paragraph", "Dimension",
                                                               "Multileader", "Table"))
        if any(("\\P" in c and c != "\\P") or (paragraph and "\\~" in c) for c in codes):
            problems.append(f"unit {uid}: an inline code holds \\P or \\~: {codes[:6]}")
        if unit.istranslatable() and not unit.getnotes():
            problems.append(f"unit {uid}: no note (CAT tools show the notes of units only)")
        if ("." in uid or unit.getnotes().startswith(NAMES)) and CODE_IN_TEXT.search(text):
            problems.append(f"unit {uid}: its text shows a %% code: {text[:60]!r}")
    if sorted(got) != sorted(values):
        missing = sorted(set(values) - set(got))[:5]
        extra = sorted(set(got) - set(values))[:5]
        problems.append(f"units for values: missing {missing}, not in the trans2 file {extra}")
    for value in sorted(set(got) & set(values)):
        want = readable(escape_unfit(values[value]))
        if readable(got[value]) != want:
            problems.append(f"value {value}: the units read {readable(got[value])[:60]!r}, "
                            f"the value {want[:60]!r}")
    stats = pocount.calcstats(path)
    if stats["fuzzy"] or stats["translated"] or stats["untranslated"] != stats["total"]:
        problems.append(f"pocount: {stats['translated']} translated, {stats['fuzzy']} fuzzy, "
                        f"{stats['untranslated']} of {stats['total']} untranslated")
    return problems[:5]


def same_drawing(pair_dxf, xliff_dxf):
    """Problems when the two rebuilt drawings differ by a byte: an untouched XLIFF file gives
    back each special in the drawing's own spelling, as the untouched pair does."""
    a, b = read_bytes(pair_dxf).split(b"\n"), read_bytes(xliff_dxf).split(b"\n")
    for i, (x, y) in enumerate(zip(a, b)):
        if x != y:
            return [f"rebuilt line {i + 1} is {y[:60]!r} through XLIFF, {x[:60]!r} through the pair"]
    return [] if len(a) == len(b) else ["the rebuilt drawings hold different numbers of lines"]


def untouched_findings(check_csv):
    """The check report's rows of an untouched file other than untranslated ones."""
    if not os.path.exists(check_csv):
        return []
    with open(check_csv, encoding="utf-8-sig", newline="") as f:
        rows = list(csv.reader(f))[1:]
    return [f"{os.path.basename(check_csv)} lists unit {r[0]} as {r[4]}" for r in rows
            if len(r) > 4 and r[4] != "untranslated"][:3]


def validate(paths, schema):
    """{path: xmllint's first complaint} for the files that do not validate."""
    if not paths:
        return {}
    r = subprocess.run(["xmllint", "--noout", "--schema", schema, *paths],
                       capture_output=True, text=True)
    failed = {}
    for line in r.stderr.splitlines():
        for p in paths:
            if line.startswith(p + ":") and p not in failed:
                failed[p] = line[len(p) + 1:].strip()[:200]
            elif line == f"{p} fails to validate" and p not in failed:
                failed[p] = "fails to validate"
    return failed


def main():
    found = corpus_shard(sys.argv[1:])
    if found is None:
        return rc.SKIP
    cli, root, shard, count, mine, _ = found
    schema = os.path.join(root, "..", "xliff", "xliff-core-1.2-transitional.xsd")
    report = rc.Report(f"XLIFF corpus shard {shard}/{count}")
    flat = {p: p.replace(os.sep, "__") for p in mine}

    with tempfile.TemporaryDirectory() as tmp:
        for m, options in enumerate(MODES):
            folders = {}
            errors = {p: [] for p in mine}
            for way, extra, suffix in (("pair", (), "-trans1.txt"),
                                       ("xliff", ("--xliff",), "-trans1.xlf")):
                folder = folders[way] = os.path.join(tmp, f"mode{m}-{way}")
                os.mkdir(folder)
                for p in mine:
                    rc.copy_into(os.path.join(root, p), folder, flat[p])
                failed = run_batch(cli, "extract", [flat[p] for p in mine], folder,
                                   options + extra)
                ready = [p for p in mine if flat[p] not in failed]
                trans1 = [flat[p][:-4] + suffix for p in ready]
                failed.update(run_batch(cli, "rebuild", trans1, folder))
                for p in mine:
                    for name in (flat[p], flat[p][:-4] + suffix):
                        if name in failed:
                            errors[p].append(f"{way}: {failed[name]}")
            xlf = {p: os.path.join(folders["xliff"], flat[p][:-4] + "-trans1.xlf") for p in mine}
            invalid = validate([x for p, x in xlf.items() if not errors[p]], schema)
            for p in mine:
                problems = list(errors[p])
                base = flat[p][:-4]
                pair = os.path.join(folders["pair"], base)
                xl = os.path.join(folders["xliff"], base)
                if not problems:
                    if xlf[p] in invalid:
                        problems.append(f"xmllint: {invalid[xlf[p]]}")
                    if read_bytes(pair + "-trans2.txt") != read_bytes(xl + "-trans2.txt"):
                        problems.append("the trans2 files differ")
                    problems += same_drawing(pair + "-trans.dxf", xl + "-trans.dxf")
                    problems += untouched_findings(pair + "-trans-check.csv")
                    problems += untouched_findings(xl + "-trans-check.csv")
                    problems += xliff12_rules.check(xlf[p])
                    problems += check_units(
                        xlf[p], value_texts(pair + "-trans1.txt", pair + "-trans2.txt"))
                report.case(f"{p} {' '.join(options) or '(default)'}", problems)
            for way in folders.values():
                shutil.rmtree(way)
    return report.finish()


if __name__ == "__main__":
    sys.exit(main())
