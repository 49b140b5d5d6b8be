"""Drawings written by ezdxf for the conformance tests: one per DXF version (and, for the
versions that store text in a code page, per $DWGCODEPAGE), each with single-line texts, long
formatted paragraph texts, block attributes and dimension overrides in several scripts."""

import ezdxf
from ezdxf.tools.codepage import toencoding

# (name, DXF version, $DWGCODEPAGE or None for the UTF-8 versions). Every drawing carries every
# script, so each code page holds some texts as raw bytes and the rest as "\U+" escapes.
CASES = [
    ("r12_1251", "R12", "ANSI_1251"),
    ("r2000_1252", "R2000", "ANSI_1252"),
    ("r2000_936", "R2000", "ANSI_936"),  # double-byte: trail bytes may be 0x5C, a backslash
    ("r2004_1253", "R2004", "ANSI_1253"),
    ("r2004_1256", "R2004", "ANSI_1256"),
    ("r2004_932", "R2004", "ANSI_932"),
    ("r2007", "R2007", None),
    ("r2010", "R2010", None),
    ("r2013", "R2013", None),
    ("r2018", "R2018", None),
]

SCRIPTS = {
    "latin": "Café crème à l'été, Größe Ærø ñ",
    "cyrillic": "Съешь же ещё этих мягких французских булок",
    "greek": "Ξεσκεπάζω την ψυχοφθόρα βδελυγμία",
    "cjk": "中文字体测试 日本語のテキスト 한국어",
    "arabic": "نص عربي للاختبار",
    # Characters whose second byte in Shift-JIS (ソ 表 能) or GBK (乗 嘰) is 0x5C, a backslash:
    # read byte by byte they would open formatting codes such as \P and \f.
    "trail_5c": "表示ソフト能力 ソP 表f 能; 乗P 嘰x",
}

# Single-line texts whose plain characters read like formatting or tokens.
ODD_TEXTS = ["A|B {typ.} 50%%d Ø12", "##A ##12## # 100%", "back\\slash", "", " "]

LONG_MTEXT = (
    "{\\fArial|b1|i0|c0|p34;Заголовок 中文 Ελληνικά}\\P"
    + "\\fTimes New Roman|b0|i1|c0|p18;" + SCRIPTS["latin"] + "; "
    + "{\\C1;" + SCRIPTS["cyrillic"] + "}\\P"
    + SCRIPTS["greek"] + " \\H2.5x;" + SCRIPTS["cjk"] + "\\P"
    + "{\\fSimSun|b0|i0|c134|p2;" + SCRIPTS["cjk"] + "} " + SCRIPTS["arabic"] + "\\P"
    + "\\pxqc;" + " ".join(SCRIPTS.values()) + " {\\LUnderlined\\l} \\S1/2; end."
)

# Exactly two chunks of 254 characters: re-chunked, it ends with an empty code-1 value.
EXACT_MTEXT = ("Plain ASCII paragraph text. " * 20)[:508]


def escaped_for(code_page):
    """ezdxf writes a character of U+0100 and above that the code page lacks as "\\U+" and four
    lower-case digits, which CAD programs read, but one below U+0100 as "\\xNN", which they do
    not: escape those the way AutoCAD does before ezdxf sees them."""
    if not code_page:
        return lambda text: text
    encoding = toencoding(code_page)

    def held(c):
        try:
            c.encode(encoding)
            return True
        except UnicodeEncodeError:
            return False

    return lambda text: "".join(
        c if ord(c) > 0xFF or held(c) else f"\\U+{ord(c):04X}" for c in text)


def build(path, version, code_page):
    doc = ezdxf.new(version, setup=True)
    if code_page:
        doc.encoding = toencoding(code_page)  # ezdxf writes $DWGCODEPAGE from it
    utf8 = code_page is None
    fit = escaped_for(code_page)
    msp = doc.modelspace()

    layer = doc.layers.add("Слой 中文")
    texts = list(SCRIPTS.values()) + ODD_TEXTS
    if utf8:
        # ezdxf escapes characters above U+FFFF with eight digits for the code-page versions,
        # which AutoCAD does not read; in UTF-8 drawings they are plain characters.
        texts.append("Emoji 😀 ok")
    for i, text in enumerate(texts):
        attribs = {"insert": (0, -5 * i), "height": 2.5, "layer": layer.dxf.name}
        msp.add_text(fit(text), dxfattribs=attribs)

    if version != "R12":
        attribs = {"insert": (100, 0), "char_height": 2.5, "width": 80}
        msp.add_mtext(fit(LONG_MTEXT), dxfattribs=attribs)
        msp.add_mtext(EXACT_MTEXT, dxfattribs={"insert": (100, -80)})
        msp.add_mtext("{\\C1;}", dxfattribs={"insert": (100, -100)})

    block = doc.blocks.new("TITLE")
    prompt = fit(SCRIPTS["latin"])  # a code-3 value outside paragraph texts
    block.add_attdef("NAME", (0, 0), text=SCRIPTS["greek"], dxfattribs={"prompt": prompt})
    block.add_attdef("NOTE", (0, -5), text="", dxfattribs={"prompt": "Note"})
    insert = msp.add_blockref("TITLE", (200, 0))
    insert.add_auto_attribs({"NAME": SCRIPTS["cjk"], "NOTE": SCRIPTS["arabic"]})
    if version == "R2018":
        # Multi-line attribute: the text lives in an embedded paragraph-text object.
        attrib = insert.add_attrib("BLOCK", "x", (200, -10))
        mtext = msp.add_mtext(fit(LONG_MTEXT[:200]), dxfattribs={"insert": (200, -10)})
        attrib.embed_mtext(mtext)

    overrides = ["Размер <> мм", "<> " + SCRIPTS["greek"][:9], fit("Typ. 4 places à")]
    for i, override in enumerate(overrides):
        y = -200 - 20 * i
        dim = msp.add_linear_dim(base=(0, y + 5), p1=(0, y), p2=(30, y), text=override)
        dim.render()

    doc.saveas(path)
    return path


# One drawing per DXF version for the preview's comparison with ezdxf's drawing add-on.
PREVIEW_VERSIONS = ["R12", "R2000", "R2004", "R2007", "R2010", "R2013", "R2018"]


def build_preview(path, version):
    """Single-line texts in several alignments and scripts that ezdxf's stand-in face holds,
    paragraph texts with formatting codes, wrapping and columns, leaders (straight and spline)
    with their texts, hatches (solid fills, edges and a pattern), dimensions, and blocks with
    attributes inserted
    scaled, rotated and as an array; what the version can hold of it (R12 has no paragraph text,
    leader or hatch)."""
    doc = ezdxf.new(version, setup=True)
    msp = doc.modelspace()
    doc.layers.add("TEXTS", color=1)
    doc.layers.add("LINES", color=5)
    msp.add_polyline2d([(0, 0), (200, 0), (200, 140), (0, 140)], close=True,
                       dxfattribs={"layer": "LINES"})
    texts = [("Ground floor plan", (5, 130), 4, "LEFT"),
             ("Съешь же ещё этих булок", (100, 120), 2.5, "MIDDLE_CENTER"),
             ("Ξεσκεπάζω την ψυχοφθόρα", (195, 110), 2.5, "RIGHT"),
             ("Ø12 ±0.5 45°", (5, 100), 2.5, "LEFT")]
    if version in ("R12", "R2000", "R2004"):
        # What the code page lacks as upper-case "\U+" escapes, as AutoCAD writes them: ezdxf
        # writes lower-case ones, which its own reader does not read back.
        def escaped(text):
            return "".join(c if c.encode("cp1252", "ignore") else f"\\U+{ord(c):04X}"
                           for c in text)
        texts = [(escaped(text), *rest) for text, *rest in texts]
    for text, at, height, align in texts:
        msp.add_text(text, height=height, dxfattribs={"layer": "TEXTS"}).set_placement(
            at, align=getattr(ezdxf.enums.TextEntityAlignment, align))
    msp.add_text("Rotated label", height=3, dxfattribs={"rotation": 30}).set_placement((150, 60))

    block = doc.blocks.new("DOOR")
    block.add_line((0, 0), (10, 0))
    block.add_arc((0, 0), 10, 0, 90)
    block.add_attdef("TAG", (2, -4), dxfattribs={"height": 2})
    for i, (at, rotation, scale) in enumerate([((20, 20), 0, 1), ((60, 20), 90, 1.5),
                                               ((100, 20), 180, 0.8)]):
        ref = msp.add_blockref("DOOR", at, dxfattribs={"rotation": rotation, "xscale": scale,
                                                        "yscale": scale})
        ref.add_auto_attribs({"TAG": f"D{i + 1}"})
    array = msp.add_blockref("DOOR", (130, 10))
    array.grid(size=(2, 3), spacing=(15, 20))

    sizes = {"dimtxt": 3, "dimasz": 2.5, "dimexe": 1, "dimexo": 1, "dimgap": 1}
    dim = msp.add_linear_dim(base=(20, 45), p1=(20, 35), p2=(80, 35), override=sizes)
    dim.render()
    dim = msp.add_aligned_dim(p1=(120, 30), p2=(180, 50), distance=8, override=sizes)
    dim.render()

    if version != "R12":
        msp.add_mtext("{\\fArial|b1;Notes}\\P1. Walls are 200 mm brick unless noted "
                      "otherwise.\\P2. {\\H1.5x;\\C1;Check} every level on site.",
                      dxfattribs={"insert": (5, 90), "char_height": 2.5, "width": 60})
        msp.add_mtext("Centred text\\Pon two lines",
                      dxfattribs={"insert": (140, 90), "char_height": 2.5,
                                  "attachment_point": 5})
        msp.add_leader([(80, 80), (95, 90), (105, 90)])
        msp.add_text("Leader note", height=2.5).set_placement((106, 89))
        spline = msp.add_leader([(80, 60), (90, 70), (100, 65), (110, 72)])
        spline.dxf.path_type = 1
        hatch = msp.add_hatch(color=3)
        hatch.paths.add_polyline_path([(150, 100), (190, 100), (190, 130), (150, 130)])
        hatch = msp.add_hatch(color=6)
        hatch.set_pattern_fill("ANSI31", scale=0.5)
        hatch.paths.add_polyline_path([(150, 65), (190, 65), (170, 85)])
        msp.add_mtext_dynamic_auto_height_columns(
            "Columns of a paragraph text, filled up to their height before the next one. " * 3,
            width=25, gutter_width=3, height=12, count=2,
            dxfattribs={"insert": (60, 130), "char_height": 2})
        hatch = msp.add_hatch(color=4)
        edges = hatch.paths.add_edge_path()
        edges.add_line((120, 100), (140, 100))
        edges.add_arc((130, 100), 10, 0, 180)
    doc.saveas(path)
    return path
