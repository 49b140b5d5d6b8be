"""verbadraft-cli preview as a script sees it: the picture's default name, the report found
beside a rebuilt drawing, the question before a picture is replaced, and the exit statuses."""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

CLI = sys.argv.pop(1)
SAMPLE = sys.argv.pop(1)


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


if __name__ == "__main__":
    unittest.main()
