#!/usr/bin/env python3
"""A folder of documents converted as users convert it: one glyphcat run over the folder
against a loop of one mutool process a file, and against `xargs -P` of glyphcat itself one
file a process.

  bench/folder.py [--rounds N] [--limit S] [--jobs N] [--folder DIR | --corpus] GLYPHCAT

The folder is DIR, or (default) the mixed documents that bench/make_documents.py writes from
the system's own documentation (made once into $TMPDIR/glyphcat-bench-documents), or with
--corpus 300 unencrypted corpus files (../shared/corpus, PLX_CORPUS_DIR) linked into one
folder.

First every file is converted once by mutool with a time limit of S seconds (default 20):
a run that the limit or a signal ends is reported and its file left out of every measure,
so that a loop figure never holds a run that did not end by itself; runs that end with an
error are counted. Then, ROUNDS times (default 3) in turn, all writing text files:

  glyphcat -o     one run over the folder into a fresh output folder
  glyphcat -o again   the same run over the files it wrote (they are replaced)
  glyphcat        one run over the folder to the console (dropped)
  glyphcat -o -f wordlist, -f textruns   the first run in the forms that write a line
                  a word or a text run
  mutool loop     one `mutool draw -F txt` a file, one after the other, into text files
  xargs -P JOBS   one `glyphcat -o` a file, JOBS at once (default: the cores)

Figures: medians of wall seconds and of CPU seconds (user + system of the whole process
tree, from the children's resource usage), CPU over wall, and the paired ratios of the
first run's wall over the others' (median of the rounds; below 1 glyphcat is faster).
"""
import argparse
import os
import resource
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
CORPUS = os.environ.get("PLX_CORPUS_DIR", os.path.join(HERE, "..", "..", "shared", "corpus"))


def run(command, timeout=None):
    """(wall seconds, exit status) of one command, its output dropped; the status is
    "limit" when `timeout` seconds ended it, negative for a signal."""
    start = time.monotonic()
    child = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                             stdin=subprocess.DEVNULL)
    try:
        status = child.wait(timeout=timeout)
    except subprocess.TimeoutExpired:
        child.kill()
        child.wait()
        status = "limit"
    return time.monotonic() - start, status


def cpu_of(action):
    """Runs `action` and answers (its result, the CPU seconds of the children it waited for)."""
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    result = action()
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    cpu = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
    return result, cpu


def corpus_folder(work):
    """300 unencrypted corpus files spread over the manifest, linked into one folder."""
    with open(os.path.join(CORPUS, "MANIFEST.tsv"), encoding="utf-8") as f:
        rows = [line.rstrip("\n").split("\t") for line in f][1:]
    rows = [r for r in rows if len(r) >= 7 and r[5] == "no" and r[4].isdigit() and
            int(r[4]) > 0 and "unopenable" not in r[6]]
    want = min(300, len(rows))
    folder = os.path.join(work, "corpus")
    os.makedirs(folder)
    for i in range(want):
        rel = rows[i * len(rows) // want][0]
        os.symlink(os.path.join(CORPUS, rel), os.path.join(folder, rel.replace("/", "_")))
    return folder


def documents_folder():
    cache = os.path.join(tempfile.gettempdir(), "glyphcat-bench-documents")
    subprocess.run([sys.executable, os.path.join(HERE, "make_documents.py"), cache],
                   check=True, stdout=subprocess.DEVNULL)
    return os.path.join(cache, "mixed")


def pdfs_in(folder):
    return sorted(os.path.join(folder, n) for n in os.listdir(folder)
                  if n.lower().endswith(".pdf"))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--limit", type=float, default=20.0)
    parser.add_argument("--jobs", type=int, default=os.cpu_count() or 8)
    parser.add_argument("--folder")
    parser.add_argument("--corpus", action="store_true")
    parser.add_argument("glyphcat")
    args = parser.parse_args()
    glyphcat = os.path.abspath(args.glyphcat)
    if not shutil.which("mutool"):
        sys.exit("folder: mutool is not installed")

    with tempfile.TemporaryDirectory() as work:
        source = (args.folder or (corpus_folder(work) if args.corpus else documents_folder()))
        # The files every mutool run ends with by itself, linked into the measured folder.
        folder = os.path.join(work, "in")
        os.makedirs(folder)
        failed, errors = [], 0
        for path in pdfs_in(source):
            _, status = run(["mutool", "draw", "-q", "-F", "txt", "-o", os.devnull, path],
                            args.limit)
            if status == "limit" or status < 0:
                failed.append((os.path.basename(path), status))
                continue
            errors += status != 0
            os.symlink(os.path.abspath(path), os.path.join(folder, os.path.basename(path)))
        files = pdfs_in(folder)
        print(f"folder: {len(files)} files of {source}; mutool ended with an error on {errors}")
        for name, status in failed:
            why = f"killed after {args.limit:g} s" if status == "limit" else f"signal {-status}"
            print(f"  left out: {name}: mutool {why}")

        out = os.path.join(work, "out")
        mutool_out = os.path.join(work, "mutool")

        def glyphcat_fresh():
            shutil.rmtree(out, ignore_errors=True)
            os.makedirs(out)
            return run([glyphcat, "--noprompt", "-o", out, folder])

        def glyphcat_again():
            return run([glyphcat, "--noprompt", "-o", out, folder])

        def glyphcat_console():
            return run([glyphcat, "--noprompt", folder])

        # The forms that write a line a word or a text run, into files.
        def glyphcat_form(form):
            def action():
                shutil.rmtree(out, ignore_errors=True)
                os.makedirs(out)
                return run([glyphcat, "--noprompt", "-f", form, "-o", out, folder])
            return action

        def mutool_loop():
            shutil.rmtree(mutool_out, ignore_errors=True)
            os.makedirs(mutool_out)
            start = time.monotonic()
            bad = 0
            for path in files:
                target = os.path.join(mutool_out, os.path.basename(path) + ".txt")
                _, status = run(["mutool", "draw", "-q", "-F", "txt", "-o", target, path],
                                args.limit)
                bad += status == "limit" or status < 0
            if bad:
                print(f"  the mutool loop: {bad} runs did not end by themselves")
            return time.monotonic() - start, 0

        def xargs():
            shutil.rmtree(out, ignore_errors=True)
            os.makedirs(out)
            listing = "".join(path + "\0" for path in files).encode()
            start = time.monotonic()
            subprocess.run(["xargs", "-0", "-P", str(args.jobs), "-n", "1", glyphcat,
                            "--noprompt", "-o", out], input=listing,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=False)
            return time.monotonic() - start, 0

        measures = [
            ("glyphcat -o", glyphcat_fresh),
            ("glyphcat -o again", glyphcat_again),
            ("glyphcat", glyphcat_console),
            ("glyphcat -o -f wordlist", glyphcat_form("wordlist")),
            ("glyphcat -o -f textruns", glyphcat_form("textruns")),
            ("mutool loop", mutool_loop),
            (f"xargs -P {args.jobs} glyphcat -o", xargs),
        ]
        walls = {name: [] for name, _ in measures}
        cpus = {name: [] for name, _ in measures}
        for _ in range(args.rounds):
            for name, action in measures:
                (wall, _), cpu = cpu_of(action)
                walls[name].append(wall)
                cpus[name].append(cpu)

        first = measures[0][0]
        print(f"{'':28} {'wall s':>8} {'cpu s':>8} {'cpu/wall':>9} {first + ' / it':>16}")
        for name, _ in measures:
            wall = statistics.median(walls[name])
            cpu = statistics.median(cpus[name])
            ratio = statistics.median(a / b for a, b in zip(walls[first], walls[name]))
            print(f"  {name:26} {wall:8.2f} {cpu:8.2f} {cpu / wall:9.2f} {ratio:16.3f}")


if __name__ == "__main__":
    main()
