"""A translation that changes every text of a drawing, into other scripts too, comes back where
its source text was: the rebuilt entity with the same handle shows the template of its value
with each segment replaced by its translation, and nothing else changed.

The pair is extracted with --other, so dimension overrides are translated as well; the names of
layouts, materials and other non-graphic objects that --other also offers stay as they are, as a
translator leaves them. Every drawing is rebuilt with a replacement font whose name lies outside
the old code pages, so the font name, like the translations, must come out encoded for the
drawing's version: as its own characters where the drawing's encoding holds them (UTF-8 above
AC1018, the code page below), as "\\U+" escapes only where it does not.

Each drawing is rebuilt a second time with --escape and --style-font: the translated values then
hold no character of U+0100 and above unescaped, and the text styles of the translated texts,
and only those, name the new font.

Usage: test_translation.py VERBADRAFT_CLI
"""
import sys

sys.dont_write_bytecode = True  # keep the source tree clean

import os  # noqa: E402
import re  # noqa: E402
import tempfile  # noqa: E402
import unicodedata  # noqa: E402

import ezdxf_drawings  # noqa: E402
import roundtrip_check as rc  # noqa: E402

FONT = "宋体"
TEXT_ENTITIES = {"TEXT", "MTEXT", "ATTRIB", "ATTDEF", "DIMENSION"}

# (drawing, replacement font, line end of the saved trans1 file). CAT tools may save LF only.
CASES = [(name, FONT, "\r\n") for name, _, _ in ezdxf_drawings.CASES] + [
    ("r12_1251", None, "\n"),
    ("r2000_1252", None, "\n"),
]


def translation(n):
    # "é" matters for the Cyrillic code page, which lacks it: it must not become the byte E9.
    # Every third one is long, so that texts pass 254 characters: paragraph texts are cut into
    # chunks, single-line texts and attributes must stay one value.
    repeat = 3 if n % 3 == 0 else 1
    return f"Перевод {n} café 中文 ελληνικά عربي 😀 " * repeat


STYLE_FONT = "simsun.ttc"


def charset(text):
    """The Windows character set of a text's script: its first letter of a script other than
    Latin (Han and kana after all others), Latin text 0 unless it has the letters of one group
    of languages only; None without letters."""
    latin, kana, han = None, False, False
    for c in text:
        if not c.isalpha():
            continue
        name = unicodedata.name(c, "")
        for script, number in (("CYRILLIC", 204), ("GREEK", 161), ("HEBREW", 177),
                               ("ARABIC", 178), ("THAI", 222), ("HANGUL", 129)):
            if name.startswith(script):
                return number
        if name.startswith(("HIRAGANA", "KATAKANA")):
            kana = True
        elif name.startswith("CJK"):
            han = True
        elif name.startswith("LATIN") and latin in (None, 0):
            latin = (162 if c in "ğĞıİşŞ" else 238 if c in "ąĄćĆęĘłŁńŃśŚźŹżŻčČďĎěĚňŇřŘšŠťŤůŮžŽőŐűŰăĂţŢ"
                     else 186 if c in "āĀēĒėĖģĢīĪįĮķĶļĻņŅūŪųŲ" else 0)
    return 128 if kana else 134 if han else latin


def replace_fonts(template, font, texts=None):
    """What --font does to a template line: each "\\f" font name, up to "|", ";", a backslash
    or the end, becomes `font`, and its charset ("|c...") that of the line's translations;
    "\\F" codes and "\\\\f" (a backslash of the text) keep theirs."""
    if not font:
        return template
    replaced = re.sub(r"\\\\|\\f[^|;\\]*(?=[|;\\]|$)",
                      lambda m: m.group() if m.group() == "\\\\" else "\\f" + font, template)
    number = charset("".join(texts[int(n)] for n in rc.TOKEN.findall(template))) if texts else None
    if number is None:
        return replaced
    return re.sub(r"(\\f" + re.escape(font) + r"(?:\|[^|;\\]*)*?\|c)\d+",
                  lambda m: m.group(1) + str(number), replaced)


def held(char, encoding):
    try:
        char.encode(encoding)
        return True
    except UnicodeEncodeError:
        return False


def escapes_of(text):
    """The characters that the "\\U+" escapes of a text stand for, surrogate pairs joined."""
    units = [chr(int(m.group(1), 16)) for m in rc.ESCAPE.finditer(text)]
    return rc.join_surrogates("".join(units))


def check_encoded(original, rebuilt, lines, escape):
    """The translated values of a rebuilt drawing (those whose original tag stands on one of
    `lines`) as they were written: by default each character the drawing's encoding holds is
    written as itself and only the others as escapes; with --escape no character of U+0100 and
    above stands unescaped."""
    tags = rc.read_tags(rebuilt, keep_escapes=True)
    problems = []
    for source, tag in zip(original.tags, tags.tags):
        if source.line not in lines or not isinstance(tag.value, str):
            continue
        text = tag.value
        if escape:
            wrong = sorted({c for c in rc.ESCAPE.sub("", text) if ord(c) > 0xFF})
            what = "unescaped"
        else:
            wrong = sorted({c for c in escapes_of(text) if held(c, tags.encoding)})
            what = f"escaped though {tags.encoding} holds"
        if wrong:
            problems.append(f"rebuilt line {tag.line + 1}: {what} {''.join(wrong[:8])!r}")
            if len(problems) > 4:
                break
    return problems


def check_styles(drawing, rebuilt, translated_handles):
    """The styles of the translated texts name STYLE_FONT (file and TrueType family, in AutoCAD's
    extended data, which drawings before AutoCAD 2000 have not); every other style is as it
    was."""
    doc_a, _ = rc.load_ezdxf(drawing)
    doc_b, _ = rc.load_ezdxf(rebuilt)
    used = set()
    for handle in translated_handles:
        entity = doc_a.entitydb.get(handle)
        if entity is not None and entity.dxftype() in ("TEXT", "MTEXT", "ATTRIB", "ATTDEF"):
            used.add(entity.dxf.get("style", "Standard").lower())
    problems = [] if used else ["no translated text with a style was found"]
    for style in doc_a.styles:
        name = style.dxf.name
        after = doc_b.styles.get(name)
        family_a = style.get_extended_font_data()[0] if style.has_extended_font_data else None
        family_b = after.get_extended_font_data()[0] if after.has_extended_font_data else None
        if name.lower() in used:
            has_data = family_a is not None or doc_a.dxfversion >= "AC1015"
            want = (STYLE_FONT, "", "simsun" if has_data else None)
        else:
            want = (style.dxf.font, style.dxf.get("bigfont", ""), family_a)
        got = (after.dxf.font, after.dxf.get("bigfont", ""), family_b)
        if want != got:
            problems.append(f"style {name}: (font, big font, family) {got} instead of {want}")
    return problems


def check(cli, drawing, font, line_end):
    problems, segments = rc.extract(cli, drawing, ("--other", "--coords"))
    sources = dict(segments)
    original = rc.read_tags(drawing)
    by_line = {tag.line: tag for tag in original.tags}

    # Which entity each identifier came from, by the trans2 line its token stands on. Filled
    # with the source segments, each template must give the original value back: that ties
    # every identifier to the value it came from.
    templates, owner = rc.templates(rc.pair_names(drawing)[1]), {}
    for line, template in templates.items():
        tag = by_line.get(line)
        if tag is None:
            problems.append(f"trans2 line {line + 1} holds tokens but is no value line")
            continue
        source = rc.normal_value(tag.code, rc.fill(template, sources))
        if source != tag.value:
            problems.append(f"trans2 line {line + 1}: the template with its sources is not the "
                            "original value: " + rc.difference(tag.value, source))
        for n in map(int, rc.TOKEN.findall(template)):
            owner[n] = tag
    if problems:
        return problems

    kind = lambda tag: original.tags[tag.entity].value  # noqa: E731
    translations = {n: translation(n) if kind(owner[n]) in TEXT_ENTITIES else text
                    for n, text in segments}
    rebuilt = rc.rebuild(cli, drawing, sorted(translations.items()), font, line_end)

    expected = {}
    for line, template in templates.items():
        if kind(by_line[line]) in TEXT_ENTITIES:
            filled = rc.fill(replace_fonts(template, font, translations), translations)
            expected[line] = rc.normal_value(by_line[line].code, filled)
    problems += rc.compare_tags(original, rc.read_tags(rebuilt), expected)

    # The same seen through ezdxf: by handle, the text each entity shows.
    expected_text = {}
    for tag in original.tags:
        handle = original.handles.get(tag.entity)
        if tag.code == 1 and handle and handle not in expected_text and tag.line in expected:
            expected_text[handle] = expected[tag.line]
    doc_a, _ = rc.load_ezdxf(drawing)
    doc_b, _ = rc.load_ezdxf(rebuilt)
    problems += rc.compare_entities(doc_a, doc_b, expected_text)
    problems += check_encoded(original, rebuilt, expected, escape=False)
    present = {e.dxftype() for e in doc_a.entitydb.values()} & TEXT_ENTITIES
    if doc_a.dxfversion == "AC1009":
        # Without subclass markers extraction starts at the first TEXT line, which follows the
        # block definitions and so their attribute definitions.
        present.discard("ATTDEF")
    missed = present - {doc_a.entitydb[h].dxftype() for h in expected_text}
    if missed:
        problems.append(f"no translated text of {sorted(missed)} was checked")

    # Again in the old all-escaped form, with the style font: the same texts for every reader.
    os.remove(rebuilt)
    rebuilt = rc.rebuild(cli, drawing, None, font, line_end,
                         ("--escape", "--style-font", STYLE_FONT))
    doc_b, _ = rc.load_ezdxf(rebuilt)
    problems += [f"[--escape] {p}" for p in rc.compare_entities(doc_a, doc_b, expected_text,
                                                                 skip_types=("STYLE",))]
    problems += [f"[--escape] {p}"
                 for p in check_encoded(original, rebuilt, expected, escape=True)]
    problems += [f"[--style-font] {p}" for p in check_styles(drawing, rebuilt, expected_text)]
    return problems


def main():
    cli = rc.Cli(sys.argv[1])
    report = rc.Report("translated drawings")
    versions = {name: (version, page) for name, version, page in ezdxf_drawings.CASES}
    with tempfile.TemporaryDirectory() as tmp:
        for i, (name, font, line_end) in enumerate(CASES):
            folder = os.path.join(tmp, str(i))
            os.mkdir(folder)
            drawing = ezdxf_drawings.build(os.path.join(folder, name + ".dxf"), *versions[name])
            try:
                problems = check(cli, drawing, font, line_end)
            except rc.CliError as e:
                problems = [str(e)]
            report.case(f"{name} font={font or '-'} trans1 line end={line_end!r}", problems)
    return report.finish()


if __name__ == "__main__":
    sys.exit(main())
