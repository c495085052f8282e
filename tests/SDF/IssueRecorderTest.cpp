#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "SDF/Dict.h"
#include "SDF/Indirect.h"
#include "SDF/IssueRecorder.h"
#include "SDF/Null.h"
#include "SDF/Number.h"
#include "Support/TestDoc.h"

using namespace plx::SDF;
using plx::test::TestDoc;

TEST(IssueRecorderTest, KeepsTheFirstTenObjectsOfACode) {
    TestDoc doc;
    IssueRecorder rec;
    std::vector<Indirect*> objs;
    for (uint32_t n = 1; n <= 12; ++n) objs.push_back(doc.Add(n, new Null));
    for (Indirect* o : objs) rec.AddObjIssue(183, o);
    const auto& objects = rec.GetIssues().at(183).objects;
    EXPECT_EQ((std::set<uint32_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}), objects);
    rec.AddObjIssue(183, objs[2]);
    EXPECT_EQ(10u, rec.GetIssues().at(183).objects.size());

    // A direct value inside an object counts as its object; a loose value has no number.
    auto* dict = new Dict;
    Obj* inner = dict->PutNumber(e_Count, 1);
    doc.Add(40, dict);
    rec.AddObjIssue(14, inner);
    Number loose(1);
    rec.AddObjIssue(14, &loose);
    rec.AddObjIssue(14, nullptr);
    EXPECT_EQ(std::set<uint32_t>{40}, rec.GetIssues().at(14).objects);
}

TEST(IssueRecorderTest, AddIssueCreatesOrMarksTheCode) {
    IssueRecorder rec;
    EXPECT_FALSE(rec.HasIssue(11));
    rec.AddIssue(11);
    rec.AddIssue(11);
    EXPECT_TRUE(rec.HasIssue(11));
    EXPECT_TRUE(rec.GetIssues().at(11).seen);
    EXPECT_TRUE(rec.GetIssues().at(11).objects.empty());
    EXPECT_EQ(1u, rec.GetIssues().size());
}
