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
