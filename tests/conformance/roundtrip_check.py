"""Shared machinery of the conformance tests.

Runs verbadraft-cli on copies of drawings, checks the translation file pair it writes, and
compares a drawing with its rebuilt copy the way CAD programs read them: tag by tag, values
decoded with the drawing's own encoding, paragraph-text chunks joined before "\\U+" escapes are
decoded. A second, independent reading goes through ezdxf (recover mode plus audit).

Differences that the round trip makes on purpose are folded away on both sides before the
comparison, and only those:
- a drawing line of one space comes back empty (the trans2 file writes empty lines as " ");
- a code-3 value of nothing but spaces comes back empty (held-back chunks are written so);
- paragraph texts are cut into code-3 chunks afresh, so chunks are compared joined;
- line ends become CR LF;
- a "\\U+" escape may come back as the character itself (or, with --escape, a character as an
  escape), so values are compared decoded.
"""

import codecs
import os
import re
import shutil
import subprocess
import sys
from dataclasses import dataclass, field

SKIP = 77  # exit status that CTest reads as "skipped" (SKIP_RETURN_CODE)

# ---------------------------------------------------------------------------------------------
# Text decoding, as AutoCAD reads a drawing

ESCAPE = re.compile(r"\\U\+([0-9A-Fa-f]{4})")
SURROGATE = re.compile("[\ud800-\udfff]")


def decode_escapes(text):
    """Turns each "\\U+XXXX" escape (digits in either case) into the code unit it names; an
    escaped surrogate pair becomes one character."""
    if "\\U+" not in text:
        return text
    return join_surrogates(ESCAPE.sub(lambda m: chr(int(m.group(1), 16)), text))


def join_surrogates(text):
    if SURROGATE.search(text):
        return text.encode("utf-16-le", "surrogatepass").decode("utf-16-le", "surrogatepass")
    return text


def _undefined_byte_as_latin1(error):
    # A byte that the code page leaves undefined (Windows-1252 0x81, for one) reads as the
    # Latin-1 character of the same value; verbadraft reads it so and writes it back as that byte.
    bad = error.object[error.start:error.end]
    return "".join(chr(b) for b in bad), error.end


codecs.register_error("latin1-fallback", _undefined_byte_as_latin1)

CODE_PAGES = {f"ANSI_{n}": f"cp{n}" for n in range(1250, 1259)}
CODE_PAGES.update({"ANSI_874": "cp874", "ANSI_932": "cp932", "ANSI_936": "gbk",
                   "ANSI_949": "cp949", "ANSI_950": "cp950"})


def split_lines(data):
    """Lines end at LF or CR LF; a lone CR is part of its line."""
    lines = data.split(b"\n")
    if lines and lines[-1] == b"":
        lines.pop()
    return [line[:-1] if line.endswith(b"\r") else line for line in lines]


def header_value(lines, name):
    """The value two lines after the header variable `name`, searched in the HEADER section."""
    for i, line in enumerate(lines):
        stripped = line.strip()
        if stripped == name:
            return lines[i + 2].strip() if i + 2 < len(lines) else None
        if stripped == b"ENDSEC":
            return None
    return None


def drawing_encoding(lines):
    """Python codec for the values of a drawing: UTF-8 above AC1018, else its $DWGCODEPAGE
    (Windows-1252 when it names none we carry)."""
    version = header_value(lines, b"$ACADVER")
    number = 0
    if version:
        try:
            number = int(version[2:11].decode("ascii").strip())
        except ValueError:
            number = 0  # "AC2.10" and the like: drawings of the AutoCAD 2 era
    if number > 1018:
        return "utf-8"
    page = header_value(lines, b"$DWGCODEPAGE")
    page = page.decode("ascii", "replace").upper() if page else ""
    return CODE_PAGES.get(page, "cp1252")


# ---------------------------------------------------------------------------------------------
# Tag streams

@dataclass(slots=True)
class Tag:
    code: object  # int, or the code line itself when it is not a number
    value: str  # decoded, chunks joined, escapes decoded
    line: int  # 0-based index of the value line (of the code-1 line for joined chunks)
    entity: int  # index of the tag that opened the entity (the code-0 tag)


@dataclass
class TagStream:
    path: str
    encoding: str
    tags: list
    handles: dict = field(default_factory=dict)  # entity index -> handle

    def where(self, i):
        tag = self.tags[i]
        head = self.tags[tag.entity].value if tag.entity < len(self.tags) else "?"
        handle = self.handles.get(tag.entity, "-")
        return f"line {tag.line + 1}, {head} {handle}"


def read_tags(path, keep_escapes=False):
    """The tag stream of a text DXF drawing, normalised as described at the top of this file;
    with keep_escapes, "\\U+" escapes stay as they were written."""
    with open(path, "rb") as f:
        lines = split_lines(f.read())
    if len(lines) % 2:
        lines.append(b"")
    encoding = drawing_encoding(lines)
    tags, handles = [], {}
    entity, subclass, chunks = 0, None, []

    def decode(raw):
        return raw.decode(encoding, "latin1-fallback")

    def normal(code, text):
        if keep_escapes:
            return "" if text == " " or (code == 3 and not text.strip(" ")) else text
        return normal_value(code, text)

    def flush():
        for raw, line in chunks:
            tags.append(Tag(3, normal(3, decode(raw)), line, entity))
        chunks.clear()

    for i in range(1, len(lines), 2):
        try:
            code = int(lines[i - 1])
        except ValueError:
            code = lines[i - 1].decode("latin-1")
        raw = lines[i]
        if subclass == "AcDbMText" and code in (1, 3):
            if code == 3:
                chunks.append((raw, i))
                continue
            if chunks:
                # Chunks are joined as bytes, as CAD programs do: a cut may fall inside a
                # character, or inside a "\U+" escape.
                joined = decode(b"".join(r for r, _ in chunks) + raw)
                chunks.clear()
                tags.append(Tag(1, normal(1, joined), i, entity))
                continue
        if chunks:
            flush()
        text = decode(raw)
        if code == 0:
            entity, subclass = len(tags), None
        elif code == 100:
            subclass = text
        elif code == 101:
            subclass = None  # embedded object data follows
        elif (code == 5 or code == 105) and entity not in handles:
            handles[entity] = text.strip().upper()
        tags.append(Tag(code, normal(code, text), i, entity))
    flush()
    return TagStream(path, encoding, tags, handles)


def normal_value(code, text):
    if text == " " or (code == 3 and not text.strip(" ")):
        return ""
    return decode_escapes(text)


def compare_tags(original, rebuilt, expected=None, limit=6):
    """Differences between two tag streams, as readable lines. `expected` maps the line index of
    an original value to the value the rebuilt drawing must hold there instead (translations)."""
    expected = expected or {}
    problems = []
    for i, (a, b) in enumerate(zip(original.tags, rebuilt.tags)):
        want = expected.get(a.line, a.value)
        if a.code != b.code or want != b.value:
            what = (f"code {a.code} came back as code {b.code}" if a.code != b.code
                    else f"code {a.code}: " + difference(want, b.value))
            problems.append(f"{original.where(i)} (rebuilt line {b.line + 1}): {what}")
            if len(problems) >= limit:
                break
    if len(original.tags) != len(rebuilt.tags) and len(problems) < limit:
        n = min(len(original.tags), len(rebuilt.tags))
        extra = original if len(original.tags) > n else rebuilt
        problems.append(f"{len(original.tags)} tags came back as {len(rebuilt.tags)}; first "
                        f"unmatched: {extra.where(n)}, code {extra.tags[n].code}")
    return problems


def difference(want, got, context=30):
    """The two values around their first difference: 'expected ..., found ...'."""
    if not isinstance(want, str) or not isinstance(got, str):
        return f"expected {want!r}, found {got!r}"
    at = next((i for i, (a, b) in enumerate(zip(want, got)) if a != b), min(len(want), len(got)))
    start = max(0, at - context)

    def cut(text):
        piece = text[start:at + context]
        return ("..." if start else "") + repr(piece) + ("..." if at + context < len(text) else "")

    return f"expected {cut(want)}, found {cut(got)} (at character {at + 1})"


def compare_lines(original_path, rebuilt_path, template_lines, limit=6):
    """Differences between a drawing and its unchanged round trip, line by line and byte for
    byte. Allowed are only: line ends; a line of one space that comes back empty; paragraph-text
    chunk groups (code-3 lines and their code-1 line) whose bytes, joined, are the same; and,
    in a value that was extracted (its trans2 line holds tokens, `template_lines`), a "\\U+"
    escape that comes back as the character itself (the same text for every reader)."""
    with open(original_path, "rb") as f:
        a = split_lines(f.read())
    with open(rebuilt_path, "rb") as f:
        b = split_lines(f.read())
    encoding = drawing_encoding(a)
    problems = []

    def same_text(x, y):
        dx, dy = (decode_escapes(v.decode(encoding, "latin1-fallback")) for v in (x, y))
        return dx == dy

    def group(lines, at):
        """The paragraph-text chunk group from `at`: (joined bytes, index of its last value
        line, index after it)."""
        joined, last = b"", at + 1
        while at + 1 < len(lines) and lines[at].strip() == b"3":
            joined += lines[at + 1]
            last, at = at + 1, at + 2
        if at + 1 < len(lines) and lines[at].strip() == b"1":
            joined += lines[at + 1]
            last, at = at + 1, at + 2
        return joined, last, at

    i = j = 0
    mtext = False
    while i < len(a) and j < len(b) and len(problems) < limit:
        code = a[i].strip()
        if mtext and code in (b"1", b"3") and i + 1 < len(a):
            ga, last, i_next = group(a, i)
            gb, _, j_next = group(b, j)
            if ga != gb and not (last in template_lines and same_text(ga, gb)):
                problems.append(f"line {i + 1}: paragraph text {difference(*(v.decode(encoding, 'replace') for v in (ga, gb)))}")
            i, j = i_next, j_next
            continue
        for k in (0, 1):
            if i + k >= len(a) or j + k >= len(b):
                break
            x, y = a[i + k], b[j + k]
            if x == y or (x == b" " and y == b""):
                continue
            if k == 1 and i + 1 in template_lines and same_text(x, y):
                continue
            problems.append(f"line {i + k + 1} came back as rebuilt line {j + k + 1}: "
                            f"{x[:80]!r} became {y[:80]!r}")
            break
        if i + 1 < len(a) and code == b"100":
            mtext = a[i + 1] == b"AcDbMText"
        elif code == b"0":
            mtext = False
        i, j = i + 2, j + 2
    if (len(a) - i) != (len(b) - j) and len(problems) < limit:
        problems.append(f"{len(a)} lines came back as {len(b)}")
    return problems


# ---------------------------------------------------------------------------------------------
# The translation file pair

TOKEN = re.compile(r"##(\d{6})##")


def read_utf16_lines(path):
    with open(path, "rb") as f:
        data = f.read()
    return data, data[2:].decode("utf-16-le").split("\r\n")


def check_pair(drawing_lines, trans1, trans2):
    """Problems with the pair against what its readers rely on: UTF-16LE with BOM, CR LF after
    every line, identifier and text lines in pairs numbered from 1, and a trans2 file with one
    line per drawing line whose tokens rise from 1 in steps of one. Returns (problems, segments)
    with segments a list of (identifier, text line)."""
    problems, segments = [], []
    for path in (trans1, trans2):
        with open(path, "rb") as f:
            data = f.read()
        if not data.startswith(b"\xff\xfe"):
            problems.append(f"{os.path.basename(path)}: no UTF-16LE byte-order mark")
        elif len(data) > 2 and not data.endswith("\r\n".encode("utf-16-le")):
            problems.append(f"{os.path.basename(path)}: last line does not end with CR LF")
    _, t1 = read_utf16_lines(trans1)
    t1 = t1[:-1] if t1 and t1[-1] == "" else t1
    if len(t1) % 2:
        problems.append(f"trans1: odd number of lines ({len(t1)})")
    for n in range(0, len(t1) - 1, 2):
        ident = t1[n]
        # The coordinates suffix may lack its end (an object without code 30).
        if not re.fullmatch(r"##\d{6}##(\(.*)?", ident) or int(ident[2:8]) != n // 2 + 1:
            problems.append(f"trans1 line {n + 1}: identifier line {ident!r} out of order")
            break
        segments.append((int(ident[2:8]), t1[n + 1]))
    _, t2 = read_utf16_lines(trans2)
    t2 = t2[:-1] if t2 and t2[-1] == "" else t2
    if len(t2) != drawing_lines:
        problems.append(f"trans2 has {len(t2)} lines, the drawing {drawing_lines}")
    # A structural copy (a table cell's shown string, a drawn copy) repeats its original's
    # token; the first stand of every token rises in steps of one.
    ids = [int(m) for line in t2 for m in TOKEN.findall(line)]
    firsts = list(dict.fromkeys(ids))
    if firsts != list(range(1, len(firsts) + 1)) or len(firsts) != len(segments):
        problems.append(f"trans2 holds {len(firsts)} tokens, trans1 {len(segments)} segments, "
                        "or tokens do not rise in steps of one")
    return problems, segments


def templates(trans2):
    """Line index -> template line, for the trans2 lines that hold identifier tokens."""
    _, t2 = read_utf16_lines(trans2)
    return {i: line for i, line in enumerate(t2) if TOKEN.search(line)}


def fill(template, texts):
    return TOKEN.sub(lambda m: texts[int(m.group(1))], template)


def write_trans1(path, segments, line_end="\r\n"):
    """Writes a translated trans1 file as a CAT tool saves it: UTF-16LE with BOM."""
    body = "".join(f"##{n:06d}##{line_end}{text}{line_end}" for n, text in segments)
    with open(path, "wb") as f:
        f.write(b"\xff\xfe" + body.encode("utf-16-le", "surrogatepass"))


# ---------------------------------------------------------------------------------------------
# verbadraft-cli

class CliError(Exception):
    pass


# What AddressSanitizer and UndefinedBehaviorSanitizer print: the suite also runs on a
# sanitizer build, where such a report is a fault even when the exit status is 0.
SANITIZER_REPORT = re.compile(rb"runtime error:|ERROR: (Address|Leak)Sanitizer")


class Cli:
    def __init__(self, path, timeout=600):
        self.path = os.path.abspath(path)
        self.timeout = timeout

    def run(self, *args, cwd=None):
        return subprocess.run([self.path, *args], cwd=cwd, capture_output=True,
                              stdin=subprocess.DEVNULL, timeout=self.timeout)

    def must(self, *args, cwd=None):
        """Runs a command that must succeed without any message."""
        r = self.run(*args, cwd=cwd)
        if r.returncode != 0 or r.stderr:
            raise CliError(f"verbadraft-cli {' '.join(args)}: exit {r.returncode}: "
                           + r.stderr.decode(errors="replace").strip()[:2000])
        return r


def pair_names(drawing):
    base = drawing[:-4]
    return base + "-trans1.txt", base + "-trans2.txt", base + "-trans.dxf"


def extract(cli, drawing, options=()):
    """Extracts `drawing` and checks its pair: (problems, segments as (identifier, text))."""
    trans1, trans2, _ = pair_names(drawing)
    cli.must("extract", "--yes", *options, drawing)
    with open(drawing, "rb") as f:
        n_lines = len(split_lines(f.read()))
    return check_pair(n_lines, trans1, trans2)


def rebuild(cli, drawing, segments=None, font=None, line_end="\r\n", options=()):
    """Rebuilds `drawing` from its pair, with trans1 rewritten from `segments` when given;
    returns the rebuilt drawing's path. Fitting is off: the texts are compared as written, and
    a longer translation would otherwise come back inside a width code."""
    trans1, _, rebuilt = pair_names(drawing)
    if segments is not None:
        write_trans1(trans1, segments, line_end)
    cli.must("rebuild", "--yes", "--no-fit", *(("--font", font) if font else ()), *options,
             trans1)
    return rebuilt


# ---------------------------------------------------------------------------------------------
# ezdxf as the independent reader

def _tolerant_decode(text):
    # ezdxf 0.18's recover decoder accepts upper-case digits only (ezdxf itself writes lower
    # case) and fails on an escape cut by a code-3 chunk boundary (AutoCAD writes such cuts).
    # Decode the whole escapes here; those cut in two are decoded once the chunks are joined.
    return ESCAPE.sub(lambda m: chr(int(m.group(1), 16)), text)


def load_ezdxf(path):
    """(doc, auditor) from ezdxf's recover loader, which reads what a CAD program would."""
    import ezdxf.recover
    ezdxf.recover.has_dxf_unicode = lambda s: "\\U+" in s
    ezdxf.recover.decode_dxf_unicode = _tolerant_decode
    return ezdxf.recover.readfile(path)


def entity_text(entity):
    """The text an entity shows, or None for entities without one."""
    kind = entity.dxftype()
    if kind == "MTEXT":
        return entity.text
    if kind in ("TEXT", "ATTRIB", "ATTDEF", "DIMENSION") and entity.dxf.hasattr("text"):
        return entity.dxf.text
    return None


def _normal_value(value):
    if isinstance(value, str):
        # The loader has decoded whole escapes already, leaving the halves of a pair apart.
        return "" if value == " " else join_surrogates(decode_escapes(value))
    return value


def compare_entities(doc_a, doc_b, expected_text=None, limit=6, skip_types=()):
    """Entity by entity (matched by handle): type, every DXF attribute and the shown text.
    `expected_text` maps a handle to the text the rebuilt entity must show instead; entities of
    `skip_types` are left out."""
    expected_text = expected_text or {}
    problems = []
    db_b = doc_b.entitydb
    for handle, a in doc_a.entitydb.items():
        if a.dxftype() in skip_types:
            continue
        b = db_b.get(handle)
        if b is None or a.dxftype() != b.dxftype():
            problems.append(f"{a.dxftype()} {handle}: missing or of another type when rebuilt")
        else:
            attribs_a = {k: _normal_value(v) for k, v in a.dxfattribs().items()}
            attribs_b = {k: _normal_value(v) for k, v in b.dxfattribs().items()}
            text_a = entity_text(a)
            if text_a is not None:
                want = expected_text.get(handle, _normal_value(text_a))
                got = _normal_value(entity_text(b))
                if want != got:
                    problems.append(f"{a.dxftype()} {handle}: text " + difference(want, got))
                attribs_a.pop("text", None)
                attribs_b.pop("text", None)
            for key in sorted(set(attribs_a) | set(attribs_b)):
                if attribs_a.get(key) != attribs_b.get(key):
                    problems.append(f"{a.dxftype()} {handle}: {key} {attribs_a.get(key)!r} came "
                                    f"back as {attribs_b.get(key)!r}")
                    break
        if len(problems) >= limit:
            return problems
    extra = len(db_b) - len(doc_a.entitydb)
    if extra > 0:
        problems.append(f"the rebuilt drawing holds {extra} more entities")
    return problems


def audit_codes(auditor):
    return sorted(e.code for e in auditor.errors)


# ---------------------------------------------------------------------------------------------
# Reporting

class Report:
    """Collects case results; the test fails when a case fails. A case known to hit a fault of
    the core is run and reported as XFAIL with the fault's name; once it passes it is XPASS,
    which fails the test so that the mark is removed."""

    def __init__(self, title):
        self.title = title
        self.failed = 0
        self.counts = {}

    def case(self, name, problems, known_fault=None):
        if known_fault and problems:
            status = "XFAIL"
        elif known_fault:
            status = "XPASS"
        else:
            status = "FAIL" if problems else "ok"
        self.counts[status] = self.counts.get(status, 0) + 1
        if status in ("FAIL", "XPASS"):
            self.failed += 1
        print(f"{status:5} {name}" + (f"  [{known_fault}]" if known_fault else ""))
        for p in problems:
            print(f"        {p}")
        sys.stdout.flush()

    def finish(self):
        summary = ", ".join(f"{n} {s}" for s, n in sorted(self.counts.items()))
        print(f"{self.title}: {summary}")
        return 1 if self.failed else 0


def copy_into(src, folder, name=None):
    dst = os.path.join(folder, name or os.path.basename(src))
    shutil.copyfile(src, dst)
    return dst
