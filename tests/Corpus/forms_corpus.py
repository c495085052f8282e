#!/usr/bin/env python3
"""Checks the regeneration of field appearances over the corpus files whose form asks for it.

    forms_corpus.py GLYPHCAT PLX_SAVE [--corpus DIR] [--full | --sample N] [--jobs N]
                                      [--timeout SECONDS]

The files of MANIFEST.tsv tagged NeedAppearances (the form says /NeedAppearances true), a
fixed sample of them by default and every one with --full or PLX_CORPUS_FULL=1:

1. glyphcat converts it (with the manifest's password) without a crash, a sanitizer report
   or a hang, and exits 0.
2. Its text is the same as when the form does not ask for the regeneration: the file is
   rewritten by qpdf without object streams, and glyphcat converts that copy as it is and
   with "/NeedAppearances true" overwritten by "/NeedAppearances null" (same length, so the
   cross-reference offsets stay); both outputs must be equal. A copy in which the entry
   cannot be found that way is reported and not compared.
3. plx-save --refresh-fields saves it, and qpdf --check passes on the result, unless qpdf
   already fails on the original (then the file is listed, not counted).
4. The saved file renders with its values: for each text field of the form with a value
   (qpdf's JSON view of the form), mutool draws the page of its widget and the text of the
   drawing holds the value (compared without white space). Password fields and values of
   more than 60 characters are left out; a value that is not found is reported with its
   field, and the test fails.

Exits 77 (skipped) without the corpus folder, qpdf or mutool, 1 on a failure, else 0.
"""
import concurrent.futures
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

from corpus_common import (SANITIZER, SKIP, CorpusArguments, CorpusFolder, IsFullRun, Part,
                           ReadManifest, Sample)

TAG = "NeedAppearances"
DEFAULT_SAMPLE = 10
PASSWORD_FLAG = 1 << 13
HIDDEN_FLAG = 1 << 1


def Run(command, timeout):
    """(status, output) of a command; status None after a timeout."""
    try:
        p = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                           timeout=timeout)
        return p.returncode, p.stdout.decode("utf-8", "replace")
    except subprocess.TimeoutExpired:
        return None, ""


def Glyphcat(args, path, password, timeout):
    command = [args.glyphcat, "--noprompt", "--verb", "0"]
    if password:
        command += ["-p", password]
    return Run(command + [path], timeout)


def QpdfArgs(password):
    return ["qpdf"] + (["--password=" + password] if password else [])


def QpdfFails(path, password, timeout):
    status, out = Run(QpdfArgs(password) + ["--check", path], timeout)
    return status not in (0, 3), out


def TextFieldValues(path, password, timeout):
    """(page, full name, value) of every visible text field with a string value."""
    status, out = Run(QpdfArgs(password) + ["--json", "--json-key=acroform", path], timeout)
    if status not in (0, 3):
        return []
    try:
        fields = json.loads(out[out.index("{"):])["acroform"]["fields"]
    except (ValueError, KeyError):
        return []
    values = []
    for f in fields:
        value = f.get("value")
        flags = f.get("fieldflags") or 0
        if f.get("fieldtype") != "/Tx" or not isinstance(value, str):
            continue
        if flags & PASSWORD_FLAG or not value.startswith("u:"):
            continue
        text = value[2:]
        if not text.strip() or len(text) > 60:
            continue
        values.append((f.get("pageposfrom1"), f.get("fullname"), text))
    return values


def Squeeze(text):
    return re.sub(r"\s+", "", text)


def CheckFile(args, row, work):
    """The problems of one file ("" when none), whether qpdf failed on the original and
    how many field values were looked for in the drawing."""
    path = os.path.join(args.corpus, row.file)
    problems = []
    status, out = Glyphcat(args, path, row.password, args.timeout)
    if status is None:
        problems.append("glyphcat took longer than %d s" % args.timeout)
    elif status != 0 or SANITIZER.search(out):
        problems.append("glyphcat exited %s: %s" % (status, out[-400:]))

    plain = os.path.join(work, "plain.pdf")
    unasked = os.path.join(work, "unasked.pdf")
    status, _ = Run(QpdfArgs(row.password) + ["--object-streams=disable", "--decrypt", path,
                                              plain], args.timeout)
    if status in (0, 3):
        with open(plain, "rb") as f:
            data = f.read()
        if b"/NeedAppearances true" in data:
            with open(unasked, "wb") as f:
                f.write(data.replace(b"/NeedAppearances true", b"/NeedAppearances null"))
            asked = Glyphcat(args, plain, "", args.timeout)
            not_asked = Glyphcat(args, unasked, "", args.timeout)
            if asked != not_asked:
                problems.append("the text changes with the regeneration")
        else:
            print("  %s: /NeedAppearances true not found in the rewritten file; text not "
                  "compared" % row.file)

    damaged, _ = QpdfFails(path, row.password, args.timeout)
    saved = os.path.join(work, "saved.pdf")
    command = [args.plx_save, "--refresh-fields"]
    if row.password:
        command += ["-p", row.password]
    status, out = Run(command + [path, saved], args.timeout)
    if status is None or status != 0 or SANITIZER.search(out):
        if not damaged:
            problems.append("plx-save --refresh-fields exited %s: %s" % (status, out[-400:]))
        return "; ".join(problems), damaged, 0
    failed, out = QpdfFails(saved, row.password, args.timeout)
    if failed and not damaged:
        problems.append("qpdf --check fails on the saved file: %s" % out[-400:])

    drawn = {}
    values = TextFieldValues(saved, row.password, args.timeout)
    for page, name, value in values:
        if page not in drawn:
            command = ["mutool", "draw", "-q", "-F", "txt", "-o", "-"]
            if row.password:
                command += ["-p", row.password]
            _, drawn[page] = Run(command + [saved, str(page)], args.timeout)
        if Squeeze(value) not in Squeeze(drawn[page]):
            problems.append("the value %r of field %s is not drawn on page %s" %
                            (value, name, page))
    return "; ".join(problems), damaged, len(values)


def main():
    parser = CorpusArguments(__doc__.splitlines()[0], DEFAULT_SAMPLE, 120)
    parser.add_argument("plx_save")
    args = parser.parse_args()
    args.corpus = CorpusFolder(args)
    if not args.corpus:
        return SKIP
    for tool in ("qpdf", "mutool"):
        if not shutil.which(tool):
            print("SKIP: %s is not installed" % tool)
            return SKIP
    rows = [r for r in ReadManifest(args.corpus) if TAG in r.notes.split("; ")]
    if not IsFullRun(args):
        rows = Sample(rows, {}, args.sample)
    rows = Part(rows, args.corpus, args)
    failures = []
    listed = []
    values = 0
    with tempfile.TemporaryDirectory(prefix="plx-forms-corpus-") as top:
        def Check(index_row):
            index, row = index_row
            work = os.path.join(top, str(index))
            os.makedirs(work)
            return row, CheckFile(args, row, work)

        with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, args.jobs)) as pool:
            for row, (problem, damaged, checked) in pool.map(Check, enumerate(rows)):
                values += checked
                if problem:
                    failures.append("%s: %s" % (row.file, problem))
                elif damaged:
                    listed.append(row.file)
    for file in listed:
        print("  %s: qpdf --check already fails on the original" % file)
    for failure in failures:
        print("FAILED", failure)
    print("%d files asking for regenerated field appearances (%d text-field values looked for "
          "in the drawings), %d failed" % (len(rows), values, len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
