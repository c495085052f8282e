"""Pages whose reading order or words a reader can tell at a glance and whose drawing leads
an extractor astray: lists set in columns, listings with trailing comments, numbered margins,
ruled character tables, tables whose cells wrap in any row, prose with wide gaps or sub- and
superscripts, tracked letters and digits set every way, blanks drawn late, clipped cells,
right-to-left words inside left-to-right lines and vertical Japanese. reading_cases() answers
each page with its lines as they must read; reading_doc() puts them in one file.

Besides the standard fonts the pages embed system fonts that the build's dependencies
install: Liberation Sans as a simple TrueType font, DejaVu Sans (Arabic and Persian letters)
and Droid Sans Fallback (Japanese, set vertically) as Type 0 fonts of glyph ids whose
ToUnicode maps give the text."""
import struct
import unicodedata

from pdf_fixtures import pdf

LIBERATION = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf"
DEJAVU = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
DROID = "/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf"


# Advances of the printable ASCII characters (32 to 126) in thousandths of an em, to place
# letters and words one by one as producers do.
def _advances(text):
    return dict(zip(range(32, 127), map(int, text.split())))


WIDTHS = {
    "H": _advances(
        "278 278 355 556 556 889 667 222 333 333 389 584 278 333 278 278 556 556 556 556 556 "
        "556 556 556 556 556 278 278 584 584 584 556 1015 667 667 722 722 667 611 778 722 278 "
        "500 667 556 833 722 778 667 778 722 667 611 722 667 944 667 667 611 278 278 278 469 "
        "556 222 556 556 500 556 556 278 556 556 222 222 500 222 833 556 556 556 556 333 500 "
        "278 556 500 722 500 500 500 334 260 334 584"),
    "T": _advances(
        "250 333 408 500 500 833 778 333 333 333 500 564 250 333 250 278 500 500 500 500 500 "
        "500 500 500 500 500 278 278 564 564 564 444 921 722 667 667 722 611 556 722 722 333 "
        "389 722 611 889 722 722 556 722 667 556 611 722 722 944 722 722 611 333 278 333 469 "
        "500 333 444 500 444 500 444 333 500 500 278 278 500 278 778 500 500 500 500 333 389 "
        "278 500 500 722 500 500 444 480 200 480 541"),
    "HB": _advances(
        "278 333 474 556 556 889 722 278 333 333 389 584 278 333 278 278 556 556 556 556 556 "
        "556 556 556 556 556 333 333 584 584 584 611 975 722 722 722 722 667 611 778 722 278 "
        "556 722 611 833 722 778 667 778 722 667 611 722 667 944 667 667 611 333 278 333 584 "
        "556 278 556 611 556 611 556 333 611 611 278 278 556 278 889 611 611 611 611 389 556 "
        "333 611 556 778 556 556 500 389 280 389 584"),
    "C": dict.fromkeys(range(32, 127), 600),
}
# The accented letters of the French prose and the en dash, by their WinAnsi codes.
for _widths, _accents in ((WIDTHS["T"], (444, 444, 444, 444, 500)),
                          (WIDTHS["H"], (556, 556, 556, 556, 556))):
    _widths.update(zip((0xe9, 0xe8, 0xe0, 0xe2, 0x96), _accents))
_widths = _accents = None


class TrueType:
    """The few tables of a TrueType program that placing text needs: glyph ids of Unicode
    characters (cmap formats 4 and 12), advances (hmtx) and units per em."""

    def __init__(self, path):
        with open(path, "rb") as f:
            self.data = f.read()
        count = struct.unpack(">H", self.data[4:6])[0]
        self.tables = {}
        for k in range(count):
            tag, _, offset, length = struct.unpack(">4sLLL", self.data[12 + 16 * k:28 + 16 * k])
            self.tables[tag.decode("latin-1")] = (offset, length)
        head = self.tables["head"][0]
        self.upem = struct.unpack(">H", self.data[head + 18:head + 20])[0]
        hhea = self.tables["hhea"][0]
        self.metrics = struct.unpack(">H", self.data[hhea + 34:hhea + 36])[0]
        self.cmap = self._cmap()

    def _cmap(self):
        base = self.tables["cmap"][0]
        found = {}
        count = struct.unpack(">H", self.data[base + 2:base + 4])[0]
        for k in range(count):
            platform, encoding, offset = struct.unpack(
                ">HHL", self.data[base + 4 + 8 * k:base + 12 + 8 * k])
            if platform == 3 and encoding in (1, 10):
                found[struct.unpack(">H", self.data[base + offset:base + offset + 2])[0]] = \
                    base + offset
        cmap = {}
        if 12 in found:
            at = found[12]
            groups = struct.unpack(">L", self.data[at + 12:at + 16])[0]
            for g in range(groups):
                first, last, gid = struct.unpack(">LLL", self.data[at + 16 + 12 * g:
                                                                  at + 28 + 12 * g])
                for c in range(first, last + 1):
                    cmap[c] = gid + c - first
            return cmap
        at = found[4]
        segments = struct.unpack(">H", self.data[at + 6:at + 8])[0] // 2
        arrays = [struct.unpack(">%dH" % segments,
                                self.data[at + 14 + k * 2 * segments + (2 if k else 0):
                                          at + 14 + (k + 1) * 2 * segments + (2 if k else 0)])
                  for k in range(4)]
        ends, starts, deltas, range_offsets = arrays
        offsets_at = at + 16 + 6 * segments
        for s in range(segments):
            for c in range(starts[s], ends[s] + 1):
                if c == 0xffff:
                    continue
                if range_offsets[s] == 0:
                    gid = (c + deltas[s]) & 0xffff
                else:
                    where = offsets_at + 2 * s + range_offsets[s] + 2 * (c - starts[s])
                    gid = struct.unpack(">H", self.data[where:where + 2])[0]
                    gid = (gid + deltas[s]) & 0xffff if gid else 0
                if gid:
                    cmap[c] = gid
        return cmap

    def advance(self, gid):
        """The advance of glyph `gid` in thousandths of an em."""
        hmtx = self.tables["hmtx"][0]
        k = min(gid, self.metrics - 1)
        return struct.unpack(">H", self.data[hmtx + 4 * k:hmtx + 4 * k + 2])[0] * 1000.0 / \
            self.upem


_PROGRAMS = {}


def program(path):
    if path not in _PROGRAMS:
        _PROGRAMS[path] = TrueType(path)
    return _PROGRAMS[path]


def esc(text):
    return text.replace("\\", "\\\\").replace("(", "\\(").replace(")", "\\)")


def width(font, text, size):
    """The advance of `text` in a simple font at `size` points."""
    if font == "L":
        ttf = program(LIBERATION)
        return sum(ttf.advance(ttf.cmap[ord(c)]) for c in text) * size / 1000
    return sum(WIDTHS[font][ord(c)] for c in text) * size / 1000


def show(font, size, x, y, text):
    """One string of `text` at (x, y)."""
    return "BT /%s %g Tf %g %g Td (%s) Tj ET\n" % (font, size, x, y, esc(text))


def words_at(font, size, x, y, words, gaps):
    """The words of a line each placed on its own, `gaps[k]` points after word k."""
    out = ""
    for k, word in enumerate(words):
        out += show(font, size, x, y, word)
        x += width(font, word, size) + (gaps[k] if k < len(gaps) else 0)
    return out


# ---- Lists set in columns --------------------------------------------------------------

WORDS = sorted("""abacus abandon abate abbey abdomen abide ability ablaze aboard abound
abrupt absence absorb abstain absurd abundant academy accent access accident acclaim accord
account accuse achieve acid acorn acquire across action actor actual adapt addition address
adjust admire admit adopt adorn adult advance adverb advice aerial affair affect afford afraid
agenda agent agile agree ahead aisle alarm album alcove alert algebra alibi alien alike alive
allege alley allow almond alone aloud alpine already altar alter amber ambush amend amount
ample amuse anchor ancient angel anger angle animal ankle annex answer antler anvil""".split())


def column_list(font, size, columns, rows, rules, by_columns, heading=None, numbered=False):
    """WORDS in `columns` columns of `rows` entries, read down each column; with `rules`
    vertical rules between the columns; drawn row by row or column by column; `heading` is
    the first entry of the first column."""
    entries = WORDS[:columns * rows - (1 if heading else 0)]
    if numbered:
        entries = ["%d. %s" % (k + 1, e) for k, e in enumerate(entries)]
    entries = ([heading] if heading else []) + entries
    pitch = size * 1.25
    step = 468.0 / columns
    cells = [(c, r) for c in range(columns) for r in range(rows)]
    if not by_columns:
        cells.sort(key=lambda cell: (cell[1], cell[0]))
    content = ""
    if rules:
        content += "0.5 w " + "".join("%g 735 m %g %g l S " % (72 + c * step - 6,
                                                               72 + c * step - 6,
                                                               720 - rows * pitch)
                                      for c in range(1, columns)) + "\n"
    for c, r in cells:
        content += show(font, size, 72 + c * step, 720 - r * pitch, entries[c * rows + r])
    return content, entries


# ---- Listings and numbered margins -----------------------------------------------------

LISTING = [("static int free_blocks(struct pool *p)", ""), ("{", ""),
           ("    int n = 0;", "/* blocks given back */"),
           ("    while (p->head) {", "/* walk the free list,"),
           ("        struct block *b = p->head;", "   taking each block"),
           ("        p->head = b->next;", "   off its head */"),
           ("        release(b);", ""), ("        n++;", "/* one more */"), ("    }", ""),
           ("    p->count -= n;", "/* the pool shrinks */"), ("    return n;", ""), ("}", "")]


# Code whose statements and comments hold words enough to pass for prose, and code with
# few comments.
STATEMENTS = [("for (i = 0; i < count; i++) {", "/* every block of the pool */"),
              ("    struct block *b = &pool->blocks[i];", "/* the block at hand */"),
              ("    if (b->used == 0 && b->size > 0) {", "/* free and not empty */"),
              ("        total_free += b->size;", "/* count its bytes as free */"),
              ("        free_count = free_count + 1;", "/* and the block itself */"),
              ("    }", ""), ("}", "")]
FEW_COMMENTS = [("static int sum(int *a, int n)", ""), ("{", ""), ("    int s = 0;", ""),
                ("    for (int i = 0; i < n; i++)", "/* every element */"),
                ("        s += a[i];", ""), ("    return s;", "/* the total */"), ("}", "")]


def listing(code_font, comment_font, size, comment_x, comments_after, rows=LISTING):
    """`rows` of code at x 72 and their comments at `comment_x`: each line's comment drawn
    after its code, or every comment after the whole code."""
    pitch = size * 1.2
    code = "".join(show(code_font, size, 72, 720 - k * pitch, line)
                   for k, (line, _) in enumerate(rows))
    notes = ["" if not note else show(comment_font, size, comment_x, 720 - k * pitch, note)
             for k, (_, note) in enumerate(rows)]
    if comments_after:
        return code + "".join(notes)
    return "".join(show(code_font, size, 72, 720 - k * pitch, line) + notes[k]
                   for k, (line, _) in enumerate(rows))


def listing_lines(rows=LISTING):
    return [" ".join((code + " " + note).split()) for code, note in rows]


DEFINITIONS = [("3.1.66", ["loading rate: the mass of a substance carried by a stream past",
                           "a point in a given time, usually given in kilograms per day"]),
               ("3.1.67", ["low flow: the smallest flow of a stream over seven days that",
                           "comes back once in ten years on the average"]),
               ("3.1.68", ["mixing zone: the part of a water body where a discharge is",
                           "diluted before the water meets the standards for its use, set",
                           "by the authority for each outfall"]),
               ("3.1.69", ["nonpoint source: a source of pollution that does not come from",
                           "one pipe or ditch"])]


def numbered_definitions(font, size, number_font):
    """DEFINITIONS, their numbers in a margin at x 72 and their text at x 120, with a running
    head and a footer."""
    pitch = size * 1.25
    y, content, lines = 700, show(font, 8, 72, 750, "Water quality terms"), ["Water quality terms"]
    for number, text in DEFINITIONS:
        content += show(number_font, size, 72, y, number)
        for k, line in enumerate(text):
            content += show(font, size, 120, y - k * pitch, line)
        lines += ["%s %s" % (number, text[0])] + text[1:]
        y -= pitch * len(text) + size * 0.6
    content += show(font, 8, 280, 40, "Page 12 of 40")
    return content, lines + ["Page 12 of 40"]


# ---- Ruled tables of characters --------------------------------------------------------

LEDGER = [("Cash and deposits", "12,500"), ("Loans to banks", "3,210"),
          ("Loans to customers", "88,004"), ("Securities held", "7,650"),
          ("Derivatives", "1,120"), ("Property and equipment", "2,015"),
          ("Other assets", "640"), ("Total assets", "115,139")]


def ruled_courier(size, pieces):
    """LEDGER as a Courier table ruled with '|', '-' and '+': `pieces` says how each row is
    drawn: 'cells' each rule and cell its own string; 'halves' the label with its rules and
    the figure with its rule."""
    cw = 0.6 * size
    pitch = size * 1.3
    rule = "+" + "-" * 26 + "+" + "-" * 10 + "+"
    rows = [("Item", "Amount")] + LEDGER
    content, lines, y = "", [], 720
    for k, (label, figure) in enumerate(rows):
        if k < 2:
            content += show("C", size, 72, y, rule)
            lines.append(rule)
            y -= pitch
        if pieces == "cells":
            content += (show("C", size, 72, y, "|") + show("C", size, 72 + 2 * cw, y, label) +
                        show("C", size, 72 + 27 * cw, y, "|") +
                        show("C", size, 72 + (37 - len(figure)) * cw, y, figure) +
                        show("C", size, 72 + 38 * cw, y, "|"))
        else:
            content += (show("C", size, 72, y, "| " + label.ljust(25) + "|") +
                        show("C", size, 72 + (37 - len(figure)) * cw, y, figure + " |"))
        lines.append("| %s | %s |" % (label, figure))
        y -= pitch
    content += show("C", size, 72, y, rule)
    return content, lines + [rule]


# ---- Tables whose cells wrap -----------------------------------------------------------

# Seven columns, every cell on two lines, the header too.
SURVEY_HEAD = [("Site", "code"), ("Water", "body"), ("Sample", "date"), ("Oxygen", "mg/l"),
               ("Nitrate", "mg/l"), ("Status", "grade"), ("Next", "visit")]
SURVEY = [[("KY-01", "upper"), ("Dnipro", "river"), ("12 May", "2023"), ("8.1", "mean"),
           ("2.4", "mean"), ("good", "stable"), ("June", "2024")],
          [("KY-02", "lower"), ("Desna", "river"), ("14 May", "2023"), ("7.6", "mean"),
           ("3.9", "peak"), ("fair", "falling"), ("July", "2024")],
          [("LV-07", "west"), ("Poltva", "stream"), ("2 June", "2023"), ("5.2", "low"),
           ("9.8", "peak"), ("poor", "falling"), ("May", "2024")],
          [("OD-03", "coast"), ("Kuyalnyk", "estuary"), ("9 June", "2023"), ("6.9", "mean"),
           ("4.4", "mean"), ("fair", "rising"), ("Aug", "2024")]]


def two_line_rows(font, size, by_cells):
    """SURVEY_HEAD over SURVEY, each cell's lines 11 points apart and the rows 26 apart;
    drawn line by line across each row, or cell by cell."""
    xs = [72 + 68 * k for k in range(7)]
    content, lines, y = "", [], 720
    for row in [SURVEY_HEAD] + SURVEY:
        placed = [(c, k, line) for c, cell in enumerate(row) for k, line in enumerate(cell)]
        if not by_cells:
            placed.sort(key=lambda p: (p[1], p[0]))
        content += "".join(show(font, size, xs[c], y - 11 * k, line) for c, k, line in placed)
        lines += [line for cell in row for line in cell]
        y -= 26
    return content, lines


# A header whose cells wrap over rows of one line, and a second table under it.
DRUG_HEAD = [("Drug", ""), ("Taken by", "mouth"), ("With", "food"), ("Known", "interactions")]
DRUGS = [("Artesunate", "yes", "no", "none"), ("Mefloquine", "yes", "yes", "some"),
         ("Quinine", "no", "yes", "many")]
DOSE_HEAD = [("Drug", ""), ("Adult", "dose"), ("Child", "dose"), ("Days of", "treatment")]
DOSES = [("Artesunate", "200 mg", "4 mg/kg", "3"), ("Mefloquine", "250 mg", "5 mg/kg", "1")]


def wrapped_header(font, size):
    xs = [72, 190, 280, 370]
    content, lines, y = "", [], 720
    for head, body in ((DRUG_HEAD, DRUGS), (DOSE_HEAD, DOSES)):
        content += "".join(show(font, size, xs[c], y - 11 * k, cell[k])
                           for k in range(2) for c, cell in enumerate(head) if cell[k])
        # The header reads as a row whose cells wrap does: across up to the first cell
        # that wraps, its further line, then each cell after it in turn.
        lines += [head[0][0] + " " + head[1][0]] + [line for cell in head[1:] for line in cell][1:]
        y -= 30
        for row in body:
            content += "".join(show(font, size, xs[c], y, cell) for c, cell in enumerate(row))
            lines.append(" ".join(row))
            y -= 15
        y -= 25
    return content, lines


# A glossary of rows of one line, but for one whose term and description both wrap.
GLOSSES = [("Parasite", "A living thing that feeds on another"),
           ("Vector", "The mosquito that carries the parasite"),
           ("Relapse", "An attack that comes back after weeks"),
           ("Resistance", "A drug that no longer clears the parasite")]
WRAPPED_GLOSS = (["Artemisinin", "combination therapy"],
                 ["Treatment that joins two drugs, one of which",
                  "acts longer in the body"])


def glossary_row(font, size, at, header):
    """GLOSSES with WRAPPED_GLOSS as row `at`, terms at x 72 and descriptions at x 200, the
    rows 16 points apart and wrapped lines 11; `header` puts a header row above, or makes
    the wrapped row the header when it is 'wrapped'."""
    rows = [([t], [d]) for t, d in GLOSSES]
    rows.insert(at, WRAPPED_GLOSS)
    if header == "wrapped":
        rows = [(["Term of the", "glossary"], ["What the term means in this", "report"])] + rows
    elif header:
        rows = [(["Term"], ["Meaning"])] + rows
    content, lines, y = "", [], 720
    for term, description in rows:
        for k in range(max(len(term), len(description))):
            if k < len(term):
                content += show(font, size, 72, y - 11 * k, term[k])
            if k < len(description):
                content += show(font, size, 200, y - 11 * k, description[k])
        lines += ([term[0] + " " + description[0]] if len(term) == len(description) == 1
                  else term + description)
        y -= 11 * (max(len(term), len(description)) - 1) + 16
    return content, lines


# ---- Prose pieces ----------------------------------------------------------------------

# Justified French prose in which one line, short of words, takes wide gaps.
FRENCH = [l.split() for l in (
    "Le rapport de la commission reprend dans son ensemble les conclusions du groupe de",
    "travail sur le logement social et cite, pour illustrer les difficult\xe9s des locataires,",
    "la citation du Th\xe9\xe2tre de la Ville et du syndic d'immeuble",
    "dans la partie qui traite des charges communes et des travaux vot\xe9s par les",
    "copropri\xe9taires en assembl\xe9e g\xe9n\xe9rale au cours de l'ann\xe9e.")]


def justified(font, size, lines, measure=400):
    """`lines` of words set justified to `measure` points, each word its own string; the last
    line set ragged."""
    content, y = "", 720
    for k, words in enumerate(lines):
        natural = sum(width(font, w, size) for w in words)
        gap = (measure - natural) / (len(words) - 1) if k < len(lines) - 1 else \
            width(font, " ", size)
        content += words_at(font, size, 72, y, words, [gap] * len(words))
        y -= size * 1.2
    return content, [" ".join(words) for words in lines]


BLOOD_GAS = [("the bicarbonate HCO", 0), ("3", -1), ("\x96", 1), (" was low while PCO", 0),
             ("2", -1), (" stayed and H", 0), ("2", -1), ("O intake rose", 0)]
SALTS = [("the bicarbonate SO", 0), ("4", -1), ("2\x96", 1), (" was low while NH", 0),
         ("4", -1), ("+", 1), (" stayed and H", 0), ("2", -1), ("O intake rose", 0)]


def chemistry(font, size, table_after, pieces=BLOOD_GAS):
    """Prose whose second line carries sub- and superscripts (HCO3-, PCO2, H2O, or a charge
    after a count: SO42-, NH4+), each drawn as a string of its own, then a small table."""
    small, y = size * 0.7, 720
    content = show(font, size, 72, y, "The blood gas of the patient was taken at rest and")
    y -= size * 1.2
    x = 72
    for text, shift in pieces:
        s = small if shift else size
        content += show(font, s, x, y + shift * size * (0.35 if shift > 0 else 0.25), text)
        x += width(font, text, s)
    y -= size * 1.2
    content += show(font, size, 72, y, "over the next two days of the stay.")
    lines = ["The blood gas of the patient was taken at rest and",
             "".join(text for text, _ in pieces).replace("\x96", "\u2013"),
             "over the next two days of the stay."]
    if table_after:
        y -= size * 3
        for row in (("Day", "HCO3", "PCO2"), ("1", "18", "41"), ("2", "21", "40")):
            content += "".join(show(font, size, x, y, cell)
                               for x, cell in zip((72, 160, 248), row))
            lines.append(" ".join(row))
            y -= size * 1.4
    return content, lines


DROP_CAP_TEXT = [("OU", "must fill in the form before the end of"),
                 ("", "the month and send it to the"), ("", "office that gave it to you, with a"),
                 ("", "copy of your passport.")]
DROP_CAP_WORD = [("", "he board meets on the first Monday of"), ("", "every month in the hall of"),
                 ("", "the old school, and its minutes are"),
                 ("", "sent to the members a week later.")]


def drop_cap(font, size, letter="Y", text=DROP_CAP_TEXT):
    """A paragraph whose first letter is a drop cap three lines high, the rest of its first
    word beside it, in small capitals or not."""
    cap = size * 3.3
    cw = width(font, letter, cap)
    y = 720
    content = show(font, cap, 72, y - 2 * size * 1.2, letter)
    lines = []
    for k, (caps, rest) in enumerate(text):
        x = 72 + cw + 2 if k < 3 else 72
        if caps:
            content += show(font, size * 0.8, x, y, caps)
            x += width(font, caps, size * 0.8) + width(font, " ", size)
        content += show(font, size, x, y, rest)
        lines.append((letter + caps + (" " if caps else "") if k == 0 else "") + rest)
        y -= size * 1.2
    return content, lines


MANUAL = [("T", ["The size of an integer of 64 bits depends on the compiler and the"]),
          ("T", ["system it runs on.", "If your compiler uses a different convention, you",
                 "will have to"]),
          ("T", ["edit", "config.h", "and set", "LONG_TYPE", "yourself; the", "default is GNU C",
                 "(long long)."]),
          ("T", ["Other compilers are found by the configure script."])]


def manual(size):
    """A manual's paragraph whose lines are drawn in pieces with wide gaps between them, its
    third line with names in Courier."""
    content, lines, y = "", [], 720
    for _, pieces in MANUAL:
        x = 72
        for k, piece in enumerate(pieces):
            font = "C" if piece in ("config.h", "LONG_TYPE") else "T"
            content += show(font, size, x, y, piece)
            x += width(font, piece, size) + size * (1.6 if len(pieces) > 2 else 0.9)
        lines.append(" ".join(pieces))
        y -= size * 1.25
    return content, lines


SMALL_LEFT = ["The committee met four times in the", "year and heard the reports of the",
              "three working groups it had set up", "at its first meeting in January."]
SMALL_PRINT = ["* Figures for the last quarter are", "provisional and may change when the",
               "final accounts of the year are", "approved by the board in March."]
RIGHT_LIST = ["1. Opening of the meeting", "2. Minutes of the last meeting",
              "3. Report of the treasurer", "4. Election of the board", "5. Budget for next year",
              "6. Fees of the members", "7. Working groups", "8. Any other business"]


SHORT_LIST = ["Opening", "Minutes", "Treasurer", "Election", "Budget", "Fees", "Groups",
              "Other business"]


def small_print_columns(font, right_list=RIGHT_LIST, size=10, small=7, pitch=12, drop=4):
    """Two columns: on the left prose at `size`, then four lines of small print at `small`,
    `drop` points lower than the prose's pitch goes on; on the right a list at `size` whose
    lines meet the small print's baselines. Both columns keep `pitch`."""
    content, y = "", 720
    for line in SMALL_LEFT:
        content += show(font, size, 72, y, line)
        y -= pitch
    y -= drop
    small_top = y
    for line in SMALL_PRINT:
        content += show(font, small, 72, y, line)
        y -= pitch
    y = small_top + pitch * 4
    for line in right_list:
        content += show(font, size, 320, y, line)
        y -= pitch
    return content, SMALL_LEFT + SMALL_PRINT + right_list


# A form's head: its number and office in a column on the left, the title beside them, and
# under both the rows of the form, a part's label joined to its heading by the lines of
# prose around it.
FORM_HEAD = [("H", 6.5, 36, 740, "Form"), ("HB", 22, 56, 740, "7004"),
             ("H", 7, 36, 728, "(Rev. December 2018)"),
             ("H", 7, 36, 716, "Department of the Treasury"),
             ("H", 7, 36, 709, "Internal Revenue Service"), ("H", 7, 60, 699, "(99)")]
FORM_TITLE = [("HB", 11, 150, 745, "Application for Automatic Extension of Time To File"),
              ("HB", 11, 162, 732, "Certain Business Income Tax and Other Returns"),
              ("H", 8, 200, 719, "File a separate application for each return.")]
FORM_ROWS = [("H", 7, 480, 699, "OMB No. 1545-0233"),
             ("H", 7, 90, 686, "Name of the filer, as shown on the return"),
             ("H", 7, 90, 672, "Number, street, and room or suite no. (If a P.O. box, see"
              " instructions.)"),
             ("H", 8, 36, 640, "Note: File the request for extension by the due date of the"
              " return. See instructions before completing this form."),
             ("HB", 8, 41, 628, "Part I"),
             ("HB", 8, 75, 628, "Automatic Extension for Certain Business Income Tax and Other"
              " Returns."),
             ("H", 8, 45, 616, "1 Enter the form code for the return listed below that this"
              " application is for")]


def form_head():
    """The head of a form, then its rows, drawn top down."""
    pieces = FORM_HEAD + FORM_TITLE + FORM_ROWS
    content = "".join(show(*piece) for piece in sorted(pieces, key=lambda p: -p[3]))
    lines = [piece[-1] for piece in pieces]
    return content, lines[:-3] + [lines[-3] + " " + lines[-2], lines[-1]]


# ---- Tracked text ----------------------------------------------------------------------

PHRASES = ["FINANCIAL HIGHLIGHTS", "ANNUAL REPORT 2024", "1 in 11", "2023", "Little lilies fill",
           "QUARTER 4 RESULTS 2023", "FIFTH ILLICIT LIST", "PAGE 17 OF 240"]
METHODS = ("Tc", "TJ", "Td", "Tz")


def tracked(font, size, track, method, text, y):
    """`text` in `font` at `size` from (40, y), its letters `track` em apart: by character
    spacing (Tc), by text-array adjustments (TJ), by one move and string a letter (Td), or
    condensed to half width with character spacing (Tz)."""
    spacing = track * size
    # The text state outlives its text object: each line sets the scaling and spacing.
    if method == "Tc":
        return "BT /%s %g Tf 100 Tz %g Tc 40 %g Td (%s) Tj ET\n" % (font, size, spacing, y,
                                                                  esc(text))
    if method == "TJ":
        return "BT /%s %g Tf 100 Tz 0 Tc 40 %g Td [%s] TJ ET\n" % (
            font, size, y, " ".join("(%s) %g" % (esc(c), -track * 1000) for c in text))
    if method == "Tz":
        return "BT /%s %g Tf 50 Tz %g Tc 40 %g Td (%s) Tj ET\n" % (font, size, spacing, y,
                                                                 esc(text))
    # Each move is taken from the origin of the letter before, a blank left out.
    out, x, origin = "BT /%s %g Tf 100 Tz 0 Tc 40 %g Td " % (font, size, y), 0.0, 0.0
    for c in text:
        if c != " ":
            out += "%g 0 Td (%s) Tj " % (x - origin, esc(c))
            origin = x
        x += width(font, c, size) + spacing
    return out + "ET\n"


def tracked_page(font, size, start, phrases=PHRASES):
    """The phrases from `start` on that fit at `size`, tracked 0.15 and 0.3 em every way, a
    line each: pages that start at other phrases give each way letters and digits."""
    content, lines, y, k = "", [], 740, start
    for track in (0.15, 0.3):
        for method in METHODS:
            text = phrases[k % len(phrases)]
            while len(text) * (0.75 + track) * size > 540:
                k += 1
                text = phrases[k % len(phrases)]
            k += 1
            content += tracked(font, size, track, method, text, y)
            lines.append(text)
            y -= 2.2 * size
    return content, lines


# ---- Blanks, marks and codes inside words ----------------------------------------------

LATE_BLANKS = "Amounts represent the recorded investment in loans after charges"


def late_blanks(font, size, text=LATE_BLANKS):
    """`text` drawn as a producer does that draws each word's last letter with the next
    word's first, kerned a space apart, then the space itself at its place between them,
    then the rest of the next word."""
    words = text.split()
    space = width(font, " ", size)
    out, x = "", 72.0
    y = 700
    out += show(font, size, x, y, words[0][:-1])
    x += width(font, words[0][:-1], size)
    for k in range(len(words) - 1):
        last, first = words[k][-1], words[k + 1][0]
        out += "BT /%s %g Tf %g %g Td [(%s) %g (%s)] TJ ET\n" % (
            font, size, x, y, esc(last), -space * 1000 / size, esc(first))
        blank_x = x + width(font, last, size)
        out += show(font, size, blank_x, y, " ")
        x = blank_x + space + width(font, first, size)
        rest = words[k + 1][1:-1] if k + 1 < len(words) - 1 else words[k + 1][1:]
        out += show(font, size, x, y, rest)
        x += width(font, rest, size)
    return out, [text]


def control_code_font():
    """Helvetica whose code 0x93 (an opening quote) maps to U+0010 and 0x94 to U+0011, as
    producers map quotes that have no glyph name."""
    cmap = ("/CIDInit /ProcSet findresource begin 12 dict begin begincmap\n"
            "/CMapName /Quotes def 1 begincodespacerange <00> <FF> endcodespacerange\n"
            "1 beginbfrange <20> <7E> <0020> endbfrange\n"
            "2 beginbfchar <93> <0010> <94> <0011> endbfchar\n"
            "endcmap CMapName currentdict /CMap defineresource pop end end\n")
    return ("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding"
            " /ToUnicode %(cmap)s >>", cmap)


def clipped_cells(font, size, cells, cell_width):
    """One row of cells, each clipped to its cell, the text of each running past it."""
    out, x = "", 72
    for text in cells:
        out += "q %g 690 %g 20 re W n BT /%s %g Tf %g 700 Td (%s) Tj ET Q\n" % (
            x, cell_width - 2, font, size, x + 1, esc(text))
        x += cell_width
    return out


# ---- Arabic and Persian inside English lines -------------------------------------------

def _forms():
    forms = {}
    for cp in list(range(0xfb50, 0xfe00)) + list(range(0xfe70, 0xff00)):
        decomposition = unicodedata.decomposition(chr(cp)).split()
        if len(decomposition) == 2 and decomposition[0] in ("<isolated>", "<final>",
                                                            "<initial>", "<medial>"):
            forms.setdefault(int(decomposition[1], 16), {})[decomposition[0][1:-1]] = cp
    return forms


_FORMS = None
# Letters that join only the letter before them.
RIGHT_JOINING = set("\u0622\u0623\u0624\u0625\u0627\u062f\u0630\u0631\u0632\u0648\u0698")


def shaped(text):
    """The glyphs of the Arabic `text` (logical order) from left to right as they stand on
    the page: each letter in its joined form, each mark after its letter, a ZWNJ where it
    stands."""
    global _FORMS
    _FORMS = _FORMS or _forms()
    clusters = []
    for c in text:
        if unicodedata.category(c) == "Mn" and clusters:
            clusters[-1].append(c)
        else:
            clusters.append([c])

    def letter(k):
        return 0 <= k < len(clusters) and clusters[k][0] not in "\u200c " and \
            clusters[k][0] in _FORMS

    glyphs = []
    for k, cluster in enumerate(clusters):
        c = cluster[0]
        if c in _FORMS:
            before = letter(k - 1) and clusters[k - 1][0] not in RIGHT_JOINING
            after = letter(k + 1) and c not in RIGHT_JOINING
            form = {(True, True): "medial", (True, False): "final",
                    (False, True): "initial", (False, False): "isolated"}[(before, after)]
            glyphs.append([_FORMS[c].get(form, _FORMS[c].get("isolated", ord(c))), c] +
                          cluster[1:])
        else:
            glyphs.append([ord(c), c] + cluster[1:])
    return glyphs[::-1]


def arabic_line(size, y, parts):
    """A line in the DejaVu Sans font /A: `parts` are English text and Arabic text (given
    in logical order, drawn shaped from left to right, each mark centred over its letter
    by a text-array adjustment). Answers the content and the ToUnicode entries."""
    ttf = program(DEJAVU)
    out, unicode = "BT /A %g Tf 72 %g Td [" % (size, y), {}
    for text, is_arabic in parts:
        if not is_arabic:
            for c in text:
                gid = ttf.cmap[ord(c)]
                unicode[gid] = c
                out += "<%04X>" % gid
            continue
        for glyph in shaped(text):
            gid = ttf.cmap[glyph[0]]
            unicode[gid] = glyph[1]
            out += "<%04X>" % gid
            advance = ttf.advance(gid)
            for mark in glyph[2:]:
                mark_gid = ttf.cmap[ord(mark)]
                unicode[mark_gid] = mark
                # The mark's outline spans 220 to 804 of 2048 units from its origin.
                out += " %g <%04X>" % (advance / 2 + 250, mark_gid)
    return out + "] TJ ET\n", unicode


def to_unicode(entries):
    lines = ["<%04X> <%s>" % (gid, "".join("%04X" % ord(c) for c in text))
             for gid, text in sorted(entries.items())]
    chunks = [lines[k:k + 100] for k in range(0, len(lines), 100)]
    return ("/CIDInit /ProcSet findresource begin 12 dict begin begincmap\n"
            "/CMapName /Glyphs def 1 begincodespacerange <0000> <FFFF> endcodespacerange\n" +
            "".join("%d beginbfchar\n%s\nendbfchar\n" % (len(c), "\n".join(c)) for c in chunks) +
            "endcmap CMapName currentdict /CMap defineresource pop end end\n")


# Right-to-left words in logical order: a verb with its vowel marks, two words, and two
# Persian words whose parts a ZWNJ keeps from joining.
ARABIC_MARKED = "\u062a\u064e\u0642\u0631\u064e\u0626\u0650\u064a\u0646\u064e"
ARABIC_TWO = "\u0643\u062a\u0627\u0628 \u062c\u062f\u064a\u062f"
PERSIAN_VERB = "\u0645\u06cc\u200c\u062e\u0648\u0627\u0647\u0645"
PERSIAN_PLURAL = "\u06a9\u062a\u0627\u0628\u200c\u0647\u0627"


# ---- Vertical Japanese -----------------------------------------------------------------

def vertical_lines(size, x, top, lines, pitch, track=0, font="V", path=DROID):
    """`lines` of Japanese set vertically in the Droid font /V (Identity-V), the first at x,
    each next one `pitch` points to its left, their characters `track` em further apart by
    character spacing (down the column, so negative); or in another font `font` of Identity-V
    whose program is `path`. Answers the content and ToUnicode entries."""
    ttf = program(path)
    out, unicode = "", {}
    spacing = " %g Tc" % (-track * size) if track else ""
    for k, line in enumerate(lines):
        codes = ""
        for c in line:
            gid = ttf.cmap[ord(c)]
            unicode[gid] = c
            codes += "%04X" % gid
        out += "BT /%s %g Tf%s %g %g Td <%s> Tj ET\n" % (font, size, spacing, x - k * pitch, top,
                                                           codes)
    return out, unicode


NOVEL = ["吾輩は猫である名前はまだ無い", "どこで生れたかとんと見当がつかぬ",
         "何でも薄暗いじめじめした所で", "ニャーニャー泣いていた事だけは記憶している"]
GAZETTE_TOP = ["市議会は昨日本会議を開き", "新年度の予算案を可決した", "一般会計は前年度より",
               "三パーセント増えて過去", "最大の規模となった市長", "は子育て支援に力を入れ",
               "ると述べた"]
GAZETTE_BOTTOM = ["駅前の再開発について", "住民の説明会が来月開か", "れる市は商業施設と住宅",
                  "を合わせた建物を計画し", "ており意見を募っている"]

VERTICAL_TRACKED = ["FINANCIAL", "ANNUAL REPORT", "QUARTER 4", "Little lilies fill"]


# ---- The cases -------------------------------------------------------------------------

def _cases():
    cases = []
    # Lists set in columns: read down each column, however well their entries line up
    # across; with and without rules, drawn row by row and column by column.
    for font, size, columns, rules, by_columns in (
            ("H", 9, 4, True, False), ("T", 10, 3, False, False), ("C", 8, 5, True, False),
            ("L", 9, 4, False, False), ("H", 9, 4, True, True), ("T", 10, 5, False, True)):
        content, entries = column_list(font, size, columns, 12, rules, by_columns,
                                       heading="--- a ---" if columns == 4 else None)
        cases.append(("column list %s %g pt, %d columns%s, drawn by %s" % (
            font, size, columns, " with rules" if rules else "",
            "columns" if by_columns else "rows"), content, entries))
    content, entries = column_list("H", 9, 3, 10, False, False, numbered=True)
    cases.append(("numbered list in 3 columns", content, entries))
    # Listings whose comments stand in a column of their own.
    for code_font, comment_font, comments_after in (("C", "C", False), ("C", "T", False),
                                                    ("C", "C", True), ("H", "H", False)):
        cases.append(("listing %s with comments in %s%s" % (
            code_font, comment_font, ", drawn after the code" if comments_after else ""),
            listing(code_font, comment_font, 9, 300, comments_after), listing_lines()))
    for font in ("H", "T"):
        cases.append(("numbered definitions %s" % font,) + numbered_definitions(font, 9, "HB"))
    for pieces in ("cells", "halves"):
        cases.append(("ruled Courier table, %s" % pieces,) + ruled_courier(9, pieces))
    for font, by_cells in (("H", False), ("H", True), ("T", False), ("C", False)):
        cases.append(("seven columns of two-line cells %s, by %s" % (
            font, "cells" if by_cells else "lines"),) + two_line_rows(font, 8, by_cells))
    for font in ("H", "T"):
        cases.append(("wrapped header over rows of one line %s" % font,) +
                     wrapped_header(font, 9))
    for font in ("H", "T", "C"):
        for at, header in ((0, None), (2, None), (4, None), (2, True), (0, "wrapped")):
            cases.append(("glossary %s, wrapped row at %d%s" % (
                font, at, {None: "", True: " under a header", "wrapped": " under a wrapped"
                           " header"}[header]),) + glossary_row(font, 9, at, header))
    # Prose pieces.
    for font in ("T", "H"):
        cases.append(("justified prose with wide gaps %s" % font,) + justified(font, 10, FRENCH))
    for font in ("T", "H"):
        cases.append(("sub- and superscripts %s, then a table" % font,) +
                     chemistry(font, 10, True))
    cases.append(("sub- and superscripts alone",) + chemistry("T", 11, False))
    cases.append(("drop cap",) + drop_cap("T", 10))
    cases.append(("manual line with wide gaps",) + manual(10))
    for font in ("H", "T"):
        cases.append(("small print in the left column %s" % font,) + small_print_columns(font))
    # Tracked letters and digits, every way.
    for f, font in enumerate(("H", "T", "C", "L")):
        for s, size in enumerate((9, 12, 18, 28)):
            cases.append(("tracked %s %g pt" % (font, size),) +
                         tracked_page(font, size, 3 * f + s))
    # Blanks drawn late, control codes, clipped cells.
    for font, size in (("H", 9), ("T", 10), ("L", 9)):
        cases.append(("blanks drawn after the letters around them %s" % font,) +
                     late_blanks(font, size))
    cases.append(("control code after a space",
                  show("Q", 10, 72, 700, "the label of \x93survival\x94 stays on"),
                  ["the label of \x10survival\x11 stays on"]))
    for font in ("H", "C"):
        cells = ["33:AAAAAAAAAAAAAAAAAAAAAA", "33:AAAAAAAAAAAAAAAAAAAAAA", "34:BBBBBBBB"]
        cases.append(("clipped cells %s" % font, clipped_cells(font, 9, cells, 80),
                      [" ".join(cells)]))
    return cases


def _script_cases():
    """The cases that need the Type 0 fonts: each answers (name, content, lines) and adds
    to the ToUnicode entries of its font."""
    arabic, vertical, cases = {}, {}, []
    for name, before, word, after in (
            ("Arabic word with marks inside English", "The verb ", ARABIC_MARKED,
             " means you read."),
            ("two Arabic words inside English", "A ", ARABIC_TWO, " is a new book."),
            ("Persian word with a ZWNJ inside English", "I say ", PERSIAN_VERB,
             " to mean I want."),
            ("Persian plural with a ZWNJ", "The ", PERSIAN_PLURAL, " are books.")):
        parts, lines = [(before, False), (word, True), (after, False)], [before + word + after]
        content, unicode = arabic_line(12, 700, parts)
        arabic.update(unicode)
        cases.append((name, content, lines))
    content, unicode = vertical_lines(16, 500, 740, NOVEL, 24)
    vertical.update(unicode)
    cases.append(("vertical Japanese, four lines", content, NOVEL))
    top, u1 = vertical_lines(12, 520, 760, GAZETTE_TOP, 15)
    bottom, u2 = vertical_lines(12, 520, 560, GAZETTE_BOTTOM, 15)
    head, u3 = vertical_lines(20, 560, 760, ["市の予算過去最大に"], 24)
    vertical.update(u1)
    vertical.update(u2)
    vertical.update(u3)
    cases.append(("vertical gazette", head + top + bottom + "0.5 w 380 575 m 570 575 l S\n",
                  ["市の予算過去最大に"] + GAZETTE_TOP + GAZETTE_BOTTOM))
    return cases, arabic, vertical


def _line_cases():
    """More cases of prose lines and columns: scripts and drop caps set otherwise, listings
    whose code and comments pass for prose or whose comments are few, and small print beside
    a list of short entries."""
    cases = [("sub- and superscripts H, a charge after a count",) +
             chemistry("H", 9, True, SALTS),
             ("drop cap H, the rest of its word beside it",) +
             drop_cap("H", 11, "T", DROP_CAP_WORD)]
    for code_font, comment_font, rows, what in (
            ("C", "C", STATEMENTS, "statements"), ("H", "T", STATEMENTS, "statements"),
            ("C", "C", FEW_COMMENTS, "few comments"), ("L", "L", FEW_COMMENTS, "few comments")):
        cases.append(("listing %s of %s, comments in %s" % (code_font, what, comment_font),
                      listing(code_font, comment_font, 9, 300, False, rows), listing_lines(rows)))
    cases.append(("listing C of statements, comments drawn after the code",
                  listing("C", "C", 9, 300, True, STATEMENTS), listing_lines(STATEMENTS)))
    for font in ("H", "T"):
        cases.append(("small print in the left column %s, a list of short entries" % font,) +
                     small_print_columns(font, SHORT_LIST))
    for font, size, small, pitch, drop in (("C", 10, 7, 12, 18), ("L", 11, 8, 13, 6),
                                           ("T", 12, 9, 14, 7)):
        cases.append(("small print in the left column %s at %g pt beside a list at %g pt" %
                      (font, small, size),) +
                     small_print_columns(font, SHORT_LIST, size, small, pitch, drop))
    cases.append(("form head, its title beside the office, a part's label joined to its heading",)
                 + form_head())
    return cases


def reading_cases():
    """The cases as (name, content, lines), with the ToUnicode entries of the Arabic, the
    vertical and the vertical Latin font."""
    cases, arabic, vertical = _script_cases()
    latin_cases, latin = _vertical_latin_cases()
    return _cases() + cases + _line_cases() + latin_cases, arabic, vertical, latin


def _vertical_latin_cases():
    """Latin letters down a column in DejaVu Sans as Identity-V (/W), tracked by character
    spacing as a heading may be: the cases and the ToUnicode entries of /W."""
    cases, latin = [], {}
    for track in (0.15, 0.3):
        content, unicode = vertical_lines(16, 500, 740, VERTICAL_TRACKED, 40, track, "W", DEJAVU)
        latin.update(unicode)
        cases.append(("vertical letters tracked %g em by Tc" % track, content, VERTICAL_TRACKED))
    return cases, latin


def reading_doc():
    """The pages of reading_cases() in one file, and the cases."""
    cases, arabic, vertical, latin = reading_cases()
    n = len(cases)
    fonts = {key: "<< /Type /Font /Subtype /Type1 /BaseFont /%s /Encoding /WinAnsiEncoding >>"
             % name for key, name in (("H", "Helvetica"), ("T", "Times-Roman"), ("C", "Courier"),
                                      ("HB", "Helvetica-Bold"))}
    # Objects: 1 catalog, 2 pages, 3.. fonts and their parts, then pages and contents.
    objects = ["<< /Type /Catalog /Pages 2 0 R >>", None]
    names = {}
    for name, body in fonts.items():
        objects.append(body)
        names[name] = len(objects)
    quotes, cmap = control_code_font()
    objects.append(("", cmap))
    objects.append(quotes % {"cmap": "%d 0 R" % len(objects)})
    names["Q"] = len(objects)
    # Liberation Sans, simple TrueType with WinAnsi codes.
    ttf = program(LIBERATION)
    objects.append(("/Length1 %d" % len(ttf.data), ttf.data))
    objects.append("<< /Type /FontDescriptor /FontName /LiberationSans /Flags 32"
                   " /FontBBox [-544 -303 1302 980] /ItalicAngle 0 /Ascent 905 /Descent -212"
                   " /CapHeight 729 /StemV 80 /FontFile2 %d 0 R >>" % len(objects))
    widths = " ".join("%d" % round(ttf.advance(ttf.cmap.get(c, 0))) for c in range(32, 256))
    objects.append("<< /Type /Font /Subtype /TrueType /BaseFont /LiberationSans"
                   " /Encoding /WinAnsiEncoding /FirstChar 32 /LastChar 255 /Widths [%s]"
                   " /FontDescriptor %d 0 R >>" % (widths, len(objects)))
    names["L"] = len(objects)
    for key, path, entries, encoding, extra in (
            ("A", DEJAVU, arabic, "Identity-H", ""),
            ("V", DROID, vertical, "Identity-V", " /DW2 [880 -1000]"),
            ("W", DEJAVU, latin, "Identity-V", " /DW2 [880 -1000]")):
        ttf = program(path)
        objects.append(("/Length1 %d" % len(ttf.data), ttf.data))
        objects.append("<< /Type /FontDescriptor /FontName /%sFont /Flags 4"
                       " /FontBBox [-1000 -500 2000 1200] /ItalicAngle 0 /Ascent 880"
                       " /Descent -120 /CapHeight 700 /StemV 80 /FontFile2 %d 0 R >>"
                       % (key, len(objects)))
        w = " ".join("%d [%d]" % (gid, round(ttf.advance(gid))) for gid in sorted(entries))
        objects.append("<< /Type /Font /Subtype /CIDFontType2 /BaseFont /%sFont"
                       " /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >>"
                       " /FontDescriptor %d 0 R /CIDToGIDMap /Identity /W [%s]%s >>"
                       % (key, len(objects), w, extra))
        objects.append(("", to_unicode(entries)))
        objects.append("<< /Type /Font /Subtype /Type0 /BaseFont /%sFont /Encoding /%s"
                       " /DescendantFonts [%d 0 R] /ToUnicode %d 0 R >>"
                       % (key, encoding, len(objects) - 1, len(objects)))
        names[key] = len(objects)
    resources = "<< /Font << %s >> >>" % " ".join("/%s %d 0 R" % kv for kv in names.items())
    first_page = len(objects) + 1
    objects[1] = ("<< /Type /Pages /Kids [%s] /Count %d /MediaBox [0 0 612 792]"
                  " /Resources %s >>" % (" ".join("%d 0 R" % (first_page + k) for k in range(n)),
                                         n, resources))
    objects += ["<< /Type /Page /Parent 2 0 R /Contents %d 0 R >>" % (first_page + n + k)
                for k in range(n)]
    objects += [("", content.encode("latin-1") if all(ord(c) < 256 for c in content)
                 else content.encode("utf-8")) for _, content, _ in cases]
    return pdf(objects), cases
