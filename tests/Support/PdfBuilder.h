#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace plx::test {

// Builds small PDF files for fixtures from object bodies written as text. It numbers the
// objects, computes their offsets and writes a classic cross-reference table and trailer,
// so that a test fixture fits on one screen:
//
//   PdfBuilder b;
//   int page = b.Add("<< /Type /Page /Parent 2 0 R >>");
//   std::string pdf = b.Build("/Root 1 0 R");
//
// Streams are written with AddStream, which fills in /Length. Damaged files are made by
// editing the returned bytes (the offsets of each object are kept for that).
class PdfBuilder {
public:
    explicit PdfBuilder(std::string header = "%PDF-1.7\n%\xE2\xE3\xCF\xD3\n");

    // Adds an object with the next number; returns that number.
    int Add(const std::string& body);
    // Adds an object with a chosen number (and generation); later numbers continue after it.
    void Set(int num, const std::string& body, int gen = 0);
    // Adds a stream object: `dict_entries` go inside << >> beside a computed /Length.
    int AddStream(const std::string& dict_entries, const std::string& data);

    // The whole file: header, objects in number order, xref table, trailer with /Size and
    // `trailer_entries`, startxref.
    std::string Build(const std::string& trailer_entries) const;
    // The file without any cross-reference data or trailer (for repair tests).
    std::string BuildWithoutXRef() const;
    // The file with a cross-reference stream in place of the table.
    std::string BuildWithXRefStream(const std::string& trailer_entries) const;

    // Offset of object `num` in the last built file (-1 when absent).
    int64_t OffsetOf(int num) const;

private:
    struct Entry {
        int num;
        int gen;
        std::string text; // "N G obj\n...\nendobj\n"
    };
    // Writes the header and the objects into `out`, recording each object's offset and
    // generation; answers the /Size value (one past the highest object number).
    std::string WriteObjects(std::string& out) const;
    std::string m_header;
    std::vector<Entry> m_objects;
    int m_next = 1;
    mutable std::vector<int64_t> m_offsets; // -1: no object of that number
    mutable std::vector<int> m_gens;
};

} // namespace plx::test
