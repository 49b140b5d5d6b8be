"""Drawings that ezdxf writes, in every DXF version from R12 to 2018, survive extract-then-rebuild
with the trans1 file unchanged: ezdxf and a tag-by-tag reading find every entity's text and
every other value as before, and ezdxf's audit finds nothing new. The rebuilt drawing, with its
escapes and paragraph texts cut afresh, goes through a second round trip just as well.

Usage: test_ezdxf_drawings.py VERBADRAFT_CLI
"""
import sys

sys.dont_write_bytecode = True  # keep the source tree clean

import os  # noqa: E402
import tempfile  # noqa: E402

import ezdxf_drawings  # noqa: E402
import roundtrip_check as rc  # noqa: E402

# Default options take paragraph texts, single-line texts and attributes; --other adds every
# other object, dimension overrides among them. --coords changes only the identifier lines,
# which re-construction must look past.
OPTIONS = [(), ("--other", "--coords")]


def check(cli, drawing, options):
    original = rc.read_tags(drawing)
    doc_a, audit_a = rc.load_ezdxf(drawing)
    problems, source = [], drawing
    for round_ in ("", "second round: "):
        found, segments = rc.extract(cli, source, options)
        rebuilt = rc.rebuild(cli, source)
        if not segments:
            found.append("no text segment was extracted")
        found += rc.compare_tags(original, rc.read_tags(rebuilt))
        doc_b, audit_b = rc.load_ezdxf(rebuilt)
        found += rc.compare_entities(doc_a, doc_b)
        if rc.audit_codes(audit_a) != rc.audit_codes(audit_b):
            found.append(f"ezdxf audit errors {rc.audit_codes(audit_a)} became "
                         f"{rc.audit_codes(audit_b)}")
        problems += [round_ + x for x in found]
        source = rc.copy_into(rebuilt, os.path.dirname(drawing), "again.dxf")
    return problems


def main():
    cli = rc.Cli(sys.argv[1])
    report = rc.Report("ezdxf-written drawings")
    with tempfile.TemporaryDirectory() as tmp:
        for name, version, code_page in ezdxf_drawings.CASES:
            for options in OPTIONS:
                folder = os.path.join(tmp, name + "".join(options))
                os.mkdir(folder)
                drawing = os.path.join(folder, name + ".dxf")
                ezdxf_drawings.build(drawing, version, code_page)
                try:
                    problems = check(cli, drawing, options)
                except rc.CliError as e:
                    problems = [str(e)]
                report.case(f"{name} {' '.join(options) or '(default options)'}", problems)
    return report.finish()


if __name__ == "__main__":
    sys.exit(main())
