"""The user manual's PDF as a reader or a search sees it: its text layer, read with pdftotext
(poppler-utils), holds every line once; no page repeats the line the page before ends with.

Usage: manual_test.py VERBADRAFT_PDF
Exits with 77 (skipped) when pdftotext is not installed.
"""
import shutil
import subprocess
import sys

sys.dont_write_bytecode = True  # keep the source tree clean


def main(pdf):
    if shutil.which("pdftotext") is None:
        print("pdftotext is not installed: skipped")
        return 77
    text = subprocess.run(["pdftotext", "-layout", pdf, "-"], check=True,
                          capture_output=True, text=True).stdout
    pages = [[line.strip() for line in page.splitlines() if line.strip()]
             for page in text.split("\f")]
    pages = [page for page in pages if page]
    problems = []
    if len(pages) < 5 or not any("Verbadraft" in line for line in pages[0]):
        problems.append(f"{len(pages)} pages, the first without the program's name")
    for number, (page, after) in enumerate(zip(pages, pages[1:]), start=1):
        if page[-1] == after[0]:
            problems.append(f"page {number + 1} begins with the last line of page {number}: "
                            f"{page[-1][:60]!r}")
    for problem in problems:
        print(problem)
    print(f"{len(pages)} pages, {len(problems)} problems")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
