"""verbadraft-cli count as a script sees it: log, exit statuses, options, locale and report."""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

CLI = sys.argv.pop(1)
SAMPLE = sys.argv.pop(1)
HEADING = "Counting Words Within Text From Files:\n"


def run(*args, env=None):
    base = {k: v for k, v in os.environ.items() if not k.startswith("LC_") and k != "LANG"}
    p = subprocess.run([CLI, "count", *args], stdin=subprocess.DEVNULL, capture_output=True,
                       text=True, env={**base, **(env or {})})
    return p.returncode, p.stdout, p.stderr


def drawing(values):
    lines = ["0", "SECTION", "2", "HEADER", "9", "$ACADVER", "1", "AC1015", "0", "ENDSEC",
             "0", "SECTION", "2", "ENTITIES"]
    for v in values:
        lines += ["0", "TEXT", "100", "AcDbEntity", "100", "AcDbText", "1", v]
    lines += ["0", "ENDSEC", "0", "EOF"]
    return "".join(l.rjust(3) + "\r\n" if i % 2 == 0 else l + "\r\n" for i, l in enumerate(lines))


class Count(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp()
        self.dxf = os.path.join(self.dir, "floor.dxf")
        shutil.copy(SAMPLE, self.dxf)

    def tearDown(self):
        shutil.rmtree(self.dir)

    def test_log_and_exit_status(self):
        self.assertEqual(run(self.dxf),
                         (0, HEADING + self.dxf + "   -   Word count: 16\nTotal Word count: 16\n", ""))
        missing = os.path.join(self.dir, "missing.dxf")
        code, out, err = run(missing, self.dxf)
        self.assertEqual(code, 1)
        self.assertEqual(out, HEADING + missing + "   -   Not counted: The file does not exist\n" +
                         self.dxf + "   -   Word count: 16\nTotal Word count: 16\n"
                         "2 drawings: 1 counted, 1 failed\n")
        # The failure is told on standard error as well, naming the drawing.
        self.assertTrue(err.startswith("Verbadraft: 1 of 2 drawings failed:\n" + missing + "\n"), err)
        self.assertFalse(os.path.exists(missing))
        self.assertEqual(os.listdir(self.dir), ["floor.dxf"])

        code, out, err = run()
        self.assertEqual((code, err),
                         (1, "Verbadraft: Please select at least one file from the left-hand file list.\n"))
        for args in (["--coords", self.dxf], ["--report"], ["--report", "r.txt", self.dxf],
                     ["--repetition-weight", "101", self.dxf],
                     ["--repetition-weight", "-5", self.dxf], ["--repetition-weight"]):
            self.assertEqual(run(*args)[0], 2, args)

    def test_drawings_counted_at_once_log_as_one_after_the_other(self):
        paths = []
        for i, values in enumerate([["one two"], ["three"], None, ["four five six"]]):
            path = os.path.join(self.dir, f"d{i}.dxf")
            with open(path, "w", newline="") as f:
                f.write(drawing(values) if values else "junk\n")
            paths.append(path)
        alone = run("--jobs", "1", *paths)
        self.assertEqual(alone[0], 1)
        self.assertIn("Total Word count: 6\n", alone[1])
        self.assertEqual(run("--jobs", "2", *paths), alone)
        self.assertEqual(run("--jobs", "0", self.dxf)[0], 2)

    def test_reports_counted_at_once_are_those_of_one_after_the_other(self):
        # The first drawing is the longest, so that the ones after it are done first with
        # --jobs 2; their units that repeat its texts are repetitions all the same.
        many = ["word %d" % n for n in range(3000)]
        paths = []
        for i, values in enumerate([many + ["one two", "Main Hall"], ["three"], None,
                                    ["four five six", "one two"],
                                    ["Main Hall", "three", "one two"]]):
            path = os.path.join(self.dir, f"d{i}.dxf")
            with open(path, "w", newline="") as f:
                f.write(drawing(values) if values else "junk\n")
            paths.append(path)
        earlier = os.path.join(self.dir, "old-trans1.xlf")
        with open(earlier, "w", encoding="utf-8") as f:
            f.write('<?xml version="1.0"?>\n<xliff version="1.2" '
                    'xmlns="urn:oasis:names:tc:xliff:document:1.2"><file original="a.dxf" '
                    'source-language="en-US" datatype="x-dxf"><body>'
                    '<trans-unit id="1"><source>Main Hall</source><target>Aula</target>'
                    '</trans-unit><trans-unit id="2"><source>four five seven</source>'
                    '<target>vier</target></trans-unit></body></file></xliff>\n')
        for extra in ([], ["--reuse", earlier]):
            outcomes = []
            for jobs in ("1", "2"):
                csv = os.path.join(self.dir, "words-%s.csv" % jobs)
                result = run("--jobs", jobs, "--report", csv, *extra, *paths)
                with open(csv, newline="") as f:
                    outcomes.append((result, f.read()))
            self.assertEqual(outcomes[1], outcomes[0], extra)
            # 3,008 units, four of them repeated; the drawing that is no drawing is listed.
            self.assertIn("\r\nTotal,3008,", outcomes[0][1])
            total = outcomes[0][1].split("\r\nTotal,")[1].split(",")
            self.assertEqual(total[3], "4", outcomes[0][1])
            self.assertIn("d2.dxf", outcomes[0][1])

    def test_options(self):
        # The sample: single-line texts of 3 words, paragraph texts of 13.
        for args, words in [([], 16), (["--no-mtext"], 3), (["--no-dtext"], 13),
                            (["--no-mtext", "--no-dtext"], 0)]:
            self.assertIn("Total Word count: %d\n" % words, run(*args, self.dxf)[1], args)
        self.assertNotIn("Total Word count: 16\n", run("--other", self.dxf)[1])
        with open(os.path.join(self.dir, "rooms.dxf"), "w", newline="") as f:
            f.write(drawing(["Room 101", "A4"]))
        rooms = os.path.join(self.dir, "rooms.dxf")
        self.assertIn("Total Word count: 1\n", run(rooms)[1])
        self.assertIn("Total Word count: 3\n", run("--count-numbers", rooms)[1])
        # The report shows the words with digits apart, and says whether words holds them.
        csv = os.path.join(self.dir, "rooms.csv")
        for args, row in [([], "1,2,no"), (["--count-numbers"], "3,2,yes")]:
            self.assertEqual(run("--report", csv, *args, rooms)[0], 0)
            with open(csv, newline="") as f:
                lines = f.read().split("\r\n")
            self.assertTrue(lines[0].endswith(",weighted_words,number_words,number_words_in_words"))
            self.assertTrue(lines[2].startswith("Total,2,%s," % row[0]), lines[2])
            self.assertTrue(lines[2].endswith(row[1:]), lines[2])
        # A dimension override: its text counts, its measurement "<>" does not.
        dim = drawing([]).replace("  0\r\nENDSEC\r\n  0\r\nEOF", "  0\r\nDIMENSION\r\n100\r\n"
                                  "AcDbEntity\r\n100\r\nAcDbDimension\r\n  1\r\nTyp.<>places\r\n"
                                  "  0\r\nENDSEC\r\n  0\r\nEOF")
        with open(os.path.join(self.dir, "dim.dxf"), "w", newline="") as f:
            f.write(dim)
        dims = os.path.join(self.dir, "dim.dxf")
        for args, words in [([], 2), (["--annotations"], 2), (["--no-annotations"], 0)]:
            self.assertIn("Total Word count: %d\n" % words, run(*args, dims)[1], args)

    def test_grouping_separator_of_the_locale(self):
        big = os.path.join(self.dir, "big.dxf")
        with open(big, "w", newline="") as f:
            f.write(drawing([" ".join(["word"] * 1234)]))
        for env, shown in [({"LC_ALL": "es_ES.UTF-8"}, "1.234"),
                           ({"LC_NUMERIC": "en_US.UTF-8", "LANG": "de_DE.UTF-8"}, "1,234"),
                           ({"LANG": "de_DE.UTF-8"}, "1.234"),
                           ({"LC_ALL": "C"}, "1,234")]:
            self.assertIn("Total Word count: %s\n" % shown, run(big, env=env)[1], env)

    def test_report(self):
        # The sample twice: its five units (its paragraph text is two), new, then repeated.
        csv = os.path.join(self.dir, "words.csv")
        self.assertEqual(run("--report", csv, "--repetition-weight", "25%", self.dxf,
                             self.dxf)[0], 0)
        with open(csv, newline="") as f:
            self.assertEqual(f.read(), "path,segments,words,characters,repeated,not_counted,"
                             "cjk_characters,characters_with_spaces,unique_segments,"
                             "repeated_segments,unique_words,repeated_words,weighted_words,"
                             "number_words,number_words_in_words\r\n"
                             "%s,5,16,74,0,,0,85,5,0,16,0,16,0,no\r\n"
                             "%s,5,16,74,5,,0,85,0,5,0,16,4,0,no\r\n"
                             "Total,10,32,148,5,,0,170,5,5,16,16,20,0,no\r\n" % (self.dxf, self.dxf))
        # Chinese and Japanese: a word and a CJK character each, kana and the prolonged sound
        # mark included; their punctuation is neither.
        cjk = os.path.join(self.dir, "cjk.dxf")
        with open(cjk, "w", newline="") as f:
            f.write(drawing(["\\U+4E2D\\U+6587\\U+3002 \\U+30B3\\U+30FC\\U+30D2\\U+30FC OK"]))
        js = os.path.join(self.dir, "words.json")
        self.assertEqual(run("--report", js, self.dxf, cjk)[0], 0)
        import json
        with open(js) as f:
            report = json.load(f)
        self.assertEqual(report["total"],
                         {"segments": 6, "words": 23, "cjk_characters": 6, "characters": 83,
                          "repeated": 0, "characters_with_spaces": 96, "unique_segments": 6,
                          "repeated_segments": 0, "unique_words": 23, "repeated_words": 0,
                          "weighted_words": 23, "number_words": 0})
        self.assertEqual((report["repetition_weight"], report["drawings_counted"]), (30, 2))
        # The page for the client names what was not counted.
        page = os.path.join(self.dir, "quote.HTML")
        missing = os.path.join(self.dir, "missing.dxf")
        self.assertEqual(run("--report", page, self.dxf, missing)[0], 1)
        with open(page, encoding="utf-8") as f:
            html = f.read()
        self.assertIn("Total: 1 of 2 drawings counted", html)
        self.assertIn("<li>%s: The file does not exist</li>" % missing, html)


if __name__ == "__main__":
    unittest.main()
