"""OmegaT projects for the conformance tests: a project folder around our XLIFF files (English
to German) and OmegaT's console mode run on it, headless."""
import os
import subprocess

PROJECT = """<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<omegat>
  <project version="1.0">
    <source_dir>__DEFAULT__</source_dir>
    <source_dir_excludes/>
    <target_dir>__DEFAULT__</target_dir>
    <tm_dir>__DEFAULT__</tm_dir>
    <glossary_dir>__DEFAULT__</glossary_dir>
    <glossary_file>__DEFAULT__</glossary_file>
    <dictionary_dir>__DEFAULT__</dictionary_dir>
    <source_lang>EN-US</source_lang>
    <target_lang>DE-DE</target_lang>
    <source_tok>org.omegat.tokenizer.LuceneEnglishTokenizer</source_tok>
    <target_tok>org.omegat.tokenizer.LuceneGermanTokenizer</target_tok>
    <sentence_seg>{sentences}</sentence_seg>
    <support_default_translations>true</support_default_translations>
    <remove_tags>false</remove_tags>
  </project>
</omegat>
"""


def create(project, sentences=False):
    """An empty project in the folder project (created), with or without OmegaT's sentence
    segmentation; our files go into its source folder."""
    for sub in ("source", "target", "tm", "glossary", "dictionary", "omegat"):
        os.makedirs(os.path.join(project, sub))
    with open(os.path.join(project, "omegat.project"), "w", encoding="utf-8") as f:
        f.write(PROJECT.format(sentences=str(sentences).lower()))
    return project


def run(project, *options):
    """OmegaT's console mode on the project; raises with its output when it fails."""
    r = subprocess.run(["omegat", project, *options], capture_output=True, timeout=600,
                       env=dict(os.environ, JAVA_TOOL_OPTIONS="-Djava.awt.headless=true"))
    if r.returncode != 0:
        raise RuntimeError(f"omegat {' '.join(options)}: {r.stdout[-800:]!r} {r.stderr[-800:]!r}")
