"""verbadraft-cli as a script sees it: exit statuses, the log on stdout, messages on stderr."""
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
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
        self.assertIn("XLIFF units: 5; 5 untranslated, 0 identical to their source\n", out)
        # Targets copied for the tools that need them are no translations either.
        run("extract", "--yes", "--xliff", "--copy-source", self.dxf)
        code, out, err = run("rebuild", "--yes", self.base + "-trans1.xlf")
        self.assertEqual(code, 0)
        self.assertIn("XLIFF units: 5; 0 untranslated, 5 identical to their source\n", out)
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

        # A translation broken over two lines (here in a file saved as UTF-8) is told on stdout
        # and fails the exit status; a blank line is only told.
        run("extract", "--yes", self.dxf)
        lines = open(self.base + "-trans1.txt", encoding="utf-16", newline="").read().split("\r\n")
        for extra, status in [("the rest", 1), ("", 0)]:
            with open(self.base + "-trans1.txt", "w", encoding="utf-8", newline="") as f:
                f.write("\r\n".join(lines[:2] + [extra] + lines[2:]))
            code, out, err = run("rebuild", "--yes", self.base + "-trans1.txt")
            self.assertEqual(code, status, err)
            self.assertIn("floor-trans1.txt, line 3: " +
                          ('"the rest" is neither an identifier line' if extra else "a blank line"), out)



def big_drawing(path, texts):
    """A drawing large enough that its rebuild can be caught halfway."""
    head = ["  0", "SECTION", "  2", "HEADER", "  9", "$ACADVER", "  1", "AC1015", "  0", "ENDSEC",
            "  0", "SECTION", "  2", "ENTITIES"]
    text = ["  0", "TEXT", "100", "AcDbEntity", "  8", "0", "100", "AcDbText", " 10", "1.0",
            " 20", "2.0", " 30", "0.0", " 40", "2.5", "  1"]
    with open(path, "wb") as f:
        f.write(("\r\n".join(head) + "\r\n").encode())
        for i in range(texts):
            f.write(("\r\n".join(text + ["Door %d" % i]) + "\r\n").encode())
        f.write(b"  0\r\nENDSEC\r\n  0\r\nEOF\r\n")


class Targets(unittest.TestCase):
    """The files a user had stay whole whatever becomes of a run."""

    def setUp(self):
        self.top = tempfile.mkdtemp()
        self.dir = os.path.join(self.top, "plans")
        self.outside = os.path.join(self.top, "outside")
        os.mkdir(self.dir)
        os.mkdir(self.outside)

    def tearDown(self):
        shutil.rmtree(self.top)

    def test_a_killed_rebuild_keeps_the_previous_drawing(self):
        dxf = os.path.join(self.dir, "big.dxf")
        big_drawing(dxf, 150000)
        self.assertEqual(run("extract", dxf)[0], 0)
        target = os.path.join(self.dir, "big-trans.dxf")
        with open(target, "wb") as f:
            f.write(b"previous rebuild")
        p = subprocess.Popen([CLI, "rebuild", "--yes", os.path.join(self.dir, "big-trans1.txt")],
                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        # Killed while it writes the new drawing: the merged file and the drawing both exist.
        deadline = time.monotonic() + 30
        while p.poll() is None and time.monotonic() < deadline:
            if sum(n.endswith(".tmp") for n in os.listdir(self.dir)) >= 2:
                break
            time.sleep(0.001)
        self.assertIsNone(p.poll(), "the rebuild ended before it could be killed")
        p.send_signal(signal.SIGKILL)
        p.wait()
        self.assertEqual(open(target, "rb").read(), b"previous rebuild")
        self.assertEqual(os.listdir(self.outside), [])

    def test_links_are_replaced_not_written_through(self):
        dxf = os.path.join(self.dir, "floor.dxf")
        shutil.copy(SAMPLE, dxf)
        behind = os.path.join(self.outside, "mine.txt")
        with open(behind, "wb") as f:
            f.write(b"not the program's to write")
        trans1 = os.path.join(self.dir, "floor-trans1.txt")
        os.symlink(behind, trans1)
        code, out, err = run("extract", dxf)  # no terminal: the question is answered No
        self.assertEqual(code, 0)
        self.assertIn("Warning - File Exists", err)
        self.assertTrue(os.path.islink(trans1))

        code, out, err = run("extract", "--yes", dxf)
        self.assertEqual((code, err.count("Warning - File Exists")), (0, 1))
        self.assertFalse(os.path.islink(trans1))
        self.assertEqual(open(behind, "rb").read(), b"not the program's to write")
        self.assertEqual(os.listdir(self.outside), ["mine.txt"])

    def test_a_folder_name_that_is_not_utf8(self):
        folder = os.path.join(os.fsencode(self.dir), b"caf\xe9")
        os.mkdir(folder)
        dxf = os.path.join(folder, b"floor.dxf")
        shutil.copy(SAMPLE, dxf)
        p = subprocess.run([CLI, "extract", dxf], capture_output=True)
        self.assertEqual((p.returncode, p.stderr), (0, b""))
        self.assertIn(b"caf\xef\xbf\xbd/floor-trans1.txt", p.stdout)
        p = subprocess.run([CLI, "rebuild", os.path.join(folder, b"floor-trans1.txt")],
                           capture_output=True)
        self.assertEqual((p.returncode, p.stderr), (0, b""))
        self.assertEqual(sorted(os.listdir(folder)),
                         [b"floor-trans.dxf", b"floor-trans1.txt", b"floor-trans2.txt", b"floor.dxf"])
        self.assertEqual(sorted(os.listdir(self.dir)), ["caf\udce9"])


if __name__ == "__main__":
    unittest.main()
