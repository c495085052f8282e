#!/usr/bin/env python3
"""Builds the library's built-in resource document and the identity CMap block.

The resource document is a PDF-syntax file under the header "%RES-1.0" whose trailer maps
the 14 standard font names (/F) to Type 1 font dictionaries and 121 predefined CMap names
(/C) to CMap streams. Every stream is stored with the library's "_plxLZMA" filter: five
property bytes (0x5D, then the dictionary size 16 MiB as 32-bit little-endian) followed by
a raw LZMA stream.

Sources (Debian 12 packages):
  fonts-urw-base35  Type 1 programs (.t1, turned into PFB segments) and their AFM metrics
  poppler-data      the CMap resources, each stored whole

Outputs, in the given folder:
  ResourceDoc.bin   the resource document
  CMapTables.bin    every predefined CMap read ahead into the tables the library looks
                    codes up in, so that a process takes them without parsing a program
  ResourceData.cpp  the two files' bytes (included by the assembler) and the identity CMap

The tables are little-endian 32-bit words: "PLXC", the CMap count, then per CMap its name,
its parent (the name its `usecmap` gives; empty for none), each as a byte count and the
bytes padded to a word, a flag word (1: vertical writing), the count of value units, the
interval counts of the single codes and then of the ranges of 1 to 4 bytes, the single
codes (code, unit offset, unit count), the ranges (low, high, start, unit offset, unit
count) and the units. They are what the library's CMap reader makes of the same program:
the library's tests compare the two for every CMap.

Usage: tools/gen_resource_doc.py OUTPUT_FOLDER
       tools/gen_resource_doc.py --inputs      (the input files, one a line, for the build)
"""
import bisect
import concurrent.futures
import hashlib
import lzma
import os
import re
import struct
import sys
import zlib

URW = "/usr/share/fonts/type1/urw-base35"
CMAP_ROOT = "/usr/share/poppler/cMap"
GENERATOR = "tools/gen_resource_doc.py"

# Standard name, URW file stem, family flags (fixed pitch, serif).
STANDARD_FONTS = [
    ("Courier", "NimbusMonoPS-Regular", True, True),
    ("Courier-Bold", "NimbusMonoPS-Bold", True, True),
    ("Courier-BoldOblique", "NimbusMonoPS-BoldItalic", True, True),
    ("Courier-Oblique", "NimbusMonoPS-Italic", True, True),
    ("Helvetica", "NimbusSans-Regular", False, False),
    ("Helvetica-Bold", "NimbusSans-Bold", False, False),
    ("Helvetica-BoldOblique", "NimbusSans-BoldItalic", False, False),
    ("Helvetica-Oblique", "NimbusSans-Italic", False, False),
    ("Symbol", "StandardSymbolsPS", False, False),
    ("Times-Bold", "NimbusRoman-Bold", False, True),
    ("Times-BoldItalic", "NimbusRoman-BoldItalic", False, True),
    ("Times-Italic", "NimbusRoman-Italic", False, True),
    ("Times-Roman", "NimbusRoman-Regular", False, True),
    ("ZapfDingbats", "D050000L", False, False),
]
SYMBOLIC_FONTS = {"Symbol", "ZapfDingbats"}

CMAP_NAMES = """
83pv-RKSJ-H 90ms-RKSJ-H 90ms-RKSJ-UCS2 90ms-RKSJ-V 90msp-RKSJ-H 90msp-RKSJ-V 90pv-RKSJ-H
90pv-RKSJ-UCS2 90pv-RKSJ-UCS2C Add-RKSJ-H Add-RKSJ-V Adobe-CNS1-B5pc Adobe-CNS1-ETen-B5
Adobe-CNS1-H-CID Adobe-CNS1-H-Host Adobe-CNS1-H-Mac Adobe-CNS1-UCS2 Adobe-GB1-GBK-EUC
Adobe-GB1-GBpc-EUC Adobe-GB1-H-CID Adobe-GB1-H-Host Adobe-GB1-H-Mac Adobe-GB1-UCS2
Adobe-Japan1-90ms-RKSJ Adobe-Japan1-90pv-RKSJ Adobe-Japan1-H-CID Adobe-Japan1-H-Host
Adobe-Japan1-H-Mac Adobe-Japan1-PS-H Adobe-Japan1-PS-V Adobe-Japan1-UCS2 Adobe-Korea1-H-CID
Adobe-Korea1-H-Host Adobe-Korea1-H-Mac Adobe-Korea1-KSCms-UHC Adobe-Korea1-KSCpc-EUC
Adobe-Korea1-UCS2 B5pc-H B5pc-UCS2 B5pc-UCS2C B5pc-V CNS-EUC-H CNS-EUC-V ETHK-B5-H ETHK-B5-V
ETen-B5-H ETen-B5-UCS2 ETen-B5-V ETenms-B5-H ETenms-B5-V EUC-H EUC-V Ext-RKSJ-H Ext-RKSJ-V
GB-EUC-H GB-EUC-V GBK-EUC-H GBK-EUC-UCS2 GBK-EUC-V GBK2K-H GBK2K-V GBKp-EUC-H GBKp-EUC-V
GBT-EUC-H GBT-EUC-V GBpc-EUC-H GBpc-EUC-UCS2 GBpc-EUC-UCS2C GBpc-EUC-V H HKdla-B5-H HKdla-B5-V
HKdlb-B5-H HKdlb-B5-V HKgccs-B5-H HKgccs-B5-V HKm314-B5-H HKm314-B5-V HKm471-B5-H HKm471-B5-V
HKscs-B5-H HKscs-B5-V Identity-H Identity-V KSC-EUC-H KSC-EUC-V KSCms-UHC-H KSCms-UHC-HW-H
KSCms-UHC-HW-V KSCms-UHC-UCS2 KSCms-UHC-V KSCpc-EUC-H KSCpc-EUC-UCS2 KSCpc-EUC-UCS2C
UCS2-90ms-RKSJ UCS2-90pv-RKSJ UCS2-B5pc UCS2-ETen-B5 UCS2-GBK-EUC UCS2-GBpc-EUC UCS2-KSCms-UHC
UCS2-KSCpc-EUC UniCNS-UCS2-H UniCNS-UCS2-V UniCNS-UTF16-H UniCNS-UTF16-V UniGB-UCS2-H
UniGB-UCS2-V UniGB-UTF16-H UniGB-UTF16-V UniJIS-UCS2-H UniJIS-UCS2-HW-H UniJIS-UCS2-HW-V
UniJIS-UCS2-V UniJIS-UTF16-H UniJIS-UTF16-V UniKS-UCS2-H UniKS-UCS2-V UniKS-UTF16-H
UniKS-UTF16-V V
""".split()

# The CMap folders of poppler-data, searched in this order.
CMAP_COLLECTIONS = ["", "Adobe-CNS1", "Adobe-GB1", "Adobe-Japan1", "Adobe-Korea1"]

LZMA_PROPERTIES = 0x5D  # lc 3, lp 0, pb 2
LZMA_DICTIONARY = 1 << 24

# The one-byte identity CMap that fonts copy into documents (Flate-compressed below).
IDENTITY_CMAP = "\r\n".join([
    "%!PS-Adobe-3.0 Resource-CMap",
    "%%DocumentNeededResources: ProcSet (CIDInit)",
    "%%IncludeResource: ProcSet (CIDInit)",
    "%%BeginResource: CMap (Identity)",
    "%%Title: (Identity-H Kelvora Identity 0)",
    "%%Version: 1.0",
    "%%EndComments",
    "",
    "/CIDInit /ProcSet findresource begin",
    "",
    "12 dict begin",
    "",
    "begincmap",
    "",
    "/CIDSystemInfo 3 dict dup begin",
    "  /Registry (Kelvora) def",
    "  /Ordering (Identity) def",
    "  /Supplement 0 def",
    "end def",
    "",
    "/CMapName /Identity def",
    "/CMapVersion 1.0 def",
    "/CMapType 1 def",
    "",
    "/XUID [1 10 25404 9999] def",
    "",
    "/WMode 0 def",
    "",
    "1 begincodespacerange",
    "  <00> <FF>",
    "endcodespacerange",
    "",
    "1 begincidrange",
    "<00> <ff> 0",
    "endcidrange",
    "",
    "endcmap",
    "CMapName currentdict /CMap defineresource pop",
    "end",
    "end",
    "",
    "%%EndResource",
    "%%EOF",
    "",
]).encode("ascii")


def fail(message):
    sys.exit(f"{GENERATOR}: {message}")


# ----------------------------------------------------------------------------- sources

def cmap_path(name):
    for collection in CMAP_COLLECTIONS:
        path = os.path.join(CMAP_ROOT, collection, name)
        if os.path.isfile(path):
            return path
    fail(f"CMap {name} not found under {CMAP_ROOT} (install poppler-data)")


def font_paths(stem):
    return os.path.join(URW, stem + ".t1"), os.path.join(URW, stem + ".afm")


def input_files():
    files = []
    for _, stem, _, _ in STANDARD_FONTS:
        files.extend(font_paths(stem))
    files.extend(cmap_path(name) for name in CMAP_NAMES)
    return files


def read_afm(path):
    """Header values and the (code, width, bbox) of every encoded character."""
    header, chars, names = {}, [], {}
    in_metrics = False
    with open(path, encoding="latin-1") as f:
        for line in f:
            line = line.strip()
            if line.startswith("StartCharMetrics"):
                in_metrics = True
            elif line.startswith("EndCharMetrics"):
                in_metrics = False
            elif in_metrics:
                fields = {}
                for part in line.split(";"):
                    words = part.split()
                    if words:
                        fields[words[0]] = words[1:]
                code, width = int(fields["C"][0]), int(float(fields["WX"][0]))
                bbox = [int(v) for v in fields["B"]]
                names[fields["N"][0]] = bbox
                chars.append((code, width, bbox))
            elif " " in line:
                key, value = line.split(" ", 1)
                header[key] = value
    return header, chars, names


def pfb_segments(path):
    """The Type 1 program of a .t1 file as PFB: clear text, encrypted part, trailer."""
    with open(path, "rb") as f:
        data = f.read()
    start = data.find(b"eexec")
    if start < 0:
        fail(f"{path}: no eexec section")
    clear_end = start + len(b"eexec")
    while data[clear_end:clear_end + 1] in (b"\r", b"\n"):
        clear_end += 1
    # The trailer is 512 zeros, spread over lines, then cleartomark.
    mark = data.rfind(b"cleartomark")
    if mark < 0:
        fail(f"{path}: no cleartomark")
    zeros, pos = 0, mark
    while zeros < 512 and pos > clear_end:
        pos -= 1
        byte = data[pos:pos + 1]
        if byte == b"0":
            zeros += 1
        elif byte not in (b"\r", b"\n", b" ", b"\t"):
            fail(f"{path}: trailer of zeros not found")
    if zeros != 512:
        fail(f"{path}: trailer of zeros not found")
    clear, binary, trailer = data[:clear_end], data[clear_end:pos], data[pos:]

    def segment(kind, body):
        return bytes([0x80, kind]) + len(body).to_bytes(4, "little") + body

    pfb = segment(1, clear) + segment(2, binary) + segment(1, trailer) + bytes([0x80, 3])
    return pfb, len(clear), len(binary)


# ----------------------------------------------------------------------------- CMap tables

CMAP_TOKEN = re.compile(
    rb"(?P<ws>[\x00\t\n\x0c\r ]+)|(?P<comment>%[^\r\n]*)|(?P<dict_open><<)|(?P<dict_close>>>)"
    rb"|(?P<hex><[0-9A-Fa-f\x00\t\n\x0c\r ]*>)|(?P<lit>\()|(?P<arr_open>\[)|(?P<arr_close>\])"
    rb"|(?P<name>/[^\x00\t\n\x0c\r ()<>\[\]{}/%]*)"
    rb"|(?P<word>[^\x00\t\n\x0c\r ()<>\[\]{}/%]+)")
NUMBER = re.compile(rb"[+-]?(\d+\.?\d*|\.\d+)$")


def literal_string(data, pos):
    """The end of the literal string whose "(" is at `pos` - 1 (its bytes are not needed)."""
    depth = 1
    while pos < len(data):
        c = data[pos:pos + 1]
        if c == b"\\":
            pos += 2
            continue
        if c == b"(":
            depth += 1
        elif c == b")":
            depth -= 1
            if depth == 0:
                return pos + 1
        pos += 1
    fail("unterminated string in a CMap")


def cmap_tokens(data):
    """(kind, value) for each object and keyword; arrays and dictionaries nest."""
    stack = [[]]
    pos = 0
    while pos < len(data):
        m = CMAP_TOKEN.match(data, pos)
        if not m:
            fail(f"CMap token not understood at {pos}")
        pos = m.end()
        kind, text = m.lastgroup, m.group(0)
        if kind in ("ws", "comment"):
            continue
        if kind == "lit":
            pos = literal_string(data, pos)
            item = ("str", b"")
        elif kind == "hex":
            digits = re.sub(rb"[^0-9A-Fa-f]", b"", text[1:-1])
            if len(digits) % 2:
                digits += b"0"
            item = ("str", bytes.fromhex(digits.decode("ascii")))
        elif kind == "name":
            item = ("name", text[1:].decode("latin-1"))
        elif kind in ("arr_open", "dict_open"):
            stack.append([])
            continue
        elif kind in ("arr_close", "dict_close"):
            items = stack.pop()
            item = ("arr" if kind == "arr_close" else "dict", items)
        elif NUMBER.match(text):
            item = ("num", float(text))
        elif text in (b"true", b"false", b"null"):
            item = ("other", text)
        else:
            item = ("kw", text.decode("latin-1"))
        if len(stack) > 1:
            stack[-1].append(item)
        else:
            yield item


class IntervalTable:
    """The library's interval table: the interval entered first wins where they overlap."""

    def __init__(self):
        self.intervals = []

    def add(self, low, high, value):
        if low <= high:
            self.intervals.append((low, high, value))

    def finish(self):
        ordered = sorted(self.intervals, key=lambda i: i[0])
        if any(ordered[i][0] <= ordered[i - 1][1] for i in range(1, len(ordered))):
            ordered = self.disjoint()
        self.intervals = ordered

    def disjoint(self):
        gap_lows, gap_highs = [0], {0: 0xFFFFFFFF}
        out = []
        for low, high, value in self.intervals:
            i = bisect.bisect_right(gap_lows, low)
            if i > 0 and gap_highs[gap_lows[i - 1]] >= low:
                i -= 1
            while i < len(gap_lows) and gap_lows[i] <= high:
                gap_low = gap_lows[i]
                gap_high = gap_highs.pop(gap_low)
                del gap_lows[i]
                piece_low, piece_high = max(gap_low, low), min(gap_high, high)
                out.append((piece_low, piece_high, value))
                if gap_low < piece_low:
                    gap_highs[gap_low] = piece_low - 1
                    gap_lows.insert(i, gap_low)
                    i += 1
                if piece_high < gap_high:
                    gap_highs[piece_high + 1] = gap_high
                    gap_lows.insert(i, piece_high + 1)
                    break
        return sorted(out, key=lambda i: i[0])


def code_value(data):
    value = 0
    for b in data[:4]:
        value = (value << 8) | b
    return value


def destination_units(obj):
    if obj[0] != "str":
        fail("CMap destination is not a string")
    data = obj[1]
    return [(data[b] << 8) | data[b + 1] if b + 1 < len(data) else data[b]
            for b in range(0, len(data), 2)]


SECTIONS = {"begincidchar": "endcidchar", "begincidrange": "endcidrange",
            "beginbfchar": "endbfchar", "beginbfrange": "endbfrange"}


def compile_cmap(data):
    """(parent, vertical, singles, ranges, units) as the library's CMap reader makes them."""
    singles = [IntervalTable() for _ in range(4)]
    ranges = [IntervalTable() for _ in range(4)]
    units = []
    parent, vertical = "", False

    def store(values):
        offset = len(units)
        units.extend(values)
        return offset

    def add_single(length, code, values):
        singles[length - 1].add(code, code, (code, store(values), len(values)))

    def add_range(length, low, high, values):
        if low > high:
            return
        if low == high:
            add_single(length, low, values)
            return
        ranges[length - 1].add(low, high, (low, store(values), len(values)))

    operands = []
    section = None
    for kind, value in cmap_tokens(data):
        if kind != "kw":
            operands.append((kind, value))
            continue
        if section:
            if value != SECTIONS[section]:
                fail(f"{SECTIONS[section]} expected")
            pairs = section in ("begincidchar", "beginbfchar")
            step = 2 if pairs else 3
            for i in range(0, len(operands) - step + 1, step):
                source = operands[i][1]
                if operands[i][0] != "str" or not 1 <= len(source) <= 4:
                    fail("invalid code size")
                length, low = len(source), code_value(source)
                if section == "begincidchar":
                    add_single(length, low, [int(operands[i + 1][1])])
                elif section == "beginbfchar":
                    add_single(length, low, destination_units(operands[i + 1]))
                else:
                    high = code_value(operands[i + 1][1])
                    dest = operands[i + 2]
                    if section == "begincidrange":
                        add_range(length, low, high, [int(dest[1])])
                    elif dest[0] == "arr":
                        if (high - low + 1) & 0xFFFFFFFF != len(dest[1]):
                            fail("the array size does not match beginbfrange")
                        if low <= high:
                            for k, item in enumerate(dest[1]):
                                add_single(length, low + k, destination_units(item))
                    else:
                        add_range(length, low, high, destination_units(dest))
            section = None
        elif value == "endcmap":
            break
        elif value in SECTIONS:
            if not operands or operands[-1][0] != "num":
                fail(f"{value} without a count")
            section = value
        elif value == "usecmap":
            if len(operands) != 1 or operands[0][0] != "name":
                fail("usecmap operand")
            parent = operands[0][1]
        elif value == "def":
            if (len(operands) == 2 and operands[0] == ("name", "WMode") and
                    operands[1][0] == "num" and operands[1][1] == 1):
                vertical = True
        operands = []
    for table in singles + ranges:
        table.finish()
    return parent, vertical, singles, ranges, units


def padded(text):
    data = text.encode("latin-1")
    return struct.pack("<I", len(data)) + data + b"\0" * (-len(data) % 4)


def cmap_record(name, data):
    parent, vertical, singles, ranges, units = compile_cmap(data)
    tables = singles + ranges
    out = bytearray(padded(name) + padded(parent))
    out += struct.pack("<II", 1 if vertical else 0, len(units))
    out += struct.pack("<8I", *(len(t.intervals) for t in tables))
    for table in singles:
        for low, _, (_, offset, count) in table.intervals:
            out += struct.pack("<3I", low, offset, count)
    for table in ranges:
        for low, high, (start, offset, count) in table.intervals:
            out += struct.pack("<5I", low, high, start, offset, count)
    out += struct.pack(f"<{len(units)}I", *(u & 0xFFFFFFFF for u in units))
    return bytes(out)


def start_cmap_tables(processes):
    """The records of every CMap, compiled by `processes` meanwhile (an iterator)."""
    programs = []
    for name in CMAP_NAMES:
        with open(cmap_path(name), "rb") as f:
            programs.append(f.read())
    return processes.map(cmap_record, CMAP_NAMES, programs)


# ----------------------------------------------------------------------------- writing

def number(value):
    value = float(value)
    return str(int(value)) if value == int(value) else f"{value:g}"


def lzma_stream(data):
    # The header announces the full dictionary; the encoder needs no more than the data's
    # own size, and a full-size one for every small CMap would cost seconds of set-up.
    window = 1 << 12
    while window < min(len(data), LZMA_DICTIONARY):
        window <<= 1
    filters = [{"id": lzma.FILTER_LZMA1, "preset": 6, "dict_size": window,
                "lc": 3, "lp": 0, "pb": 2}]
    header = bytes([LZMA_PROPERTIES]) + LZMA_DICTIONARY.to_bytes(4, "little")
    return header + lzma.compress(data, format=lzma.FORMAT_RAW, filters=filters)


def font_objects(pdf_name, stem, fixed, serif):
    """The font dictionary, the descriptor (without /FontFile) and the PFB program."""
    t1_path, afm_path = font_paths(stem)
    header, chars, glyphs = read_afm(afm_path)
    widths = [0] * 256
    for code, width, _ in chars:
        if 0 <= code < 256:
            widths[code] = width
    all_widths = [w for _, w, _ in chars]
    bbox = [int(v) for v in header["FontBBox"].split()]
    italic_angle = float(header.get("ItalicAngle", "0"))
    symbolic = pdf_name in SYMBOLIC_FONTS
    # These AFM files leave Ascender and Descender at 0: take them from the glyphs that
    # define them ("d" rises to the ascender, "p" falls to the descender).
    ascent = int(header.get("Ascender", "0"))
    descent = int(header.get("Descender", "0"))
    if ascent == 0:
        ascent = glyphs["d"][3] if not symbolic and "d" in glyphs else bbox[3]
    if descent == 0:
        descent = glyphs["p"][1] if not symbolic and "p" in glyphs else bbox[1]
    cap_height = int(header.get("CapHeight", str(bbox[3])))
    # No StdVW either: the usual stem widths of regular and bold faces.
    stem_v = int(header["StdVW"]) if "StdVW" in header else (
        140 if "Bold" in pdf_name else 85)
    flags = (1 if fixed else 0) | (2 if serif else 0) | (4 if symbolic else 32)
    if italic_angle != 0:
        flags |= 64
    encoded = [w for w in widths if w > 0]
    avg_width = round(sum(encoded) / len(encoded)) if encoded else 0

    pfb, length1, length2 = pfb_segments(t1_path)
    descriptor = (
        f"/Type /FontDescriptor /FontName /{pdf_name} /Flags {flags}\r"
        f"/FontBBox [{' '.join(str(v) for v in bbox)}] /ItalicAngle {number(italic_angle)}\r"
        f"/Ascent {ascent} /Descent {descent} /CapHeight {cap_height} /StemV {stem_v}\r"
        f"/AvgWidth {avg_width} /MaxWidth {max(all_widths)}")
    rows = [" ".join(str(w) for w in widths[i:i + 16]) for i in range(0, 256, 16)]
    font = (f"/Type /Font /Subtype /Type1 /BaseFont /{pdf_name}\r"
            f"/FirstChar 0 /LastChar 255\r/Widths [" + "\r".join(rows) + "]")
    return font, descriptor, pfb, length1, length2


class Writer:
    """Indirect objects with CR line ends, then the cross-reference table and trailer."""

    def __init__(self):
        self.out = bytearray(b"%RES-1.0\r%\xe2\xe3\xcf\xd3\r\n")
        self.offsets = []

    def next_number(self):
        return len(self.offsets) + 1

    def add(self, body, stream=None):
        number = self.next_number()
        self.offsets.append(len(self.out))
        self.out += f"{number} 0 obj\r".encode("ascii")
        if stream is None:
            self.out += b"<<" + body.encode("ascii") + b">>\r"
        else:
            dictionary = f"<<{body} /Length {len(stream)} /Filter /_plxLZMA>>"
            self.out += dictionary.encode("ascii") + b"\rstream\n" + stream + b"\nendstream\r"
        self.out += b"endobj\r"
        return number

    def finish(self, trailer):
        digest = hashlib.md5(self.out).hexdigest().upper()
        size = len(self.offsets) + 1
        xref = len(self.out)
        self.out += f"xref\r0 {size}\r".encode("ascii")
        self.out += b"0000000000 65535 f\r\n"
        for offset in self.offsets:
            self.out += f"{offset:010d} 00000 n\r\n".encode("ascii")
        self.out += (f"trailer\r<</Size {size} {trailer}\r/ID [<{digest}> <{digest}>]>>\r"
                     f"startxref\r{xref}\r%%EOF\n").encode("ascii")
        return bytes(self.out)


def build_document(jobs):
    """The document's bytes; `jobs` compresses many blocks at once."""
    fonts = [font_objects(*entry) for entry in STANDARD_FONTS]
    cmaps = []
    for name in CMAP_NAMES:
        with open(cmap_path(name), "rb") as f:
            cmaps.append(f.read())
    compressed = list(jobs.map(lzma_stream, [f[2] for f in fonts] + cmaps))

    writer = Writer()
    info = writer.add("/Title (Built-in resources: standard fonts and predefined CMaps)")
    font_refs = []
    for (pdf_name, _, _, _), font, stream in zip(STANDARD_FONTS, fonts, compressed):
        font_dict, descriptor, _, length1, length2 = font
        number = writer.next_number()
        writer.add(f"{font_dict}\r/FontDescriptor {number + 1} 0 R")
        writer.add(f"{descriptor}\r/FontFile {number + 2} 0 R")
        writer.add(f"/Length1 {length1} /Length2 {length2} /Length3 0", stream)
        font_refs.append(f"/{pdf_name} {number} 0 R")
    cmap_refs = []
    for name, stream in zip(CMAP_NAMES, compressed[len(fonts):]):
        cmap_refs.append(f"/{name} {writer.add('', stream)} 0 R")
    trailer = (f"/Info {info} 0 R\r/F <<" + "\r".join(font_refs) + ">>\r/C <<" +
               "\r".join(cmap_refs) + ">>")
    return writer.finish(trailer)


def c_array(data):
    rows = []
    for i in range(0, len(data), 16):
        rows.append("    " + " ".join(f"0x{b:02x}," for b in data[i:i + 16]))
    return "\n".join(rows)


def quoted(path):
    return path.replace("\\", "\\\\").replace('"', '\\"')


def write_source(path, doc_path, document, tables_path, tables, identity):
    # The digests make this file change whenever the blocks do, so that the compiler takes
    # the new bytes in.
    digest = hashlib.sha256(document).hexdigest()
    tables_digest = hashlib.sha256(tables).hexdigest()
    text = f"""// Generated by {GENERATOR}; do not edit.
// Source: fonts-urw-base35 (Type 1 programs, AFM metrics) and poppler-data (CMaps).
// Resource document: {len(document)} bytes, SHA-256 {digest}.
// CMap tables: {len(tables)} bytes, SHA-256 {tables_digest}.
#include "PDF/ResourceData.h"

// The blocks are megabytes long: the assembler takes their bytes straight from the files
// instead of the compiler parsing them as arrays.
asm(R"(
    .pushsection .rodata.plx_resource_doc, "a"
    .balign 16
    .globl plx_resource_doc_begin
    .hidden plx_resource_doc_begin
plx_resource_doc_begin:
    .incbin "{quoted(doc_path)}"
    .globl plx_resource_doc_end
    .hidden plx_resource_doc_end
plx_resource_doc_end:
    .popsection
    .pushsection .rodata.plx_cmap_tables, "a"
    .balign 16
    .globl plx_cmap_tables_begin
    .hidden plx_cmap_tables_begin
plx_cmap_tables_begin:
    .incbin "{quoted(tables_path)}"
    .globl plx_cmap_tables_end
    .hidden plx_cmap_tables_end
plx_cmap_tables_end:
    .popsection
)");

extern "C" const uint8_t plx_resource_doc_begin[];
extern "C" const uint8_t plx_resource_doc_end[];
extern "C" const uint8_t plx_cmap_tables_begin[];
extern "C" const uint8_t plx_cmap_tables_end[];

namespace plx::PDF {{

namespace {{

// The identity CMap program, {len(IDENTITY_CMAP)} bytes before compression.
const uint8_t kIdentityCMap[{len(identity)}] = {{
{c_array(identity)}
}};

}} // namespace

std::span<const uint8_t> GetResourceDocBytes() {{
    return {{plx_resource_doc_begin, static_cast<size_t>(plx_resource_doc_end - plx_resource_doc_begin)}};
}}

std::span<const uint8_t> GetCMapTableBytes() {{
    return {{plx_cmap_tables_begin, static_cast<size_t>(plx_cmap_tables_end - plx_cmap_tables_begin)}};
}}

std::span<const uint8_t> GetIdentityCMapBytes() {{
    return {{kIdentityCMap, sizeof(kIdentityCMap)}};
}}

}} // namespace plx::PDF
"""
    with open(path, "w", encoding="ascii") as f:
        f.write(text)


def write_if_changed(path, data):
    """Leaves an unchanged file alone, so that nothing that depends on it rebuilds."""
    if os.path.exists(path):
        with open(path, "rb") as f:
            if f.read() == data:
                return
    with open(path, "wb") as f:
        f.write(data)


def main():
    if len(sys.argv) == 2 and sys.argv[1] == "--inputs":
        print("\n".join(input_files()))
        return
    if len(sys.argv) != 2:
        fail("usage: gen_resource_doc.py OUTPUT_FOLDER | --inputs")
    out_dir = os.path.abspath(sys.argv[1])
    os.makedirs(out_dir, exist_ok=True)
    workers = max(1, min(4, os.cpu_count() or 1))
    with concurrent.futures.ProcessPoolExecutor(max_workers=workers) as processes:
        records = start_cmap_tables(processes)
        with concurrent.futures.ThreadPoolExecutor(max_workers=workers) as jobs:
            document = build_document(jobs)
        tables = b"PLXC" + struct.pack("<I", len(CMAP_NAMES)) + b"".join(records)
    doc_path = os.path.join(out_dir, "ResourceDoc.bin")
    write_if_changed(doc_path, document)
    tables_path = os.path.join(out_dir, "CMapTables.bin")
    write_if_changed(tables_path, tables)
    identity = zlib.compress(IDENTITY_CMAP, 9)
    source_path = os.path.join(out_dir, "ResourceData.cpp")
    write_source(source_path + ".tmp", doc_path, document, tables_path, tables, identity)
    with open(source_path + ".tmp", "rb") as f:
        write_if_changed(source_path, f.read())
    os.remove(source_path + ".tmp")


if __name__ == "__main__":
    main()
