/*
 * Checks the walk over a page's elements that descends into the form XObjects it meets. The tests
 * build nested forms in a document, begin reading the page and hand the reader to WalkElements,
 * whose visitor records element types with their depth, 0 being the page. They cover the depth
 * limit and what an optional failure handler changes: with it the walk goes on past a form that
 * fails, without it the exception reaches the caller.
 */
#include "PDF/ElementWalk.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "PDF/Content/ElementReaderImpl.h"
#include "PDF/ContentReading.h"
#include "SDF/Objects/Obj.h"

namespace {

using plx::PDF::Element;
using Visit = std::pair<Element::Type, int>;

std::string Ref(int num) {
    return std::to_string(num) + " 0 R";
}

class ElementWalkTest : public plx::test::ContentTest {
protected:
    // The page draws form A, which draws form B; each level ends with a path.
    void ReadNestedForms() {
        // Next gives the number the coming object will get, so A can name B as a + 1 before B
        // exists. This holds as long as A is added first and nothing is added between the two.
        const int a = m_doc.Next();
        m_doc.AddStream("/Subtype /Form /Resources << /XObject << /B " + Ref(a + 1) + " >> >>",
                        "/B Do 0 0 m S");
        m_doc.AddStream("/Subtype /Form", "0 0 m S");
        Read("/A Do 0 0 m S", "<< /XObject << /A " + Ref(a) + " >> >>");
    }
};

TEST_F(ElementWalkTest, VisitsEveryElementInOrderEnteringFormsToTheDepthGiven) {
    const std::vector<Visit> all = {{Element::e_form, 0},
                                    {Element::e_form, 1},
                                    {Element::e_path, 2},
                                    {Element::e_path, 1},
                                    {Element::e_path, 0}};
    // A limit of 1 still visits form B itself, which lies at depth 1, but does not enter it, so
    // the path at depth 2 is missing.
    const std::vector<Visit> one = {
        {Element::e_form, 0}, {Element::e_form, 1}, {Element::e_path, 1}, {Element::e_path, 0}};
    for (const auto& [max_depth, expected] : std::vector<std::pair<int, std::vector<Visit>>>{
             {plx::PDF::kNoFormDepthLimit, all}, {1, one}}) {
        SCOPED_TRACE(max_depth);
        // A walk uses up the reader, so the page is begun anew for both limits.
        ReadNestedForms();
        std::vector<Visit> seen;
        plx::PDF::WalkElements(
            m_reader, [&](Element& el, int depth) { seen.emplace_back(el.GetType(), depth); },
            max_depth);
        EXPECT_EQ(expected, seen);
    }
}

TEST_F(ElementWalkTest, PastFailuresAFormThatRaisesIsEndedReportedAndPassed) {
    ReadNestedForms();
    plx::SDF::Obj* form_a = nullptr;
    std::vector<Visit> seen;
    std::vector<std::pair<plx::SDF::Obj*, std::string>> failed;
    plx::PDF::WalkElements(
        m_reader,
        [&](Element& el, int depth) {
            seen.emplace_back(el.GetType(), depth);
            if (depth == 0 && el.GetType() == Element::e_form) form_a = el.GetXObject();
            // Raised after the visit is recorded, which is why the path at depth 2 still appears
            // in the expected list.
            if (depth == 2) PLX_RAISE("%s", "broken");
        },
        plx::PDF::kNoFormDepthLimit,
        [&](plx::SDF::Obj* form, const plx::Common::Exception& e) {
            failed.emplace_back(form, e.GetMessage());
        });
    // B is cut at its path; A and the page go on after it.
    EXPECT_EQ((std::vector<Visit>{{Element::e_form, 0},
                                  {Element::e_form, 1},
                                  {Element::e_path, 2},
                                  {Element::e_path, 1},
                                  {Element::e_path, 0}}),
              seen);
    ASSERT_EQ(1u, failed.size());
    EXPECT_NE(nullptr, failed[0].first);
    // The failure belongs to the innermost form, B. It is reported once and does not spread to A,
    // whose own path is still visited.
    EXPECT_NE(form_a, failed[0].first);
    EXPECT_EQ("broken", failed[0].second);
}

TEST_F(ElementWalkTest, PastFailuresAFormThatCannotBeBegunIsPassedOver) {
    // Every form draws the next one; the chain is longer than the reader enters.
    const int count = plx::PDF::ElementReaderImpl::kMaxContentLevels + 2;
    const int first = AddFormChain(count);
    Read("/N Do 0 0 m S", "<< /XObject << /N " + Ref(first) + " >> >>");
    int forms = 0;
    int paths = 0;
    int failures = 0;
    plx::PDF::WalkElements(
        m_reader, [&](Element& el, int) { ++(el.GetType() == Element::e_form ? forms : paths); },
        plx::PDF::kNoFormDepthLimit,
        [&](plx::SDF::Obj*, const plx::Common::Exception&) { ++failures; });
    // A form is visited before it is entered. The page takes up one content level, so the last
    // form counted is the one the reader refuses to begin. That refusal is passed over without a
    // call to the failure handler, and the walk returns to the page for its single path.
    EXPECT_EQ(plx::PDF::ElementReaderImpl::kMaxContentLevels, forms);
    EXPECT_EQ(1, paths);
    EXPECT_EQ(0, failures);

    // Without the failure handler the refusal leaves the walk.
    Read("/N Do 0 0 m S", "<< /XObject << /N " + Ref(first) + " >> >>");
    EXPECT_THROW(plx::PDF::WalkElements(m_reader, [](Element&, int) {}), plx::Common::Exception);
}

} // namespace
