"""Multileaders, tables and dimensions with the default options: every text of these objects is
offered once in each place the drawing stores it, a translation of every segment comes back
where its source stood (and nothing else changes), and ezdxf reads the translated multileader
text, multileader attribute value, dimension override and table cell there. Translations are
made per source text, as a CAT tool's repetitions make them, so the drawn copies of table cells
in their anonymous blocks carry the same translation as the cells. --no-annotations offers none
of these values.

Multileaders and dimensions come from ezdxf (R2007 and later); tables from corpus drawings,
skipped when the corpus is not there.

Usage: test_annotations.py VERBADRAFT_CLI CORPUS_DIR
"""
import sys

sys.dont_write_bytecode = True  # keep the source tree clean

import io  # noqa: E402
import os  # noqa: E402
import tempfile  # noqa: E402

import roundtrip_check as rc  # noqa: E402

ANNOTATIONS = {"MULTILEADER", "DIMENSION", "ACAD_TABLE", "TABLECONTENT"}

TABLE_DRAWINGS = [
    "mozman__ezdxf/examples_dxf/acad_table_simple.dxf",  # AC1027: cell values and TABLECONTENT
    "mozman__ezdxf/examples_dxf/acad_table_with_blk_ref.dxf",  # AC1032, merged cells
    # AC1015 by another writer: cell texts listed after the AcDbTable marker
    "zamtmn__zcad/environment/runtimefiles/AllCPU-AllOS/common/data/examples/test_dxf/"
    "sample_base.dxf",
]

MLEADER_TEXT = "Check valve\\PUpstream of pump"
ATTRIBUTE = "Pump P-1"
OVERRIDES = ["Ø<> typ.", "<>", "Clear span"]


def translate(text):
    return f"Перевод «{text}» 中文"


def build_ezdxf(path, version):
    import ezdxf
    from ezdxf.math import Vec2
    from ezdxf.render import mleader

    doc = ezdxf.new(version, setup=True)
    msp = doc.modelspace()
    text = msp.add_multileader_mtext("Standard")
    text.set_content(MLEADER_TEXT, char_height=2.5)
    text.add_leader_line(mleader.ConnectionSide.left, [Vec2(-20, -10)])
    text.build(insert=Vec2(0, 0))
    block = doc.blocks.new("TAG")
    block.add_circle((0, 0), 2)
    block.add_attdef("NO", (0, 0), text="X")
    tag = msp.add_multileader_block("Standard")
    tag.set_content(name="TAG", alignment=mleader.BlockAlignment.center_extents)
    tag.set_attribute("NO", ATTRIBUTE)
    tag.add_leader_line(mleader.ConnectionSide.left, [Vec2(40, -10)])
    tag.build(insert=Vec2(50, 0))
    for i, override in enumerate(OVERRIDES):
        y = 20 + 20 * i
        msp.add_linear_dim(base=(0, y + 5), p1=(0, y), p2=(30, y), text=override).render()
    doc.saveas(path)
    return path


def raw_tags(path, encoding):
    """The drawing's tags as ezdxf's own tag loader reads them: (code, value), in order."""
    from ezdxf.lldxf.tagger import ascii_tags_loader
    with open(path, "rb") as f:
        # Line ends as ezdxf's file reader takes them (universal newlines).
        text = f.read().decode(encoding, "latin1-fallback").replace("\r\n", "\n")
    return [(tag.code, tag.value) for tag in ascii_tags_loader(io.StringIO(text))]


def table_values(tags):
    """The code-1 and code-302 values of the table objects, in order, "\\U+" escapes decoded as
    CAD programs decode them."""
    values, kind = [], None
    for code, value in tags:
        if code == 0:
            kind = value
        elif kind in ("ACAD_TABLE", "TABLECONTENT") and code in (1, 302):
            values.append(rc.decode_escapes(value))
    return values


def cell_texts(original):
    """The texts of the cells: the code-1 values after a table's AcDbTable marker."""
    texts, kind, subclass = set(), None, None
    for tag in original.tags:
        if tag.code == 0:
            kind, subclass = tag.value, None
        elif tag.code == 100:
            subclass = tag.value
        elif kind == "ACAD_TABLE" and subclass == "AcDbTable" and tag.code == 1 and tag.value:
            texts.add(tag.value)
    return texts


def offered_places(original, templates):
    """(object, code, value, template) for the annotation values that hold tokens."""
    places = []
    for tag in original.tags:
        template = templates.get(tag.line)
        kind = original.tags[tag.entity].value
        if template is not None and kind in ANNOTATIONS:
            places.append((kind, tag.code, tag.value, template))
    return places


def check(cli, drawing, from_ezdxf):
    original = rc.read_tags(drawing)
    problems, segments = rc.extract(cli, drawing)
    templates = rc.templates(rc.pair_names(drawing)[1])
    places = offered_places(original, templates)
    if not places:
        problems.append("no value of a multileader, table or dimension was offered")
    tables = cell_texts(original)
    for kind, code, value, template in places:
        if kind in ("ACAD_TABLE", "TABLECONTENT") and (value not in tables or
                                                       not rc.TOKEN.fullmatch(template)):
            problems.append(f"{kind} code {code} {value!r} offered as {template!r}, not as "
                            "one cell text")
        if kind == "DIMENSION" and "<>" in value and template.count("<>") != value.count("<>"):
            problems.append(f"the measurement of {value!r} left the template {template!r}")
    # Every cell text stored in a table object is offered wherever it stands.
    for i, tag in enumerate(original.tags):
        kind = original.tags[tag.entity].value
        if (kind in ("ACAD_TABLE", "TABLECONTENT") and tag.code in (1, 302)
                and tag.value in tables and tag.line not in templates):
            problems.append(f"{original.where(i)}: the cell text {tag.value!r} was not offered")

    translations = {n: translate(text) for n, text in segments}
    rebuilt = rc.rebuild(cli, drawing, sorted(translations.items()))
    by_line = {tag.line: tag for tag in original.tags}
    expected = {line: rc.normal_value(by_line[line].code, rc.fill(t, translations))
                for line, t in templates.items()}
    problems += rc.compare_tags(original, rc.read_tags(rebuilt), expected)

    # Table cells, read by ezdxf's tag loader: each cell text is its translation, in place.
    before = table_values(raw_tags(drawing, original.encoding))
    after = table_values(raw_tags(rebuilt, original.encoding))
    want = [translate(v) if v in tables else v for v in before]
    if after != want:
        at = next((i for i, (a, b) in enumerate(zip(want, after)) if a != b), len(after))
        problems.append(f"table value {at + 1} of {len(want)} read by ezdxf: expected "
                        f"{want[at:at + 1]!r}, found {after[at:at + 1]!r}")
    # Their drawn copies in the anonymous blocks, through ezdxf's entities.
    doc, _ = rc.load_ezdxf(rebuilt)
    for block in doc.blocks:
        if block.name.startswith("*T"):
            for mtext in block.query("MTEXT"):
                shown = mtext.plain_text()
                if shown and shown not in {translate(t) for t in tables}:
                    problems.append(f"block {block.name} shows {shown!r}, no translated cell")
    return problems + (check_ezdxf_entities(doc) if from_ezdxf else [])


def check_ezdxf_entities(doc):
    """The multileader and dimension values as ezdxf reads them from the rebuilt drawing."""
    problems = []
    for ml in doc.modelspace().query("MULTILEADER"):
        mtext = ml.context.mtext
        if mtext is not None:
            want = "\\P".join(translate(p) for p in MLEADER_TEXT.split("\\P"))
            if mtext.default_content != want:
                problems.append("multileader text " + rc.difference(want, mtext.default_content))
        for attrib in ml.block_attribs:
            if attrib.text != translate(ATTRIBUTE):
                problems.append("multileader attribute " +
                                rc.difference(translate(ATTRIBUTE), attrib.text))
    wants = {"Ø<> typ.": "<>".join(translate(p) if p else p for p in "Ø<> typ.".split("<>")),
             "<>": "<>", "Clear span": translate("Clear span")}
    shown = sorted(d.dxf.text for d in doc.modelspace().query("DIMENSION"))
    if shown != sorted(wants.values()):
        problems.append(f"dimension overrides {shown!r}, expected {sorted(wants.values())!r}")
    # Each dimension's drawn copy: the override's translation around the measurement it shows;
    # a copy that shows the measurement alone stays as it was.
    for d in doc.modelspace().query("DIMENSION"):
        drawn = " ".join(m.plain_text() for m in doc.blocks[d.dxf.geometry].query("MTEXT"))
        for part in (p for p in (d.dxf.text or "").split("<>") if p):
            if part not in drawn:
                problems.append(f"block {d.dxf.geometry} shows {drawn!r}, not {part!r}")
        if d.dxf.text == "<>" and "Перевод" in drawn:
            problems.append(f"block {d.dxf.geometry} of a measurement shows {drawn!r}")
    return problems


def check_off(cli, drawing, _):
    rc.extract(cli, drawing, ("--no-annotations",))
    original = rc.read_tags(drawing)
    places = offered_places(original, rc.templates(rc.pair_names(drawing)[1]))
    return [f"{kind} code {code} {value!r} offered with --no-annotations"
            for kind, code, value, _ in places]


def main():
    cli, corpus = rc.Cli(sys.argv[1]), sys.argv[2]
    report = rc.Report("multileaders, tables and dimensions")
    with tempfile.TemporaryDirectory() as tmp:
        cases = [(f"ezdxf {v}", lambda folder, v=v: build_ezdxf(os.path.join(folder, "a.dxf"), v))
                 for v in ("R2007", "R2018")]
        for relpath in TABLE_DRAWINGS:
            source = os.path.join(corpus, relpath)
            if os.path.isfile(source):
                cases.append((relpath, lambda folder, s=source: rc.copy_into(s, folder)))
            else:
                print(f"corpus drawing {relpath} not found: skipped")
        for i, (name, make) in enumerate(cases):
            for what, run in (("", check), (" --no-annotations", check_off)):
                folder = os.path.join(tmp, f"{i}{what.strip()}")
                os.mkdir(folder)
                try:
                    problems = run(cli, make(folder), name.startswith("ezdxf"))
                except rc.CliError as e:
                    problems = [str(e)]
                report.case(name + what, problems)
    return report.finish()


if __name__ == "__main__":
    sys.exit(main())
