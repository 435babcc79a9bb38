// The template map object on a real map window: its scale steps, its file block, the picture drawn
// at its scale and centre with the window's view given back (also after a failure), its dialog and
// the scale information item after a draw.
#include "TemplateTestSupport.h"
#include "WorkSetFixture.h"
#include "common/DialogScripts.h"
#include "core/gui/TFormDialog.h"
#include "templates/evaluators/TemplateFieldEvaluators.h"
#include "templates/format/TemplLineWriter.h"
#include "templates/model/TTemplate.h"
#include "templates/objects/TTemplMap.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>

namespace {

// The view of a map as the object must give it back.
struct View {
    // The pixel sizes and unit codes are whole numbers and must come back exactly. Zoom and centre
    // are doubles, which may differ in the last digits after being set again.
    int Width, Height, MapUnit, PaperUnit;
    double Zoom, CenterX, CenterY;
    // Copies plain numbers out of the map, so the result stays a snapshot of that moment however
    // the map is changed afterwards.
    static View Of(const engine::Map& M)
    {
        return {M.Width(), M.Height(), M.MapUnit(), M.PaperUnit(), M.Zoom(), M.CenterX(), M.CenterY()};
    }
};

// B is the reference view: the zoom tolerance is a millionth of B's zoom, so it fits small and
// large scales alike, while the centre may be off by a fixed millionth of a map unit.
void expectSameView(const View& A, const View& B)
{
    EXPECT_EQ(A.Width, B.Width);
    EXPECT_EQ(A.Height, B.Height);
    EXPECT_EQ(A.MapUnit, B.MapUnit);
    EXPECT_EQ(A.PaperUnit, B.PaperUnit);
    EXPECT_NEAR(A.Zoom, B.Zoom, 1e-6 * B.Zoom);
    EXPECT_NEAR(A.CenterX, B.CenterX, 1e-6);
    EXPECT_NEAR(A.CenterY, B.CenterY, 1e-6);
}

// The box of the pixels darker than near-white; empty when there is none.
QRect darkBox(const QImage& Image)
{
    // A default QRect is null, and uniting a null rectangle with another gives the other one, so
    // the first dark pixel starts the box without a special case. The limit of 200 lets white
    // (255) and the 0xF0F0F0 background used below (240) count as light.
    QRect box;
    for (int y = 0; y < Image.height(); ++y)
        for (int x = 0; x < Image.width(); ++x)
            if (qGray(Image.pixel(x, y)) < 200)
                box |= QRect(x, y, 1, 1);
    return box;
}

} // namespace

// Each test starts with one open map window of two layers, a square plot whose centre is (5313405,
// 5306005), and an empty template tied to the window's host. Objects under test are built on that
// template, so they find the window through it.
class MapObjectTest : public WorkSetWindowTest {
protected:
    void SetUp() override
    {
        WorkSetWindowTest::SetUp();
        // A fatal failure here leaves SetUp early and the test body is then skipped. Engine is
        // still null in that case, which the reset in TearDown accepts.
        ASSERT_NE(OpenWorkSet({QStringLiteral("dilanka"), QStringLiteral("tohki")}), nullptr);
        Plot = AddSquarePlot();
        Engine = std::make_unique<TTemplate>();
        Engine->Clear();
        Engine->SetHost(&Host(), nullptr, nullptr);
    }
    void TearDown() override
    {
        // The template was given the address of the host, so it has to go before the base class
        // takes the window and its surroundings down.
        Engine.reset();
        WorkSetWindowTest::TearDown();
    }
    // The object drawn in the screen pass into a white image of its size.
    QImage Draw(TTemplMap& Map)
    {
        // Has to come first: it turns the object's size into FPxWidth and FPxHeight, from which
        // the image is made. With FToScreen set, Render lays the map out afresh, and a later
        // printer pass reuses that layout.
        Map.UpdateDeviceSize();
        Map.FToScreen = true;
        QImage image(Map.FPxWidth, Map.FPxHeight, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        Map.Render(painter);
        return image;
    }
    // Declared before Engine, so the units are put back after the template is destroyed and stay
    // in force for as long as it lives.
    templtest::UnitsScope Units;
    engine::Feature Plot;
    std::unique_ptr<TTemplate> Engine;
};

// The object takes its window, scale and centre from the active map window on construction. Window
// numbers count from 1, so the one open window has number 1.
TEST_F(MapObjectTest, ANewObjectShowsTheActiveMapWindowAndStepsItsScale)
{
    TTemplMap map(Engine.get());
    EXPECT_EQ(map.FCaption, QStringLiteral("Карта"));
    EXPECT_EQ(map.FClassKey, QStringLiteral("TMap"));
    ASSERT_EQ(map.MapWindowIndex(), 1);
    EXPECT_EQ(map.FMap, Window->Map1);
    const engine::Map& m = Window->Map();
    // FZoom is the map distance for one paper unit: the width of the map view divided by the width
    // of its paper.
    EXPECT_NEAR(map.FZoom, m.Zoom() / m.PaperWidth(), 1e-9);
    EXPECT_EQ(map.FCenterX, m.CenterX());

    // SetScale takes metres and stores the value in the object's own unit: 20 stays 20 with the
    // unit a new object has, but becomes 0.02 once FZoomUnit is 1, kilometres.
    map.SetScale(20);
    EXPECT_DOUBLE_EQ(map.FZoom, 20);
    map.FZoomUnit = 1;
    map.SetScale(20);
    EXPECT_DOUBLE_EQ(map.FZoom, 0.02);
    map.FZoomUnit = 7;
    map.FZoom = 20;
    // A step in leaves three quarters of the scale, 20 to 15 to 11.25, and a step out adds a
    // quarter, 20 to 25. The two are not inverse: one in and one out from 20 would end at 18.75.
    map.ZoomIn();
    map.ZoomIn();
    EXPECT_DOUBLE_EQ(map.FZoom, 11.25);
    map.FZoom = 20;
    map.ZoomOut();
    EXPECT_DOUBLE_EQ(map.FZoom, 25);

    // Without a window the number is -1 and neither the step nor SetScale touches the scale, which
    // stays at the 25 reached above.
    map.SetMapWindow(-1, false);
    EXPECT_EQ(map.MapWindowIndex(), -1);
    map.ZoomIn();
    map.SetScale(5);
    EXPECT_DOUBLE_EQ(map.FZoom, 25);
}

// The block asks for window 3 while two are open. Such a number is passed over, so the object
// stays with the active window it took when it was created, but the scale, frame and point number
// of the file still replace its own.
TEST_F(MapObjectTest, TheFileBlockKeepsTheWindowChosenAtCreationAndTheFilesScale)
{
    TFormMainMap* first = Window;
    ASSERT_NE(OpenWorkSet({QStringLiteral("dilanka")}, QStringLiteral("other")), nullptr);
    ASSERT_EQ(Main->MapForms().size(), 2);
    TFormMainMap* active = Main->ActiveMapForm();
    ASSERT_NE(active, nullptr);
    // Makes sure the folder is there for the files written below; mkpath also succeeds when it
    // exists already.
    QDir().mkpath(GlobalVar.Settings.ObjsDir);
    const QStringList block = {QString(),
                               QStringLiteral("Object = TMap"),
                               QStringLiteral("Page = 1"),
                               QStringLiteral("Left = 10"),
                               QStringLiteral("Top = 20"),
                               QStringLiteral("Width = 100"),
                               QStringLiteral("Height = 80"),
                               QStringLiteral("MapWnd = 3"),
                               QStringLiteral("Zoom = 12.5"),
                               QStringLiteral("ZoomUnit = 7"),
                               QStringLiteral("InBorder = Да"),
                               QStringLiteral("View = Мій вид, \"особливий\""),
                               QStringLiteral("PtZoom = 2"),
                               QStringLiteral("Scale = 1:1250"),
                               QStringLiteral("End Object")};
    templtest::WriteLines(GlobalVar.Settings.ObjsDir + QStringLiteral("/map.pet"),
                          templtest::Header() + block);
    Engine->LoadObjectLibrary();
    Engine->Clear();
    ASSERT_TRUE(Engine->LoadFromFile(QStringLiteral("map.pet"))) << LastMessage.toStdString();
    ASSERT_EQ(Engine->FObjects.size(), 1u);
    auto* map = dynamic_cast<TTemplMap*>(Engine->FObjects[0].get());
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->FMap, active->Map1);
    // The expected number is worked out from the position in the window list plus one, so the test
    // does not depend on where the active window stands in it.
    EXPECT_EQ(map->MapWindowIndex(), int(Main->MapForms().indexOf(active)) + 1);
    EXPECT_DOUBLE_EQ(map->FZoom, 12.5);
    EXPECT_TRUE(map->FInBorder);
    // The file calls the point number "PtZoom"; it is no scale.
    EXPECT_EQ(map->FPointNo, 2);
    EXPECT_EQ(map->FLeft, 10);
    EXPECT_EQ(map->FHeight, 80);
    // The centre is the window's.
    EXPECT_EQ(map->FCenterX, active->Map().CenterX());

    // Writing goes by the object's state, not by the text that was read: MapWnd carries the number
    // of the window really held instead of 3, and the "Scale = 1:1250" line is not written back,
    // as Zoom and ZoomUnit already hold the scale.
    TTemplLineWriter out;
    ASSERT_TRUE(map->WriteProperties(out, false));
    ASSERT_TRUE(out.SaveTo(GlobalVar.Settings.ObjsDir + QStringLiteral("/out.txt")));
    QFile f(GlobalVar.Settings.ObjsDir + QStringLiteral("/out.txt"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The file is Windows-1251 with CRLF line ends. Skipping empty parts drops the piece after the
    // last line end, which would otherwise count as an extra line.
    const QStringList written =
        engine::Cp1251Decode(f.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    const QString number = QString::number(map->MapWindowIndex());
    EXPECT_EQ(written, (QStringList{QStringLiteral("Object = TMap"), QStringLiteral("Page = 1"),
                                    QStringLiteral("Left = 10"), QStringLiteral("Top = 20"),
                                    QStringLiteral("Width = 100"), QStringLiteral("Height = 80"),
                                    QStringLiteral("MapWnd = ") + number, QStringLiteral("Zoom = 12.5"),
                                    QStringLiteral("ZoomUnit = 7"), QStringLiteral("InBorder = Да"),
                                    QStringLiteral("View = Мій вид, \"особливий\""),
                                    QStringLiteral("PtZoom = 2"), QStringLiteral("End Object")}));

    // "MapWnd = 1" names the first window; a text that is no number names none.
    templtest::WriteLines(GlobalVar.Settings.ObjsDir + QStringLiteral("/map.pet"),
                          templtest::Header() +
                              QStringList{QString(), QStringLiteral("Object = TMap"),
                                          QStringLiteral("MapWnd = 1"), QStringLiteral("End Object"),
                                          QString(), QStringLiteral("Object = TMap"),
                                          QStringLiteral("MapWnd = один"), QStringLiteral("End Object")});
    Engine->Clear();
    ASSERT_TRUE(Engine->LoadFromFile(QStringLiteral("map.pet")));
    ASSERT_EQ(Engine->FObjects.size(), 2u);
    EXPECT_EQ(dynamic_cast<TTemplMap*>(Engine->FObjects[0].get())->FMap, first->Map1);
    // The two kinds of unusable value differ: a number beyond the open windows left the window
    // from creation in place above, while a text that is no number takes the window away.
    EXPECT_EQ(dynamic_cast<TTemplMap*>(Engine->FObjects[1].get())->MapWindowIndex(), -1);
}

// Render borrows the window's own map: it changes size, units, zoom and centre for the drawing and
// must put them back, or the user's map window would jump whenever a template is shown.
TEST_F(MapObjectTest, ThePictureShowsTheObjectsScaleAndCentreAndTheWindowGetsItsViewBack)
{
    TTemplMap map(Engine.get());
    map.FWidth = map.FHeight = 50;
    map.FZoom = 5; // 5 m a centimetre: the 10 m square is 2 cm wide
    map.FZoomUnit = 7;
    map.FCenterX = 5313405;
    map.FCenterY = 5306005;
    engine::Map& m = Window->Map();
    // A colour other than the 0xFEFEFE expected after the draw, so that check cannot pass just
    // because nothing was changed. It is still light enough for darkBox to ignore.
    m.SetBackColor(0xF0F0F0);
    const View before = View::Of(m);
    // The draw leaves its scale in this global, where the "Масштаб" item finds it. Starting from 0
    // shows that the draw wrote it, and the scope gives other tests the old value back.
    ValueScope<double> lastZoom(LastMapZoom, 0);
    const QImage image = Draw(map);
    ASSERT_EQ(image.width(), MmToPxX(50));
    const double pxPerMm = 96.0 / 25.4;
    // The square is 20 mm wide, so it reaches 10 mm, about 37.8 pixels, to either side of the
    // middle. In an image about 189 pixels wide that is roughly from 57 to 132; two pixels are
    // allowed for rounding and the outline.
    const double half = 10 * pxPerMm, middle = image.width() / 2.0;
    const QRect box = darkBox(image);
    ASSERT_FALSE(box.isEmpty());
    EXPECT_NEAR(box.left(), middle - half, 2.0);
    EXPECT_NEAR(box.right(), middle + half, 2.0);
    EXPECT_NEAR(box.top(), middle - half, 2.0);
    EXPECT_NEAR(box.bottom(), middle + half, 2.0);
    // The screen pass records the width it laid the map out at, which the printer pass relies on.
    EXPECT_EQ(map.FPxMapWidth, image.width());
    expectSameView(View::Of(m), before);
    // The background is not part of the view given back: after a draw it is 0xFEFEFE, not the
    // colour set above. Redrawing has to be on again, or the window would stop following its map.
    EXPECT_EQ(m.BackColor(), 0xFEFEFE);
    EXPECT_TRUE(m.AutoRedraw());
    EXPECT_DOUBLE_EQ(LastMapZoom, 5);
    // 5 m for a centimetre is 500 cm for 1 cm, hence 1:500.
    EXPECT_EQ(EvalInfoItem(Host(), QStringLiteral("Масштаб"), QString()), QStringLiteral("1:500"));

    // A scale in kilometres prints its true denominator; 12.5 m is 1:1250.
    map.FZoomUnit = 1;
    map.FZoom = 0.0125;
    Draw(map);
    EXPECT_EQ(EvalInfoItem(Host(), QStringLiteral("Масштаб"), QString()), QStringLiteral("1:1250"));

    // With a frame the border is drawn along the rectangle.
    map.FInBorder = true;
    // The corner pixel is black only if the border lies on the outermost row and column; without a
    // frame it would show the light background.
    const QImage framed = Draw(map);
    EXPECT_EQ(framed.pixel(0, 0), qRgb(0, 0, 0));
}

// Paper must show the same picture as the screen, with the same line breaks and symbol sizes in
// proportion, so the printer pass enlarges the screen layout instead of laying the map out again
// for the printer's pixels.
TEST_F(MapObjectTest, APrintedObjectUsesTheLayoutOfTheLastScreenPassScaledIntoItsRectangle)
{
    TTemplMap map(Engine.get());
    map.FZoom = 5;
    map.FZoomUnit = 7;
    map.FCenterX = 5313405;
    map.FCenterY = 5306005;
    // Never shown on the screen: laid out at its own size.
    map.UpdateDeviceSize();
    // With no earlier screen pass there is no layout to reuse, so the object's own size serves, 50
    // mm for a new object.
    const QImage first = map.RenderToBitmap();
    EXPECT_EQ(map.FPxMapWidth, MmToPxX(50));
    EXPECT_FALSE(darkBox(first).isEmpty());
    Draw(map);
    // A printer rectangle twice as large shows the same picture twice as large.
    map.FPxWidth *= 2;
    map.FPxHeight *= 2;
    // The pixel size was doubled by hand, as for a printer of twice the resolution. Clearing
    // FToScreen keeps the layout of the last Draw, so FPxMapWidth below must still be the
    // undoubled width.
    map.FToScreen = false;
    QImage big(map.FPxWidth, map.FPxHeight, QImage::Format_RGB32);
    big.fill(Qt::white);
    {
        QPainter painter(&big);
        map.Render(painter);
    }
    EXPECT_EQ(map.FPxMapWidth, MmToPxX(50));
    const QRect box = darkBox(big);
    // The half width is doubled as well, 2 x 37.8 = 75.6 pixels. A pixel of rounding in the layout
    // is enlarged too, so the tolerance is 3 here.
    const double half = 2 * 10 * 96.0 / 25.4, middle = big.width() / 2.0;
    EXPECT_NEAR(box.left(), middle - half, 3.0);
    EXPECT_NEAR(box.right(), middle + half, 3.0);
}

TEST_F(MapObjectTest, AFailedDrawStillGivesTheWindowItsViewBack)
{
    TTemplMap map(Engine.get());
    map.FZoomUnit = 99; // no unit: laying the map out fails
    engine::Map& m = Window->Map();
    const View before = View::Of(m);
    map.UpdateDeviceSize();
    QImage image(map.FPxWidth, map.FPxHeight, QImage::Format_RGB32);
    QPainter painter(&image);
    // The exception leaves Render, so restoring the view must also happen while it passes through;
    // statements placed after the drawing would be skipped.
    EXPECT_THROW(map.Render(painter), std::exception);
    expectSameView(View::Of(m), before);
    EXPECT_EQ(m.BackColor(), 0xFEFEFE);
    EXPECT_TRUE(m.AutoRedraw());
    // The busy mark has to be cleared on the failure path too, not just after a finished draw.
    EXPECT_FALSE(Window->FBusy);
}

// With no map to draw, Render fills its rectangle with the brush the caller has set on the
// painter. The pixel checked lies well inside, away from any edge.
TEST_F(MapObjectTest, WithoutAWindowTheRectangleTakesTheBrush)
{
    TTemplMap map(Engine.get());
    map.SetMapWindow(-1, false);
    map.UpdateDeviceSize();
    QImage image(map.FPxWidth, map.FPxHeight, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        painter.setBrush(Qt::red);
        map.Render(painter);
    }
    EXPECT_EQ(image.pixel(10, 10), qRgb(255, 0, 0));
}

TEST_F(MapObjectTest, CentringOnTheNumberedPointsOfThePlot)
{
    // The middle row belongs to plot 9, so counting rows without looking at parent_id would pick
    // the wrong one. The symbols share one place while pt_x and pt_y differ, which shows that the
    // centre comes from the fields and not from the geometry.
    for (int k = 1; k <= 3; ++k)
        Add(QStringLiteral("tohki"), Symbol({5313400, 5306000}),
            {{"parent_id", k == 2 ? 9 : 1},
             {"parent_node", QStringLiteral("1_%1").arg(k)},
             {"pt_x", QString::number(5313400 + k)},
             {"pt_y", QString::number(5306000 + k)}});
    TTemplMap map(Engine.get());
    map.FCenterX = map.FCenterY = 1;
    map.CenterOnPoint(2); // the second point of plot 1 is the third row
    EXPECT_EQ(map.FPointNo, 2);
    EXPECT_DOUBLE_EQ(map.FCenterX, 5313403);
    EXPECT_DOUBLE_EQ(map.FCenterY, 5306003);
    // Plot 1 has no fifth point, so the centre stays at the last one found.
    map.CenterOnPoint(5);
    EXPECT_DOUBLE_EQ(map.FCenterX, 5313403);

    // With -1 it is the map window that moves to the middle of the plot; the object's own centre
    // is left alone.
    map.CenterOnPoint(-1);
    EXPECT_EQ(map.FPointNo, -1);
    EXPECT_NEAR(Window->Map().CenterX(), 5313405, 1e-6);
    EXPECT_NEAR(Window->Map().CenterY(), 5306005, 1e-6);
    EXPECT_DOUBLE_EQ(map.FCenterX, 5313403);
}

// EditProperties returns once the dialog has closed, so the script that fills it in must be handed
// over beforehand.
TEST_F(MapObjectTest, TheDialogTakesItsFieldsAndCentresTheWindowForPointZero)
{
    testsupport::DialogScripts dialogs;
    ValueScope<QList<mxUnitRec>> units(DistanceUnits,
                                       BuildDistanceUnits()); // as the program's start fills it
    TTemplMap map(Engine.get());
    map.FPointNo = 2;
    map.FCenterX = 7;
    map.FCenterY = 8;
    // Moves the window far away from the plot, so that the recentring checked at the end cannot be
    // there by chance.
    Window->Map().ZoomTo(Window->Map().Zoom(), 0, 0);
    // Set inside the script and checked after the dialog, so the test also fails if the script
    // never ran that far.
    bool disabledForNone = false;
    dialogs.Then([&](QDialog& d) {
        auto edit = [](const char* Name) {
            return qobject_cast<QLineEdit*>(FormDialog->FieldControl(QLatin1String(Name)));
        };
        auto* windows = qobject_cast<QComboBox*>(FormDialog->FieldControl(QStringLiteral("B4")));
        ASSERT_NE(windows, nullptr);
        // Entry 0 stands for no window and the map windows follow, so entry 1 is window number 1.
        EXPECT_EQ(windows->itemText(0), QStringLiteral("[нет]"));
        EXPECT_EQ(windows->count(), 2);
        EXPECT_EQ(windows->currentIndex(), 1);
        EXPECT_TRUE(edit("B5")->isEnabled());
        windows->setCurrentIndex(0);
        // With no window chosen there is nothing to scale or centre, so these fields are locked;
        // choosing the window again frees them.
        disabledForNone = !edit("B5")->isEnabled() && !edit("B8")->isEnabled();
        windows->setCurrentIndex(1);
        EXPECT_TRUE(edit("B7")->isEnabled());
        edit("B0")->setText(QStringLiteral("-5"));
        edit("B2")->setText(QStringLiteral("70"));
        edit("B5")->setText(QStringLiteral("2.5"));
        auto* unit = qobject_cast<QComboBox*>(FormDialog->FieldControl(QStringLiteral("B6")));
        EXPECT_EQ(unit->currentText(), DistanceUnitLongName(7));
        // The entry is looked up by name, so the test does not assume that the list's order
        // follows the unit codes.
        unit->setCurrentIndex(unit->findText(DistanceUnitLongName(1)));
        edit("B7")->setText(QStringLiteral("5313401"));
        edit("B8")->setText(QStringLiteral("5306002"));
        qobject_cast<QCheckBox*>(FormDialog->FieldControl(QStringLiteral("B10")))->setChecked(true);
        // Zero is turned into -1, no point. That centres the window on the plot, but the centre
        // typed above stays in the object, so the two differ afterwards.
        edit("B11")->setText(QStringLiteral("0"));
        FormDialog->BSave->click();
        // If the input were refused the dialog would stay open and the test would hang; rejecting
        // it makes EditProperties return false and the test fail instead.
        if (d.isVisible())
            d.reject();
    });
    ASSERT_TRUE(map.EditProperties());
    EXPECT_TRUE(disabledForNone);
    EXPECT_EQ(map.FLeft, -5);
    EXPECT_EQ(map.FWidth, 70);
    EXPECT_DOUBLE_EQ(map.FZoom, 2.5);
    EXPECT_EQ(map.FZoomUnit, 1);
    EXPECT_TRUE(map.FInBorder);
    EXPECT_EQ(map.FPointNo, -1);
    EXPECT_DOUBLE_EQ(map.FCenterX, 5313401);
    EXPECT_DOUBLE_EQ(map.FCenterY, 5306002);
    EXPECT_NEAR(Window->Map().CenterX(), 5313405, 1e-6);
    EXPECT_NEAR(Window->Map().CenterY(), 5306005, 1e-6);

    // An empty point number is none: the window is centred on the plot again.
    map.FPointNo = 3;
    Window->Map().ZoomTo(Window->Map().Zoom(), 0, 0);
    dialogs.Then([](QDialog& d) {
        qobject_cast<QLineEdit*>(FormDialog->FieldControl(QStringLiteral("B11")))->clear();
        FormDialog->BSave->click();
        if (d.isVisible())
            d.reject();
    });
    ASSERT_TRUE(map.EditProperties());
    EXPECT_EQ(map.FPointNo, -1);
    EXPECT_NEAR(Window->Map().CenterX(), 5313405, 1e-6);

    // Cancel changes nothing.
    dialogs.Then([](QDialog& d) { d.reject(); });
    EXPECT_FALSE(map.EditProperties());
    EXPECT_EQ(map.FLeft, -5);
}

TEST_F(MapObjectTest, DraggingMovesTheObjectsCentreAndLeavesTheWindowAsItWas)
{
    TTemplMap map(Engine.get());
    map.FZoom = 5;
    map.FZoomUnit = 7;
    map.FCenterX = 5313405;
    map.FCenterY = 5306005;
    Draw(map); // the screen pass lays the map out
    const View before = View::Of(Window->Map());
    // This gives about 0.1323 m for a pixel, so the 10 pixel drag is worth 1.323 m and the 20
    // pixel one 2.646 m.
    const double metresPerPixel = 5 * 2.54 / 96; // 5 m a centimetre at 96 pixels an inch
    map.PanBy(10, 0);
    // Dragging to the right pulls the picture along, so the point in the middle is now further
    // left and X falls.
    EXPECT_NEAR(map.FCenterX, 5313405 - 10 * metresPerPixel, 1e-3);
    EXPECT_NEAR(map.FCenterY, 5306005, 1e-3);
    map.PanBy(0, 20);
    // Pixel rows grow downwards and map Y grows upwards, so a drag down raises the centre's Y.
    EXPECT_NEAR(map.FCenterY, 5306005 + 20 * metresPerPixel, 1e-3);
    expectSameView(View::Of(Window->Map()), before);
    EXPECT_TRUE(Window->Map().AutoRedraw());

    // Without a window there is no layout to measure the drag against, and the centre stays.
    map.SetMapWindow(-1, false);
    map.PanBy(10, 10);
    EXPECT_NEAR(map.FCenterY, 5306005 + 20 * metresPerPixel, 1e-3);
}

TEST_F(MapObjectTest, TheWindowsViewAndPaperSizeAreTakenOnRequest)
{
    engine::Map& m = Window->Map();
    m.ZoomTo(250, 5313000, 5306000);
    TTemplMap map(Engine.get());
    map.FLeft = 3;
    map.FZoom = 1;
    map.FCenterX = 0;
    map.TakeMapWindowView();
    EXPECT_EQ(map.FLeft, 3);
    // The window's pixels become millimetres at 96 to the inch, so 960 pixels would give 254. The
    // place on the page, FLeft, is not taken over.
    EXPECT_EQ(map.FWidth, RoundHalfEven(m.Width() / 96.0 * 25.4));
    EXPECT_EQ(map.FHeight, RoundHalfEven(m.Height() / 96.0 * 25.4));
    // PaperWidth is read after the call, so it is in the paper unit checked below; the 250 across
    // the view divided by it gives the scale for one such unit.
    EXPECT_NEAR(map.FZoom, 250 / m.PaperWidth(), 1e-9);
    EXPECT_DOUBLE_EQ(map.FCenterX, 5313000);
    EXPECT_EQ(m.PaperUnit(), 6);

    // The preview of the active map places the object at the template's margins.
    Engine->FMarginLeft = 11;
    Engine->FMarginTop = 12;
    // Window number 0 asks for the active map, unlike -1, which means none. The second argument
    // set to true also moves the object to the template's margins.
    map.SetMapWindow(0, true);
    EXPECT_EQ(map.FLeft, 11);
    EXPECT_EQ(map.FTop, 12);

    map.FInBorder = true;
    map.FPointNo = 4;
    map.FView = QStringLiteral("Вид");
    const TTemplObjectPtr copy = map.Clone();
    auto* clone = dynamic_cast<TTemplMap*>(copy.get());
    ASSERT_NE(clone, nullptr);
    // The copy refers to the same map window; the window itself is not duplicated.
    EXPECT_EQ(clone->FMap, map.FMap);
    EXPECT_EQ(clone->FZoom, map.FZoom);
    EXPECT_EQ(clone->FCenterX, map.FCenterX);
    EXPECT_TRUE(clone->FInBorder);
    EXPECT_EQ(clone->FPointNo, 4);
    EXPECT_EQ(clone->FView, QStringLiteral("Вид"));
    EXPECT_EQ(clone->FWidth, map.FWidth);
}
