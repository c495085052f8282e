/*
 * Checks how an annotation finds, replaces and refreshes its appearance streams. Each test adds
 * objects to a small document, opens it, and then wraps the objects in Annot by number. References
 * inside the PDF text use fixed numbers, so the order in which objects are added matters. Results
 * are compared as object pointers or as the PDF text of a single entry.
 */
#include <gtest/gtest.h>

#include <string>

#include "PDF/Annot.h"
#include "PDF/Annots/AnnotDoc.h"
#include "SDF/Objects/Obj.h"
#include "Support/Raises.h"

namespace {

using plx::PDF::Annot;
using plx::PDF::Rect;
using plx::test::Entry;

TEST(AnnotAppearanceTest, NormalAppearanceSelectedByAS) {
    plx::test::AnnotDoc doc;
    const int on = doc.AddStream("", "on");
    const int off = doc.AddStream("", "off");
    const std::string states = "/AP << /N << /On 5 0 R /Off 6 0 R >> >>";
    const int with_off = doc.Add("<< " + states + " /AS /Off >>");
    const int with_maybe = doc.Add("<< " + states + " /AS /Maybe >>");
    const int without_as = doc.Add("<< " + states + " >>");
    const int direct = doc.Add("<< /AP << /N 5 0 R /D 6 0 R >> /AS /Off >>");
    const int empty_n = doc.Add("<< /AP << /N << >> >> >>");
    const int no_n = doc.Add("<< /AP << /D 5 0 R >> >>");
    doc.Open();
    // The dictionaries above name the streams by number, 5 for on and 6 for off, so the checks
    // below mean something only if numbering starts at 5.
    ASSERT_EQ(5, on);
    EXPECT_EQ(doc.Obj(off), Annot(doc.Obj(with_off)).GetAppearance());
    // A state that N does not have gives no appearance, with no fallback to another state.
    EXPECT_EQ(nullptr, Annot(doc.Obj(with_maybe)).GetAppearance());
    EXPECT_EQ(doc.Obj(off), Annot(doc.Obj(without_as)).GetAppearance()); // Off sorts first
    // When N is itself a stream, AS plays no part in the choice.
    EXPECT_EQ(doc.Obj(on), Annot(doc.Obj(direct)).GetAppearance());
    EXPECT_EQ(nullptr, Annot(doc.Obj(empty_n)).GetAppearance());
    // The D entry does not stand in for a missing N.
    EXPECT_EQ(nullptr, Annot(doc.Obj(no_n)).GetAppearance());
    EXPECT_EQ("Off", Annot(doc.Obj(with_off)).GetActiveAppearanceState().value());
    // The state is reported from AS alone, so it is empty here although GetAppearance did pick a
    // stream.
    EXPECT_FALSE(Annot(doc.Obj(without_as)).GetActiveAppearanceState().has_value());
}

TEST(AnnotAppearanceTest, SetAppearanceWithAndWithoutState) {
    plx::test::AnnotDoc doc;
    const int stream = doc.AddStream("", "q Q");
    const int fresh_state = doc.Add("<< >>");
    const int fresh_plain = doc.Add("<< >>");
    const int stream_n = doc.Add("<< /AP << /N 5 0 R /D 5 0 R >> /AS /Off >>");
    doc.Open();
    plx::SDF::Obj* s = doc.Obj(stream);
    Annot(doc.Obj(fresh_state)).SetAppearance(s, "On");
    // Passing a state makes N a dictionary keyed by that state, while without one the stream
    // becomes N directly.
    EXPECT_EQ("<</N<</On 5 0 R>>>>", Entry(doc.Obj(fresh_state), "AP"));
    Annot(doc.Obj(fresh_plain)).SetAppearance(s);
    EXPECT_EQ("<</N 5 0 R>>", Entry(doc.Obj(fresh_plain), "AP"));
    // N is a stream: the state is ignored and N replaced; D and AS stay.
    Annot(doc.Obj(stream_n)).SetAppearance(s, "On");
    EXPECT_EQ("<</D 5 0 R/N 5 0 R>>", Entry(doc.Obj(stream_n), "AP"));
    EXPECT_EQ("/Off", Entry(doc.Obj(stream_n), "AS"));
}

TEST(AnnotAppearanceTest, AddDefaultAppStampsTheRectangleAsGiven) {
    plx::test::AnnotDoc doc;
    const int stream = doc.AddStream("", "");
    doc.Open();
    plx::SDF::Obj* s = doc.Obj(stream);
    // The same stream is returned, now marked as a form XObject. Its box keeps the corners in the
    // given order, even though 10 is greater than 5.
    EXPECT_EQ(s, Annot::AddDefaultApp(s, Rect(10, 20, 5, 4)));
    EXPECT_EQ("[10 20 5 4]", Entry(s, "BBox"));
    EXPECT_EQ("/Form", Entry(s, "Subtype"));
    EXPECT_EQ("1", Entry(s, "FormType"));
    EXPECT_EQ("/XObject", Entry(s, "Type"));
    EXPECT_RAISES(Annot::AddDefaultApp(nullptr, Rect()), "appini",
                  " Annot::AddDefaultApp(): argument is a 0 pointer.");
}

TEST(AnnotAppearanceTest, RefreshAppearance) {
    plx::test::AnnotDoc doc;
    const int popup = doc.Add("<< /Subtype /Popup /Rect [0 0 10 10] >>");
    const int bare = doc.Add("<< /Rect [0 0 10 10] >>");
    doc.Open();
    // The text is taken before the refresh, so comparing it afterwards shows that a popup is left
    // unchanged.
    const std::string before = plx::test::WriteToString(*doc.Obj(popup)->Resolve());
    Annot(doc.Obj(popup)).RefreshAppearance();
    EXPECT_EQ(before, plx::test::WriteToString(*doc.Obj(popup)->Resolve()));
    EXPECT_RAISES_MSG(Annot(doc.Obj(bare)).RefreshAppearance(),
                      "The dictionary does not contain required key: Subtype");
    Annot(nullptr).RefreshAppearance(); // invalid: nothing, no exception
}

} // namespace
