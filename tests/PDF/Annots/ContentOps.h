#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PDF/Annots/AnnotDoc.h"

namespace plx::test {

// One operator of a content stream with its numeric operands (numbers inside arrays
// included, in order; names and strings are left out).
struct ContentOp {
    std::string op;
    std::vector<double> nums;
};

// Splits decoded content into its operators.
std::vector<ContentOp> ParseContentOps(const std::string& content);

// The operators of `ops` whose name is one of the path-construction and painting operators
// (m l c re h and S s f f* B B* n), in order.
std::vector<ContentOp> PathOps(const std::vector<ContentOp>& ops);

// An annotation of class `Kind` over `dict` (PDF text), added to `doc`, which is then
// opened, with its appearance refreshed.
template <class Kind> Kind RefreshedAnnot(AnnotDoc& doc, const std::string& dict) {
    const int n = doc.Add(dict);
    doc.Open();
    Kind annot(doc.Obj(n));
    annot.RefreshAppearanceImpl();
    return annot;
}

// The path operators of the annotation's normal appearance.
std::vector<ContentOp> AppearancePathOps(const PDF::Annot& annot);

// An expected operator: its name and operands, compared within `tolerance`.
struct ExpectedOp {
    const char* op;
    std::vector<double> nums;
};
void ExpectOps(const std::vector<ExpectedOp>& expected, const std::vector<ContentOp>& actual,
               double tolerance = 1e-4);

} // namespace plx::test
