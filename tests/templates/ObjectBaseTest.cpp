// The object base classes: the frame hit test and drag, library objects with their types and member
// places, and groups written at their moved place.
#include "TemplateTestSupport.h"

#include "core/base/Messages.h"
#include "templates/format/TemplLineWriter.h"
#include "templates/model/TTemplate.h"
#include "templates/objects/TTemplGroupObject.h"
#include "templates/objects/TTemplRect.h"
#include "templates/objects/TTemplUserObject.h"

#include <gtest/gtest.h>

using namespace templtest;

namespace {

// A library with two types. The members of A cover 10 to 45 across and 20 to 25 down; B is a
// single red point 8 wide at (100, 100). Members keep the places they were drawn at, far from
// where an object using them will stand.
QStringList StampLibrary()
{
    return {QStringLiteral("Caption = Штамп"),
            QStringLiteral("Class = TStamp"),
            QStringLiteral("Image = 3"),
            QStringLiteral("Types = A"),
            QStringLiteral("Types = B"),
            QString(),
            QString(40, QLatin1Char('/')),
            QStringLiteral("Type = A"),
            QString(),
            QStringLiteral("Object = TRect"),
            QStringLiteral("Page = 1"),
            QStringLiteral("Left = 10"),
            QStringLiteral("Top = 20"),
            QStringLiteral("Width = 30"),
            QStringLiteral("Height = 5"),
            QStringLiteral("End Object"),
            QString(),
            QStringLiteral("Object = TRect"),
            QStringLiteral("Page = 1"),
            QStringLiteral("Left = 15"),
            QStringLiteral("Top = 20"),
            QStringLiteral("Width = 30"),
            QStringLiteral("Height = 3"),
            QStringLiteral("End Object"),
            QStringLiteral("End Type"),
            QString(),
            QString(40, QLatin1Char('/')),
            QStringLiteral("Type = B"),
            QString(),
            QStringLiteral("Object = TPoint"),
            QStringLiteral("Page = 1"),
            QStringLiteral("Left = 100"),
            QStringLiteral("Top = 100"),
            QStringLiteral("Width = 8"),
            QStringLiteral("Point.Color = clRed"),
            QStringLiteral("End Object"),
            QStringLiteral("End Type")};
}

QString Text(const TTemplLineWriter& F)
{
    return QString::fromUtf8(F.Bytes()); // the lines here are ASCII
}

} // namespace

// The side edges are tried first and take one pixel inwards, so (49, 20) still counts as right. A
// side hit becomes a corner only on the exact top or bottom row: (10, 21) is left, although the
// top edge also reaches to row 21. Points outside the rectangle hit nothing.
TEST(ObjectBase, HitTestFrameTriesTheEdgesInItsOrder)
{
    TTemplate t;
    TTemplCustomObject o(&t);
    const TRect r{10, 20, 50, 80};
    const struct {
        int X, Y, Part;
    } cases[] = {
        {10, 21, fpLeft}, {11, 20, fpTopLeft}, {10, 20, fpTopLeft},  {10, 80, fpBottomLeft},
        {10, 79, fpLeft}, {50, 40, fpRight},   {49, 20, fpTopRight}, {50, 80, fpBottomRight},
        {30, 21, fpTop},  {30, 79, fpBottom},  {30, 40, fpNone},     {9, 40, fpNone},
        {51, 40, fpNone}, {30, 81, fpNone},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.X << ", " << c.Y);
        EXPECT_EQ(o.HitTestFrame(QPoint(c.X, c.Y), r), c.Part);
    }
}

TEST(ObjectBase, DraggingAnEdgePastTheOtherSwapsThem)
{
    TTemplate t;
    TTemplRect o(&t);
    o.SetBounds(TRect{20, 30, 30, 40}, false);
    o.ResizeBy(fpLeft, 15, 0);
    // The left edge goes from 20 to 35, past the right edge at 30. The two change places, so the
    // object runs from 30 to 35 and its width stays positive.
    EXPECT_EQ(o.FLeft, 30);
    EXPECT_EQ(o.FWidth, 5);
    EXPECT_EQ(o.FRight, 35);

    o.SetBounds(TRect{20, 30, 30, 40}, false);
    o.FRight = 99; // out of step with the size
    // No edge is dragged, yet the call works FRight and FBottom out again from place and size, so
    // the 99 becomes 20 + 10 = 30.
    o.ResizeBy(fpNone, 7, 7);
    EXPECT_EQ(o.GetBounds(), (TRect{20, 30, 30, 40}));
    EXPECT_EQ(o.FRight, 30);
    EXPECT_EQ(o.FBottom, 40);

    // The right edge goes to 30 + 5 = 35. The bottom goes to 40 - 15 = 25, above the top at 30, so
    // these two swap and give 25 to 30.
    o.ResizeBy(fpBottomRight | 0x80, 5, -15); // the top bit means nothing
    EXPECT_EQ(o.GetBounds(), (TRect{20, 25, 35, 30}));
    o.MoveBy(-20, 5);
    EXPECT_EQ(o.GetBounds(), (TRect{0, 30, 15, 35}));
}

// A library object shows the members of its chosen type shifted as a whole, so that their smallest
// left and top fall on the object's own place.
TEST(ObjectBase, ALibraryObjectShowsTheMembersOfItsType)
{
    ObjsScope objs;
    const UnitsScope units(1.0);
    WriteLines(objs.Objs(QStringLiteral("stamp.peo")), StampLibrary());
    WriteLines(objs.Objs(QStringLiteral("a.pet")),
               Header() + QStringList{QString(), QStringLiteral("Object = TStamp"),
                                      QStringLiteral("Page = 1"), QStringLiteral("Left = 100"),
                                      QStringLiteral("Top = 50"), QStringLiteral("End Object")});
    TTemplate t;
    // TStamp is known only from stamp.peo, so the library has to be read after that file is
    // written and before the template that uses the class.
    t.LoadObjectLibrary();
    t.Clear();
    ASSERT_TRUE(t.LoadFromFile(QStringLiteral("a.pet")));
    ASSERT_EQ(t.FObjects.size(), 1u);
    auto* stamp = dynamic_cast<TTemplUserObject*>(t.FObjects[0].get());
    ASSERT_NE(stamp, nullptr);
    EXPECT_EQ(stamp->FTypeName, QStringLiteral("A")); // the file's first type
    EXPECT_EQ(stamp->FCaption, QStringLiteral("Штамп"));
    // Counts the members of both types, two in A and one in B, not just those shown.
    EXPECT_EQ(stamp->MemberCount(), 3);
    // The size comes from the members of A: 45 - 10 = 35 across and 25 - 20 = 5 down, set at (100,
    // 50).
    EXPECT_EQ(stamp->GetBounds(), (TRect{100, 50, 135, 55}));
    EXPECT_EQ(stamp->FMinLeft, 10);
    EXPECT_EQ(stamp->FMinTop, 20);
    // The second member lies 15 - 10 = 5 to the right of the leftmost one, hence 100 + 5; its top
    // is the smallest, so it stays at 50.
    EXPECT_EQ(stamp->MemberPosition(stamp->FMembers[1].get()), QPoint(105, 50));
    stamp->RebuildMetafile();
    QImage a = Play(*stamp->FMetafile, 60, 20);
    EXPECT_TRUE(Dark(a, 2, 0));  // the frame of the first rectangle
    // In the picture the second rectangle runs from 5 to 35 across and 0 to 3 down. The first ends
    // at 30, so a dark pixel at (33, 3) can come only from the second.
    EXPECT_TRUE(Dark(a, 33, 3)); // the second one's bottom edge
    EXPECT_FALSE(Near(a.pixel(4, 4), Qt::red));

    // Changing the type name is enough for the bounds to follow, as they are worked out when asked
    // for. The recorded picture is not, and must be rebuilt.
    stamp->FTypeName = QStringLiteral("B");
    EXPECT_EQ(stamp->GetBounds(), (TRect{100, 50, 108, 58}));
    stamp->RebuildMetafile();
    QImage b = Play(*stamp->FMetafile, 60, 20);
    EXPECT_TRUE(Near(b.pixel(4, 4), Qt::red));
    // The top edge of the first rectangle passed through here, so the members of type A are gone
    // from the picture.
    EXPECT_FALSE(Dark(b, 20, 0));

    // Written back, the block holds the chosen type and the place, never the members.
    TTemplLineWriter F;
    stamp->WriteProperties(F, false);
    EXPECT_EQ(Text(F), QStringLiteral("Object = TStamp\r\nType = B\r\nPage = 1\r\nLeft = 100\r\nTop = 50\r\n"
                                      "End Object\r\n"));
}

// The failure is reported by a false result and by LastMessage, which quotes the file name as it
// was passed in.
TEST(ObjectBase, ALibraryThatCannotBeReadFailsWithTheAccessMessage)
{
    ObjsScope objs;
    TTemplate t;
    TTemplUserObject u(&t);
    EXPECT_FALSE(u.LoadFromLibrary(QStringLiteral("нет.peo")));
    EXPECT_EQ(LastMessage, QStringLiteral("Ошибка доступа к файлу: \"нет.peo\""));
}

TEST(ObjectBase, AGroupIsWrittenWhereItWasMovedAndItsCopyIsAGroup)
{
    ObjsScope objs;
    const UnitsScope units(1.0);
    // The line rises: its Top of 100 is larger than its Bottom of 40. Writing must keep that
    // direction, since swapping the two would turn it into the other diagonal.
    const QStringList members{QStringLiteral("Object = TPoint"),
                              QStringLiteral("Page = 1"),
                              QStringLiteral("Left = 20"),
                              QStringLiteral("Top = 30"),
                              QStringLiteral("Width = 5"),
                              QStringLiteral("Height = 5"),
                              QStringLiteral("Border.Color = clBlack"),
                              QStringLiteral("Border.Width = 0.0"),
                              QStringLiteral("Border.Style = Сплошная"),
                              QStringLiteral("Point.Color = clRed"),
                              QStringLiteral("End Object"),
                              QStringLiteral("Object = TLine"),
                              QStringLiteral("Page = 1"),
                              QStringLiteral("Left = 10"),
                              QStringLiteral("Top = 100"),
                              QStringLiteral("Right = 60"),
                              QStringLiteral("Bottom = 40"),
                              QStringLiteral("Border.Color = clBlack"),
                              QStringLiteral("Border.Width = 0.0"),
                              QStringLiteral("Border.Style = Сплошная"),
                              QStringLiteral("End Object")};
    const QStringList file =
        Header() + QStringList{QString(), QStringLiteral("Object = TGroup"), QStringLiteral("Page = 1")} +
        members + QStringList{QStringLiteral("End Group")};
    WriteLines(objs.Objs(QStringLiteral("g.pet")), file);
    TTemplate t;
    t.LoadStandardObjects();
    t.Clear();
    ASSERT_TRUE(t.LoadFromFile(QStringLiteral("g.pet")));
    ASSERT_EQ(t.FObjects.size(), 1u);
    auto* group = dynamic_cast<TTemplGroupObject*>(t.FObjects[0].get());
    ASSERT_NE(group, nullptr);
    // The group's corner is the smallest place of its members on each axis separately: 10 from the
    // line and 30 from the point, so no member need lie there.
    EXPECT_EQ(QPoint(group->FLeft, group->FTop), QPoint(10, 30));
    EXPECT_EQ(group->GetBounds(), (TRect{10, 30, 60, 100}));

    // Unmoved, the group writes its members unchanged.
    ASSERT_TRUE(t.SaveToFile(QStringLiteral("g.pet"), false));
    EXPECT_EQ(testsupport::readBytes(objs.Objs(QStringLiteral("g.pet"))), FileBytes(file));

    // The members' coordinates follow the group's shift when written, so each should come out 5
    // larger. The copy is taken after the move and must carry the shift with it.
    group->MoveBy(5, 5);
    std::unique_ptr<TTemplCustomObject> copy = group->Clone();
    ASSERT_NE(dynamic_cast<TTemplGroupObject*>(copy.get()), nullptr);
    ASSERT_TRUE(t.SaveToFile(QStringLiteral("g.pet"), false));
    // The replacements work on parts of lines over the whole list. Among the members each pattern
    // fits one line, and no replaced line fits a later pattern.
    QStringList moved = file;
    moved.replaceInStrings(QStringLiteral("Left = 20"), QStringLiteral("Left = 25"));
    moved.replaceInStrings(QStringLiteral("Top = 30"), QStringLiteral("Top = 35"));
    moved.replaceInStrings(QStringLiteral("Left = 10"), QStringLiteral("Left = 15"));
    moved.replaceInStrings(QStringLiteral("Top = 100"), QStringLiteral("Top = 105"));
    moved.replaceInStrings(QStringLiteral("Right = 60"), QStringLiteral("Right = 65"));
    moved.replaceInStrings(QStringLiteral("Bottom = 40"), QStringLiteral("Bottom = 45"));
    EXPECT_EQ(testsupport::readBytes(objs.Objs(QStringLiteral("g.pet"))), FileBytes(moved));

    // The copy writes the same members.
    TTemplLineWriter original, copied;
    group->WriteProperties(original, false);
    copy->WriteProperties(copied, false);
    EXPECT_EQ(copied.Bytes(), original.Bytes());
}

TEST(ObjectBase, ALineWithItsEndsTheOtherWayRoundStaysInPlaceInAGroup)
{
    ObjsScope objs;
    const UnitsScope units(1.0);
    // Written right to left, as a hand-made or older file may have it.
    const QStringList file = Header() + QStringList{QString(),
                                                    QStringLiteral("Object = TGroup"),
                                                    QStringLiteral("Page = 1"),
                                                    QStringLiteral("Object = TLine"),
                                                    QStringLiteral("Page = 1"),
                                                    QStringLiteral("Left = 120"),
                                                    QStringLiteral("Top = 200"),
                                                    QStringLiteral("Right = 100"),
                                                    QStringLiteral("Bottom = 100"),
                                                    QStringLiteral("Border.Color = clBlack"),
                                                    QStringLiteral("Border.Width = 0.0"),
                                                    QStringLiteral("Border.Style = Сплошная"),
                                                    QStringLiteral("End Object"),
                                                    QStringLiteral("End Group")};
    WriteLines(objs.Objs(QStringLiteral("g.pet")), file);
    TTemplate t;
    t.LoadStandardObjects();
    t.Clear();
    ASSERT_TRUE(t.LoadFromFile(QStringLiteral("g.pet")));
    ASSERT_EQ(t.FObjects.size(), 1u);
    EXPECT_EQ(t.FObjects[0]->GetBounds(), (TRect{100, 100, 120, 200}));

    // Saved twice, the line is where it was.
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        ASSERT_TRUE(t.SaveToFile(QStringLiteral("g.pet"), false));
        EXPECT_EQ(testsupport::readBytes(objs.Objs(QStringLiteral("g.pet"))), FileBytes(file));
    }

    // Ungrouped, it keeps its place.
    QList<TTemplCustomObject*> selection{t.FObjects[0].get()};
    // The group gives way to its only member, so the count stays 1, but the object checked below
    // is now the line itself.
    t.UngroupObject(selection);
    ASSERT_EQ(t.FObjects.size(), 1u);
    EXPECT_EQ(t.FObjects[0]->GetBounds(), (TRect{100, 100, 120, 200}));
}
