"""A drawing translated in OmegaT through XLIFF: extract --xliff --copy-source (OmegaT 3.6 offers
no unit without a target), an OmegaT project around the NAME-trans1.xlf whose memory (omegat/project_save.tmx, written here) holds the translations,
OmegaT's console mode writes the translated file, the rebuild takes it, and ezdxf finds each
translation where its source stood: in the entity of the same handle, one of them with its text
reordered around a formatting code, the formatting code kept, each paragraph a segment of its own
but for a sentence broken over two lines, whose break is a tag the translation puts elsewhere,
and the degree, plus-minus and diameter signs back as their codes.

With CORPUS_DIR, also the corpus's XLIFF files as one OmegaT project with OmegaT's default
sentence segmentation: no segment starts with a closing tag (a paragraph's end glued to the next
one's start, as one unit per paragraph text gave).

Usage: test_omegat.py VERBADRAFT_CLI [CORPUS_DIR]
Exits with 77 (skipped) when omegat is not installed.
"""
import sys

sys.dont_write_bytecode = True  # keep the source tree clean

import os  # noqa: E402
import re  # noqa: E402
import shutil  # noqa: E402
import tempfile  # noqa: E402
from xml.sax.saxutils import escape  # noqa: E402

import ezdxf  # noqa: E402
import omegat_project  # noqa: E402
import roundtrip_check as rc  # noqa: E402

TAG = re.compile(r"</?[A-Za-z]+\d+/?>")

# Source text without OmegaT's tags -> (translation, where its tags go: "{0}" is the first tag
# of the source segment, and so on), and the value expected in the rebuilt entity.
TRANSLATIONS = {
    "Main Hall": ("Haupthalle", "Haupthalle"),
    "Open the valve slowly": ("{0}Das Ventil{1} langsam öffnen",
                              "{\\C1;Das Ventil} langsam öffnen"),
    "Drawn by": ("Gezeichnet von", "Gezeichnet von"),
    "Notes:": ("Hinweise:", None),
    "Keep clear": ("Freihalten", None),
    "Notes:\\PKeep clear": (None, "Hinweise:\\PFreihalten"),
    # A sentence broken over two lines is one segment with the break as a tag: the translation
    # breaks where the tag is put.
    "Close the valveslowly": ("Das Ventil{0} langsam schließen", None),
    "Close the valve\\Pslowly": (None, "Das Ventil\\P langsam schließen"),
}


def build(path):
    doc = ezdxf.new("R2010")
    msp = doc.modelspace()
    block = doc.blocks.new("TITLE")
    block.add_attdef("DRAWN", (0, 0))
    handles = {
        "Main Hall": msp.add_text("Main Hall", dxfattribs={"insert": (1, 2)}).dxf.handle,
        "Open the valve slowly": msp.add_mtext("Open {\\C1;the valve} slowly").dxf.handle,
        "Notes:\\PKeep clear": msp.add_mtext("Notes:\\PKeep clear").dxf.handle,
        "Close the valve\\Pslowly": msp.add_mtext("Close the valve\\Pslowly").dxf.handle,
        "12.5": msp.add_text("12.5").dxf.handle,
        # Untranslated: OmegaT's copy of the source, with its signs, comes back as the codes.
        "%%c20 %%p0.1 45%%d": msp.add_text("%%c20 %%p0.1 45%%d").dxf.handle,
    }
    insert = msp.add_blockref("TITLE", (10, 10))
    handles["Drawn by"] = insert.add_attrib("DRAWN", "Drawn by").dxf.handle
    doc.saveas(path)
    return handles


def memory(pseudo):
    """OmegaT's own segments (with its tag shortcuts) as a project memory of our translations."""
    with open(pseudo, encoding="utf-8") as f:
        sources = re.findall(r"<tuv lang=\"EN-US\">\s*<seg>(.*?)</seg>", f.read(), re.S)
    units, seen = [], set()
    for s in sources:
        source = s.replace("&lt;", "<").replace("&gt;", ">").replace("&amp;", "&")
        plain = TAG.sub("", source)
        if TRANSLATIONS.get(plain, (None,))[0] is not None:
            seen.add(plain)
            target = TRANSLATIONS[plain][0].format(*TAG.findall(source))
            units.append(f'<tu><tuv lang="EN-US"><seg>{escape(source)}</seg></tuv>'
                         f'<tuv lang="DE-DE"><seg>{escape(target)}</seg></tuv></tu>')
    return seen, ('<?xml version="1.0" encoding="UTF-8"?>\n<tmx version="1.4"><header '
                  'creationtool="test" creationtoolversion="1" segtype="paragraph" '
                  'o-tmf="OmegaT TMX" adminlang="EN-US" srclang="EN-US" datatype="plaintext"/>'
                  f'<body>{"".join(units)}</body></tmx>\n')


def project_around(folder, sentences):
    return omegat_project.create(os.path.join(folder, "project"), sentences)


def corpus_segments(cli, corpus, tmp):
    """Problems with OmegaT's sentence segments of the corpus's XLIFF files."""
    from test_corpus import corpus_drawings
    project = project_around(os.path.join(tmp, "corpus"), sentences=True)
    source = os.path.join(project, "source")
    text, _ = corpus_drawings(corpus)
    for i, relpath in enumerate(text):
        drawing = rc.copy_into(os.path.join(corpus, relpath), source, f"d{i}.dxf")
        cli.run("extract", "--yes", "--xliff", "--copy-source", drawing)
    for name in os.listdir(source):
        if not name.endswith(".xlf"):
            os.remove(os.path.join(source, name))
    pseudo = os.path.join(tmp, "corpus.tmx")
    omegat_project.run(project, "--mode=console-createpseudotranslatetmx",
           f"--pseudotranslatetmx={pseudo}", "--pseudotranslatetype=equal")
    with open(pseudo, encoding="utf-8") as f:
        segments = re.findall(r"<tuv lang=\"EN-US\">\s*<seg>(.*?)</seg>", f.read(), re.S)
    glued = [s for s in segments if s.lstrip().startswith("&lt;/")]
    if not segments:
        return ["OmegaT found no segment in the corpus's XLIFF files"]
    return [f"{len(glued)} of {len(segments)} segments start with a closing tag: "
            f"{glued[0][:60]!r}"] if glued else []


def main():
    if shutil.which("omegat") is None:
        print("omegat is not installed: skipped")
        return rc.SKIP
    cli = rc.Cli(sys.argv[1])
    report = rc.Report("OmegaT")
    with tempfile.TemporaryDirectory() as tmp:
        drawing = os.path.join(tmp, "plan.dxf")
        handles = build(drawing)
        cli.must("extract", "--yes", "--xliff", "--copy-source", "--target-lang", "de-DE", drawing)

        project = project_around(tmp, sentences=False)
        shutil.copy(os.path.join(tmp, "plan-trans1.xlf"), os.path.join(project, "source"))
        pseudo = os.path.join(tmp, "pseudo.tmx")
        omegat_project.run(project, "--mode=console-createpseudotranslatetmx",
               f"--pseudotranslatetmx={pseudo}", "--pseudotranslatetype=equal")
        seen, tmx = memory(pseudo)
        wanted = {k for k, v in TRANSLATIONS.items() if v[0] is not None}
        report.case("OmegaT offers a segment for every text to translate",
                    [] if seen == wanted else [f"segments found: {sorted(seen)}"])
        with open(os.path.join(project, "omegat", "project_save.tmx"), "w",
                  encoding="utf-8") as f:
            f.write(tmx)
        omegat_project.run(project, "--mode=console-translate")

        shutil.copy(os.path.join(project, "target", "plan-trans1.xlf"), tmp)
        # Fitting off: the texts are compared as OmegaT wrote them.
        r = cli.run("rebuild", "--yes", "--no-fit", os.path.join(tmp, "plan-trans1.xlf"))
        report.case("the rebuild takes OmegaT's file",
                    [] if r.returncode == 0 else [f"exit {r.returncode}: {r.stderr[-400:]!r}"])
        if r.returncode == 0:
            doc = ezdxf.readfile(os.path.join(tmp, "plan-trans.dxf"))
            for source, handle in handles.items():
                want = TRANSLATIONS.get(source, (None, source))[1] or source
                got = doc.entitydb[handle].dxf.text if doc.entitydb[handle].dxftype() != \
                    "MTEXT" else doc.entitydb[handle].text
                report.case(f"{source!r} becomes {want!r}",
                            [] if got == want else [f"the entity {handle} holds {got!r}"])
        if len(sys.argv) > 2 and os.path.isdir(sys.argv[2]):
            report.case("the corpus's paragraphs are OmegaT segments of their own",
                        corpus_segments(cli, sys.argv[2], tmp))
    return report.finish()


if __name__ == "__main__":
    sys.exit(main())
