"""Every text DXF drawing of the shared corpus (written by AutoCAD, BricsCAD, LibreCAD, ZCAD,
ezdxf and others) survives extract-then-rebuild with the trans1 file unchanged, with default
options and with --other: read tag by tag, and through ezdxf where ezdxf can read the drawing,
every value is as before. The corpus's binary DXF files are refused with a cause on standard
error and leave no files behind.

Usage: test_corpus.py VERBADRAFT_CLI CORPUS_DIR [--shard K/N]
Exits with 77 (skipped) when CORPUS_DIR does not exist. With --shard, only every N-th drawing
(by size) from the K-th on is run, so that CTest can spread the corpus over the cores.
"""
import sys

sys.dont_write_bytecode = True  # keep the source tree clean

import os  # noqa: E402
import tempfile  # noqa: E402

import roundtrip_check as rc  # noqa: E402

MODES = [(), ("--other",)]

# Drawings known to meet a fault of the core, by corpus path: the case still runs and is
# reported as XFAIL with the fault named here; XPASS fails the test once the fault is mended.
KNOWN_FAULTS = {}


def corpus_drawings(root):
    """(text drawings, binary drawings) as paths relative to `root`, sorted."""
    text, binary = [], []
    for folder, _, names in os.walk(root):
        for name in names:
            if name.lower().endswith(".dxf"):
                path = os.path.relpath(os.path.join(folder, name), root)
                with open(os.path.join(root, path), "rb") as f:
                    (binary if f.read(18) == b"AutoCAD Binary DXF" else text).append(path)
    return sorted(text), sorted(binary)


def corpus_shard(args):
    """The command line "CLI ROOT [--shard K/N]" as (cli, root, shard, count, drawings of this
    shard, binary drawings); None when the corpus is not there. Shards take every N-th drawing
    by size, so each gets a fair share of the large ones."""
    args = list(args)
    shard, count = 1, 1
    if "--shard" in args:
        at = args.index("--shard")
        shard, count = map(int, args[at + 1].split("/"))
        del args[at:at + 2]
    cli, root = rc.Cli(args[0]), args[1]
    if not os.path.isdir(root):
        print(f"corpus not found at {root}: skipped")
        return None
    text, binary = corpus_drawings(root)
    by_size = sorted(text, key=lambda p: -os.path.getsize(os.path.join(root, p)))
    return cli, root, shard, count, sorted(by_size[shard - 1::count]), binary


def check_refused(cli, root, relpath, tmp):
    drawing = rc.copy_into(os.path.join(root, relpath), tmp)
    r = cli.run("extract", "--yes", "--other", drawing)
    problems = []
    if r.returncode != 1:
        problems.append(f"exit status {r.returncode}, expected 1")
    if b"binary" not in r.stderr.lower() or rc.SANITIZER_REPORT.search(r.stderr):
        problems.append(f"standard error does not name the cause: {r.stderr[:300]!r}")
    left = sorted(set(os.listdir(tmp)) - {os.path.basename(drawing)})
    if left:
        problems.append(f"files were created: {left}")
    os.remove(drawing)
    return problems


def run_batch(cli, command, paths, folder, options=()):
    """Runs one command over many files at once (one process keeps a sanitizer build fast);
    when that fails, file by file to tell which. Returns {path: error}."""
    try:
        cli.must(command, "--yes", *options, *paths, cwd=folder)
        return {}
    except rc.CliError:
        errors = {}
        for path in paths:
            try:
                cli.must(command, "--yes", *options, path, cwd=folder)
            except rc.CliError as e:
                errors[path] = str(e)
        return errors


def main():
    found = corpus_shard(sys.argv[1:])
    if found is None:
        return rc.SKIP
    cli, root, shard, count, mine, binary = found
    report = rc.Report(f"corpus shard {shard}/{count}")

    with tempfile.TemporaryDirectory() as tmp:
        if shard == 1:
            for relpath in binary:
                problems = check_refused(cli, root, relpath, tmp)
                report.case(f"{relpath} (binary) is refused", problems)

        # Extract and rebuild the whole shard in each mode, each mode in a folder of its own.
        flat = {p: p.replace(os.sep, "__") for p in mine}
        errors = {p: {} for p in mine}
        for m, options in enumerate(MODES):
            folder = os.path.join(tmp, f"mode{m}")
            os.mkdir(folder)
            for p in mine:
                rc.copy_into(os.path.join(root, p), folder, flat[p])
            failed = run_batch(cli, "extract", [flat[p] for p in mine], folder, options)
            for p in mine:
                if flat[p] in failed:
                    errors[p][options] = failed[flat[p]]
            ready = [p for p in mine if options not in errors[p]]
            trans1 = [rc.pair_names(flat[p])[0] for p in ready]
            failed = run_batch(cli, "rebuild", trans1, folder)
            for p in ready:
                if rc.pair_names(flat[p])[0] in failed:
                    errors[p][options] = failed[rc.pair_names(flat[p])[0]]

        for p in mine:
            problems, note = [], ""
            drawing0 = os.path.join(tmp, "mode0", flat[p])
            original = rc.read_tags(drawing0)
            try:
                doc_a, audit_a = rc.load_ezdxf(drawing0)
            except Exception as e:  # some corpus drawings are beyond ezdxf; tags still compare
                doc_a, note = None, f"  (tags only: ezdxf cannot read it: {type(e).__name__})"
            for m, options in enumerate(MODES):
                label = " ".join(options) or "default"
                if options in errors[p]:
                    problems.append(f"[{label}] {errors[p][options]}")
                    continue
                drawing = os.path.join(tmp, f"mode{m}", flat[p])
                with open(drawing, "rb") as f:
                    n_lines = len(rc.split_lines(f.read()))
                trans1, trans2, rebuilt = rc.pair_names(drawing)
                found, _ = rc.check_pair(n_lines, trans1, trans2)
                found += rc.compare_tags(original, rc.read_tags(rebuilt))
                found += rc.compare_lines(drawing, rebuilt, rc.templates(trans2))
                if doc_a is not None:
                    try:
                        doc_b, audit_b = rc.load_ezdxf(rebuilt)
                        found += rc.compare_entities(doc_a, doc_b)
                        if rc.audit_codes(audit_a) != rc.audit_codes(audit_b):
                            found.append(f"ezdxf audit errors {rc.audit_codes(audit_a)} became "
                                         f"{rc.audit_codes(audit_b)}")
                    except Exception as e:
                        found.append(f"ezdxf cannot read the rebuilt drawing: "
                                     f"{type(e).__name__}: {e}")
                problems += [f"[{label}] {x}" for x in found]
            report.case(p + note, problems, KNOWN_FAULTS.get(p))
            for m in range(len(MODES)):
                for name in (flat[p], *rc.pair_names(flat[p])):
                    path = os.path.join(tmp, f"mode{m}", name)
                    if os.path.exists(path):
                        os.remove(path)
    return report.finish()


if __name__ == "__main__":
    sys.exit(main())
