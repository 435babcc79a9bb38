// "Добавить произвольный слой" in the main window with real map windows: empty drawing tables
// named after their file, saved like any table, never made over an existing table unasked.
#include "CatalogueTestSupport.h"
#include "app/MainMapTestUtil.h"
#include "app/mapwindow/TFormMainMap.h"
#include "core/tables/TableFiles.h"
#include "engine/Layer.h"

#include <QFileDialog>

using namespace cadastretest;

namespace {

class BlankLayerTest : public CatalogueWindowTest {
protected:
    // A main window with a map window showing a plain table and a catalogue (the action is
    // offered with a catalogue only).
    void OpenMap(TFormMain& Form)
    {
        const QString shared = Folder(QStringLiteral("shared"));
        mainmaptest::MakeSquareTable(shared + QStringLiteral("/plots.tab"), 0, 0, 100, 0x0000FF);
        ASSERT_TRUE(CreateCatalogueTables(nullptr, shared, DefaultProjection));
        Form.OpenFiles({shared + QStringLiteral("/plots.tab"), shared + QStringLiteral("/cadastre.tab")},
                       nullptr, 1, false);
        Map = dynamic_cast<TFormMainMap*>(Form.ActiveMapWindow());
        ASSERT_NE(Map, nullptr);
        ASSERT_TRUE(Map->FindRecord(QStringLiteral("cadastre")));
        Form.UpdateActionStates();
        ASSERT_TRUE(Form.Action(QStringLiteral("ACT_CAD_ADDLAYER"))->isEnabled());
    }
    // Triggers the action; the save dialog gets File (after its start name was checked).
    void AddLayer(TFormMain& Form, const QString& File)
    {
        Dialogs.Then([File](QDialog& d) {
            auto& dialog = static_cast<QFileDialog&>(d);
            EXPECT_EQ(dialog.acceptMode(), QFileDialog::AcceptSave);
            auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            ASSERT_NE(name, nullptr);
            EXPECT_EQ(name->text(), QStringLiteral("Подписи"));
            name->setText(File);
            static_cast<QDialog&>(dialog).accept();
        });
        Form.Action(QStringLiteral("ACT_CAD_ADDLAYER"))->trigger();
        EXPECT_EQ(Dialogs.Pending(), 0);
    }
    int LayerCount() const { return Map->FLayers.size(); }

    testsupport::DialogScripts Dialogs;
    TFormMainMap* Map = nullptr;
};

} // namespace

TEST_F(BlankLayerTest, TwoTablesOfOneTitleBecomeTwoEditableLayersSavedLikeAnyTable)
{
    TFormMain form;
    OpenMap(form);
    const QString first = Folder(QStringLiteral("a")) + QStringLiteral("/Подписи.tab");
    const QString second = Folder(QStringLiteral("b")) + QStringLiteral("/Подписи.tab");
    AddLayer(form, first);
    AddLayer(form, second);
    EXPECT_TRUE(Messages.Shown.isEmpty()) << Messages.Shown.value(0).Text.toStdString();

    TMapXLayer* a = Map->FindRecord(QStringLiteral("подписи"));
    TMapXLayer* b = Map->FindRecord(QStringLiteral("подписи_2"));
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->FileName, first);
    EXPECT_EQ(b->FileName, second);
    EXPECT_FALSE(a->WorkFile.isEmpty());
    EXPECT_FALSE(a->ReadOnly);
    EXPECT_TRUE(a->Layer->Selectable());
    // Both files went into the recent list, the newest first.
    EXPECT_EQ(form.Recent().Items().value(0), second);
    EXPECT_EQ(form.Recent().Items().value(1), first);
    for (const QString& file : {first, second}) {
        SCOPED_TRACE(file.toStdString());
        const GdalTable t = ReadWithGdal(file);
        ASSERT_TRUE(t.Opened);
        EXPECT_EQ(t.FieldNames, QStringList{QStringLiteral("nnn")});
        EXPECT_EQ(t.FieldTypes.value(0), OFTString);
        EXPECT_EQ(t.FieldWidths.value(0), 32);
        EXPECT_TRUE(t.Rows.isEmpty());
    }

    // Drawn into the layer and saved with the table save: the object reaches the shared file.
    Map->BeginUpdate();
    a->Layer->AddFeature(mainmaptest::Square(Map->Map(), 20, 20, 10, 0x00FF00));
    Map->EndUpdate();
    EXPECT_TRUE(a->Modified);
    Map->SaveTables(a);
    EXPECT_EQ(ReadWithGdal(first).Rows.size(), 1);
    EXPECT_TRUE(ReadWithGdal(second).Rows.isEmpty());
}

TEST_F(BlankLayerTest, AFolderThatCannotBeWrittenAddsNoLayer)
{
    TFormMain form;
    OpenMap(form);
    const int before = LayerCount();
    // A folder path running through a plain file cannot hold a table, whoever runs the program.
    const QString blocker = Scratch.file(QStringLiteral("plain-file"));
    ASSERT_TRUE(testsupport::writeBytes(blocker, "x"));
    AddLayer(form, blocker + QStringLiteral("/Подписи.tab"));
    const auto errors = Messages.OfKind(platform::MessageKind::Error);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors.first().Text.startsWith(QStringLiteral("Операция: Создание таблицы\rОшибка: ")))
        << errors.first().Text.toStdString();
    EXPECT_GT(errors.first().Text.size(), QStringLiteral("Операция: Создание таблицы\rОшибка: ").size());
    EXPECT_EQ(LayerCount(), before);
    EXPECT_FALSE(Map->FindRecord(QStringLiteral("подписи")));
    EXPECT_TRUE(form.Recent().Items().isEmpty() ||
                !form.Recent().Items().first().endsWith(QStringLiteral("Подписи.tab")));
}

TEST_F(BlankLayerTest, AnExistingTableIsReplacedOnlyAfterTheQuestion)
{
    TFormMain form;
    OpenMap(form);
    const QString file = Folder(QStringLiteral("c")) + QStringLiteral("/Подписи.tab");
    mainmaptest::MakeSquareTable(file, 0, 0, 10, 0xFF);
    const QMap<QString, QByteArray> old = FolderBytes(QFileInfo(file).path());
    const int before = LayerCount();

    // Cancelled: the table stays as it was and no layer comes.
    Messages.Answer(platform::MessageButton::Cancel);
    AddLayer(form, file);
    ASSERT_EQ(Messages.OfKind(platform::MessageKind::Question).size(), 1);
    EXPECT_EQ(Messages.OfKind(platform::MessageKind::Question).first().Text,
              QStringLiteral("Файл: \"%1\" существует. Перезаписать?").arg(file));
    EXPECT_EQ(FolderBytes(QFileInfo(file).path()), old);
    EXPECT_EQ(LayerCount(), before);

    // Called without the confirmation, the routine refuses.
    Messages.Clear();
    EXPECT_FALSE(Map->CreateBlankLayer(file, 32, 1));
    ASSERT_EQ(Messages.OfKind(platform::MessageKind::Error).size(), 1);
    EXPECT_EQ(Messages.OfKind(platform::MessageKind::Error).first().Text,
              QStringLiteral("Операция: Создание таблицы\rОшибка: Файл существует: \"%1\"").arg(file));
    EXPECT_EQ(FolderBytes(QFileInfo(file).path()), old);
    EXPECT_EQ(LayerCount(), before);

    // Confirmed: an empty table in its place, shown as a layer.
    Messages.Clear();
    Messages.Answer(platform::MessageButton::Yes);
    AddLayer(form, file);
    EXPECT_TRUE(Messages.OfKind(platform::MessageKind::Error).isEmpty());
    EXPECT_TRUE(Map->FindRecord(QStringLiteral("подписи")));
    const GdalTable t = ReadWithGdal(file);
    EXPECT_TRUE(t.Rows.isEmpty());
    EXPECT_EQ(t.FieldNames, QStringList{QStringLiteral("nnn")});
}
