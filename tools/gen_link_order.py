#!/usr/bin/env python3
"""Generates the order in which the linker lays out glyphcat's functions and data.

A short run of glyphcat executes a few hundred kilobytes of its code, spread over the whole of
its text segment, and the kernel maps the program's pages as they are first touched (its code
and constants 64 KiB at a time, its writable data page by page): laid out in the order the
linker happens to meet them, the functions that one page of text needs fill some fifty of
those blocks, and the tables and objects it reads some forty more. Placed first and side by
side, they fill half as many, and every process takes that many fewer page faults.

Runs glyphcat under callgrind (valgrind) on the text of a few PDFs, and under lackey on the
first DATA_RUNS of them, and writes the mangled name of every function of the program that ran,
then of every variable and table it read or wrote, one a line, to
src/Apps/Glyphcat/link-order.txt. Names come most shared first: those that every run touched
(the start, opening a document, the common path of a page), then those fewer runs touched, so
that a run finds the code and data it needs in as few blocks as can be; among equals, in the
order they were first met. The objects that the loader writes at every start (the ones holding
addresses in the shared libraries) lead the data, so that they share as few pages as can be.
The release build compiles every function and variable into a section of its own and hands
the list to the linker; names that no longer exist are skipped, and what the list leaves out is
only placed after the rest, so a stale list costs speed, never correctness.

Usage: tools/gen_link_order.py GLYPHCAT [PDF...]
Without PDFs: the one-page Helvetica text written by bench/make_pages.py and, when the corpus is
there (../shared/corpus or PLX_CORPUS_DIR), every fifth file of bench/files.py's ordinary set.
"""

import bisect
import os
import re
import subprocess
import sys
import tempfile

DATA_RUNS = 3
ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, "src", "Apps", "Glyphcat", "link-order.txt")


def default_pdfs(work):
    subprocess.run([sys.executable, os.path.join(ROOT, "bench", "make_pages.py"), work],
                   check=True, stdout=subprocess.DEVNULL)
    pdfs = [os.path.join(work, "helvetica-page.pdf")]
    sys.path.insert(0, os.path.join(ROOT, "bench"))
    import files  # bench/files.py: the ordinary sample of the corpus

    if os.path.isfile(os.path.join(files.CORPUS, "MANIFEST.tsv")):
        pdfs += files.ordinary(100)[::5]
    return pdfs


def executed_functions(profile, program):
    """The program's functions in a callgrind profile, in the order they first appear."""
    objects, names, order = {}, {}, []
    current = None
    spec = re.compile(r"^(c?ob|c?fn)=\((\d+)\)(?: (.*))?$")
    with open(profile, encoding="utf-8", errors="replace") as f:
        for line in f:
            m = spec.match(line.rstrip("\n"))
            if not m:
                continue
            kind, key, text = m.groups()
            table = objects if kind.endswith("ob") else names
            if text:
                table[key] = text.strip()
            if kind == "ob":
                current = objects[key]
            elif kind == "fn" and current == program:
                # callgrind marks recursion levels with 'N; 0x... are functions without symbols.
                name = re.sub(r"'\d+$", "", names[key])
                if not name.startswith("0x"):
                    order.append(name)
    return order


def data_symbols(program):
    """The program's variables and tables, by address: (starts, [(start, end, name)])."""
    listing = subprocess.run(["nm", "-S", "--defined-only", program], check=True,
                             capture_output=True, text=True).stdout
    symbols = []
    for line in listing.splitlines():
        fields = line.split()
        if len(fields) == 4 and fields[2] in "bBdDrRuvV" and int(fields[1], 16) > 0:
            start = int(fields[0], 16)
            symbols.append((start, start + int(fields[1], 16), fields[3]))
    symbols.sort()
    return [s[0] for s in symbols], symbols


def accessed_data(program, pdf, symbols, work):
    """The program's variables and tables that a run reads or writes, in order of first use."""
    starts, table = symbols
    trace = os.path.join(work, "lackey.fifo")
    os.mkfifo(trace)
    run = subprocess.Popen(["valgrind", "--tool=lackey", "--trace-mem=yes",
                            f"--log-file={trace}", program, "--noprompt", "--verb", "0", pdf],
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    order, seen, blocks = [], set(), set()
    with open(trace, encoding="ascii", errors="replace") as f:
        for line in f:
            # " L 04a2b3c0,8", " S ...", " M ..." (instruction fetches start with "I").
            if line[:1] != " ":
                continue
            address = int(line[3:line.index(",", 3)], 16)
            if address >> 4 in blocks:
                continue
            blocks.add(address >> 4)
            i = bisect.bisect_right(starts, address) - 1
            if i >= 0 and address < table[i][1] and table[i][2] not in seen:
                seen.add(table[i][2])
                order.append(table[i][2])
    run.wait()
    os.unlink(trace)
    return order


def relocated_data(program, symbols):
    """The program's objects that hold an address the loader fills in at every start."""
    listing = subprocess.run(["readelf", "-r", "-W", program], check=True, capture_output=True,
                             text=True).stdout
    starts, table = symbols
    names = []
    for line in listing.splitlines():
        fields = line.split()
        if len(fields) < 3 or fields[2] not in ("R_X86_64_64", "R_X86_64_GLOB_DAT"):
            continue
        address = int(fields[0], 16)
        i = bisect.bisect_right(starts, address) - 1
        if i >= 0 and address < table[i][1]:
            names.append(table[i][2])
    return names


def most_shared_first(runs):
    """The names of all runs, those met in more runs first, then in order of first meeting."""
    count, first = {}, {}
    for run in runs:
        for name in dict.fromkeys(run):
            count[name] = count.get(name, 0) + 1
            first.setdefault(name, len(first))
    return sorted(first, key=lambda name: (-count[name], first[name]))


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    program = os.path.realpath(sys.argv[1])
    with tempfile.TemporaryDirectory() as work:
        pdfs = sys.argv[2:] or default_pdfs(work)
        code_runs = []
        for i, pdf in enumerate(pdfs):
            profile = os.path.join(work, f"callgrind.{i}")
            subprocess.run(["valgrind", "--tool=callgrind", "--demangle=no",
                            f"--callgrind-out-file={profile}", program, "--noprompt", "--verb",
                            "0", pdf], check=False, stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL, timeout=600)
            if not os.path.isfile(profile):
                sys.exit(f"gen_link_order: callgrind wrote no profile for {pdf}")
            code_runs.append(executed_functions(profile, program))
        symbols = data_symbols(program)
        data_runs = [accessed_data(program, pdf, symbols, work) for pdf in pdfs[:DATA_RUNS]]
        order = most_shared_first(code_runs)
        seen = set(order)
        for name in relocated_data(program, symbols) + most_shared_first(data_runs):
            if name not in seen:
                seen.add(name)
                order.append(name)
    with open(OUT, "w", encoding="utf-8") as f:
        f.write("".join(name + "\n" for name in order))
    print(f"{len(order)} names from {len(pdfs)} runs written to {os.path.relpath(OUT, ROOT)}")


if __name__ == "__main__":
    main()
