"""XLIFF on every text DXF drawing of the shared corpus, with default options and with --other:
extract --xliff then a rebuild from the untouched NAME-trans1.xlf gives byte for byte the
drawing that the text pair's unchanged round trip gives, and both ways write the same trans2
file. Every XLIFF file follows the XLIFF 1.2 rules (xliff12_rules) and translate-toolkit reads
one unit per value of the trans2 file, whose source is the value from its first identifier on
and whose inline elements hold the value's formatting codes.

Usage: test_xliff_corpus.py VERBADRAFT_CLI CORPUS_DIR [--shard K/N]
Exits with 77 (skipped) when CORPUS_DIR does not exist.
"""
import sys

sys.dont_write_bytecode = True  # keep the source tree clean

import os  # noqa: E402
import re  # noqa: E402
import tempfile  # noqa: E402

import roundtrip_check as rc  # noqa: E402
import xliff12_rules  # noqa: E402
from test_corpus import corpus_shard, run_batch  # noqa: E402
from translate.storage import xliff  # noqa: E402

MODES = [(), ("--other",)]
TOKEN = re.compile(r"##(\d{6})##")
UNFIT = re.compile("[\x00-\x08\x0a-\x1f\ufffe\uffff]|[\ud800-\udfff]")
CARRIED = re.compile(r"\\U\+[0-9A-F]{4}")


def utf16_lines(path):
    """The lines of a trans file; a lone surrogate a value may hold stays as it is."""
    return read_bytes(path)[2:].decode("utf-16-le", "surrogatepass").split("\r\n")


def read_bytes(path):
    with open(path, "rb") as f:
        return f.read()


def escape_unfit(text):
    return UNFIT.sub(lambda m: "\\U+%04X" % ord(m.group()), text)


def expected_units(trans1, trans2):
    """(id, source, codes) of every template line but a structural copy's, from the text pair:
    the line from its first token on with the segments' texts in place of the tokens, and the
    characters between and after them, which the inline elements must hold."""
    lines = utf16_lines(trans1)
    texts = {int(lines[i][2:8]): lines[i + 1] for i in range(0, len(lines) - 1, 2)}
    units, seen = [], set()
    for line in utf16_lines(trans2):
        first = TOKEN.search(line)
        # A structural copy repeats its original's tokens and has no unit of its own.
        if not first or int(first.group(1)) in seen:
            continue
        seen.update(int(t) for t in TOKEN.findall(line))
        span = line[first.start():]
        parts = TOKEN.split(span)  # "", id, codes, id, codes...
        source = "".join(texts[int(p)] if i % 2 else p for i, p in enumerate(parts))
        codes = "".join(p for i, p in enumerate(parts) if i % 2 == 0)
        units.append((int(first.group(1)), source, codes))
    return units


def check_with_toolkit(path, expected):
    problems = []
    store = xliff.xlifffile.parsefile(path)
    units = store.getunits()
    if len(units) != len(expected):
        return [f"translate-toolkit reads {len(units)} units, the trans2 file has "
                f"{len(expected)} values"]
    for unit, (uid, source, codes) in zip(units, expected):
        got_id = unit.getid().split("\x04")[-1]
        code_elements = [str(e) for e in unit.rich_source[0].flatten()
                         if type(e).__name__ != "StringElem"] if unit.rich_source else []
        # A character of the text that XML cannot hold stands as a code holding its escape.
        codes_only = [c for c in code_elements
                      if not (CARRIED.fullmatch(c) and UNFIT.fullmatch(chr(int(c[3:], 16))))]
        problem = None
        if got_id != str(uid):
            problem = f"unit id {got_id}, expected {uid}"
        elif unit.source != escape_unfit(source):
            problem = f"source {unit.source[:80]!r}, expected {escape_unfit(source)[:80]!r}"
        elif "".join(codes_only) != escape_unfit(codes):
            problem = f"inline codes {code_elements[:6]}, expected the characters {codes[:60]!r}"
        elif any(not c or (c[0] not in "\\{}|" and c != "<>") for c in codes_only):
            problem = f"an inline element holds no formatting code: {code_elements[:6]}"
        if problem:
            problems.append(f"unit {uid}: {problem}")
            if len(problems) >= 5:
                break
    return problems


def main():
    found = corpus_shard(sys.argv[1:])
    if found is None:
        return rc.SKIP
    cli, root, shard, count, mine, _ = found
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
            for p in mine:
                problems = list(errors[p])
                base = flat[p][:-4]
                pair = os.path.join(folders["pair"], base)
                xl = os.path.join(folders["xliff"], base)
                if not problems:
                    if read_bytes(pair + "-trans2.txt") != read_bytes(xl + "-trans2.txt"):
                        problems.append("the trans2 files differ")
                    if read_bytes(pair + "-trans.dxf") != read_bytes(xl + "-trans.dxf"):
                        problems.append("the rebuilt drawings differ")
                    problems += xliff12_rules.check(xl + "-trans1.xlf")
                    problems += check_with_toolkit(
                        xl + "-trans1.xlf",
                        expected_units(pair + "-trans1.txt", pair + "-trans2.txt"))
                report.case(f"{p} {' '.join(options) or '(default)'}", problems)
            for way in folders.values():
                for name in os.listdir(way):
                    os.remove(os.path.join(way, name))
    return report.finish()


if __name__ == "__main__":
    sys.exit(main())
