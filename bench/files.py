#!/usr/bin/env python3
"""CPU of glyphcat against mutool and pdftotext, file by file, one process a run.

Each file is converted ROUNDS times by each program in turn (plain text, output dropped, not
pinned to a core); a program's CPU for the file is the median of its runs (user + system,
from the child's resource usage), and the file's ratio is the median of its paired ratios,
glyphcat's CPU over the peer's in the same round, so that a round slowed by other work on
the machine weighs on both sides. The summary gives the median of the files' ratios, the
files above 1.5 times mutool's CPU and the summed CPU.

  bench/files.py [--rounds N] [--set ordinary|manuals|generated] [--sample N] [--each]
                 [--to-files] GLYPHCAT

--each lists every file's CPU seconds before the summary; --to-files has glyphcat write one
file a page into an empty folder (`-o`), as a folder run does, instead of to the console.

The ordinary set: SAMPLE (default 100) unencrypted corpus files of 1 to 50 pages spread over
../shared/corpus/MANIFEST.tsv (PLX_CORPUS_DIR), the corpus's large manuals left out; the
manuals: the five documents of debian-docs/ with more than 250 pages; the generated set:
the five manuals of 400 to 1,000 pages that bench/make_documents.py makes from the system's
manual pages (into $TMPDIR/glyphcat-bench-documents), which the corpus does not hold.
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
CORPUS = os.environ.get("PLX_CORPUS_DIR", os.path.join(HERE, "..", "..", "shared", "corpus"))


def manifest():
    with open(os.path.join(CORPUS, "MANIFEST.tsv"), encoding="utf-8") as f:
        rows = [line.rstrip("\n").split("\t") for line in f][1:]
    return [r for r in rows if len(r) >= 7]


def ordinary(sample):
    rows = [r for r in manifest() if r[5] == "no" and r[4].isdigit() and 1 <= int(r[4]) <= 50
            and "unopenable" not in r[6] and "damaged" not in r[6] and
            not r[0].startswith("debian-docs/")]
    want = min(sample, len(rows))
    return [os.path.join(CORPUS, rows[i * len(rows) // want][0]) for i in range(want)]


def manuals():
    rows = [r for r in manifest() if r[0].startswith("debian-docs/") and r[4].isdigit() and
            int(r[4]) > 100]
    return [os.path.join(CORPUS, r[0]) for r in rows]


def generated():
    cache = os.path.join(tempfile.gettempdir(), "glyphcat-bench-documents")
    subprocess.run([sys.executable, os.path.join(HERE, "make_documents.py"), cache], check=True,
                   stdout=subprocess.DEVNULL)
    folder = os.path.join(cache, "manuals")
    return sorted(os.path.join(folder, name) for name in os.listdir(folder))


def cpu(command):
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=False,
                   timeout=600)
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    return (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)


def name_of(path):
    return os.path.relpath(path, CORPUS) if path.startswith(CORPUS) else os.path.basename(path)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--set", choices=["ordinary", "manuals", "generated"], default="ordinary")
    parser.add_argument("--sample", type=int, default=100)
    parser.add_argument("--each", action="store_true")
    parser.add_argument("--to-files", action="store_true")
    parser.add_argument("glyphcat")
    args = parser.parse_args()
    files = {"ordinary": lambda: ordinary(args.sample), "manuals": manuals,
             "generated": generated}[args.set]()
    out = tempfile.mkdtemp()

    def glyphcat(f):
        if not args.to_files:
            return [args.glyphcat, "--noprompt", "--verb", "0", f]
        shutil.rmtree(out)
        os.mkdir(out)
        return [args.glyphcat, "--noprompt", "--verb", "0", "-o", out, f]

    programs = {
        "glyphcat": glyphcat,
        "mutool": lambda f: ["mutool", "draw", "-q", "-F", "txt", "-o", "/dev/null", f],
        "pdftotext": lambda f: ["pdftotext", "-q", f, "/dev/null"],
    }
    rows = []
    for path in files:
        runs = {name: [] for name in programs}
        for _ in range(args.rounds):
            for name, command in programs.items():
                runs[name].append(cpu(command(path)))
        medians = {name: statistics.median(v) for name, v in runs.items()}
        for peer in ("mutool", "pdftotext"):
            pairs = [g / p for g, p in zip(runs["glyphcat"], runs[peer]) if p > 0]
            medians[peer + " ratio"] = statistics.median(pairs) if pairs else None
        rows.append((path, medians))

    name_width = max(len(name_of(p)) for p, _ in rows)
    for path, t in rows if args.each else []:
        print(f"{name_of(path):<{name_width}}  glyphcat {t['glyphcat']:.4f} s"
              f"  mutool {t['mutool']:.4f} s  pdftotext {t['pdftotext']:.4f} s")
    print(f"{len(rows)} files, {args.rounds} rounds each")
    for peer in ("mutool", "pdftotext"):
        ratios = [t[peer + " ratio"] for _, t in rows if t[peer + " ratio"] is not None]
        print(f"glyphcat / {peer}: median of the files' ratios {statistics.median(ratios):.2f}, "
              f"summed CPU {sum(t['glyphcat'] for _, t in rows):.2f} s / "
              f"{sum(t[peer] for _, t in rows):.2f} s")
    shutil.rmtree(out)
    above = [(t["mutool ratio"], p) for p, t in rows
             if t["mutool ratio"] is not None and t["mutool ratio"] > 1.5]
    print(f"files above 1.5 times mutool's CPU: {len(above)}")
    for ratio, path in sorted(above, reverse=True):
        print(f"  {ratio:.2f}  {name_of(path)}")


if __name__ == "__main__":
    sys.exit(main())
