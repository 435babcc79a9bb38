// "Импорт IN4" from the real main window: the dialog answered as a user would, the table made (or
// an existing one added to), opened in the active map window (or a new one) and read back through
// GDAL; a table rewritten under a window that shows it, a read-only table, the dialog's checks and
// memory, the folder search and the palette of the adjoining owners.
#include "In4TestSupport.h"

#include "app/mainwindow/TFormMain.h"
#include "app/mapwindow/TFormMainMap.h"
#include "common/ValueScope.h"
#include "construction/PaletteColors.h"
#include "core/base/GlobalVar.h"
#include "core/settings/MapGlobal.h"
#include "documents/TableToolCommandsSupport.h"
#include "exchange/ExchangeSettings.h"
#include "exchange/InstallExchange.h"
#include "exchange/import/ExchangeImportOptions.h"
#include "exchange/import/ExchangeImportTarget.h"
#include "exchange/in4/TFormCadImportIN4.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QSet>

using namespace in4test;

namespace {

// The main window with every message it receives noted (message, LParam, MessageTextArg).
class WatchedMain : public TFormMain {
public:
    // Text is a copy of MessageTextArg as it stood when the message arrived, so an entry keeps its
    // own text whatever later messages carry.
    struct Received {
        unsigned Msg;
        qintptr LParam;
        QString Text;
    };
    qintptr HandleWindowMessage(unsigned Msg, quintptr WParam, qintptr LParam) override
    {
        // Noted before the base class handles the message. A message raised during that handling
        // lands after the one that caused it, so the log keeps the order of arrival.
        Log.append({Msg, LParam, MessageTextArg});
        return TFormMain::HandleWindowMessage(Msg, WParam, LParam);
    }
    QList<Received> Of(unsigned Msg) const
    {
        // The order of arrival is kept, which ExpectWatchClosed needs to pair each opening message
        // with its closing one.
        QList<Received> out;
        for (const Received& r : Log)
            if (r.Msg == Msg)
                out << r;
        return out;
    }
    // Grows for as long as the form lives. A test that counts the messages of a second run must
    // clear it first.
    QList<Received> Log;
};

// Every file of a folder by name with its bytes.
QMap<QString, QByteArray> FolderBytes(const QString& Folder)
{
    // Keyed by name, so two snapshots are equal only when the same files hold the same bytes. A
    // file added or removed shows up as well as a changed one.
    QMap<QString, QByteArray> files;
    // Hidden files are listed too, so one left behind by a run would be noticed. Subfolders are
    // not entered.
    for (const QString& name : QDir(Folder).entryList(QDir::Files | QDir::Hidden))
        files.insert(name, testsupport::readBytes(QDir(Folder).filePath(name)));
    return files;
}

// Fixture for driving the command through its dialog. Answers are queued in Dialogs and Messages
// before Trigger, because the dialog and the questions come up while Trigger is still running.
// Checking Dialogs.Pending() for 0 afterwards proves that the queued dialogs really appeared.
class In4Command : public TableToolCommands {
protected:
    void SetUp() override
    {
        TableToolCommands::SetUp();
        InstallExchange();
        // ExchangeParams outlives a single test, and the dialog takes its starting projection from
        // it. Setting it here makes the caption and the Cancel checks independent of the test
        // order.
        ExchangeParams.In4ImportProjection = DefaultProjection;
    }
    void TearDown() override
    {
        // An accepted dialog leaves its choices in the import options, and the next dialog starts
        // from them. Without the reset the table name and check boxes of one test would reach the
        // next.
        ResetExchangeImportOptions();
        TableToolCommands::TearDown();
    }

    // The caller owns the form and must keep it until the last check, since the map windows are
    // reached through it. It starts with no map window open.
    std::unique_ptr<WatchedMain> Main()
    {
        auto form = std::make_unique<WatchedMain>();
        form->resize(1000, 700);
        form->show();
        return form;
    }

    // The next import dialog: Edit changes it, then "Сохранить" must close it.
    void AnswerImport(std::function<void(TFormCadImportIN4&)> Edit)
    {
        // Edit is captured by value because it runs only when the dialog appears, long after this
        // method has returned. Whatever Edit itself captures by reference must live until Trigger
        // returns.
        Dialogs.Then([Edit](QDialog& D) {
            // The next dialog to appear need not be the import dialog. The cast makes a stray one
            // fail under its object name.
            auto* d = dynamic_cast<TFormCadImportIN4*>(&D);
            ASSERT_NE(d, nullptr) << D.objectName().toStdString();
            Edit(*d);
            d->BOk->click();
            // A refused "Сохранить" leaves the dialog visible. Rejecting it lets Trigger return,
            // so the test fails with a message and does not hang.
            if (d->isVisible()) {
                ADD_FAILURE() << "the import dialog stayed open";
                d->reject();
            }
        });
    }
    void AnswerImport(const QString& Files, const QString& Table, bool Create = true)
    {
        // Copies are captured because the arguments may be gone by the time the dialog shows.
        AnswerImport([=](TFormCadImportIN4& d) {
            d.EditFileIN4->setText(Files);
            d.EditFileTAB->setText(Table);
            (Create ? d.RadioButtonSave : d.RadioButtonOpen)->setChecked(true);
            // Quarters are off by default while plots are on. With both on, the scenario file
            // gives two rows, the quarter and the plot.
            d.CheckBoxUseKv->setChecked(true);
        });
    }
    static TFormMainMap* ActiveMap(TFormMain& Form) { return Form.ActiveMapForm(); }
    // The rows of the file the window's layer of Table writes to.
    static QList<GdalRow> LayerRows(TFormMainMap& W, const QString& Table)
    {
        TMapXLayer* rec = nullptr;
        // Paths are compared as QFileInfo, so two spellings of one file still match. Empty entries
        // in FLayers are skipped, and if several layers match, the last one is used.
        for (TMapXLayer* r : W.FLayers)
            if (r && QFileInfo(r->FileName) == QFileInfo(Table))
                rec = r;
        if (!rec) {
            ADD_FAILURE() << "no layer of " << Table.toStdString();
            return {};
        }
        return ReadRows(EditedFile(*rec));
    }
    // Every WM_MAIN_WATCH_TABLES 0 is followed by a 1 for the same table.
    static void ExpectWatchClosed(const WatchedMain& Form)
    {
        const auto watch = Form.Of(WM_MAIN_WATCH_TABLES);
        // Holds one entry for each watch still suspended. A table that gets 0, 0 and then 1 leaves
        // one entry and fails, because removeOne takes out a single match. Every LParam other than
        // 0 counts as the closing message.
        QStringList open;
        for (const auto& r : watch) {
            if (r.LParam == 0)
                open << r.Text;
            else
                open.removeOne(r.Text);
        }
        EXPECT_TRUE(open.isEmpty()) << open.join(", ").toStdString();
    }
};

} // namespace

TEST_F(In4Command, ImportsIntoANewTableShownInANewWindowThenRewritesIt)
{
    const QString in4 = WriteIn4(Scratch.file(QStringLiteral("in/plot.in4")), ScenarioLines());
    const QString table = Scratch.file(QStringLiteral("out/import.tab"));
    // Only the folder is made here. The table itself is left for the command to create, which is
    // the case under test.
    QDir().mkpath(QFileInfo(table).absolutePath());
    auto form = Main();
    ASSERT_TRUE(form->MapWindows().isEmpty());

    AnswerImport(in4, table);
    Trigger(*form, "ACT_CAD_IMPORT_IN4");
    // Without this check a command that never showed its dialog could be mistaken for one that was
    // answered.
    EXPECT_EQ(Dialogs.Pending(), 0);
    EXPECT_TRUE(Messages.Shown.isEmpty()) << Messages.Shown.value(0).Text.toStdString();

    // No window was open: the table opened in a new one, with the two objects.
    ASSERT_EQ(form->MapWindows().size(), 1);
    TFormMainMap* w = ActiveMap(*form);
    ASSERT_NE(w, nullptr);
    QList<GdalRow> rows = LayerRows(*w, table);
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].Values.value("DS"), QStringLiteral("3220880000"));
    EXPECT_EQ(rows[1].Values.value("CADNUM"), QStringLiteral("3220880000010020015"));
    // A table made for the first time is announced once too, just like one that is rewritten.
    EXPECT_EQ(form->Of(WM_TABLE_FILE_REWRITTEN).size(), 1);
    ExpectWatchClosed(*form);
    // The view shows the objects.
    EXPECT_TRUE(w->Map().Bounds().Contains(engine::Point(1050, 5050)));

    // Again, over the table the window shows, with another file: the window's layer holds the new
    // run's rows only.
    const QString second =
        WriteIn4(Scratch.file(QStringLiteral("in/second.in4")),
                 {"SR,", "SC=\"0070008\",", "N=1,X=10,Y=20", "N=2,X=11,Y=20", "N=3,X=11,Y=21"});
    // Drops the first run's messages, so the counts below belong to the second run alone.
    form->Log.clear();
    Messages.Answer(platform::MessageButton::Ok); // "Файл: ... существует. Перезаписать его?"
    AnswerImport(second, table);
    Trigger(*form, "ACT_CAD_IMPORT_IN4");
    EXPECT_EQ(Dialogs.Pending(), 0);
    EXPECT_EQ(Messages.TextsOfKind(platform::MessageKind::Question),
              QStringList{QStringLiteral("Файл: \"%1\" существует. Перезаписать его?").arg(table)});
    // The table is already shown in this window, so the rewrite must reuse it and open no other.
    ASSERT_EQ(form->MapWindows().size(), 1);
    rows = LayerRows(*w, table);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].Values.value("CADNUM"), QStringLiteral("0070008"));
    EXPECT_EQ(form->Of(WM_TABLE_FILE_REWRITTEN).size(), 1);
    // ExpectWatchClosed passes on an empty list. This makes sure there was a pair to check.
    ASSERT_FALSE(form->Of(WM_MAIN_WATCH_TABLES).isEmpty());
    ExpectWatchClosed(*form);
    TMapXLayer* rec = FindImportLayer(w->FLayers, table);
    ASSERT_NE(rec, nullptr);
    // The open layer is asked as well as the file. A layer still bound to the first run's table
    // would count 2 here.
    EXPECT_EQ(rec->Layer->FeatureCount(), 1);
}

TEST_F(In4Command, AddsToTheTableOfTheActiveWindow)
{
    const QString table = MakeImportTable(Scratch.file(QStringLiteral("kept.tab")));
    const QString in4 = WriteIn4(Scratch.file(QStringLiteral("a.in4")), ScenarioLines());
    auto form = OpenMain({table});
    TFormMainMap* w = MapOf(*form);
    ASSERT_NE(w, nullptr);
    // The same file is added twice on purpose. The rows go from 2 to 4, so a run neither replaces
    // what is there nor drops plots that are already in the table.
    for (int run = 1; run <= 2; ++run) {
        AnswerImport(in4, table, false);
        Trigger(*form, "ACT_CAD_IMPORT_IN4");
        EXPECT_EQ(Dialogs.Pending(), 0);
        EXPECT_EQ(LayerRows(*w, table).size(), 2 * run);
    }
    EXPECT_EQ(form->MapWindows().size(), 1);
    // Adding overwrites nothing, so the question about an existing file must not appear. No answer
    // is queued for it either.
    EXPECT_TRUE(Messages.Shown.isEmpty()) << Messages.Shown.value(0).Text.toStdString();
}

TEST_F(In4Command, AReadOnlyTableIsLeftAsItWas)
{
    const QString table = MakeImportTable(Scratch.file(QStringLiteral("ro/locked.tab")));
    const QString in4 = WriteIn4(Scratch.file(QStringLiteral("a.in4")), ScenarioLines());
    auto form = EmptyMain();
    // Nothing here changes the permissions of the files on disk. The table counts as read-only
    // through the way it is opened in this window.
    form->OpenFiles({table}, nullptr, 1, true);
    ASSERT_NE(ActiveMap(*form), nullptr);
    // Taken after the table is open, so anything that opening writes is already included. The IN4
    // file lies outside this folder, which leaves only the table's own files to compare.
    const auto before = FolderBytes(QFileInfo(table).absolutePath());
    AnswerImport(in4, table, false);
    Trigger(*form, "ACT_CAD_IMPORT_IN4");
    EXPECT_EQ(Dialogs.Pending(), 0);
    EXPECT_EQ(Messages.TextsOfKind(platform::MessageKind::Warning),
              QStringList{QStringLiteral("Таблица: \"locked\" доступна только для чтения.")});
    EXPECT_EQ(FolderBytes(QFileInfo(table).absolutePath()), before);
    EXPECT_TRUE(ReadRows(table).isEmpty());
}

TEST_F(In4Command, DialogStartsFromTheRunsOptionsAndChecksBeforeItCloses)
{
    auto form = Main();
    QString defaultCaption;
    // The expected caption is built from the same projection that SetUp put into ExchangeParams,
    // so the test does not depend on its wording.
    ProjectionCaption(DefaultProjection, false, defaultCaption);
    const QString missing = Scratch.file(QStringLiteral("нет.in4"));
    // Capturing by reference is sound here because Trigger runs the callback before this function
    // ends.
    Dialogs.Then([&](QDialog& D) {
        auto* d = dynamic_cast<TFormCadImportIN4*>(&D);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Импорт IN4"));
        EXPECT_FALSE(d->CheckBoxUseKv->isChecked());
        EXPECT_TRUE(d->CheckBoxUseDil->isChecked());
        EXPECT_FALSE(d->CheckBoxUseUg->isChecked());
        EXPECT_FALSE(d->CheckBoxUseSm->isChecked());
        EXPECT_TRUE(d->RadioButtonSave->isChecked());
        EXPECT_FALSE(d->CheckBoxDirSearch->isChecked());
        EXPECT_FALSE(d->CheckBoxDirReq->isChecked());
        EXPECT_FALSE(d->CheckBoxNoErr->isChecked());
        EXPECT_FALSE(d->RadioButtonCatalog->isEnabled());
        EXPECT_TRUE(d->RadioButtonBuild->isChecked());
        EXPECT_TRUE(d->GroupBoxDil->isVisible());
        EXPECT_EQ(d->EditFileIN4->text(), QString());
        EXPECT_EQ(d->EditProj->text(), defaultCaption);

        // "Сохранить" refuses with a balloon at the control and stays open.
        struct Refusal {
            // Both cases leave the table blank, yet the second complains about the missing IN4
            // file. The file list is therefore checked before the table, and only the first
            // failing check speaks.
            QString Files, Table;
            bool Create;
            QString Text;
        } refusals[] = {
            {QString(), QString(), true, QStringLiteral("Файл не указан.")},
            {missing, QString(), true, QStringLiteral("Файл не существует:\r\"%1\".").arg(missing)},
        };
        for (const Refusal& r : refusals) {
            // Each click must add exactly one message, so the record starts empty for every case.
            Messages.Clear();
            d->EditFileIN4->setText(r.Files);
            d->EditFileTAB->setText(r.Table);
            d->BOk->click();
            EXPECT_TRUE(d->isVisible());
            ASSERT_EQ(Messages.Shown.size(), 1);
            EXPECT_EQ(Messages.Shown[0].Kind, platform::MessageKind::Balloon);
            EXPECT_EQ(Messages.Shown[0].Caption, QStringLiteral("Предупреждение"));
            EXPECT_EQ(Messages.Shown[0].Text, r.Text);
        }
        // A listed file that exists: now the table must be named, or exist when added to.
        const QString present = WriteIn4(Scratch.file(QStringLiteral("p.in4")), ScenarioLines());
        // The file list is valid from here on, so the same words "Файл не указан." can now only be
        // about the table.
        Messages.Clear();
        d->EditFileIN4->setText(present);
        d->EditFileTAB->setText(QString());
        d->BOk->click();
        EXPECT_EQ(Messages.TextsOfKind(platform::MessageKind::Balloon), QStringList{"Файл не указан."});
        Messages.Clear();
        // A table that does not exist is acceptable for creating but not for adding, so the mode
        // decides whether this name is refused.
        d->RadioButtonOpen->setChecked(true);
        d->EditFileTAB->setText(Scratch.file(QStringLiteral("absent.tab")));
        d->BOk->click();
        EXPECT_EQ(
            Messages.TextsOfKind(platform::MessageKind::Balloon),
            QStringList{QStringLiteral("Файл не существует:\r\"%1\".").arg(Scratch.file("absent.tab"))});
        EXPECT_TRUE(d->isVisible());

        // "Из файла" takes the plan system around the first file's coordinates.
        const QString far = WriteIn4(Scratch.file(QStringLiteral("far.in4")),
                                     {"SR,", "N=1,NP=\"1\",X=7402100.00,Y=5431200.00,MX=0.00,MY=0.00,",
                                      "N=2,NP=\"2\",X=7402900.00,Y=5431800.00,MX=0.00,MY=0.00"});
        // The list is separated by semicolons, and far.in4 stands first because the button looks
        // at the first file. The projection taken from it is a further change that Cancel has to
        // discard.
        d->EditFileIN4->setText(far + QStringLiteral(";") + present);
        d->BProjFromFile->click();
        // Every other choice changed too, and then cancelled.
        d->CheckBoxUseKv->setChecked(true);
        d->CheckBoxDirSearch->setChecked(true);
        d->CheckBoxNoErr->setChecked(true);
        d->BCancel->click();
    });
    Trigger(*form, "ACT_CAD_IMPORT_IN4");
    EXPECT_EQ(Dialogs.Pending(), 0);
    EXPECT_TRUE(form->MapWindows().isEmpty());

    // Cancel kept every option as it was.
    EXPECT_FALSE(ExchangeImportOptions().AllFilesInFolder);
    EXPECT_FALSE(ExchangeImportOptions().NoErrorMessages);
    // RadioButtonOpen was checked when the dialog was cancelled, so a leaked choice would give
    // false here.
    EXPECT_TRUE(ExchangeImportOptions().CreateTable);
    // CheckBoxUseKv was checked just before Cancel, and a leaked choice would show as true.
    EXPECT_FALSE(ExchangeImportOptions().Target.Kinds.Zones);
    EXPECT_TRUE(ExchangeImportOptions().Target.Kinds.Plots);
    EXPECT_EQ(ExchangeParams.In4ImportProjection.Params, DefaultProjection.Params);

    // "Из файла" on an empty list warns; on a file, the plan window of its coordinates.
    Dialogs.Then([&](QDialog& D) {
        auto* d = dynamic_cast<TFormCadImportIN4*>(&D);
        ASSERT_NE(d, nullptr);
        // The balloons of the first dialog are still recorded and would mix with what this one
        // shows.
        Messages.Clear();
        d->EditFileIN4->clear();
        d->BProjFromFile->click();
        EXPECT_EQ(Messages.TextsOfKind(platform::MessageKind::Warning), QStringList{"Файл не выбран."});
        d->EditFileIN4->setText(Scratch.file(QStringLiteral("far.in4")));
        d->BProjFromFile->click();
        // The last four numbers are the low and high corners of a window 100000 units wide. The
        // file's Y values, 5431200 to 5431800, lie within 5350000 to 5450000, and its X values,
        // 7402100 to 7402900, within 7350000 to 7450000. Y comes first because the map's
        // horizontal axis is the file's Y.
        EXPECT_EQ(d->Choice().Projection.Params, QStringLiteral("0,7,5350000,7350000,5450000,7450000"));
        d->BCancel->click();
    });
    Trigger(*form, "ACT_CAD_IMPORT_IN4");
    EXPECT_EQ(Dialogs.Pending(), 0);
}

TEST_F(In4Command, AllFilesOfTheFolderTreeWhateverFileWasChosen)
{
    const QString root = Scratch.file(QStringLiteral("tree"));
    WriteIn4(root + "/b.in4", {"SR,", "SC=\"0000002\",", "N=1,X=1,Y=2"});
    // The upper-case extension must be found like the lower-case one, and the file must sort
    // before b.in4.
    WriteIn4(root + "/A.IN4", {"SR,", "SC=\"0000001\",", "N=1,X=1,Y=2"});
    WriteIn4(root + "/sub/c.in4", {"SR,", "SC=\"0000003\",", "N=1,X=1,Y=2"});
    WriteIn4(root + "/sub/deeper/d.in4", {"SR,", "SC=\"0000004\",", "N=1,X=1,Y=2"});
    // The content is a valid IN4 plot, so only the extension keeps it out. If it were read, 0009
    // would turn up among the numbers.
    WriteIn4(root + "/sub/deeper/e.txt", {"SR,", "SC=\"0000009\",", "N=1,X=1,Y=2"});
    const QString table = Scratch.file(QStringLiteral("tree.tab"));
    auto form = Main();
    struct Case {
        // First is the file put at the head of the list, and Numbers are the SC values expected in
        // row order. SC keeps the last four digits of the plot number, so "0000001" reads back as
        // 0001.
        QString First;
        bool Subfolders;
        QStringList Numbers;
    } cases[] = {
        // The first listed file's folder counts, whatever the file: e.txt lies in sub/deeper.
        {root + "/sub/deeper/e.txt", false, {"0004"}},
        {root + "/b.in4", false, {"0001", "0002"}},
        // The whole tree under it, in the order of the paths.
        {root + "/b.in4", true, {"0001", "0002", "0003", "0004"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.First.toStdString() + (c.Subfolders ? " with subfolders" : ""));
        // The first case creates the table and is asked nothing. The later ones write over it, and
        // each needs an answer to the overwrite question.
        if (QFileInfo::exists(table))
            Messages.Answer(platform::MessageButton::Ok);
        AnswerImport([&](TFormCadImportIN4& d) {
            // sub/c.in4 is always second in the list. Its 0003 is missing from the cases without
            // subfolders, which shows that only the first entry's folder is searched and that the
            // list itself is not read.
            d.EditFileIN4->setText(c.First + ";" + root + "/sub/c.in4");
            d.EditFileTAB->setText(table);
            d.CheckBoxDirSearch->setChecked(true);
            d.CheckBoxDirReq->setChecked(c.Subfolders);
        });
        Trigger(*form, "ACT_CAD_IMPORT_IN4");
        EXPECT_EQ(Dialogs.Pending(), 0);
        TFormMainMap* w = ActiveMap(*form);
        ASSERT_NE(w, nullptr);
        QStringList numbers;
        for (const GdalRow& row : LayerRows(*w, table))
            numbers << row.Values.value("SC");
        // The lists are compared in order, so this checks the reading order too: A.IN4, b.in4,
        // sub/c.in4, sub/deeper/d.in4.
        EXPECT_EQ(numbers, c.Numbers);
    }
}

TEST_F(In4Command, SilentModeSkipsTheBadFileAndReadsTheNext)
{
    // Fails on its second line, because abc is not a number. It is listed first so that the good
    // file is reached only if the run goes on after a failure.
    const QString bad = WriteIn4(Scratch.file(QStringLiteral("1.in4")), {"SR,", "N=1,X=abc,Y=2"});
    const QString good =
        WriteIn4(Scratch.file(QStringLiteral("2.in4")), {"SR,", "SC=\"0000002\",", "N=1,X=1,Y=2"});
    const QString table = Scratch.file(QStringLiteral("silent.tab"));
    auto form = Main();
    AnswerImport([&](TFormCadImportIN4& d) {
        d.EditFileIN4->setText(bad + ";" + good);
        d.EditFileTAB->setText(table);
        d.CheckBoxNoErr->setChecked(true);
    });
    Trigger(*form, "ACT_CAD_IMPORT_IN4");
    EXPECT_TRUE(Messages.Shown.isEmpty()) << Messages.Shown.value(0).Text.toStdString();
    // The check box turns silent mode on for the run only. Left on, this global would silence the
    // messages of later commands.
    EXPECT_FALSE(SilentMode);
    // Silent mode hides the message but keeps it in LastMessage, so the reason for the skipped
    // file is not lost.
    EXPECT_TRUE(LastMessage.startsWith(QStringLiteral("Операция: Построение объекта.\r")))
        << LastMessage.toStdString();
    EXPECT_EQ(LayerRows(*ActiveMap(*form), table).size(), 1);

    // Shown: the first file ends the run.
    Messages.Answer(platform::MessageButton::Ok);
    // The table now exists, so the queued Ok answers the overwrite question. The dialog remembers
    // the accepted check box and table name but starts with an empty file list.
    AnswerImport([&](TFormCadImportIN4& d) {
        EXPECT_TRUE(d.CheckBoxNoErr->isChecked());
        EXPECT_EQ(d.EditFileIN4->text(), QString());
        EXPECT_EQ(d.EditFileTAB->text(), table);
        d.EditFileIN4->setText(bad + ";" + good);
        d.CheckBoxNoErr->setChecked(false);
    });
    Trigger(*form, "ACT_CAD_IMPORT_IN4");
    // The overwrite question is recorded as well, so only errors are counted here.
    const QStringList errors = Messages.TextsOfKind(platform::MessageKind::Error);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].contains(QStringLiteral("X=\"abc\""))) << errors[0].toStdString();
    // The overwrite removed the row of the silent run, and the run stopped before the good file,
    // so the table ends up empty.
    EXPECT_TRUE(LayerRows(*ActiveMap(*form), table).isEmpty());
}

TEST_F(In4Command, AdjoiningOwnersTakeTheirColoursFromPaletteDat)
{
    // The line rule of palette.dat: comments, empty lines, entries without a blank and entries that
    // are not integers are skipped.
    const QString palette = GlobalVar.Settings.AppDir + QStringLiteral("/palette.dat");
    testsupport::writeBytes(palette, "# x\r\n\r\n1 255\r\n2   65280\r\n3\r\n4 abc\r\n");
    // PaletteColours is global. The scope puts the former list back when the test ends, on a
    // failed assertion too.
    const ValueScope<QStringList> saved(PaletteColours, {});
    LoadPalette();
    // "1 255" gives 255, and "2   65280" shows that several blanks count as one separator. "3" has
    // no blank and "4 abc" is no integer, so both are dropped.
    EXPECT_EQ(PaletteColours, QStringList({"255", "65280"}));
    // The fixed seed makes the draws the same on every run, so 64 of them either always reach both
    // colours or never do. The generator is declared before the scope that uses it and so outlives
    // it.
    QRandomGenerator seeded(7);
    const TPaletteRandomScope source(seeded);
    QSet<int> drawn;
    for (int i = 0; i < 64; ++i)
        drawn.insert(PickPaletteColor());
    EXPECT_EQ(drawn, QSet<int>({255, 65280}));
    // An empty file and one with only a comment both leave no colours. The pick must then give 0
    // and not index into an empty list.
    for (const QByteArray& text : {QByteArray(), QByteArray("# nothing\r\n")}) {
        testsupport::writeBytes(palette, text);
        LoadPalette();
        EXPECT_EQ(PickPaletteColor(), 0);
    }
    QFile::remove(palette);
    // A missing file must also clear the colours loaded earlier, giving 0 again.
    LoadPalette();
    EXPECT_EQ(PickPaletteColor(), 0);

    // A one-colour palette: every adjoining-owner line of the run has that colour.
    testsupport::writeBytes(palette, "1 65280\r\n");
    QStringList lines;
    for (int i = 0; i < 4; ++i)
        lines << "NB," << QStringLiteral("NM=\"Сусід %1\",").arg(i) << "N=1,X=1,Y=2"
              << "N=2,X=3,Y=4";
    const QString in4 = WriteIn4(Scratch.file(QStringLiteral("nb.in4")), lines);
    const QString table = Scratch.file(QStringLiteral("nb.tab"));
    // The palette was rewritten after the last LoadPalette call here, which left it empty. Green
    // lines can appear only if the application loads the file again itself.
    auto form = Main();
    AnswerImport([&](TFormCadImportIN4& d) {
        d.EditFileIN4->setText(in4);
        d.EditFileTAB->setText(table);
        d.CheckBoxUseSm->setChecked(true);
    });
    Trigger(*form, "ACT_CAD_IMPORT_IN4");
    const QList<GdalRow> rows = LayerRows(*ActiveMap(*form), table);
    ASSERT_EQ(rows.size(), 4);
    for (const GdalRow& row : rows) {
        EXPECT_EQ(row.Kind, QStringLiteral("line"));
        // 65280 is 0x00FF00, full green with no red or blue.
        EXPECT_EQ(PenColour(row.Style), QStringLiteral("#00ff00")) << row.Style.toStdString();
    }
}

TEST_F(In4Command, BrowseButtonsUseTheirFileDialogsAndKeepTheTableInStep)
{
    const QString in4 = WriteIn4(Scratch.file(QStringLiteral("dir/Plot.in4")), ScenarioLines());
    auto form = Main();
    // The callbacks are queued in the order the dialogs open. The file dialogs come up inside the
    // clicks below, while this callback is still running, and each takes the next one in the
    // queue.
    Dialogs.Then([&](QDialog& D) {
        auto* d = dynamic_cast<TFormCadImportIN4*>(&D);
        ASSERT_NE(d, nullptr);
        d->BFileIN4->click();
        EXPECT_EQ(QFileInfo(d->EditFileIN4->text()), QFileInfo(in4));
        // The table follows the first chosen file.
        EXPECT_EQ(QFileInfo(d->EditFileTAB->text()), QFileInfo(Scratch.file(QStringLiteral("dir/Plot.tab"))));
        // Creating is the default mode, so this click opens the save dialog. After RadioButtonOpen
        // is checked the same button opens the other one.
        d->BFileTAB->click();
        d->RadioButtonOpen->setChecked(true);
        d->BFileTAB->click();
        d->BCancel->click();
    });
    Dialogs.Then([&](QDialog& D) {
        auto* f = qobject_cast<QFileDialog*>(&D);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->objectName(), QStringLiteral("OpenDialogIN4"));
        EXPECT_EQ(f->windowTitle(), QStringLiteral("Открыть файл in4"));
        EXPECT_EQ(f->fileMode(), QFileDialog::ExistingFiles);
        EXPECT_TRUE(f->nameFilters().value(0).contains(QStringLiteral("*.in4")))
            << f->nameFilters().join(";").toStdString();
        // Set before the name, because the bare file name typed next is resolved against this
        // folder.
        f->setDirectory(QFileInfo(in4).absolutePath());
        // fileNameEdit is the object name Qt gives the line edit in its own file dialog. A native
        // system dialog has no such child.
        f->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(QFileInfo(in4).fileName());
        // Called through QDialog, since QFileDialog makes done() protected. It closes the dialog
        // with the typed name still selected.
        D.done(QDialog::Accepted);
    });
    for (const char* title : {"Сохранить файл Mapinfo Table", "Открыть файл Mapinfo Table"})
        Dialogs.Then([title](QDialog& D) {
            auto* f = qobject_cast<QFileDialog*>(&D);
            ASSERT_NE(f, nullptr);
            EXPECT_EQ(f->windowTitle(), QString::fromUtf8(title));
            EXPECT_TRUE(f->nameFilters().value(0).contains(QStringLiteral("*.tab")));
            // Both start at the table file of the edit.
            EXPECT_EQ(f->selectedFiles().value(0).section(QLatin1Char('/'), -1), QStringLiteral("Plot.tab"));
            // Rejecting leaves the table edit as it was, so the second dialog starts from Plot.tab
            // too.
            D.done(QDialog::Rejected);
        });
    Trigger(*form, "ACT_CAD_IMPORT_IN4");
    EXPECT_EQ(Dialogs.Pending(), 0);
}
