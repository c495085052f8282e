#!/usr/bin/env python3
"""Runs the glyphcat program on one behaviour group: glyphcat_test.py PROGRAM GROUP."""
import os
import re
import shutil
import stat
import subprocess
import sys
import tempfile
import time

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
        check("\nWrites the text of PDF documents" in out.split("Usage:")[0], "what it does",
              out)
        check("--extension arg (=.pdf)" in out and "-v [ --version ]" in out, "listing", out)
        check(EXAMPLES + "Exit status:\n  0  every input was converted" in out,
              "examples, then the exit statuses", out)
        check(out.endswith("When several inputs fail, the status is that of the last "
                           "failure.\n\n"), "the last-failure rule closes the help", out)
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
    # A file given as the page list (the value of -a forgotten) leaves no input, and a page
    # list that is none ends the run with 1.
    refused = "Error: An illegal value was specified for 'pages' option: hello.pdf\n\n"
    cases = (  # (arguments, exit status, output)
        (["--wordcount"], 0, "No input files specified.\n"),
        (["--verb", "2", "-f", "xml"], 0, "No input files specified.\n"),
        (["--verb", "0", "--pageinfo"], 0, ""),
        (["-a", "2-"], 0, "No input files specified.\n"),
        (["-a", "hello.pdf"], 1, refused + "No input files specified.\n"),
        (["--verb", "0", "-a", "hello.pdf"], 1, refused),
    )
    for args, status, expected in cases:
        rc, out = run(args, d)
        check(rc == status and out == expected, "options without files: %s" % args, out)


def group_verbose_echo(d):
    rc, out = run(["--verb", "2", "-o", "out", "--prefix", "abc", "--noprompt", "-p", "s3cret",
                   "--subfolders", "--wordcount", "--output_bbox", "missing.txt"], d)
    expected = ("'output' parameter: out\n'subfolders' parameter: true\n"
                "'pass' parameter: ********\n'noprompt' parameter: true\n"
                "'wordcount' parameter: true\n'output_bbox' parameter: true\n"
                "'extension' parameter: .pdf\n'prefix' parameter: abc\nProcessing... \n"
                "Error: Wrong input filename or path: missing.txt\n")
    check(rc == 4 and out == expected, "echo order", out)
    check("s3cret" not in out, "password never shown", out)
    check(os.path.isdir(os.path.join(d, "out")), "output folder created", out)


def group_missing_input(d):
    rc, out = run(["report"], d)
    check(rc == 4 and out == "Error: Wrong input filename or path: report\n", "missing", out)
    rc, out = run(["--verb", "0", "report"], d)
    check(rc == 4 and out == "", "missing at verbosity 0", out)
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
    check(out.startswith(os.path.join(d, "a.PDF") + "\n"), ".PDF accepted", out)
    check("b.txt" not in out, ".txt skipped silently", out)
    rc, out = run(["--extension", "pdf", "a.PDF"], d)
    check(rc == 0 and out == "", "extension without dot matches nothing", out)


def group_folder_walk(d):
    write(os.path.join(d, "in", "docs", "a.pdf"))
    write(os.path.join(d, "in", "docs", "sub", "b.pdf"))
    rc, out = run(["-o", "out", "in/docs"], d)
    check("a.pdf" in out and "b.pdf" not in out, "no subfolders", out)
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

    # A folder that holds no file of the input extension says so, and why where it can.
    write(os.path.join(d, "plain", "report"))
    write(os.path.join(d, "plain", "notes.txt"))
    cases = (  # (arguments, output)
        (["in"], "No file in %s has the extension .pdf; its sub-folders are walked only with "
         "--subfolders.\n" % os.path.join(d, "in")),
        (["plain"], "No file in %s has the extension .pdf.\n" % os.path.join(d, "plain")),
        (["--subfolders", "--extension", ".xyz", "in"],
         "No file in %s or its sub-folders has the extension .xyz.\n" % os.path.join(d, "in")),
        (["--verb", "0", "in"], ""),
    )
    for args, expected in cases:
        rc, out = run(["-o", "out4"] + args, d)
        check(rc == 0 and out == expected, "nothing to convert: %s" % args, out)


def group_subfolder_loop(d):
    write(os.path.join(d, "in", "a.pdf"))
    os.makedirs(os.path.join(d, "in", "sub"))
    os.symlink("..", os.path.join(d, "in", "sub", "up"))
    os.symlink(".", os.path.join(d, "in", "self"))
    rc, out = run(["--subfolders", "-o", "out", "in"], d)
    check(rc == 4, "loop ends (the file is no PDF)", out)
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
    check(rc == 4, "a failing run ends with the status of its last failure", out)
    check(out.startswith(path + "\nError: Failed to read: " + path +
                         "\nThe file is not a valid PDF document.\n"), "message", out)
    check("bad2.pdf\nError: Failed to read" in out, "next input follows", out)
    # At verbosity 2 the message says what is wrong with the file, by the part that could
    # not be read, and nothing of the library's own code.
    catalog = "Its document catalog, or the root of its page tree, is missing or damaged."
    cases = (  # (name, bytes, what is wrong)
        ("bad.pdf", NOT_PDF, "No document catalog is found in it, neither through its "
         "cross-reference data nor by a scan of the whole file."),
        ("noroot.pdf", pdf(["<< /Type /Other /Pages 2 0 R >>"]).replace(b" /Root 1 0 R", b""),
         catalog),
        ("nopages.pdf", pdf(["<< /Type /Catalog >>"]), catalog),
        ("pagesnumber.pdf", pdf(["<< /Type /Catalog /Pages 5 >>"]), catalog),
        ("kidsnumber.pdf", pdf(["<< /Type /Catalog /Pages 2 0 R >>",
                                "<< /Type /Pages /Kids 5 /Count 1 >>"]),
         "Its page tree is damaged."),
    )
    for name, data, damage in cases:
        write(os.path.join(d, name), data)
        rc, out = run(["--verb", "2", "-o", "out", name], d)
        check(rc == 4 and out.endswith(
            "\nError: Failed to read: " + os.path.join(d, name) + "\nThe file is not a valid PDF "
            "document.\nTrying to save to: \n" + damage + "\n"), name + " at verbosity 2", out)


def group_unreadable_permission(d):
    """A file the system will not let us read says why after the usual sentence."""
    if os.geteuid() == 0:
        print("skipped: the super-user reads every file")
        sys.exit(77)
    path = os.path.join(d, "locked.pdf")
    write(path, sized_doc(1))
    os.chmod(path, 0)
    rc, out = run(["locked.pdf"], d)
    check(rc == 4 and out == path + "\nError: Failed to read: " + path +
          "\nThe file is not a valid PDF document. (Permission denied)\n", "reason", out)



# --- Small PDF fixtures -------------------------------------------------------------------

from pdf_fixtures import pdf, flat_doc, sized_doc, text_doc  # noqa: E402


def info_line(w, h, media, crop=None, rotation=0):
    nums = [w, h] + list(media) + list(crop or media)
    return "".join("%s, " % ("%g" % v) for v in nums) + "%d\n" % rotation


def sized_line(k):
    return info_line(10 * k, 100, (0, 0, 10 * k, 100))


def require_qpdf():
    if shutil.which("qpdf") is None:
        print("skipped: qpdf is not installed")
        sys.exit(77)


# Encryptions made by qpdf; object streams put the page dictionaries inside encrypted
# streams, so a wrong key cannot go unnoticed.
CIPHERS = (("rc4-40", ["40"]), ("rc4-128", ["128", "--use-aes=n"]),
           ("aes-128", ["128", "--use-aes=y"]), ("aes-256", ["256"]))


def encrypt(src, dst, user, owner, key_args, restrictions=()):
    subprocess.run(["qpdf", "--allow-weak-crypto", "--object-streams=generate", "--encrypt",
                    user, owner] + list(key_args) + list(restrictions) + ["--", src, dst],
                   check=True, capture_output=True)


PROMPT = "Wrong password.\nPlease enter the correct password: "


def group_passwords(d):
    require_qpdf()
    plain = os.path.join(d, "plain.pdf")
    write(plain, sized_doc(2))
    lines = sized_line(1) + sized_line(2)
    for name, key_args in CIPHERS:
        enc = os.path.join(d, name + ".pdf")
        encrypt(plain, enc, "user", "owner", key_args)
        refused = enc + "\nError: A valid password is required to open: " + enc + "\n"
        cases = (  # (what, arguments, standard input, expected output)
            ("no password", ["--noprompt"], b"", refused),
            ("wrong password", ["--noprompt", "-p", "wrong"], b"", refused),
            ("user password", ["--noprompt", "-p", "user"], b"", enc + "\n" + lines),
            ("owner password", ["--noprompt", "-p", "owner"], b"", enc + "\n" + lines),
            ("typed on the second try", [], b"wrong\nuser\r\n",
             enc + "\n" + PROMPT * 2 + lines),
            ("typed after a wrong -p", ["-p", "wrong"], b"owner\n", enc + "\n" + PROMPT + lines),
            ("three wrong lines", [], b"a\nb\nc\nuser\n",
             enc + "\n" + PROMPT * 3 + "Error: Wrong password. Failed to open: " + enc + "\n"),
            ("end of input", [], b"",
             enc + "\n" + PROMPT * 3 + "Error: Wrong password. Failed to open: " + enc + "\n"),
        )
        for what, args, stdin, expected in cases:
            rc, out = run(["--pageinfo"] + args + [enc], d, stdin)
            check(rc == (5 if "Error: " in expected else 0) and out == expected,
                  "%s: %s" % (name, what), out)

    # The password typed for one document is tried first on the next ones.
    a, b = os.path.join(d, "a.pdf"), os.path.join(d, "b.pdf")
    encrypt(plain, a, "user", "owner", ["256"])
    encrypt(plain, b, "user", "owner", ["128"])
    rc, out = run(["--pageinfo", "a.pdf", "plain.pdf", "b.pdf"], d, b"user\n")
    check(out == a + "\n" + PROMPT + lines + plain + "\n" + lines + b + "\n" + lines,
          "password kept for the next documents", out)
    # Passwords beyond ASCII, given in UTF-8 or typed as Latin-1 bytes.
    for key_args, password, latin1 in ((["128"], "cl\u00e9", True), (["256"], "cl\u00e9", True),
                                       (["256"], "\u043f\u0430\u0440\u043e\u043b\u044c", False)):
        enc = os.path.join(d, "unicode.pdf")
        encrypt(plain, enc, password, "owner", key_args)
        what = "%s password %r" % (key_args[0], password)
        rc, out = run(["--pageinfo", "--noprompt", "-p", password, "unicode.pdf"], d)
        check(out == enc + "\n" + lines, what + " given", out)
        typed = [password.encode()] + ([password.encode("latin-1")] if latin1 else [])
        for line in typed:
            rc, out = run(["--pageinfo", "unicode.pdf"], d, line + b"\n")
            check(out == enc + "\n" + PROMPT + lines, "%s typed as %r" % (what, line), out)
    # A password given for a document that needs none is harmless.
    rc, out = run(["--pageinfo", "--noprompt", "-p", "user", "plain.pdf"], d)
    check(out == plain + "\n" + lines, "password on a plain document", out)


def access_rights(d, ciphers):
    """A document encrypted with each of `ciphers` that opens gives its text whatever its
    rights say, copying included."""
    require_qpdf()
    from pdf_fixtures import PROSE
    plain = os.path.join(d, "prose.pdf")
    write(plain, PROSE)
    expected = {}
    for form in TEXT_FORMS:
        rc, out = run(form + ["prose.pdf"], d)
        expected[tuple(form)] = out[len(plain) + 1:]
    cases = (  # (what, user password, qpdf restrictions)
        ("copying refused", "user", ["--extract=n"]),
        ("copying refused, no user password", "", ["--extract=n"]),
        ("copying and annotating refused", "user", ["--extract=n", "--annotate=n"]),
    )
    for what, user, restrictions in cases:
        for name, key_args in ciphers:
            doc = os.path.join(d, "locked.pdf")
            encrypt(plain, doc, user, "owner", key_args, restrictions)
            for password in ([user] if user else []) + ["owner"]:
                for form in TEXT_FORMS:
                    rc, out = run(["--noprompt", "-p", password] + form + ["locked.pdf"], d)
                    check(rc == 0 and out == doc + "\n" + expected[tuple(form)],
                          "%s, %s, password '%s': %s" % (what, name, password, form), out)
            if not user:
                rc, out = run(["--noprompt", "locked.pdf"], d)
                check(rc == 0 and out == doc + "\n" + expected[("-f", "plain")],
                      "%s, %s, no password given" % (what, name), out)


# Each cipher family is a group of its own: every case runs every text form, which makes the
# groups the slowest of the program's tests.
def group_access_rights_rc4(d):
    access_rights(d, [c for c in CIPHERS if c[0].startswith("rc4")])
    # Page files are written as for any document.
    encrypt(os.path.join(d, "prose.pdf"), os.path.join(d, "locked.pdf"), "user", "owner",
            ["128"], ["--extract=n"])
    rc, out = run(["--noprompt", "-p", "user", "-o", "out", "locked.pdf"], d)
    check(rc == 0 and len(os.listdir(os.path.join(d, "out"))) > 0, "page files", out)


def group_access_rights_aes(d):
    access_rights(d, [c for c in CIPHERS if c[0].startswith("aes")])


def group_pageinfo(d):
    m = (0, 0, 612, 792)
    crop = (10, 20, 300.25, 400)
    cases = (  # (page entries, expected line); the tree gives a 612 x 792 media box
        ("", info_line(612, 792, m)),
        ("/Rotate 90", info_line(792, 612, m, rotation=90)),
        ("/Rotate 180", info_line(612, 792, m, rotation=180)),
        ("/Rotate 270", info_line(792, 612, m, rotation=270)),
        ("/Rotate -90", info_line(792, 612, m, rotation=270)),
        ("/Rotate 450", info_line(792, 612, m, rotation=90)),
        ("/Rotate 45", info_line(612, 792, m)),
        ("/CropBox [10 20 300.25 400]", info_line(290.25, 380, m, crop)),
        ("/CropBox [10 20 300.25 400] /Rotate 270", info_line(380, 290.25, m, crop, 270)),
        ("/CropBox [300.25 400 10 20]", info_line(290.25, 380, m, crop)),
        ("/CropBox [-10 -10 1000 1000]", info_line(612, 792, m)),
        ("/CropBox [5 5 5 500]", info_line(612, 792, m)),
        ("/MediaBox [100 200 400.5 600]",
         info_line(300.5, 400, (100, 200, 400.5, 600))),
        ("/MediaBox [0 0 612.123456 1234567]",
         "612.123, 1.23457e+06, 0, 0, 612.123, 1.23457e+06, 0, 0, 612.123, 1.23457e+06, 0\n"),
    )
    write(os.path.join(d, "boxes.pdf"), flat_doc([entries for entries, _ in cases]))
    rc, out = run(["--pageinfo", "boxes.pdf"], d)
    got = out.splitlines(True)[1:]
    for i, (entries, expected) in enumerate(cases):
        check(i < len(got) and got[i] == expected, "page with '%s'" % entries, out)
    check(len(got) == len(cases), "one line a page", out)

    # Rotation, media and crop boxes come down the page tree; a page's own entry wins.
    write(os.path.join(d, "inherit.pdf"), pdf([
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 3 /Rotate 90 /MediaBox [0 0 500 400] >>",
        "<< /Type /Page /Parent 2 0 R >>",
        "<< /Type /Pages /Parent 2 0 R /Kids [5 0 R 6 0 R] /Count 2 /Rotate 180"
        " /CropBox [0 0 250 300] >>",
        "<< /Type /Page /Parent 4 0 R >>",
        "<< /Type /Page /Parent 4 0 R /Rotate 0 /MediaBox [0 0 200 100] >>"]))
    rc, out = run(["--pageinfo", "inherit.pdf"], d)
    expected = (info_line(400, 500, (0, 0, 500, 400), rotation=90) +
                info_line(250, 300, (0, 0, 500, 400), (0, 0, 250, 300), 180) +
                info_line(200, 100, (0, 0, 200, 100)))
    check(out == os.path.join(d, "inherit.pdf") + "\n" + expected, "inherited entries", out)

    # The header line comes from verbosity 3.
    rc, out = run(["--pageinfo", "--verb", "3", "-a", "1", "inherit.pdf"], d)
    check(out.endswith("Processing page: 1...\nwidth, height, media box, crop box, "
                       "page rotation:\n" + info_line(400, 500, (0, 0, 500, 400), rotation=90)),
          "header at verbosity 3", out)
    rc, out = run(["--pageinfo", "--verb", "2", "-a", "1", "inherit.pdf"], d)
    check("width, height" not in out, "no header at verbosity 2", out)


def group_page_lists(d):
    write(os.path.join(d, "ten.pdf"), sized_doc(10))
    path = os.path.join(d, "ten.pdf")
    illegal = "Error: An illegal value was specified for 'pages' option: %s\n\n"
    missing = "Error: Page number %d not found.\n\n"
    evens, odds = [2, 4, 6, 8, 10], [1, 3, 5, 7, 9]
    cases = (  # (pages text, pages converted, error messages after them)
        ("-", range(1, 11), ""), ("1,3,5", [1, 3, 5], ""), ("3-1", [1, 2, 3], ""),
        ("2-", range(2, 11), ""), ("-3", [1, 2, 3], ""), ("1-10even", evens, ""),
        ("1-10e", evens, ""), ("2-9odd", [3, 5, 7, 9], ""), ("odd", odds, ""),
        ("O", odds, ""), ("even", evens, ""), ("E", evens, ""), ("5-20", range(5, 11), ""),
        ("12-20", [], ""), ("15", [], missing % 15), ("12", [], missing % 12),
        ("20-", [10], "".join(missing % n for n in range(11, 21))),
        ("4,2,2,,", [2, 4], ""), (",,7", [7], ""), ("", [], ""),
        ("0", [], illegal % "0"), ("abc", [], illegal % "abc"), ("1-0", [], illegal % "1-0"),
        ("1,abc,2", [1], illegal % "1,abc,2"),
    )
    for text, pages, errors in cases:
        # "--pages=" keeps a leading dash from being read as an option; "=" cannot be
        # followed by nothing.
        pages_arg = ["--pages=" + text] if text else ["--pages", ""]
        rc, out = run(["--pageinfo"] + pages_arg + ["ten.pdf"], d)
        if text.startswith("1,abc"):  # the error comes first, then the pages before it
            expected = path + "\n" + errors + "".join(sized_line(k) for k in pages)
        else:
            expected = path + "\n" + "".join(sized_line(k) for k in pages) + errors
        status = 6 if "not found" in errors else 1 if "illegal" in errors else 0
        check(rc == status and out == expected, "pages '%s'" % text, out)

    # A clip is read only for the text forms; a bad one is reported and the page goes on.
    bad_clip = "Error: An illegal value was specified for 'clip' option: %s\n\n"
    for clip, bad in (("0,0,300,400", False), ("300,400,0,0", False), ("a,b,c,d", False),
                      ("0,0,300,400,9", False), ("0,0,300", True), ("1", True),
                      (",,,", True)):
        rc, out = run(["-a", "1", "-c", clip, "ten.pdf"], d)
        check(out.startswith(path + "\n" + (bad_clip % clip if bad else "")) and
              out.count("'clip'") == (1 if bad else 0) and rc == (1 if bad else 0),
              "clip '%s'" % clip, out)
    rc, out = run(["-a", "1", "--pageinfo", "-c", "0,0,300", "ten.pdf"], d)
    check(out == path + "\n" + sized_line(1), "clip with pageinfo", out)


def group_page_count_bound(d):
    """A /Count far above the leaves of the tree converts the leaves, quickly."""
    two = ["/MediaBox [0 0 10 100]", "/MediaBox [0 0 20 100]"]
    loop = pdf(["<< /Type /Catalog /Pages 2 0 R >>",
                "<< /Type /Pages /Kids [3 0 R 2 0 R 4 0 R] /Count 2000000000"
                " /MediaBox [0 0 20 100] >>",
                "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 10 100] >>",
                "<< /Type /Pages /Parent 2 0 R /Kids [2 0 R 5 0 R] /Count 1999999999 >>",
                "<< /Type /Page /Parent 4 0 R >>"])
    docs = (("count.pdf", flat_doc(two, count=2000000000)),
            ("huge.pdf", flat_doc(two, count=99999999999)),
            ("loop.pdf", loop))
    for name, data in docs:
        write(os.path.join(d, name), data)
        path = os.path.join(d, name)
        for pages, expected in (("-", [1, 2]), ("odd", [1]), ("2-", [2]), ("even", [2]),
                                ("1-2000000000", [1, 2])):
            start = time.monotonic()
            rc, out = run(["--pageinfo", "--pages=" + pages, name], d)
            check(rc == 0 and out == path + "\n" + "".join(sized_line(k) for k in expected),
                  "%s pages %s" % (name, pages), out)
            check(time.monotonic() - start < 60, "%s pages %s ends quickly" % (name, pages))
        rc, out = run(["--pageinfo", "-a", "2000000000", name], d)
        check(out == path + "\nError: Page number 2000000000 not found.\n\n", "far page", out)


def read(path):
    with open(path, "rb") as f:
        return f.read()


def group_output_files(d):
    write(os.path.join(d, "doc.pdf"), sized_doc(3))
    write(os.path.join(d, "other.pdf"),
          flat_doc(["/MediaBox [0 0 10 999]", "/MediaBox [0 0 20 999]"]))
    utf8 = b"\xef\xbb\xbf" + sized_line(1).encode()
    cases = (  # (arguments, files expected in the output folder)
        (["-a", "1"], ["doc.txt"]),
        (["-a", "1-2"], ["doc_1.txt", "doc_2.txt"]),
        (["-a", "1-2", "--digits", "3"], ["doc001.txt", "doc002.txt"]),
        (["-a", "2", "--digits", "3"], ["doc002.txt"]),
        (["-a", "1-2", "--digits", "0"], ["doc_1.txt", "doc_2.txt"]),
        (["-a", "1", "--digits", "10"], ["doc.txt"]),
        (["-a", "1,3", "--prefix", "abc"], ["abc_1.txt", "abc_3.txt"]),
        (["-a", "1", "-f", "xml"], ["doc.xml"]),
        (["-a", "1", "-f", "XML"], ["doc.xml"]),
        (["-a", "1", "-f", "wordlist"], ["doc.txt"]),
        (["-a", "1", "-f", "textruns"], ["doc.txt"]),
        (["-a", "12"], []),
    )
    for i, (args, files) in enumerate(cases):
        out_dir = os.path.join(d, "out%d" % i)
        rc, out = run(["--pageinfo", "-o", out_dir] + args + ["doc.pdf"], d)
        check(rc == (0 if files else 6) and sorted(os.listdir(out_dir)) == files,
              "files of %s" % args, out)
        # Created files are not announced on the console.
        check(out.startswith(os.path.join(d, "doc.pdf") + "\n") and ".txt" not in out and
              ".xml" not in out, "console of %s" % args, out)
    check(read(os.path.join(d, "out0", "doc.txt")) == utf8, "UTF-8 file")

    for encoding, expected in (("UTF16", b"\xff\xfe" + sized_line(1).encode("utf-16-le")),
                               ("utf-16", b"\xff\xfe" + sized_line(1).encode("utf-16-le")),
                               ("UTF8", utf8), ("latin1", utf8)):
        out_dir = os.path.join(d, "enc-" + encoding)
        run(["--pageinfo", "-o", out_dir, "-e", encoding, "-a", "1", "doc.pdf"], d)
        check(read(os.path.join(out_dir, "doc.txt")) == expected, "encoding " + encoding)

    # One prefix for two documents: the later document's pages replace the earlier's.
    run(["--pageinfo", "-o", "shared", "--prefix", "p", "-a", "1-2", "doc.pdf", "other.pdf"], d)
    check(sorted(os.listdir(os.path.join(d, "shared"))) == ["p_1.txt", "p_2.txt"] and
          read(os.path.join(d, "shared", "p_1.txt")) ==
          b"\xef\xbb\xbf" + info_line(10, 999, (0, 0, 10, 999)).encode(), "prefix overwrites")
    # Over those files again: the same pages leave their files as they are, pages of the
    # same size with other text replace them.
    write(os.path.join(d, "third.pdf"),
          flat_doc(["/MediaBox [0 0 30 999]", "/MediaBox [0 0 40 999]"]))
    for doc, first in (("other.pdf", 10), ("third.pdf", 30), ("third.pdf", 30)):
        run(["--pageinfo", "-o", "shared", "--prefix", "p", "-a", "1-2", doc], d)
        check([read(os.path.join(d, "shared", "p_%d.txt" % k)) for k in (1, 2)] ==
              [b"\xef\xbb\xbf" + info_line(first + 10 * k, 999, (0, 0, first + 10 * k, 999)).encode()
               for k in (0, 1)] and
              sorted(os.listdir(os.path.join(d, "shared"))) == ["p_1.txt", "p_2.txt"],
              "%s over the files of the last run" % doc)


def group_non_ascii_names(d):
    name = "caf\u00e9 \U0001F600.pdf"
    write(os.path.join(d, name), sized_doc(2))
    # Progress lines show the path as UTF-8; output files keep the name.
    rc, out = run(["--pageinfo", "-o", "out", name], d)
    check(out == os.path.join(d, name) + "\n", "progress in UTF-8", out)
    check(sorted(os.listdir(os.path.join(d, "out"))) ==
          ["caf\u00e9 \U0001F600_1.txt", "caf\u00e9 \U0001F600_2.txt"], "output names", out)
    rc, out = run(["--pageinfo", "-o", "out2", "--prefix", "pr\u00e9", "-a", "1", name], d)
    check(os.listdir(os.path.join(d, "out2")) == ["pr\u00e9.txt"], "non-ASCII prefix", out)
    # Error messages show the path in the escaped ASCII form.
    write(os.path.join(d, "d\u00e9g\u00e2t.pdf"))
    rc, out = run(["d\u00e9g\u00e2t.pdf"], d)
    check(out == os.path.join(d, "d\u00e9g\u00e2t.pdf") + "\nError: Failed to read: " +
          os.path.join(d, "d\\U00E9g\\U00E2t.pdf") + "\nThe file is not a valid PDF document.\n",
          "escaped path in errors", out)
    rc, out = run(["-a", "3", "--pageinfo", name], d)
    check(out == os.path.join(d, name) + "\nError: Page number 3 not found.\n\n", "page", out)
    # The output folder's echo uses the escaped form too.
    rc, out = run(["--verb", "2", "-o", "sorti\u00e9", "--pageinfo", "-a", "1", name], d)
    check(out.startswith("'output' parameter: sorti\\U00E9\n"), "output echo", out)
    check(os.listdir(os.path.join(d, "sorti\u00e9")) == ["caf\u00e9 \U0001F600.txt"],
          "non-ASCII output folder", out)
    # A name whose bytes are not UTF-8 is still read and written; messages show "?" for it.
    latin = os.fsdecode(b"latin\xe9.pdf")
    write(os.path.join(d, latin), sized_doc(2))
    rc, out = run(["--pageinfo", "-o", "latin", latin], d)
    check(out == "?" * len(os.fsencode(os.path.join(d, latin))) + "\n", "progress of bytes", out)
    check(sorted(os.listdir(os.fsencode(os.path.join(d, "latin")))) ==
          [b"latin\xe9_1.txt", b"latin\xe9_2.txt"], "output names of bytes", out)
    check(read(os.path.join(d, "latin", os.fsdecode(b"latin\xe9_2.txt"))) ==
          b"\xef\xbb\xbf" + sized_line(2).encode(), "a name of bytes is read", out)


def group_output_file_failure(d):
    write(os.path.join(d, "doc.pdf"), sized_doc(2))
    write(os.path.join(d, "next.pdf"), sized_doc(1))
    os.makedirs(os.path.join(d, "out", "doc_1.txt"))  # a folder where the file should go
    rc, out = run(["--pageinfo", "-o", "out", "doc.pdf", "next.pdf"], d)
    check(rc == 3, "the run goes on and ends with the status of the output failure", out)
    check(out == os.path.join(d, "doc.pdf") + "\nError: Failed to create the output file: " +
          os.path.join(d, "out", "doc_1.txt") + ": Is a directory\n\n" +
          os.path.join(d, "next.pdf") + "\n", "message", out)
    # The rest of the failed document is abandoned; the next document is written.
    check(sorted(os.listdir(os.path.join(d, "out"))) == ["doc_1.txt", "next.txt"], "files", out)


def group_damaged_document(d):
    import re
    good = flat_doc(["/MediaBox [0 0 10 100]", "/MediaBox [0 0 20 100]"])
    lines = sized_line(1) + sized_line(2)
    first_offset = b"%010d" % good.index(b"1 0 obj")
    damaged_keys = good.replace(b"<< /Type /Catalog /Pages 2 0 R >>",
                                b"<< /Type /Catalog 7 (x) /Pages 2 0 R 0 >>")
    cases = (  # (name, bytes, readable)
        ("shifted.pdf", good.replace(b"xref\n", b"\n\n\nxref\n"), True),
        ("badoffset.pdf", good.replace(first_offset, b"0000000003"), True),
        ("noroot.pdf", good.replace(b" /Root 1 0 R", b""), True),
        # A catalog with keys that are no names, which moves every later object a few bytes
        # from its offset; and the same with a trailer that names no catalog and no table.
        ("badkeys.pdf", damaged_keys, True),
        ("badkeys_noroot.pdf", re.sub(rb"trailer\n<<.*?>>\nstartxref\n\d+",
                                      b"trailer\n<< /Size 175 >>\nstartxref\n", damaged_keys,
                                      flags=re.S), True),
        ("noxref.pdf", good[:good.index(b"xref")], True),
        ("empty.pdf", b"", False),
        ("header.pdf", b"%PDF-1.4\n%%EOF\n", False),
        ("garbage.pdf", b"%PDF-1.4\n" + bytes(range(256)) * 8, False),
    )
    for name, data, readable in cases:
        path = os.path.join(d, name)
        write(path, data)
        rc, out = run(["--pageinfo", name], d)
        expected = lines if readable else (
            "Error: Failed to read: " + path + "\nThe file is not a valid PDF document.\n")
        check(rc == (0 if readable else 4) and out == path + "\n" + expected, name, out)


def group_exit_status(d):
    write(os.path.join(d, "good.pdf"), sized_doc(2))
    write(os.path.join(d, "bad.pdf"))
    # A page whose /Contents is neither a stream nor an array cannot be read.
    write(os.path.join(d, "nofont.pdf"), pdf([
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 /MediaBox [0 0 612 792] >>",
        "<< /Type /Page /Parent 2 0 R /Contents 7 /Resources << /Font << /F1 4 0 R >> >> >>",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"]))
    cases = (  # (what, arguments, exit status)
        ("everything converted", ["--pageinfo", "good.pdf"], 0),
        ("no page selected", ["--pageinfo", "-a", "", "good.pdf"], 0),
        ("missing input", ["--pageinfo", "nothere.pdf"], 4),
        ("not a PDF", ["--pageinfo", "bad.pdf"], 4),
        ("page not found", ["--pageinfo", "-a", "3", "good.pdf"], 6),
        ("page failed", ["-f", "textruns", "nofont.pdf"], 6),
        ("the last failure counts", ["--pageinfo", "-a", "3", "good.pdf", "bad.pdf"], 4),
        ("... also before a success", ["--pageinfo", "bad.pdf", "good.pdf"], 4),
        ("... in either order", ["--pageinfo", "-a", "1,3", "bad.pdf", "good.pdf"], 6),
    )
    for what, args, status in cases:
        rc, out = run(args, d)
        check(rc == status, "%s: status %d" % (what, status), out)

    # A refused option value is reported and ends the run with 1, though the pages are
    # converted all the same; values taken on purpose stay quiet.
    text = "Hello from glyphcat."
    illegal = "Error: An illegal value was specified for '%s' option: %s\n\n"
    values = (  # (arguments, exit status, error message, the text still written)
        (["-f", "foo"], 1, "Error: Unknown output format\n", True),
        (["-f", "XML"], 0, "", True), (["-f", "plain"], 0, "", True),
        (["-a", "0"], 1, illegal % ("pages", "0"), False),
        (["-a", "x"], 1, illegal % ("pages", "x"), False),
        (["-a", "1,x"], 1, illegal % ("pages", "1,x"), True),
        (["-a", "2-1"], 0, "", True), (["-a", "1-1"], 0, "", True),
        (["-c", "abc"], 1, illegal % ("clip", "abc"), True),
        (["-c", "0,0,612,792"], 0, "", True),
        (["-e", "latin1"], 0, "", True), (["-e", "UTF16"], 0, "", True),
    )
    shutil.copy(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "samples",
                             "hello.pdf"), d)
    for args, status, error, converted in values:
        rc, out = run(args + ["hello.pdf"], d)
        check(rc == status, "%s: status %d" % (args, status), out)
        check(out.startswith(os.path.join(d, "hello.pdf") + "\n" + error), "%s: message" % args,
              out)
        check((text in out) == converted, "%s: converted" % args, out)
    rc, out = run(["-f", "textruns", "nofont.pdf"], d)
    check(out == os.path.join(d, "nofont.pdf") +
          "\nError: A PDF error occurred during processing\n", "page failure message", out)


def group_empty_output_folder(d):
    """An empty output folder is the current folder, never the file-system root."""
    write(os.path.join(d, "doc.pdf"), sized_doc(1))
    rc, out = run(["--pageinfo", "-o", "", "doc.pdf"], d)
    check(rc == 0 and out == os.path.join(d, "doc.pdf") + "\n", "run", out)
    check(read(os.path.join(d, "doc.txt")) == b"\xef\xbb\xbf" + sized_line(1).encode(),
          "written to the current folder", out)


def group_non_regular_files(d):
    """Only regular files are opened: a pipe or a device named like a PDF never blocks."""
    os.makedirs(os.path.join(d, "in"))
    os.mkfifo(os.path.join(d, "in", "pipe.pdf"))
    os.symlink("/dev/zero", os.path.join(d, "in", "device.pdf"))
    os.symlink("nowhere.pdf", os.path.join(d, "in", "dangling.pdf"))
    write(os.path.join(d, "in", "a.pdf"), sized_doc(1))
    rc, out = run(["--pageinfo", "in"], d)
    for name in ("pipe.pdf", "device.pdf", "dangling.pdf"):
        check("Error: %s: not a regular file, skipped\n" % os.path.join(d, "in", name) in out,
              name + " refused", out)
    check(os.path.join(d, "in", "a.pdf") + "\n" + sized_line(1) in out, "walk goes on", out)
    check(rc == 4, "status", out)
    # Named on the command line alike.
    rc, out = run(["--pageinfo", "in/pipe.pdf", "in/a.pdf"], d)
    check(out == "Error: %s: not a regular file, skipped\n" % os.path.join(d, "in", "pipe.pdf") +
          os.path.join(d, "in", "a.pdf") + "\n" + sized_line(1), "named pipe", out)
    check(rc == 4, "named pipe status", out)


def group_walk_errors(d):
    """A link that leads to itself is reported as a sentence; the walk goes on."""
    os.makedirs(os.path.join(d, "in"))
    os.symlink("loop.pdf", os.path.join(d, "in", "loop.pdf"))
    write(os.path.join(d, "in", "a.pdf"), sized_doc(1))
    rc, out = run(["--pageinfo", "in"], d)
    check("Error: %s: Too many levels of symbolic links\n" % os.path.join(d, "in", "loop.pdf")
          in out, "loop message", out)
    check(os.path.join(d, "in", "a.pdf") + "\n" + sized_line(1) in out, "walk goes on", out)
    check(rc == 4, "status", out)


def group_write_errors(d):
    """A failed write, flush or close of an output file is reported with its reason and
    status 3; the page leaves no file, and the file it would have replaced stays. A console
    that takes no text ends the run with status 3 too."""
    if not os.path.exists("/dev/full"):
        print("skipped: no /dev/full")
        sys.exit(77)
    write(os.path.join(d, "doc.pdf"), sized_doc(2))
    write(os.path.join(d, "next.pdf"), sized_doc(1))

    # Text written to the console is lost when standard output cannot take it: the
    # run says so on standard error and does not end as a success, whichever form it wrote.
    for form in (["--pageinfo"], ["-f", "xml"], ["--help"]):
        with open("/dev/full", "wb") as full_out:
            p = subprocess.run([PROGRAM] + form + ["doc.pdf", "next.pdf"], cwd=d,
                               stdout=full_out, stderr=subprocess.PIPE, timeout=120)
        err = p.stderr.decode("utf-8", "replace")
        check(err == "Error: Failed to write to the console: No space left on device\n",
              "%s to a full console: message" % form, err)
        check(p.returncode == 3, "%s to a full console: status" % form, err)

    # Files that cannot be completed: the process may write no file past 200 bytes, so that
    # page 1's text fits and page 2's does not. The rest of the document is abandoned; the
    # next document is written.
    import resource
    import signal
    from pdf_fixtures import text_doc

    def limited():
        signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
        resource.setrlimit(resource.RLIMIT_FSIZE, (200, 200))

    line = "BT /F1 10 Tf 72 %d Td (Line %d of the page) Tj ET\n"
    long_page = "".join(line % (700 - 12 * i, i) for i in range(40))
    write(os.path.join(d, "big.pdf"), text_doc([line % (700, 0), long_page, line % (700, 0)]))
    big = os.path.join(d, "big")
    for form in ([], ["-f", "textruns"]):
        shutil.rmtree(big, ignore_errors=True)
        write(os.path.join(big, "big_2.txt"), b"earlier output")
        p = subprocess.run([PROGRAM] + form + ["-o", "big", "big.pdf", "next.pdf"], cwd=d,
                           capture_output=True, timeout=120, preexec_fn=limited)
        out = p.stdout.decode("utf-8", "replace")
        check(out == os.path.join(d, "big.pdf") + "\nError: Failed to write the output file: " +
              os.path.join(big, "big_2.txt") + ": File too large\n\n" +
              os.path.join(d, "next.pdf") + "\n", "%s too large: message" % form, out)
        check(p.returncode == 3, "%s too large: status" % form, out)
        check(sorted(os.listdir(big)) == ["big_1.txt", "big_2.txt", "next.txt"],
              "%s too large: no other file" % form, out)
        check(read(os.path.join(big, "big_2.txt")) == b"earlier output",
              "%s too large: the file it would have replaced stays" % form, out)


def group_page_file_places(d):
    """A page file takes the place of its own name in the output folder, and nothing outside
    the folder is written: a link at that name is replaced itself, wherever it leads, and a
    link at a sub-folder's name is not followed. A pipe there is never written (nor waited
    on): the page is refused with status 3 and the other pages and documents are
    converted."""
    from pdf_fixtures import text_doc
    line = "BT /F1 10 Tf 72 %d Td (Line %d of the page) Tj ET\n"
    word = "BT /F1 10 Tf 72 700 Td (%s) Tj ET\n"
    # As a word list with boxes, page 2 fills a pipe's buffer (64 KiB) a few times over.
    long_page = "".join(line % (780 - 11 * (i % 70), i) for i in range(3000))
    write(os.path.join(d, "doc.pdf"), text_doc([word % "First", long_page, word % "Third"]))
    write(os.path.join(d, "next.pdf"), text_doc([word % "Next"]))
    out_dir = os.path.join(d, "out")
    os.makedirs(out_dir)
    outside = os.path.join(d, "outside.txt")
    write(outside, b"a file of someone else's")
    os.symlink(outside, os.path.join(out_dir, "doc_1.txt"))
    os.symlink(os.path.join(d, "nowhere.txt"), os.path.join(out_dir, "doc_3.txt"))
    os.mkfifo(os.path.join(out_dir, "doc_2.txt"))
    rc, out = run(["-f", "wordlist", "--output_bbox", "-o", "out", "doc.pdf", "next.pdf"], d)
    check(out == os.path.join(d, "doc.pdf") + "\nError: The output file's name is taken by a "
          "pipe, a device or a socket: " + os.path.join(out_dir, "doc_2.txt") + "\n\n" +
          os.path.join(d, "next.pdf") + "\n", "message", out)
    check(rc == 3, "status", out)
    check(read(outside) == b"a file of someone else's", "the link's target is untouched", out)
    check(not os.path.exists(os.path.join(d, "nowhere.txt")), "no file where a link led", out)
    check(sorted(os.listdir(out_dir)) == ["doc_1.txt", "doc_2.txt", "doc_3.txt", "next.txt"],
          "files", out)
    for page, text in ((1, b"First"), (3, b"Third")):
        path = os.path.join(out_dir, "doc_%d.txt" % page)
        check(not os.path.islink(path) and read(path).endswith(b", " + text + b"\n"),
              "page %d takes the link's place" % page, out)
    check(stat.S_ISFIFO(os.lstat(os.path.join(out_dir, "doc_2.txt")).st_mode), "pipe stays", out)
    check(read(os.path.join(out_dir, "next.txt")).endswith(b", Next\n"), "next document", out)

    # A link at the name of a sub-folder that a folder run writes into is not followed
    # either: that folder's documents fail, the others are converted.
    write(os.path.join(d, "in", "linked", "doc.pdf"), text_doc([word % "Linked"]))
    write(os.path.join(d, "in", "plain", "doc.pdf"), text_doc([word % "Plain"]))
    elsewhere = os.path.join(d, "elsewhere")
    os.makedirs(elsewhere)
    os.makedirs(os.path.join(d, "tree", "in"))
    os.symlink(elsewhere, os.path.join(d, "tree", "in", "linked"))
    rc, out = run(["--noprompt", "--subfolders", "-o", "tree", "in"], d)
    check("Error: Failed to create the output sub-directory: " +
          os.path.join(d, "tree", "in", "linked") in out, "sub-folder message", out)
    check(rc == 1, "sub-folder status", out)
    check(os.listdir(elsewhere) == [], "nothing written where the link leads", out)
    check(read(os.path.join(d, "tree", "in", "plain", "doc.txt")).endswith(b"Plain\n"),
          "the other sub-folder", out)


def group_input_replacement(d):
    """No output file replaces an input of the same run."""
    one = sized_doc(1)
    os.makedirs(os.path.join(d, "in"))
    for name in ("a.txt", "b.txt"):
        write(os.path.join(d, "in", name), one)
    refused = "Error: The output file would replace an input file: %s\n\n"
    a, b = os.path.join(d, "in", "a.txt"), os.path.join(d, "in", "b.txt")
    a_here, b_here = os.path.join(d, ".", "in", "a.txt"), os.path.join(d, ".", "in", "b.txt")
    cases = (  # (what, arguments, expected output without the progress lines)
        ("folder walked into itself", ["-o", ".", "in"], refused % a_here + refused % b_here),
        ("named file", ["-o", "in", "in/a.txt"], refused % a),
        ("prefix naming a later input", ["-o", "in", "--prefix", "b", "in/a.txt", "in/b.txt"],
         refused % b + refused % b),
    )
    for what, args, expected in cases:
        rc, out = run(["--pageinfo", "--extension", ".txt"] + args, d)
        got = sorted(l for l in out.splitlines(True) if l.startswith("Error") or l == "\n")
        check(got == sorted(expected.splitlines(True)) and rc == 3, what, out)
        for path in (a, b):
            check(read(path) == one, "%s: %s unchanged" % (what, path), out)
    # A file that is no input of the run is replaced as usual.
    write(os.path.join(d, "doc.pdf"), one)
    write(os.path.join(d, "doc.txt"), b"old")
    rc, out = run(["--pageinfo", "-o", ".", "doc.pdf"], d)
    check(rc == 0 and read(os.path.join(d, "doc.txt")) == b"\xef\xbb\xbf" + sized_line(1).encode(),
          "other files are replaced", out)


def pty_run(args, cwd, keys):
    """Runs glyphcat on a terminal of its own, answering each password prompt with the
    next of `keys`; returns the exit status and whether the terminal echoes afterwards."""
    import fcntl
    import select
    import termios
    master, slave = os.openpty()

    def controlling_terminal():
        os.setsid()
        fcntl.ioctl(0, termios.TIOCSCTTY, 0)

    p = subprocess.Popen([PROGRAM] + args, cwd=cwd, stdin=slave, stdout=slave, stderr=slave,
                         preexec_fn=controlling_terminal)
    seen, echo_off_while_asking = b"", True
    deadline = time.monotonic() + 60
    keys = list(keys)
    while p.poll() is None and time.monotonic() < deadline:
        ready, _, _ = select.select([master], [], [], 0.1)
        if ready:
            try:
                seen += os.read(master, 4096)
            except OSError:
                break
        if keys and seen.endswith(b"password: "):
            time.sleep(0.2)  # the prompt is out before the echo goes off
            echo_off_while_asking &= not (termios.tcgetattr(slave)[3] & termios.ECHO)
            os.write(master, keys.pop(0))
            seen += b"<answered>"
    if p.poll() is None:
        p.kill()
    rc = p.wait()
    echo = bool(termios.tcgetattr(slave)[3] & termios.ECHO)
    os.close(master)
    os.close(slave)
    return rc, echo, echo_off_while_asking, seen.decode("utf-8", "replace")


def group_password_echo(d):
    require_qpdf()
    import signal
    plain = os.path.join(d, "plain.pdf")
    write(plain, sized_doc(1))
    encrypt(plain, os.path.join(d, "enc.pdf"), "user", "owner", ["128"])
    cases = (  # (what, keys, exit status)
        ("right password", [b"user\n"], 0),
        ("interrupt", [b"\x03"], -signal.SIGINT),
        ("quit", [b"\x1c"], -signal.SIGQUIT),
        ("end of input", [b"\x04"] * 3, 5),
        ("wrong, then interrupt", [b"x\n", b"\x03"], -signal.SIGINT),
    )
    for what, keys, status in cases:
        rc, echo, hidden, seen = pty_run(["--pageinfo", "enc.pdf"], d, keys)
        check(rc == status, "%s: status %d, got %d" % (what, status, rc), seen)
        check(hidden, what + ": the password is not echoed", seen)
        check(echo, what + ": echo restored", seen)


TEXT_FORMS = (["-f", "plain"], ["--nodehyphen"], ["-f", "wordlist"],
              ["-f", "wordlist", "--output_bbox"], ["-f", "xml"],
              ["-f", "xml", "--output_bbox", "--xml_words_as_elements", "--xml_output_styles"],
              ["-f", "textruns"], ["--wordcount"], ["--charcount"])


def text_forms_of_prose(d):
    """Writes prose.pdf into `d` and answers each text form's output of it."""
    from pdf_fixtures import PROSE
    plain = os.path.join(d, "prose.pdf")
    write(plain, PROSE)
    expected = {}
    for form in TEXT_FORMS:
        rc, out = run(form + ["prose.pdf"], d)
        check(rc == 0 and "Error" not in out and len(out.splitlines()) > 2, "%s runs" % form, out)
        expected[tuple(form)] = out[len(plain) + 1:]
    return expected


def check_text_forms_alike(d, cases, expected):
    """Every text form of each case (what, file name, arguments) reads as prose.pdf does."""
    for what, name, args in cases:
        for form in TEXT_FORMS:
            rc, out = run(["--noprompt"] + args + form + [name], d)
            check(rc == 0 and out == os.path.join(d, name) + "\n" + expected[tuple(form)],
                  "%s: %s" % (what, form), out)


def encrypted_text_forms(d, ciphers):
    """Every text form reads prose.pdf encrypted with each of `ciphers` as the plain file."""
    if not shutil.which("qpdf"):
        sys.exit(77)
    expected = text_forms_of_prose(d)
    cases = []
    for name, key_args in ciphers:
        encrypt(os.path.join(d, "prose.pdf"), os.path.join(d, name + ".pdf"), "user", "owner",
                key_args)
        cases += [(name + " user", name + ".pdf", ["-p", "user"]),
                  (name + " owner", name + ".pdf", ["-p", "owner"])]
    check_text_forms_alike(d, cases, expected)


def group_text_forms_rc4(d):
    """Every text form reads RC4-encrypted files as it reads the plain one."""
    encrypted_text_forms(d, [c for c in CIPHERS if c[0].startswith("rc4")])


def group_text_forms_aes(d):
    """Every text form reads AES-encrypted files as it reads the plain one."""
    encrypted_text_forms(d, [c for c in CIPHERS if c[0].startswith("aes")])


def group_text_forms(d):
    """Every text form reads a file with a damaged cross-reference table as it reads the
    plain one (the encrypted files and the damaged pages have groups of their own)."""
    expected = text_forms_of_prose(d)
    # A damaged cross-reference table is rebuilt; the text is the same.
    from pdf_fixtures import PROSE
    damaged = PROSE.replace(b"xref\n", b"\n\n\nxref\n")
    write(os.path.join(d, "damaged.pdf"), damaged)
    check_text_forms_alike(d, [("damaged", "damaged.pdf", [])], expected)


def group_reading_order(d):
    """Rows placed cell by cell read whole and in order in the plain, word-list and XML forms,
    whatever order they were drawn in; two columns of prose keep their column order."""
    import html
    import re
    from pdf_fixtures import ROWS_PAGES, rows_doc
    write(os.path.join(d, "rows.pdf"), rows_doc())
    for page, (name, _, lines) in enumerate(ROWS_PAGES, 1):
        first = ["--noprompt", "-a", str(page)]
        rc, out = run(first + ["rows.pdf"], d)
        check(rc == 0 and [l for l in out.splitlines()[1:] if l] == lines,
              "plain text of page %d (%s)" % (page, name), out)
        rc, out = run(first + ["-f", "wordlist", "rows.pdf"], d)
        check(rc == 0 and out.split()[1:] == " ".join(lines).split(),
              "word list of page %d (%s)" % (page, name), out)
        rc, out = run(first + ["-f", "xml", "rows.pdf"], d)
        xml_lines = [html.unescape(" ".join(l.split())) for l in re.findall(r"<Line>(.*?)</Line>", out, re.S)]
        check(rc == 0 and xml_lines == lines, "XML lines of page %d (%s)" % (page, name), out)


def page_forms(d, name, page):
    """The plain lines, the words and the XML lines of one page, read from the files that
    glyphcat writes (the console would escape letters beyond ASCII)."""
    import html
    import re
    got = []
    for form in ([], ["-f", "wordlist"], ["-f", "xml"]):
        out_dir = os.path.join(d, "out")
        shutil.rmtree(out_dir, ignore_errors=True)
        rc, out = run(["--noprompt", "-a", str(page), "-o", "out"] + form + [name], d)
        files = os.listdir(out_dir) if rc == 0 and os.path.isdir(out_dir) else []
        text = read(os.path.join(out_dir, files[0])).decode("utf-8-sig") if files else out
        if form[1:] == ["xml"]:
            got.append([html.unescape(" ".join(l.split()))
                        for l in re.findall(r"<Line>(.*?)</Line>", text, re.S)])
        elif form:
            got.append(text.split())
        else:
            got.append([l for l in text.splitlines() if l.strip()])
    return got


# Reading cases that the engine still reads wrong, each with why; none at present. They are
# checked to keep failing, so that one that comes right leaves this list.
STILL_MISREAD = set()


def group_reading_cases(d):
    """Each page of the reading cases reads as a reader reads it, in the plain, word-list and
    XML forms: columns of lists down each column, rows whole, prose lines whole, tracked
    words whole, right-to-left words in logical order, vertical lines one each. Every case
    is tried and every failing one shown; the pages of STILL_MISREAD must still fail."""
    from reading_fixtures import reading_doc
    data, cases = reading_doc()
    write(os.path.join(d, "reading.pdf"), data)
    import re
    failed = []
    for page, (what, _, lines) in enumerate(cases, 1):
        plain, words, xml = page_forms(d, "reading.pdf", page)
        if what in STILL_MISREAD:
            expected = ([" ".join(l.split()) for l in lines], " ".join(lines).split())
            if [" ".join(l.split()) for l in plain] == expected[0] and words == expected[1]:
                failed.append("page %d, %s: reads right now; take it out of STILL_MISREAD" %
                              (page, what))
            continue
        # XML holds no control codes: its writer puts a tab in their place.
        xml_lines = [" ".join(re.sub("[\x01-\x08\x0b\x0c\x0e-\x1f]", "\t", l).split())
                     for l in lines]
        lines = [" ".join(l.split()) for l in lines]
        for form, got, expected in (("plain", [" ".join(l.split()) for l in plain], lines),
                                    ("word list", words, " ".join(lines).split()),
                                    ("XML", xml, xml_lines)):
            if got != expected:
                failed.append("page %d, %s, %s:\n  expected %r\n  got      %r" % (
                    page, what, form, expected, got))
    check(not failed,
          "%d of %d checks:\n%s" % (len(failed), 3 * len(cases), "\n".join(failed)))


def group_text_forms_damaged_page(d):
    """Every text form reports a page it cannot read and converts the pages around it; a
    missing page is reported and a clip keeps the text inside it only."""
    # A page whose content cannot be read is reported; the pages around it are converted,
    # on the console and into their files.
    write(os.path.join(d, "broken.pdf"), pdf([
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R] /Count 3 /MediaBox [0 0 612 792]"
        " /Resources << /Font << /F1 9 0 R >> >> >>",
        "<< /Type /Page /Parent 2 0 R /Contents 6 0 R >>",
        "<< /Type /Page /Parent 2 0 R /Contents [7 0 R] >>",
        "<< /Type /Page /Parent 2 0 R /Contents 8 0 R >>",
        ("", "BT /F1 12 Tf 72 700 Td (First page survives.) Tj ET"),
        ("/Filter /NoSuchFilter", "garbage"),
        ("", "BT /F1 12 Tf 72 700 Td (Third page too.) Tj ET"),
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>"]))
    failed = "Error: A PDF error occurred during processing\n"
    for form in TEXT_FORMS:
        rc, out = run(form + ["broken.pdf"], d)
        first, _, third = out.partition(failed)
        check(rc == 6 and out.count(failed) == 1 and
              ("First" in first or first.endswith(("3\n", "21\n"))) and
              ("Third" in third or third in ("3\n", "16\n")),
              "damaged page: %s" % form, out)
        rc, out = run(form + ["-o", "out", "broken.pdf"], d)
        files = sorted(os.listdir(os.path.join(d, "out")))
        check(rc == 6 and len(files) == 3 and
              all(len(read(os.path.join(d, "out", f))) > 3 for f in (files[0], files[2])),
              "damaged page into files: %s" % form, out)
        shutil.rmtree(os.path.join(d, "out"))
    # A missing page is reported and the others are converted; a clip keeps the text
    # inside it only.
    from pdf_fixtures import PROSE
    write(os.path.join(d, "prose.pdf"), PROSE)
    rc, out = run(["-a", "1,5", "prose.pdf"], d)
    check(rc == 6 and out.endswith("Error: Page number 5 not found.\n\n") and
          "quick brown fox" in out, "missing page", out)
    rc, out = run(["-a", "1", "-c", "0,700,612,792", "prose.pdf"], d)
    check(rc == 0 and "Reading order test" in out and "quick brown" not in out, "clip", out)


def group_failing_elements(d):
    """Text in a font the library refuses is read with a standard stand-in, in every text
    form alike, and named at verbosity 2."""
    from pdf_fixtures import refused_fonts_doc
    write(os.path.join(d, "fonts.pdf"), refused_fonts_doc())
    path = os.path.join(d, "fonts.pdf")
    rc, out = run(["fonts.pdf"], d)
    check(rc == 0 and out == path + "\nBefore\nTahoma\nBold\nCourier\nBA\nAB\nAfter\n",
          "refused fonts read with stand-ins", out)
    rc, out = run(["--verb", "2", "fonts.pdf"], d)
    for name, stand_in in (("R1 (Tahoma)", "Helvetica"), ("R2 (Times-Bold)", "Times-Bold"),
                           ("R3 (Courier)", "Courier"), ("R5", "Helvetica")):
        check(rc == 0 and ("Page 1: The font /%s of object" % name) in out and
              ("; %s stands in for it\n" % stand_in) in out, "stand-in named: " + name, out)
    rc, out = run(["fonts.pdf", "-f", "textruns"], d)
    check(rc == 0 and out.count("\n") == 8 and '"BA"' in out and "stands in" not in out,
          "text runs of refused fonts", out)
    # A name that is no UTF-8 keeps the message: each byte that is not part of a character
    # stands for the character of its value.
    from pdf_fixtures import framed_page
    write(os.path.join(d, "names.pdf"), framed_page(
        "BT /R#9B 12 Tf 72 680 Td (Named) Tj ET", "<< /Font << /H 5 0 R /R#9B 6 0 R >> >>",
        ["<< /Type /Font /Subtype /TrueType /BaseFont /Q#9B#C3#A9 >>"]))
    rc, out = run(["--verb", "2", "names.pdf"], d)
    check(rc == 0 and "Page 1: The font /R\\U009B (Q\\U009B\\U00E9) of object 6 cannot be read ("
          in out, "a name that is no UTF-8 in a note", out)


def group_damage_notes(d):
    """Damaged parts of a page cost only themselves: their text is read, and at verbosity 2
    each is named with its page, its kind and its object number, and what was done instead."""
    from pdf_fixtures import damaged_parts_doc
    write(os.path.join(d, "damaged.pdf"), damaged_parts_doc())
    text = "Before\nBroken program\nComposite\nInside the form\nSpot colour\nAfter\n"
    notes = (
        "Page 1: The font Broken of object 6: its program in object 7 cannot be read (",
        "); a substitute draws its glyphs\n",
        "Page 1: The font /C (Composite) of object 8 cannot be read (",
        "); its codes are read through its encoding and /ToUnicode, with a stand-in for its"
        " descendant font\n",
        "Page 1: The form of object 10 has no /BBox; its content is read unclipped\n",
        "Page 1: The fill colour of the text in the /Separation colour space of object 11"
        " cannot be worked out (",
    )
    rc, out = run(["damaged.pdf"], d)
    check(rc == 0 and out == os.path.join(d, "damaged.pdf") + "\n" + text,
          "damaged parts read, and quiet at verbosity 1", out)
    rc, out = run(["--verb", "2", "damaged.pdf"], d)
    check(rc == 0 and text in out, "damaged parts read at verbosity 2", out)
    for note in notes:
        check(note in out, "note: " + note, out)


def words_of(form, out):
    """The words of one text form's output of a page (after the file's name), sorted."""
    import html
    import math
    import re
    body = out.split("\n", 1)[1]
    if "textruns" in form:
        # A run drawn under a degenerate matrix, or one that overflowed, has no place on the
        # page: the text forms pass it over, the runs list it with an empty or a NaN box.
        def placed(box):
            x, y, width, height = (float(v) for v in box.split(", "))
            return all(math.isfinite(v) for v in (x, y, width, height)) and (width or height)
        body = " ".join(text for box, text in re.findall(
            r'^(.*?), "[^"]*", [^,]*, \d+, "((?:[^"\\]|\\.)*)"$', body, re.M)
            if placed(box))
    elif "xml" in form:
        body = html.unescape(re.sub(r"<[^>]*>", " ", body))
    elif "--output_bbox" in form:  # x, y, width, height, word
        body = " ".join(line.split(", ", 4)[-1] for line in body.splitlines())
    return sorted(body.split())


def group_damaged_pages_agree(d):
    """Every text form reads each damaged page of the tests whole, and all read the same
    words: a damaged element costs no form its text."""
    from pdf_fixtures import DAMAGED_PAGES
    forms = [f for f in TEXT_FORMS if f[0] == "-f" or f == ["--nodehyphen"]]
    for name, data in DAMAGED_PAGES.items():
        write(os.path.join(d, name + ".pdf"), data)
        words = {}
        for form in forms:
            rc, out = run(form + [name + ".pdf"], d)
            check(rc == 0 and "Error" not in out, "%s: %s reads" % (name, form), out)
            words[tuple(form)] = words_of(form, out)
        plain = words[("-f", "plain")]
        check("Before" in plain and "After" in plain, name + ": words read", str(plain))
        for form, seen in words.items():
            check(seen == plain, "%s: %s reads the words of plain" % (name, form),
                  "%s\nplain: %s" % (seen, plain))


def group_damaged_pages_notes(d):
    """A form whose /Matrix is no matrix is read untransformed, a matrix that overflows (a
    CTM, or a text matrix under it) draws nothing, and a Type 0 font without descendant or
    /ToUnicode, or a Type 3 font without encoding, shows its codes; each is named at
    verbosity 2 and quiet at verbosity 1."""
    from pdf_fixtures import DAMAGED_PAGES
    cases = (  # (page, text, note)
        ("form_matrix_a_string", "Before\nInside the form\nAfter\n",
         "Page 1: The form of object 6 has a /Matrix that is no matrix; it is read with the"
         " identity\n"),
        ("matrix_overflow", "Before\nAfter\n",
         "Page 1: The matrix of a cm operator in the page's content overflows; what is drawn"
         " under it is not read\n"),
        ("text_matrix_overflow", "Before\nAfter\n",
         "Page 1: A text matrix overflows; what is drawn with it is not read\n"),
        ("type0_without_unicode", "Before\n\\UE041\\UE042\nAfter\n", "Page 1: The font /F"),
        ("type3_without_encoding", "Before\nText\nAfter\n",
         "Page 1: The font of object 6: its encoding names no glyph; its codes are read as the"
         " characters they stand for\n"),
    )
    for name, text, note in cases:
        path = os.path.join(d, name + ".pdf")
        write(path, DAMAGED_PAGES[name])
        rc, out = run([name + ".pdf"], d)
        check(rc == 0 and out == path + "\n" + text, name + ": text", out)
        rc, out = run(["--verb", "2", name + ".pdf"], d)
        check(rc == 0 and note in out, name + ": note", out)


def group_damaged_font_entries(d):
    """Debris in a font's dictionary costs nothing of what follows it: the value after it
    is its key's (/FirstChar ) 32, /Encoding foo /MacRomanEncoding), and a key whose value is
    lost costs only itself, so that the text in the font is read, in its place, in every text
    form."""
    from pdf_fixtures import one_page
    from reading_fixtures import WIDTHS
    sentence = "The quick brown fox jumps over the lazy dog"
    widths = " ".join(str(WIDTHS["H"][c]) for c in range(32, 127))
    # A stray ")", a lone ">", an "R" after no reference and a word between /FirstChar and
    # its 32: read as no first code, every width stood 32 codes from its letter.
    for debris in (")", ">", "R", "foo"):
        write(os.path.join(d, "debris.pdf"), one_page(
            "BT /F 12 Tf 72 700 Td (%s) Tj ET" % sentence, "<< /Font << /F 5 0 R >> >>",
            ["<< /Type /Font /Subtype /TrueType /BaseFont /Arial /Encoding /WinAnsiEncoding"
             " /FirstChar %s 32 /LastChar 126 /Widths [%s] >>" % (debris, widths)]))
        rc, out = run(["-f", "wordlist", "--output_bbox", "debris.pdf"], d)
        check(rc == 0 and re.search(r"\n289\.416, [\d.]+, 20\.016, [\d.]+, dog\n$", out),
              "debris %s: the words where the widths put them" % debris, out)
        for form in (["-f", "plain"], ["-f", "xml"]):
            rc, out = run(form + ["debris.pdf"], d)
            check(rc == 0 and sentence in out, "debris %s: %s" % (debris, form), out)
    # A word where /Encoding's value stands, its name after it, and a last key whose value
    # is lost: the font reads, MacRoman.
    for entries in ("/Encoding foo /MacRomanEncoding", "/Encoding /MacRomanEncoding /Name"):
        write(os.path.join(d, "encoding.pdf"), one_page(
            "BT /F 12 Tf 72 700 Td (Caf\x8e cr\x8fme) Tj ET", "<< /Font << /F 5 0 R >> >>",
            ["<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica %s >>" % entries]))
        for form, text in ((["-f", "plain"], "Caf\\U00E9 cr\\U00E8me\n"),
                           (["-f", "wordlist"], "Caf\\U00E9\ncr\\U00E8me\n"),
                           (["-f", "xml"], "Caf\\U00E9 cr\\U00E8me</Line>")):
            rc, out = run(form + ["--verb", "2", "encoding.pdf"], d)
            check(rc == 0 and text in out and "Page 1" not in out,
                  "%s: %s" % (entries, form), out)


def group_long_text_array(d):
    """A text array longer than an operand may be is shown whole, part by part as it is
    read: every word of its line, in every text form, with no note."""
    import zlib
    from pdf_fixtures import framed_page
    # Twelve words, each followed by 100,000 moves that together part it from the next:
    # 1,200,012 elements, past the bound of 2^20.
    words = ("one two three four five six seven eight nine ten eleven twelve").split()
    content = ("BT /H 12 Tf 72 700 Td [" + "".join(
        "(%s)%s" % (w, " -0.003" * 100000) for w in words) + "] TJ ET").encode()
    page = framed_page("/Long Do", "<< /Font << /H 5 0 R >> /XObject << /Long 6 0 R >> >>",
                       [("/Type /XObject /Subtype /Form /BBox [0 0 612 792] /Filter /FlateDecode"
                         " /Resources << /Font << /H 5 0 R >> >>", zlib.compress(content))])
    write(os.path.join(d, "long.pdf"), page)
    line = " ".join(words)
    for form, text in ((["-f", "plain"], "Before\n%s\nAfter\n" % line),
                       (["-f", "wordlist"], "Before\n%s\nAfter\n" % "\n".join(words)),
                       (["-f", "xml"], "\n%s</Line>" % line)):
        rc, out = run(form + ["--verb", "2", "long.pdf"], d)
        check(rc == 0 and text in out and "Page 1" not in out, "long array: %s" % form,
              out[-2000:])


def group_page_budget(d):
    """Pages that cost little are read whole, however many cheap things they hold, and so are
    forms that draw copies of themselves without end; a page that asks for more than an
    element may hold is cut short with a message that names the bound, its text before the
    cut and the other pages are converted."""
    import zlib
    font = "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>"
    # 21,000 uses of a one-operator form, and a thousand and one failing operators.
    cheap = ("BT /F1 12 Tf 72 700 Td (Read before.) Tj ET " + "/X Do " * 21000 +
             "/Missing Do " * 1001 + "BT /F1 12 Tf 72 300 Td (Read after.) Tj ET")
    write(os.path.join(d, "cheap.pdf"), pdf([
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 /MediaBox [0 0 612 792]"
        " /Resources << /Font << /F1 5 0 R >> /XObject << /X 6 0 R >> >> >>",
        "<< /Type /Page /Parent 2 0 R /Contents 4 0 R >>",
        ("/Filter /FlateDecode", zlib.compress(cheap.encode())), font,
        ("/Type /XObject /Subtype /Form /BBox [0 0 10 10]", "0 0 5 5 re f")]))
    for form in (["-f", "plain"], ["-f", "textruns"]):
        rc, out = run(form + ["cheap.pdf"], d)
        check(rc == 0 and "Read before" in out and "Read after" in out and "Error" not in out,
              "%s: cheap page read whole" % form, out)
    # Forty levels of forms, each drawing the next twice, at the same place or the second time
    # moved by a fraction of a point of its own: copies past the bounds of copies are not
    # read, so that the page is read whole, every level's text with it, and the copies are
    # named at verbosity 2.
    levels = 40
    for name, move, note in (
            ("nested", lambda i: "", "is drawn more than 1000 times at one place; the copies"
             " past these are not read again\n"),
            ("nested_apart", lambda i: " 1 0 0 1 %.12f 0 cm" % 0.5 ** (i + 1),
             "Forms drawn more than once draw forms more than 50000 times over; the copies"
             " past these are not read\n")):
        nested = [("/Type /XObject /Subtype /Form /BBox [0 0 612 792] /Resources << /Font <<"
                   " /F1 5 0 R >> /XObject << /X %d 0 R >> >>" % (7 + i),
                   "BT /F1 12 Tf 72 %d Td (Level %d) Tj ET /X Do%s /X Do"
                   % (650 - 10 * i, i, move(i))) for i in range(levels)]
        nested[-1] = ("/Type /XObject /Subtype /Form /BBox [0 0 612 792]"
                      " /Resources << /Font << /F1 5 0 R >> >>",
                      "BT /F1 12 Tf 72 200 Td (Deepest) Tj ET")
        write(os.path.join(d, name + ".pdf"), pdf([
            "<< /Type /Catalog /Pages 2 0 R >>",
            "<< /Type /Pages /Kids [3 0 R] /Count 1 /MediaBox [0 0 612 792]"
            " /Resources << /Font << /F1 5 0 R >> /XObject << /X 6 0 R >> >> >>",
            "<< /Type /Page /Parent 2 0 R /Contents 4 0 R >>",
            ("", "BT /F1 12 Tf 72 700 Td (Read before.) Tj ET /X Do"), font] + nested))
        for form in (["-f", "plain"], ["-f", "textruns"]):
            rc, out = run(form + ["--verb", "2", name + ".pdf"], d)
            check(rc == 0 and "Error" not in out and "cut short" not in out and
                  all(t in out for t in ["Read before", "Deepest"] +
                      ["Level %d" % i for i in range(levels - 1)]),
                  "%s %s: nested forms read whole" % (name, form), out[-3000:])
            check(note in out, "%s %s: copies noted" % (name, form), out[-3000:])
    # One string of more codes than a text element measures.
    long_string = b"BT /F1 1 Tf 10 700 Td (" + b"a" * (1 << 20) + b"b) Tj ET"
    write(os.path.join(d, "long.pdf"), pdf([
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R] /Count 3 /MediaBox [0 0 612 792]"
        " /Resources << /Font << /F1 9 0 R >> >> >>",
        "<< /Type /Page /Parent 2 0 R /Contents 6 0 R >>",
        "<< /Type /Page /Parent 2 0 R /Contents 7 0 R >>",
        "<< /Type /Page /Parent 2 0 R /Contents 8 0 R >>",
        ("", "BT /F1 12 Tf 72 700 Td (First page.) Tj ET"),
        ("/Filter /FlateDecode", zlib.compress(
            b"BT /F1 12 Tf 72 720 Td (Read before.) Tj ET " + long_string +
            b" BT /F1 12 Tf 72 300 Td (Read after.) Tj ET")),
        ("", "BT /F1 12 Tf 72 700 Td (Third page.) Tj ET"),
        font]))
    message = ("Error: Page 2 was cut short: it asks for a string of more than 1048576 codes."
               " The text read before is kept.\n")
    for form in (["-f", "plain"], ["-f", "textruns"]):
        rc, out = run(form + ["long.pdf"], d)
        check(rc == 6 and out.count(message) == 1 and "ab" not in out and "aaaa" in out,
              "%s: message" % form, out[-2000:])
        check(all(t in out for t in ("First page", "Read before", "Read after", "Third page")),
              "%s: text kept" % form, out[-2000:])


def group_folder_progress(d):
    """A folder converted into files prints one line a file at verbosity 1, nothing at 0."""
    from pdf_fixtures import PROSE
    names = ["doc%03d.pdf" % i for i in range(40)]
    for name in names:
        write(os.path.join(d, "in", name), PROSE)
    write(os.path.join(d, "in", "notes.txt"), b"not converted")
    for form in (["-f", "plain"], ["-f", "xml", "--output_bbox"], ["--wordcount"]):
        rc, out = run(form + ["-o", "out", "in"], d)
        check(rc == 0 and sorted(out.splitlines(True)) ==
              [os.path.join(d, "in", name) + "\n" for name in names],
              "%s: one line a file" % form, out)
        ext = ".xml" if "xml" in form else ".txt"
        check(sorted(os.listdir(os.path.join(d, "out", "in"))) ==
              sorted(n[:-4] + "_%d%s" % (k, ext) for n in names for k in (1, 2)),
              "%s: two files a document" % form, out)
        shutil.rmtree(os.path.join(d, "out"))
    rc, out = run(["--verb", "0", "-o", "out", "in"], d)
    check(rc == 0 and out == "", "nothing at verbosity 0", out)


def group_processing_switches(d):
    """Each processing switch reaches the text engine with its own effect, and only it."""
    from pdf_fixtures import text_doc
    write(os.path.join(d, "switches.pdf"), text_doc([
        "BT /F1 12 Tf 72 700 Td (Shown) Tj ET\n"
        # Fake bold: the same word drawn twice a third of a point apart.
        "BT /F1 12 Tf 72 660 Td (Bold) Tj ET BT /F1 12 Tf 72.3 660 Td (Bold) Tj ET\n"
        "q BT 3 Tr /F1 12 Tf 72 620 Td (Invisible) Tj ET Q\n"
        "q 0 0 10 10 re W n BT /F1 12 Tf 72 580 Td (Clipped) Tj ET Q\n"
        "BT /F1 12 Tf 72 540 Td (end,stop) Tj ET\n"]))
    default = ["Shown", "Bold", "Invisible", "Clipped", "end,stop"]
    cases = [
        ([], default),
        (["--no_dup_remove"], ["Shown", "Bold", "Bold", "Invisible", "Clipped", "end,stop"]),
        (["--no_invisible_text"], ["Shown", "Bold", "Clipped", "end,stop"]),
        (["--remove_hidden_text"], ["Shown", "Bold", "Invisible", "end,stop"]),
        (["--punct_break"], ["Shown", "Bold", "Invisible", "Clipped", "end", ",", "stop"]),
        (["--no_dup_remove", "--no_invisible_text"],
         ["Shown", "Bold", "Bold", "Clipped", "end,stop"]),
    ]
    for switches, words in cases:
        rc, out = run(["--noprompt", "-f", "wordlist"] + switches + ["switches.pdf"], d)
        check(rc == 0 and out.splitlines()[1:] == words, "%s" % switches, out)



def run_bytes(args, cwd, stdin=b""):
    p = subprocess.run([PROGRAM] + args, cwd=cwd, input=stdin, capture_output=True, timeout=300)
    return p.returncode, p.stdout, p.stderr


def tree(folder):
    """Every file below `folder`, by its path relative to it, with its bytes."""
    files = {}
    for base, _, names in os.walk(folder):
        for name in names:
            path = os.path.join(base, name)
            files[os.path.relpath(path, folder)] = read(path)
    return files


def folder_run(d, forms):
    """The documents of a folder are converted side by side, yet the run prints, writes and
    ends exactly as the documents converted one at a time do, in each of `forms`: failing
    ones included."""
    require_qpdf()
    from pdf_fixtures import PROSE
    folder = os.path.join(d, "in")
    for i in range(12):
        write(os.path.join(folder, "doc%02d.pdf" % i), PROSE if i % 3 else sized_doc(i + 1))
    write(os.path.join(folder, "damaged.pdf"), PROSE[:len(PROSE) // 2])
    write(os.path.join(folder, "notpdf.pdf"))
    write(os.path.join(folder, "notes.txt"), b"not converted")
    encrypt(os.path.join(folder, "doc01.pdf"), os.path.join(folder, "locked.pdf"), "user",
            "owner", ["256"])
    order = [n for n in os.listdir(folder) if n.endswith(".pdf")]  # the walk's order
    out_folder = os.path.join(d, "out", "in")  # where the run writes the folder's pages

    def block_page_file():
        # A page file that cannot be created ends its document in its turn.
        os.makedirs(os.path.join(out_folder, "doc04_2.txt"))

    for form in forms:
        for to_files in (False, True):
            what = "%s%s" % (form, " into files" if to_files else "")
            if to_files:
                block_page_file()
            rc, out, err = run_bytes(form + (["-o", "out"] if to_files else []) + ["in"], d,
                                     b"wrong\nuser\n")
            files = {}
            if to_files:
                files = tree(out_folder)
                shutil.rmtree(os.path.join(d, "out"))
                block_page_file()
            status, expected_out, expected_err = 0, b"", b""
            for name in order:
                one = run_bytes(form + (["-o", "out/in"] if to_files else []) + ["in/" + name],
                                d, b"wrong\nuser\n")
                status = one[0] or status
                expected_out += one[1].split(b"Processing... \n", 1)[-1]
                expected_err += one[2]
            # The echo of the options comes once a run, the folder's progress line once a
            # folder.
            out = out.split(b"Processing... \n", 1)[-1]
            out = out.replace(b"Processing directory: %s...\n" % folder.encode(), b"", 1)
            check(out == expected_out, what + ": standard output", out.decode("utf-8", "replace"))
            check(err == expected_err, what + ": standard error", err.decode("utf-8", "replace"))
            check(rc == status, what + ": exit status %d, not %d" % (rc, status))
            if to_files:
                check(files == tree(out_folder), what + ": output files")
                shutil.rmtree(os.path.join(d, "out"))


# Every form converts the folder and each of its documents, twice: the forms are split in
# two groups so that neither is among the slowest tests.
def group_folder_run_text(d):
    folder_run(d, (["--noprompt"], ["--noprompt", "-f", "xml", "--output_bbox"],
                   ["-f", "wordlist"]))


def group_folder_run_options(d):
    folder_run(d, (["--noprompt", "--pageinfo", "-a", "2-3"],
                   ["--noprompt", "-p", "user", "-a", "1"],
                   ["--noprompt", "--wordcount", "--verb", "2"]))


MAN_PAGE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "docs",
                        "glyphcat.1")


def group_man_page(d):
    """The man page lists every option of --help, every exit status, and renders cleanly."""
    rc, out = run(["--help"], d)
    with open(MAN_PAGE) as f:
        page = f.read()
    listing = out.split("OPTIONS:\n")[1].split("\nExamples:")[0]
    names = re.findall(r"^  (-\w \[ )?--(\w+)", listing, re.M)
    check(len(names) == 27, "options of --help", listing)
    for short, long in names:
        if long == "file":
            continue
        check("\\-\\-" + long in page, "--%s in the man page" % long)
        if short:
            check("\\-" + short[1] in page, "-%s in the man page" % short[1])
    statuses = page.split(".SH EXIT STATUS")[1].split(".SH")[0]
    check(re.findall(r"^\.B (\d)$", statuses, re.M) == [str(n) for n in range(7)],
          "exit statuses 0 to 6", statuses)
    if shutil.which("groff"):
        p = subprocess.run(["groff", "-man", "-ww", "-z", MAN_PAGE], capture_output=True,
                           timeout=60, env=dict(os.environ, LC_ALL="C.UTF-8"))
        check(p.returncode == 0 and not p.stderr, "groff renders it without a warning",
              p.stderr.decode("utf-8", "replace"))


README = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "README.md")
# The README's command lines over many files: one run over a folder, one process a file with
# xargs or GNU parallel, a status a line, and a Slurm array task's script; each keeps the
# messages that say what failed.
PER_FILE = ("sh -c 'mkdir -p \"log/${1%/*}\"; glyphcat --noprompt -o \"out/${1%/*}\" \"$1\" > "
            "\"log/$1.txt\"; echo \"$? $1\"' sh \\\n          > status.txt")
XARGS = "find in -name '*.pdf' -print0 |\n          xargs -0 -P 8 -n 1 " + PER_FILE
PARALLEL = "find in -name '*.pdf' -print0 |\n          parallel -0 -q -j 8 " + PER_FILE
PER_FILE_FAILURES = "grep -r '^Error: ' log"
FOLDER_RUN = "glyphcat --noprompt --subfolders -o out in > log.txt"
FOLDER_FAILURES = "awk '/^\\//{file=$0} /^Error: /{print file \": \" $0}' log.txt"
SLURM_TASK = ("#!/bin/sh\n"
              "    task=$SLURM_ARRAY_TASK_ID\n"
              "    glyphcat --noprompt --subfolders -o \"out/$task\" \"shard-$task\" > "
              "\"log-$task.txt\"\n"
              "    echo \"$? shard-$task\" > \"status-$task.txt\"\n")
SLURM_FAILURES = "grep '^Error: ' log-*.txt"
# What each run says of the file that is no PDF.
BAD_FILE = "Error: Failed to read: %s\n"


def readme_command(command):
    """`command` as the README shows it, checked to be there, ready for sh."""
    with open(README) as f:
        check(command in f.read(), "the README shows this command line", command)
    return command.replace("\n    ", "\n")


def readme_output(d, command, env):
    """What the README's `command` prints, run in `d`."""
    p = subprocess.run(["sh", "-c", readme_command(command)], cwd=d, env=env, timeout=300,
                       capture_output=True)
    return p.stdout.decode("utf-8", "replace")


def scale_out_inputs(d):
    write(os.path.join(d, "in", "a", "good.pdf"), sized_doc(2))
    write(os.path.join(d, "in", "a", "b", "bad.pdf"))
    write(os.path.join(d, "in", "other.pdf"), sized_doc(1))
    return dict(os.environ, PATH=os.path.dirname(PROGRAM) + os.pathsep + os.environ["PATH"])


def check_per_file_run(d, command, env):
    subprocess.run(["sh", "-c", command], cwd=d, env=env, check=True, timeout=300)
    with open(os.path.join(d, "status.txt")) as f:
        status = sorted(f.read().splitlines())
    check(status == ["0 in/a/good.pdf", "0 in/other.pdf", "4 in/a/b/bad.pdf"], "statuses",
          "\n".join(status))
    for name in ("in/a/good_1.txt", "in/a/good_2.txt", "in/other.txt"):
        check(os.path.isfile(os.path.join(d, "out", name)), name, "\n".join(tree(d)))
    failures = readme_output(d, PER_FILE_FAILURES, env)
    check(failures == "log/in/a/b/bad.pdf.txt:" + BAD_FILE % os.path.join(d, "in/a/b/bad.pdf"),
          "the failed file's message", failures)


def group_scale_out(d):
    env = scale_out_inputs(d)
    check_per_file_run(d, readme_command(XARGS), env)

    shutil.rmtree(os.path.join(d, "out"))
    # One run over the folder and its sub-folders.
    p = subprocess.run(["sh", "-c", readme_command(FOLDER_RUN)], cwd=d, env=env, timeout=300)
    check(p.returncode == 4, "folder run status %d" % p.returncode)
    check(sorted(tree(os.path.join(d, "out"))) ==
          ["in/a/good_1.txt", "in/a/good_2.txt", "in/other.txt"], "folder run files",
          "\n".join(tree(d)))
    bad = os.path.join(d, "in", "a", "b", "bad.pdf")
    failures = readme_output(d, FOLDER_FAILURES, env)
    check(failures == bad + ": " + BAD_FILE % bad, "the failed file's message", failures)

    # Each task of the array converts its shard, as Slurm would run the script.
    shutil.rmtree(os.path.join(d, "in"))
    write(os.path.join(d, "shard-0", "a", "good.pdf"), sized_doc(2))
    write(os.path.join(d, "shard-1", "bad.pdf"))
    with open(os.path.join(d, "convert.sh"), "w") as f:
        f.write(readme_command(SLURM_TASK))
    for task in ("0", "1"):
        subprocess.run(["sh", "convert.sh"], cwd=d, env=dict(env, SLURM_ARRAY_TASK_ID=task),
                       check=True, timeout=300)
    for task, expected in (("0", "0 shard-0"), ("1", "4 shard-1")):
        with open(os.path.join(d, "status-%s.txt" % task)) as f:
            check(f.read() == expected + "\n", "task %s status" % task)
    for name in ("good_1.txt", "good_2.txt"):
        check(os.path.isfile(os.path.join(d, "out", "0", "shard-0", "a", name)), name,
              "\n".join(tree(d)))
    failures = readme_output(d, SLURM_FAILURES, env)
    check(failures == "log-1.txt:" + BAD_FILE % os.path.join(d, "shard-1", "bad.pdf"),
          "the failed shard's message", failures)


def group_scale_out_parallel(d):
    if not shutil.which("parallel"):
        print("skipped: GNU parallel is not installed")
        sys.exit(77)
    env = scale_out_inputs(d)
    check_per_file_run(d, readme_command(PARALLEL), dict(env, HOME=d))


with tempfile.TemporaryDirectory() as tmp:
    globals()["group_" + GROUP](os.path.realpath(tmp))
print("ok:", GROUP)

