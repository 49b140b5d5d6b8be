"""verbadraft-cli preview as a script sees it: the picture's default name, the report found
beside a rebuilt drawing, the question before a picture is replaced, the exit statuses, the
bounds of its work on a drawing made to exhaust it, and a well-formed picture of every drawing
of the shared corpus (where there is one)."""
import concurrent.futures
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

CLI = sys.argv.pop(1)
SAMPLE = sys.argv.pop(1)
CORPUS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "shared",
                      "corpus")


def run(*args):
    p = subprocess.run([CLI, "preview", *args], stdin=subprocess.DEVNULL, capture_output=True,
                       text=True)
    return p.returncode, p.stdout, p.stderr


class Preview(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp()
        self.drawing = os.path.join(self.dir, "floor-trans.dxf")
        shutil.copyfile(SAMPLE, self.drawing)

    def tearDown(self):
        shutil.rmtree(self.dir)

    def test_picture_beside_the_drawing_with_its_report(self):
        with open(os.path.join(self.dir, "floor-trans-check.csv"), "w", encoding="utf-8") as f:
            f.write("unit,handle,object,layer,problem,detail,source,translation\n"
                    "1,2F,TEXT,0,too-wide,3% wider,Main Hall,Grosser Saal\n")
        status, out, err = run(self.drawing)
        self.assertEqual((status, err), (0, ""))
        svg = os.path.join(self.dir, "floor-trans.svg")
        self.assertIn("1 of 1 findings", out)
        with open(svg, encoding="utf-8") as f:
            self.assertIn("<title>too-wide: 3% wider", f.read())
        # An existing picture is replaced only when the user says so.
        self.assertEqual(run("--no", self.drawing)[0], 1)
        status, out, _ = run("--yes", "--no-check", self.drawing)
        self.assertEqual(status, 0)
        with open(svg, encoding="utf-8") as f:
            self.assertNotIn("<title>", f.read())

    def test_several_drawings_at_once(self):
        drawings = [self.drawing]
        for name in ("a.dxf", "b.dxf"):
            drawings.append(os.path.join(self.dir, name))
            shutil.copyfile(SAMPLE, drawings[-1])
        pictures = [d[:-4] + ".svg" for d in drawings]
        runs = []
        for jobs in ("1", "2"):
            for p in pictures:
                if os.path.exists(p):
                    os.remove(p)
            status, out, err = run("--jobs", jobs, *drawings)
            contents = []
            for p in pictures:
                with open(p, encoding="utf-8") as f:
                    contents.append(f.read())
            runs.append((status, out, err, contents))
        self.assertEqual((runs[0][0], runs[0][2]), (0, ""))
        # Each drawing's lines in the order given.
        drawn = [line.split(": ")[0] for line in runs[0][1].splitlines() if line.endswith("texts)")]
        self.assertEqual(drawn, drawings)
        self.assertEqual(runs[1], runs[0])
        self.assertEqual(run("-o", "x.svg", *drawings)[0], 2)

    def test_failures_and_usage(self):
        notes = os.path.join(self.dir, "notes.dxf")
        with open(notes, "w") as f:
            f.write("Dear client,\nplease find\n")
        status, _, err = run(notes)
        self.assertEqual(status, 1)
        self.assertIn("notes.dxf", err)
        self.assertFalse(os.path.exists(os.path.join(self.dir, "notes.svg")))
        for args in ([], ["--bogus", self.drawing], [self.drawing, self.drawing], ["-o"],
                     ["--check", "x.csv", "--no-check", self.drawing]):
            self.assertEqual(run(*args)[0], 2, args)

    def test_block_arrays_of_arrays_end_within_the_work_of_one_preview(self):
        # 1000 copies of 1000 copies of 1000 copies of one text, under the address space and time
        # a viewer's machine may give: drawn up to the preview's work, the rest counted.
        rows = ["0", "SECTION", "2", "BLOCKS"]
        inner = ["0", "TEXT", "8", "0", "10", "0", "20", "0", "40", "1", "1", "x"]
        for name, body in (("A", inner), ("B", ["0", "INSERT", "8", "0", "2", "A", "70", "1000"]),
                           ("C", ["0", "INSERT", "8", "0", "2", "B", "71", "1000"])):
            rows += ["0", "BLOCK", "2", name, "10", "0", "20", "0", *body, "0", "ENDBLK"]
        rows += ["0", "ENDSEC", "0", "SECTION", "2", "ENTITIES", "0", "INSERT", "8", "0", "2", "C",
                 "70", "1000", "0", "ENDSEC", "0", "EOF"]
        drawing = os.path.join(self.dir, "arrays.dxf")
        with open(drawing, "w") as f:
            f.write("\n".join(rows) + "\n")
        svg = os.path.join(self.dir, "arrays.svg")
        p = subprocess.run(["sh", "-c", 'ulimit -v 2097152; exec "$@"', "sh", CLI, "preview",
                            drawing], capture_output=True, text=True, timeout=30)
        self.assertEqual(p.returncode, 0, p.stderr)
        self.assertIn("1 object not drawn", p.stdout)
        self.assertLess(os.path.getsize(svg), 100_000_000)
        self.assertEqual(subprocess.run(["xmllint", "--huge", "--noout", svg]).returncode, 0)

    @unittest.skipUnless(os.path.isdir(CORPUS), "no shared corpus")
    def test_every_corpus_drawing_gives_a_well_formed_picture(self):
        drawings = sorted(os.path.join(folder, name) for folder, _, names in os.walk(CORPUS)
                          for name in names if name.lower().endswith(".dxf"))

        def check(item):
            index, drawing = item
            svg = os.path.join(self.dir, "%d.svg" % index)
            p = subprocess.run([CLI, "preview", "--no-check", "-o", svg, drawing],
                               stdin=subprocess.DEVNULL, capture_output=True, text=True,
                               timeout=30)
            if p.returncode == 1 and "binary DXF" in p.stderr:
                return None
            if p.returncode != 0:
                return "%s: exit %d %s" % (drawing, p.returncode, p.stderr)
            lint = subprocess.run(["xmllint", "--huge", "--noout", svg], capture_output=True,
                                  text=True)
            os.remove(svg)
            return "%s: %s" % (drawing, lint.stderr[:300]) if lint.returncode else None

        with concurrent.futures.ThreadPoolExecutor(2) as pool:
            failures = [f for f in pool.map(check, enumerate(drawings)) if f]
        self.assertGreater(len(drawings), 0)
        self.assertEqual(failures, [])


if __name__ == "__main__":
    unittest.main()
