// "Создание таблиц зон ограничений" and "База обращений (карта)" through the main window's actions
// with the real dialog: the tables as GDAL and their headers show them, the dialog's memory, the
// questions before files are replaced and creation all or nothing.
#include "CadastreToolsTestSupport.h"

#include "app/MainMapTestUtil.h"
#include "app/mainwindow/TFormMain.h"
#include "app/mapwindow/TFormMainMap.h"
#include "cadastre/CadastreSettings.h"
#include "cadastre_tools/TFormCadNewOgranichenie.h"
#include "core/base/GlobalVar.h"
#include "engine/Map.h"

#include <QCheckBox>
#include <QPushButton>
#include <stdexcept>

using namespace cadastretest;
using platform::MessageKind;

namespace {

// Each title stands for four files, so two titles give eight names. The result is sorted, so the
// titles may come in any order, but the list compared with it has to be sorted too.
QStringList TableFiles(const QStringList& Titles)
{
    QStringList names;
    for (const QString& title : Titles)
        for (const char* ext : {".dat", ".id", ".map", ".tab"})
            names << title + QLatin1String(ext);
    names.sort();
    return names;
}

// Written in the form TabHeaderFields returns. List equality compares position by position, so
// this is also the required column order.
const QStringList ZoneFields = {"nnn Integer",         "code_ogr Char (25)", "code_pi Char (10)",
                                "termin_pi Char (50)", "date_pi Char (50)",  "nomer_pi Char (200)",
                                "inn_pi Char (50)"};

// The cast gives null for a null window or one of another type, so callers assert the result
// before they use it.
TFormMainMap* ActiveMap(TFormMain& Form)
{
    return dynamic_cast<TFormMainMap*>(Form.ActiveMapWindow());
}

// What the zone dialog offered: the file, the projection caption and the ticked boxes' captions.
struct Offered {
    QString File;
    QString Projection;
    QStringList Ticked;
};

// Answers the zone dialog: notes what it offered, then sets File and ticks exactly Kinds (indexes)
// and presses "Сохранить"; with Cancel set presses "Отменить".
void AnswerZones(testsupport::DialogScripts& Dialogs, const QString& File, QList<int> Kinds, Offered* Seen,
                 bool Cancel = false)
{
    // The lambda runs later, when the triggered action opens the dialog, so it copies its
    // arguments. Seen is copied as a pointer, and the Offered it points to has to live until the
    // action has returned.
    Dialogs.Then([=](QDialog& D) {
        auto* d = dynamic_cast<TFormCadNewOgranichenie*>(&D);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Создание таблиц ограничений"));
        // The offer is read before anything is set below, otherwise the test would read back its
        // own input.
        if (Seen) {
            Seen->File = d->EditFileTAB->text();
            Seen->Projection = d->EditProj->text();
            Seen->Ticked.clear();
            for (QCheckBox* box : d->CheckBoxTab)
                if (box->isChecked())
                    Seen->Ticked << box->text();
        }
        if (Cancel) {
            d->BCancel->click();
            return;
        }
        d->EditFileTAB->setText(File);
        // Unwanted boxes are set to off as well, because the dialog may open with ticks of its
        // own: on first use all ten are ticked, and {1, 6} leaves two.
        for (int k = 0; k < OgranichenieKindCount; ++k)
            d->CheckBoxTab[size_t(k)]->setChecked(Kinds.contains(k));
        d->BOk->click();
        // A dialog still visible after "Сохранить" has refused the input. It is reported and
        // rejected so that the action waiting for it can return.
        if (d->isVisible()) {
            ADD_FAILURE() << "the zone dialog stayed open";
            d->reject();
        }
    });
}

} // namespace

// The dialog is used twice in one run: the first use creates the tables, the second is cancelled
// and shows what was remembered. Each chosen kind yields a line table and a "зона_" table, so two
// kinds make four.
TEST_F(CadastreToolsWindowTest, TickedKindsGiveTheirLineAndZoneTablesOpenedAndRemembered)
{
    const QString folder = Folder(QStringLiteral("zones"));
    TFormMain form;
    Offered first;
    // Index 1 is "ЛЭП (свыше 1квт)" and index 6 is "Газопровод". The answer has to be queued
    // before the trigger, since the dialog opens and closes inside it.
    AnswerZones(Dialogs, folder + QStringLiteral("/x.tab"), {1, 6}, &first);
    form.Action(QStringLiteral("ACT_OGR_CREATE"))->trigger();
    // Zero pending scripts proves that the dialog really opened and used up the queued answer.
    EXPECT_EQ(Dialogs.Pending(), 0);
    EXPECT_TRUE(Messages.Shown.isEmpty()) << Messages.Shown.value(0).Text.toStdString();

    // The first use of the run: "ограничения.tab", the default projection, all ten kinds.
    EXPECT_EQ(first.File, QStringLiteral("ограничения.tab"));
    QString defaultCaption;
    ProjectionCaption(DefaultProjection, false, defaultCaption);
    EXPECT_EQ(first.Projection, defaultCaption);
    EXPECT_EQ(first.Ticked, QStringList({"ЛЭП (менее 1квт)", "ЛЭП (свыше 1квт)", "Канализация", "Телефон",
                                         "Теплотрасса", "Водопровод", "Газопровод", "Водоохранная зона",
                                         "Зона культурно-историч.", "Др.ограничения"}));

    // Exactly four tables, nothing temporary, no table of the chosen name.
    EXPECT_EQ(FilesIn(folder), TableFiles({"ЛЕП_свыше1квт", "газ", "зона_ЛЕП_свыше1квт", "зона_газ"}));
    for (const char* title : {"ЛЕП_свыше1квт", "газ"}) {
        SCOPED_TRACE(title);
        const QString tab = folder + QLatin1Char('/') + QString::fromUtf8(title) + QStringLiteral(".tab");
        EXPECT_EQ(TabHeaderFields(tab), QStringList{QStringLiteral("nnn Integer")});
        const GdalTable t = ReadWithGdal(tab);
        ASSERT_TRUE(t.Opened);
        EXPECT_EQ(t.FieldNames, QStringList{QStringLiteral("nnn")});
        EXPECT_EQ(t.FieldTypes, QList<OGRFieldType>{OFTInteger});
    }
    for (const char* title : {"зона_ЛЕП_свыше1квт", "зона_газ"}) {
        SCOPED_TRACE(title);
        const QString tab = folder + QLatin1Char('/') + QString::fromUtf8(title) + QStringLiteral(".tab");
        EXPECT_EQ(TabHeaderFields(tab), ZoneFields);
        // No column may be declared as indexed, in keeping with the file list above, which has no
        // index file among its four extensions.
        const QString header = TabHeader(tab);
        EXPECT_TRUE(header.contains(QStringLiteral("Charset \"WindowsCyrillic\""))) << header.toStdString();
        EXPECT_FALSE(header.contains(QStringLiteral("Index"))) << header.toStdString();
        const GdalTable t = ReadWithGdal(tab);
        ASSERT_TRUE(t.Opened);
        EXPECT_EQ(t.FieldNames,
                  QStringList({"nnn", "code_ogr", "code_pi", "termin_pi", "date_pi", "nomer_pi", "inn_pi"}));
        // Position 0 is the integer nnn, which has no declared width in the header, so the
        // comparison starts at the second column.
        EXPECT_EQ(t.FieldWidths.mid(1), QList<int>({25, 10, 50, 50, 200, 50}));
    }
    // QDir::Hidden is added so that a leftover marked as hidden, or with a leading dot on Unix, is
    // found too.
    EXPECT_TRUE(QDir(folder).entryList({QStringLiteral("*.wait")}, QDir::Files | QDir::Hidden).isEmpty());

    // A new window with the four layers, zoomed as the catalogue is.
    ASSERT_EQ(form.MapWindows().size(), 1);
    TFormMainMap* map = ActiveMap(form);
    ASSERT_NE(map, nullptr);
    for (const char* layer : {"ЛЕП_свыше1квт", "газ", "зона_ЛЕП_свыше1квт", "зона_газ"})
        EXPECT_NE(map->FindRecord(QString::fromUtf8(layer)), nullptr) << layer;
    EXPECT_NEAR(map->Map().Zoom(), 5 * map->Map().PaperWidth(), 1e-6);

    // The next use offers the last choice; Cancel keeps everything, the memory included.
    Offered second;
    const auto before = FolderBytes(folder);
    AnswerZones(Dialogs, QString(), {}, &second, true);
    form.Action(QStringLiteral("ACT_OGR_CREATE"))->trigger();
    EXPECT_EQ(Dialogs.Pending(), 0);
    // The offer is now the full path as entered, although no table called "x" was made: the name
    // serves to give the folder.
    EXPECT_EQ(second.File, folder + QStringLiteral("/x.tab"));
    EXPECT_EQ(second.Projection, defaultCaption);
    EXPECT_EQ(second.Ticked, QStringList({"ЛЭП (свыше 1квт)", "Газопровод"}));
    EXPECT_EQ(FolderBytes(folder), before);
    EXPECT_EQ(CadastreParams.ZoneTablesFileName, folder + QStringLiteral("/x.tab"));
    // Layers are listed kind by kind, line table before zone table, which differs from the sorted
    // order of the files above.
    EXPECT_EQ(CadastreParams.ZoneLayerList, QStringLiteral("ЛЕП_свыше1квт,зона_ЛЕП_свыше1квт,газ,зона_газ"));
    EXPECT_EQ(form.MapWindows().size(), 1);
}

TEST_F(CadastreToolsWindowTest, TheDialogRefusesAMissingFileOrFolderAndAsksAboutLineTables)
{
    const QString folder = Folder(QStringLiteral("zones"));
    TFormCadNewOgranichenie d;
    TZoneTablesChoice choice;
    choice.FileName = QStringLiteral("ограничения.tab");
    choice.Projection = DefaultProjection;
    d.SetChoice(choice);
    // show() is used instead of a modal call, so each click returns here and the dialog's state
    // can be checked between steps.
    d.show();
    const struct {
        QString File;
        QString Balloon;
    } refused[] = {
        {QString(), QStringLiteral("Не выбран файл для сохранения слоев.")},
        {QStringLiteral("ограничения.tab"), QStringLiteral("Не указан путь к слоям ограничений.")}};
    for (const auto& r : refused) {
        SCOPED_TRACE(r.File.toStdString());
        Messages.Clear();
        d.EditFileTAB->setText(r.File);
        d.BOk->click();
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(Texts(MessageKind::Balloon), QStringList{r.Balloon});
        EXPECT_EQ(Messages.OfKind(MessageKind::Balloon).value(0).Balloon.Control, d.EditFileTAB);
    }
    // Only zone tables in the folder: no question.
    mainmaptest::MakeSquareTable(folder + QStringLiteral("/зона_газ.tab"), 0, 0, 10, 0xFF);
    Messages.Clear();
    d.EditFileTAB->setText(folder + QStringLiteral("/a.tab"));
    d.BOk->click();
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(d.result(), int(mrYes));
    EXPECT_TRUE(Messages.Shown.isEmpty());
    // A line table of a kind not ticked: the question; Cancel keeps the dialog open.
    mainmaptest::MakeSquareTable(folder + QStringLiteral("/ВОДА.tab"), 0, 0, 10, 0xFF);
    // Leaves kind 0, "ЛЭП (менее 1квт)", as the one ticked, so the question cannot come from a
    // table about to be written: the water table alone causes it.
    for (int k = 0; k < OgranichenieKindCount; ++k)
        d.CheckBoxTab[size_t(k)]->setChecked(k == 0);
    d.show();
    Messages.Answer(platform::MessageButton::Cancel);
    d.BOk->click();
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(
        Texts(MessageKind::Question),
        QStringList{QStringLiteral("В указанной папке уже есть слои ограничений. Вы хотите их заменить?")});
    // The dialog is still open, so the same click asks again; this time the consent lets it close
    // with mrYes.
    Messages.Answer(platform::MessageButton::Yes);
    d.BOk->click();
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(d.result(), int(mrYes));
}

// The dialog asks about line tables, so a folder holding a zone table alone passes it silently.
// The creation step then has to ask by itself, and a Cancel there must stop the whole creation,
// not just that table.
TEST_F(CadastreToolsWindowTest, AnExistingZoneTableTheDialogDidNotAskAboutIsAskedAndKeptOnCancel)
{
    const QString folder = Folder(QStringLiteral("zones"));
    const QString zone = folder + QStringLiteral("/зона_газ.tab");
    mainmaptest::MakeSquareTable(zone, 0, 0, 10, 0xFF);
    const auto before = FolderBytes(folder);
    TFormMain form;
    AnswerZones(Dialogs, folder + QStringLiteral("/x.tab"), {1, 6}, nullptr);
    Messages.Answer(platform::MessageButton::Cancel);
    form.Action(QStringLiteral("ACT_OGR_CREATE"))->trigger();
    EXPECT_EQ(Dialogs.Pending(), 0);
    const auto questions = Messages.OfKind(MessageKind::Question);
    // Of the four tables to be written one exists, hence one question.
    ASSERT_EQ(questions.size(), 1);
    EXPECT_EQ(questions[0].Text,
              QStringLiteral("Файл: \"") + zone + QStringLiteral("\" существует. Перезаписать?"));
    EXPECT_EQ(questions[0].Buttons, platform::MessageButton::Yes | platform::MessageButton::Cancel);
    EXPECT_EQ(FolderBytes(folder), before);
    EXPECT_TRUE(form.MapWindows().isEmpty());

    // Yes replaces it with an empty zone table among the four.
    Messages.Clear();
    AnswerZones(Dialogs, folder + QStringLiteral("/x.tab"), {1, 6}, nullptr);
    Messages.Answer(platform::MessageButton::Yes);
    form.Action(QStringLiteral("ACT_OGR_CREATE"))->trigger();
    EXPECT_EQ(Texts(MessageKind::Question).size(), 1);
    EXPECT_TRUE(Texts(MessageKind::Error).isEmpty());
    EXPECT_EQ(FilesIn(folder), TableFiles({"ЛЕП_свыше1квт", "газ", "зона_ЛЕП_свыше1квт", "зона_газ"}));
    // The old table held a square, so zone columns with no rows show that it was replaced and not
    // extended.
    EXPECT_EQ(TabHeaderFields(zone), ZoneFields);
    EXPECT_TRUE(ReadWithGdal(zone).Rows.isEmpty());
}

TEST_F(CadastreToolsWindowTest, AFailureAtTheThirdTableLeavesTheFolderAsItWas)
{
    const QString folder = Folder(QStringLiteral("zones"));
    // An old gas table with a row: the dialog asks about it and the user agrees.
    mainmaptest::MakeSquareTable(folder + QStringLiteral("/газ.tab"), 0, 0, 10, 0xFF);
    const auto before = FolderBytes(folder);
    TFormMain form;
    AnswerZones(Dialogs, folder + QStringLiteral("/x.tab"), {1, 6}, nullptr);
    Messages.Answer(platform::MessageButton::Yes);
    // The hook gets the table's index counted from 0. Indexes 0 and 1 pass, so when it throws at 2
    // there is earlier work to undo.
    ZoneTableStagedHook = [](int Index) {
        if (Index == 2)
            throw std::runtime_error("диск заполнен");
    };
    form.Action(QStringLiteral("ACT_OGR_CREATE"))->trigger();
    EXPECT_EQ(Dialogs.Pending(), 0);
    // A single question: consent given in the dialog covers the gas table, so the creation step
    // does not ask about it again.
    EXPECT_EQ(
        Texts(MessageKind::Question),
        QStringList{QStringLiteral("В указанной папке уже есть слои ограничений. Вы хотите их заменить?")});
    EXPECT_EQ(
        Texts(MessageKind::Error),
        QStringList{QStringLiteral("Операция: Создание таблиц зон ограничений\rОшибка: диск заполнен")});
    EXPECT_EQ(FolderBytes(folder), before);
    EXPECT_EQ(ReadWithGdal(folder + QStringLiteral("/газ.tab")).Rows.size(), 1);
    EXPECT_TRUE(form.MapWindows().isEmpty());
}

// One action covers both states of the base: while the file is missing it asks and creates, and
// once it exists it just opens it.
TEST_F(CadastreToolsWindowTest, TheRequestsBaseIsMadeOnceAskedAndOpenedAfterwards)
{
    const QString base = GlobalVar.Settings.AppDir + QStringLiteral("/Grado/заяви.tab");
    ASSERT_FALSE(QFileInfo::exists(GlobalVar.Settings.AppDir + QStringLiteral("/Grado")));
    TFormMain form;
    // Cancel makes nothing.
    form.Action(QStringLiteral("ACT_GRAD_BAZA_PISMA"))->trigger();
    // No answer has been queued for this trigger, and the unanswered question counts as Cancel.
    EXPECT_EQ(Texts(MessageKind::Question),
              QStringList{QStringLiteral("Файл базы обращений не найден. Хотите создать его сейчас?")});
    EXPECT_EQ(Messages.OfKind(MessageKind::Question).value(0).Buttons,
              platform::MessageButton::Yes | platform::MessageButton::Cancel);
    EXPECT_FALSE(QFileInfo::exists(GlobalVar.Settings.AppDir + QStringLiteral("/Grado")));
    EXPECT_TRUE(form.MapWindows().isEmpty());

    // Yes: the folder, the seven character fields in the default projection, opened.
    Messages.Clear();
    Messages.Answer(platform::MessageButton::Yes);
    form.Action(QStringLiteral("ACT_GRAD_BAZA_PISMA"))->trigger();
    EXPECT_TRUE(Texts(MessageKind::Error).isEmpty()) << Texts(MessageKind::Error).value(0).toStdString();
    EXPECT_EQ(TabHeaderFields(base).size(), 7);
    const GdalTable t = ReadWithGdal(base);
    ASSERT_TRUE(t.Opened);
    EXPECT_EQ(t.FieldNames,
              QStringList({"obj_id", "землевласник", "адреса", "цильове", "кадномер", "площа", "заява"}));
    EXPECT_EQ(t.FieldTypes, QList<OGRFieldType>(7, OFTString));
    // Widths follow the order of the names above, so 19 belongs to "кадномер".
    EXPECT_EQ(t.FieldWidths, QList<int>({32, 200, 100, 100, 19, 32, 32}));
    // The header names the Cyrillic fields in CP1251 ("землевласник").
    QFile header(base);
    ASSERT_TRUE(header.open(QIODevice::ReadOnly));
    // Raw bytes are searched, since decoded text would no longer show the stored encoding. The
    // name has 12 letters and the pattern 12 bytes, where UTF-8 would take 24.
    EXPECT_TRUE(header.readAll().contains(QByteArray("\xE7\xE5\xEC\xEB\xE5\xE2\xEB\xE0\xF1\xED\xE8\xEA")));
    // Empty tables of one system have the same ".map": that of an empty catalogue in the default
    // projection.
    const QString other = Folder(QStringLiteral("other"));
    // The comparison table has to use the same DefaultProjection, because a ".map" file stores the
    // coordinate system in its header.
    ASSERT_TRUE(CreateCatalogueTables(nullptr, other, DefaultProjection));
    QFile baseMap(GlobalVar.Settings.AppDir + QStringLiteral("/Grado/заяви.map"));
    QFile otherMap(other + QStringLiteral("/cadastre.map"));
    ASSERT_TRUE(baseMap.open(QIODevice::ReadOnly) && otherMap.open(QIODevice::ReadOnly));
    EXPECT_EQ(baseMap.readAll(), otherMap.readAll());
    ASSERT_EQ(form.MapWindows().size(), 1);
    TFormMainMap* map = ActiveMap(form);
    ASSERT_NE(map, nullptr);
    EXPECT_NE(map->FindRecord(QStringLiteral("заяви")), nullptr);

    // Present: opened without a question.
    Messages.Clear();
    form.Action(QStringLiteral("ACT_GRAD_BAZA_PISMA"))->trigger();
    EXPECT_TRUE(Messages.Shown.isEmpty());
}

TEST_F(CadastreToolsWindowTest, ARequestsBaseThatCannotBeMadeIsReported)
{
    // "Grado" is a file: the folder cannot be made.
    QFile blocker(GlobalVar.Settings.AppDir + QStringLiteral("/Grado"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.write("x");
    blocker.close();
    TFormMain form;
    Messages.Answer(platform::MessageButton::Yes);
    form.Action(QStringLiteral("ACT_GRAD_BAZA_PISMA"))->trigger();
    const QStringList errors = Texts(MessageKind::Error);
    ASSERT_EQ(errors.size(), 1);
    // The reason after the prefix may vary with the system, so the prefix is compared exactly and
    // the length check just requires that some reason follows it.
    EXPECT_TRUE(errors[0].startsWith(QStringLiteral("Операция: Создание таблицы. Ошибка: ")))
        << errors[0].toStdString();
    EXPECT_GT(errors[0].size(), QStringLiteral("Операция: Создание таблицы. Ошибка: ").size());
    EXPECT_TRUE(form.MapWindows().isEmpty());
}
