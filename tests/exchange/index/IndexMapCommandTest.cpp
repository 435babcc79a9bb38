// "Создать инд.кад.карту на основе IN4" from the real main window: the dialog answered as a user
// would, the index map made beside the first IN4 file, opened in the active map window (a new one
// when none is active) and read back through GDAL; an existing map kept when the question is
// cancelled; the dialog's checks.
#include "../in4/In4TestSupport.h"

#include "app/mainwindow/TFormMain.h"
#include "app/mapwindow/TFormMainMap.h"
#include "core/settings/MapGlobal.h"
#include "documents/TableToolCommandsSupport.h"
#include "exchange/ExchangeSettings.h"
#include "exchange/InstallExchange.h"
#include "exchange/index/IndexMapOptions.h"
#include "exchange/index/TFormCadImportIndex.h"

#include <QCheckBox>

using namespace in4test;

namespace {

// A test queues the dialog's answer, triggers the action, and then checks the map window's layer
// against the files it stands for. The IN4 files go into a subfolder "in", so a map made beside
// them cannot be mistaken for one made in the scratch folder itself.
class IndexMapCommand : public TableToolCommands {
protected:
    void SetUp() override
    {
        TableToolCommands::SetUp();
        InstallExchange();
        // The program's start values.
        ExchangeParams.IndexMapTable = QStringLiteral("kvartals.tab");
        // The bounds are widened on a copy, which leaves DefaultProjection as it was for other
        // tests.
        mxProjection wide = DefaultProjection;
        wide.CoordSys.Bounds.Defined = true;
        wide.CoordSys.Bounds.XMin = wide.CoordSys.Bounds.YMin = -10000000;
        wide.CoordSys.Bounds.XMax = wide.CoordSys.Bounds.YMax = 10000000;
        ExchangeParams.IndexMapProjection = wide;
    }
    void TearDown() override
    {
        // The two file name options are remembered from one dialog to the next, so they must not
        // leak into the next test.
        ResetIndexMapOptions();
        TableToolCommands::TearDown();
    }
    // The next index map dialog: Edit changes it, then "Сохранить".
    void AnswerIndex(std::function<void(TFormCadImportIndex&)> Edit, bool MustClose = true)
    {
        // Edit is held by value because the handler runs only when the dialog opens. MustClose is
        // false where a cancelled question may leave the dialog open; it is then rejected without
        // a failure.
        Dialogs.Then([Edit, MustClose](QDialog& D) {
            auto* d = dynamic_cast<TFormCadImportIndex*>(&D);
            ASSERT_NE(d, nullptr) << D.objectName().toStdString();
            Edit(*d);
            d->BOk->click();
            if (d->isVisible()) {
                if (MustClose)
                    ADD_FAILURE() << "the index map dialog stayed open";
                d->reject();
            }
        });
    }
    QString File(const QString& Name, const QStringList& Lines)
    {
        return WriteIn4(Scratch.file("in/" + Name), Lines);
    }
    // The codes are joined with "|", so an empty one still shows: a row without a zone would read
    // "3220880000||002".
    static QStringList Codes(const QList<GdalRow>& Rows)
    {
        QStringList out;
        for (const GdalRow& r : Rows)
            out << r.Values.value("код_коатуу") + "|" + r.Values.value("код_зоны") + "|" +
                       r.Values.value("код_квартала");
        return out;
    }
    static TMapXLayer* LayerOfTable(TFormMainMap& W, const QString& Table)
    {
        // Null records are skipped, and null is returned when no layer of the window shows the
        // table.
        for (TMapXLayer* r : W.FLayers)
            if (r && QFileInfo(r->FileName) == QFileInfo(Table))
                return r;
        return nullptr;
    }
};

const QStringList Quarter{"BL,",
                          "DS=\"3220880000\",",
                          "SD=\"01\",",
                          "BC=\"002\",",
                          "N=1,X=5000,Y=1000",
                          "N=2,X=5100,Y=1000",
                          "N=3,X=5100,Y=1100"};

} // namespace

TEST_F(IndexMapCommand, MakesTheMapBesideTheFirstFileAndOpensItInANewWindow)
{
    const QString a = File("3220880000010.in4", Quarter);
    // This file has neither SD nor BC, so zone "01" and quarter "003" can only come from its name.
    const QString b = File(
        "01003.in4", {"DS=\"3220880000\",", "N=1,X=5200,Y=1000", "N=2,X=5300,Y=1000", "N=3,X=5300,Y=1100"});
    auto form = EmptyMain();
    ASSERT_TRUE(form->MapWindows().isEmpty());
    AnswerIndex([&](TFormCadImportIndex& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Импорт IN4 как инд.кад.карту"));
        EXPECT_EQ(d.EditFileTAB->text(), QStringLiteral("kvartals.tab"));
        EXPECT_EQ(d.EditFileIN4->text(), QString());
        EXPECT_FALSE(d.CheckBoxUseFNAs1->isChecked());
        EXPECT_FALSE(d.CheckBoxUseFNAs2->isChecked());
        // Several files are given in one line, parted by semicolons. The first decides the folder
        // of the map.
        d.EditFileIN4->setText(a + ";" + b);
        d.CheckBoxUseFNAs2->setChecked(true);
    });
    Trigger(*form, "ACT_CAD_IMPORT_INDEX");
    EXPECT_EQ(Dialogs.Pending(), 0);
    // The map does not exist yet, so there is nothing to ask. The first text is printed to show
    // what came up instead.
    EXPECT_TRUE(Messages.Shown.isEmpty()) << Messages.Shown.value(0).Text.toStdString();
    const QString table = Scratch.file(QStringLiteral("in/kvartals.tab"));
    ASSERT_TRUE(QFileInfo::exists(table));
    ASSERT_EQ(form->MapWindows().size(), 1);
    // The program started without a map window, so this one was made by the command.
    TFormMainMap* w = form->ActiveMapForm();
    ASSERT_NE(w, nullptr);
    TMapXLayer* rec = LayerOfTable(*w, table);
    ASSERT_NE(rec, nullptr);
    // For the first file the name wins over SD "01" and BC "002" of its lines.
    const QList<GdalRow> rows = ReadRows(EditedFile(*rec));
    // With "зона|квартал" the 13-digit name gives zone "32" and quarter "208"; DS fills KOATUU.
    EXPECT_EQ(Codes(rows), QStringList({"3220880000|32|208", "3220880000|01|003"}));
    ASSERT_EQ(rows.size(), 2);
    // The axes change places: the file's Y becomes x and its X becomes y, so X=5200,Y=1000 turns
    // into (1000, 5200).
    EXPECT_EQ(OpenRing(rows[1].Points), (QList<QPointF>{{1000, 5200}, {1000, 5300}, {1100, 5300}}));
    // The point is the middle of the second region's extent, 1000 to 1100 by 5200 to 5300, so the
    // window's view has reached the new map.
    EXPECT_TRUE(w->Map().Bounds().Contains(engine::Point(1050, 5250)));
    EXPECT_FALSE(IndexMapCodeOptions().FromNameFull);
    EXPECT_TRUE(IndexMapCodeOptions().FromNameShort);

    // Again into the active window: the question; cancelled, the map stays as it was.
    const QMap<QString, QByteArray> before = [&] {
        QMap<QString, QByteArray> files;
        for (const QString& n : QDir(QFileInfo(table).absolutePath()).entryList(QDir::Files))
            files.insert(n, testsupport::readBytes(QFileInfo(table).absoluteDir().filePath(n)));
        return files;
    }();
    Messages.Answer(platform::MessageButton::Cancel);
    AnswerIndex(
        [&](TFormCadImportIndex& d) {
            // The new dialog starts with the option ticked in the previous run.
            EXPECT_TRUE(d.CheckBoxUseFNAs2->isChecked());
            d.EditFileIN4->setText(a);
        },
        false);
    Trigger(*form, "ACT_CAD_IMPORT_INDEX");
    EXPECT_EQ(Messages.TextsOfKind(platform::MessageKind::Question),
              QStringList{QStringLiteral("Файл: \"%1\" существует. Перезаписать его?").arg(table)});
    // Each kept file must still be there with the same bytes.
    for (auto it = before.begin(); it != before.end(); ++it)
        EXPECT_EQ(testsupport::readBytes(QFileInfo(table).absoluteDir().filePath(it.key())), it.value())
            << it.key().toStdString();
    // Only the first file was entered this time, so a map made in spite of the cancel would have
    // one region, not two.
    EXPECT_EQ(LayerOfTable(*w, table)->Layer->FeatureCount(), 2);

    // Confirmed: the map is made anew in the window that shows it.
    Messages.Clear();
    Messages.Answer(platform::MessageButton::Ok);
    AnswerIndex([&](TFormCadImportIndex& d) {
        d.EditFileIN4->setText(a);
        // The full form splits 3220880000010 into ten digits of KOATUU, "01" for the zone and the
        // one digit left, "0", for the quarter. BC "002" does not replace it.
        d.CheckBoxUseFNAs1->setChecked(true);
        d.CheckBoxUseFNAs2->setChecked(false);
    });
    Trigger(*form, "ACT_CAD_IMPORT_INDEX");
    // The active window is used again; no second one is opened.
    EXPECT_EQ(form->MapWindows().size(), 1);
    // The record is looked up again, because the map was made anew and the earlier pointer may no
    // longer be the layer shown.
    rec = LayerOfTable(*w, table);
    ASSERT_NE(rec, nullptr);
    // One row in place of two: the old regions are gone, not added to.
    EXPECT_EQ(Codes(ReadRows(EditedFile(*rec))), QStringList{"3220880000|01|0"});
}

TEST_F(IndexMapCommand, TheDialogWantsExistingFiles)
{
    auto form = EmptyMain();
    const QString missing = Scratch.file(QStringLiteral("нема.in4"));
    // Both refusals are tried in one dialog, since each leaves it open. Cancel then ends the
    // command.
    Dialogs.Then([&](QDialog& D) {
        auto* d = dynamic_cast<TFormCadImportIndex*>(&D);
        ASSERT_NE(d, nullptr);
        for (const auto& [files, text] :
             {std::pair{QString(), QStringLiteral("Файл не указан.")},
              std::pair{missing, QStringLiteral("Файл не существует:\r\"%1\".").arg(missing)}}) {
            // Without this the second round would find two messages and the count below would
            // fail.
            Messages.Clear();
            d->EditFileIN4->setText(files);
            d->BOk->click();
            EXPECT_TRUE(d->isVisible());
            ASSERT_EQ(Messages.Shown.size(), 1);
            EXPECT_EQ(Messages.Shown[0].Kind, platform::MessageKind::Balloon);
            EXPECT_EQ(Messages.Shown[0].Caption, QStringLiteral("Предупреждение"));
            EXPECT_EQ(Messages.Shown[0].Text, text);
        }
        d->BCancel->click();
    });
    Trigger(*form, "ACT_CAD_IMPORT_INDEX");
    EXPECT_EQ(Dialogs.Pending(), 0);
    // Nothing was made, so no window was opened for it either.
    EXPECT_TRUE(form->MapWindows().isEmpty());
}

TEST_F(IndexMapCommand, ManyFilesGoToTheTableInOneWriteAndTheWindowShowsWhatWasWritten)
{
    // Enough files for the table to be written in one go from the first region on.
    constexpr int Count = 300;
    QStringList files;
    for (int i = 0; i < Count; ++i) {
        // Each triangle has its own place: file 2 runs from X 5020 to 5025 and from Y 1014 to
        // 1018, and file 3 starts at 5030 and 1021. A region written twice or out of turn would
        // therefore not match.
        const QString x = QString::number(5000 + 10 * i), x2 = QString::number(5005 + 10 * i);
        const QString y = QString::number(1000 + 7 * i), y2 = QString::number(1004 + 7 * i);
        // The number is padded to three digits in the name and in BC, so file 7 is "f007.in4" with
        // quarter "007".
        files << File(QStringLiteral("f%1.in4").arg(i, 3, 10, QLatin1Char('0')),
                      {"BL,", "DS=\"3220880000\",", "SD=\"01\",",
                       QStringLiteral("BC=\"%1\",").arg(i, 3, 10, QLatin1Char('0')), "N=1,X=" + x + ",Y=" + y,
                       "N=2,X=" + x2 + ",Y=" + y, "N=3,X=" + x2 + ",Y=" + y2});
    }
    auto form = EmptyMain();
    AnswerIndex([&](TFormCadImportIndex& d) { d.EditFileIN4->setText(files.join(QLatin1Char(';'))); });
    Trigger(*form, "ACT_CAD_IMPORT_INDEX");
    // Nothing existed beforehand, so neither a question nor an error may come up.
    EXPECT_TRUE(Messages.Shown.isEmpty()) << Messages.Shown.value(0).Text.toStdString();
    TFormMainMap* w = form->ActiveMapForm();
    ASSERT_NE(w, nullptr);
    TMapXLayer* rec = LayerOfTable(*w, Scratch.file(QStringLiteral("in/kvartals.tab")));
    ASSERT_NE(rec, nullptr);

    const QList<GdalRow> rows = ReadRows(EditedFile(*rec));
    // Both counts are asserted first, because the loop indexes the rows and fetches features up to
    // Count.
    ASSERT_EQ(rows.size(), Count);
    ASSERT_EQ(rec->Layer->FeatureCount(), Count);
    for (int i = 0; i < Count; ++i) {
        SCOPED_TRACE(i);
        // x is taken from the file's Y and y from its X: for i = 2 the ring starts at (1014,
        // 5020).
        const double x = 1000 + 7 * i, y = 5000 + 10 * i;
        const QList<QPointF> ring{{x, y}, {x, y + 5}, {x + 4, y + 5}};
        // Row i has to belong to file i, so the order of the files is checked along with the
        // codes.
        EXPECT_EQ(Codes({rows[i]}),
                  QStringList{QStringLiteral("3220880000|01|%1").arg(i, 3, 10, QLatin1Char('0'))});
        EXPECT_EQ(OpenRing(rows[i].Points), ring);
        // The window's layer holds the same region as the files.
        const engine::Feature f = rec->Layer->GetFeatureByID(i + 1);
        ASSERT_EQ(f.Parts().Count(), 1);
        QList<QPointF> shown;
        for (const engine::Point& p : f.Parts().Item(1).List())
            shown << QPointF(p.X, p.Y);
        // The layer's points pass through the same OpenRing as those read by GDAL, so both can be
        // compared with one three-point ring.
        EXPECT_EQ(OpenRing(shown), ring);
    }
}
