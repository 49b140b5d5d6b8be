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
        # A command's usage errors and its --help tell its own options, the general usage all
        # the commands.
        general = ["verbadraft-cli extract", "verbadraft-cli rebuild", "count --help says more"]
        extract = ["verbadraft-cli extract", "--source-lang TAG", "--copy-source", "Exit status"]
        rebuild = ["verbadraft-cli rebuild", "--fit-min PERCENT", "--escape", "Exit status"]
        for args, status, told, untold in [
                (["--help"], 0, general, ["leave the width of translations", "insertion point"]),
                ([], 2, general, []), (["frobnicate"], 2, general, []),
                (["extract", "--help"], 0, extract, ["verbadraft-cli rebuild", "--fit-min", "count"]),
                (["rebuild", "-h", self.dxf], 0, rebuild, ["verbadraft-cli extract", "--xliff"]),
                (["extract", "--font", "x", self.dxf], 2, extract, []),
                (["rebuild", "--font"], 2, rebuild, []),
                (["extract", "--xliff", "--source-lang", self.dxf], 2, extract, []),
                (["extract", "--xliff", "--target-lang", "de_DE", self.dxf], 2, extract, []),
                (["rebuild", "--xliff", self.dxf], 2, rebuild, [])]:
            code, out, err = run(*args)
            self.assertEqual(code, status, args)
            self.assertEqual(bool(out), status == 0, args)
            for text in told:
                self.assertIn(text, out + err, args)
            for text in untold:
                self.assertNotIn(text, out + err, args)

    def test_language_names_and_malformed_tags_are_refused_with_the_form(self):
        for given, hint in [("Russian", "(give ru)"), ("de_DE", "(give de-DE)")]:
            code, out, err = run("extract", "--xliff", "--source-lang", given, self.dxf)
            self.assertEqual(code, 2)
            self.assertIn(f'--source-lang: "{given}" is not a language tag {hint}: a tag names', err)
            self.assertIn("de-DE, zh-Hans, sr-Latn-RS", err)
        self.assertFalse(os.path.exists(self.base + "-trans1.xlf"))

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
        os.remove(self.base + "-trans-check.csv")
        with open(self.base + "-trans1.xlf", "a", encoding="utf-8") as f:
            f.write("<trailing/>")
        code, out, err = run("rebuild", self.base + "-trans1.xlf")
        self.assertEqual(code, 1)
        self.assertRegex(err, r"not well-formed XML: .*, column \d+ \(.*floor-trans1\.xlf, line \d+\)")
        # (The second extraction may have kept a translated file as its .previous copy.)
        self.assertEqual(sorted(f for f in os.listdir(self.dir) if ".previous." not in f),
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

        # A batch goes on past a file that fails: the others are done, the summary and the
        # failure (cause first, never "already open") are told, and the exit status is 1.
        notes = os.path.join(self.dir, "notes.dxf")
        with open(notes, "w") as f:
            f.write("Dear translator,\nplease translate the plan.\n")
        code, out, err = run("extract", os.path.join(self.dir, "missing.dxf"), notes, self.dxf)
        self.assertEqual(code, 1)
        self.assertIn("Failed: The file does not exist (" + os.path.join(self.dir, "missing.dxf"), err)
        self.assertIn("Failed: The file is not a DXF drawing", err)
        self.assertIn("Verbadraft: 2 of 3 drawings failed:\n", err)
        self.assertNotIn("already open", err)
        self.assertTrue(out.endswith("The target files were successfully created.\n\n"
                                     "3 drawings: 1 extracted, 2 failed\n"), out)
        self.assertTrue(os.path.exists(self.base + "-trans1.txt"))

        # Missing translations keep the drawing's source text, are told with their handles on
        # stderr, and the log ends on the problems instead of the success line.
        with open(self.base + "-trans1.txt", "wb") as f:
            f.write("##000001##\r\nSala principal\r\n".encode("utf-16"))
        code, out, err = run("rebuild", self.base + "-trans1.txt")
        self.assertEqual(code, 1)
        self.assertRegex(err, r"Missing translation ##000002## \(handle \w+\): no translation; "
                              r"the source text was kept\n")
        self.assertIn("DXF File created with 4 problems.\n", err)
        self.assertNotIn("successfully", out)
        import ezdxf
        texts = [e.dxf.text for e in ezdxf.readfile(self.base + "-trans.dxf").modelspace()
                 if e.dxftype() == "TEXT"]
        self.assertEqual(texts, ["Sala principal", "Kitchen"])

        # A translation broken over two lines (here in a file saved as UTF-8) is told on stderr
        # and fails the exit status; a blank line is only told.
        run("extract", "--yes", self.dxf)
        lines = open(self.base + "-trans1.txt", encoding="utf-16", newline="").read().split("\r\n")
        for extra, status in [("the rest", 1), ("", 0)]:
            with open(self.base + "-trans1.txt", "w", encoding="utf-8", newline="") as f:
                f.write("\r\n".join(lines[:2] + [extra] + lines[2:]))
            code, out, err = run("rebuild", "--yes", self.base + "-trans1.txt")
            self.assertEqual(code, status, err)
            self.assertIn("floor-trans1.txt, line 3: " +
                          ('"the rest" is neither an identifier line' if extra else "a blank line"), err)

    def test_reextraction_keeps_a_translated_file(self):
        for kind, args in [("txt", []), ("xlf", ["--xliff"])]:
            run("extract", "--yes", *args, self.dxf)
            trans1 = self.base + "-trans1." + kind
            if kind == "txt":
                with open(trans1, "wb") as f:
                    f.write("##000001##\r\nSala principal\r\n".encode("utf-16"))
            else:
                # Units have no targets until the translator writes one.
                with open(trans1, encoding="utf-8") as f:
                    xml = f.read()
                with open(trans1, "w", encoding="utf-8") as f:
                    f.write(xml.replace("</source>", "</source><target>Sala principal</target>", 1))
            translated = open(trans1, "rb").read()
            # An untouched file is replaced without a copy; a translated one is kept first.
            code, out, err = run("extract", "--yes", *args, self.dxf)
            self.assertEqual(code, 0, err)
            self.assertIn("kept as " + self.base + "-trans1.previous." + kind, out)
            self.assertEqual(open(self.base + "-trans1.previous." + kind, "rb").read(), translated)
            # An XLIFF file's translations are carried into the new file.
            if kind == "xlf":
                with open(trans1, encoding="utf-8") as f:
                    self.assertIn('state-qualifier="id-match">Sala principal</target>', f.read())
                self.assertIn("1 of 5 units carried over (1 exact, 0 fuzzy) from "
                              + self.base + "-trans1.previous.xlf", out)
            # Nor is an untouched file copied, even one whose targets are copies of the source.
            os.remove(self.base + "-trans1.previous." + kind)
            os.remove(trans1)
            again = args + (["--copy-source"] if kind == "xlf" else [])
            run("extract", "--yes", *again, self.dxf)
            code, out, err = run("extract", "--yes", *again, self.dxf)
            self.assertNotIn("previous", out)
            self.assertFalse(os.path.exists(self.base + "-trans1.previous." + kind))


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
                         [b"floor-trans-check.csv", b"floor-trans.dxf", b"floor-trans1.txt",
                          b"floor-trans2.txt", b"floor.dxf"])
        self.assertEqual(sorted(os.listdir(self.dir)), ["caf\udce9"])


class CraftedXliff(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp()
        self.dxf = os.path.join(self.dir, "floor.dxf")
        shutil.copy(SAMPLE, self.dxf)
        self.base = self.dxf[:-4]

    def tearDown(self):
        shutil.rmtree(self.dir)

    def test_crafted_xliff_files_cost_little(self):
        # Files made to cost the XML parser time or memory out of all proportion: each is
        # refused or rebuilt within a bounded memory (and well within the time limit here, a
        # guard against a hang, not a measurement).
        run("extract", "--xliff", self.dxf)
        xlf = self.base + "-trans1.xlf"
        base = open(xlf, encoding="utf-8").read()
        # Each file is written piece by piece, so that this process stays small: the runs are
        # measured from their start as copies of it.
        head, body = base.split("<body>", 1)
        cases = [
            ("entity references in attributes", 1, lambda: [base.replace(
                "<xliff ", '<!DOCTYPE xliff [<!ENTITY a "' + "A" * 100 + '">]>\n<xliff ', 1)
                .replace('version="1.2"', 'version="' + "&a;" * 60000 + '"', 1)]),
            ("200,000 attributes", 1, lambda: [base.replace(
                "<trans-unit ", "<trans-unit " + " ".join("a%d=\"1\"" % i for i in range(200000)) + " ",
                1)]),
            ("a 1 MB version", 1,
             lambda: [base.replace('version="1.2"', 'version="' + "v" * 1000000 + '"', 1)]),
            ("white space around the document", 0,
             lambda: [" " * 1000000] * 40 + [base] + ["\n" * 1000000] * 40),
            ("comments and notes around the units", 0,
             lambda: [head, "<body>"] + ["<!-- c -->" * 100000] * 10 + ["<note>n</note>" * 100000] * 3
             + [body]),
        ]
        for name, status, pieces in cases:
            with self.subTest(name):
                with open(xlf, "w", encoding="utf-8") as f:
                    for piece in pieces():
                        f.write(piece)
                result = run_measured([CLI, "rebuild", "--yes", xlf], timeout=60)
                self.assertIsNotNone(result, name + ": no end after 60 s")
                code, err, peak_mb = result
                self.assertEqual(code, status, err)
                self.assertLess(len(err), 1000)
                self.assertLess(peak_mb, 100, name)


def run_measured(args, timeout):
    """Runs a command; its exit status, standard error and peak resident memory in MB, or None
    when it has not ended within the timeout."""
    with tempfile.TemporaryFile() as err:
        p = subprocess.Popen(args, stdout=subprocess.DEVNULL, stderr=err)
        deadline = time.monotonic() + timeout
        while True:
            pid, status, usage = os.wait4(p.pid, os.WNOHANG)
            if pid:
                break
            if time.monotonic() > deadline:
                p.kill()
                os.wait4(p.pid, 0)
                return None
            time.sleep(0.02)
        p.returncode = os.waitstatus_to_exitcode(status)
        err.seek(0)
        return p.returncode, err.read().decode("utf-8", "replace"), usage.ru_maxrss / 1024


if __name__ == "__main__":
    unittest.main()
