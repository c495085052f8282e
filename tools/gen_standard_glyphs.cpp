// Writes src/PDF/Font/StandardGlyphData.cpp: the glyphs of the 14 standard fonts' built-in
// programs (the URW Type 1 fonts of fonts-urw-base35, the same files the resource document
// is built from), each with its advance and the box of its unscaled outline, so that text
// extraction knows a standard glyph's box without decoding a program.
//
// The programs are read with FreeType set up as the library sets it up, and glyphs are
// loaded as the library loads a standard glyph by name (unscaled, unhinted); a glyph's box
// is the box of its outline's points, y turned downwards as in the library's outlines.
//
// Usage: gen_standard_glyphs OUTPUT_FILE [URW_FOLDER]
//        gen_standard_glyphs --check FILE [URW_FOLDER]   (exit 1 when FILE is not current)
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_DRIVER_H
#include FT_MODULE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr const char* kGenerator = "tools/gen_standard_glyphs.cpp";
constexpr const char* kDefaultFolder = "/usr/share/fonts/type1/urw-base35";
constexpr FT_UShort kUnitsPerEm = 1000;

// The standard fonts in code order, with the URW program of each and the name of its table.
struct StandardFont {
    const char* name;
    const char* ident;
    const char* file;
};
constexpr StandardFont kFonts[] = {
    {"Times-Roman", "TimesRoman", "NimbusRoman-Regular.t1"},
    {"Times-Bold", "TimesBold", "NimbusRoman-Bold.t1"},
    {"Times-Italic", "TimesItalic", "NimbusRoman-Italic.t1"},
    {"Times-BoldItalic", "TimesBoldItalic", "NimbusRoman-BoldItalic.t1"},
    {"Helvetica", "Helvetica", "NimbusSans-Regular.t1"},
    {"Helvetica-Bold", "HelveticaBold", "NimbusSans-Bold.t1"},
    {"Helvetica-Oblique", "HelveticaOblique", "NimbusSans-Italic.t1"},
    {"Helvetica-BoldOblique", "HelveticaBoldOblique", "NimbusSans-BoldItalic.t1"},
    {"Courier", "Courier", "NimbusMonoPS-Regular.t1"},
    {"Courier-Bold", "CourierBold", "NimbusMonoPS-Bold.t1"},
    {"Courier-Oblique", "CourierOblique", "NimbusMonoPS-Italic.t1"},
    {"Courier-BoldOblique", "CourierBoldOblique", "NimbusMonoPS-BoldItalic.t1"},
    {"Symbol", "Symbol", "StandardSymbolsPS.t1"},
    {"ZapfDingbats", "ZapfDingbats", "D050000L.t1"},
};

struct Glyph {
    std::string name;
    long advance = 0;
    bool drawn = false;
    long x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    bool first = false; // glyph 0, which stands for every name the program lacks
};

[[noreturn]] void Fail(const std::string& message) {
    std::fprintf(stderr, "%s: %s\n", kGenerator, message.c_str());
    std::exit(2);
}

void* Alloc(FT_Memory, long size) {
    return std::malloc(static_cast<size_t>(size));
}
void Free(FT_Memory, void* block) {
    std::free(block);
}
void* Realloc(FT_Memory, long, long size, void* block) {
    return std::realloc(block, static_cast<size_t>(size));
}

// A library without the environment's property overrides, with the library's one property.
FT_Library NewLibrary() {
    static FT_MemoryRec_ memory{nullptr, Alloc, Free, Realloc};
    FT_Library library = nullptr;
    if (FT_New_Library(&memory, &library) != 0) Fail("FreeType does not start");
    FT_Add_Default_Modules(library);
    FT_UInt engine = FT_HINTING_ADOBE;
    FT_Property_Set(library, "cff", "hinting-engine", &engine);
    return library;
}

int NoOp(const FT_Vector*, void*) {
    return 0;
}
int NoOpConic(const FT_Vector*, const FT_Vector*, void*) {
    return 0;
}
int NoOpCubic(const FT_Vector*, const FT_Vector*, const FT_Vector*, void*) {
    return 0;
}

std::vector<Glyph> ReadGlyphs(FT_Library library, const std::string& path) {
    FT_Face face = nullptr;
    if (FT_New_Face(library, path.c_str(), 0, &face) != 0) Fail("cannot open " + path);
    if (face->units_per_EM != kUnitsPerEm) Fail(path + ": units per em are not 1000");
    if (!FT_HAS_GLYPH_NAMES(face)) Fail(path + ": no glyph names");
    constexpr FT_Int32 kOutline = FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP;
    constexpr FT_Int32 kAdvance = kOutline | FT_LOAD_IGNORE_GLOBAL_ADVANCE_WIDTH;
    static const FT_Outline_Funcs kWalk = {NoOp, NoOp, NoOpConic, NoOpCubic, 0, 0};
    std::vector<Glyph> glyphs;
    for (FT_Long index = 0; index < face->num_glyphs; ++index) {
        Glyph glyph;
        char name[2048];
        if (FT_Get_Glyph_Name(face, static_cast<FT_UInt>(index), name, sizeof name) != 0)
            Fail(path + ": a glyph without a name");
        glyph.name = name;
        glyph.first = index == 0;
        // A name is found at its first glyph: later glyphs of the same name are never drawn.
        if (FT_Get_Name_Index(face, name) != static_cast<FT_UInt>(index)) continue;
        if (FT_Load_Glyph(face, static_cast<FT_UInt>(index), kAdvance) != 0)
            Fail(path + ": glyph " + glyph.name + " does not load");
        glyph.advance = face->glyph->metrics.horiAdvance;
        if (FT_Load_Glyph(face, static_cast<FT_UInt>(index), kOutline) != 0 ||
            face->glyph->format != FT_GLYPH_FORMAT_OUTLINE)
            Fail(path + ": glyph " + glyph.name + " has no outline");
        FT_Outline* outline = &face->glyph->outline;
        if (FT_Outline_Decompose(outline, &kWalk, nullptr) != 0)
            Fail(path + ": glyph " + glyph.name + " does not decompose");
        if (outline->n_points > 0) {
            FT_BBox box;
            FT_Outline_Get_CBox(outline, &box);
            glyph.drawn = true;
            glyph.x1 = box.xMin;
            glyph.y1 = -box.yMax;
            glyph.x2 = box.xMax;
            glyph.y2 = -box.yMin;
        }
        for (long v : {glyph.advance, glyph.x1, glyph.y1, glyph.x2, glyph.y2}) {
            if (v < -32768 || v > 32767) Fail(path + ": glyph " + glyph.name + " out of range");
        }
        glyphs.push_back(glyph);
    }
    FT_Done_Face(face);
    std::sort(glyphs.begin(), glyphs.end(),
              [](const Glyph& a, const Glyph& b) { return a.name < b.name; });
    return glyphs;
}

std::string Generate(const std::string& folder) {
    FT_Library library = NewLibrary();
    std::ostringstream out;
    out << "// Generated by " << kGenerator << "; do not edit.\n"
        << "// Source: the Type 1 programs of fonts-urw-base35 (the standard fonts of the "
           "resource\n// document), read with FreeType: advances and unscaled outline boxes.\n"
        << "#include \"PDF/Font/StandardGlyphs.h\"\n\nnamespace plx::PDF::Fnt {\n\n"
        << "namespace {\n\n// clang-format off\n";
    std::vector<std::pair<size_t, size_t>> lists;
    for (const StandardFont& font : kFonts) {
        const std::vector<Glyph> glyphs = ReadGlyphs(library, folder + "/" + font.file);
        size_t first = glyphs.size();
        out << "// " << font.name << ", from " << font.file << ".\n"
            << "const StandardGlyph k" << font.ident << "Glyphs[] = {\n";
        for (size_t i = 0; i < glyphs.size(); ++i) {
            const Glyph& g = glyphs[i];
            if (g.first) first = i;
            out << "    {\"" << g.name << "\", " << g.advance << ", "
                << (g.drawn ? "true" : "false") << ", " << g.x1 << ", " << g.y1 << ", " << g.x2
                << ", " << g.y2 << "},\n";
        }
        out << "};\n\n";
        if (first == glyphs.size()) Fail(std::string(font.file) + ": glyph 0 has no name");
        lists.emplace_back(glyphs.size(), first);
    }
    out << "} // namespace\n\n"
        << "const StandardGlyphList kStandardGlyphs[kStandardFontCount] = {\n";
    for (size_t i = 0; i < lists.size(); ++i) {
        out << "    {k" << kFonts[i].ident << "Glyphs, " << lists[i].first << ", "
            << lists[i].second << "},\n";
    }
    out << "};\n\n// clang-format on\n\n} // namespace plx::PDF::Fnt\n";
    FT_Done_Library(library);
    return out.str();
}

} // namespace

int main(int argc, char** argv) {
    const bool check = argc > 1 && std::strcmp(argv[1], "--check") == 0;
    const int first = check ? 2 : 1;
    if (argc < first + 1 || argc > first + 2) {
        std::fprintf(stderr, "usage: %s [--check] FILE [URW_FOLDER]\n", argv[0]);
        return 2;
    }
    const std::string file = argv[first];
    const std::string text = Generate(argc > first + 1 ? argv[first + 1] : kDefaultFolder);
    if (check) {
        std::ifstream in(file, std::ios::binary);
        const std::string current((std::istreambuf_iterator<char>(in)),
                                  std::istreambuf_iterator<char>());
        if (current == text) return 0;
        std::fprintf(stderr, "%s: %s is not what the generator writes; run it again\n", kGenerator,
                     file.c_str());
        return 1;
    }
    std::ofstream out(file, std::ios::binary);
    out << text;
    return out ? 0 : 2;
}
