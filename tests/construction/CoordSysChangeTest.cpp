// "Перерасчет системы координат" from the main window: the dialog filled and read back, the three
// destinations of the copies, "Стоп", and the saved parameter sets with "changecoordsys.dat".
#include "app/RealMapWindowsTest.h"
#include "common/EngineTables.h"
#include "construction/ConstructionTestUtil.h"
#include "construction/CoordinateCopies.h"
#include "construction/TFormGeoBuildChangeCoordSys.h"
#include "core/coords/Projections.h"
#include "core/gui/TFormWait.h"
#include "core/layers/LayerLookup.h"
#include "engine/support/Cp1251.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

namespace {

using XY = std::pair<double, double>;

// Gives the points of each object in the order GDAL returns them, so a test can compare index i
// with the i-th object it made. Other attributes that the reader delivers are dropped.
std::vector<std::vector<XY>> Objects(const QString& Path)
{
    std::vector<std::vector<XY>> objects;
    for (const auto& o : drawtest::ReadWithGdal(Path))
        objects.push_back(o.Points);
    return objects;
}

// The member initialisers take the snapshot when the object is made and the destructor writes it
// back. It must therefore exist before the first change to the copy parameters, the saved sets or
// the projection catalogue.
struct CopyScope {
    TCoordCopyParams Params = CoordCopyParams();
    QStringList Presets = ConstructionParams.CoordSysChangePresets;
    QList<mxCoordSys> Catalogue = ProjectionCatalogue;
    ~CopyScope()
    {
        // The call stands on the left of an assignment, so it gives access to the shared
        // parameters themselves, while Params is a separate copy.
        CoordCopyParams() = Params;
        ConstructionParams.CoordSysChangePresets = Presets;
        ProjectionCatalogue = Catalogue;
    }
};

using Edit = std::pair<const char*, QString>;

} // namespace

// Fixture for tests that drive the real command. The usual order is Table, Open, SelectAll,
// Answer, Trigger: the answer has to be queued before the command runs, because the dialog is over
// by the time Trigger gets control back.
class CoordSysChange : public RealMapWindows {
protected:
    void SetUp() override
    {
        RealMapWindows::SetUp();
        // The scope members were built before SetUp runs, so they hold the state from before this
        // load. A catalogue that was empty is put back empty, and the next test loads it again.
        if (ProjectionCatalogue.isEmpty())
            LoadProjectionCatalogueFrom(testsupport::sourcePath(QStringLiteral("resources/MAPINFOW.PRJ")));
        InstallConstruction();
        FormDialog = &Dialog;
        PointCoordRoundToUse = false;
    }
    // Writes a table whose single field obj_id numbers the objects from 1 in the order given.
    // Copies are later recognised by this number, and the layer is found under Name once the table
    // is open.
    QString Table(const QString& Name, const engine::Features& Objects)
    {
        const QString path = Scratch.file(QStringLiteral("shared/") + Name + QStringLiteral(".tab"));
        engine::Fields fields;
        fields.AddIntegerField(QStringLiteral("obj_id"));
        QList<QList<QVariant>> values;
        // The loop counts from 0 to build the value rows, while engine collections are read from
        // 1: row 0 with the value 1 belongs to Item(1).
        for (int i = 0; i < Objects.Count(); ++i)
            values << QList<QVariant>{i + 1};
        testsupport::WriteTable(path, fields, Objects, values);
        return path;
    }
    void Open(const QStringList& Files)
    {
        // Replaces a main window from an earlier call, so W and layer records taken from the old
        // one must not be used afterwards.
        Form = std::make_unique<TFormMain>(Files);
        Form->resize(1000, 700);
        Form->show();
        ASSERT_TRUE(drawtest::WaitUntil([&] { return Form->MapWindows().size() == 1; }));
        W = dynamic_cast<TFormMainMap*>(Form->MapWindows().first());
        // A failed ASSERT leaves just this helper, not the test that called it; W is then null in
        // the lines that follow.
        ASSERT_NE(W, nullptr);
        Form->ShowChildWindow(W);
    }
    void SelectAll(const QString& Name)
    {
        TMapXLayer* rec = W->FindRecord(Name);
        ASSERT_NE(rec, nullptr);
        // The selection is changed on the layer itself, behind the window's back, so the window
        // has to be told with UpdateSelectionInfo before the command is used.
        rec->Layer->Selection().Replace(rec->Layer->AllFeatures());
        W->UpdateSelectionInfo(false);
    }
    // The next recalculation dialog: Seen gets it as shown, Script changes it, then "Ок".
    void Answer(std::function<void(TFormGeoBuildChangeCoordSys&)> Script, bool Ok = true)
    {
        // Script is copied into the queue and runs later, inside Trigger. Locals that it captures
        // by reference must still exist then.
        Dialogs.Then([Script, Ok](QDialog& D) {
            auto* d = dynamic_cast<TFormGeoBuildChangeCoordSys*>(&D);
            ASSERT_NE(d, nullptr) << D.objectName().toStdString();
            // Script works on the open dialog before the closing button is pressed, so it may
            // itself press "Ок" to test a refusal, as long as the dialog stays open.
            Script(*d);
            (Ok ? d->BOk : d->BCancel)->click();
            if (d->isVisible()) {
                ADD_FAILURE() << "the dialog stayed open";
                // Closes a dialog that refused its values, so that the test goes on to report the
                // failure instead of staying inside the open dialog.
                d->reject();
            }
        });
    }
    // X and Y are the offsets, A is the angle and CX, CY the point turned about. They are passed
    // as text, as a user would type them.
    static void SetEdits(TFormGeoBuildChangeCoordSys& D, const QString& X, const QString& Y, const QString& A,
                         const QString& CX, const QString& CY)
    {
        D.EditOffsetX->setText(X);
        D.EditOffsetY->setText(Y);
        D.EditAngle->setText(A);
        D.EditAnglePtX->setText(CX);
        D.EditAnglePtY->setText(CY);
    }
    void Trigger()
    {
        QAction* action = Form->Action(QStringLiteral("ACT_GEOBUILD_CHANGE_COORDSYS"));
        // Waits, since the action need not be enabled at once after a selection change. If it
        // never is, the helper ends here and the queued answer stays unused.
        ASSERT_TRUE(drawtest::WaitUntil([&] { return action->isEnabled(); }));
        action->trigger();
        // Fails when the command came back without showing the dialog that was queued for it.
        EXPECT_EQ(Dialogs.Pending(), 0);
    }
    // Gives the file to read from disk for an open table: the record's work file when it has one,
    // otherwise File itself. The result is empty when no layer shows the table.
    QString Written(const QString& File)
    {
        TMapXLayer* rec = FindLayerByFile(W->FLayers, File);
        if (!rec)
            return QString();
        return rec->WorkFile.isEmpty() ? File : rec->WorkFile;
    }
    QStringList Texts(platform::MessageKind Kind) const { return Messages.TextsOfKind(Kind); }

    // Members are destroyed from last to first, so Form and its windows go while the test's hooks,
    // tables and parameters are still in place, and the scopes restore the globals after that.
    // Keep Form declared below the scopes.
    drawtest::SettingsScope Settings;
    constructiontest::GlobalsScope Globals;
    CopyScope Copies;
    TMapWindowHooksScope Hooks;
    TOperationTablesScope Tables;
    TFormDialog Dialog;
    testsupport::DialogScripts Dialogs;
    std::unique_ptr<TFormMain> Form;
    // Borrowed from the windows of Form; null until Open has succeeded.
    TFormMainMap* W = nullptr;
};

// Both recalculations use one window on purpose: the second dialog has to offer the offset entered
// in the first.
TEST_F(CoordSysChange, OffsetAndTurnCopiesBesideTheirSourcesAndTheViewComesBack)
{
    // This map serves just as a factory for objects to write to the table; the window under test
    // has its own.
    engine::Map m;
    engine::Features objects;
    objects.Add(m.FeatureFactory().CreateSymbol(engine::Point(10, 0)));
    objects.Add(m.FeatureFactory().CreateLine(testsupport::SquareCorners(100, 200, 10)));
    engine::Feature text = m.FeatureFactory().CreateText(engine::Point(50, 60), QStringLiteral("пк7"));
    text.SetTextAngle(30);
    objects.Add(text);
    const QString plots = Table(QStringLiteral("plots"), objects);
    Open({plots});
    SelectAll(QStringLiteral("plots"));
    // The view is noted before the command, to compare it after the copies have been added.
    const double zoom = W->Map().Zoom(), x = W->Map().CenterX(), y = W->Map().CenterY();

    QStringList tables;
    int mode = -1;
    Answer([&](TFormGeoBuildChangeCoordSys& D) {
        for (int i = 0; i < D.ComboBoxTables->count(); ++i)
            tables << D.ComboBoxTables->itemText(i);
        mode = D.Destination();
        EXPECT_EQ(D.EditOffsetX->text(), QStringLiteral("0"));
        SetEdits(D, "10", "-5", "0", "0", "0");
    });
    Trigger();
    EXPECT_EQ(tables, QStringList{QStringLiteral("plots")});
    // Destination 2, which the dialog starts with here, puts copies into the source's own table: 3
    // sources and 3 copies give the 6 objects below.
    EXPECT_EQ(mode, 2);
    TMapXLayer* rec = W->FindRecord(QStringLiteral("plots"));
    const engine::Features all = rec->Layer->AllFeatures();
    ASSERT_EQ(all.Count(), 6);
    // Sources first and unchanged, then their copies moved by (10, -5) with their values.
    EXPECT_NEAR(all.Item(1).Point().X, 10, 1e-9);
    // With three sources, the copy of Item(i) is Item(i + 3). The symbol at (10, 0) moved by (10,
    // -5) gives (20, -5).
    EXPECT_NEAR(all.Item(4).Point().X, 20, 1e-9);
    EXPECT_NEAR(all.Item(4).Point().Y, -5, 1e-9);
    // First vertex of the line's first part: (100 + 10, 200 - 5) = (110, 195).
    EXPECT_NEAR(all.Item(5).Parts().Item(1).Item(1).X, 110, 1e-9);
    EXPECT_NEAR(all.Item(5).Parts().Item(1).Item(1).Y, 195, 1e-9);
    EXPECT_EQ(all.Item(6).Type(), engine::FeatureType::Text);
    EXPECT_EQ(all.Item(6).Caption(), QStringLiteral("пк7"));
    EXPECT_NEAR(all.Item(6).TextAngle(), 30, 1e-9);
    EXPECT_NEAR(all.Item(6).Point().X, 60, 1e-9);
    // The copy keeps the obj_id of its source, 2, and isn't numbered anew as the fifth row. The
    // search for obj_id 1 further down relies on this.
    EXPECT_EQ(rec->Layer->RowData(all.Item(5).FeatureKey()), QList<QVariant>{2});
    EXPECT_NEAR(W->Map().Zoom(), zoom, 1e-6 * zoom);
    EXPECT_NEAR(W->Map().CenterX(), x, 1e-6);
    EXPECT_NEAR(W->Map().CenterY(), y, 1e-6);
    EXPECT_EQ(CoordCopyParams().OffsetY, -5);

    // Angle 90 about (0, 0) into one chosen table: (10, 0) becomes (0, 10).
    const QString other = Table(QStringLiteral("other"), engine::Features());
    TMapXLayer* otherRec = nullptr;
    ASSERT_TRUE(W->OpenTableLayer(other, false, otherRec, false));
    // The search finds two objects, the symbol at (10, 0) and its earlier copy at (20, -5), as
    // both carry obj_id 1.
    rec->Layer->Selection().Replace(rec->Layer->Search(QStringLiteral("obj_id = 1")));
    W->UpdateSelectionInfo(false);
    Answer([](TFormGeoBuildChangeCoordSys& D) {
        EXPECT_EQ(D.EditOffsetX->text(), QStringLiteral("10"));
        SetEdits(D, "0", "0", "90", "0", "0");
        // The button is clicked, not just checked, because setChecked() doesn't emit the clicked
        // signal.
        D.RadioButtonExists->click();
        D.ComboBoxTables->setCurrentIndex(D.ComboBoxTables->findText(QStringLiteral("other")));
        EXPECT_FALSE(D.EditProj->text().isEmpty());
    });
    Trigger();
    otherRec = W->FindRecord(QStringLiteral("other"));
    ASSERT_EQ(otherRec->Layer->FeatureCount(), 2) << "the symbol and its copy among the selected";
    const engine::Feature turned = otherRec->Layer->AllFeatures().Item(1);
    // A positive angle turns counter-clockwise: at 90 degrees (x, y) becomes (-y, x), so (10, 0)
    // lands on (0, 10).
    EXPECT_NEAR(turned.Point().X, 0, 1e-9);
    EXPECT_NEAR(turned.Point().Y, 10, 1e-9);
}

TEST_F(CoordSysChange, NewTableTakesTheSelectionLayersFieldsAndStopKeepsTheCopiesMade)
{
    engine::Map m;
    engine::Features objects;
    for (int i = 0; i < 120; ++i)
        objects.Add(m.FeatureFactory().CreateSymbol(engine::Point(i, 0)));
    Open({Table(QStringLiteral("plots"), objects)});
    SelectAll(QStringLiteral("plots"));
    const QString file = Scratch.file(QStringLiteral("пересчет.tab"));
    bool stopped = false;
    QTimer stop;
    // A zero interval fires whenever the event loop has handled its waiting events, so the timer
    // gets its turn while the copying lets events through.
    stop.setInterval(0);
    QObject::connect(&stop, &QTimer::timeout, [&] {
        TMapXLayer* rec = FindLayerByFile(W->FLayers, file);
        // The wait form and the new layer may not exist yet on early ticks, hence the null checks.
        // Waiting for 5 copies makes sure there is something to keep when the run is stopped.
        if (FormWait && FormWait->isVisible() && rec && rec->Layer->FeatureCount() >= 5) {
            EXPECT_EQ(FormWait->InfoText(), QStringLiteral("Перерасчет для \"plots\"..."));
            FormWait->BCancelClick();
            stopped = true;
            // Without this the next tick could press "Стоп" again while the run is still winding
            // down.
            stop.stop();
        }
    });
    // Started before Trigger, which doesn't return until the recalculation is over.
    stop.start();
    Answer([&](TFormGeoBuildChangeCoordSys& D) {
        SetEdits(D, "1000", "0", "0", "0", "0");
        D.RadioButtonNew->click();
        D.EditNewFileName->setText(file);
    });
    Trigger();
    EXPECT_TRUE(stopped);
    TMapXLayer* rec = FindLayerByFile(W->FLayers, file);
    ASSERT_NE(rec, nullptr);
    const int made = rec->Layer->FeatureCount();
    EXPECT_GE(made, 5);
    // The exact number depends on when the timer got its turn, so the test demands at least 5
    // copies and fewer than the 120 sources.
    EXPECT_LT(made, 120);
    const auto copies = Objects(Written(file));
    // The table on disk must hold as many objects as the layer shows, so copies made before the
    // stop aren't lost.
    ASSERT_EQ(int(copies.size()), made);
    // Copies follow the order of their sources: source i at (i, 0) moves to x = 1000 + i, so index
    // 4 is expected at 1004.
    for (size_t i = 0; i < copies.size(); ++i)
        EXPECT_NEAR(copies[i][0].first, 1000 + double(i), 1e-9);
    EXPECT_EQ(rec->Layer->RowData(1), QList<QVariant>{1});
    EXPECT_EQ(CoordCopyParams().NewFile, file);
}

TEST_F(CoordSysChange, ParameterSetsAreSavedChosenAndDeleted)
{
    // A line of three fields is dropped when the program starts.
    testsupport::writeBytes(GlobalVar.Settings.AppDir + QStringLiteral("/changecoordsys.dat"),
                            engine::Cp1251Encode(QStringLiteral("Зона 5 ** 1 ** 2 ** 3 ** 4 ** 5\r\n"
                                                                "кратко ** 1 ** 2\r\n"
                                                                "Четыре ** 7 ** 8 ** 9\r\n")));
    // Fields are name, two offsets, angle and the two coordinates of the turning point. The line
    // with three fields is dropped and the one with four is kept, which leaves 2 sets.
    ConstructionParams.CoordSysChangePresets = ReadCoordSysChangePresets();
    engine::Map m;
    engine::Features objects;
    objects.Add(m.FeatureFactory().CreateSymbol(engine::Point(1, 1)));
    Open({Table(QStringLiteral("plots"), objects)});
    SelectAll(QStringLiteral("plots"));
    EXPECT_EQ(ConstructionParams.CoordSysChangePresets.size(), 2);

    // Choosing a set fills the edits, not the destination; a short set fills "0".
    QStringList shown, chosen, shortSet;
    int destination = -1;
    Answer(
        [&](TFormGeoBuildChangeCoordSys& D) {
            // An item's text holds the name, then a run of 256 spaces; the part before that run is
            // what gets compared.
            for (int i = 0; i < D.ListBoxUser->count(); ++i)
                shown << D.ListBoxUser->item(i)->text().section(QString(256, ' '), 0, 0);
            D.ListBoxUser->setCurrentRow(0);
            D.ListBoxUserClick();
            chosen = {D.EditOffsetX->text(), D.EditOffsetY->text(), D.EditAngle->text(),
                      D.EditAnglePtX->text(), D.EditAnglePtY->text()};
            destination = D.Destination();
            // "Четыре" has just the offsets 7 and 8 and the angle 9, so both coordinates of the
            // turning point are expected as "0".
            D.ListBoxUser->setCurrentRow(1);
            D.ListBoxUserClick();
            shortSet = {D.EditOffsetX->text(), D.EditOffsetY->text(), D.EditAngle->text(),
                        D.EditAnglePtX->text(), D.EditAnglePtY->text()};
            // Saved under an existing name in other letters: No asks again, the new name is added.
            SetEdits(D, "11", "12", "13", "14", "15");
            // The three replies are queued in the order they'll be used: a name that matches "Зона
            // 5" apart from case, No to overwriting it, then a free name. They must be in place
            // before BSaveClick starts asking.
            Messages.AnswerText(QStringLiteral("зона 5"));
            Messages.Answer(platform::MessageButton::No);
            Messages.AnswerText(QStringLiteral("Зона 6"));
            D.BSaveClick();
            // Deleting a set.
            D.ListBoxUser->setCurrentRow(1);
            // Row 1 is still "Четыре" here, because the new set "Зона 6" was added behind it.
            Messages.Answer(platform::MessageButton::Ok);
            D.BClearClick();
        },
        false);
    Trigger();
    EXPECT_EQ(shown, (QStringList{QStringLiteral("Зона 5"), QStringLiteral("Четыре")}));
    EXPECT_EQ(chosen, (QStringList{"1", "2", "3", "4", "5"}));
    EXPECT_EQ(destination, 2);
    EXPECT_EQ(shortSet, (QStringList{"7", "8", "9", "0", "0"}));
    EXPECT_EQ(Texts(platform::MessageKind::Question),
              (QStringList{QStringLiteral("Запись \"зона 5\" существует. Перезаписать ее?"),
                           QStringLiteral("Удалить запись \"Четыре\"?")}));
    // Written at close, also after "Отменить", without the deleted set.
    QFile f(GlobalVar.Settings.AppDir + QStringLiteral("/changecoordsys.dat"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The whole file is compared, so the separators, the CRLF line ends, the order of the sets and
    // the Windows-1251 encoding are all fixed by this check.
    EXPECT_EQ(engine::Cp1251Decode(f.readAll()),
              QStringLiteral("Зона 5 ** 1 ** 2 ** 3 ** 4 ** 5\r\nЗона 6 ** 11 ** 12 ** 13 ** 14 ** 15\r\n"));
    // Two sets were read, one added and one deleted: 2 + 1 - 1 = 2.
    EXPECT_EQ(ConstructionParams.CoordSysChangePresets.size(), 2);
}

TEST_F(CoordSysChange, NewFileNeedsANameAndAnExistingOneIsAskedFor)
{
    engine::Map m;
    engine::Features objects;
    objects.Add(m.FeatureFactory().CreateSymbol(engine::Point(1, 1)));
    const QString plots = Table(QStringLiteral("plots"), objects);
    Open({plots});
    SelectAll(QStringLiteral("plots"));
    // Exists on disk but isn't opened in the window, so the question about overwriting can't come
    // from a layer already shown.
    const QString existing = Table(QStringLiteral("closed"), engine::Features());
    bool openAfterEmpty = false, openAfterCancel = false;
    // Meant for the overwrite question. The empty name must be refused without a question, or it
    // would use up this reply and the check for a single question would fail.
    Messages.Answer(platform::MessageButton::Cancel);
    Answer(
        [&](TFormGeoBuildChangeCoordSys& D) {
            D.RadioButtonNew->click();
            D.EditNewFileName->clear();
            D.BOk->click();
            // Noted right after the click, while the dialog is still up; Answer closes it with
            // "Отменить" afterwards.
            openAfterEmpty = D.isVisible();
            D.EditNewFileName->setText(existing);
            D.BOk->click();
            openAfterCancel = D.isVisible();
        },
        false);
    Trigger();
    EXPECT_TRUE(openAfterEmpty);
    EXPECT_TRUE(openAfterCancel);
    EXPECT_EQ(Texts(platform::MessageKind::Question),
              QStringList{QStringLiteral("Файл: \"") + existing +
                          QStringLiteral("\" существует. Перезаписать его?")});
    EXPECT_EQ(W->FindRecord(QStringLiteral("plots"))->Layer->FeatureCount(), 1);
    // After the refusal the existing table must not have been opened as a destination either.
    EXPECT_EQ(FindLayerByFile(W->FLayers, existing), nullptr);

    // The selection layer's own file as the new table: refused, the table as it was.
    W->UpdateSelectionInfo(false);
    // Drops the messages of the first part, so that the warning check sees just this run.
    Messages.Clear();
    // The file of plots exists too, so overwriting is agreed to this time. The refusal then has to
    // come from comparing source and destination, and the dialog closes before the warning is
    // checked.
    Messages.Answer(platform::MessageButton::Ok);
    Answer([&](TFormGeoBuildChangeCoordSys& D) {
        D.RadioButtonNew->click();
        D.EditNewFileName->setText(plots);
    });
    Trigger();
    EXPECT_EQ(Texts(platform::MessageKind::Warning),
              QStringList{QStringLiteral("Исходная и новая таблицы не могут совпадать.")});
    EXPECT_EQ(W->FindRecord(QStringLiteral("plots"))->Layer->FeatureCount(), 1);
}
