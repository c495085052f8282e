#!/usr/bin/env python3
"""Writes the constant font tables of src/PDF/Font/:

  GlyphListData.cpp         the Adobe Glyph List and the ZapfDingbats glyph list
  EncodingData.cpp          the glyph-name tables of the six built-in encodings
  StandardFontWidthData.cpp the advance widths of the 14 standard fonts
  PrivateUseRemapData.cpp   the fold of corporate-use code points onto ordinary ones

Sources (Debian 12 packages):
  python3-fonttools   fontTools/agl.py (glyphlist.txt, aglfn.txt, zapfdingbats.txt),
                      fontTools/encodings/StandardEncoding.py,
                      fontTools/cffLib (the expert character set, to check MacExpert names)
  fonts-urw-base35    the AFM files of the metric-compatible standard fonts
  Python's codecs     cp1252 and mac_roman, to place WinAnsi and MacRoman glyphs

The fontTools modules are read as text, so any python3 runs the script.

Usage: tools/gen_font_data.py [output folder]   (default: src/PDF/Font beside this script)
"""
import ast
import os
import sys

FONTTOOLS = "/usr/lib/python3/dist-packages/fontTools"
URW = "/usr/share/fonts/type1/urw-base35"
GENERATOR = "tools/gen_font_data.py"


# ----------------------------------------------------------------------------- sources

def module_constants(path):
    """The top-level constant assignments of a Python module, without importing it."""
    with open(path, encoding="utf-8") as f:
        tree = ast.parse(f.read(), path)
    out = {}
    for node in tree.body:
        if isinstance(node, ast.Assign) and len(node.targets) == 1:
            target = node.targets[0]
            if isinstance(target, ast.Name):
                try:
                    out[target.id] = ast.literal_eval(node.value)
                except ValueError:
                    pass
    return out


def read_agl():
    consts = module_constants(os.path.join(FONTTOOLS, "agl.py"))
    agl = []
    for line in consts["_aglText"].splitlines():
        if not line or line.startswith("#"):
            continue
        name, units = line.split(";")
        agl.append((name, [int(u, 16) for u in units.split()]))
    aglfn = {}
    for line in consts["_aglfnText"].splitlines():
        if not line or line.startswith("#"):
            continue
        uv, name, _ = line.split(";", 2)
        aglfn[int(uv, 16)] = name
    return agl, aglfn, consts["_AGL_ZAPF_DINGBATS"]


def read_standard_encoding():
    consts = module_constants(os.path.join(FONTTOOLS, "encodings", "StandardEncoding.py"))
    return [None if n == ".notdef" else n for n in consts["StandardEncoding"]]


def read_expert_charset():
    consts = module_constants(os.path.join(FONTTOOLS, "cffLib", "__init__.py"))
    return set(consts["cffIExpertStrings"][1:])


def read_afm(file_name):
    """(code, name, width) of every character of an AFM file, .notdef left out."""
    out = []
    with open(os.path.join(URW, file_name), encoding="latin-1") as f:
        for line in f:
            if not line.startswith("C "):
                continue
            fields = {}
            for item in line.split(";"):
                parts = item.split()
                if parts:
                    fields[parts[0]] = parts[1:]
            name = fields["N"][0]
            if name != ".notdef":
                out.append((int(fields["C"][0]), name, int(float(fields["WX"][0]))))
    return out


# ----------------------------------------------------------------------------- encodings

def codec_encoding(codec, overrides, aglfn, agl_names):
    """A 256-entry table placing, for every code the codec maps, the preferred glyph name
    of its Unicode value (the AGLFN name, else the one AGL name)."""
    by_uv = {}
    for name, units in agl_names:
        if len(units) == 1:
            by_uv.setdefault(units[0], []).append(name)
    table = [None] * 256
    for code in range(32, 256):
        if code in overrides:
            uv = overrides[code]
        else:
            try:
                uv = ord(bytes([code]).decode(codec))
            except UnicodeDecodeError:
                continue
        if uv is None or uv < 0x20 or uv == 0x7F:
            continue
        if uv in aglfn:
            table[code] = aglfn[uv]
        else:
            names = by_uv.get(uv, [])
            if len(names) != 1:
                sys.exit("no single glyph name for U+%04X (code %d of %s): %s" % (uv, code, codec, names))
            table[code] = names[0]
    return table


def win_ansi_encoding(aglfn, agl):
    # The undefined Windows-1252 codes and DEL are shown as bullets, the no-break space as
    # space and the soft hyphen as hyphen, so that every code from 32 to 255 has a glyph.
    table = codec_encoding("cp1252", {0xA0: 0x20, 0xAD: 0x2D}, aglfn, agl)
    for code in (127, 129, 141, 143, 144, 157):
        table[code] = "bullet"
    return table


# Mac OS Roman codes whose glyphs are outside a Latin text font: the text-encoding table
# leaves them empty and this system adds them back (together with 202 "space") below.
MAC_ROMAN_NON_TEXT = {173: "notequal", 176: "infinity", 178: "lessequal", 179: "greaterequal",
                      182: "partialdiff", 183: "summation", 184: "product", 185: "pi",
                      186: "integral", 189: "Omega", 195: "radical", 197: "approxequal",
                      198: "Delta", 215: "lozenge", 240: "apple"}


def mac_roman_encoding(aglfn, agl):
    # The pre-Euro Mac OS Roman mapping: 0xDB is the currency sign, 0xBD the ohm sign.
    table = codec_encoding("mac_roman", {0xDB: 0xA4, 0xBD: 0x2126, 0xCA: None, 0x7F: None},
                           aglfn, agl)
    for code, name in MAC_ROMAN_NON_TEXT.items():
        if table[code] != name:
            sys.exit("MacRoman code %d: %s, expected %s" % (code, table[code], name))
    table[202] = "space"
    return table


# MacExpertEncoding, as the PDF standard lists it: (glyph name, octal code). The names are
# exactly the CFF expert character set, which the generator checks.
MAC_EXPERT = """
Aacutesmall 207 Acircumflexsmall 211 Acutesmall 047 Adieresissmall 212 AEsmall 276 Agravesmall 210
Aringsmall 214 Asmall 141 Atildesmall 213 Brevesmall 363 Bsmall 142 Caronsmall 256 Ccedillasmall 215
Cedillasmall 311 Circumflexsmall 136 Csmall 143 Dieresissmall 254 Dotaccentsmall 372 Dsmall 144
Eacutesmall 216 Ecircumflexsmall 220 Edieresissmall 221 Egravesmall 217 Esmall 145 Ethsmall 104
Fsmall 146 Gravesmall 140 Gsmall 147 Hsmall 150 Hungarumlautsmall 042 Iacutesmall 222
Icircumflexsmall 224 Idieresissmall 225 Igravesmall 223 Ismall 151 Jsmall 152 Ksmall 153
Lslashsmall 302 Lsmall 154 Macronsmall 364 Msmall 155 Nsmall 156 Ntildesmall 226 OEsmall 317
Oacutesmall 227 Ocircumflexsmall 231 Odieresissmall 232 Ogoneksmall 362 Ogravesmall 230
Oslashsmall 277 Osmall 157 Otildesmall 233 Psmall 160 Qsmall 161 Ringsmall 373 Rsmall 162
Scaronsmall 247 Ssmall 163 Thornsmall 271 Tildesmall 176 Tsmall 164 Uacutesmall 234
Ucircumflexsmall 236 Udieresissmall 237 Ugravesmall 235 Usmall 165 Vsmall 166 Wsmall 167
Xsmall 170 Yacutesmall 264 Ydieresissmall 330 Ysmall 171 Zcaronsmall 275 Zsmall 172
ampersandsmall 046 asuperior 201 bsuperior 365 centinferior 251 centoldstyle 043 centsuperior 202
colon 072 colonmonetary 173 comma 054 commainferior 262 commasuperior 370 dollarinferior 266
dollaroldstyle 044 dollarsuperior 045 dsuperior 353 eightinferior 245 eightoldstyle 070
eightsuperior 241 esuperior 344 exclamdownsmall 326 exclamsmall 041 ff 126 ffi 131 ffl 132 fi 127
figuredash 320 fiveeighths 114 fiveinferior 260 fiveoldstyle 065 fivesuperior 336 fl 130
fourinferior 242 fouroldstyle 064 foursuperior 335 fraction 057 hyphen 055 hypheninferior 137
hyphensuperior 321 isuperior 351 lsuperior 361 msuperior 367 nineinferior 273 nineoldstyle 071
ninesuperior 341 nsuperior 366 onedotenleader 053 oneeighth 112 onefitted 174 onehalf 110
oneinferior 301 oneoldstyle 061 onequarter 107 onesuperior 332 onethird 116 osuperior 257
parenleftinferior 133 parenleftsuperior 050 parenrightinferior 135 parenrightsuperior 051
period 056 periodinferior 263 periodsuperior 371 questiondownsmall 300 questionsmall 077
rsuperior 345 rupiah 175 semicolon 073 seveneighths 115 seveninferior 246 sevenoldstyle 067
sevensuperior 340 sixinferior 244 sixoldstyle 066 sixsuperior 337 space 040 ssuperior 352
threeeighths 113 threeinferior 243 threeoldstyle 063 threequarters 111 threequartersemdash 075
threesuperior 334 tsuperior 346 twodotenleader 052 twoinferior 252 twooldstyle 062
twosuperior 333 twothirds 117 zeroinferior 274 zerooldstyle 060 zerosuperior 342
"""


def mac_expert_encoding():
    words = MAC_EXPERT.split()
    table = [None] * 256
    for i in range(0, len(words), 2):
        code = int(words[i + 1], 8)
        if table[code] is not None:
            sys.exit("MacExpert code %o twice" % code)
        table[code] = words[i]
    if set(n for n in table if n) != read_expert_charset():
        sys.exit("MacExpert names differ from the expert character set")
    return table


def afm_encoding(afm, dropped_codes):
    table = [None] * 256
    for code, name, _ in afm:
        if 0 <= code < 256 and code not in dropped_codes:
            table[code] = name
    return table


# ----------------------------------------------------------------------------- widths

# The 14 standard fonts in code order, with the metric-compatible URW font of each.
STANDARD_FONTS = [
    ("Times-Roman", "TimesRoman", "NimbusRoman-Regular.afm"),
    ("Times-Bold", "TimesBold", "NimbusRoman-Bold.afm"),
    ("Times-Italic", "TimesItalic", "NimbusRoman-Italic.afm"),
    ("Times-BoldItalic", "TimesBoldItalic", "NimbusRoman-BoldItalic.afm"),
    ("Helvetica", "Helvetica", "NimbusSans-Regular.afm"),
    ("Helvetica-Bold", "HelveticaBold", "NimbusSans-Bold.afm"),
    ("Helvetica-Oblique", "HelveticaOblique", "NimbusSans-Italic.afm"),
    ("Helvetica-BoldOblique", "HelveticaBoldOblique", "NimbusSans-BoldItalic.afm"),
    ("Courier", "Courier", "NimbusMonoPS-Regular.afm"),
    ("Courier-Bold", "CourierBold", "NimbusMonoPS-Bold.afm"),
    ("Courier-Oblique", "CourierOblique", "NimbusMonoPS-Italic.afm"),
    ("Courier-BoldOblique", "CourierBoldOblique", "NimbusMonoPS-BoldItalic.afm"),
    ("Symbol", "Symbol", "StandardSymbolsPS.afm"),
    ("ZapfDingbats", "ZapfDingbats", "D050000L.afm"),
]

# The Latin core fonts carry StandardEncoding, ISO Latin-1 and Windows extras, the Central
# European letters below and a few mathematical signs, plus the Euro sign.
LATIN_CE = """
Abreve Amacron Aogonek Cacute Ccaron Dcaron Dcroat Ecaron Edotaccent Emacron Eogonek Gbreve
Gcommaaccent Idotaccent Imacron Iogonek Kcommaaccent Lacute Lcaron Lcommaaccent Nacute Ncaron
Ncommaaccent Ohungarumlaut Omacron Racute Rcaron Rcommaaccent Sacute Scedilla Scommaaccent Tcaron
Tcommaaccent Uhungarumlaut Umacron Uogonek Uring Zacute Zdotaccent
abreve amacron aogonek cacute ccaron dcaron dcroat ecaron edotaccent emacron eogonek gbreve
gcommaaccent imacron iogonek kcommaaccent lacute lcaron lcommaaccent nacute ncaron ncommaaccent
ohungarumlaut omacron racute rcaron rcommaaccent sacute scedilla scommaaccent tcaron tcommaaccent
uhungarumlaut umacron uogonek uring zacute zdotaccent
commaaccent lozenge notequal lessequal greaterequal summation partialdiff Delta radical minus
"""


def latin_charset(standard, win_ansi):
    names = set(n for n in standard if n) | set(n for n in win_ansi if n)
    names |= set(LATIN_CE.split())
    return names


# The URW fonts have no stand-alone comma accent; the core-font metrics give it 250 units
# in the proportional faces and the fixed 600 in the monospaced ones.
def comma_accent_width(pdf_name):
    return 600 if pdf_name.startswith("Courier") else 250


def width_lists(standard, win_ansi):
    latin = latin_charset(standard, win_ansi)
    out = []
    for pdf_name, ident, afm_name in STANDARD_FONTS:
        afm = read_afm(afm_name)
        if pdf_name in ("Symbol", "ZapfDingbats"):
            entries = [(name, width) for _, name, width in afm]
        else:
            afm.append((-1, "commaaccent", comma_accent_width(pdf_name)))
            have = {name: width for _, name, width in afm}
            missing = latin - set(have)
            if missing:
                sys.exit("%s lacks %s" % (afm_name, sorted(missing)))
            # AFM order keeps the list stable; names outside the Latin set are left out.
            entries = [(name, width) for _, name, width in afm if name in latin]
        out.append((pdf_name, ident, afm_name, entries))
    return out


# ----------------------------------------------------------------------------- private use

# Corporate-use code points folded onto ordinary characters: "first[-last] target[-target]".
# A single target serves the whole run; a target range maps the run one to one.
PRIVATE_USE_RUNS = """
F634-F635 0020; F636 03D6; F637 0068; F638-F639 0030; F63A-F641 0032-0039; F642 0025;
F643-F64C 0030-0039; F64D 20A1; F64E 20AC; F64F 0192; F650 0023; F651 00A3; F652 00A5;
F653 0024; F654 00A2; F655-F65E 0030-0039; F65F 002C; F660 002E; F661-F66A 0030-0039;
F66B 002C; F66C 002E; F66D 0103; F66E 0101; F66F 0105; F670 01FD; F671 0107; F672 010D;
F673 0109; F674 010B; F675 010F; F676 0111; F677 0115; F678 011B; F679 0117; F67A 0113;
F67B 014B; F67C 0119; F67D 011F; F67E 011D; F67F 0123; F680 0121; F681 0127; F682 0125;
F683 012D; F684 0133; F685 012B; F686 012F; F687 0129; F688 0135; F689 0137; F68A 013A;
F68B 013E; F68C 013C; F68D 0140; F68E 0144; F68F 0148; F690 0146; F691 014F; F692 0151;
F693 014D; F694 01FF; F695 0155; F696 0159; F697 0157; F698 015B; F699 1E9F; F69A 015D;
F69B 015F; F69C 0167; F69D 0165; F69E 0163; F69F 016D; F6A0 0171; F6A1 016B; F6A2 0173;
F6A3 016F; F6A4 0169; F6A5 1E83; F6A6 0175; F6A7 1E85; F6A8 1E81; F6A9 0177; F6AA 1EF3;
F6AB 017A; F6AC 017C; F6AD 0130; F6AE-F6AF 0028-0029; F6B0 005B; F6B1 005D; F6B2 007B;
F6B3 007D; F6B4 00A1; F6B5 00BF; F6B6 00AB; F6B7 00BB; F6B8-F6B9 2039-203A; F6BA 002D;
F6BB-F6BC 2013-2014; F6BD 00B7; F6BF 004C; F6C0 006C; F6C1 0053; F6C2 0073; F6C3 0020;
F6C4 0433; F6C5 0431; F6C6 0434; F6C7 043F; F6C8 0442; F6C9 00B4; F6CA 02C7; F6CB 00A8;
F6CC-F6CD 0020; F6CE 0060; F6CF 02DD; F6D0 00AF; F6D1 02D8; F6D2 02C6; F6D3 0020; F6D4 02D8;
F6D5 02C6; F6D6-F6D8 0020; F6D9 00A9; F6DA 00AE; F6DB 2122; F6DC 0031; F6DD 0052; F6DE 2014;
F6DF-F6E0 00A2; F6E1-F6E2 002C; F6E3-F6E4 0024; F6E5-F6E6 002D; F6E7-F6E8 002E;
F6E9-F6EA 0061-0062; F6EB-F6EC 0064-0065; F6ED 0069; F6EE-F6EF 006C-006D; F6F0 006F;
F6F1-F6F3 0072-0074; F6F4 02D8; F6F5 02C7; F6F6 02C6; F6F7 02D9; F6F8 02DD; F6F9 0142;
F6FA 0153; F6FB 02DB; F6FC 02DA; F6FD 0161; F6FE 02DC; F6FF 017E; F721 0021; F724 0024;
F726 0026; F730-F739 0030-0039; F73F 003F; F760-F77A 0060-007A; F7A1-F7A2 00A1-00A2;
F7A8 00A8; F7AF 00AF; F7B4 00B4; F7B8 00B8; F7BF 00BF; F7E0-F7F6 00E0-00F6;
F7F8-F7FF 00F8-00FF; F8E8 00AE; F8E9 00A9; F8EA 2122
"""
REMAP_FIRST, REMAP_LAST = 0xF634, 0xF8EA


def private_use_remap():
    slots = [0] * (REMAP_LAST - REMAP_FIRST + 1)
    for run in PRIVATE_USE_RUNS.replace("\n", " ").split(";"):
        src, dst = run.split()
        lo, hi = (int(x, 16) for x in (src.split("-") * 2)[:2])
        dlo, dhi = (int(x, 16) for x in (dst.split("-") * 2)[:2])
        if dlo != dhi and dhi - dlo != hi - lo:
            sys.exit("run %s: lengths differ" % run)
        for i, cp in enumerate(range(lo, hi + 1)):
            slots[cp - REMAP_FIRST] = dlo + i if dlo != dhi else dlo
    return slots


# ----------------------------------------------------------------------------- output

def check(what, got, want):
    if got != want:
        sys.exit("%s: %d, expected %d" % (what, got, want))


def header(source):
    return "// Generated by %s; do not edit.\n// Source: %s.\n" % (GENERATOR, source)


def units_text(units):
    padded = units + [0] * (4 - len(units))
    return "{%s}" % ", ".join("0x%04X" % u for u in padded)


def write_glyph_lists(folder, agl, zapf_chars):
    zapf = []
    for gid, ch in enumerate(zapf_chars):
        if ch != " ":
            zapf.append(("a%d" % gid, [ord(ch)]))
    zapf.sort(key=lambda e: e[0].encode())
    agl = sorted(agl, key=lambda e: e[0].encode())
    check("glyph list", len(agl), 4281)
    for n, want in ((1, 4200), (2, 76), (3, 4), (4, 1)):
        check("glyph-list names of %d units" % n, sum(1 for _, u in agl if len(u) == n), want)
    check("ZapfDingbats glyph list", len(zapf), 201)
    with open(os.path.join(folder, "GlyphListData.cpp"), "w") as f:
        f.write(header("glyphlist.txt and zapfdingbats.txt of the Adobe Glyph List, from python3-fonttools"))
        f.write('#include "PDF/Font/GlyphList.h"\n\nnamespace plx::PDF::Fnt {\n\n// clang-format off\n')
        for ident, entries in (("kGlyphList", agl), ("kZapfDingbatsGlyphList", zapf)):
            f.write("const GlyphListEntry %s[] = {\n" % ident)
            for name, units in entries:
                f.write('    {"%s", %s},\n' % (name, units_text(units)))
            f.write("};\n\n")
        f.write("// clang-format on\n\n")
        f.write("static_assert(sizeof(kGlyphList) / sizeof(kGlyphList[0]) == kGlyphListSize);\n")
        f.write("static_assert(sizeof(kZapfDingbatsGlyphList) / sizeof(kZapfDingbatsGlyphList[0]) ==\n"
                "              kZapfDingbatsGlyphListSize);\n\n")
        f.write("} // namespace plx::PDF::Fnt\n")


def write_encodings(folder, tables):
    with open(os.path.join(folder, "EncodingData.cpp"), "w") as f:
        f.write(header("python3-fonttools, Python's cp1252 and mac_roman codecs, URW AFM files"))
        f.write('#include "PDF/Font/Encodings.h"\n\nnamespace plx::PDF::Fnt {\n\n// clang-format off\n')
        for ident, table in tables:
            f.write("const GlyphNameTable %s = {\n" % ident)
            for row in range(0, 256, 8):
                cells = ['"%s"' % n if n else "nullptr" for n in table[row:row + 8]]
                f.write("    /* %3d */ %s,\n" % (row, ", ".join(cells)))
            f.write("};\n\n")
        f.write("// clang-format on\n\n} // namespace plx::PDF::Fnt\n")


def write_widths(folder, lists):
    with open(os.path.join(folder, "StandardFontWidthData.cpp"), "w") as f:
        f.write(header("the AFM files of fonts-urw-base35, metric-compatible standard fonts"))
        f.write('#include "PDF/Font/StandardFontWidths.h"\n\nnamespace plx::PDF::Fnt {\n\n'
                "namespace {\n\n// clang-format off\n")
        for pdf_name, ident, afm_name, entries in lists:
            f.write("// %s, from %s.\n" % (pdf_name, afm_name))
            f.write("const GlyphWidth k%sWidths[] = {\n" % ident)
            for i in range(0, len(entries), 4):
                cells = ['{"%s", %d}' % e for e in entries[i:i + 4]]
                f.write("    %s,\n" % ", ".join(cells))
            f.write("};\n\n")
        f.write("} // namespace\n\n")
        f.write("const GlyphWidthList kStandardFontWidths[kStandardFontCount] = {\n")
        for _, ident, _, entries in lists:
            f.write("    {k%sWidths, %d},\n" % (ident, len(entries)))
        f.write("};\n\n// clang-format on\n\n} // namespace plx::PDF::Fnt\n")


def write_remap(folder, slots):
    check("filled private-use slots", sum(1 for s in slots if s), 285)
    with open(os.path.join(folder, "PrivateUseRemapData.cpp"), "w") as f:
        f.write(header("the corporate-use folding runs listed in the generator"))
        f.write('#include "PDF/Font/PrivateUseRemap.h"\n\nnamespace plx::PDF::Fnt {\n\n'
                "// clang-format off\n")
        f.write("const uint8_t kPrivateUseRemap[kPrivateUseRemapSize][2] = {\n")
        for row in range(0, len(slots), 8):
            cells = ["{0x%02X, 0x%02X}" % (s >> 8, s & 0xFF) for s in slots[row:row + 8]]
            f.write("    /* U+%04X */ %s,\n" % (REMAP_FIRST + row, ", ".join(cells)))
        f.write("};\n\n// clang-format on\n\n} // namespace plx::PDF::Fnt\n")


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "src", "PDF", "Font")
    agl, aglfn, zapf_chars = read_agl()

    standard = read_standard_encoding()
    win_ansi = win_ansi_encoding(aglfn, agl)
    mac_roman = mac_roman_encoding(aglfn, agl)
    mac_expert = mac_expert_encoding()
    # The URW Symbol font adds the apple logo at 128, and the URW dingbats font repeats 14
    # bracket ornaments at 128..141; the built-in encodings of the two fonts have neither.
    symbol = afm_encoding(read_afm("StandardSymbolsPS.afm"), {128})
    dingbats = afm_encoding(read_afm("D050000L.afm"), set(range(128, 142)))
    tables = [("kStandardEncoding", standard), ("kWinAnsiEncoding", win_ansi),
              ("kMacRomanEncoding", mac_roman), ("kMacExpertEncoding", mac_expert),
              ("kSymbolEncoding", symbol), ("kZapfDingbatsEncoding", dingbats)]
    for (ident, table), want in zip(tables, (149, 224, 223, 165, 189, 188)):
        check(ident, sum(1 for n in table if n), want)
        if any(table[:32]):
            sys.exit("%s names a code below 32" % ident)
    if symbol[160] != "Euro":
        sys.exit("Symbol 160 is not Euro")

    lists = width_lists(standard, win_ansi)
    for pdf_name, _, _, entries in lists:
        want = {"Symbol": 190, "ZapfDingbats": 202}.get(pdf_name, 315)
        check("widths of " + pdf_name, len(entries), want)

    write_glyph_lists(folder, agl, zapf_chars)
    write_encodings(folder, tables)
    write_widths(folder, lists)
    write_remap(folder, private_use_remap())


if __name__ == "__main__":
    main()
