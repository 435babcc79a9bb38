// "Импорт XML" from the real main window: the dialog answered as a user would, the table made with
// a 25-character CADNUM (or an existing one added to), opened in the active map window and read
// back through GDAL; the view, the folder search, the overwrite question, cancelling, a read-only
// table; and the XML and JSON documents opened through TFormMain::OpenFiles.
#include "XmlTestSupport.h"

#include "app/mainwindow/TFormMain.h"
#include "app/mapwindow/TFormMainMap.h"
#include "core/base/GlobalVar.h"
#include "documents/TableToolCommandsSupport.h"
#include "exchange/ExchangeSettings.h"
#include "exchange/InstallExchange.h"
#include "exchange/import/ExchangeImportOptions.h"
#include "exchange/import/ExchangeImportTarget.h"
#include "exchange/xml/TFormCadImportXML.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

using namespace in4test;
using namespace xmltest;

namespace {

// The width GDAL reads for a field of the table.
int GdalFieldWidth(const QString& Path, const char* Field)
{
    // The drivers have to be registered before Open, which finds no format to read the file with
    // otherwise.
    engine::RegisterGdalDrivers();
    GDALDatasetUniquePtr ds(
        GDALDataset::Open(QFile::encodeName(Path).constData(), GDAL_OF_VECTOR | GDAL_OF_READONLY));
    if (!ds)
        return -1;
    OGRFeatureDefn* defn = ds->GetLayer(0)->GetLayerDefn();
    // GetFieldIndex gives -1 for a name the table lacks. The function passes on -1, as it does for
    // a file that does not open, so a comparison with the expected width fails instead of the test
    // crashing.
    const int i = defn->GetFieldIndex(Field);
    return i < 0 ? -1 : defn->GetFieldDefn(i)->GetWidth();
}

// The plot fixture moved by Shift metres east, its parcel numbered Parcel.
QString MovedPlot(double Shift, const QString& Parcel)
{
    QString text =
        Changed(PlotXml(), QStringLiteral("<ParcelID>0015<"), QStringLiteral("<ParcelID>%1<").arg(Parcel));
    // As the values are replaced in turn, Shift must not be 100, which would make 1000 into 1100
    // and move it twice. QString::number writes a double with six significant digits: 501000 comes
    // out whole, but a shift of 1000000 would give "1.001e+06".
    for (const char* y : {"1000", "1100"})
        text = Changed(
            text, QStringLiteral("<Y>%1</Y>").arg(QLatin1String(y)),
            QStringLiteral("<Y>%1</Y>").arg(QString::number(QString::fromLatin1(y).toDouble() + Shift)));
    return text;
}

// Runs the command through the main window. Answers to dialogs and questions are queued first,
// then Trigger starts the command that uses them up; Dialogs.Pending() of 0 afterwards shows that
// the dialog did appear.
class XmlCommand : public TableToolCommands {
protected:
    void SetUp() override
    {
        TableToolCommands::SetUp();
        InstallExchange();
        // Set for each test, since the dialog shows this projection's caption and
        // CancelKeepsEveryOptionAndAReadOnlyTableIsRefused compares it with the default one.
        ExchangeParams.In4ImportProjection = DefaultProjection;
    }
    void TearDown() override
    {
        // The import options outlive the dialog and the main window, so one test's table and
        // switches would otherwise be the starting state of the next.
        ResetExchangeImportOptions();
        TableToolCommands::TearDown();
    }

    QString WriteXml(const QString& Relative, const QString& Text)
    {
        const QString path = Scratch.file(Relative);
        // Tests name files in subfolders that do not exist yet; the write would fail without the
        // folder.
        QDir().mkpath(QFileInfo(path).absolutePath());
        EXPECT_TRUE(testsupport::writeBytes(path, Text.toUtf8()));
        return path;
    }

    // The next import dialog: Edit changes it, then "Сохранить" must close it.
    void AnswerImport(std::function<void(TFormCadImportXML&)> Edit)
    {
        // The handler runs later, when the dialog opens, so Edit is captured by value. A dialog of
        // another class ends the handler at the ASSERT, with its object name in the failure.
        Dialogs.Then([Edit](QDialog& D) {
            auto* d = dynamic_cast<TFormCadImportXML*>(&D);
            ASSERT_NE(d, nullptr) << D.objectName().toStdString();
            Edit(*d);
            d->BOk->click();
            // "Сохранить" leaves the dialog open when its input is not accepted. Rejecting it then
            // lets the test go on and report the failure, where an open dialog would hold it up.
            if (d->isVisible()) {
                ADD_FAILURE() << "the import dialog stayed open";
                d->reject();
            }
        });
    }
    void AnswerImport(const QString& Files, const QString& Table, bool Create = true)
    {
        // Files and Table are copied into the handler, as the references may be gone by the time
        // the dialog opens. Several files go into the one field separated by ";". Create chooses
        // between making the table and adding to an existing one.
        AnswerImport([=](TFormCadImportXML& d) {
            d.EditFileXML->setText(Files);
            d.EditFileTAB->setText(Table);
            (Create ? d.RadioButtonSave : d.RadioButtonOpen)->setChecked(true);
        });
    }
    static QList<GdalRow> LayerRows(TFormMainMap& W, const QString& Table)
    {
        // Returns no rows, with a failure recorded, when the window does not show the table.
        // Otherwise the rows come from the file that EditedFile gives for the layer.
        TMapXLayer* rec = FindImportLayer(W.FLayers, Table);
        if (!rec) {
            ADD_FAILURE() << "no layer of " << Table.toStdString();
            return {};
        }
        return ReadRows(EditedFile(*rec));
    }
    static QStringList Parcels(const QList<GdalRow>& Rows)
    {
        // One entry per row in table order, empty values included, so the list also shows how many
        // rows there are.
        QStringList sc;
        for (const GdalRow& r : Rows)
            sc << r.Values.value(QStringLiteral("SC"));
        return sc;
    }
};

} // namespace

TEST_F(XmlCommand, TwoFilesTheViewMovesForTheFirstOnly)
{
    const QString first = WriteXml(QStringLiteral("in/first.xml"), PlotXml());
    // The second plot lies 500 km east of the first, too far for a view fitted to one plot to hold
    // both.
    const QString second =
        WriteXml(QStringLiteral("in/second.xml"), MovedPlot(500000, QStringLiteral("0016")));
    const QString table = Scratch.file(QStringLiteral("out/import.tab"));
    QDir().mkpath(QFileInfo(table).absolutePath());
    auto form = EmptyMain();
    AnswerImport(first + QStringLiteral(";") + second, table);
    Trigger(*form, "ACT_CAD_IMPORT_XML");
    EXPECT_EQ(Dialogs.Pending(), 0);
    EXPECT_TRUE(Messages.Shown.isEmpty()) << Messages.Shown.value(0).Text.toStdString();
    TFormMainMap* w = MapOf(*form);
    ASSERT_NE(w, nullptr);
    const QList<GdalRow> rows = LayerRows(*w, table);
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].Values, Fields({{"CADNUM", "3220880000010020015"},
                                      {"DS", "3220880000"},
                                      {"SD", "01"},
                                      {"BC", "002"},
                                      {"SC", "0015"},
                                      {"AS", "1.0000"},
                                      {"AD", "Київ,Хрещатик,1"},
                                      {"KZ", "100"},
                                      {"TX", "житлова забудова"},
                                      {"CV", "02.01"},
                                      {"NM", "Тестенко Тест Тестович"},
                                      {"TD", "Виконавець"},
                                      {"PZ", "Договір,2020-01-01,5"}}));
    EXPECT_EQ(rows[1].Values.value("SC"), QStringLiteral("0016"));
    // The <Y> value 1000 plus the shift of 500000 gives x = 501000; y stays 5000.
    EXPECT_EQ(rows[1].Points.value(0), QPointF(501000, 5000));
    EXPECT_EQ(GdalFieldWidth(EditedFile(*FindImportLayer(w->FLayers, table)), "CADNUM"), 25);
    // The view went to the first file's plot and stayed there.
    const engine::Rectangle view = w->Map().Bounds();
    // (1050, 5050) is the middle of the first plot and (501050, 5050) that of the second. The
    // width limit also rules out a view that merely happens to hold the first plot while showing a
    // much larger area.
    EXPECT_TRUE(view.Contains(engine::Point(1050, 5050)));
    EXPECT_FALSE(view.Contains(engine::Point(501050, 5050)));
    EXPECT_LT(view.Width(), 1000.0);
}

TEST_F(XmlCommand, AllFilesOfTheFolderAndTheOverwriteQuestion)
{
    QStringList files;
    // All five plots lie in the same place and differ by parcel number alone, 0001 to 0005, so the
    // parcels tell which files were read and in what order.
    for (int i = 1; i <= 5; ++i)
        files << WriteXml(QStringLiteral("five/p%1.xml").arg(i),
                          MovedPlot(0, QStringLiteral("000%1").arg(i)));
    // A valid plot under another extension. If the folder search took it, a sixth row with parcel
    // 0015 would appear.
    WriteXml(QStringLiteral("five/notes.txt"), PlotXml());
    const QString table = Scratch.file(QStringLiteral("five.tab"));
    auto form = EmptyMain();
    // The dialog names the third file, yet the rows are expected to begin with 0001: with the box
    // ticked, the whole folder is read in the order of names, not from the chosen file on.
    AnswerImport([&](TFormCadImportXML& d) {
        d.EditFileXML->setText(files[2]);
        d.EditFileTAB->setText(table);
        d.CheckBoxDirSearch->setChecked(true);
    });
    Trigger(*form, "ACT_CAD_IMPORT_XML");
    TFormMainMap* w = MapOf(*form);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(Parcels(LayerRows(*w, table)), (QStringList{"0001", "0002", "0003", "0004", "0005"}));

    // The table exists: Cancel to the question keeps the dialog open, OK makes the table anew.
    const QString question = QStringLiteral("Файл: \"%1\" существует. Перезаписать его?").arg(table);
    // The answers are used in the order queued: the first click on "Сохранить" meets Cancel, the
    // second Ok.
    Messages.Answer(platform::MessageButton::Cancel);
    Messages.Answer(platform::MessageButton::Ok);
    Dialogs.Then([&](QDialog& D) {
        auto* d = dynamic_cast<TFormCadImportXML*>(&D);
        ASSERT_NE(d, nullptr);
        // The tick is still there from the import before, as accepted options are kept. It has to
        // be taken off here, or all five files would be read again.
        EXPECT_TRUE(d->CheckBoxDirSearch->isChecked());
        d->CheckBoxDirSearch->setChecked(false);
        d->EditFileXML->setText(files[0]);
        d->BOk->click();
        EXPECT_TRUE(d->isVisible());
        EXPECT_EQ(Messages.TextsOfKind(platform::MessageKind::Question), QStringList{question});
        d->BOk->click();
        EXPECT_FALSE(d->isVisible());
    });
    Trigger(*form, "ACT_CAD_IMPORT_XML");
    EXPECT_EQ(Dialogs.Pending(), 0);
    EXPECT_EQ(Messages.TextsOfKind(platform::MessageKind::Question), (QStringList{question, question}));
    // A single parcel shows that the table was made anew: adding to the old one would have given
    // six rows.
    EXPECT_EQ(Parcels(LayerRows(*w, table)), QStringList{"0001"});
}

TEST_F(XmlCommand, CancelKeepsEveryOptionAndAReadOnlyTableIsRefused)
{
    auto form = EmptyMain();
    QString defaultCaption;
    // The caption is worked out from the default projection, so the check of EditProj does not
    // depend on its wording.
    ProjectionCaption(DefaultProjection, false, defaultCaption);
    Dialogs.Then([&](QDialog& D) {
        auto* d = dynamic_cast<TFormCadImportXML*>(&D);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Импорт XML"));
        EXPECT_EQ(d->EditProj->text(), defaultCaption);
        EXPECT_EQ(d->BFromFileProj->toolTip(),
                  QStringLiteral(
                      "Определить проекцию из файла. Гарантирует точность до 4х знаков. По первому файлу"));
        // Every box is turned to the opposite of what it shows, and the table choice is changed
        // too. Whatever the dialog stored in spite of Cancel would then differ from the starting
        // values checked below.
        for (QCheckBox* box : {d->CheckBoxUseKv, d->CheckBoxUseDil, d->CheckBoxUseUg, d->CheckBoxUseObm,
                               d->CheckBoxUseSm, d->CheckBoxDirSearch, d->CheckBoxNoErr})
            box->setChecked(!box->isChecked());
        d->RadioButtonOpen->setChecked(true);
        d->EditFileTAB->setText(QStringLiteral("/elsewhere.tab"));
        d->BCancel->click();
    });
    Trigger(*form, "ACT_CAD_IMPORT_XML");
    EXPECT_EQ(Dialogs.Pending(), 0);
    const TExchangeImportKinds& kinds = ExchangeImportOptions().Target.Kinds;
    // The starting values: plots are the one kind switched on, the table is to be created, and no
    // table is named.
    EXPECT_FALSE(kinds.Zones);
    EXPECT_TRUE(kinds.Plots);
    EXPECT_FALSE(kinds.LandUses);
    EXPECT_FALSE(kinds.Restrictions);
    EXPECT_FALSE(kinds.Adjoiners);
    EXPECT_FALSE(ExchangeImportOptions().AllFilesInFolder);
    EXPECT_FALSE(ExchangeImportOptions().NoErrorMessages);
    EXPECT_TRUE(ExchangeImportOptions().CreateTable);
    EXPECT_EQ(ExchangeImportOptions().Target.Table, QString());

    // A table opened read-only: the warning, no row.
    const QString table = MakeTable(Scratch.file(QStringLiteral("ro/locked.tab")));
    const QString xml = WriteXml(QStringLiteral("a.xml"), PlotXml());
    // The last argument opens the table read-only; the other calls in these tests pass false.
    form->OpenFiles({table}, nullptr, 1, true);
    ASSERT_NE(MapOf(*form), nullptr);
    // False picks the existing table. With creation chosen, the overwrite question would come up
    // instead of the read-only check.
    AnswerImport(xml, table, false);
    Trigger(*form, "ACT_CAD_IMPORT_XML");
    EXPECT_EQ(Messages.TextsOfKind(platform::MessageKind::Warning),
              QStringList{QStringLiteral("Таблица: \"locked\" доступна только для чтения.")});
    EXPECT_TRUE(ReadRows(table).isEmpty());
    // The window's own import refuses the table as well, so the rule does not hang on the dialog.
    EXPECT_FALSE(MapOf(*form)->ImportCadastralXml(xml, ExchangeImportOptions().Target, true));
}

TEST_F(XmlCommand, OpenedDocumentsFillTheirTablesInTheCacheFolder)
{
    const QString xml = WriteXml(QStringLiteral("doc/plot.xml"), PlotXml());
    // One polygon of one ring, a triangle whose first point is repeated at the end, so four points
    // are expected back.
    const QString json =
        WriteXml(QStringLiteral("doc/shape.json"),
                 QStringLiteral("{\"type\":\"MultiPolygon\",\"coordinates\":[[[[1000,5000],[1000,5100],"
                                "[1100,5100],[1000,5000]]]]}"));
    auto form = EmptyMain();
    form->OpenFiles({xml}, nullptr, 0, false);
    // The XML is opened with no window given, and the main window has to provide one; the JSON
    // then goes into that same window.
    TFormMainMap* w = MapOf(*form);
    ASSERT_NE(w, nullptr);
    form->OpenFiles({json}, w, 0, false);
    EXPECT_TRUE(Messages.Shown.isEmpty()) << Messages.Shown.value(0).Text.toStdString();
    const QDir cache(GlobalVar.Settings.CacheDir);
    // The table takes the document's base name: plot.xml fills plot.tab and shape.json fills
    // shape.tab, both in the cache folder and not beside the documents.
    const QList<GdalRow> plot = ReadRows(cache.filePath(QStringLiteral("plot.tab")));
    ASSERT_EQ(plot.size(), 1);
    EXPECT_EQ(plot[0].Values.value("CADNUM"), QStringLiteral("3220880000010020015"));
    EXPECT_EQ(plot[0].Points.value(1), QPointF(1000, 5100));
    const QList<GdalRow> shape = ReadRows(cache.filePath(QStringLiteral("shape.tab")));
    ASSERT_EQ(shape.size(), 1);
    EXPECT_EQ(shape[0].Kind, QStringLiteral("region"));
    // JSON pairs are taken as x, y as they stand, whereas in the XML the <Y> value becomes x.
    EXPECT_EQ(shape[0].Points, (QList<QPointF>{{1000, 5000}, {1000, 5100}, {1100, 5100}, {1000, 5000}}));
}

TEST_F(XmlCommand, JsonFilesThatMakeNothingInAMapWindow)
{
    const QString table = MakeImportTable(Scratch.file(QStringLiteral("j/target.tab")));
    auto form = EmptyMain();
    form->OpenFiles({table}, nullptr, 0, false);
    TFormMainMap* w = MapOf(*form);
    ASSERT_NE(w, nullptr);
    // Valid JSON, but a list at the top. The error is made of the file's path, a carriage return
    // and the reason.
    const QString list = WriteXml(QStringLiteral("j/list.json"), QStringLiteral("[1,2]"));
    EXPECT_FALSE(w->ImportJsonCoordinates(list, table));
    EXPECT_EQ(Messages.TextsOfKind(platform::MessageKind::Error),
              QStringList{list + QStringLiteral("\rВерхний уровень файла JSON не является объектом.")});
    // The recorded texts pile up, and the next check compares the whole list, so the earlier error
    // must go first.
    Messages.Clear();
    // Lists nested deeper than the reader goes are refused with that reason.
    const QString deep = WriteXml(QStringLiteral("j/deep.json"),
                                  QStringLiteral("{\"a\":") + QStringLiteral("[").repeated(600) +
                                      QStringLiteral("]").repeated(600) + QStringLiteral("}"));
    // Six hundred nested lists inside an object go past the limit of 512 levels that the message
    // names.
    EXPECT_FALSE(w->ImportJsonCoordinates(deep, table));
    EXPECT_EQ(Messages.TextsOfKind(platform::MessageKind::Error),
              QStringList{deep + QStringLiteral("\rВложенность списков и объектов глубже 512 уровней.")});
    Messages.Clear();
    // An empty object, a text cut off in the middle and a file that does not exist end alike:
    // false, the reason in LastMessage, and no message shown, unlike the two errors above.
    for (const QString& path : {WriteXml(QStringLiteral("j/empty.json"), QStringLiteral("{}")),
                                WriteXml(QStringLiteral("j/broken.json"), QStringLiteral("{\"type\":")),
                                Scratch.file(QStringLiteral("j/none.json"))}) {
        SCOPED_TRACE(path.toStdString());
        // Cleared in each round, so that the text found afterwards comes from this file and not
        // from the one before.
        LastMessage.clear();
        EXPECT_FALSE(w->ImportJsonCoordinates(path, table));
        EXPECT_EQ(LastMessage, QStringLiteral("Feature not build"));
    }
    EXPECT_TRUE(Messages.Shown.isEmpty()) << Messages.Shown.value(0).Text.toStdString();
    const QString points =
        WriteXml(QStringLiteral("j/points.json"),
                 QStringLiteral("{\"type\":\"MultiPoint\",\"coordinates\":[[10.5,20.25],[30,40]]}"));
    EXPECT_TRUE(w->ImportJsonCoordinates(points, table));
    const QList<GdalRow> rows = LayerRows(*w, table);
    // A MultiPoint gives one row per point, in the order of its coordinates; the second pair is
    // row 1.
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[1].Points, QList<QPointF>{QPointF(30, 40)});
    // The view shows the last point made.
    EXPECT_TRUE(w->Map().Bounds().Contains(engine::Point(30, 40)));
}
