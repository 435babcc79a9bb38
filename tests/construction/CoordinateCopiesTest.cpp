// Cutting the leading digit of the coordinates of selected objects into a new table, run from the
// main window's command; the copies read back from the new table's file through GDAL.
#include "construction/CoordinateCopies.h"

#include "ConstructionTestUtil.h"
#include "app/RealMapWindowsTest.h"
#include "common/EngineTables.h"
#include "construction/ConstructionSettings.h"
#include "core/coords/Projections.h"
#include "core/layers/LayerLookup.h"

#include <QAction>
#include <QLineEdit>

namespace {

using XY = std::pair<double, double>;

// Every object of a table file: its points in file order.
std::vector<std::vector<XY>> Objects(const QString& Path)
{
    // Only the points are kept, so a symbol gives one pair and a line gives one pair per vertex.
    // Attribute values are checked through the layer instead.
    std::vector<std::vector<XY>> objects;
    for (const auto& o : drawtest::ReadWithGdal(Path))
        objects.push_back(o.Points);
    return objects;
}

// Saves three globals when it is constructed and puts them back when it is destroyed. As a fixture
// member it is built before SetUp runs, so the saved catalogue is the one from before SetUp may
// have loaded another.
struct CutScope {
    TCoordCopyParams Params = CoordCopyParams();
    QString File = GeoBuildChangeCoordSysDel5FileName;
    QList<mxCoordSys> Catalogue = ProjectionCatalogue;
    ~CutScope()
    {
        CoordCopyParams() = Params;
        GeoBuildChangeCoordSysDel5FileName = File;
        ProjectionCatalogue = Catalogue;
    }
};

} // namespace

TEST(CoordinateCopies, CutLeadingDigitDropsTheFirstDigitOfTheIntegerPart)
{
    // The sign survives, and a one-digit integer part becomes 0: 7.5 gives 0.5 and -7.25 gives
    // -0.25. An integer part that is already 0 has nothing to drop, so 0.25 stays. The row with
    // five decimals comes back with four; the 1e-9 tolerance is far tighter than the lost 0.00001,
    // so keeping that digit would fail.
    const struct {
        double In, Out;
    } cases[] = {
        {5412345.6789, 412345.6789},
        {312345.5, 12345.5},
        {7.5, 0.5},
        {-5412345.5, -412345.5},
        {0.25, 0.25},
        {5412345.67891, 412345.6789},
        {10, 0},
        {-7.25, -0.25},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.In);
        EXPECT_NEAR(CutLeadingDigit(c.In), c.Out, 1e-9);
    }
}

// Runs the command through a real main window. A test calls Open first, which writes the source
// table, opens it and selects all its objects; Cut then fills in and saves the dialog, and Written
// tells which file to read back. Form and W are null until Open has run.
class CutSeventhDigit : public RealMapWindows {
protected:
    void SetUp() override
    {
        RealMapWindows::SetUp();
        if (ProjectionCatalogue.isEmpty())
            LoadProjectionCatalogueFrom(testsupport::sourcePath(QStringLiteral("resources/MAPINFOW.PRJ")));
        InstallConstruction();
        // The scripts reach the dialog through this global, so it has to point at the fixture's
        // own Dialog before a command is triggered.
        FormDialog = &Dialog;
        PointCoordRoundToUse = false;
    }
    void Open(const engine::Features& Objects)
    {
        Path = Scratch.file(QStringLiteral("shared/plots.tab"));
        engine::Fields fields;
        fields.AddIntegerField(QStringLiteral("obj_id"));
        fields.AddStringField(QStringLiteral("name"), 20);
        QList<QList<QVariant>> values;
        // Rows are numbered from 1: the first object gets obj_id 1 and the name "уч1", which the
        // copies are later compared with.
        for (int i = 0; i < Objects.Count(); ++i)
            values << QList<QVariant>{i + 1, QStringLiteral("уч%1").arg(i + 1)};
        // The bounds of 1e7 either way enclose the seven-digit source coordinates used by the
        // tests.
        testsupport::WriteTable(Path, fields, Objects, values, engine::Rectangle(-1e7, -1e7, 1e7, 1e7));
        Form = std::make_unique<TFormMain>(QStringList{Path});
        Form->resize(1000, 700);
        Form->show();
        // The map window may appear only after events have been processed, hence the wait. The
        // ASSERT macros return from the function, so Open has to be void and hands over its
        // results in Path, Form and W.
        ASSERT_TRUE(drawtest::WaitUntil([&] { return Form->MapWindows().size() == 1; }));
        W = dynamic_cast<TFormMainMap*>(Form->MapWindows().first());
        ASSERT_NE(W, nullptr);
        Form->ShowChildWindow(W);
        TMapXLayer* rec = W->FindRecord(QStringLiteral("plots"));
        ASSERT_NE(rec, nullptr);
        rec->Layer->Selection().Replace(rec->Layer->AllFeatures());
        W->UpdateSelectionInfo(false);
    }
    // The command with File typed into "Сохранить новую таблицу в"; Keep leaves the dialog to the caller.
    void Cut(const QString& File, bool CancelIfRefused = true)
    {
        // Queued before the trigger because the dialog is answered while trigger() is still
        // running.
        Dialogs.Then([File, CancelIfRefused](QDialog&) {
            EXPECT_EQ(FormDialog->windowTitle(), QStringLiteral("Параметры новой таблицы"));
            qobject_cast<QLineEdit*>(FormDialog->FieldControl(QStringLiteral("B0")))->setText(File);
            FormDialog->BSave->click();
            // A refused save leaves the dialog visible; rejecting it here ends the dialog so that
            // the test can go on.
            if (CancelIfRefused && FormDialog->isVisible())
                FormDialog->reject();
        });
        // The selection state announced again (the command's state follows the announcements).
        W->UpdateSelectionInfo(false);
        QAction* action = Form->Action(QStringLiteral("ACT_GEOBUILD_CHANGE_COORDSYS_DEL5"));
        ASSERT_TRUE(drawtest::WaitUntil([&] { return action->isEnabled(); }));
        action->trigger();
        // A script still pending here would mean that the dialog never came up and nothing was
        // tested.
        EXPECT_EQ(Dialogs.Pending(), 0);
    }
    // The file the new table's edits went to.
    QString Written(const QString& File)
    {
        // Edits can sit in a separate work file, in which case reading File itself could miss the
        // copies. The result is empty when no layer of the window belongs to File.
        TMapXLayer* rec = FindLayerByFile(W->FLayers, File);
        if (!rec)
            return QString();
        return rec->WorkFile.isEmpty() ? File : rec->WorkFile;
    }
    QStringList Texts(platform::MessageKind Kind) const { return Messages.TextsOfKind(Kind); }

    // Members are destroyed in reverse order, so Form goes before Dialog and before the scopes put
    // the globals back. Keep Form below them.
    drawtest::SettingsScope Settings;
    constructiontest::GlobalsScope Globals;
    CutScope Cuts;
    TMapWindowHooksScope Hooks;
    TOperationTablesScope Tables;
    TFormDialog Dialog;
    testsupport::DialogScripts Dialogs;
    QString Path;
    std::unique_ptr<TFormMain> Form;
    // Not owned: it points to the first map window of Form and must not be used after Form is
    // gone.
    TFormMainMap* W = nullptr;
};

TEST_F(CutSeventhDigit, CopiesGoToTheNewTableWithoutTheZoneDigit)
{
    engine::Map m;
    engine::Features objects;
    // Values the table's coordinate grid keeps exactly (the digit rule itself is checked above).
    objects.Add(m.FeatureFactory().CreateSymbol(engine::Point(5412345.5, 312345.25)));
    // The leading digits here are 7 and 6, against 5 and 3 in the symbol, and the symbol's Y has
    // only six digits. Subtracting one fixed number could not satisfy all of them: 312345.25 must
    // become 12345.25 and 6300200 must become 300200.
    engine::Points line;
    line.AddXY(7412000.25, 6300000.5);
    line.AddXY(7412100.75, 6300200);
    objects.Add(m.FeatureFactory().CreateLine(line));
    Open(objects);
    // Taken before the command, to show afterwards that adding the new table did not move or
    // rescale the map.
    const double zoom = W->Map().Zoom(), x = W->Map().CenterX(), y = W->Map().CenterY();
    const int unit = W->Map().MapUnit();
    const QString file = Scratch.file(QStringLiteral("без зоны.tab"));
    Cut(file);

    EXPECT_TRUE(Texts(platform::MessageKind::Error).isEmpty())
        << Texts(platform::MessageKind::Error).join('|').toStdString();
    EXPECT_EQ(GeoBuildChangeCoordSysDel5FileName, file);
    const auto copies = Objects(Written(file));
    ASSERT_EQ(copies.size(), 2u);
    ASSERT_EQ(copies[0].size(), 1u);
    EXPECT_NEAR(copies[0][0].first, 412345.5, 1e-6);
    EXPECT_NEAR(copies[0][0].second, 12345.25, 1e-6);
    ASSERT_EQ(copies[1].size(), 2u);
    EXPECT_NEAR(copies[1][0].first, 412000.25, 1e-6);
    EXPECT_NEAR(copies[1][0].second, 300000.5, 1e-6);
    EXPECT_NEAR(copies[1][1].first, 412100.75, 1e-6);
    EXPECT_NEAR(copies[1][1].second, 300200, 1e-6);
    // Values by position, the sources where they were, the map as before.
    TMapXLayer* rec = FindLayerByFile(W->FLayers, file);
    ASSERT_NE(rec, nullptr);
    EXPECT_EQ(rec->Layer->RowData(1), (QList<QVariant>{1, QStringLiteral("уч1")}));
    EXPECT_EQ(rec->Layer->RowData(2), (QList<QVariant>{2, QStringLiteral("уч2")}));
    const auto sources = Objects(Path);
    ASSERT_EQ(sources.size(), 2u);
    EXPECT_NEAR(sources[0][0].first, 5412345.5, 1e-6);
    EXPECT_EQ(W->Map().MapUnit(), unit);
    // The tolerance is relative to the zoom, whose size depends on the opened table.
    EXPECT_NEAR(W->Map().Zoom(), zoom, 1e-6 * zoom);
    EXPECT_NEAR(W->Map().CenterX(), x, 1e-6);
    EXPECT_NEAR(W->Map().CenterY(), y, 1e-6);
}

TEST_F(CutSeventhDigit, OpenTablesAreNeverReplacedAndAnExistingFileIsAskedFor)
{
    engine::Map m;
    engine::Features objects;
    objects.Add(m.FeatureFactory().CreateSymbol(engine::Point(5412345.5, 312345.5)));
    Open(objects);

    // The selection layer's own file: the overwrite question, then the refusal; the file as it was.
    Messages.Answer(platform::MessageButton::Yes);
    // The overwrite question is answered Yes, so only the check for the same table can stop the
    // command. The object count would change if the file were emptied or appended to.
    Cut(Path);
    EXPECT_EQ(Texts(platform::MessageKind::Warning),
              QStringList{QStringLiteral("Исходная и новая таблицы не могут совпадать.")});
    EXPECT_EQ(Objects(Path).size(), 1u);

    // Another table open in the window.
    const QString other = Scratch.file(QStringLiteral("other.tab"));
    testsupport::WriteTable(other, engine::Fields(), objects);
    TMapXLayer* rec = nullptr;
    ASSERT_TRUE(W->OpenTableLayer(other, false, rec, false));
    // The warnings are compared as a whole list, so the one from the previous case has to be
    // cleared first.
    Messages.Clear();
    Messages.Answer(platform::MessageButton::Yes);
    Cut(other);
    EXPECT_EQ(Texts(platform::MessageKind::Warning),
              QStringList{QStringLiteral("Таблица \"") + other +
                          QStringLiteral("\" открыта в окне карты. Выберите другой файл.")});
    EXPECT_EQ(Objects(other).size(), 1u);

    // A closed existing file: Cancel in the question keeps the dialog and nothing is written.
    const QString closed = Scratch.file(QStringLiteral("closed.tab"));
    // Created without objects, so even one copy written to it would show in the count. It is never
    // opened in the window, which leaves the overwrite question as the only obstacle.
    testsupport::WriteTable(closed, engine::Fields(), engine::Features());
    Messages.Clear();
    Messages.Answer(platform::MessageButton::Cancel);
    bool keptOpen = false;
    // Scripted here instead of through Cut because the visibility must be read between the save
    // click and the reject, after which the dialog is closed in either case.
    Dialogs.Then([&](QDialog&) {
        qobject_cast<QLineEdit*>(FormDialog->FieldControl(QStringLiteral("B0")))->setText(closed);
        FormDialog->BSave->click();
        keptOpen = FormDialog->isVisible();
        FormDialog->reject();
    });
    W->UpdateSelectionInfo(false);
    Form->Action(QStringLiteral("ACT_GEOBUILD_CHANGE_COORDSYS_DEL5"))->trigger();
    EXPECT_TRUE(keptOpen);
    EXPECT_EQ(
        Texts(platform::MessageKind::Question),
        QStringList{QStringLiteral("Файл: \"") + closed + QStringLiteral("\" существует. Перезаписать?")});
    EXPECT_EQ(Objects(closed).size(), 0u);
    // Cancelling must not add a layer for the file either.
    EXPECT_EQ(FindLayerByFile(W->FLayers, closed), nullptr);
}
