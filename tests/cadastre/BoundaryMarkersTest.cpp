// "Нумерация межевых знаков" from the main window on a real catalogue: one table per corner of the
// selected plot in the chosen folder, each opened with one red label beside its corner (read back
// through GDAL), the checks that refuse, the dialog's balloons and the question before files of an
// earlier run are replaced.
#include "CatalogueTestSupport.h"
#include "app/mainwindow/FileOpener.h"
#include "app/mainwindow/TFormMain.h"
#include "app/open/TFormOpenDir.h"
#include "cadastre/TFormNumMezhevi.h"
#include "common/EnginePoints.h"
#include "core/layers/MapXLayer.h"
#include "engine/Dataset.h"
#include "engine/FeatureFactory.h"
#include "engine/Layer.h"
#include "engine/Layers.h"
#include "engine/Map.h"
#include "engine/Parts.h"
#include "engine/RowValues.h"
#include "engine/Selection.h"

#include <QPushButton>
#include <cmath>

using namespace cadastretest;
using platform::MessageKind;

namespace {

using Corners = QList<QPointF>;

// The one object of a marker table as GDAL reads it: its text, its point and its colour.
struct MarkerLabel {
    // Count takes in every object of the table, while the other fields hold the last object read,
    // so they describe "the" label only when Count is 1.
    int Count = 0;
    QString Text;
    QPointF At;
    QString Colour;
};

// Reads through GDAL, not through the program's own layer. A file that does not open gives the
// default MarkerLabel, whose Count of 0 then fails the caller's check without a crash.
MarkerLabel ReadMarker(const QString& Path)
{
    MarkerLabel m;
    auto* ds = static_cast<GDALDataset*>(
        GDALOpenEx(Path.toUtf8().constData(), GDAL_OF_VECTOR | GDAL_OF_READONLY, nullptr, nullptr, nullptr));
    if (!ds)
        return m;
    OGRLayer* layer = ds->GetLayer(0);
    layer->ResetReading();
    while (OGRFeature* f = layer->GetNextFeature()) {
        ++m.Count;
        const QString style = QString::fromUtf8(f->GetStyleString() ? f->GetStyleString() : "");
        // OGR keeps a label's text and colour in the style string: a part such as
        // t:"2012.05-123-00001",c:#FF0000 yields the number and, after lowering the case,
        // "#ff0000". A pattern that does not match captures an empty string.
        const QRegularExpression text(QStringLiteral("t:\"([^\"]*)\""));
        const QRegularExpression colour(QStringLiteral("c:(#[0-9a-fA-F]{6})"));
        m.Text = text.match(style).captured(1);
        m.Colour = colour.match(style).captured(1).toLower();
        // wkbFlatten drops the Z and M flags, so a point with a height counts as a point too. Any
        // other geometry leaves At as it was, (0, 0) for a first object.
        if (const OGRGeometry* g = f->GetGeometryRef(); g && wkbFlatten(g->getGeometryType()) == wkbPoint)
            m.At = QPointF(g->toPoint()->getX(), g->toPoint()->getY());
        // GetNextFeature hands the object over to the caller, so each one is destroyed here,
        // before the dataset it came from is closed.
        OGRFeature::DestroyFeature(f);
    }
    GDALClose(ds);
    return m;
}

// Index of the corner nearest to P.
int NearestCorner(const Corners& C, const QPointF& P)
{
    // Stays -1 for an empty list, which matches no corner index in the caller.
    int best = -1;
    double bestDistance = 1e300;
    for (int i = 0; i < C.size(); ++i) {
        const double d = std::hypot(C[i].x() - P.x(), C[i].y() - P.y());
        // The strict comparison gives a tie to the lower index.
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    return best;
}

} // namespace

// Each test gets its own empty catalogue open in a main window. The usual order is AddPlot,
// Select, AnswerDialog, then Trigger or RunRoutine, and ExpectMarkers at the end. AnswerDialog
// only queues a script, so it has to come before the call that opens the dialog.
class BoundaryMarkersTest : public CatalogueWindowTest {
protected:
    void SetUp() override
    {
        CatalogueWindowTest::SetUp();
        // A fatal failure inside a helper returns from that helper alone; the macro makes SetUp
        // stop as well.
        ASSERT_NO_FATAL_FAILURE(MakeEmptyCatalogue(QStringLiteral("catalogue"), CatalogueFolder));
        MarkerFolder = Folder(QStringLiteral("markers"));
        // The chooser installed below captures this fixture, so the previous one is kept for
        // TearDown to put back before the fixture is gone.
        SavedExec = SelectFolderExec;
        SavedWorkspaceFolder = WorkspaceFolder;
        SelectFolderExec = [this](TFormOpenDir& D) {
            // Noted before SetFolder changes it: this is the folder the program itself proposed.
            ChooserStart = D.Folder();
            // The cast gives both return statements the type int, which the deduced return type of
            // the lambda needs. Past this point the real OK button is clicked, and the result is
            // whatever the dialog made of it.
            if (ChooseNothing)
                return int(QDialog::Rejected);
            EXPECT_TRUE(D.SetFolder(MarkerFolder));
            D.BOk->click();
            return D.result();
        };
        Form = std::make_unique<TFormMain>();
        Form->OpenFiles({CatalogueFolder + QStringLiteral("/cadastre.tab")}, nullptr, 1, false);
        Window = dynamic_cast<TFormMainMap*>(Form->ActiveMapWindow());
        ASSERT_NE(Window, nullptr);
        Plots = Window->FindRecord(QStringLiteral("dilanka_cdb"));
        ASSERT_NE(Plots, nullptr);
    }
    void TearDown() override
    {
        // The main window is destroyed first, while the replaced chooser and the base fixture's
        // setup are still in place. Window and Plots are not to be used after this.
        Form.reset();
        SelectFolderExec = SavedExec;
        WorkspaceFolder = SavedWorkspaceFolder;
        CatalogueWindowTest::TearDown();
    }

    // A plot of the catalogue with obj_id Id and one closed ring per contour.
    engine::Feature AddPlot(const QList<Corners>& Contours, const QString& Id, TMapXLayer* Layer = nullptr)
    {
        // Without a Layer the object goes to the plot layer; the quarter of the refusal test
        // passes its own layer.
        TMapXLayer* rec = Layer ? Layer : Plots;
        engine::Parts parts;
        for (const Corners& c : Contours) {
            engine::Points ring;
            for (const QPointF& p : c)
                ring.AddXY(p.x(), p.y());
            // Repeats the first corner to close the ring, so a square of four corners is stored as
            // five points. A contour must therefore have at least one corner.
            ring.AddXY(c.first().x(), c.first().y());
            parts.Add(ring);
        }
        Window->BeginUpdate();
        const engine::Feature made =
            rec->Layer->AddFeature(Window->Map().FeatureFactory().CreateRegion(parts, engine::Style()));
        // The object is added without attributes, then read back by its key so that obj_id can be
        // written into its row. A layer that gives no row values keeps the bare object.
        engine::Feature stored = rec->Layer->GetFeatureByID(made.FeatureKey());
        if (rec->GetDataset() && rec->GetDataset()->RowValues(stored).Count() > 0) {
            engine::RowValues row = rec->GetDataset()->RowValues(stored);
            row.Item(QStringLiteral("obj_id")).SetValue(Id);
            stored.Update(row);
        }
        Window->EndUpdate();
        // Read once more, because the copies taken earlier predate the end of the update.
        return rec->Layer->GetFeatureByID(made.FeatureKey());
    }
    void Select(TMapXLayer* Record, const QList<engine::Feature>& Objects)
    {
        Window->BeginUpdate();
        engine::Features features;
        for (const engine::Feature& f : Objects)
            features.Add(f);
        // Replaces the selection of this layer alone. Objects selected on other layers stay
        // selected, so a test that wants a single selection calls ClearSelections first, and one
        // that wants two layers calls Select twice.
        Record->Layer->Selection().Replace(features);
        Window->EndUpdate();
        Window->UpdateSelectionInfo(false);
        Form->UpdateActionStates();
    }
    void ClearSelections()
    {
        // Clears all layers at once but leaves the action states as they are; RunRoutine and
        // Select refresh those themselves.
        Window->Map().Layers().ClearSelection();
        Window->UpdateSelectionInfo(false);
    }
    // Answers the dialog with the three texts; a refused "Сохранить" notes the balloon and cancels.
    void AnswerDialog(const QString& Year, const QString& Month, const QString& Kvartal,
                      QStringList* Offered = nullptr)
    {
        // Captured by value, since the script runs after this function has returned. Offered is
        // copied as a pointer, so the list it points to must live until the command has run.
        Dialogs.Then([=](QDialog& d) {
            auto* dialog = dynamic_cast<TFormNumMezhevi*>(&d);
            ASSERT_NE(dialog, nullptr);
            EXPECT_EQ(d.windowTitle(), QStringLiteral("Нумерация межевых знаков"));
            // Read before the fields are overwritten, so the list holds the dialog's own start
            // values.
            if (Offered)
                *Offered = {dialog->EditYear->text(), dialog->EditMonth->text(), dialog->EditKvartal->text()};
            dialog->EditYear->setText(Year);
            dialog->EditMonth->setText(Month);
            dialog->EditKvartal->setText(Kvartal);
            dialog->BOk->click();
            // A dialog still visible after OK has refused the values. It has to be cancelled, or
            // its modal loop would not end and the command would not return.
            if (dialog->isVisible()) {
                Refused = true;
                dialog->BCancel->click();
            }
        });
    }
    void Trigger()
    {
        QAction* action = Form->Action(QStringLiteral("ACT_CAD_NUN_MEZHOVI"));
        ASSERT_NE(action, nullptr);
        // Triggering a disabled action does nothing in Qt, so without this check a test expecting
        // no result could pass without running the command.
        ASSERT_TRUE(action->isEnabled());
        action->trigger();
    }
    // The command; the routine behind it where the main window keeps the command off for the
    // selection (none, or more than one object).
    void RunRoutine()
    {
        // Refreshed first, because ClearSelections does not do it and a stale state would pick the
        // wrong branch below.
        Form->UpdateActionStates();
        QAction* action = Form->Action(QStringLiteral("ACT_CAD_NUN_MEZHOVI"));
        if (action->isEnabled()) {
            action->trigger();
            return;
        }
        ASSERT_TRUE(MapWindowHooks().NumberBoundaryMarkers);
        MapWindowHooks().NumberBoundaryMarkers(*Window);
    }
    QStringList Texts(MessageKind Kind) const
    {
        // Callers compare the whole list, so expecting one text also proves that no second message
        // of that kind was shown.
        QStringList texts;
        for (const platform::ShownMessage& m : Messages.OfKind(Kind))
            texts << m.Text;
        return texts;
    }
    QStringList MarkerLayers() const
    {
        QStringList names;
        // Layers are numbered from 1, so the loop includes Count itself.
        for (int i = 1; i <= Window->Map().Layers().Count(); ++i)
            if (Window->Map().Layers().Item(i).Name().startsWith(QStringLiteral("межевые-")))
                names << Window->Map().Layers().Item(i).Name();
        // Sorted to be independent of the order on the map; the zero-padded numbers keep their
        // numeric order as text.
        names.sort();
        return names;
    }
    // Closes the marker layers, saving them into the marker folder ("Да для всех").
    void CloseMarkerLayers()
    {
        Messages.Answer(platform::MessageButton::YesToAll);
        Window->CloseLayers(MarkerLayers(), true);
        // Drops the answer if no question used it up, so that it cannot answer a question of the
        // next run.
        Messages.Answers.clear();
    }
    // Checks the markers From..To of the run: each table in the folder, opened, with its one red
    // label nearest to its corner.
    void ExpectMarkers(const QString& Stem, int From, const Corners& CornersInOrder)
    {
        for (int i = 0; i < CornersInOrder.size(); ++i) {
            // Pads the number to five digits: From 5 and i 2 give "00007". The arg call binds to
            // the literal before the addition, so Stem is not searched for placeholders.
            const QString number = Stem + QStringLiteral("%1").arg(From + i, 5, 10, QLatin1Char('0'));
            SCOPED_TRACE(number.toStdString());
            const QString name = QStringLiteral("межевые-") + number;
            EXPECT_TRUE(QFileInfo::exists(MarkerFolder + QLatin1Char('/') + name + QStringLiteral(".tab")));
            TMapXLayer* layer = Window->FindRecord(name);
            ASSERT_NE(layer, nullptr);
            // Reads the file the layer itself has open, whereas the check above looks for the
            // table by name in the chosen folder.
            const GdalTable t = ReadWithGdal(layer->Layer->FileSpec());
            EXPECT_EQ(t.FieldNames, QStringList{QStringLiteral("nnn")});
            EXPECT_EQ(t.FieldWidths.value(0), 250);
            const MarkerLabel m = ReadMarker(layer->Layer->FileSpec());
            EXPECT_EQ(m.Count, 1);
            EXPECT_EQ(m.Text, number);
            EXPECT_EQ(m.Colour, QStringLiteral("#ff0000"));
            // The label stands beside its corner, not on it, so the nearest corner is compared
            // instead of exact coordinates. This also checks the order: label i must belong to
            // corner i of the contour passed in.
            EXPECT_EQ(NearestCorner(CornersInOrder, m.At), i);
        }
    }

    std::unique_ptr<TFormMain> Form;
    TFormMainMap* Window = nullptr;
    TMapXLayer* Plots = nullptr;
    QString CatalogueFolder, MarkerFolder;
    testsupport::DialogScripts Dialogs;
    std::function<int(TFormOpenDir&)> SavedExec;
    QString SavedWorkspaceFolder;
    // Where the folder chooser stood when it was last opened, before MarkerFolder was set.
    QString ChooserStart;
    bool ChooseNothing = false;
    // The dialog script only ever sets this to true, so a test that runs the dialog several times
    // resets it before each run.
    bool Refused = false;
};

// Several runs share one window here, and marker layers left on the map block the next run. That
// refusal is checked once; after that, each new run starts with CloseMarkerLayers.
TEST_F(BoundaryMarkersTest, EveryCornerOfThePlotGetsATableWithItsRedNumber)
{
    // Corners far apart compared with the labels' lengths (hundreds of metres at the window's scale).
    const Corners six = {{0, 0}, {0, 1000}, {600, 1600}, {1500, 1600}, {2000, 800}, {1200, 0}};
    const Corners four = {{4000, 0}, {4000, 1000}, {5000, 1000}, {5000, 0}};
    const Corners three = {{6000, 0}, {6500, 1000}, {7000, 0}};
    const engine::Feature plot = AddPlot({six}, QStringLiteral("2"));
    const engine::Feature twoContours = AddPlot({four, three}, QStringLiteral("3"));

    // The start values: the current year and month, no quarter.
    Select(Plots, {plot});
    QStringList offered;
    // Queues the answers and leaves offered empty; it is filled while Trigger runs.
    AnswerDialog(QStringLiteral("2012"), QStringLiteral("05"), QStringLiteral("123"), &offered);
    Trigger();
    EXPECT_EQ(Dialogs.Pending(), 0);
    EXPECT_EQ(offered, (QStringList{QDate::currentDate().toString(QStringLiteral("yyyy")),
                                    QDate::currentDate().toString(QStringLiteral("MM")), QString()}));
    EXPECT_TRUE(Texts(MessageKind::Warning).isEmpty()) << Texts(MessageKind::Warning).join("|").toStdString();
    EXPECT_TRUE(Texts(MessageKind::Error).isEmpty()) << Texts(MessageKind::Error).join("|").toStdString();
    ExpectMarkers(QStringLiteral("2012.05-123-"), 1, six);
    EXPECT_EQ(MarkerLayers().size(), 6);
    // The stored ring has seven points for six corners. A seventh table would mean that the
    // closing point had been numbered too.
    EXPECT_FALSE(QFileInfo::exists(MarkerFolder + QStringLiteral("/межевые-2012.05-123-00007.tab")));
    // The marker layers lie above the catalogue's.
    const engine::Layers& layers = Window->Map().Layers();
    // Index 1 is the top layer. The lowest marker must come before the first catalogue layer; if
    // no catalogue layer were found, firstCatalogue would stay 0 and the comparison would fail.
    int firstCatalogue = 0, lastMarker = 0;
    for (int i = 1; i <= layers.Count(); ++i) {
        if (layers.Item(i).Name().startsWith(QStringLiteral("межевые-")))
            lastMarker = i;
        else if (!firstCatalogue && layers.Item(i).Name().endsWith(QStringLiteral("_cdb")))
            firstCatalogue = i;
    }
    EXPECT_LT(lastMarker, firstCatalogue);

    // A second run without removing them is refused before anything is asked.
    Messages.Clear();
    Trigger();
    EXPECT_EQ(Texts(MessageKind::Warning),
              QStringList{QStringLiteral("Удалите слои со старыми межевыми знаками с карты.")});
    EXPECT_EQ(Dialogs.Pending(), 0);

    // Two contours: 1 to 4 for the first, 5 to 7 for the second; the dialog offers the last values
    // and the chooser starts at the folder chosen last.
    CloseMarkerLayers();
    ASSERT_TRUE(MarkerLayers().isEmpty());
    Messages.Clear();
    Select(Plots, {twoContours});
    AnswerDialog(QStringLiteral("2013"), QStringLiteral("11"), QStringLiteral("007"), &offered);
    Trigger();
    EXPECT_EQ(offered, (QStringList{QStringLiteral("2012"), QStringLiteral("05"), QStringLiteral("123")}));
    // Canonical paths, so that two spellings of the same folder compare equal.
    EXPECT_EQ(QDir(ChooserStart).canonicalPath(), QDir(MarkerFolder).canonicalPath());
    ExpectMarkers(QStringLiteral("2013.11-007-"), 1, four);
    // Numbering runs on across contours: four corners take 1 to 4, so the second contour starts at
    // 5 and ends at 5 + 2 = 7.
    ExpectMarkers(QStringLiteral("2013.11-007-"), 5, three);
    EXPECT_EQ(MarkerLayers().size(), 7);

    // Two plots selected on the plot layer: only the first is numbered.
    CloseMarkerLayers();
    Messages.Clear();
    Select(Plots, {plot, twoContours});
    AnswerDialog(QStringLiteral("2014"), QStringLiteral("01"), QStringLiteral("555"));
    // With two objects selected the main window may keep the command off, so the routine behind it
    // is called in that case.
    RunRoutine();
    EXPECT_TRUE(Texts(MessageKind::Warning).isEmpty());
    ExpectMarkers(QStringLiteral("2014.01-555-"), 1, six);
    EXPECT_EQ(MarkerLayers().size(), 6);
}

// Each case spoils one condition and expects exactly one warning and no dialog. No dialog answers
// are queued, since none of the checks should get that far.
TEST_F(BoundaryMarkersTest, ChecksRefuseBeforeAnythingIsMade)
{
    const Corners square = {{0, 0}, {0, 1000}, {1000, 1000}, {1000, 0}};
    const engine::Feature plot = AddPlot({square}, QStringLiteral("2"));
    const engine::Feature unnumbered =
        AddPlot({{{2000, 0}, {2000, 500}, {2500, 500}, {2500, 0}}}, QStringLiteral("0"));
    TMapXLayer* quarters = Window->FindRecord(QStringLiteral("kvartal_cdb"));
    ASSERT_NE(quarters, nullptr);
    const engine::Feature quarter = AddPlot({square}, QStringLiteral("1"), quarters);

    struct Case {
        const char* Name;
        // Run just before the command. The lambdas capture the test's locals by reference, which
        // is sound because the cases are used up within the same function.
        std::function<void()> Prepare;
        QString Warning;
        bool CommandOff = false; // the main window keeps the command off for this selection
    };
    const Case cases[] = {
        {"nothing selected", [&] { ClearSelections(); },
         QStringLiteral("Выделите участок из кадастрового каталога."), true},
        {"a quarter",
         [&] {
             ClearSelections();
             Select(quarters, {quarter});
         },
         QStringLiteral("Выделите участок на слое \"dilanka_cdb\" или \"dilanka\".")},
        {"another layer too",
         [&] {
             ClearSelections();
             Select(Plots, {plot});
             Select(quarters, {quarter});
             // The plot layer lies above the quarters: it is the selection layer.
             EXPECT_EQ(Window->GetSelectedLayerName(), QStringLiteral("dilanka_cdb"));
         },
         QStringLiteral("Выделите только один участок."), true},
        {"obj_id 0",
         [&] {
             ClearSelections();
             Select(Plots, {unnumbered});
         },
         QStringLiteral(
             "Выделенный участок неправильно занесен в кадастровый каталог и не может быть обработан.")},
        {"read-only",
         [&] {
             ClearSelections();
             Select(Plots, {plot});
             // Set after selecting, on the shared layer record; the loop sets it back after each
             // case so that the selection cases are unaffected by it.
             Plots->ReadOnly = true;
         },
         QStringLiteral("Слой \"dilanka_cdb\" открыт для чтения.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Messages.Clear();
        c.Prepare();
        if (c.CommandOff)
            RunRoutine();
        else
            Trigger();
        EXPECT_EQ(Texts(MessageKind::Warning), QStringList{c.Warning});
        EXPECT_EQ(Dialogs.Shown.size(), 0);
        Plots->ReadOnly = false;
    }
    // The folder chooser cancelled: no dialog, nothing made.
    ClearSelections();
    Select(Plots, {plot});
    // The selection is valid this time, so the cancelled chooser is what stops the run. The flag
    // stays set, which matters to no other test because each has its own fixture.
    ChooseNothing = true;
    Messages.Clear();
    Trigger();
    EXPECT_EQ(Dialogs.Shown.size(), 0);
    EXPECT_TRUE(MarkerLayers().isEmpty());
    EXPECT_TRUE(QDir(MarkerFolder).entryList(QDir::Files).isEmpty());
}

TEST_F(BoundaryMarkersTest, TheDialogRefusesWrongLengthsAndFileNameCharactersAndFilesAreNotReplacedUnasked)
{
    const Corners square = {{0, 0}, {0, 1000}, {1000, 1000}, {1000, 0}};
    const engine::Feature plot = AddPlot({square}, QStringLiteral("2"));
    Select(Plots, {plot});

    struct Case {
        const char* Year;
        const char* Month;
        const char* Kvartal;
        QString Balloon; // empty: accepted
    };
    // The accepted case must stay last: its marker layers remain on the map and would block a
    // later run. The values with a bad character have the right length, such as "20/1" with four
    // characters, so the length check does not hide the character check.
    const Case cases[] = {
        {"12", "05", "123", QStringLiteral("Введите значение из 4 знаков.")},
        {"2012", "5", "123", QStringLiteral("Введите значение из 2 знаков.")},
        {"2012", "05", "1234", QStringLiteral("Введите значение из 3 знаков.")},
        {"20/1", "05", "123", QStringLiteral("Недопустимый символ в значении.")},
        {"2012", "0:", "123", QStringLiteral("Недопустимый символ в значении.")},
        {"2012", "05", "1\\3", QStringLiteral("Недопустимый символ в значении.")},
        {"abcd", "xy", "кв1", QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Year + std::string("/") + c.Month + "/" + c.Kvartal);
        Messages.Clear();
        Refused = false;
        // Decoded from UTF-8 so that lengths count characters: "кв1" is three characters but five
        // bytes, and must pass as a quarter of three.
        AnswerDialog(QString::fromUtf8(c.Year), QString::fromUtf8(c.Month), QString::fromUtf8(c.Kvartal));
        Trigger();
        EXPECT_EQ(Refused, !c.Balloon.isEmpty());
        QStringList balloons;
        // Other balloons may be shown too; those with the warning caption are the ones compared.
        for (const platform::ShownMessage& m : Messages.OfKind(MessageKind::Balloon))
            if (m.Caption == QStringLiteral("Предупреждение"))
                balloons << m.Text;
        if (c.Balloon.isEmpty()) {
            EXPECT_TRUE(balloons.isEmpty());
            EXPECT_EQ(MarkerLayers().size(), 4);
        } else {
            EXPECT_EQ(balloons, QStringList{c.Balloon});
            EXPECT_TRUE(MarkerLayers().isEmpty());
        }
    }
    // Nothing escaped the chosen folder.
    EXPECT_EQ(QDir(MarkerFolder).entryList({QStringLiteral("*.tab")}, QDir::Files).size(), 4);
    ExpectMarkers(QStringLiteral("abcd.xy-кв1-"), 1, square);

    // Files of that run in the folder: the question names the first; Cancel leaves them as they were.
    CloseMarkerLayers();
    // Taken after the layers are closed, because closing saves them into this folder and would
    // change the bytes.
    const QMap<QString, QByteArray> before = FolderBytes(MarkerFolder);
    Messages.Clear();
    Messages.Answer(platform::MessageButton::Cancel);
    AnswerDialog(QStringLiteral("abcd"), QStringLiteral("xy"), QStringLiteral("кв1"));
    Trigger();
    // Four files are in the way, yet the list holds a single question: one is asked for the whole
    // run.
    EXPECT_EQ(Texts(MessageKind::Question),
              QStringList{QStringLiteral("Файл: \"") + MarkerFolder +
                          QStringLiteral("/межевые-abcd.xy-кв1-00001.tab\" существует. Перезаписать?")});
    EXPECT_EQ(FolderBytes(MarkerFolder), before);
    EXPECT_TRUE(MarkerLayers().isEmpty());

    // Yes replaces them.
    Messages.Clear();
    Messages.Answer(platform::MessageButton::Yes);
    AnswerDialog(QStringLiteral("abcd"), QStringLiteral("xy"), QStringLiteral("кв1"));
    Trigger();
    EXPECT_TRUE(Texts(MessageKind::Error).isEmpty()) << Texts(MessageKind::Error).join("|").toStdString();
    // ExpectMarkers wants one object per table, so this also shows that the old labels were
    // replaced and not added to.
    ExpectMarkers(QStringLiteral("abcd.xy-кв1-"), 1, square);
}
