#!/usr/bin/env python3
"""Writes documents that the corpus does not hold, made from the system's own documentation,
for the folder and output benchmarks (bench/folder.sh, bench/output.sh).

  bench/make_documents.py FOLDER [--count N] [--jobs N]

FOLDER/mixed/    N documents (default 300): the PDFs installed under /usr/share/doc, the
                 HTML pages of /usr/share/doc and manual pages of every installed language
                 (CJK among them, with fonts that are not embedded), each converted to PDF
                 by `mutool convert`; mostly one to ten pages, a few of a hundred or more.
FOLDER/manuals/  five manuals of about 400 to 1,000 pages, each a run of manual pages of
                 one section joined into one document.

The choice is fixed by the installed files (sorted by name, then spread evenly), so that a
machine gives the same set each time. Needs mutool (mupdf-tools) and groff; files that fail
to convert are left out. Documents already written are kept.
"""
import argparse
import concurrent.futures
import functools
import gzip
import html
import os
import shutil
import subprocess
import sys
import tempfile

DOC = "/usr/share/doc"
MAN = "/usr/share/man"
# Sizes of the sources (compressed manual pages, HTML files): a manual page gives about 1.7
# pages a kilobyte, an HTML page about one. The mixed set takes short ones (at most some 30
# pages) and a few long manual pages (100 to 170 pages).
SHORT_MAN_PAGE = 20_000
SHORT_HTML_PAGE = 25_000
LONG_MAN_PAGE = (55_000, 100_000)
LONG_MAN_PAGES = 6
# Of the mixed set: the share of manual pages (the rest HTML pages and installed PDFs).
MAN_SHARE = 0.55
# The manuals: a section's pages are joined until the text has this many lines (about 40
# to a page).
MANUAL_LINES = [16_000, 22_000, 28_000, 34_000, 40_000]


def spread(items, want):
    """`want` of `items`, evenly spread over the list."""
    if want >= len(items):
        return list(items)
    return [items[i * len(items) // want] for i in range(want)]


def man_text(path):
    """The formatted text of a manual page, or None."""
    try:
        with open(path, "rb") as f:
            source = f.read()
        if path.endswith(".gz"):
            source = gzip.decompress(source)
        text = subprocess.run(["sh", "-c", "preconv | groff -mandoc -Tutf8 -P-cbou"],
                              input=source, capture_output=True, timeout=120).stdout
        return text.decode("utf-8", "replace") if text.strip() else None
    except (OSError, subprocess.SubprocessError, EOFError, gzip.BadGzipFile):
        return None


def text_html(texts):
    body = "".join("<pre>" + html.escape(t) + "</pre>" for t in texts)
    return '<html><head><meta charset="utf-8"></head><body>' + body + "</body></html>"


def convert(source_html, target, is_file=False):
    """Converts HTML (text, or a file's path) to the PDF `target`; False when it fails."""
    if os.path.exists(target):
        return True
    with tempfile.TemporaryDirectory() as work:
        if is_file:
            src = source_html
        else:
            src = os.path.join(work, "page.html")
            with open(src, "w", encoding="utf-8") as f:
                f.write(source_html)
        out = os.path.join(work, "out.pdf")
        try:
            done = subprocess.run(["mutool", "convert", "-o", out, src], capture_output=True,
                                  timeout=600)
        except subprocess.SubprocessError:
            return False
        if done.returncode != 0 or not os.path.exists(out) or os.path.getsize(out) == 0:
            return False
        shutil.move(out, target)
    return True


@functools.lru_cache(maxsize=None)
def man_pages():
    """Every manual page file, sorted, with its size."""
    pages = []
    for root, _, files in os.walk(MAN):
        for name in files:
            path = os.path.join(root, name)
            if os.path.isfile(path) and not os.path.islink(path):
                pages.append((path, os.path.getsize(path)))
    return sorted(pages)


def files_under(top, suffix):
    found = []
    for root, _, files in os.walk(top):
        for name in files:
            if name.lower().endswith(suffix):
                path = os.path.join(root, name)
                if os.path.isfile(path):
                    found.append(path)
    return sorted(found)


def safe_name(path, top):
    return os.path.relpath(path, top).replace("/", "_").replace(" ", "_")


def mixed_jobs(folder, count):
    """(kind, source, target) of the mixed set."""
    pdfs = files_under(DOC, ".pdf")
    htmls = [p for p in files_under(DOC, ".html") if os.path.getsize(p) <= SHORT_HTML_PAGE]
    pages = man_pages()
    low, high = LONG_MAN_PAGE
    long_pages = spread([p for p in pages if low <= p[1] <= high], LONG_MAN_PAGES)
    short_pages = [p for p in pages if p[1] <= SHORT_MAN_PAGE]
    # A few more than asked for: some sources do not convert.
    want = count + count // 10
    want_man = int(want * MAN_SHARE) - len(long_pages)
    want_html = want - len(pdfs) - len(long_pages) - want_man
    jobs = [("pdf", p, os.path.join(folder, "doc_" + safe_name(p, DOC))) for p in pdfs]
    for path, _ in long_pages + spread(short_pages, want_man):
        jobs.append(("man", path, os.path.join(folder, "man_" + safe_name(path, MAN) + ".pdf")))
    for path in spread(htmls, want_html):
        jobs.append(("html", path, os.path.join(folder, "html_" + safe_name(path, DOC) + ".pdf")))
    return jobs


def run_job(job):
    kind, source, target = job
    if kind == "pdf":
        if not os.path.exists(target):
            shutil.copyfile(source, target)
        return True
    if kind == "html":
        return convert(source, target, is_file=True)
    text = man_text(source)
    return text is not None and convert(text_html([text]), target)


def manual_jobs(folder):
    """(target, [man page paths]) of the manuals: English pages of sections 1, 3, 8, 5 and
    7 in that order of preference, joined until each has its length."""
    jobs = []
    by_section = {}
    for path, _ in man_pages():
        parts = os.path.relpath(path, MAN).split(os.sep)
        if len(parts) == 2 and parts[0].startswith("man"):
            by_section.setdefault(parts[0][3:], []).append(path)
    sections = [s for s in ["1", "3", "8", "5", "7"] if s in by_section]
    for i, lines in enumerate(MANUAL_LINES):
        if not sections:
            break
        section = sections[i % len(sections)]
        jobs.append((os.path.join(folder, f"manual-{i + 1}-section-{section}.pdf"),
                     by_section[section], lines, i))
    return jobs


def run_manual(job):
    target, candidates, lines, offset = job
    if os.path.exists(target):
        return True
    texts, total = [], 0
    # Each manual starts elsewhere in its section, so that two of one section differ.
    start = offset * len(candidates) // len(MANUAL_LINES)
    for path in candidates[start:] + candidates[:start]:
        text = man_text(path)
        if text is None:
            continue
        texts.append(text)
        total += text.count("\n")
        if total >= lines:
            break
    return convert(text_html(texts), target)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("folder")
    parser.add_argument("--count", type=int, default=300)
    parser.add_argument("--jobs", type=int, default=os.cpu_count() or 4)
    args = parser.parse_args()
    if not shutil.which("mutool") or not shutil.which("groff"):
        sys.exit("make_documents: needs mutool and groff")
    mixed = os.path.join(args.folder, "mixed")
    manuals = os.path.join(args.folder, "manuals")
    os.makedirs(mixed, exist_ok=True)
    os.makedirs(manuals, exist_ok=True)
    with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
        jobs = mixed_jobs(mixed, args.count)
        done = list(pool.map(run_job, jobs))
        made_manuals = sum(pool.map(run_manual, manual_jobs(manuals)))
    # The first COUNT that converted, in the order of the list; nothing else stays.
    kept = set([job[2] for job, ok in zip(jobs, done) if ok][:args.count])
    for name in os.listdir(mixed):
        if os.path.join(mixed, name) not in kept:
            os.remove(os.path.join(mixed, name))
    made = len(kept)
    print(f"make_documents: {made} mixed documents in {mixed}, {made_manuals} manuals in "
          f"{manuals}")


if __name__ == "__main__":
    main()
