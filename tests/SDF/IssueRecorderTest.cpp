/*
 * Checks how problems found in a file are collected by code: whether a code was seen at all, and
 * which object numbers it concerns. The list of numbers is limited, so a badly damaged file cannot
 * make it grow without end.
 */
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "SDF/Objects/Dict.h"
#include "SDF/Objects/Indirect.h"
#include "SDF/IssueRecorder.h"
#include "SDF/Objects/Null.h"
#include "SDF/Objects/Number.h"
#include "Support/TestDoc.h"

using namespace plx::SDF;
using plx::test::TestDoc;

TEST(IssueRecorderTest, KeepsTheFirstTenObjectsOfACode) {
    TestDoc doc;
    IssueRecorder rec;
    std::vector<Indirect*> objs;
    // Two objects more than are kept, so 11 and 12 must be dropped.
    for (uint32_t n = 1; n <= 12; ++n) objs.push_back(doc.Add(n, new Null));
    for (Indirect* o : objs) rec.AddObjIssue(e_issue_no_eol_before_object, o);
    const auto& objects = rec.GetIssues().at(e_issue_no_eol_before_object).objects;
    EXPECT_EQ((std::set<uint32_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}), objects);
    // Object 3 is already in the set; reporting it again changes nothing.
    rec.AddObjIssue(e_issue_no_eol_before_object, objs[2]);
    EXPECT_EQ(10u, rec.GetIssues().at(e_issue_no_eol_before_object).objects.size());

    // A direct value inside an object counts as its object; a loose value has no number.
    auto* dict = new Dict;
    // The value has no number when it is made; it gets one through its container when that becomes
    // object 40, before the issue is reported.
    Obj* inner = dict->PutNumber(e_Count, 1);
    doc.Add(40, dict);
    rec.AddObjIssue(e_issue_object_in_object_stream, inner);
    Number loose(1);
    // Neither a loose value nor a null pointer raises or adds a number, so 40 stays alone in the
    // set.
    rec.AddObjIssue(e_issue_object_in_object_stream, &loose);
    rec.AddObjIssue(e_issue_object_in_object_stream, nullptr);
    EXPECT_EQ(std::set<uint32_t>{40}, rec.GetIssues().at(e_issue_object_in_object_stream).objects);
}

TEST(IssueRecorderTest, AddIssueCreatesOrMarksTheCode) {
    IssueRecorder rec;
    EXPECT_FALSE(rec.HasIssue(e_issue_malformed_structure));
    rec.AddIssue(e_issue_malformed_structure);
    rec.AddIssue(e_issue_malformed_structure);
    EXPECT_TRUE(rec.HasIssue(e_issue_malformed_structure));
    EXPECT_TRUE(rec.GetIssues().at(e_issue_malformed_structure).seen);
    // An issue reported without an object is marked as seen and has an empty set, so an empty set
    // does not mean that nothing happened.
    EXPECT_TRUE(rec.GetIssues().at(e_issue_malformed_structure).objects.empty());
    EXPECT_EQ(1u, rec.GetIssues().size());
}
