#!/usr/bin/env python3
"""Runs the glyphcat program on one behaviour group: glyphcat_test.py PROGRAM GROUP."""
import os
import subprocess
import sys
import tempfile

PROGRAM = os.path.abspath(sys.argv[1])
GROUP = sys.argv[2]
BANNER = "\nKelvora Glyphcat V6.6042202.\n"
EXAMPLES = ("\nExamples:\n  glyphcat my.pdf\n  glyphcat -o test_out/ex1 test/my.pdf\n"
            "  glyphcat --wordcount my.pdf\n"
            "  glyphcat -o test_out -a 1 -f xml --output_bbox my.pdf\n\n")
NOT_PDF = b"this is not a PDF file at all\n"


def run(args, cwd, stdin=b""):
    p = subprocess.run([PROGRAM] + args, cwd=cwd, input=stdin, capture_output=True, timeout=120)
    return p.returncode, p.stdout.decode("utf-8", "replace")


def check(cond, what, out=""):
    if not cond:
        print("FAILED:", what)
        print("output was:\n" + out)
        sys.exit(1)


def write(path, data=NOT_PDF):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def group_help(d):
    for args in ([], ["--help"], ["-h", "--version"], ["--help", "x.pdf"]):
        rc, out = run(args, d)
        check(rc == 0, "help exit status", out)
        check(out.startswith(BANNER), "banner first", out)
        check("Usage: glyphcat [<options>] file...\n\nOPTIONS:\n" in out, "usage", out)
        check("--extension arg (=.pdf)" in out and "-v [ --version ]" in out, "listing", out)
        check(out.endswith(EXAMPLES), "examples last", out)
        check("x.pdf" not in out.replace("my.pdf", ""), "help converts nothing", out)


def group_version(d):
    for args in (["--version"], ["-v"], ["-v", "--wordcount"]):
        rc, out = run(args, d)
        check(rc == 0 and out.startswith(BANNER) and "Usage" not in out, "version", out)
        check(out.endswith("\n") and out.count("\n") == 3, "banner lines", out)


def group_bad_option(d):
    rc, out = run(["--bogus", "x.pdf"], d)
    check(rc == 1 and out == "Error: unrecognised option '--bogus'\n", "unknown option", out)
    rc, out = run(["--digits", "abc", "x.pdf"], d)
    check(rc == 1 and out.startswith("Error: ") and "digits" in out, "int option", out)
    rc, out = run(["x.pdf", "-o"], d)
    check(rc == 1 and out.startswith("Error: "), "missing value", out)


def group_no_files(d):
    for args, expected in ((["--wordcount"], "No input files specified.\n"),
                           (["--verb", "2", "-f", "xml"], "No input files specified.\n"),
                           (["--verb", "0", "--pageinfo"], "")):
        rc, out = run(args, d)
        check(rc == 0 and out == expected, "options without files: %s" % args, out)


def group_verbose_echo(d):
    rc, out = run(["--verb", "2", "-o", "out", "--prefix", "abc", "--noprompt", "-p", "s3cret",
                   "--subfolders", "--wordcount", "--output_bbox", "missing.txt"], d)
    expected = ("'output' parameter: out\n'subfolders' parameter: true\n"
                "'pass' parameter: ********\n'noprompt' parameter: true\n"
                "'wordcount' parameter: true\n'output_bbox' parameter: true\n"
                "'extension' parameter: .pdf\n'prefix' parameter: abc\nProcessing... \n"
                "Error: Wrong input filename or path: missing.txt\n")
    check(rc == 0 and out == expected, "echo order", out)
    check("s3cret" not in out, "password never shown", out)
    check(os.path.isdir(os.path.join(d, "out")), "output folder created", out)


def group_missing_input(d):
    rc, out = run(["report"], d)
    check(rc == 0 and out == "Error: Wrong input filename or path: report\n", "missing", out)
    rc, out = run(["--verb", "0", "report"], d)
    check(rc == 0 and out == "", "missing at verbosity 0", out)
    write(os.path.join(d, "report.pdf"))
    rc, out = run(["report"], d)
    check(out.startswith(os.path.join(d, "report.pdf") + "\n"), "retried with extension", out)
    write(os.path.join(d, "doc.xyz"))
    rc, out = run(["--extension", ".xyz", "doc"], d)
    check(out.startswith(os.path.join(d, "doc.xyz") + "\n"), "retried with own extension", out)


def group_extension_rule(d):
    write(os.path.join(d, "a.PDF"))
    write(os.path.join(d, "b.txt"))
    rc, out = run(["a.PDF", "b.txt"], d)
    check(rc == 0 and out.startswith(os.path.join(d, "a.PDF") + "\n"), ".PDF accepted", out)
    check("b.txt" not in out, ".txt skipped silently", out)
    rc, out = run(["--extension", "pdf", "a.PDF"], d)
    check(rc == 0 and out == "", "extension without dot matches nothing", out)


def group_folder_walk(d):
    write(os.path.join(d, "in", "docs", "a.pdf"))
    write(os.path.join(d, "in", "docs", "sub", "b.pdf"))
    rc, out = run(["-o", "out", "in/docs"], d)
    check(rc == 0 and "a.pdf" in out and "b.pdf" not in out, "no subfolders", out)
    check(os.path.isdir(os.path.join(d, "out", "docs")), "mirrored folder", out)
    check(not os.path.exists(os.path.join(d, "out", "docs", "sub")), "sub not mirrored", out)
    rc, out = run(["--verb", "2", "--subfolders", "-o", "out2", "in/docs"], d)
    check("a.pdf" in out and "b.pdf" in out, "subfolders walked", out)
    check("Processing directory: " + os.path.join(d, "in", "docs") + "...\n" in out,
          "directory message", out)
    check(os.path.isdir(os.path.join(d, "out2", "docs", "sub")), "nested mirror", out)
    # Console output still prepares the mirrored folder under the current folder.
    rc, out = run(["in/docs"], d)
    check(os.path.isdir(os.path.join(d, "docs")), "console output mirror", out)
    # A trailing separator names the folder ".": its files go to the output folder itself.
    rc, out = run(["-o", "out3", "in/docs/"], d)
    check("a.pdf" in out and os.path.isdir(os.path.join(d, "out3")), "trailing slash", out)


def group_subfolder_loop(d):
    write(os.path.join(d, "in", "a.pdf"))
    os.makedirs(os.path.join(d, "in", "sub"))
    os.symlink("..", os.path.join(d, "in", "sub", "up"))
    os.symlink(".", os.path.join(d, "in", "self"))
    rc, out = run(["--subfolders", "-o", "out", "in"], d)
    check(rc == 0, "loop ends", out)
    check(out.count("a.pdf") == 2, "file converted once", out)  # path line + failure line


def group_unwritable_output(d):
    write(os.path.join(d, "blocker"), b"a file, not a folder")
    write(os.path.join(d, "a.pdf"))
    rc, out = run(["-o", "blocker/out", "a.pdf"], d)
    check(rc == 3, "exit status 3", out)
    check(out == "Error: Failed to create the output directory: " +
          os.path.join(d, "blocker", "out") + "\n", "message", out)


def group_unreadable_document(d):
    write(os.path.join(d, "bad.pdf"))
    write(os.path.join(d, "bad2.pdf"))
    path = os.path.join(d, "bad.pdf")
    rc, out = run(["bad.pdf", "bad2.pdf"], d)
    check(rc == 0, "a failing run still ends with 0", out)
    check(out.startswith(path + "\nError: Failed to read: " + path +
                         "\nThe file is not a valid PDF document.\n"), "message", out)
    check("bad2.pdf\nError: Failed to read" in out, "next input follows", out)
    rc, out = run(["--verb", "2", "-o", "out", "bad.pdf"], d)
    check("\nTrying to save to: " in out and "Exception: " in out, "full report", out)


with tempfile.TemporaryDirectory() as tmp:
    globals()["group_" + GROUP](os.path.realpath(tmp))
print("ok:", GROUP)
