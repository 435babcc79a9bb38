// The four shapes of a template page: their blocks, their pictures, their geometry and their property
// dialogs on the parameter dialog.
#include "TemplateTestSupport.h"

#include "common/DialogScripts.h"
#include "core/gui/TFormDialog.h"
#include "core/templates/TemplateColors.h"
#include "platform/RecordingMessageService.h"
#include "templates/format/TemplLineReader.h"
#include "templates/format/TemplLineWriter.h"
#include "templates/model/TTemplate.h"
#include "templates/objects/TTemplLine.h"
#include "templates/objects/TTemplPoint.h"
#include "templates/objects/TTemplRect.h"
#include "templates/objects/TTemplRegion.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include <functional>
#include <gtest/gtest.h>

using namespace templtest;

namespace {

// The lines start inside the block, without its "Object =" line, as ReadProperties is called when
// that line has already been read.
TTemplLineReader Block(const QStringList& Lines)
{
    return TTemplLineReader(FileBytes(Lines));
}

// The bytes of the block stand for the state of an object, so one comparison takes in all the
// properties that WriteProperties puts out.
QByteArray Written(TTemplCustomObject& O)
{
    TTemplLineWriter F;
    O.WriteProperties(F, false);
    return F.Bytes();
}

// The parameter dialog of the run for a test, put back after.
class DialogScope {
public:
    // saved_ takes the earlier pointer before the body replaces it. The destructor's body runs
    // before the members go, so FormDialog is not left pointing at a destroyed Dialog.
    DialogScope() : saved_(FormDialog) { FormDialog = &Dialog; }
    ~DialogScope() { FormDialog = saved_; }
    TFormDialog Dialog;

private:
    QPointer<TFormDialog> saved_;
};

QLineEdit* Edit(const QString& Name)
{
    return qobject_cast<QLineEdit*>(FormDialog->FieldControl(Name));
}

QStringList FieldNames()
{
    QStringList names;
    for (int i = 0; i < FormDialog->FieldCount; ++i)
        names << FormDialog->Fields[size_t(i)].Control->objectName();
    return names;
}

// One row per shape lets the dialog and copy tests run the same steps on all four. Make hands a
// fresh object to the caller. Fields holds the expected control names in the dialog's order, which
// is not that of their numbers: the point has B4 after B6 and the rectangle B7 before B4.
struct ShapeCase {
    const char* Name;
    std::function<std::unique_ptr<TTemplCustomObject>(TTemplate*)> Make;
    QStringList Fields;
};

const ShapeCase Shapes[] = {
    {"point",
     [](TTemplate* T) { return std::make_unique<TTemplPoint>(T); },
     {"B0", "B1", "B2", "B3", "B5", "B6", "B4", "B7"}},
    {"line",
     [](TTemplate* T) { return std::make_unique<TTemplLine>(T); },
     {"B0", "B1", "B2", "B3", "B4", "B5", "B6"}},
    {"rectangle",
     [](TTemplate* T) { return std::make_unique<TTemplRect>(T); },
     {"B0", "B1", "B2", "B3", "B7", "B4", "B5", "B6"}},
    {"region",
     [](TTemplate* T) { return std::make_unique<TTemplRegion>(T); },
     {"B0", "B1", "B2", "B3", "B4", "B5", "B6", "B7", "B8", "B9", "B10"}},
};

} // namespace

// The first block has no height line, so the width of 8 sets both sizes. In the second the height
// comes after the width and replaces the copied 8 by 3.
TEST(TemplateShapes, APointsWidthSetsItsHeightUntilAHeightLineFollows)
{
    TTemplate t;
    TTemplPoint round(&t);
    auto f = Block({QStringLiteral("Page = 1"), QStringLiteral("Width = 8"), QStringLiteral("End Object"),
                    QStringLiteral("Left = 99")});
    round.ReadProperties(f);
    EXPECT_EQ(round.FWidth, 8);
    EXPECT_EQ(round.FHeight, 8);
    EXPECT_EQ(round.FLeft, 50); // the block ended before
    EXPECT_EQ(f.ReadLine(), QStringLiteral("Left = 99"));

    TTemplPoint oval(&t);
    // A width of "1,5" with a comma is expected to read as 0.0, the unknown key is passed over,
    // and $0000FF00 is taken as a hexadecimal number.
    auto g = Block({QStringLiteral("Width = 8"), QStringLiteral("Height = 3"),
                    QStringLiteral("Border.Width = 1,5"), QStringLiteral("Border.Style = нет"),
                    QStringLiteral("Point.Color = $0000FF00"), QStringLiteral("Unknown = 1"),
                    QStringLiteral("End Object")});
    oval.ReadProperties(g);
    EXPECT_EQ(oval.FWidth, 8);
    EXPECT_EQ(oval.FHeight, 3);
    EXPECT_EQ(oval.FBorder.Width, 0.0);
    EXPECT_EQ(oval.FBorder.Style, 0);
    EXPECT_EQ(oval.FPointColor, 0x00FF00);
}

TEST(TemplateShapes, ALineRisingToTheRightIsDrawnFromTheLowerLeft)
{
    // At 1 pixel per mm, positions in the picture are millimetres from the top left of the bounds:
    // 180 - 30 = 150 wide and 100 - 40 = 60 high.
    const UnitsScope units(1.0);
    TTemplate t;
    TTemplLine line(&t);
    auto f = Block({QStringLiteral("Left = 30"), QStringLiteral("Top = 100"), QStringLiteral("Right = 180"),
                    QStringLiteral("Bottom = 40"), QStringLiteral("End Object")});
    line.ReadProperties(f);
    EXPECT_EQ(line.GetBounds(), (TRect{30, 40, 180, 100}));
    line.RebuildMetafile();
    EXPECT_EQ(line.MetafileSize(), QSize(150, 60));
    const QImage image = Play(*line.FMetafile, 151, 61);
    // The line runs from (0, 60) to (150, 0), rising 0.4 for each step to the right, so it passes
    // (5, 58), (75, 30) and (145, 2). The two light points lie in the corners of the other
    // diagonal.
    EXPECT_TRUE(Dark(image, 5, 58));
    EXPECT_TRUE(Dark(image, 145, 2));
    EXPECT_TRUE(Dark(image, 75, 30));
    EXPECT_FALSE(Dark(image, 2, 2));
    EXPECT_FALSE(Dark(image, 148, 58));

    // Read with its ends the other way round, it is placed by the top left of its bounds.
    auto g =
        Block({QStringLiteral("Left = 180"), QStringLiteral("Right = 30"), QStringLiteral("End Object")});
    // The block gives the two x values alone, so 100 and 40 stay for y. The bounds are still 30,
    // 40, 180, 100; moving their top left to 10, 20 takes 20 off each coordinate, and the end at
    // (180, 100) goes to (160, 80).
    line.ReadProperties(g);
    line.SetPosition(QPoint(10, 20));
    EXPECT_EQ(line.GetBounds(), (TRect{10, 20, 160, 80}));
    EXPECT_EQ(QPoint(line.FLeft, line.FTop), QPoint(160, 80));
}

TEST(TemplateShapes, ALineKeepsItsShapeWhenItsEndsSwap)
{
    TTemplate t;
    TTemplLine line(&t);
    // A new line goes from (50, 50) to (100, 100). Moved to x = 120, the first end lies right of
    // the other, so the ends change roles and FLeft and FTop take the old right end. Each x has to
    // keep its own y, or the slope would flip.
    line.ResizeBy(fpLeft, 70, 0); // the left end (50, 50) dragged to (120, 50), past the right end
    EXPECT_EQ(QPoint(line.FLeft, line.FTop), QPoint(100, 100));
    EXPECT_EQ(QPoint(line.FRight, line.FBottom), QPoint(120, 50));
    // After the swap the upper end is the right one, so fpTop changes FBottom, from 50 to 40.
    line.ResizeBy(fpTop, 0, -10); // the upper end
    EXPECT_EQ(line.FBottom, 40);
    line.ResizeBy(fpBottomLeft, -5, 20);
    EXPECT_EQ(line.GetBounds(), (TRect{95, 40, 120, 120}));

    line.SetPosition(QPoint(0, 0));
    EXPECT_EQ(line.GetBounds(), (TRect{0, 0, 25, 80}));
    EXPECT_EQ(QPoint(line.FLeft, line.FTop), QPoint(0, 80));

    // A drag from right to left: the first corner is its left end.
    line.SetBounds(TRect{80, 10, 20, 50}, false);
    EXPECT_EQ(QPoint(line.FLeft, line.FTop), QPoint(20, 50));
    EXPECT_EQ(QPoint(line.FRight, line.FBottom), QPoint(80, 10));
}

TEST(TemplateShapes, ALinePlacedByAClickIsA50MillimetreDiagonal)
{
    TTemplate t;
    t.Clear();
    // Both corners are equal, as after a click without a drag; the empty rectangle is replaced by
    // one of 50 mm each way: 20 + 50 = 70 and 30 + 50 = 80.
    ASSERT_TRUE(t.CreateObject(QStringLiteral("TLine"), TRect{20, 30, 20, 30}, false));
    const TTemplCustomObject& line = *t.FObjects.back();
    EXPECT_EQ(QPoint(line.FLeft, line.FTop), QPoint(20, 30));
    EXPECT_EQ(QPoint(line.FRight, line.FBottom), QPoint(70, 80));
    EXPECT_EQ(line.FPage, 1);
}

// An offset may go up to 100 and down to, but not including, minus half the shorter side. With 40
// by 10 that half is 5, so -4 stays and -5 does not. A value out of range becomes 0 instead of the
// nearest limit.
TEST(TemplateShapes, ARectangleOffsetStaysWithinItsLimits)
{
    TTemplate t;
    TTemplRect rect(&t);
    rect.FWidth = 40;
    rect.FHeight = 10;
    const struct {
        int Offset, Kept;
    } cases[] = {{-4, -4}, {100, 100}, {-5, 0}, {101, 0}, {0, 0}, {3, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Offset);
        rect.FOffset = c.Offset;
        rect.CheckOffset();
        EXPECT_EQ(rect.FOffset, c.Kept);
    }
    rect.FWidth = 9; // half of 9 is 4.5, which rounds to 4
    rect.FOffset = -4;
    rect.CheckOffset();
    EXPECT_EQ(rect.FOffset, 0);
}

TEST(TemplateShapes, ARegionWithItsDefaultsIsARedRectangleWithAHairLine)
{
    // Two pixels per mm make the 50 mm region 100 pixels wide, so its border lies on columns and
    // rows 0 and 100, and the loops look at 1 to 99 between them. The image has 110 to leave room
    // outside the border.
    const UnitsScope units(2.0);
    TTemplate t;
    TTemplRegion region(&t);
    region.RebuildMetafile();
    const QImage image = Play(*region.FMetafile, 110, 110);
    const QColor red(255, 0, 0);
    int notRed = 0;
    for (int y = 1; y < 100; ++y)
        for (int x = 1; x < 100; ++x)
            notRed += !Near(image.pixel(x, y), red);
    EXPECT_EQ(notRed, 0);
    for (const QPoint& p : {QPoint(0, 50), QPoint(100, 50), QPoint(50, 0), QPoint(50, 100)}) {
        SCOPED_TRACE(p.x() * 1000 + p.y());
        EXPECT_TRUE(Near(image.pixel(p), Qt::black));
    }
    EXPECT_TRUE(Near(image.pixel(102, 50), Qt::white)); // a hair line: one pixel
}

TEST(TemplateShapes, ARegionPrintedBeforeAnyScreenPassStillPrints)
{
    const UnitsScope units(2.0);
    TTemplate t;
    TTemplRegion region(&t);
    region.FLeft = region.FTop = 0;
    region.FWidth = region.FHeight = 10;
    // RebuildMetafile has not been called at this point, so RenderToBitmap has to manage without a
    // picture recorded before; 10 mm at 2 pixels give 20.
    region.UpdateDeviceSize();
    const QImage image = region.RenderToBitmap();
    ASSERT_EQ(image.size(), QSize(20, 20));
    EXPECT_TRUE(Near(image.pixel(10, 10), Qt::red));

    // Printed after a screen pass: the screen's picture stretched to the printer's scale.
    region.FBrush.Style = 6; // horizontal lines every millimetre
    region.RebuildMetafile();
    // The picture was recorded at 2 pixels per mm just above, and the units change to 8 after
    // that; in the other order there would be nothing to stretch. PrintAt has to enlarge it by 4,
    // so 10 mm take 80 pixels and the hatch line at 2 mm moves from 4 to 16.
    SetTemplateUnits([] {
        TTemplUnits u = TemplateUnits();
        u.PxPerMmX = u.PxPerMmY = 8.0;
        return u;
    }());
    QImage page(100, 100, QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter painter(&page);
    region.PrintAt(painter, 0, 0);
    painter.end();
    EXPECT_TRUE(Near(page.pixel(60, 60), Qt::red));
    EXPECT_TRUE(Dark(page, 40, 16)); // the hatch line at 2 mm, four times as far down as on the screen
    EXPECT_TRUE(Near(page.pixel(40, 21), Qt::red));
    EXPECT_TRUE(Near(page.pixel(90, 90), Qt::white)); // 80 pixels wide
}

TEST(TemplateShapes, CancellingADialogChangesNothing)
{
    DialogScope dialog;
    testsupport::DialogScripts scripts;
    TTemplate t;
    for (const ShapeCase& c : Shapes) {
        SCOPED_TRACE(c.Name);
        std::unique_ptr<TTemplCustomObject> o = c.Make(&t);
        const QByteArray before = Written(*o);
        QStringList names;
        scripts.Then([&](QDialog&) {
            names = FieldNames();
            Edit(QStringLiteral("B0"))->setText(QStringLiteral("7"));
            Edit(QStringLiteral("B1"))->setText(QStringLiteral("8"));
            FormDialog->BCancel->click();
        });
        EXPECT_FALSE(o->EditProperties());
        EXPECT_EQ(Written(*o), before);
        EXPECT_EQ(names, c.Fields);
        EXPECT_EQ(FormDialog->windowTitle(), QStringLiteral("Объект - ") + o->FCaption);
        EXPECT_EQ(FormDialog->LineGap, 2);
    }
}

TEST(TemplateShapes, AValueThatIsNoNumberKeepsTheDialogOpenAndChangesNoField)
{
    DialogScope dialog;
    testsupport::DialogScripts scripts;
    platform::RecordingMessageService messages;
    TTemplate t;
    for (const ShapeCase& c : Shapes) {
        SCOPED_TRACE(c.Name);
        messages.Clear();
        std::unique_ptr<TTemplCustomObject> o = c.Make(&t);
        const QByteArray before = Written(*o);
        bool stayedOpen = false;
        scripts.Then([&](QDialog& D) {
            // B1 gets a good number and B0 a bad one: if fields were stored one by one before all
            // are checked, the 12 would show in the bytes.
            Edit(QStringLiteral("B1"))->setText(QStringLiteral("12"));
            Edit(QStringLiteral("B0"))->setText(QStringLiteral("-"));
            FormDialog->BSave->click();
            stayedOpen = D.isVisible();
            // The refused save leaves the dialog open, and EditProperties returns when it closes,
            // so the script has to cancel it.
            FormDialog->BCancel->click();
        });
        EXPECT_FALSE(o->EditProperties());
        EXPECT_TRUE(stayedOpen);
        EXPECT_EQ(messages.TextsOfKind(platform::MessageKind::Balloon),
                  QStringList{QStringLiteral("Введите число.")});
        EXPECT_EQ(Written(*o), before);
    }
}

TEST(TemplateShapes, TheRegionDialogAppliesEveryField)
{
    DialogScope dialog;
    testsupport::DialogScripts scripts;
    TTemplate t;
    TTemplRegion region(&t);
    region.FBrush.Style = 4;
    QStringList hatches;
    int hatch = -1;
    scripts.Then([&](QDialog&) {
        auto* b8 = qobject_cast<QComboBox*>(FormDialog->FieldControl(QStringLiteral("B8")));
        for (int i = 0; i < b8->count(); ++i)
            hatches << b8->itemText(i);
        hatch = b8->currentIndex();
        Edit(QStringLiteral("B0"))->setText(QStringLiteral("-3"));
        Edit(QStringLiteral("B1"))->setText(QStringLiteral("4"));
        Edit(QStringLiteral("B2"))->setText(QStringLiteral("30"));
        Edit(QStringLiteral("B3"))->setText(QStringLiteral("20"));
        Edit(QStringLiteral("B5"))->setText(QStringLiteral("0.25"));
        qobject_cast<QComboBox*>(FormDialog->FieldControl(QStringLiteral("B6")))
            ->setCurrentIndex(2); // "Тире"
        b8->setCurrentIndex(7);   // "Точки"
        qobject_cast<QComboBox*>(FormDialog->FieldControl(QStringLiteral("B9")))->setCurrentIndex(1); // "Нет"
        FormDialog->BSave->click();
    });
    ASSERT_TRUE(region.EditProperties());
    EXPECT_EQ(hatches.size(), 11);
    EXPECT_EQ(hatches.value(hatch), QStringLiteral("Диагональное пересечение"));
    EXPECT_EQ(QPoint(region.FLeft, region.FTop), QPoint(-3, 4));
    EXPECT_EQ(region.FWidth, 30);
    EXPECT_EQ(region.FHeight, 20);
    EXPECT_DOUBLE_EQ(region.FBorder.Width, 0.25);
    // The border list and the stored style are one apart, item 2 giving 1, whereas hatch item 7 is
    // stored as 7.
    EXPECT_EQ(region.FBorder.Style, 1);
    EXPECT_EQ(region.FBrush.Style, 7);
    EXPECT_FALSE(region.FBrush.UseBackground);
    EXPECT_EQ(region.FBrush.BackColor, 0x0000FF);
}

TEST(TemplateShapes, TheRectangleDialogChecksTheOffset)
{
    DialogScope dialog;
    testsupport::DialogScripts scripts;
    TTemplate t;
    TTemplRect rect(&t);
    // The dialog applies the same limits as CheckOffset: -24 stays, while -25 reaches half of a 50
    // mm side and becomes 0.
    for (const auto& [typed, kept] : {std::pair{"-24", -24}, std::pair{"-25", 0}, std::pair{"100", 100}}) {
        SCOPED_TRACE(typed);
        scripts.Then([&, typed](QDialog&) {
            Edit(QStringLiteral("B7"))->setText(QString::fromLatin1(typed));
            FormDialog->BSave->click();
        });
        ASSERT_TRUE(rect.EditProperties());
        EXPECT_EQ(rect.FOffset, kept);
    }
}

TEST(TemplateShapes, ShapesAreCopiedWithEverySetting)
{
    TTemplate t;
    t.Clear();
    // The current page differs from page 1, where the objects are put, so the copy's page shows
    // which of the two it takes.
    t.FCurrentPage = 2;
    for (const ShapeCase& c : Shapes) {
        SCOPED_TRACE(c.Name);
        std::unique_ptr<TTemplCustomObject> o = c.Make(&t);
        o->FPage = 1;
        o->MoveBy(3, 4);
        TTemplBorder border;
        border.Color = 0x123456;
        border.Width = 0.7;
        border.Style = 3;
        if (auto* p = dynamic_cast<TTemplPoint*>(o.get()))
            p->FBorder = border;
        if (auto* l = dynamic_cast<TTemplLine*>(o.get()))
            l->FBorder = border;
        if (auto* r = dynamic_cast<TTemplRect*>(o.get()))
            r->FOffset = 5;
        std::unique_ptr<TTemplCustomObject> copy = o->Clone();
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->FPage, 2); // the current page
        copy->FPage = 1;
        EXPECT_EQ(Written(*copy), Written(*o));
    }
}
