#!/usr/bin/env python3
"""Reruns every generator of committed tables into a scratch folder and compares the bytes
with the committed files, so that a hand edit of a table, or a generator that no longer
writes what is committed, fails. Exits 77 (skipped) when an input package is missing."""
import filecmp, os, shutil, subprocess, sys, tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
TOOLS = os.path.join(ROOT, "tools")

# (generator and arguments with {out} for the scratch folder, committed file -> scratch file,
#  inputs that must exist)
GENERATORS = [
    (["gen_font_data.py", "{out}"],
     {"src/PDF/Font/" + n: n for n in ("GlyphListData.cpp", "EncodingData.cpp",
                                        "StandardFontWidthData.cpp", "PrivateUseRemapData.cpp")},
     ["/usr/share/fonts/type1/urw-base35"]),
    (["gen_name_table.py", "{out}"],
     {"src/SDF/Objects/NameTableData.cpp": "SDF/Objects/NameTableData.cpp",
      "src/SDF/Objects/PredefinedNames.h": "SDF/Objects/PredefinedNames.h"},
     ["/usr/bin/gperf"]),
    (["gen_lowercase_data.py", ">{out}/LowerCaseData.cpp"],
     {"src/Common/LowerCaseData.cpp": "LowerCaseData.cpp"},
     ["/usr/share/unicode"]),
    (["gen_combining_data.py", ">{out}/CombiningMarkData.cpp"],
     {"src/Common/CombiningMarkData.cpp": "CombiningMarkData.cpp"},
     ["/usr/share/unicode"]),
]


def main():
    failures, skipped = [], []
    for argv, files, inputs in GENERATORS:
        missing = [i for i in inputs if not os.path.exists(i)]
        if missing:
            skipped.append("%s (missing %s)" % (argv[0], ", ".join(missing)))
            continue
        with tempfile.TemporaryDirectory() as out:
            for sub in {os.path.dirname(v) for v in files.values()}:
                os.makedirs(os.path.join(out, sub), exist_ok=True)
            cmd = [sys.executable, os.path.join(TOOLS, argv[0])]
            stdout_path = None
            for a in argv[1:]:
                if a.startswith(">"):
                    stdout_path = a[1:].format(out=out)
                else:
                    cmd.append(a.format(out=out))
            with open(stdout_path, "w") if stdout_path else open(os.devnull, "w") as sink:
                subprocess.run(cmd, check=True, stdout=sink, cwd=ROOT)
            for committed, produced in files.items():
                if not filecmp.cmp(os.path.join(ROOT, committed), os.path.join(out, produced),
                                   shallow=False):
                    failures.append("%s differs from what %s writes" % (committed, argv[0]))
    for s in skipped:
        print("skipped:", s)
    for f in failures:
        print("FAIL:", f)
    if failures:
        return 1
    if skipped and len(skipped) == len(GENERATORS):
        return 77
    print("every generated table matches its generator")
    return 0


if __name__ == "__main__":
    sys.exit(main())
