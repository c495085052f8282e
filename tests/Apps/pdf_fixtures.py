"""Small PDF files written by the program tests and the golden-file tests."""


def pdf(objects):
    """A PDF file of the given object bodies (object 1 is the catalog). A body given as a
    (dictionary, data) pair becomes a stream with its /Length."""
    out = bytearray(b"%PDF-1.7\n%\xe2\xe3\xcf\xd3\n")
    offsets = []
    for num, body in enumerate(objects, 1):
        offsets.append(len(out))
        if isinstance(body, tuple):
            entries, data = body
            data = data.encode("latin-1") if isinstance(data, str) else data
            body = "<< %s /Length %d >>\nstream\n" % (entries, len(data))
            out += b"%d 0 obj\n%s%s\nendstream\nendobj\n" % (num, body.encode("latin-1"), data)
        else:
            out += b"%d 0 obj\n%s\nendobj\n" % (num, body.encode("latin-1"))
    xref = len(out)
    out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)
    out += b"".join(b"%010d 00000 n \n" % off for off in offsets)
    out += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (
        len(objects) + 1, xref)
    return bytes(out)


def flat_doc(pages, count=None, tree_attrs="/MediaBox [0 0 612 792]"):
    """One page-tree node over pages given as the extra entries of each page dictionary."""
    kids = " ".join("%d 0 R" % (i + 3) for i in range(len(pages)))
    return pdf(["<< /Type /Catalog /Pages 2 0 R >>",
                "<< /Type /Pages /Kids [%s] /Count %s %s >>" % (
                    kids, len(pages) if count is None else count, tree_attrs)] +
               ["<< /Type /Page /Parent 2 0 R %s >>" % p for p in pages])


def sized_doc(n):
    """n pages; page k is k*10 wide, so that its page-information line names it."""
    return flat_doc(["/MediaBox [0 0 %d 100]" % (10 * k) for k in range(1, n + 1)])


# Fonts of the text fixtures: Helvetica and Times-Roman with WinAnsi codes, and a
# Helvetica whose code 128 is the fi ligature.
FONTS = "/Font << /F1 3 0 R /F2 4 0 R /F3 5 0 R >>"
FONT_OBJECTS = [
    "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
    "<< /Type /Font /Subtype /Type1 /BaseFont /Times-Roman /Encoding /WinAnsiEncoding >>",
    "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica"
    " /Encoding << /Type /Encoding /Differences [128 /fi] >> >>",
]


def text_doc(contents, forms=(), page_attrs=""):
    """Pages of text: `contents` holds one content stream a page; `forms` form XObjects
    (named /X1, /X2, ... in every page's resources, each given as (bbox, content))."""
    n_pages = len(contents)
    first_page = 3 + len(FONT_OBJECTS)
    first_content = first_page + n_pages
    first_form = first_content + n_pages
    xobjects = " ".join("/X%d %d 0 R" % (i + 1, first_form + i) for i in range(len(forms)))
    resources = "<< %s /XObject << %s >> >>" % (FONTS, xobjects)
    kids = " ".join("%d 0 R" % (first_page + i) for i in range(n_pages))
    objects = ["<< /Type /Catalog /Pages 2 0 R >>",
               "<< /Type /Pages /Kids [%s] /Count %d /MediaBox [0 0 612 792] /Resources %s >>"
               % (kids, n_pages, resources)]
    objects += FONT_OBJECTS
    objects += ["<< /Type /Page /Parent 2 0 R /Contents %d 0 R %s >>" %
                (first_content + i, page_attrs) for i in range(n_pages)]
    objects += [("", c) for c in contents]
    objects += [("/Type /XObject /Subtype /Form /BBox [%s] /Resources %s" % (bbox, resources),
                 content) for bbox, content in forms]
    return pdf(objects)


# The fixtures of the golden files: ordinary prose in two paragraphs with a hyphenated
# word, a ligature and accented letters; a second page in another font, size and colour
# with text drawn by nested forms; a two-column page.
PROSE = text_doc([
    "BT /F1 14 Tf 72 720 Td (Reading order test) Tj ET\n"
    "BT /F1 10 Tf 72 690 Td 12 TL (The quick brown fox jumps over the lazy dog, and the) Tj"
    " T* (caf\xe9 serves cr\xe8me br\xfbl\xe9e to every exam-) Tj"
    " T* (ple guest who asks for it.) Tj ET\n"
    "BT /F3 10 Tf 72 630 Td (A \x80ne \x80eld of \x80gures.) Tj ET\n",
    "BT /F2 12 Tf 0.8 0 0 rg 72 720 Td (Times in red, twelve points.) Tj ET\n"
    "q 1 0 0 1 72 600 cm /X1 Do Q\n",
], forms=[("0 0 300 100", "BT /F1 9 Tf 0 50 Td (Text of the outer form.) Tj ET\n"
                          "q 1 0 0 1 0 20 cm /X2 Do Q\n"),
          ("0 0 300 30", "BT /F2 9 Tf 0 0 Td (Text of the inner form.) Tj ET\n")])

COLUMNS = text_doc([
    "BT /F1 10 Tf 12 TL 72 700 Td (Left column first line) Tj T* (left column second line) Tj"
    " T* (left column third line) Tj ET\n"
    "BT /F1 10 Tf 12 TL 330 700 Td (Right column first line) Tj T* (right column second) Tj"
    " T* (right column third line) Tj ET\n"
    "BT /F1 10 Tf 72 100 Td [(Kerned) -250 (words) 120 (and) -300 (gaps)] TJ ET\n",
])

EMPTY_PAGE = text_doc(["0 0 1 rg 72 72 200 200 re f\n"])

# Text that every output form must escape or encode: XML's special characters, a quote
# inside a text run, letters beyond Latin-1 and one beyond the Basic Multilingual Plane
# (the letters A to C of a ToUnicode map: U+03A9, U+20AC and U+1F600), and a U+0000 (D),
# which must not end the console's text.
ESCAPES = pdf([
    "<< /Type /Catalog /Pages 2 0 R >>",
    "<< /Type /Pages /Kids [3 0 R] /Count 1 /MediaBox [0 0 612 792] >>",
    "<< /Type /Page /Parent 2 0 R /Contents 4 0 R"
    " /Resources << /Font << /F1 5 0 R /F2 6 0 R >> >> >>",
    ("", "BT /F1 12 Tf 72 700 Td (Fish & chips <cheap> \"quoted\" it's) Tj ET\n"
         "BT /F2 12 Tf 72 670 Td (A B C D) Tj ET\n"),
    "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
    "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /ToUnicode 7 0 R >>",
    ("", "/CIDInit /ProcSet findresource begin 12 dict begin begincmap\n"
         "/CMapName /Escapes def 1 begincodespacerange <00> <FF> endcodespacerange\n"
         "4 beginbfchar <41> <03A9> <42> <20AC> <43> <D83DDE00> <44> <0000> endbfchar\n"
         "endcmap CMapName currentdict /CMap defineresource pop end end\n"),
])


# Pages whose rows are placed cell by cell, for the reading order: listings of keys and
# values in Courier and Helvetica, report tables of three to six columns and code with
# aligned trailing comments, each drawn both row by row and column by column, two columns
# of prose beside a table, tables whose cells wrap, and running text beside code. ROWS_PAGES
# holds each page's name and lines as it must read them.
def cells(font, size, xs, top, rows, by_columns, pitch=None):
    """The content that places each cell of `rows` on its own, column i at xs[i], the first
    row's baseline at `top`."""
    pitch = pitch or size * 1.2
    order = ([(r, i) for i in range(len(xs)) for r in range(len(rows))] if by_columns else
             [(r, i) for r in range(len(rows)) for i in range(len(xs))])
    return "".join("BT /%s %g Tf %g %g Td (%s) Tj ET\n" % (font, size, xs[i], top - r * pitch,
                                                          rows[r][i])
                   for r, i in order if rows[r][i])


BIBLIOGRAPHY = [("author", "= {Vasylenko, M. V.},"), ("title", "= {Theory of oscillations},"),
                ("publisher", "= {Vyshcha shkola},"), ("address", "= {Kyiv},"),
                ("year", "= {1992}")]
FORM = [("Name:", "Olena Kovalenko"), ("Date of birth:", "12 May 1987"), ("City:", "Lviv"),
        ("Telephone number:", "+380 32 555 0101"), ("Status:", "active")]
REPORT = [("No", "Type", "Process", "Time", "Node", "Size"),
          ("20", "progress", "<0.17.0>", "16:14:54", "alpha", "12"),
          ("19", "progress", "<0.14.0>", "16:14:53", "beta", "7"),
          ("18", "error", "<0.15.0>", "16:14:52", "gamma", "1024"),
          ("17", "info", "<0.9.2>", "16:14:50", "delta", "33")]
CODE = [("mov eax, ebx", "; copy the count"), ("add eax, 4", "; skip the header"),
        ("shl eax, 2", "; four bytes each"), ("call alloc_block", "; room for them"),
        ("test eax, eax", "; none left?"), ("jz fail", "")]
PROSE_LEFT = ["The first column of prose runs down the", "left half of the page in lines",
              "that fill the column from its left edge", "to the gutter, as a book sets",
              "its text, and it goes on for a while."]
PROSE_RIGHT = ["The second column starts at the top of", "the right half and must be read",
               "only after the whole left column has", "been read, although its lines share",
               "their baselines with the left ones."]


# A parts list whose descriptions wrap onto a second line, set closer than the rows.
PARTS = [("1", "Bolt", "A steel bolt of ten", "0.50"), ("", "", "millimetres, zinc plated", ""),
         ("2", "Nut", "A matching nut", "0.20"), ("3", "Washer", "A flat washer for the", "0.05"),
         ("", "", "bolt above", ""), ("4", "Spring", "A coil spring", "1.10")]


# Running text in a column on the left, beside code with trailing comments on the right
# whose rows meet the text's lines on four baselines: the text reads whole, then the code.
RUNNING = [("The column of running text on the left",), ("goes on from line to line as prose does,",),
           ("and a reader takes it in from the top",), ("down to its end before turning to the",),
           ("code that stands beside it on the right",), ("of the page, with comments of its own.",)]
COMMENTED = [("x = 1;", "// one"), ("y = 2;", "// two"), ("", ""), ("z = x+y;", "// sum"),
             ("print(z);", "// show")]


# Code whose comments follow some lines closely, so that those lines come whole, and others
# at a distance, as cells of their rows.
NEAR_AND_FAR = [("x = 1;", "// one"), ("y = x + 2;", "// three"), ("z = y * y;", "// nine"),
                ("return z;", "// done")]


def _beside_code(font, code_first):
    prose = cells("H", 10, [72], 720, RUNNING, False)
    code = cells(font, 10, [320, 400], 720, COMMENTED, False)
    return code + prose if code_first else prose + code


def _wrapped_cells(xs, top, by_columns=False, rows=PARTS):
    """`rows` (PARTS) row by row or column by column, each cell placed on its own: rows 24
    points apart, the further line of a cell 11 points below its first."""
    ys, y = [], top
    for r, row in enumerate(rows):
        y -= 0 if r == 0 else 11 if not row[0] else 24
        ys.append(y)
    order = ([(r, i) for i in range(len(xs)) for r in range(len(rows))] if by_columns else
             [(r, i) for r in range(len(rows)) for i in range(len(xs))])
    return "".join("BT /H 10 Tf %g %g Td (%s) Tj ET\n" % (xs[i], ys[r], rows[r][i])
                   for r, i in order if rows[r][i])


def _wrapped_lines(rows):
    """How `rows` (PARTS) read where the further lines of a cell can be seen to wrap: the row
    across up to the cell that wraps, its further lines, then the rest of the row."""
    lines = []
    for r, row in enumerate(rows):
        if not row[0]:
            continue
        further = []
        for below in rows[r + 1:]:
            if below[0]:
                break
            further.append(below)
        wraps = next((i for i, cell in enumerate(further[0]) if cell), len(row)) \
            if further else len(row)
        lines.append(" ".join(c for c in row[:wraps + 1] if c))
        lines += [below[wraps] for below in further]
        lines += [" ".join(c for c in row[wraps + 1:] if c)] if any(row[wraps + 1:]) else []
    return lines


# PARTS as a table of two columns, a part and its description.
TERMS = [(part, description) for _, part, description, _ in PARTS]


# A glossary: terms and descriptions that both wrap onto lines 11 points apart, the rows 8
# points further apart than that. Each term and each description reads whole, in turn.
GLOSSARY = [(["Rapid diagnostic", "test"], ["Immunoassays that detect antigens of the",
                                           "parasite in a drop of blood within",
                                           "twenty minutes."]),
            (["Light", "microscopy"], ["A stained blood film looked at under a",
                                       "microscope by a trained reader."]),
            (["Polymerase chain", "reaction"], ["A test that copies the parasite's genes",
                                                "until there are enough of them to",
                                                "be seen."])]


# A roster in groups of three rows 11 points apart, the groups 19 points apart: its rows
# read whole, though each group looks like cells wrapping onto as many lines each.
ROSTER = [[("Monday", "Olena reads the meters and writes the figures down"),
           ("Tuesday", "Petro checks the pumps and the valves of the plant"),
           ("Wednesday", "Iryna answers the letters that came in the week")],
          [("Thursday", "Olena orders the parts that the pumps will need"),
           ("Friday", "Petro sends the week's figures to the head office"),
           ("Saturday", "Iryna locks the plant and hands the keys over")]]


def _glossary(font, top, by_columns):
    """GLOSSARY, terms at x 72 and descriptions at x 180, drawn line by line across the rows
    or each column whole."""
    placed, y = [], top
    for term, description in GLOSSARY:
        placed += [(0, y - 11 * k, line) for k, line in enumerate(term)]
        placed += [(1, y - 11 * k, line) for k, line in enumerate(description)]
        y -= 11 * max(len(term), len(description)) + 8
    placed.sort(key=lambda p: (p[0], -p[1]) if by_columns else (-p[1], p[0]))
    return "".join("BT /%s 10 Tf %d %g Td (%s) Tj ET\n" % (font, (72, 180)[column], y, text)
                   for column, y, text in placed)


# Side effects whose first cell wraps, and the heading of the next group of rows set in bold
# just under its wrapped line, at the same pitch: the heading is no line of the cell.
EFFECTS = [("Eye haemorrhage, including", "Rare", "Common"), ("conjunctival haemorrhage", "", ""),
           ("Haemorrhage, haematoma", "Common", "Common"), ("Hypotension", "Uncommon", "Common")]


def _effects():
    heading = "BT /HB 10 Tf 72 698 Td (Vascular disorders) Tj ET\n"
    return (cells("H", 10, [72, 250, 320], 720, EFFECTS[:2], False, pitch=11) + heading +
            cells("H", 10, [72, 250, 320], 674, EFFECTS[2:], False, pitch=24))


def _table(columns, xs, top, by_columns, rows=REPORT):
    return cells("C", 10, xs, top, [r[:columns] for r in rows], by_columns)


def _lines(rows, columns=None):
    return [" ".join(c for c in r[:columns] if c) for r in rows]


ROWS_PAGES = [
    ("keys and values, drawn row by row and column by column",
     cells("C", 10, [72, 150], 720, BIBLIOGRAPHY, False) +
     cells("H", 10, [72, 180], 620, FORM, True) +
     cells("H", 10, [72, 130], 520, BIBLIOGRAPHY, True),
     _lines(BIBLIOGRAPHY) + _lines(FORM) + _lines(BIBLIOGRAPHY)),
    ("report tables of three to six columns, drawn both ways",
     "".join(_table(n, [72, 110, 200, 290, 370, 430][:n], 740 - 80 * k,
                    (n % 2 == 0) != (k >= 4))
             for k, n in enumerate((3, 4, 5, 6, 3, 4, 5, 6))),
     [line for n in (3, 4, 5, 6, 3, 4, 5, 6) for line in _lines(REPORT, n)]),
    ("code with aligned trailing comments, drawn both ways",
     cells("C", 9, [72, 250], 720, CODE, False) + cells("C", 9, [72, 250], 620, CODE, True),
     _lines(CODE) * 2),
    ("two columns of prose beside a table",
     cells("H", 10, [72, 320], 720, list(zip(PROSE_LEFT, PROSE_RIGHT)), False) +
     _table(4, [72, 110, 200, 290], 600, True),
     PROSE_LEFT + PROSE_RIGHT + _lines(REPORT, 4)),
    # A description that wraps reads whole before the price beside it.
    ("a description that wraps, beside its price",
     _wrapped_cells([72, 100, 160, 330], 720), _wrapped_lines(PARTS)),
    # Code and comments near and far, alone and beside a column of running text set at a
    # pitch of its own.
    ("code and comments near and far, beside running text",
     cells("C", 10, [72, 152], 720, NEAR_AND_FAR, False) +
     cells("H", 10, [72], 640, RUNNING, False) +
     cells("C", 10, [330, 410], 640, NEAR_AND_FAR, False, pitch=11),
     _lines(NEAR_AND_FAR) + _lines(RUNNING) + _lines(NEAR_AND_FAR)),
    # The further lines of the descriptions at the rows' own pitch, reaching under the
    # prices' gap: nothing shows them wrapped, and the rows still read whole.
    ("descriptions wrapped at the rows' own pitch, drawn row by row",
     cells("H", 10, [72, 100, 160, 330], 720, PARTS, False) +
     cells("C", 10, [72, 100, 160, 330], 620, PARTS, False), _lines(PARTS) * 2),
    # The same drawn column by column: each column comes as a whole, its lines out of step
    # with the descriptions' where one wraps.
    ("descriptions wrapped at the rows' own pitch, drawn column by column",
     cells("H", 10, [72, 100, 160, 330], 720, PARTS, True) +
     cells("C", 10, [72, 100, 160, 330], 620, PARTS, True), _lines(PARTS) * 2),
    ("running text beside code, the text drawn first",
     _beside_code("C", False), _lines(RUNNING) + _lines(COMMENTED[:2] + COMMENTED[3:])),
    ("running text beside code, the code drawn first",
     _beside_code("H", True), _lines(RUNNING) + _lines(COMMENTED[:2] + COMMENTED[3:])),
    # A table of two columns whose descriptions wrap onto lines closer than the rows, drawn
    # row by row, then column by column.
    ("a table of two columns whose descriptions wrap",
     _wrapped_cells([72, 130], 720, False, TERMS) + _wrapped_cells([72, 130], 580, True, TERMS),
     _lines(TERMS) * 2),
    ("a glossary whose terms and descriptions both wrap",
     _glossary("H", 720, False) + _glossary("C", 560, True),
     [line for _ in range(2) for term, description in GLOSSARY for line in term + description]),
    ("side effects, a bold heading under a wrapped cell",
     _effects(), _lines(EFFECTS[:2]) + ["Vascular disorders"] + _lines(EFFECTS[2:])),
    # The first group drawn row by row, the second column by column.
    ("a roster in groups of three rows",
     "".join(cells("H", 10, [72, 140], 720 - 41 * k, group, k == 1, pitch=11)
             for k, group in enumerate(ROSTER)),
     [line for group in ROSTER for line in _lines(group)]),
]


def rows_doc():
    """The pages of ROWS_PAGES in one file, Courier as /C, Helvetica as /H and Helvetica Bold
    as /HB."""
    n = len(ROWS_PAGES)
    kids = " ".join("%d 0 R" % (5 + i) for i in range(n))
    return pdf(["<< /Type /Catalog /Pages 2 0 R >>",
                "<< /Type /Pages /Kids [%s] /Count %d /MediaBox [0 0 612 792]"
                " /Resources << /Font << /C 3 0 R /H 4 0 R /HB %d 0 R >> >> >>"
                % (kids, n, 5 + 2 * n),
                "<< /Type /Font /Subtype /Type1 /BaseFont /Courier /Encoding /WinAnsiEncoding >>",
                "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica"
                " /Encoding /WinAnsiEncoding >>"] +
               ["<< /Type /Page /Parent 2 0 R /Contents %d 0 R >>" % (5 + n + i)
                for i in range(n)] +
               [("", content) for _, content, _ in ROWS_PAGES] +
               ["<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica-Bold"
                " /Encoding /WinAnsiEncoding >>"])


# Damaged pages: each reads, with its damage, the same words in every text form.
HELVETICA = "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>"
# A /ToUnicode that maps the codes 0000 to 00FF to the same characters.
IDENTITY_UNICODE = ("", "/CIDInit /ProcSet findresource begin 12 dict begin begincmap\n"
                        "1 begincodespacerange <0000> <FFFF> endcodespacerange\n"
                        "1 beginbfrange <0000> <00FF> <0000> endbfrange\nendcmap end end")


def one_page(content, resources, extra):
    """One page of `content` with `resources`; `extra` are the objects from 5 on."""
    return pdf(["<< /Type /Catalog /Pages 2 0 R >>",
                "<< /Type /Pages /Kids [3 0 R] /Count 1 /MediaBox [0 0 612 792] >>",
                "<< /Type /Page /Parent 2 0 R /Contents 4 0 R /Resources %s >>" % resources,
                ("", content)] + list(extra))


def framed_page(damaged_content, resources, extra):
    """A page whose damaged content stands between two lines in Helvetica (/H, object 5)."""
    return one_page("BT /H 12 Tf 72 720 Td (Before) Tj ET " + damaged_content +
                    " BT /H 12 Tf 72 560 Td (After) Tj ET", resources, [HELVETICA] + list(extra))


def refused_fonts_doc():
    """Text in five fonts the library refuses, between text in Helvetica (/H)."""
    fonts = (  # refused font dictionaries, /R1 ... in the page's resources
        "<< /Type /Font /Subtype /Type1 /BaseFont /Tahoma >>",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Times-Bold /FirstChar 300 /LastChar 301"
        " /Widths [500 500] >>",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Courier /FirstChar 65 /LastChar 66"
        " /Widths [600 /x] >>",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica"
        " /Encoding << /Differences [65 /B (x) 66 /A] >> >>",
        "<< /Type /Font /Subtype /Type3 /FontBBox [0 0 1000 1000] /FontMatrix"
        " [0.001 0 0 0.001 0 0] /CharProcs << >> /Encoding << /Differences [65 /A /B] >> >>")
    shown = ("Tahoma", "Bold", "Courier", "AB", "AB")
    content = "".join("BT /R%d 12 Tf 72 %d Td (%s) Tj ET " % (i + 1, 680 - 20 * i, text)
                      for i, text in enumerate(shown))
    resources = "<< /Font << /H 5 0 R %s >> >>" % " ".join(
        "/R%d %d 0 R" % (i + 1, 6 + i) for i in range(len(fonts)))
    return framed_page(content, resources, fonts)


def damaged_parts_doc():
    """A TrueType font whose program is no font (/P), a Type 0 font without descendant (/C),
    a form without /BBox and a spot colour whose tint transform fails."""
    widths = "/FirstChar 32 /LastChar 126 /Widths [%s]" % " ".join(["600"] * 95)
    content = ("BT /H 12 Tf 72 700 Td (Before) Tj ET "
               "BT /P 12 Tf 72 680 Td (Broken program) Tj ET "
               "BT /C 12 Tf 72 660 Td <0043006F006D0070006F0073006900740065> Tj ET "
               "/Unbounded Do "
               "/Spot cs 0.5 sc BT /H 12 Tf 72 620 Td (Spot colour) Tj ET "
               "BT /H 12 Tf 72 600 Td (After) Tj ET")
    return one_page(content, "<< /Font << /H 5 0 R /P 6 0 R /C 8 0 R >> /XObject <<"
                    " /Unbounded 10 0 R >> /ColorSpace << /Spot 11 0 R >> >>", [
        HELVETICA,
        # 6, 7: a TrueType font whose program is no font at all.
        "<< /Type /Font /Subtype /TrueType /BaseFont /Broken /Encoding /WinAnsiEncoding %s"
        " /FontDescriptor << /Type /FontDescriptor /FontName /Broken /Flags 32"
        " /FontBBox [0 -200 1000 800] /ItalicAngle 0 /Ascent 800 /Descent -200 /StemV 80"
        " /FontFile2 7 0 R >> >>" % widths,
        ("", "this is no font program"),
        # 8, 9: a Type 0 font without descendant, its codes mapped by its /ToUnicode.
        "<< /Type /Font /Subtype /Type0 /BaseFont /Composite /Encoding /Identity-H"
        " /ToUnicode 9 0 R >>",
        IDENTITY_UNICODE,
        # 10: a form without /BBox; 11, 12: a spot colour whose tint transform fails.
        ("/Type /XObject /Subtype /Form /Resources << /Font << /H 5 0 R >> >>",
         "BT /H 12 Tf 72 640 Td (Inside the form) Tj ET"),
        "[/Separation /Spot /DeviceRGB 12 0 R]",
        ("/FunctionType 4 /Domain [0 1] /Range [0 1 0 1 0 1]", "{ pop }"),
    ])


def _damaged_font_page(font, shown):
    return framed_page("BT /F 12 Tf 72 700 Td %s Tj ET" % shown,
                       "<< /Font << /H 5 0 R /F 6 0 R >> >>", font)


def _content_length(length):
    """Before and After in a content stream whose /Length says `length` (offsets kept)."""
    content = "BT /H 12 Tf 72 720 Td (Before) Tj ET BT /H 12 Tf 72 560 Td (After) Tj ET"
    page = pdf(["<< /Type /Catalog /Pages 2 0 R >>",
                "<< /Type /Pages /Kids [3 0 R] /Count 1 /MediaBox [0 0 612 792] >>",
                "<< /Type /Page /Parent 2 0 R /Contents 4 0 R /Resources << /Font << /H 5 0 R"
                " >> >> >>", (" " * 16, content), HELVETICA])
    stated = (" " * 17 + "/Length %d" % len(content)).encode("latin-1")
    return page.replace(stated, ("/Length %d" % length).ljust(len(stated)).encode("latin-1"), 1)


# Each damaged page of the tests, by name: the fonts refused or read in part (a Type 3 font
# without encoding among them), a content whose matrix overflows (a CTM, or a text matrix
# under it), a form whose /Matrix is no matrix, a content stream whose /Length is wrong, a
# form drawn inside a text object.
DAMAGED_PAGES = {
    "refused_fonts": refused_fonts_doc(),
    "damaged_parts": damaged_parts_doc(),
    "font_without_descriptor": _damaged_font_page(
        ["<< /Type /Font /Subtype /Type1 /BaseFont /Verdana >>"], "(Verdana text)"),
    "widths_a_name": _damaged_font_page(
        ["<< /Type /Font /Subtype /Type1 /BaseFont /Courier /FirstChar 32 /LastChar 126"
         " /Widths /Foo >>"], "(Courier text)"),
    "type0_without_descendant": _damaged_font_page(
        ["<< /Type /Font /Subtype /Type0 /BaseFont /Composite /Encoding /Identity-H"
         " /ToUnicode 7 0 R >>", IDENTITY_UNICODE], "<0048006900210020004100420043>"),
    # A Type 3 font whose codes have no glyph names: its procedures are never reached.
    "type3_without_encoding": _damaged_font_page(
        ["<< /Type /Font /Subtype /Type3 /FontBBox [0 0 1000 1000] /FontMatrix"
         " [0.001 0 0 0.001 0 0] /CharProcs << /T 7 0 R /x 7 0 R >> /FirstChar 32"
         " /LastChar 126 /Widths [%s] >>"
         % " ".join(["600"] * 95), ("", "600 0 d0 50 0 500 700 re f")], "(Text)"),
    # A Type 3 font whose procedure for "a" has a damaged header ("7 0!obj"): the glyphs
    # that use it keep their characters, and the other glyphs their procedures.
    "type3_procedure_unreadable": _damaged_font_page(
        ["<< /Type /Font /Subtype /Type3 /FontBBox [0 0 1000 1000] /FontMatrix"
         " [0.001 0 0 0.001 0 0] /CharProcs << /a 7 0 R /b 8 0 R >> /Encoding << /Differences"
         " [97 /a /b] >> /FirstChar 97 /LastChar 98 /Widths [600 600] >>",
         ("", "600 0 d0 50 0 500 700 re f"), ("", "600 0 d0 50 0 500 700 re f")],
        "(abba)").replace(b"7 0 obj", b"7 0!obj"),
    "type0_without_unicode": _damaged_font_page(
        ["<< /Type /Font /Subtype /Type0 /BaseFont /Composite /Encoding /Identity-H >>"],
        "<00410042>"),
    "matrix_overflow": framed_page(
        "q " + "10 0 0 10 0 0 cm " * 1000 + "BT /H 12 Tf 0 0 Td (Overflow) Tj ET Q",
        "<< /Font << /H 5 0 R >> >>", []),
    # A CTM of scale 1e300 and a text matrix of scale 1e20: each fits, their product does not.
    "text_matrix_overflow": framed_page(
        "q " + "1%s 0 0 1%s 0 0 cm " % ("0" * 20, "0" * 20) * 15 +
        "BT /H 12 Tf 1%s 0 0 1%s 0 0 Tm (Overflow) Tj ET Q" % ("0" * 20, "0" * 20),
        "<< /Font << /H 5 0 R >> >>", []),
    "form_matrix_a_string": framed_page(
        "/X Do", "<< /Font << /H 5 0 R >> /XObject << /X 6 0 R >> >>",
        [("/Type /XObject /Subtype /Form /BBox [0 0 612 792] /Matrix (1 0 0 1 0 0)"
          " /Resources << /Font << /H 5 0 R >> >>",
          "BT /H 12 Tf 72 700 Td (Inside the form) Tj ET")]),
    # A content stream whose /Length is 0, or reaches past the end of the file.
    "content_length_zero": _content_length(0),
    "content_length_past_the_end": _content_length(10 ** 9),
    # A form drawn inside a text object, which goes on after it.
    "form_inside_text_object": framed_page(
        "BT /H 12 Tf 72 680 Td (Left) Tj /X Do 0 -60 Td (Under) Tj ET",
        "<< /Font << /H 5 0 R >> /XObject << /X 6 0 R >> >>",
        [("/Type /XObject /Subtype /Form /BBox [0 0 612 792] /Resources << /Font << /H 5 0 R"
          " >> >>", "BT /H 12 Tf 72 650 Td (Inside the form) Tj ET")]),
}
