"""verbadraft-cli as a script sees it: exit statuses, the log on stdout, messages on stderr."""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

CLI = sys.argv.pop(1)
SAMPLE = sys.argv.pop(1)


def run(*args, stdin=subprocess.DEVNULL):
    p = subprocess.run([CLI, *args], stdin=stdin, capture_output=True, text=True)
    return p.returncode, p.stdout, p.stderr


class Cli(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp()
        self.dxf = os.path.join(self.dir, "floor.dxf")
        shutil.copy(SAMPLE, self.dxf)
        self.base = self.dxf[:-4]

    def tearDown(self):
        shutil.rmtree(self.dir)

    def test_usage(self):
        for args, status in [(["--help"], 0), ([], 2), (["frobnicate"], 2),
                             (["extract", "--font", "x", self.dxf], 2), (["rebuild", "--font"], 2),
                             (["extract", "--xliff", "--source-lang", self.dxf], 2),
                             (["extract", "--xliff", "--target-lang", "de_DE", self.dxf], 2),
                             (["rebuild", "--xliff", self.dxf], 2)]:
            code, out, err = run(*args)
            self.assertEqual(code, status, args)
            self.assertIn("verbadraft-cli extract", out + err)

    def test_xliff_languages_and_round_trip(self):
        code, out, err = run("extract", "--xliff", "--target-lang", "de-DE", self.dxf)
        self.assertEqual((code, err), (0, ""))
        self.assertIn(self.base + "-trans1.xlf - Use this file to translate with your CAT\n", out)
        xml = open(self.base + "-trans1.xlf", encoding="utf-8").read()
        self.assertIn('source-language="en-US" target-language="de-DE"', xml)
        self.assertFalse(os.path.exists(self.base + "-trans1.txt"))
        code, out, err = run("extract", "--yes", "--xliff", "--source-lang", "fr", self.dxf)
        self.assertIn('source-language="fr" datatype', open(self.base + "-trans1.xlf").read())

        code, out, err = run("rebuild", self.base + "-trans1.xlf")
        self.assertEqual((code, err), (0, ""))
        self.assertIn("XLIFF units: 4, left untranslated: 0\n", out)
        # A damaged file stops the rebuild with its place; nothing is written.
        os.remove(self.base + "-trans.dxf")
        with open(self.base + "-trans1.xlf", "a", encoding="utf-8") as f:
            f.write("<trailing/>")
        code, out, err = run("rebuild", self.base + "-trans1.xlf")
        self.assertEqual(code, 1)
        self.assertRegex(err, r"not well-formed XML: .*, column \d+ \(.*floor-trans1\.xlf, line \d+\)")
        self.assertEqual(sorted(os.listdir(self.dir)),
                         ["floor-trans1.xlf", "floor-trans2.txt", "floor.dxf"])

    def test_round_trip_and_questions(self):
        code, out, err = run("extract", self.dxf)
        self.assertEqual((code, err), (0, ""))
        self.assertTrue(out.startswith("Extracting Text From File:\n" + self.dxf + "\nTarget Files:\n"))
        self.assertIn("The target files were successfully created.\n\n", out)
        self.assertNotIn("\r", out)

        # Without --yes and without a terminal, the overwrite question is answered No.
        before = open(self.base + "-trans1.txt", "rb").read()
        code, out, err = run("extract", self.dxf)
        self.assertEqual(code, 0)
        self.assertIn("Action canceled - no files were overwritten.", out)
        self.assertIn("Warning - File Exists: WARNING: One or both", err)
        self.assertEqual(open(self.base + "-trans1.txt", "rb").read(), before)

        code, out, err = run("rebuild", "--yes", self.base + "-trans1.txt")
        self.assertEqual((code, err), (0, ""))
        self.assertIn("DXF File successfully created!", out)
        self.assertTrue(os.path.exists(self.base + "-trans.dxf"))

    def test_failures_exit_1(self):
        code, out, err = run("extract")
        self.assertEqual(code, 1)
        self.assertEqual(err, "Verbadraft: Please select at least one file from the left-hand file list.\n")

        code, out, err = run("extract", os.path.join(self.dir, "missing.dxf"), self.dxf)
        self.assertEqual(code, 1)
        self.assertIn("Verbadraft: One of the target files is already open", err)
        self.assertIn("The file does not exist", err)
        self.assertFalse(os.path.exists(self.base + "-trans1.txt"))

        run("extract", self.dxf)
        with open(self.base + "-trans1.txt", "wb") as f:
            f.write("##000001##\r\nonly one\r\n".encode("utf-16"))
        code, out, err = run("rebuild", self.base + "-trans1.txt")
        self.assertEqual(code, 1)
        self.assertIn("Verbadraft: Error in file: wrong structure or corrupted identifier ##000002##", err)
        self.assertIn("DXF File successfully created!", out)


if __name__ == "__main__":
    unittest.main()
