// As a surveyor works in the program: building objects by coordinates, recalculating, rounding and
// marking crossings through the main window's commands on a shared table made editable; the results
// are read back from the saved file through GDAL.
#include "ConstructionTestUtil.h"

#include "app/RealMapWindowsTest.h"
#include "common/EngineTables.h"
#include "construction/ConstructionSettings.h"
#include "construction/TFormGeoBuildManual.h"
#include "construction/TFormGeoBuildRecalc.h"
#include "core/geometry/CoordRounding.h"
#include "core/gui/TFormWait.h"
#include "core/layers/MapXLayer.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>

namespace {

using XY = std::pair<double, double>;
using Ring = std::vector<XY>;

// CoordDigits as the test found it.
struct DigitsScope {
    // The value is copied when the scope is built and put back when it is destroyed. As the
    // fixture holds one, CoordDigits is restored even when an ASSERT leaves a test early; the
    // rounding command changes this global.
    int Digits = CoordDigits;
    ~DigitsScope() { CoordDigits = Digits; }
};

// The objects of a table file of one geometry type, their points in file order.
std::vector<Ring> InFile(const QString& Path, OGRwkbGeometryType Type)
{
    // Objects of other types are skipped, so an index counts within one type and not within the
    // table. A map text comes back from GDAL as wkbPoint, so symbols and texts share one list.
    std::vector<Ring> objects;
    for (const auto& o : drawtest::ReadWithGdal(Path))
        if (o.Type == Type)
            objects.push_back(o.Points);
    return objects;
}

// The default tolerance suits a table with bounds of ±1000. MapInfo stores coordinates as integers
// scaled to the bounds, so wider tables are coarser: the tests pass 1e-4 for ±1e5 and 0.01 for
// ±1e7. Keep the tolerance in step with the bounds given to Open.
void ExpectPoints(const Ring& Got, const Ring& Expected, double Tolerance = 1e-6)
{
    // A wrong count leaves this helper before the loop can index past the end of Expected. ASSERT
    // returns from the helper alone, so the calling test goes on.
    ASSERT_EQ(Got.size(), Expected.size());
    for (size_t i = 0; i < Got.size(); ++i) {
        EXPECT_NEAR(Got[i].first, Expected[i].first, Tolerance) << "point " << i;
        EXPECT_NEAR(Got[i].second, Expected[i].second, Tolerance) << "point " << i;
    }
}

// The local map just lends its feature factory and is gone on return; the feature goes on being
// used without it.
engine::Feature Line(const Ring& Points)
{
    engine::PointList list;
    for (const auto& [x, y] : Points)
        list.append(engine::Point(x, y));
    engine::Map m;
    return m.FeatureFactory().CreateLine(engine::Points(list));
}

// The ring is given open. Four corners come back from the file as five points, the first repeated
// at the end, so expected polygons are written closed.
engine::Feature Region(const Ring& Points)
{
    engine::PointList list;
    for (const auto& [x, y] : Points)
        list.append(engine::Point(x, y));
    engine::Map m;
    return m.FeatureFactory().CreateRegion(engine::Points(list));
}

engine::Feature Symbol(double X, double Y)
{
    engine::Map m;
    return m.FeatureFactory().CreateSymbol(engine::Point(X, Y));
}

engine::Feature Text(double X, double Y)
{
    engine::Map m;
    return m.FeatureFactory().CreateText(engine::Point(X, Y), QStringLiteral("пк1"));
}

// The cells of the coordinate list, row by row.
QStringList Cells(QTableWidget* Grid)
{
    // A cell without an item reads as an empty string, so a freshly added row and a row with
    // cleared text compare equal.
    QStringList cells;
    for (int r = 0; r < Grid->rowCount(); ++r)
        for (int c = 0; c < 2; ++c)
            cells << (Grid->item(r, c) ? Grid->item(r, c)->text() : QString());
    return cells;
}

void SetRows(QTableWidget* Grid, const QStringList& Cells)
{
    // Cells holds X and Y in turn, so it needs an even count. Cell i goes to row i / 2 and column
    // i % 2: with {"10", "20", "12,5", "20"}, cell 2 lands in row 1, column 0. The grid takes
    // ownership of the new items.
    Grid->setRowCount(int(Cells.size() / 2));
    for (int i = 0; i < Cells.size(); ++i)
        Grid->setItem(i / 2, i % 2, new QTableWidgetItem(Cells.at(i)));
}

} // namespace

// Fixture for tests that work through the main window. A test opens a table with Open, queues in
// Dialogs one script for each dialog to come, calls Trigger, and then compares what Saved or
// InFile reads back. Scripts have to be queued first, because the dialogs open and close inside
// Trigger.
class CoordinateCommands : public RealMapWindows {
protected:
    void SetUp() override
    {
        RealMapWindows::SetUp();
        InstallConstruction();
        InstallConstructionToolBranch();
        // Commands that use the general form find it through this global pointer. Pointing it at
        // the fixture's own form lets a test reach the controls by field name, such as B0.
        FormDialog = &Dialog;
        PointCoordRoundToUse = false;
        SaveBuildPoints = false;
    }

    // The table Name in the shared folder, holding Objects, opened in the main window and editable.
    void Open(const engine::Features& Objects,
              const engine::Rectangle& Bounds = engine::Rectangle(-1e5, -1e5, 1e5, 1e5))
    {
        // The table is written before the main window exists, because the window receives the path
        // at construction and opens the table itself.
        Path = Scratch.file(QStringLiteral("shared/plots.tab"));
        engine::Fields fields;
        fields.AddIntegerField(QStringLiteral("obj_id"));
        testsupport::WriteTable(Path, fields, Objects, {}, Bounds);
        Form = std::make_unique<TFormMain>(QStringList{Path});
        Form->resize(1000, 700);
        Form->show();
        // The map window may appear some time after show(), so its arrival is waited for. An
        // ASSERT here returns from Open alone, leaving W and Rec null in the test.
        ASSERT_TRUE(drawtest::WaitUntil([&] { return Form->MapWindows().size() == 1; }));
        W = dynamic_cast<TFormMainMap*>(Form->MapWindows().first());
        ASSERT_NE(W, nullptr);
        Rec = W->FindRecord(QStringLiteral("plots"));
        ASSERT_NE(Rec, nullptr);
        W->MakeLayerEditable(QStringLiteral("plots"));
        Form->ShowChildWindow(W);
    }
    void SelectAll()
    {
        // The record is looked up by name on each call, so the selection is not made through a
        // pointer taken before a save or a layer change.
        Rec = W->FindRecord(QStringLiteral("plots"));
        Rec->Layer->Selection().Replace(Rec->Layer->AllFeatures());
    }
    void Trigger(const char* Name)
    {
        QAction* action = Form->Action(QString::fromLatin1(Name));
        // Triggering a disabled QAction does nothing, and the test would then run on without its
        // command. The wait gives the window time to enable the action after a change of
        // selection.
        ASSERT_TRUE(drawtest::WaitUntil([&] { return action->isEnabled(); })) << Name;
        action->trigger();
    }
    // The table saved through its command, then its objects of Type from the file.
    std::vector<Ring> Saved(OGRwkbGeometryType Type)
    {
        // The save comes before the record lookup, so Rec is current afterwards. Only objects of
        // Type are returned; to check a second type after the same save, read the file with
        // InFile.
        Trigger("ACT_TABLE_SAVE");
        Rec = W->FindRecord(QStringLiteral("plots"));
        return InFile(Path, Type);
    }
    QStringList Texts(platform::MessageKind Kind) const { return Messages.TextsOfKind(Kind); }

    // Members are destroyed in reverse order, so the main window goes before the dialog scripts,
    // the general form and the scopes that restore global state. Keep Form declared after them.
    drawtest::SettingsScope Settings;
    constructiontest::GlobalsScope Globals;
    DigitsScope Digits;
    TMapWindowHooksScope Hooks;
    TOperationTablesScope Tables;
    TFormDialog Dialog;
    testsupport::DialogScripts Dialogs;
    QString Path;
    std::unique_ptr<TFormMain> Form;
    // W and Rec are not owned here. Both are reached through Form and must not be used once it is
    // gone.
    TFormMainMap* W = nullptr;
    TMapXLayer* Rec = nullptr;
};

// ---- Building by coordinates ----

TEST_F(CoordinateCommands, BuildingByTypedCoordinatesPutsEachKindWhereTyped)
{
    engine::Features none;
    // The default bounds of ±1e5 could not hold a northing of 5400000, hence the wider table. The
    // price is coarser storage, which is why the file is compared to 0.01 below.
    Open(none, engine::Rectangle(-1e7, -1e7, 1e7, 1e7));

    // A geodetic point: X is the northing.
    Dialogs.Then([](QDialog& D) {
        auto& d = dynamic_cast<TFormGeoBuildManual&>(D);
        EXPECT_EQ(d.ComboBoxAction->currentIndex(), 0);
        EXPECT_EQ(d.ComboBoxCoordType->currentIndex(), 0);
        EXPECT_TRUE(d.GroupBox1->isVisible());
        EXPECT_FALSE(d.GroupBox3->isVisible());
        // Coordinate type 1 swaps the axes: 5400000 typed as X becomes the map's Y and 300000
        // typed as Y becomes its X. The map centre checked after the command shows the same swap.
        d.ComboBoxCoordType->setCurrentIndex(1);
        d.EditSymbolX->setText(QStringLiteral("5400000"));
        d.EditSymbolY->setText(QStringLiteral("300000"));
        d.BOk->click();
    });
    Trigger("ACT_GEOBUILD_MANUAL");
    EXPECT_EQ(Dialogs.Pending(), 0);
    EXPECT_NEAR(W->Map().CenterX(), 300000, 1e-6);
    EXPECT_NEAR(W->Map().CenterY(), 5400000, 1e-6);

    // The next use preselects the kind and the type; a polyline of two rows, "12,5" taken as 12.5.
    QStringList shownAfterOk;
    Dialogs.Then([&](QDialog& D) {
        auto& d = dynamic_cast<TFormGeoBuildManual&>(D);
        EXPECT_EQ(d.ComboBoxAction->currentIndex(), 0);
        EXPECT_EQ(d.ComboBoxCoordType->currentIndex(), 1);
        // The kind and the coordinate type are remembered between uses, but the point fields start
        // again from zero.
        EXPECT_EQ(d.EditSymbolX->text(), QStringLiteral("0.0000"));
        d.ComboBoxAction->setCurrentIndex(2);
        d.ComboBoxCoordType->setCurrentIndex(0);
        EXPECT_TRUE(d.GroupBox3->isVisible());
        // The comma is deliberate. OK rewrites it in the grid as "12.5", which is why the cells
        // are read inside the script after the click, while the dialog is still at hand.
        SetRows(d.ListPolygonXY, {"10", "20", "12,5", "20"});
        d.BOk->click();
        shownAfterOk = Cells(d.ListPolygonXY);
    });
    Trigger("ACT_GEOBUILD_MANUAL");
    EXPECT_EQ(shownAfterOk, (QStringList{"10", "20", "12.5", "20"}));
    // The map shows the new line's bounds.
    const engine::Rectangle view = W->Map().Bounds();
    // The line is 2.5 units wide and the table 2e7, so a view narrower than 100 units shows that
    // the map zoomed to the new object and did not just contain it.
    EXPECT_LE(view.XMin, 10);
    EXPECT_GE(view.XMax, 12.5);
    EXPECT_LT(view.XMax - view.XMin, 100);

    // Polygons: two rows are refused; a ring typed closed is not closed again; an open one is.
    Dialogs.Then([&](QDialog& D) {
        auto& d = dynamic_cast<TFormGeoBuildManual&>(D);
        EXPECT_EQ(d.ComboBoxAction->currentIndex(), 2);
        d.ComboBoxAction->setCurrentIndex(3);
        SetRows(d.ListPolygonXY, {"0", "0", "10", "0"});
        // A refusal leaves the dialog open, so the same script can correct the rows and press OK
        // again. Messages accumulate over the test: this balloon is number 0 and the one for the
        // empty line field is number 1.
        d.BOk->click();
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(Texts(platform::MessageKind::Balloon).value(0),
                  QStringLiteral("Для построения многоугольника необходимо не менее трех точек."));
        SetRows(d.ListPolygonXY, {"0", "0", "10", "0", "10", "10", "0", "0"});
        d.BOk->click();
    });
    Trigger("ACT_GEOBUILD_MANUAL");
    Dialogs.Then([&](QDialog& D) {
        auto& d = dynamic_cast<TFormGeoBuildManual&>(D);
        // The kind is not chosen here, as the script relies on the polygon kind remembered from
        // the previous use. Moving this step elsewhere would build another kind of object.
        SetRows(d.ListPolygonXY, {"20", "0", "30", "0", "30", "10"});
        d.BOk->click();
    });
    Trigger("ACT_GEOBUILD_MANUAL");

    // A line of kind 1 from its four fields.
    Dialogs.Then([&](QDialog& D) {
        auto& d = dynamic_cast<TFormGeoBuildManual&>(D);
        d.ComboBoxAction->setCurrentIndex(1);
        d.EditLineX1->setText(QStringLiteral("1"));
        // An empty field is refused with its own message, unlike the text "abc" in a grid cell,
        // which is reported as not being a real number.
        d.EditLineY1->setText(QString());
        d.BOk->click();
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(Texts(platform::MessageKind::Balloon).value(1), QStringLiteral("Не введено значение."));
        d.EditLineY1->setText(QStringLiteral("2"));
        d.EditLineX2->setText(QStringLiteral("-3.5"));
        d.EditLineY2->setText(QStringLiteral("4"));
        d.BOk->click();
    });
    Trigger("ACT_GEOBUILD_MANUAL");
    EXPECT_EQ(Dialogs.Pending(), 0);

    const auto points = Saved(wkbPoint);
    ASSERT_EQ(points.size(), 1u);
    ExpectPoints(points[0], {{300000, 5400000}}, 0.01);
    // File order is creation order: the polyline came first, the two-point line last.
    const auto lines = Saved(wkbLineString);
    ASSERT_EQ(lines.size(), 2u);
    ExpectPoints(lines[0], {{10, 20}, {12.5, 20}}, 0.01);
    ExpectPoints(lines[1], {{1, 2}, {-3.5, 4}}, 0.01);
    const auto regions = Saved(wkbPolygon);
    ASSERT_EQ(regions.size(), 2u);
    // The ring typed closed keeps its four points instead of gaining a fifth, while the ring typed
    // with three rows gains its closing point.
    ExpectPoints(regions[0], {{0, 0}, {10, 0}, {10, 10}, {0, 0}}, 0.01);
    ExpectPoints(regions[1], {{20, 0}, {30, 0}, {30, 10}, {20, 0}}, 0.01);
    // The two refusals above were balloons, a separate message kind, so they do not count here.
    EXPECT_TRUE(Messages.OfKind(platform::MessageKind::Error).isEmpty());
    EXPECT_TRUE(Messages.OfKind(platform::MessageKind::Warning).isEmpty());
}

TEST_F(CoordinateCommands, TheCoordinateListIsEditedAndRefusesWhatIsNoNumber)
{
    engine::Features none;
    Open(none);
    Dialogs.Then([&](QDialog& D) {
        auto& d = dynamic_cast<TFormGeoBuildManual&>(D);
        d.ComboBoxAction->setCurrentIndex(2);
        QTableWidget* grid = d.ListPolygonXY;
        // Deleting in a one-row list empties the row; Cancel keeps it.
        SetRows(grid, {"1", "2"});
        // The answer to the confirmation is set before the click, because the question is asked
        // and answered within it.
        Messages.Answer(platform::MessageButton::Cancel);
        d.BDel->click();
        EXPECT_EQ(Cells(grid), (QStringList{"1", "2"}));
        Messages.Answer(platform::MessageButton::Ok);
        d.BDel->click();
        EXPECT_EQ(Cells(grid), (QStringList{"", ""}));
        // Rows added, moved and deleted.
        SetRows(grid, {"1", "2", "3", "4", "5", "6"});
        // Moving a row takes the current cell along: row 2 becomes row 1 and stays current, so
        // repeated clicks carry the same point further.
        grid->setCurrentCell(2, 0);
        d.BMoveUp->click();
        EXPECT_EQ(Cells(grid), (QStringList{"1", "2", "5", "6", "3", "4"}));
        EXPECT_EQ(grid->currentRow(), 1);
        // Moving up from the first row changes nothing. The move down then swaps rows 0 and 1,
        // leaving "1", "2" current in row 1, and that is the row the next deletion removes.
        grid->setCurrentCell(0, 1);
        d.BMoveUp->click();
        d.BMoveDown->click();
        EXPECT_EQ(Cells(grid), (QStringList{"5", "6", "1", "2", "3", "4"}));
        Messages.Answer(platform::MessageButton::Ok);
        d.BDel->click();
        EXPECT_EQ(Cells(grid), (QStringList{"5", "6", "3", "4"}));
        d.BAdd->click();
        EXPECT_EQ(grid->rowCount(), 3);
        EXPECT_EQ(grid->currentRow(), 2);
        // "abc" is refused at its cell.
        grid->setItem(2, 0, new QTableWidgetItem(QStringLiteral("7")));
        // The first cell of the row is valid, so the check has to pass column 0 and stop at column
        // 1. The current cell shows where the refusal happened.
        grid->setItem(2, 1, new QTableWidgetItem(QStringLiteral("abc")));
        d.BOk->click();
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(Texts(platform::MessageKind::Balloon).value(0),
                  QStringLiteral("Значение должно быть вещественным числом."));
        EXPECT_EQ(grid->currentRow(), 2);
        EXPECT_EQ(grid->currentColumn(), 1);
        d.BCancel->click();
    });
    Trigger("ACT_GEOBUILD_MANUAL");
    EXPECT_EQ(Dialogs.Pending(), 0);
    EXPECT_EQ(Rec->Layer->FeatureCount(), 0);

    // A layer for polygons refuses a point with the kind warning, and nothing is made.
    Rec->PreferredKind = int(TObjectKind::Polygon);
    // The point itself is typed correctly; the refusal comes from the kind the layer prefers. The
    // feature count below confirms that the warning replaces the building of the object.
    Dialogs.Then([](QDialog& D) {
        auto& d = dynamic_cast<TFormGeoBuildManual&>(D);
        d.ComboBoxAction->setCurrentIndex(0);
        d.EditSymbolX->setText(QStringLiteral("1"));
        d.EditSymbolY->setText(QStringLiteral("2"));
        d.BOk->click();
    });
    Trigger("ACT_GEOBUILD_MANUAL");
    EXPECT_EQ(Texts(platform::MessageKind::Warning),
              QStringList{QStringLiteral(
                  "Для слоя \"plots\" разрешено создавать только объекты \"Многоугольник\".")});
    EXPECT_EQ(Rec->Layer->FeatureCount(), 0);
}

TEST_F(CoordinateCommands, ImportedFilesFillTheCoordinateList)
{
    engine::Features none;
    Open(none);
    // The file is closed when the lambda returns, so its bytes are on disk before an import opens
    // it.
    const auto write = [&](const char* Name, const QByteArray& Bytes) {
        const QString path = Scratch.file(QString::fromLatin1(Name));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(Bytes);
        return path;
    };
    // In this format two heading lines are skipped, and then X and Y stand on lines of their own
    // in turn.
    const QString kor = write("a.kor", "h1\r\nh2\r\n100\r\n200\r\n110\r\n210\r\n");
    // The blank line stands where the second X belongs. That X is taken over from the row before,
    // so the second row becomes 100, 300.
    const QString korGap = write("b.kor", "h1\r\nh2\r\n100\r\n200\r\n\r\n300\r\n");
    // Here a line is name, X, Y, with blanks around the values dropped. The second line ends after
    // its X, so its Y cell stays empty.
    const QString named = write("c.txt", " 1 , 5 , 6 \r\n2,7\r\n");
    const QString empty = write("d.kor", "h1\r\nh2\r\n");
    const QString vanishing = write("e.txt", "1,2,3\r\n");

    // The file dialog's answer: the file in the given format; Remove deletes it once chosen.
    const auto pick = [&](const QString& File, int Filter, bool Remove = false) {
        // The arguments are captured by value because the script runs long after pick has
        // returned.
        Dialogs.Then([File, Filter, Remove](QDialog& D) {
            auto& fd = dynamic_cast<QFileDialog&>(D);
            EXPECT_EQ(fd.windowTitle(), QStringLiteral("Импортировать координаты из файла"));
            EXPECT_EQ(fd.nameFilters().size(), 2);
            fd.selectNameFilter(fd.nameFilters().at(Filter));
            auto* edit = fd.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            ASSERT_NE(edit, nullptr);
            edit->setText(File);
            // The dialog is accepted while the file still exists, since it would refuse a missing
            // name. Deleting the file afterwards makes the import itself fail on opening.
            D.accept();
            if (Remove)
                QFile::remove(File);
        });
    };
    QList<QStringList> seen;
    Dialogs.Then([&](QDialog& D) {
        auto& d = dynamic_cast<TFormGeoBuildManual&>(D);
        d.ComboBoxAction->setCurrentIndex(2);
        // Each click opens one file dialog, answered by the next queued script. The number of
        // rounds and the order of the pick calls below must match, or a result is compared with
        // the wrong file.
        for (int i = 0; i < 5; ++i) {
            d.BImport->click();
            seen << Cells(d.ListPolygonXY);
        }
        d.BCancel->click();
    });
    // These scripts are queued after the one for the coordinate dialog, because that dialog opens
    // first and starts the file dialogs from inside its own script.
    pick(kor, 1);
    pick(korGap, 1);
    pick(named, 0);
    pick(vanishing, 0, true);
    pick(empty, 1);
    Trigger("ACT_GEOBUILD_MANUAL");
    EXPECT_EQ(Dialogs.Pending(), 0);
    ASSERT_EQ(seen.size(), 5);
    EXPECT_EQ(seen[0], (QStringList{"100", "200", "110", "210"}));
    EXPECT_EQ(seen[1], (QStringList{"100", "200", "100", "300"}));
    EXPECT_EQ(seen[2], (QStringList{"5", "6", "7", ""}));
    // The unreadable file keeps the list.
    EXPECT_EQ(seen[3], seen[2]);
    EXPECT_EQ(Texts(platform::MessageKind::Error),
              QStringList{QStringLiteral("Ошибка открытия файла \"") + vanishing + QStringLiteral("\".")});
    // A file with headings and no points still replaces the list, leaving one blank row, whereas
    // the file that could not be opened left the list as it was.
    EXPECT_EQ(seen[4], (QStringList{"", ""}));
    EXPECT_EQ(Rec->Layer->FeatureCount(), 0);
}

// ---- Recalculation ----

namespace {

// Answers "Перерасчет координат" with an action, typed coordinates from slot First on and the
// quick flag.
void AnswerRecalc(testsupport::DialogScripts& Dialogs, int Action, int Mode, int First, QList<double> Values,
                  bool Quick = false)
{
    // Capturing by value copies the action, mode and numbers into the script, which runs once the
    // command opens the dialog.
    Dialogs.Then([=](QDialog& D) {
        auto& d = dynamic_cast<TFormGeoBuildRecalc&>(D);
        d.ComboBoxAction->setCurrentIndex(Action);
        // Action 2, the fit by three points, locks the mode box at typed coordinates, so the mode
        // is set for the other actions alone.
        if (Action != 2)
            d.ComboBoxSet->setCurrentIndex(Mode);
        // The coordinate fields are numbered through all groups. Values fill consecutive slots
        // from First, and slots beyond the list keep what the dialog shows. For a shift the order
        // is start X, start Y, end X, end Y.
        for (int i = 0; i < Values.size(); ++i)
            d.CoordEdit(First + i)->setText(QString::number(Values[i]));
        d.CheckBoxQuick->setChecked(Quick);
        d.BOk->click();
    });
}

} // namespace

TEST_F(CoordinateCommands, RecalculationShiftsRotatesAndFitsTheSelection)
{
    engine::Features objects;
    objects.Add(Line({{0, 10}, {20, 10}}));
    objects.Add(Symbol(5, 5));
    objects.Add(Text(1, 1));
    Open(objects);
    SelectAll();
    // Save = false: nothing changed, so there is nothing to save and the file is read as it is.
    const auto expectAt = [&](const Ring& LinePoints, const Ring& Points, bool Save = true) {
        // One save covers both checks, as the points are then read from the file just written. The
        // first point is the symbol and the second the text, in table order.
        const auto lines = Save ? Saved(wkbLineString) : InFile(Path, wkbLineString);
        ASSERT_EQ(lines.size(), 1u);
        ExpectPoints(lines[0], LinePoints, 1e-4);
        const auto points = InFile(Path, wkbPoint);
        ASSERT_EQ(points.size(), 2u);
        ExpectPoints({points[0][0], points[1][0]}, Points, 1e-4);
    };

    // The shift from (100, 100) to (103, 104); "в" writes its two points, "из" reads them back.
    QString clipboard;
    Dialogs.Then([&](QDialog& D) {
        auto& d = dynamic_cast<TFormGeoBuildRecalc&>(D);
        EXPECT_EQ(d.ComboBoxAction->currentIndex(), 0);
        EXPECT_EQ(d.ComboBoxSet->currentIndex(), 0);
        EXPECT_FALSE(d.GroupBox1->isVisible());
        d.ComboBoxSet->setCurrentIndex(1);
        EXPECT_TRUE(d.GroupBox1->isVisible());
        const QList<const char*> values = {"100", "100", "103", "104"};
        for (int i = 0; i < 4; ++i)
            d.CoordEdit(rcShiftStart + i)->setText(QString::fromLatin1(values[i]));
        d.BSet1ToClipbrd->click();
        clipboard = QGuiApplication::clipboard()->text();
        // Both the comma and the semicolon separate numbers, and one line gives one point. Of
        // "1,2;3,4" only 1 and 2 are used; with no second line the second point keeps its 103.
        QGuiApplication::clipboard()->setText(QStringLiteral("1,2;3,4"));
        d.BSet1FromClipbrd->click();
        EXPECT_EQ(d.findChild<QLineEdit*>(QStringLiteral("EditDistPt1X"))->text(), QStringLiteral("1"));
        EXPECT_EQ(d.findChild<QLineEdit*>(QStringLiteral("EditDistPt1Y"))->text(), QStringLiteral("2"));
        EXPECT_EQ(d.findChild<QLineEdit*>(QStringLiteral("EditDistPt2X"))->text(), QStringLiteral("103"));
        QGuiApplication::clipboard()->setText(clipboard);
        d.BSet1FromClipbrd->click();
        d.BOk->click();
    });
    SelectAll();
    Trigger("ACT_GEOBUILD_RECALC");
    EXPECT_EQ(clipboard, QStringLiteral("100,100\r\n103,104"));
    // dX is 103 - 100 and dY is 104 - 100, which gives the length 5. Applied to the objects, (0,
    // 10) goes to (3, 14) and the symbol at (5, 5) to (8, 9).
    EXPECT_EQ(W->FBuildMessage,
              QStringLiteral("Перерасчет координат на расстояние:\r   dX=3\r   dY=4\r   XY=5"));
    expectAt({{3, 14}, {23, 14}}, {{8, 9}, {4, 5}});

    // The rotation about (0, 0) from (0, 10) to (10, 0): a quarter turn clockwise; the rotation's
    // clipboard fills an empty line's neighbours.
    Dialogs.Then([&](QDialog& D) {
        auto& d = dynamic_cast<TFormGeoBuildRecalc&>(D);
        EXPECT_EQ(d.ComboBoxSet->currentIndex(), 1);
        d.ComboBoxAction->setCurrentIndex(1);
        EXPECT_TRUE(d.GroupBox2->isVisible());
        // The three points are the centre, the start and the end of the turn. The blank line takes
        // no slot, so "0,10" still becomes the start.
        QGuiApplication::clipboard()->setText(QStringLiteral("0,0\r\n\r\n0,10\r\n10;0"));
        d.BSet2FromClipbrd->click();
        d.BOk->click();
    });
    SelectAll();
    Trigger("ACT_GEOBUILD_RECALC");
    // Angles are counted counter-clockwise, so a clockwise quarter turn reads 270. It takes (x, y)
    // to (y, -x): the line's first point (3, 14), already shifted, goes to (14, -3).
    EXPECT_EQ(W->FBuildMessage,
              QStringLiteral("Перерасчет координат на угол:\r  alpha=270\r  alpha в град.=270°0’00”"));
    expectAt({{14, -3}, {14, -23}}, {{9, -8}, {5, -4}});

    // The fit: (x, y) + (100, 100) turned a quarter clockwise about (100, 100); the third pair
    // takes no part, and "По трем точкам" locks the typed mode.
    Dialogs.Then([&](QDialog& D) {
        auto& d = dynamic_cast<TFormGeoBuildRecalc&>(D);
        // The mode is first set back to clicking, so that the value 1 found after choosing the fit
        // can come only from that choice.
        d.ComboBoxSet->setCurrentIndex(0);
        d.ComboBoxAction->setCurrentIndex(2);
        EXPECT_EQ(d.ComboBoxSet->currentIndex(), 1);
        EXPECT_FALSE(d.ComboBoxSet->isEnabled());
        EXPECT_TRUE(d.GroupBox3->isVisible());
        // Three source points are followed by their three targets. The first pair gives the shift
        // and the second the direction, while (55, -7) to (3, 3) would contradict both if it were
        // used.
        const QList<double> values = {0, 0, 0, 10, 55, -7, 100, 100, 110, 100, 3, 3};
        for (int i = 0; i < values.size(); ++i)
            d.CoordEdit(rcFitSource + i)->setText(QString::number(values[i]));
        d.BOk->click();
    });
    SelectAll();
    Trigger("ACT_GEOBUILD_RECALC");
    // XY is the length of the shift (100, 100). For (14, -3), the shift gives (114, 97), and the
    // clockwise quarter turn about (100, 100) takes that to (97, 86), as checked below.
    EXPECT_EQ(
        W->FBuildMessage,
        QStringLiteral("Перерасчет координат по трем точках:\r   dX=100\r   dY=100\r   XY=141.42135623731\r  "
                       "alpha=270\r  alpha в град.=270°0’00”"));
    expectAt({{97, 86}, {77, 86}}, {{92, 91}, {96, 95}});
    EXPECT_TRUE(Messages.OfKind(platform::MessageKind::Error).isEmpty());

    // Coinciding source points and a rotation within one direction move nothing.
    const QString refused = QStringLiteral("Операция: Перерасчет координат\rОшибка: Точки совпадают.");
    // The first two source points are both (5, 5), so no direction can be taken from them.
    AnswerRecalc(Dialogs, 2, 1, rcFitSource, {5, 5, 5, 5, 0, 0, 1, 1, 2, 2});
    SelectAll();
    Trigger("ACT_GEOBUILD_RECALC");
    // Seen from the centre (0, 0), the points (0, 10) and (0, 30) lie in the same direction. The
    // angle is zero, and it is refused with the same message as coinciding points.
    AnswerRecalc(Dialogs, 1, 1, rcRotateCentre, {0, 0, 0, 10, 0, 30});
    SelectAll();
    Trigger("ACT_GEOBUILD_RECALC");
    EXPECT_EQ(Texts(platform::MessageKind::Error), (QStringList{refused, refused}));
    EXPECT_EQ(LastMessage, QStringLiteral("Точки совпадают."));
    expectAt({{97, 86}, {77, 86}}, {{92, 91}, {96, 95}}, false);

    // The quick flag gives the same result.
    AnswerRecalc(Dialogs, 0, 1, rcShiftStart, {100, 100, 103, 104}, true);
    SelectAll();
    Trigger("ACT_GEOBUILD_RECALC");
    // Every step works on the result of the one before, so the shift by (3, 4) starts from the
    // fitted line: (97, 86) goes to (100, 90).
    expectAt({{100, 90}, {80, 90}}, {{95, 95}, {99, 99}});
    EXPECT_EQ(Dialogs.Pending(), 0);
}

TEST_F(CoordinateCommands, RecalculationByPointsClickedOnTheMap)
{
    engine::Features objects;
    objects.Add(Region({{0, 0}, {4, 0}, {4, 4}, {0, 4}}));
    Open(objects);
    engine::Map& map = W->Map();
    // A view 40 units wide keeps one pixel to a small part of a unit, so a click lands near the
    // point asked for.
    map.ZoomTo(40, 0, 0);
    SelectAll();
    const auto click = [&](double X, double Y) {
        // A mouse event carries whole pixels, so the click lands slightly beside (X, Y). The
        // expected shift is therefore computed by clickedAt from the same rounded pixel, not from
        // the round numbers.
        const QPoint p = map.MapToScreen(engine::Point(X, Y)).toPoint();
        drawtest::Press(W->Map1, p);
        drawtest::Release(W->Map1, p);
    };
    // Where a click lands: the map point of the pixel the press is given at, to four decimals.
    const auto clickedAt = [&](double X, double Y) {
        const engine::Point p = map.ScreenToMap(QPointF(map.MapToScreen(engine::Point(X, Y)).toPoint()));
        return XY(TruncCoord(p.X), TruncCoord(p.Y));
    };
    // Mode 0 with no values closes the dialog and leaves the map waiting for clicks in the shift
    // tool.
    AnswerRecalc(Dialogs, 0, 0, rcShiftStart, {});
    Trigger("ACT_GEOBUILD_RECALC");
    ASSERT_EQ(CurrentMapTool, ctRecalcShift);
    // The first click is the start of the shift and the second its end. The second one also
    // carries out the recalculation and leaves the tool.
    click(10, 10);
    click(15, 7);
    const XY from = clickedAt(10, 10), to = clickedAt(15, 7);
    const double dx = to.first - from.first, dy = to.second - from.second;
    // This coarse check catches a wrong sign or swapped clicks, which the comparison with dx and
    // dy alone could not show.
    EXPECT_NEAR(dx, 5, 0.5);
    EXPECT_NEAR(dy, -3, 0.5);
    const auto regions = Saved(wkbPolygon);
    ASSERT_EQ(regions.size(), 1u);
    ExpectPoints(regions[0], {{dx, dy}, {4 + dx, dy}, {4 + dx, 4 + dy}, {dx, 4 + dy}, {dx, dy}}, 1e-4);
    // The clicked points are the remembered ones.
    EXPECT_NEAR(ConstructionParams.RecalcCoords[rcShiftStart], from.first, 1e-9);
    // Slot 3 of the shift is the Y of its end point.
    EXPECT_NEAR(ConstructionParams.RecalcCoords[rcShiftStart + 3], to.second, 1e-9);
    EXPECT_NE(CurrentMapTool, ctRecalcShift);
}

TEST_F(CoordinateCommands, StopLeavesTheObjectsNotYetMovedWhereTheyWere)
{
    engine::Features objects;
    for (int i = 0; i < 150; ++i)
        objects.Add(Symbol(i, 0));
    Open(objects);
    SelectAll();
    bool stopped = false;
    QTimer stop;
    stop.setInterval(0);
    // With interval 0 the timer fires whenever the running operation lets events through. It must
    // be started before Trigger, which does not return until the operation ends.
    QObject::connect(&stop, &QTimer::timeout, [&] {
        // Once the first object has moved.
        if (FormWait && FormWait->isVisible() && Rec->Layer->AllFeatures().Item(1).Point().Y != 0) {
            // Pressing the wait window's button during the run is what a user would do; the timer
            // then stops itself, so the button is pressed once.
            FormWait->BCancelClick();
            stopped = true;
            stop.stop();
        }
    });
    stop.start();
    AnswerRecalc(Dialogs, 0, 1, rcShiftStart, {0, 0, 0, 1000});
    Trigger("ACT_GEOBUILD_RECALC");
    EXPECT_TRUE(stopped);
    int moved = 0, kept = 0;
    const auto points = Saved(wkbPoint);
    ASSERT_EQ(points.size(), 150u);
    for (size_t i = 0; i < points.size(); ++i) {
        EXPECT_NEAR(points[i][0].first, double(i), 1e-4);
        const double y = points[i][0].second;
        // Each point must be at 0 or at 1000. A value between them would mean an object left half
        // moved.
        EXPECT_TRUE(y == 0 || std::abs(y - 1000) < 1e-4) << i;
        (y == 0 ? kept : moved) += 1;
        // Selection order is table order: the moved ones come first.
        if (y != 0) {
            // A moved point found after one that was kept would break the rule that processing
            // follows the selection order.
            EXPECT_EQ(kept, 0) << i;
        }
    }
    // Both counts must be above zero, otherwise the stop came too early or too late to prove
    // anything.
    EXPECT_GT(moved, 0);
    EXPECT_GT(kept, 0);
}

// ---- Rounding ----

TEST_F(CoordinateCommands, RoundingTheSelectionToTheChosenDecimals)
{
    engine::Features objects;
    objects.Add(Symbol(100.12345, 200.0071));
    objects.Add(Line({{200.005, 10.5}, {200.0051, 20.25}}));
    objects.Add(Text(3.14159, 2.71828));
    // The narrow bounds make the stored coordinates fine enough for the default tolerance of 1e-6.
    Open(objects, engine::Rectangle(-1000, -1000, 1000, 1000));
    SelectAll();
    const auto answer = [&](int Digits, bool ArcGis, int* Offered = nullptr) {
        // The Digits parameter hides the fixture member of that name. The pointer Offered is
        // copied into the script, so the variable behind it must live until the command has run.
        Dialogs.Then([=, this](QDialog&) {
            auto* combo = qobject_cast<QComboBox*>(Dialog.FieldControl(QStringLiteral("B0")));
            ASSERT_NE(combo, nullptr);
            EXPECT_EQ(Dialog.windowTitle(), QStringLiteral("Округление координат"));
            EXPECT_FALSE(combo->isEditable());
            if (Offered)
                *Offered = combo->currentIndex();
            // The index in the list is the number of decimals itself; after choosing 2,
            // CoordDigits is 2.
            combo->setCurrentIndex(Digits);
            qobject_cast<QCheckBox*>(Dialog.FieldControl(QStringLiteral("B2")))->setChecked(ArcGis);
            Dialog.BSave->click();
        });
    };
    int offered = -1;
    answer(2, false, &offered);
    Trigger("ACT_GEOBUILD_ROUND");
    EXPECT_EQ(offered, 2);
    EXPECT_EQ(CoordDigits, 2);
    ExpectPoints(Saved(wkbPoint)[0], {{100.12, 200.01}});
    ExpectPoints(InFile(Path, wkbLineString)[0], {{200.01, 10.5}, {200.01, 20.25}});
    ExpectPoints(InFile(Path, wkbPoint)[1], {{3.14, 2.72}});

    // "Округлять как ArcGIS" at 0 decimals: a 5 rounds up (the plain rounding sends halves to even).
    Rec->Layer->AddFeature(Line({{200.5, 1.5}, {201.5, 2.5}}));
    // Selecting just the new line leaves the earlier objects at two decimals for the last rounding
    // in this test.
    Rec->Layer->Selection().Replace(Rec->Layer->AllFeatures().Item(4));
    answer(0, true, &offered);
    Trigger("ACT_GEOBUILD_ROUND");
    // The values 200.5 and 2.5 tell the two methods apart: they become 201 and 3 here, but would
    // become 200 and 2 with halves going to even. 201.5 and 1.5 give the same result either way.
    ExpectPoints(Saved(wkbLineString)[1], {{201, 2}, {202, 3}});
    answer(2, true, &offered);
    Rec->Layer->AddFeature(Line({{200.0051, 1.004}, {-1.236, 1.2349}}));
    Rec->Layer->Selection().Replace(Rec->Layer->AllFeatures().Item(5));
    Trigger("ACT_GEOBUILD_ROUND");
    // The dialog offers the number of decimals used last, here the 0 of the previous run.
    EXPECT_EQ(offered, 0);
    ExpectPoints(Saved(wkbLineString)[2], {{200.01, 1}, {-1.24, 1.23}});

    // Whole numbers, halves to even.
    SelectAll();
    answer(0, false, &offered);
    Trigger("ACT_GEOBUILD_ROUND");
    EXPECT_EQ(offered, 2);
    ExpectPoints(Saved(wkbPoint)[0], {{100, 200}});
    ExpectPoints(InFile(Path, wkbPoint)[1], {{3, 3}});
    // Earlier rounding left the heights at 10.5 and 20.25. The half goes to the even 10, and 20.25
    // is simply nearer to 20.
    ExpectPoints(InFile(Path, wkbLineString)[0], {{200, 10}, {200, 20}});
    EXPECT_TRUE(Messages.OfKind(platform::MessageKind::Error).isEmpty());
    EXPECT_EQ(Dialogs.Pending(), 0);
}

// ---- Crossings ----

TEST_F(CoordinateCommands, PointsAtTheCrossingsOfSelectedLinesAndPolygons)
{
    // The diagonals meet at (5, 5), the line at height 3 cuts them at (3, 3) and (7, 3), and the
    // line at height 5 cuts the square's sides at x = 20 and x = 30: five crossings. The symbol
    // and the text are selected too but add none.
    engine::Features objects;
    objects.Add(Line({{0, 0}, {10, 10}}));
    objects.Add(Line({{0, 10}, {10, 0}}));
    objects.Add(Line({{0, 3}, {10, 3}}));
    objects.Add(Region({{20, 0}, {30, 0}, {30, 10}, {20, 10}}));
    objects.Add(Line({{15, 5}, {35, 5}}));
    objects.Add(Symbol(5, 5));
    objects.Add(Text(25, 5));
    Open(objects);
    SelectAll();
    // A second table for polygons only, beside the editable one.
    const QString marksPath = Scratch.file(QStringLiteral("shared/marks.tab"));
    engine::Fields fields;
    fields.AddIntegerField(QStringLiteral("obj_id"));
    testsupport::WriteTable(marksPath, fields, engine::Features());
    TMapXLayer* marks = nullptr;
    ASSERT_TRUE(W->OpenTableLayer(marksPath, false, marks, false));
    ASSERT_NE(marks, nullptr);
    marks->PreferredKind = int(TObjectKind::Polygon);
    SelectAll();

    // The remembered point style is the one offered.
    ConstructionParams.CrossingStyle.SetSymbolType(2);
    // The character code 35 is a marker: the script looks for it in the style field B1 to see that
    // the dialog starts from the remembered style.
    ConstructionParams.CrossingStyle.SetSymbolCharacter(35);
    const auto answer = [&](const QString& Table, bool Nodes, bool* StartStyle = nullptr) {
        Dialogs.Then([=, this](QDialog&) {
            EXPECT_EQ(Dialog.windowTitle(), QStringLiteral("Точки в пересечениях объектов"));
            if (StartStyle)
                *StartStyle =
                    Dialog.Fields[Dialog.FieldIndex(QStringLiteral("B1"))].Style->SymbolCharacter() == 35;
            auto* combo = qobject_cast<QComboBox*>(Dialog.FieldControl(QStringLiteral("B0")));
            combo->setCurrentIndex(combo->findText(Table));
            // For a name not in the list findText gives -1, which selects nothing, so the text is
            // also typed in as a user could do.
            combo->setEditText(Table);
            qobject_cast<QCheckBox*>(Dialog.FieldControl(QStringLiteral("B2")))->setChecked(Nodes);
            Dialog.BSave->click();
            // A name that is no layer of the window is refused in the dialog itself.
            if (combo->findText(Table) < 0) {
                // The refused dialog is still open and has to be cancelled here, otherwise Trigger
                // would not return.
                EXPECT_TRUE(Dialog.isVisible());
                Dialog.BCancel->click();
            }
        });
    };

    // A table that names no layer, and a table for polygons only, are refused.
    answer(QStringLiteral("nothere"), false);
    Trigger("ACT_GEOBUILD_CROSSPOINTS");
    EXPECT_EQ(Texts(platform::MessageKind::Balloon),
              QStringList{QStringLiteral("Значение поля должно быть выбрано из списка.")});
    answer(QStringLiteral("marks"), false);
    SelectAll();
    Trigger("ACT_GEOBUILD_CROSSPOINTS");
    EXPECT_EQ(Texts(platform::MessageKind::Warning),
              QStringList{QStringLiteral(
                  "Для слоя \"marks\" разрешено создавать только объекты \"Многоугольник\".")});
    // Neither refusal changed a table: the seven original objects are still alone and no point
    // reached the polygon layer.
    EXPECT_EQ(Rec->Layer->FeatureCount(), 7);
    EXPECT_EQ(marks->Layer->FeatureCount(), 0);

    // One point per crossing of each pair; with nodes, both objects of a pair gain the crossing.
    bool startStyle = false;
    answer(QStringLiteral("plots"), true, &startStyle);
    SelectAll();
    Trigger("ACT_GEOBUILD_CROSSPOINTS");
    EXPECT_EQ(Dialogs.Pending(), 0);
    const auto points = Saved(wkbPoint);
    ASSERT_EQ(points.size(), 2u + 5u);
    Ring made;
    for (size_t i = 2; i < points.size(); ++i)
        made.push_back(points[i][0]);
    // The polygon's crossings in the order of its sides.
    ExpectPoints(made, {{5, 5}, {3, 3}, {7, 3}, {30, 5}, {20, 5}}, 1e-4);
    const auto lines = InFile(Path, wkbLineString);
    ASSERT_EQ(lines.size(), 4u);
    // New nodes are placed by their position along the line, not in the order found: (5, 5) was
    // found before (3, 3) but stands after it.
    ExpectPoints(lines[0], {{0, 0}, {3, 3}, {5, 5}, {10, 10}}, 1e-4);
    ExpectPoints(lines[1], {{0, 10}, {5, 5}, {7, 3}, {10, 0}}, 1e-4);
    ExpectPoints(lines[2], {{0, 3}, {3, 3}, {7, 3}, {10, 3}}, 1e-4);
    ExpectPoints(lines[3], {{15, 5}, {20, 5}, {30, 5}, {35, 5}}, 1e-4);
    const auto regions = InFile(Path, wkbPolygon);
    ASSERT_EQ(regions.size(), 1u);
    // Four corners, the repeated closing point and the two crossings with the line at height 5
    // make seven.
    EXPECT_EQ(regions[0].size(), 7u);
    EXPECT_TRUE(startStyle);
    EXPECT_TRUE(Messages.OfKind(platform::MessageKind::Error).isEmpty());
}
