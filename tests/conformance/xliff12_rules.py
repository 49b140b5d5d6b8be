"""The rules of the XLIFF 1.2 transitional schema that a document of ours can meet: element
order and nesting, required attributes and the allowed values of enumerated attributes, for
<xliff>, <file>, <header>, <tool>, <note>, <body>, <group>, <trans-unit>, <source>, <target>,
<context-group>, <context> and the inline elements. Written from the XLIFF 1.2 standard's
element and attribute descriptions; elements of other namespaces are let through as its
extension points allow.

check(path) returns a list of problems, empty for a conforming document.
"""
import re
import xml.etree.ElementTree as ET

NS = "urn:oasis:names:tc:xliff:document:1.2"
XML_SPACE = "{http://www.w3.org/XML/1998/namespace}space"

DATATYPES = set(
    "asp c cdf cfm cpp csharp cstring csv database documentfooter documentheader filedialog "
    "form html htmlbody ini interleaf javaclass javapropertyresourcebundle "
    "javalistresourcebundle javascript jscript layout lisp margin menufile messagefile mif "
    "mimetype mo msglib pagefooter pageheader parameters pascal php plaintext po report "
    "resources resx rtf sgml sgmldtd svg vbscript warning winres xhtml xml xmldtd xsl xul"
    .split())
STATES = set(
    "final needs-adaptation needs-l10n needs-review-adaptation needs-review-l10n "
    "needs-review-translation needs-translation new signed-off translated".split())
CONTEXT_TYPES = set(
    "database element elementtitle linenumber numparams paramnotes record recordtitle "
    "sourcefile".split())
PURPOSES = {"information", "location", "match"}
HEADER_CHILDREN = {"skl", "phase-group", "glossary", "reference", "count-group", "tool",
                   "prop-group", "note"}
UNIT_TAIL = {"context-group", "count-group", "prop-group", "note", "alt-trans"}
INLINE = {"g", "x", "bx", "ex", "bpt", "ept", "ph", "it", "mrk"}
LANGUAGE = re.compile(r"^[A-Za-z]{1,8}(-[A-Za-z0-9]{1,8})*$")


def allowed(value, values):
    """A value of the list, or a user-defined one ("x-" and more)."""
    return value in values or (value.startswith("x-") and len(value) > 2)


def local(element):
    """The element's name within the XLIFF namespace; None for another namespace."""
    prefix = "{" + NS + "}"
    return element.tag[len(prefix):] if element.tag.startswith(prefix) else None


class Checker:
    def __init__(self):
        self.problems = []

    def fail(self, where, text):
        if len(self.problems) < 20:
            self.problems.append(f"{where}: {text}")

    def require(self, e, name, *attributes):
        for a in attributes:
            if not e.get(a):
                self.fail(name, f"required attribute {a} is missing")

    def children(self, e):
        return [(local(c), c) for c in e if local(c) is not None]

    def xliff(self, root):
        if local(root) != "xliff":
            return self.fail("root", f"the root element is {root.tag}, not xliff")
        if root.get("version") != "1.2":
            self.fail("xliff", f"version is {root.get('version')!r}, not '1.2'")
        kids = self.children(root)
        if not kids or any(n != "file" for n, _ in kids):
            self.fail("xliff", "must hold one or more <file> and nothing else")
        for _, f in kids:
            self.file(f)

    def file(self, f):
        self.require(f, "file", "original", "source-language", "datatype")
        if f.get("datatype") and not allowed(f.get("datatype"), DATATYPES):
            self.fail("file", f"datatype {f.get('datatype')!r} is not allowed")
        for a in ("source-language", "target-language"):
            if f.get(a) is not None and not LANGUAGE.match(f.get(a)):
                self.fail("file", f"{a} {f.get(a)!r} is no language tag")
        names = [n for n, _ in self.children(f)]
        if names not in (["body"], ["header", "body"]):
            self.fail("file", f"holds {names}, not an optional <header> then one <body>")
        for n, c in self.children(f):
            if n == "header":
                self.header(c)
            elif n == "body":
                self.body(c)

    def header(self, h):
        names = [n for n, _ in self.children(h)]
        for i, n in enumerate(names):
            if n not in HEADER_CHILDREN:
                self.fail("header", f"<{n}> is not allowed")
            if n in ("skl", "phase-group") and any(m not in ("skl", "phase-group")
                                                   for m in names[:i]):
                self.fail("header", f"<{n}> must come first")
        for n, c in self.children(h):
            if n == "tool":
                self.require(c, "tool", "tool-id", "tool-name")
            elif n == "note":
                self.note(c)

    def note(self, n):
        if n.get("annotates") not in (None, "source", "target", "general"):
            self.fail("note", f"annotates {n.get('annotates')!r} is not allowed")
        p = n.get("priority")
        if p is not None and not (p.isdigit() and 1 <= int(p) <= 10):
            self.fail("note", f"priority {p!r} is not 1 to 10")
        if len(n):
            self.fail("note", "holds elements; it holds text only")

    def body(self, b, group=False):
        for n, c in self.children(b):
            if n == "group":
                self.require(c, "group")
                self.body(c, group=True)
            elif group and n == "context-group":
                self.context_group(c, f"group {b.get('id')}")
            elif group and n == "note":
                self.note(c)
            elif group and n in ("count-group", "prop-group"):
                pass
            elif n == "trans-unit":
                self.unit(c)
            elif n != "bin-unit":
                self.fail("body", f"<{n}> is not allowed")

    def unit(self, u):
        uid = u.get("id")
        where = f"trans-unit {uid}"
        self.require(u, "trans-unit", "id")
        if u.get("translate") not in (None, "yes", "no"):
            self.fail(where, f"translate {u.get('translate')!r} is not yes or no")
        if u.get(XML_SPACE) not in (None, "default", "preserve"):
            self.fail(where, f"xml:space {u.get(XML_SPACE)!r} is not allowed")
        names = [n for n, _ in self.children(u)]
        head = [n for n in names if n in ("source", "seg-source", "target")]
        if not names or names[0] != "source":
            self.fail(where, "must start with <source>")
        if head not in (["source"], ["source", "target"], ["source", "seg-source"],
                        ["source", "seg-source", "target"]) or names[:len(head)] != head:
            self.fail(where, f"<source>, <seg-source> and <target> stand as {names}")
        for n in names[len(head):]:
            if n not in UNIT_TAIL:
                self.fail(where, f"<{n}> is not allowed after <source>/<target>")
        for n, c in self.children(u):
            if n in ("source", "target"):
                self.inline(c, f"{where} <{n}>")
            if n == "target" and c.get("state") is not None and not allowed(c.get("state"),
                                                                             STATES):
                self.fail(where, f"state {c.get('state')!r} is not allowed")
            elif n == "context-group":
                self.context_group(c, where)
            elif n == "note":
                self.note(c)

    def inline(self, part, where):
        ids, bpts, epts = {}, set(), set()
        for e in part.iter():
            if e is part:
                continue
            n = local(e)
            if n is None:
                self.fail(where, f"element {e.tag} of another namespace")
                continue
            if n not in INLINE and n != "sub":
                self.fail(where, f"<{n}> is no inline element")
            if n in ("bpt", "ept", "ph", "it", "x", "bx", "ex", "g"):
                if not e.get("id"):
                    self.fail(where, f"<{n}> without its id")
                    continue
            if n in ("bpt", "ept", "ph", "it"):
                for c in e:
                    if local(c) != "sub":
                        self.fail(where, f"<{n}> holds <{c.tag}>; a code holds text and <sub>")
            if n == "it" and e.get("pos") not in ("open", "close"):
                self.fail(where, f"<it> pos {e.get('pos')!r} is not open or close")
            if n == "bpt":
                bpts.add(e.get("id"))
            elif n == "ept":
                epts.add(e.get("id"))
            if n in ("bpt", "ph", "it", "x", "bx", "ex"):
                if e.get("id") in ids:
                    self.fail(where, f"id {e.get('id')} is used twice")
                ids[e.get("id")] = n
        if bpts != epts:
            self.fail(where, f"<bpt> ids {sorted(bpts)} and <ept> ids {sorted(epts)} differ")

    def context_group(self, g, where):
        if g.get("purpose") is not None and not allowed(g.get("purpose"), PURPOSES):
            self.fail(where, f"context-group purpose {g.get('purpose')!r} is not allowed")
        kids = self.children(g)
        if not kids or any(n != "context" for n, _ in kids):
            self.fail(where, "a context-group holds one or more <context> and nothing else")
        for _, c in kids:
            t = c.get("context-type")
            if not t or not allowed(t, CONTEXT_TYPES):
                self.fail(where, f"context-type {t!r} is not allowed")


def check(path):
    checker = Checker()
    try:
        root = ET.parse(path).getroot()
    except ET.ParseError as e:
        return [f"not well-formed: {e}"]
    checker.xliff(root)
    return checker.problems
