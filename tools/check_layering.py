#!/usr/bin/env python3
"""Checks the include graph of src/ against the library's layers.

Each folder of src/ is one layer and may include only the layers below it:

  Common        nothing of ours (the runtime every layer stands on)
  Platform      Common (our stand-ins for services of the operating system)
  Filters       Common, Platform
  Image         Common, Filters
  SDF           Common, Platform, Filters, Image
  FontSupport   Common, Platform
  PDF           everything above except Apps
  Apps          everything

A lower layer that needs to reach up gets a hook that the upper layer installs at start-up,
or a forward declaration. The script also checks that every .cpp includes its own header
first (X.cpp and X_Part.cpp include X.h): that keeps each such header compiling on its own,
and the build compiles the headers without a .cpp alone.

Usage: tools/check_layering.py SRC_DIR   (prints each fault with its file and line; exit 1)
"""

import os
import re
import sys

ALLOWED = {
    "Common": set(),
    "Platform": {"Common"},
    "Filters": {"Common", "Platform"},
    "Image": {"Common", "Filters"},
    "SDF": {"Common", "Platform", "Filters", "Image"},
    "FontSupport": {"Common", "Platform"},
    "PDF": {"Common", "Platform", "Filters", "Image", "SDF", "FontSupport"},
    "Apps": {"Common", "Platform", "Filters", "Image", "SDF", "FontSupport", "PDF"},
}

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')


def layer_of(relative_path):
    return relative_path.split("/", 1)[0]


def includes_of(path):
    with open(path, encoding="utf-8", errors="replace") as f:
        for number, line in enumerate(f, 1):
            m = INCLUDE.match(line)
            if m:
                yield number, m.group(1), m.group(2)


def own_header(relative_cpp, src):
    """The header a .cpp implements: X.h for X.cpp and for X_Part.cpp; None without one."""
    stem = relative_cpp[: -len(".cpp")]
    candidates = [stem + ".h"]
    base = os.path.basename(stem)
    if "_" in base:
        candidates.append(os.path.join(os.path.dirname(stem), base.split("_", 1)[0] + ".h"))
    for candidate in candidates:
        if os.path.isfile(os.path.join(src, candidate)):
            return candidate
    return None


def check(src):
    faults = []
    for root, _dirs, files in os.walk(src):
        for name in sorted(files):
            if not name.endswith((".h", ".cpp", ".c")):
                continue
            path = os.path.join(root, name)
            relative = os.path.relpath(path, src).replace(os.sep, "/")
            layer = layer_of(relative)
            if layer not in ALLOWED:
                faults.append("%s: folder %s has no layer in tools/check_layering.py"
                              % (relative, layer))
                continue
            first_project_include = None
            first_include = None
            for number, kind, target in includes_of(path):
                if first_include is None:
                    first_include = (number, target)
                if kind != '"':
                    continue
                if first_project_include is None:
                    first_project_include = target
                target_layer = layer_of(target)
                if target_layer == layer or target_layer not in ALLOWED:
                    continue
                if target_layer not in ALLOWED[layer]:
                    faults.append("%s:%d: %s includes %s: %s may not reach %s"
                                  % (relative, number, layer, target, layer, target_layer))
            if name.endswith(".cpp"):
                header = own_header(relative, src)
                if header and (first_include is None or first_include[1] != header):
                    faults.append("%s: its own header %s must be its first include"
                                  % (relative, header))
    return faults


def main():
    if len(sys.argv) != 2:
        print(__doc__.strip().splitlines()[-1], file=sys.stderr)
        return 2
    faults = check(sys.argv[1])
    for fault in faults:
        print(fault)
    print("%d layering faults" % len(faults))
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
