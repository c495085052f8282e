#!/usr/bin/env python3
"""Checks the include graph of src/ against the library's layers.

Each folder of src/ is one layer and may include only the layers below it:

  Common        nothing of ours (the runtime every layer stands on)
  Platform      Common (our stand-ins for services of the operating system)
  Codecs        Common (the image codec kits: JPEG 2000, JBIG2, the MQ coder)
  Filters       Common, Platform, Codecs
  Image         Common, Filters
  SDF           Common, Platform, Codecs, Filters, Image
  FontSupport   Common, Platform
  PDF           everything above
  Apps          everything

Inside SDF and PDF each sub-folder is a room with a rank, and a file may include only rooms
of lower rank and its own room (SUBLAYERS below). The files at the top of such a layer belong
to the room TOP_FILES names for them, by file name, and every name there must be a file. A
header and its sources at the top of a layer share a room, except the pairs SPLIT_PAIRS
lists: there lower rooms use the interface while the implementation needs higher ones.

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
    "Codecs": {"Common"},
    "Filters": {"Common", "Platform", "Codecs"},
    "Image": {"Common", "Filters"},
    "SDF": {"Common", "Platform", "Codecs", "Filters", "Image"},
    "FontSupport": {"Common", "Platform"},
    "PDF": {"Common", "Platform", "Codecs", "Filters", "Image", "SDF", "FontSupport"},
    "Apps": {"Common", "Platform", "Codecs", "Filters", "Image", "SDF", "FontSupport", "PDF"},
}

# Rooms inside a layer, lowest first; rooms of one rank may not include each other. "base"
# holds the layer's own small shared files, "document" the document and its life cycle.
SUBLAYERS = {
    "SDF": [["base"], ["Objects"], ["Read", "Security"], ["Write"], ["document"]],
    "PDF": [["base", "BitmapCache"], ["Function"], ["Color"], ["Image", "Shading"],
            ["Font", "OptionalContent"], ["Content"], ["Text"], ["Forms"], ["Annots"],
            ["document"]],
}

# Rooms that work on the document itself and so may reach its room's headers although it
# ranks above them: the document is the hub the readers, the security handlers and the
# writers hang from. The object model sees only the document's interface (DocBase.h).
HUB_USERS = {"SDF": {"document": {"Read", "Security", "Write"}}}

# The room of each file at the top of a layer; any other top file is in "document".
TOP_FILES = {
    "SDF": {
        "base": ["IssueCodes.h", "IssueRecorder.h", "DocAttachment.h", "DocBase.h",
                 "CacheInvalidator.h", "SDFDoc.h",
                 "SharedResource.h", "SharedResourcePtr.h", "CacheIdentifier.h", "TempFile.h",
                 "TempFile.cpp", "ProcessIdentity.h", "ProcessIdentity.cpp"],
        "Objects": ["IssueRecorder.cpp", "CacheInvalidator.cpp"],
    },
    "PDF": {
        "base": ["Point.h", "Rect.h", "Rect.cpp", "ColorValue.h", "ColorValue.cpp",
                 "SharedHandle.h", "NestingGuard.h",
                 "LibrarySettings.h", "LibrarySettings.cpp", "Resource.h", "ResourceData.h",
                 "Page.h",
                 "StructElement.h", "StructElement.cpp", "Quillo.h", "DocDefaults.h",
                 "DocDefaults.cpp"],
        "Function": ["Function.h", "Function.cpp"],
        "Color": ["ColorSpace.h", "ColorSpace.cpp"],
        "Shading": ["Shading.h", "Shading.cpp"],
        "Font": ["Font.h", "Font.cpp", "Font_Create.cpp", "Resource.cpp"],
        "Content": ["Element.h", "Element.cpp", "ElementBuilder.h", "ElementBuilder.cpp",
                    "ElementReader.h", "ElementReader.cpp", "ElementWalk.h", "ElementWriter.h",
                    "ElementWriter.cpp"],
        "Text": ["TextExtractor.h", "TextExtractor.cpp", "TextExtractor_XML.cpp"],
        "Forms": ["Field.h", "Field.cpp", "Annot.h"],
        "Annots": ["Annot.cpp", "Annot_Create.cpp"],
    },
}

# Top-of-layer pairs (X.h with X.cpp and X_Part.cpp) whose header ranks below its sources.
SPLIT_PAIRS = {
    # The document's interfaces (DocBase, SDFDoc), its caches and its shared resources are
    # seen from every room; their code works on the document itself. The issue recorder
    # and the cache invalidator are used by the object model and implemented over it.
    "SDF": {"CacheIdentifier", "CacheInvalidator", "DocBase", "IssueRecorder", "SDFDoc",
            "SharedResource", "SharedResourcePtr"},
    "PDF": {
        # Fields are annotations; making an annotation of each kind needs the Annots room.
        "Annot",
        # Every room reads pages; a page's number comes from the document's page cache.
        "Page",
        # Colour spaces and fonts reach the built-in resources, which are loaded as fonts
        # and colour spaces.
        "Resource",
        # Every room may ask whether the library is started; starting it starts them all.
        "Quillo",
    },
}

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')


def layer_of(relative_path):
    return relative_path.split("/", 1)[0]


def room_of(relative_path):
    """(room, rank) inside a layer with rooms, or None for a layer without them."""
    parts = relative_path.split("/")
    rooms = SUBLAYERS.get(parts[0])
    if rooms is None or len(parts) < 2:
        return None
    if len(parts) > 2:
        room = parts[1]
    else:
        room = "document"
        for name, files in TOP_FILES.get(parts[0], {}).items():
            if parts[1] in files:
                room = name
    for rank, names in enumerate(rooms):
        if room in names:
            return room, rank
    return room, None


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


def stale_names(src):
    """Faults for names in TOP_FILES and SPLIT_PAIRS that match no file."""
    faults = []
    for layer, rooms in TOP_FILES.items():
        for room, files in rooms.items():
            for name in files:
                if not os.path.isfile(os.path.join(src, layer, name)):
                    faults.append("tools/check_layering.py: TOP_FILES puts %s/%s in room %s, "
                                  "but there is no such file" % (layer, name, room))
    for layer, stems in SPLIT_PAIRS.items():
        for stem in sorted(stems):
            if not os.path.isfile(os.path.join(src, layer, stem + ".h")):
                faults.append("tools/check_layering.py: SPLIT_PAIRS names %s/%s.h, but there "
                              "is no such file" % (layer, stem))
    return faults


def split_pair(relative, header):
    """A fault when a top-of-layer source and its header sit in different rooms unlisted."""
    here, there = room_of(relative), room_of(header)
    if not here or not there or here[0] == there[0] or relative.count("/") != 1:
        return None
    layer = layer_of(relative)
    if header[len(layer) + 1 : -len(".h")] in SPLIT_PAIRS.get(layer, ()):
        return None
    return ("%s: room %s, but its header %s is in room %s (tools/check_layering.py: "
            "TOP_FILES, SPLIT_PAIRS)" % (relative, here[0], header, there[0]))


def check(src):
    faults = stale_names(src)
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
                if target_layer == layer:
                    here, there = room_of(relative), room_of(target)
                    if here and there and here[0] != there[0]:
                        if here[1] is None or there[1] is None:
                            faults.append("%s:%d: room %s or %s has no rank in "
                                          "tools/check_layering.py"
                                          % (relative, number, here[0], there[0]))
                        elif there[1] >= here[1] and here[0] not in HUB_USERS.get(
                                layer, {}).get(there[0], ()):
                            faults.append("%s:%d: %s includes %s: room %s may not reach %s"
                                          % (relative, number, layer, target, here[0],
                                             there[0]))
                    continue
                if target_layer not in ALLOWED:
                    continue
                if target_layer not in ALLOWED[layer]:
                    faults.append("%s:%d: %s includes %s: %s may not reach %s"
                                  % (relative, number, layer, target, layer, target_layer))
            if name.endswith(".cpp"):
                header = own_header(relative, src)
                if header and (first_include is None or first_include[1] != header):
                    faults.append("%s: its own header %s must be its first include"
                                  % (relative, header))
                if header and split_pair(relative, header):
                    faults.append(split_pair(relative, header))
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
