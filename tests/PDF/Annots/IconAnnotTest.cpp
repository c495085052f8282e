/*
 * Checks how four kinds of annotation read their icon name and what appearance stream a refresh
 * writes for three of them. The name lookups run on loose dictionaries made with Dict. The
 * appearance tests first collect objects with Add or AddStream, then call Open, and fetch them by
 * number with Obj after that. The refresh is called through the base class Annot, so the
 * dictionary's /Subtype decides which drawing is written. Expected contents are joined from the
 * stored drawings in icons and a colour operator.
 */
#include <gtest/gtest.h>

#include <string>

#include "PDF/Annot.h"
#include "PDF/Annots/AnnotDoc.h"
#include "PDF/Annots/FileAttachment.h"
#include "PDF/Annots/IconDrawings.h"
#include "PDF/Annots/RubberStamp.h"
#include "PDF/Annots/Sound.h"
#include "PDF/Annots/Text.h"
#include "SDF/Objects/Obj.h"
#include "Support/Raises.h"

namespace {

using plx::PDF::Annot;
using plx::test::AppearanceText;
using plx::test::Entry;
namespace Annots = plx::PDF::Annots;
namespace icons = plx::PDF::Annots::icons;

TEST(IconAnnotTest, IconsByName) {
    plx::test::AnnotDoc doc;
    // One dictionary is read by all four classes, each with its own set of names. A name from
    // another class's set answers e_Unknown and not the class's default icon.
    const struct {
        const char* name;
        int32_t text, file, sound, stamp;
    } cases[] = {
        {"", Annots::Text::e_Note, Annots::FileAttachment::e_PushPin, Annots::Sound::e_Unknown,
         Annots::RubberStamp::e_Draft},
        {"/Name /Key", Annots::Text::e_Key, Annots::FileAttachment::e_Unknown,
         Annots::Sound::e_Unknown, Annots::RubberStamp::e_Unknown},
        {"/Name /Tag", Annots::Text::e_Unknown, Annots::FileAttachment::e_Tag,
         Annots::Sound::e_Unknown, Annots::RubberStamp::e_Unknown},
        {"/Name /Mic", Annots::Text::e_Unknown, Annots::FileAttachment::e_Unknown,
         Annots::Sound::e_Mic, Annots::RubberStamp::e_Unknown},
        {"/Name /Speaker", Annots::Text::e_Unknown, Annots::FileAttachment::e_Unknown,
         Annots::Sound::e_Speaker, Annots::RubberStamp::e_Unknown},
        {"/Name /TopSecret", Annots::Text::e_Unknown, Annots::FileAttachment::e_Unknown,
         Annots::Sound::e_Unknown, Annots::RubberStamp::e_TopSecret},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        plx::SDF::Obj* dict = doc.Dict(std::string("<< ") + c.name + " >>");
        EXPECT_EQ(c.text, Annots::Text(dict).GetIcon());
        EXPECT_EQ(c.file, Annots::FileAttachment(dict).GetIcon());
        EXPECT_EQ(c.sound, Annots::Sound(dict).GetIcon());
        EXPECT_EQ(c.stamp, Annots::RubberStamp(dict).GetIcon());
    }
    // Without /Name the stamp answers its default, and with one it answers the name as it stands.
    EXPECT_EQ("Draft", Annots::RubberStamp(doc.Dict("<< >>")).GetIconName());
    EXPECT_EQ("SignHere", Annots::RubberStamp(doc.Dict("<< /Name /SignHere >>")).GetIconName());
    // Wrapping a null object does not raise; the first getter does.
    EXPECT_RAISES_IN(Annots::Text(nullptr).GetIcon(), "this->IsValid()",
                     "Operation on invalid object", "plx::PDF::Annots::Text::GetIcon");
}

// A missing /C gives white, a single number is repeated for red, green and blue, and three numbers
// are taken as they are. An unknown name falls back to the note for /Text and to the speaker for
// /Sound.
TEST(IconAnnotTest, StoredDrawingsOnTheirColour) {
    plx::test::AnnotDoc doc;
    const int note = doc.Add("<< /Subtype /Text /Rect [100 100 300 150] >>");
    const int unknown = doc.Add("<< /Subtype /Text /Rect [0 0 20 20] /Name /Foo /C [0 0 1] >>");
    // The waves come before the colour operator, so the colour applies to the speaker's body
    // alone.
    const int speaker = doc.Add("<< /Subtype /Sound /Rect [0 0 20 20] /Name /Foo >>");
    const int mic = doc.Add("<< /Subtype /Sound /Rect [0 0 20 20] /Name /Mic /C [0.5] >>");
    const int graph = doc.Add("<< /Subtype /FileAttachment /Rect [0 0 20 20] /Name /Graph "
                              "/C [0.5] >>");
    const int pin = doc.Add("<< /Subtype /FileAttachment /Rect [0 0 20 20] >>");
    doc.Open();
    const struct {
        int num;
        std::string content;
    } cases[] = {
        {note, std::string("1 1 1 rg ") + icons::kNote},
        {unknown, std::string("0 0 1 rg ") + icons::kNote},
        {speaker, std::string(icons::kSpeakerWaves) + "1 1 1 rg " + icons::kSpeakerBody},
        {mic, std::string("0.5 0.5 0.5 rg ") + icons::kMic},
        // The frame is drawn before the colour and stays white.
        {graph, std::string(icons::kGraphFrame) + "0.5 0.5 0.5 rg " + icons::kGraphBars},
        {pin, std::string("1 1 1 rg ") + icons::kPushPin},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.num);
        Annot annot(doc.Obj(c.num));
        annot.RefreshAppearance();
        EXPECT_EQ(c.content, AppearanceText(annot));
        // The form's box stays 20 by 20 even for the note, whose rectangle is 200 by 50.
        EXPECT_EQ("[0 0 20 20]", Entry(annot.GetAppearance(), "BBox"));
        EXPECT_EQ("none", Entry(annot.GetAppearance(), "Filter"));
    }
    // The refresh must leave the annotation's own rectangle alone.
    EXPECT_EQ("[100 100 300 150]", Entry(doc.Obj(note), "Rect"));
}

// Each matrix turns the icon and shifts it back into its 20 by 20 box. For 90 degrees a point (x,
// y) goes to (20 - y, x), so (0, 0) lands on (20, 0) and (20, 0) on (20, 20).
TEST(IconAnnotTest, NoteTurnsWithItsPage) {
    const struct {
        int rotate;
        std::string prefix;
    } cases[] = {
        {90, "q 0 1 -1 0 20 0 cm "},
        {180, "q  -1 0 0 -1 20 20 cm "},
        {270, "q 0 -1 1 0 0 20 cm "},
        {0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rotate);
        // /Rotate is handed over when the document is opened, so each angle needs a document of
        // its own.
        plx::test::AnnotDoc doc;
        const int note = doc.Add("<< /Subtype /Text /Rect [0 0 20 20] /Name /Insert /P 3 0 R >>");
        doc.Open("/Rotate " + std::to_string(c.rotate));
        Annot annot(doc.Obj(note));
        annot.RefreshAppearance();
        const std::string body = std::string("1 1 1 rg ") + icons::kInsert;
        // The text is compared character by character, including the two spaces after q for 180
        // degrees. An unturned page gets no q and Q around the drawing.
        EXPECT_EQ(c.prefix.empty() ? body : c.prefix + body + " Q ", AppearanceText(annot));
    }
}

TEST(IconAnnotTest, ExistingAppearanceIsRewrittenAndUnknownAttachmentRaises) {
    plx::test::AnnotDoc doc;
    const int old = doc.AddStream("/Filter /ASCIIHexDecode", "2020>");
    // The reference 5 0 R is written out by hand, so the stream added first has to get number 5;
    // the ASSERT below guards that.
    const int note = doc.Add("<< /Subtype /Text /Rect [0 0 20 20] /AP << /N 5 0 R >> >>");
    const int bad = doc.Add("<< /Subtype /FileAttachment /Rect [0 0 20 20] /Name /Foo >>");
    doc.Open();
    ASSERT_EQ(5, old);
    Annot annot(doc.Obj(note));
    annot.RefreshAppearance();
    // The same stream object is reused, so its old /Filter has to go: the new content is plain
    // text and would be misread through ASCIIHexDecode.
    EXPECT_EQ(doc.Obj(old), annot.GetAppearance());
    EXPECT_EQ(std::string("1 1 1 rg ") + icons::kNote, AppearanceText(annot));
    EXPECT_EQ("none", Entry(doc.Obj(old), "Filter"));
    Annot attachment(doc.Obj(bad));
    // An attachment has no fallback drawing for an unknown name. The exception comes before
    // anything is stored, so no /AP is left behind.
    EXPECT_RAISES(attachment.RefreshAppearance(), "false", "invalid enum value");
    EXPECT_EQ("none", Entry(doc.Obj(bad), "AP"));
}

} // namespace
