// "Экспорт координат в IN4" from the real main window: the selected plot written through the dialog
// "Экспорт IN4" and its bytes read back, the dialog's start values, checks and folder browser, the
// run's memory of the choices, the multi-segment refusal and the files opened in the text editor.
#include "In4TestSupport.h"

#include "app/mainwindow/TFormMain.h"
#include "app/mapwindow/ObjectProcessHooks.h"
#include "app/mapwindow/TFormMainMap.h"
#include "cadastre/CadastreSettings.h"
#include "common/ValueScope.h"
#include "core/base/GlobalVar.h"
#include "core/base/IniFiles.h"
#include "core/settings/MapGlobal.h"
#include "documents/TableToolCommandsSupport.h"
#include "exchange/InstallExchange.h"
#include "exchange/in4/In4ExportOptions.h"
#include "exchange/in4/TFormCadExportIN4.h"

#include <QComboBox>
#include <QHeaderView>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QTableView>

using namespace in4test;

namespace {

// The tests drive the export through a real main window. OpenPlots() builds the table and the
// window, Select() picks regions, AnswerExport() queues what to do in the dialog, and Trigger()
// then runs the command, during which the queued answer is played. The answer must therefore be
// queued before the command is triggered. The settings, the clock and the remembered choices are
// shared by the whole program, so the fixture sets them to known values and resets the choices
// after each test.
class In4ExportCommand : public TableToolCommands {
protected:
    void SetUp() override
    {
        TableToolCommands::SetUp();
        InstallExchange();
        CadastreSettings.ExportOrganizacia = QStringLiteral("Орг");
        CadastreSettings.ExportPrecision = QStringLiteral("00");
        // The start table of the program (every source empty).
        CadastreParams.In4ExportFieldHeaders = Descriptors({});
        // The dialog refuses a folder that does not exist, so the output folder has to be there
        // before any export.
        QDir().mkpath(Out);
    }
    void TearDown() override
    {
        // The choices outlive the window and even the fixture. Left alone, the next test would
        // find this one's folder in the dialog instead of an empty field.
        ResetIn4ExportOptions();
        TableToolCommands::TearDown();
    }

    // A plots table (field "name") with these regions, open in the one map window of a new main
    // window; the regions' layer is Map's "plots".
    std::unique_ptr<TFormMain> OpenPlots(const QList<engine::Feature>& Regions)
    {
        engine::Fields fields;
        fields.AddStringField(QStringLiteral("name"), 50);
        QList<QList<QVariant>> values;
        for (int i = 0; i < Regions.size(); ++i)
            values << QList<QVariant>{QStringLiteral("ділянка %1").arg(i + 1)};
        // The file's name gives the layer its name, and the tests look the layer up as "plots".
        return Open({Objects(QStringLiteral("plots.tab"), fields, Regions, values)});
    }
    // The square of the whole-file scenario, its corners in that order.
    engine::Feature Square()
    {
        // The first corner is repeated at the end to close the ring. The sides are 100 long. The
        // order counts, because the written file is compared byte for byte.
        engine::Points p;
        for (const auto& [x, y] :
             {std::pair{1000, 5000}, {1000, 5100}, {1100, 5100}, {1100, 5000}, {1000, 5000}})
            p.AddXY(x, y);
        return Factory.FeatureFactory().CreateRegion(p);
    }
    void Select(const QList<int>& Keys)
    {
        // Feature keys start at 1 and follow the order of the regions given to OpenPlots(), so {2}
        // picks the second one.
        engine::Layer& layer = LayerOf(QStringLiteral("plots"));
        engine::Features fs;
        for (int key : Keys)
            fs.Add(layer.GetFeatureByID(key));
        layer.Selection().Replace(fs);
    }
    // The next export dialog: Edit changes it, then "Сохранить" must close it.
    void AnswerExport(std::function<void(TFormCadExportIN4&)> Edit)
    {
        // The answer runs later, inside the command, when AnswerExport() has already returned.
        // Edit is therefore captured by copy. What the tests capture by reference lives on, since
        // they trigger the command in the same scope.
        Dialogs.Then([this, Edit](QDialog& D) {
            auto* d = dynamic_cast<TFormCadExportIN4*>(&D);
            ASSERT_NE(d, nullptr) << D.objectName().toStdString();
            Edit(*d);
            d->BOk->click();
            // A refused check leaves the dialog open. Without the reject() the command would wait
            // in it for ever, and the test would hang instead of failing with the message shown.
            if (d->isVisible()) {
                ADD_FAILURE() << "the export dialog stayed open: " << d->EditFilePath->text().toStdString()
                              << " " << Messages.Shown.value(0).Text.toStdString();
                d->reject();
            }
        });
    }
    static void SetSources(TFormCadExportIN4& D, const QStringList& Sources)
    {
        // Sources go by row number; rows past the end of the list keep what they have.
        for (int i = 0; i < Sources.size(); ++i)
            D.SetSource(i, Sources[i]);
    }

    QString Out = Scratch.file(QStringLiteral("out"));
    // The scope starts with the setting's own present value, so nothing changes here. The value is
    // noted while the fixture is being built, before SetUp() overwrites it.
    ValueScope<QString> Organisation{CadastreSettings.ExportOrganizacia, CadastreSettings.ExportOrganizacia};
    ValueScope<QString> Precision{CadastreSettings.ExportPrecision, CadastreSettings.ExportPrecision};
    // The file's first line carries the date, so a fixed day is needed for a comparison of whole
    // files.
    TIn4ExportClockScope Clock{[] { return QDate(2024, 2, 1); }};
};

} // namespace

TEST_F(In4ExportCommand, WritesTheSelectedPlotAndRemembersTheChoices)
{
    // The first region is there to be left out: only the square, key 2, is selected, and only its
    // file may appear.
    auto form = OpenPlots({Rect(0, 0, 10, 10), Square()});
    Select({2});
    AnswerExport([&](TFormCadExportIN4& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Экспорт IN4"));
        // The start values of the run.
        EXPECT_EQ(d.EditFilePath->text(), QString());
        EXPECT_EQ(d.EditFilePath->maxLength(), 100);
        EXPECT_TRUE(d.RadioButton2->isChecked());
        EXPECT_FALSE(d.RadioButton1->isEnabled());
        EXPECT_FALSE(d.RadioButton1->isVisible());
        EXPECT_FALSE(d.CheckBoxOpenFileInNotepad->isChecked());
        EXPECT_EQ(d.ComboBoxFileNameAs->currentText(), QStringLiteral("Кадастровый номер"));
        // The grid: the start descriptors, their sources empty, the layer's fields offered.
        QAbstractItemModel* model = d.GridDescriptors->model();
        // Rows are addressed by number from here on: 4 is the owner's row, NM, and 5 holds the
        // address.
        ASSERT_EQ(model->rowCount(), 7);
        EXPECT_EQ(model->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Field"));
        EXPECT_EQ(model->index(0, 0).data().toString(), QStringLiteral("DS"));
        EXPECT_EQ(model->index(6, 1).data().toString(), QStringLiteral("Целевое испол."));
        EXPECT_EQ(model->index(4, 2).data().toString(), QString());
        EXPECT_EQ(d.GridDescriptors->columnWidth(0), 30);
        EXPECT_EQ(d.GridDescriptors->columnWidth(1), 105);
        EXPECT_EQ(d.GridDescriptors->columnWidth(2), 150);
        EXPECT_EQ(d.GridDescriptors->verticalHeader()->defaultSectionSize(), 20);
        // Only the source column may be edited; the key and its caption are fixed.
        EXPECT_FALSE(model->flags(model->index(0, 0)) & Qt::ItemIsEditable);
        EXPECT_TRUE(model->flags(model->index(0, 2)) & Qt::ItemIsEditable);
        // Making a source cell current is what brings up the combo box looked for next, so the
        // order of these two steps matters.
        d.GridDescriptors->setCurrentIndex(model->index(4, 2));
        auto* combo = d.GridDescriptors->findChild<QComboBox*>(QStringLiteral("ComboBoxField"));
        ASSERT_NE(combo, nullptr);
        EXPECT_TRUE(combo->isEditable());
        EXPECT_EQ(combo->itemText(0), QStringLiteral("name"));
        // The folder is given with a slash at the end. The second run below expects it back
        // without one, so the remembered value is the tidied path.
        d.EditFilePath->setText(Out + QStringLiteral("/"));
        SetSources(d, PlotSources);
    });
    Trigger(*form, "ACT_CAD_EXPORT_IN4");
    // An answer left in the queue would mean that the dialog never came up and that none of the
    // checks inside it ran.
    EXPECT_EQ(Dialogs.Pending(), 0);
    EXPECT_EQ(Texts(platform::MessageKind::Information), QStringList{QStringLiteral("Завершено.")});
    const QString path = QDir(Out).filePath(QStringLiteral("3220880000010020015.in4"));
    // The decoded texts are compared first because a difference in them can be read in the log;
    // the bytes below settle the matter.
    EXPECT_EQ(engine::Cp1251Decode(testsupport::readBytes(path)),
              engine::Cp1251Decode(In4Text(ExportedPlotLines())));
    EXPECT_EQ(testsupport::readBytes(path), In4Text(ExportedPlotLines()));

    // The next run starts from this one's choices and never replaces the file.
    Messages.Clear();
    AnswerExport([&](TFormCadExportIN4& d) {
        EXPECT_EQ(d.EditFilePath->text(), Out);
        EXPECT_EQ(d.GridDescriptors->model()->index(5, 2).data().toString(), QStringLiteral("вул. Садова 1"));
        // The owner's source becomes a field of the table, so its value now comes from the record:
        // "ділянка 2" for key 2.
        d.SetSource(4, QStringLiteral("name"));
        // Entry 1 names the file after the owner, as the check of the remembered options below
        // confirms.
        d.ComboBoxFileNameAs->setCurrentIndex(1);
    });
    Trigger(*form, "ACT_CAD_EXPORT_IN4");
    EXPECT_EQ(Texts(platform::MessageKind::Information), QStringList{QStringLiteral("Завершено.")});
    // The first file must still be there beside the new one.
    EXPECT_EQ(QDir(Out).entryList(QDir::Files), QStringList({"3220880000010020015.in4", "ділянка 2.in4"}));
    EXPECT_EQ(In4ExportOptions().FileNameAs, TIn4FileNameSource::Owner);
    // A descriptor is one string of key, caption and source joined by asterisks, and the source
    // typed in the dialog is stored back into the shared table.
    EXPECT_TRUE(CadastreParams.In4ExportFieldHeaders.contains(QStringLiteral("NM*Собственник*name")));
    // The owner's field gave NM.
    EXPECT_TRUE(engine::Cp1251Decode(testsupport::readBytes(QDir(Out).filePath("ділянка 2.in4")))
                    .contains(QStringLiteral("\r\nNM=\"ділянка 2\",\r\n")));
}

TEST_F(In4ExportCommand, TheDialogWantsAnExistingFolderAndBrowsesForOne)
{
    auto form = OpenPlots({Square()});
    Select({1});
    const QString chosen = Scratch.file(QStringLiteral("chosen"));
    QDir().mkpath(chosen);
    // Two answers are queued, one for each dialog, in the order in which they open. The folder
    // browser comes up inside the click on BFilePath, so the second answer runs while this one is
    // still waiting in that click.
    Dialogs.Then([&](QDialog& D) {
        auto* d = dynamic_cast<TFormCadExportIN4*>(&D);
        ASSERT_NE(d, nullptr);
        for (const auto& [folder, text] :
             {std::pair{QString(), "Путь не указан."},
              std::pair{Scratch.file(QStringLiteral("нема")), "Путь не существует."}}) {
            // The list is emptied in each round, so that the single message counted below belongs
            // to this folder.
            Messages.Clear();
            d->EditFilePath->setText(folder);
            d->BOk->click();
            EXPECT_TRUE(d->isVisible());
            ASSERT_EQ(Messages.Shown.size(), 1);
            EXPECT_EQ(Messages.Shown[0].Kind, platform::MessageKind::Balloon);
            EXPECT_EQ(Messages.Shown[0].Caption, QStringLiteral("Предупреждение"));
            EXPECT_EQ(Messages.Shown[0].Text, QString::fromUtf8(text));
        }
        Messages.Clear();
        d->BFilePath->click();
        // File infos are compared rather than strings, so another spelling of the same path does
        // not fail the test.
        EXPECT_EQ(QFileInfo(d->EditFilePath->text()), QFileInfo(chosen));
        d->BCancel->click();
    });
    Dialogs.Then([&](QDialog& D) {
        auto* f = qobject_cast<QFileDialog*>(&D);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->windowTitle(), QStringLiteral("Выберите директорию"));
        EXPECT_EQ(f->fileMode(), QFileDialog::Directory);
        f->setDirectory(Scratch.file(QString()));
        // This is the name field inside Qt's own file dialog, found by its object name.
        f->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(QStringLiteral("chosen"));
        // The call goes through QDialog because done() is protected in QFileDialog.
        D.done(QDialog::Accepted);
    });
    Trigger(*form, "ACT_CAD_EXPORT_IN4");
    EXPECT_EQ(Dialogs.Pending(), 0);
    // Cancelled: nothing written, nothing said, nothing remembered.
    EXPECT_TRUE(Messages.Shown.isEmpty()) << Messages.Shown.value(0).Text.toStdString();
    EXPECT_TRUE(QDir(chosen).entryList(QDir::Files).isEmpty());
    // The path was changed in the dialog before the cancel, so an empty folder here shows that
    // only a confirmed dialog is remembered.
    EXPECT_EQ(In4ExportOptions().Folder, QString());
}

TEST_F(In4ExportCommand, AnObjectOfSeveralPartsIsRefusedAndMadeTheOnlySelection)
{
    engine::Parts parts;
    parts.Add(testsupport::SquareCorners(2000, 5000, 100));
    // The small square, 2040 to 2060 by 5040 to 5060, lies wholly inside the large one, 2000 to
    // 2100 by 5000 to 5100, so the region has a hole.
    parts.Add(testsupport::SquareCorners(2040, 5040, 20));
    const engine::Feature holed = Factory.FeatureFactory().CreateRegion(parts);
    auto form = OpenPlots({Square(), holed});
    Select({1, 2});
    Trigger(*form, "ACT_CAD_EXPORT_IN4");
    // The refusal comes before the dialog is opened, and one such object stops the export of the
    // simple plot selected with it.
    EXPECT_TRUE(Dialogs.Shown.isEmpty());
    EXPECT_EQ(Texts(platform::MessageKind::Warning),
              QStringList{QStringLiteral("Формат обменного файла не позволяет описать мультисегментный "
                                         "объект.\rЕсли есть внутри вкрапление, для вырезки его используйте "
                                         "инструмент \"Вырезать с выносом на узел\"")});
    EXPECT_EQ(SelectedKeys(LayerOf(QStringLiteral("plots"))), QList<int>{2});
    // The view must take in the refused object: 2050, 5050 is the centre of both of its squares.
    EXPECT_TRUE(Map->Map().Bounds().Contains(engine::Point(2050, 5050)));
    EXPECT_TRUE(QDir(Out).entryList(QDir::Files).isEmpty());

    // Without a selection the command asks for one.
    Messages.Clear();
    LayerOf(QStringLiteral("plots")).Selection().ClearSelection();
    // The selection was cleared in the layer directly, so the window has to be told to take note
    // of it.
    Map->UpdateSelectionInfo(true);
    MapWindowHooks().ExportPlotToIn4(*Map);
    EXPECT_EQ(Texts(platform::MessageKind::Warning), QStringList{QStringLiteral("Выделите участок.")});
    EXPECT_TRUE(Dialogs.Shown.isEmpty());
}

TEST_F(In4ExportCommand, TheFilesOpenInTheEditorWithTheirPathAsTheOneArgument)
{
    const QString script = Scratch.file(QStringLiteral("editor.sh"));
    const QString record = Scratch.file(QStringLiteral("args.txt"));
    testsupport::writeBytes(script,
                            QStringLiteral("#!/bin/sh\n"
                                           "printf '%s\\n' \"$#\" > '%1.part'\n"
                                           "for a in \"$@\"; do printf '%s\\n' \"$a\" >> '%1.part'; done\n"
                                           "mv '%1.part' '%1'\n")
                                .arg(record)
                                .toUtf8());
    // The script is started as a program, which needs the execute right.
    QFile::setPermissions(script, QFile::permissions(script) | QFileDevice::ExeOwner);
    const QString ini = GlobalVar.Settings.IniFile;
    const QString before =
        IniReadString(ini, QStringLiteral("INTERFACE"), QStringLiteral("TextEditor"), QString());
    IniWriteString(ini, QStringLiteral("INTERFACE"), QStringLiteral("TextEditor"), script);
    // Quotes, a semicolon and blanks in the folder's name would split or end the argument if the
    // command line went through a shell or were cut at blanks.
    const QString folder = Scratch.file(QStringLiteral("a \"b\"; c"));
    QDir().mkpath(folder);

    auto form = OpenPlots({Square()});
    Select({1});
    AnswerExport([&](TFormCadExportIN4& d) {
        d.EditFilePath->setText(folder);
        d.CheckBoxOpenFileInNotepad->setChecked(true);
        SetSources(d, PlotSources);
    });
    Trigger(*form, "ACT_CAD_EXPORT_IN4");
    // The editor is a process of its own, and the command does not promise that it has finished on
    // return.
    const bool recorded = testsupport::WaitUntil([&] { return QFile::exists(record); });
    // The setting goes back before the assertion, which would leave the test at once and keep the
    // script as the editor.
    IniWriteString(ini, QStringLiteral("INTERFACE"), QStringLiteral("TextEditor"), before);
    ASSERT_TRUE(recorded);
    const QStringList lines =
        QString::fromUtf8(testsupport::readBytes(record)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    EXPECT_EQ(lines, (QStringList{QStringLiteral("1"), folder + QStringLiteral("/3220880000010020015.in4")}));
    EXPECT_EQ(Texts(platform::MessageKind::Information), QStringList{QStringLiteral("Завершено.")});
}
