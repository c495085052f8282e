#!/usr/bin/env python3
"""One file a page: the CPU of `-o` runs against the same runs to the console, and how it
grows with the page count.

  bench/output.py [--rounds N] GLYPHCAT

The documents: pages-1000 and pages-10000 of bench/make_pages.py (1,000 and 10,000 pages of
Helvetica text), and the last manual of bench/make_documents.py (some 1,000 pages made from
manual pages), written once into $TMPDIR/glyphcat-bench-documents. Each run is one
process, ROUNDS times (default 7) in turn:

  console        the text to the console (dropped)
  -o fresh       one file a page into an empty folder
  -o over        the same over the files of the last run, which hold the same text
  -o changed     the same over files of the same names that hold other text (each file
                 of the last run with a byte added), which are replaced

Figures: median CPU seconds (user + system, from the child's resource usage), and the
median of the paired ratios against the console run of the same round; then pages-10000
over pages-1000 with -o (fresh), paired likewise.
"""
import argparse
import os
import resource
import shutil
import statistics
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))


def cpu(command):
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=False)
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    return (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)


def documents():
    cache = os.path.join(tempfile.gettempdir(), "glyphcat-bench-documents")
    pages = os.path.join(cache, "pages")
    if not all(os.path.exists(os.path.join(pages, n + ".pdf"))
               for n in ("pages-1000", "pages-10000")):
        subprocess.run([sys.executable, os.path.join(HERE, "make_pages.py"), pages,
                        "pages-1000", "pages-10000"], check=True)
    found = {n: os.path.join(pages, n + ".pdf") for n in ("pages-1000", "pages-10000")}
    if shutil.which("mutool") and shutil.which("groff"):
        subprocess.run([sys.executable, os.path.join(HERE, "make_documents.py"), cache],
                       check=True, stdout=subprocess.DEVNULL)
        manuals = os.path.join(cache, "manuals")
        names = sorted(os.listdir(manuals))
        if names:
            found["manual"] = os.path.join(manuals, names[-1])
    return found


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--rounds", type=int, default=7)
    parser.add_argument("glyphcat")
    args = parser.parse_args()
    glyphcat = os.path.abspath(args.glyphcat)
    docs = documents()
    with tempfile.TemporaryDirectory() as work:
        out = os.path.join(work, "out")

        def console(path):
            return cpu([glyphcat, "--noprompt", path])

        def fresh(path):
            shutil.rmtree(out, ignore_errors=True)
            os.makedirs(out)
            return cpu([glyphcat, "--noprompt", "-o", out, path])

        def over(path):
            return cpu([glyphcat, "--noprompt", "-o", out, path])

        def changed(path):
            for name in os.listdir(out):
                with open(os.path.join(out, name), "ab") as f:
                    f.write(b"\n")
            return cpu([glyphcat, "--noprompt", "-o", out, path])

        runs = [("console", console), ("-o fresh", fresh), ("-o over", over),
                ("-o changed", changed)]
        fresh_of = {}
        for name in ("manual", "pages-1000", "pages-10000"):
            if name not in docs:
                continue
            times = {run: [] for run, _ in runs}
            for _ in range(args.rounds):
                for run, action in runs:
                    times[run].append(action(docs[name]))
            fresh_of[name] = times["-o fresh"]
            print(f"{name} ({os.path.basename(docs[name])}):")
            for run, _ in runs:
                ratio = statistics.median(a / b for a, b in zip(times[run], times["console"]))
                print(f"  {run:10} {statistics.median(times[run]):8.3f} s   against the "
                      f"console {ratio:.3f}")
        if "pages-1000" in fresh_of and "pages-10000" in fresh_of:
            ratio = statistics.median(
                a / b for a, b in zip(fresh_of["pages-10000"], fresh_of["pages-1000"]))
            print(f"-o fresh, 10,000 pages over 1,000 pages: {ratio:.2f}")


if __name__ == "__main__":
    main()
