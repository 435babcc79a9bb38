// The information window as a user works with it: a real main window and map window on a MapInfo
// table, the object picked as the object-information command picks it, values typed and clicked
// with Qt events, saved into the table and read back through GDAL.
#include "app/MainMapDrawUtil.h"
#include "app/RealMapWindowsTest.h"
#include "app/mainwindow/TFormToolWnd.h"
#include "app/mapwindow/TFormMainMap.h"
#include "common/EngineTables.h"
#include "core/tables/TableFiles.h"
#include "engine/Dataset.h"
#include "engine/Field.h"
#include "engine/Layer.h"
#include "engine/support/GdalDrivers.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QDate>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <gdal_priv.h>
#include <ogrsf_frmts.h>

namespace {

using drawtest::WaitUntil;

// The order here fixes the numbers the tests use: the window names its editors from 1, so NAME is
// EField1 and FLAG is EField5. Inserting a field in the middle shifts these indexes and the value
// list in ParcelTable. The width of 10 and the two decimals of AREA are also relied on, in the cut
// name and in "12.50".
engine::Fields ParcelFields()
{
    engine::Fields fields;
    fields.AddStringField(QStringLiteral("NAME"), 10);
    fields.AddSmallIntField(QStringLiteral("N"));
    fields.AddNumericField(QStringLiteral("AREA"), 10, 2);
    fields.AddDateField(QStringLiteral("D"));
    fields.AddLogicalField(QStringLiteral("FLAG"));
    return fields;
}

// A table "parcels" of one region with the values Поле, 5, 1.25, 01.02.2020, false.
QString ParcelTable(const QString& Path)
{
    engine::Map m;
    engine::Features fs;
    // The square runs from 0 to 100 on both axes, so a click at (50, 50) lands inside it. Tests
    // that pick with the information tool depend on this.
    fs.Add(m.FeatureFactory().CreateRegion(testsupport::SquareCorners(0, 0, 100)));
    // Values are matched to the fields by position, so this row must keep the order of
    // ParcelFields.
    testsupport::WriteTable(Path, ParcelFields(), fs,
                            {{QStringLiteral("Поле"), 5, 1.25, QDate(2020, 2, 1), false}});
    return Path;
}

// Types into an edit as the keyboard does: everything selected and replaced.
void TypeInto(QLineEdit* Edit, const QString& Text)
{
    // sendEvent delivers at once and does not take ownership, so the events can live on the stack
    // and the edit has handled each key before the lambda returns.
    auto key = [Edit](int Key, Qt::KeyboardModifiers Mods, const QString& Chars) {
        QKeyEvent press(QEvent::KeyPress, Key, Mods, Chars);
        QCoreApplication::sendEvent(Edit, &press);
        QKeyEvent release(QEvent::KeyRelease, Key, Mods, Chars);
        QCoreApplication::sendEvent(Edit, &release);
    };
    // Select all and Backspace come first, so an empty Text still clears the edit as a user would.
    // Real key events are used because setText does not emit textEdited, the signal Qt reserves
    // for changes made by the user.
    key(Qt::Key_A, Qt::ControlModifier, {});
    key(Qt::Key_Backspace, Qt::NoModifier, {});
    // The key code can stay 0 because the edit inserts the characters carried by the event.
    // Cyrillic letters can thus be typed without a keyboard layout.
    for (const QChar c : Text)
        key(0, Qt::NoModifier, QString(c));
}

void ClickOn(QWidget* Widget)
{
    const QPoint centre = Widget->rect().center();
    drawtest::Press(Widget, centre);
    drawtest::Release(Widget, centre);
}

// The first object of a table as GDAL reads it: each field's text, "<null>" for an unset one.
QHash<QString, QString> ReadRowWithGdal(const QString& Path)
{
    // The hash stays empty when the file cannot be opened or has no object. Looking up a field
    // then gives an empty string, which differs from "<null>", so a failed read is not mistaken
    // for an unset value.
    QHash<QString, QString> row;
    engine::RegisterGdalDrivers();
    // A separate dataset is opened on the file, so the result shows what has reached the disk and
    // not what the application holds in memory.
    auto* ds = static_cast<GDALDataset*>(
        GDALOpenEx(Path.toUtf8().constData(), GDAL_OF_VECTOR | GDAL_OF_READONLY, nullptr, nullptr, nullptr));
    if (!ds)
        return row;
    OGRLayer* layer = ds->GetLayer(0);
    layer->ResetReading();
    // GetNextFeature hands the feature over to the caller, so it is destroyed here, before the
    // dataset closes. The layer belongs to the dataset and is not freed.
    if (OGRFeature* f = layer->GetNextFeature()) {
        for (int i = 0; i < f->GetFieldCount(); ++i) {
            const QString name = QString::fromUtf8(f->GetFieldDefnRef(i)->GetNameRef());
            row.insert(name, f->IsFieldSetAndNotNull(i) ? QString::fromUtf8(f->GetFieldAsString(i))
                                                        : QStringLiteral("<null>"));
        }
        OGRFeature::DestroyFeature(f);
    }
    GDALClose(ds);
    return row;
}

// ToolWindowWidth outlives a single window: closing the information window stores its width there.
// The fixture keeps the value found at the start and puts it back, so a test that resizes the
// window does not change the starting width of the next test.
class InfoWindow : public RealMapWindows {
protected:
    void SetUp() override
    {
        RealMapWindows::SetUp();
        SavedWidth = ToolWindowWidth;
    }
    void TearDown() override
    {
        ToolWindowWidth = SavedWidth;
        RealMapWindows::TearDown();
    }
    int SavedWidth = 0;
    // The map window shows the object of the table in the information window, as the
    // object-information command does: its information object set, then WM_MAP_SHOW_INFO.
    TFormToolWnd* ShowFirstObject(TFormMain& Form, TFormMainMap* W, const QString& Layer)
    {
        // An unknown layer name gives nullptr, which callers catch with their own assertion on the
        // returned window.
        TMapXLayer* rec = W->FindRecord(Layer);
        if (!rec)
            return nullptr;
        W->FInfoLayer = rec;
        W->FInfoFeature = rec->Layer->GetFeatureByID(1);
        // Both information members must be set before the message goes out. The window is read on
        // the next line without waiting, so the message has to be handled before SendToMain
        // returns.
        W->SendToMain(WM_MAP_SHOW_INFO, 0);
        return Form.InfoWindow();
    }
    // The information tool chosen in the main window and clicked on the map of W at (X, Y).
    static void ClickWithInfoTool(TFormMain& Form, TFormMainMap* W, double X, double Y)
    {
        Form.ShowChildWindow(W);
        QAction* tool = Form.Action("ACT_TOOL_INFO");
        // The action is awaited because its enabled state may follow the activation of W with a
        // delay, and triggering a disabled action does nothing. A failed ASSERT leaves only this
        // helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE to stop the test as well.
        ASSERT_TRUE(WaitUntil([&] { return tool->isEnabled(); }));
        tool->trigger();
        ASSERT_EQ(CurrentMapTool, mtInfo);
        // The view is set before the conversion, since the screen position of a map point depends
        // on the current zoom and centre. Zooming afterwards would send the click to another
        // place.
        W->Map().ZoomTo(400, 50, 50);
        const QPoint at = W->Map().MapToScreen(engine::Point(X, Y)).toPoint();
        drawtest::Press(W->Map1, at);
        drawtest::Release(W->Map1, at);
    }
    // findChild matches both name and type, so asking for a QLineEdit at index 5 gives nullptr, as
    // FLAG is a QCheckBox. With T as QWidget either kind is found.
    template <typename T> static T* Editor(TFormToolWnd* Window, int Index)
    {
        return Window->findChild<T*>(QStringLiteral("EField%1").arg(Index));
    }
};

} // namespace

// Values pass through two stages: the window's Save button writes to the working copy, and
// ACT_TABLE_SAVE then carries them to the shared table. The steps share one window and build on
// each other, so the values left by one part are the starting point of the next.
TEST_F(InfoWindow, ValuesAreCheckedAllBeforeAnyIsWrittenThenSavedIntoTheTable)
{
    TFormMain form;
    form.show();
    const QString path = ParcelTable(Scratch.file("shared/parcels.tab"));
    form.OpenFiles({path}, nullptr, 1, false);
    auto* w = dynamic_cast<TFormMainMap*>(form.ActiveChild());
    ASSERT_NE(w, nullptr);
    TMapXLayer* rec = w->FindRecord("parcels");
    ASSERT_NE(rec, nullptr);
    TFormToolWnd* info = ShowFirstObject(form, w, "parcels");
    ASSERT_NE(info, nullptr);

    auto* caption = info->findChild<QLabel*>("layer_label");
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(caption->text(), "Слой: parcels");
    const struct {
        int Index;
        QString Label, Value, Hint;
    } rows[] = {
        {1, "NAME", "Поле", "Тип: Строка; Длина: 10"},
        {2, "N", "5", "Тип: Короткое целое; Диапазон: -32768 .. 32767"},
        {3, "AREA", "1.25", "Тип: Десятичное; Знаков всего: 10, после запятой: 2"},
        {4, "D", "01.02.2020", "Тип: Дата; Формат: дд.мм.гггг"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.Label.toStdString());
        auto* label = info->findChild<QLabel*>(QStringLiteral("LField%1").arg(r.Index));
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->text(), r.Label);
        QLineEdit* edit = Editor<QLineEdit>(info, r.Index);
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(edit->text(), r.Value);
        EXPECT_EQ(edit->toolTip(), r.Hint);
        EXPECT_FALSE(edit->isReadOnly());
    }
    QCheckBox* flag = Editor<QCheckBox>(info, 5);
    ASSERT_NE(flag, nullptr);
    EXPECT_FALSE(flag->isChecked());
    EXPECT_EQ(flag->toolTip(), "Тип: Логическое; Диапазон: 1 (да) .. 0 (нет)");
    QPushButton* save = info->SaveButton();
    ASSERT_NE(save, nullptr);
    EXPECT_EQ(save->text(), "Сохранить");
    EXPECT_FALSE(save->isEnabled());

    // The .dat file of the working copy holds the row values, so comparing its bytes shows whether
    // a save wrote anything.
    const QString workDat = FindTableFile(rec->WorkFile, ".dat");
    const QByteArray untouched = testsupport::readBytes(workDat);
    // Two failed reads would compare equal, so an empty result must stop the test here.
    ASSERT_FALSE(untouched.isEmpty());
    // Values that do not fit stop the save at their field, before anything is written.
    const struct {
        int Index;
        QString Text, Balloon;
    } refused[] = {
        {2, "40000", "Значение \"40000\" не соответствует типу данных (-32768 .. 32767)."},
        {3, "12;5", "Значение \"12;5\" не соответствует типу данных (#0000000.00)."},
        {4, "31.02.2020", "Значение \"31.02.2020\" не соответствует типу данных (дд.мм.гггг)."},
        // A number is written with a point, as the table keeps it.
        {3, "12,5", "Значение \"12,5\" не соответствует типу данных (#0000000.00)."},
    };
    // Each round makes a valid change to NAME and an invalid one to a later field. A save that
    // wrote field by field would already have stored NAME when it met the bad value, and the byte
    // comparison would show it.
    for (const auto& r : refused) {
        SCOPED_TRACE(r.Text.toStdString());
        Messages.Clear();
        TypeInto(Editor<QLineEdit>(info, 1), "Новое");
        TypeInto(Editor<QLineEdit>(info, r.Index), r.Text);
        ASSERT_TRUE(save->isEnabled());
        ClickOn(save);
        const QList<platform::ShownMessage> balloons = Messages.OfKind(platform::MessageKind::Balloon);
        ASSERT_EQ(balloons.size(), 1);
        EXPECT_EQ(balloons[0].Caption, "Предупреждение");
        EXPECT_EQ(balloons[0].Text, r.Balloon);
        // The balloon must point at the refused editor itself, not at NAME, which was edited too.
        EXPECT_EQ(balloons[0].Balloon.Control, Editor<QWidget>(info, r.Index));
        EXPECT_EQ(testsupport::readBytes(workDat), untouched) << "not even NAME is written";
        EXPECT_FALSE(rec->Modified);
        EXPECT_TRUE(save->isEnabled()) << "the window keeps the edits";
        // The original text goes back so that the next round has a single bad field. The rows
        // start at index 1, so field 3 takes rows[2], "1.25".
        TypeInto(Editor<QLineEdit>(info, r.Index), rows[r.Index - 1].Value);
    }

    // Fitting values: written together, the cleared ones as the blanks of their types.
    Messages.Clear();
    TypeInto(Editor<QLineEdit>(info, 1), "");
    TypeInto(Editor<QLineEdit>(info, 2), "7");
    TypeInto(Editor<QLineEdit>(info, 3), "12.5");
    TypeInto(Editor<QLineEdit>(info, 4), "");
    ClickOn(flag);
    EXPECT_TRUE(flag->isChecked());
    ClickOn(save);
    EXPECT_TRUE(Messages.Shown.isEmpty());
    EXPECT_FALSE(save->isEnabled());
    EXPECT_EQ(Editor<QLineEdit>(info, 3)->text(), "12.50") << "the window reads the stored values again";
    EXPECT_TRUE(rec->Modified) << "the working copy is now ahead of the shared table";

    // Closing the window asks to save the table (and Cancel keeps everything).
    QPointer<TFormMainMap> alive(w);
    w->CloseForm();
    // A window closed for good may only be queued for deletion. Running the deferred deletions now
    // makes the QPointer null in that case, so the check below really tells whether the window
    // survived.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const QList<platform::ShownMessage> questions = Messages.OfKind(platform::MessageKind::Question);
    ASSERT_EQ(questions.size(), 1);
    EXPECT_EQ(questions[0].Text, "Таблица \"parcels\" была изменена. Сохранить ее?");
    ASSERT_FALSE(alive.isNull());

    ASSERT_TRUE(WaitUntil([&] { return form.Action("ACT_TABLE_SAVE")->isEnabled(); }));
    form.Action("ACT_TABLE_SAVE")->trigger();
    // The shared file is read here, not the working copy, so these values prove the second stage.
    // A cleared NAME comes back as one space, while a cleared date comes back as null.
    const QHash<QString, QString> stored = ReadRowWithGdal(path);
    EXPECT_EQ(stored.value("N"), "7");
    EXPECT_EQ(stored.value("AREA"), "12.50");
    EXPECT_EQ(stored.value("NAME"), " ");
    EXPECT_EQ(stored.value("D"), "<null>");
    EXPECT_EQ(stored.value("FLAG"), "T");

    // Too long a name is cut to the field; a value changed and changed back is not written.
    TypeInto(Editor<QLineEdit>(info, 1), "Четырнадцать14");
    TypeInto(Editor<QLineEdit>(info, 2), "8");
    TypeInto(Editor<QLineEdit>(info, 2), "7");
    const QByteArray beforeNameSave = testsupport::readBytes(workDat);
    ClickOn(save);
    EXPECT_EQ(Editor<QLineEdit>(info, 1)->text(), "Четырнадца");
    EXPECT_EQ(Editor<QLineEdit>(info, 2)->text(), "7");
    EXPECT_NE(testsupport::readBytes(workDat), beforeNameSave);
    const QByteArray afterNameSave = testsupport::readBytes(workDat);
    // The same change and return as before, but with no other edit. In the earlier save NAME
    // altered the file anyway, so only this round can show that an unchanged value causes no
    // write.
    TypeInto(Editor<QLineEdit>(info, 2), "9");
    TypeInto(Editor<QLineEdit>(info, 2), "7");
    // Typing alone enables the button, even when the text ends up equal to the stored value. The
    // comparison with the stored value comes at the save.
    ASSERT_TRUE(save->isEnabled());
    ClickOn(save);
    EXPECT_FALSE(save->isEnabled());
    EXPECT_EQ(testsupport::readBytes(workDat), afterNameSave) << "nothing changed, nothing written";
    EXPECT_TRUE(Messages.OfKind(platform::MessageKind::Error).isEmpty());
}

TEST_F(InfoWindow, CaptionCopyEmptyTargetAndReadOnlyTables)
{
    TFormMain form;
    const QString path = ParcelTable(Scratch.file("shared/parcels.tab"));
    form.OpenFiles({path}, nullptr, 1, false);
    auto* w = dynamic_cast<TFormMainMap*>(form.ActiveChild());
    ASSERT_NE(w, nullptr);
    TFormToolWnd* info = ShowFirstObject(form, w, "parcels");
    ASSERT_NE(info, nullptr);
    // Clearing first makes sure the text found below comes from the copy command and was not left
    // by something else.
    QGuiApplication::clipboard()->clear();
    info->POPUP_COPY->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "parcels");

    // No object picked.
    w->FInfoLayer = nullptr;
    w->SendToMain(WM_MAP_SHOW_INFO, 0);
    QStringList lines;
    // The whole list is compared, so the labels of the object shown before must no longer be
    // children of the window at this point.
    for (QLabel* label : info->findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
        lines << label->text();
    EXPECT_EQ(lines, QStringList{"Нет выбранных записей."});
    EXPECT_EQ(info->SaveButton(), nullptr);

    // A read-only table: its values can be read and not edited.
    const QString other = ParcelTable(Scratch.file("shared/archive.tab"));
    form.OpenFiles({other}, nullptr, 1, true);
    auto* ro = dynamic_cast<TFormMainMap*>(form.ActiveChild());
    ASSERT_TRUE(ro && ro != w);
    // The main window keeps one information window and refills it, even when the object comes from
    // another map window.
    ASSERT_EQ(ShowFirstObject(form, ro, "archive"), info);
    for (int i = 1; i <= 4; ++i) {
        QLineEdit* edit = Editor<QLineEdit>(info, i);
        ASSERT_NE(edit, nullptr) << i;
        EXPECT_TRUE(edit->isReadOnly()) << i;
    }
    // QCheckBox has no read-only state, so it is disabled instead.
    EXPECT_FALSE(Editor<QCheckBox>(info, 5)->isEnabled());
    EXPECT_EQ(info->SaveButton(), nullptr);
    // The accessor returning nullptr would not rule out a button still sitting in the window, so
    // the child is looked up by name too.
    EXPECT_EQ(info->findChild<QPushButton*>("SaveBtn"), nullptr);

    // Closed by the user, the window is forgotten and its width kept for the next one.
    TFormToolWnd* closed = nullptr;
    info->FOnClosed = [&closed](TFormToolWnd* Window) { closed = Window; };
    // The width is taken when the window closes, so the resize has to come before close().
    info->resize(260, info->height());
    info->close();
    EXPECT_EQ(closed, info);
    EXPECT_EQ(form.InfoWindow(), nullptr);
    EXPECT_EQ(ToolWindowWidth, 260);
    TFormToolWnd* next = ShowFirstObject(form, w, "parcels");
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->width(), 260);
}

TEST(InfoWindowValues, EachTypeTakesWhatItsFieldHolds)
{
    // Each definition gives name, type, width and decimals. The numeric width counts the sign and
    // the point: "-123456.5" becomes "-123456.50", exactly 10 characters, and fits, while
    // "-1234567.5" would need 11 and is refused. Numbers may use an exponent, so "1e3" gives 1000,
    // but "1e400" exceeds a double and "inf" is refused. A logical value is typed as 1 or 0, so
    // "T" is not accepted, although GDAL reads the stored value as T.
    const struct {
        engine::FieldDef Def;
        QString Text;
        bool Fits;
        QString Result; // the normalised text, or the message
    } cases[] = {
        {{"S", engine::FieldType::String, 5, 0}, "abcdefg", true, "abcde"},
        {{"N", engine::FieldType::Numeric, 10, 2}, "12.5", true, "12.50"},
        {{"N", engine::FieldType::Numeric, 10, 2},
         "-1234567.5",
         false,
         "Значение \"-1234567.5\" не соответствует типу данных (#0000000.00)."},
        {{"N", engine::FieldType::Numeric, 10, 2}, "-123456.5", true, "-123456.50"},
        {{"N", engine::FieldType::Numeric, 10, 2},
         "12,5",
         false,
         "Значение \"12,5\" не соответствует типу данных (#0000000.00)."},
        {{"N", engine::FieldType::Numeric, 6, 0}, "1e3", true, "1000"},
        {{"D", engine::FieldType::Date, 0, 0}, "1.2.2020", true, "01.02.2020"},
        {{"D", engine::FieldType::Date, 0, 0},
         "2020-02-01",
         false,
         "Значение \"2020-02-01\" не соответствует типу данных (дд.мм.гггг)."},
        {{"I", engine::FieldType::Integer, 0, 0}, "2147483647", true, "2147483647"},
        {{"I", engine::FieldType::Integer, 0, 0},
         "2147483648",
         false,
         "Значение \"2147483648\" не соответствует типу данных (-2147483648 .. 2147483647)."},
        {{"I", engine::FieldType::Integer, 0, 0},
         "1.5",
         false,
         "Значение \"1.5\" не соответствует типу данных (-2147483648 .. 2147483647)."},
        {{"I", engine::FieldType::SmallInt, 0, 0}, "-32768", true, "-32768"},
        {{"F", engine::FieldType::Float, 0, 0}, "0.1", true, "0.1"},
        {{"F", engine::FieldType::Float, 0, 0},
         "0,1",
         false,
         "Значение \"0,1\" не соответствует типу данных (5.0x10^-324 .. 1.7x10^308)."},
        {{"F", engine::FieldType::Float, 0, 0},
         "1e400",
         false,
         "Значение \"1e400\" не соответствует типу данных (5.0x10^-324 .. 1.7x10^308)."},
        {{"F", engine::FieldType::Float, 0, 0},
         "inf",
         false,
         "Значение \"inf\" не соответствует типу данных (5.0x10^-324 .. 1.7x10^308)."},
        {{"L", engine::FieldType::Logical, 0, 0}, "1", true, "1"},
        {{"L", engine::FieldType::Logical, 0, 0},
         "T",
         false,
         "Значение \"T\" не соответствует типу данных (1 (да) .. 0 (нет))."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text.toStdString());
        // CheckFieldText rewrites its text argument with the normalised form, so it gets a copy.
        // Only one output is compared: the text when the value fits, the message when it does not.
        QString text = c.Text;
        QString message;
        const bool fits = TFormToolWnd::CheckFieldText(engine::Field(c.Def), text, message);
        EXPECT_EQ(fits, c.Fits);
        EXPECT_EQ(fits ? text : message, c.Result);
    }
}

// FInfoFeature was fetched before the move and still describes the square from 0 to 100. Saving
// must combine the new values with the shape now in the layer. Writing the remembered feature back
// would undo the move, and XMin would be 0 again.
TEST_F(InfoWindow, SavingValuesKeepsAShapeEditedSinceTheObjectWasShown)
{
    TFormMain form;
    const QString path = ParcelTable(Scratch.file("shared/parcels.tab"));
    form.OpenFiles({path}, nullptr, 1, false);
    auto* w = dynamic_cast<TFormMainMap*>(form.ActiveChild());
    ASSERT_NE(w, nullptr);
    TMapXLayer* rec = w->FindRecord("parcels");
    TFormToolWnd* info = ShowFirstObject(form, w, "parcels");
    ASSERT_NE(info, nullptr);
    // The shape changes after the object was shown (a node moved on the map).
    {
        TMapUpdateGuard bracket(*w);
        engine::Feature stored = rec->Layer->GetFeatureByID(1);
        // The new square spans 500 to 540 and does not touch the old one, so the bounds tell
        // clearly which shape was kept.
        const engine::Feature moved =
            w->Map().FeatureFactory().CreateRegion(testsupport::SquareCorners(500, 500, 40));
        rec->Layer->UpdateFeature(stored, &moved);
        bracket.Finish();
    }
    TypeInto(Editor<QLineEdit>(info, 1), "Луг");
    ClickOn(info->SaveButton());
    EXPECT_TRUE(Messages.Shown.isEmpty());
    const engine::Feature now = rec->Layer->GetFeatureByID(1);
    EXPECT_NEAR(now.Bounds().XMin, 500, 1e-6) << "the moved shape stays";
    EXPECT_NEAR(now.Bounds().XMax, 540, 1e-6);
    // RowData takes the object ID, which starts at 1, but its columns count from 0, so column 0 is
    // the field edited in EField1.
    EXPECT_EQ(rec->Layer->RowData(1).value(0).toString(), "Луг");
}

TEST_F(InfoWindow, ALayerWithoutItsDatasetShowsOnlyItsName)
{
    TFormMain form;
    form.OpenFiles({ParcelTable(Scratch.file("shared/parcels.tab"))}, nullptr, 1, false);
    auto* w = dynamic_cast<TFormMainMap*>(form.ActiveChild());
    ASSERT_NE(w, nullptr);
    // This record has a layer but no dataset behind it, so there are no fields to build editors
    // from.
    TMapXLayer* memory = mainmaptest::AddMemoryLayer(*w, "scratch");
    ASSERT_EQ(memory->GetDataset(), nullptr);
    w->FInfoLayer = memory;
    w->FInfoFeature = memory->Layer->GetFeatureByID(1);
    w->SendToMain(WM_MAP_SHOW_INFO, 0);
    TFormToolWnd* info = form.InfoWindow();
    ASSERT_NE(info, nullptr);
    QStringList lines;
    for (QLabel* label : info->findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
        lines << label->text();
    EXPECT_EQ(lines, (QStringList{"Слой: scratch", "Нет набора данных."}));
    EXPECT_EQ(info->SaveButton(), nullptr);
}

TEST_F(InfoWindow, ALogicalFieldTickedAloneIsWrittenIntoTheWorkingCopy)
{
    TFormMain form;
    form.show();
    const QString path = ParcelTable(Scratch.file("shared/parcels.tab"));
    form.OpenFiles({path}, nullptr, 1, false);
    auto* w = dynamic_cast<TFormMainMap*>(form.ActiveChild());
    ASSERT_NE(w, nullptr);
    TMapXLayer* rec = w->FindRecord("parcels");
    ASSERT_NE(rec, nullptr);
    ASSERT_FALSE(rec->WorkFile.isEmpty());
    ASSERT_EQ(ReadRowWithGdal(rec->WorkFile).value("FLAG"), "F");
    // The first pass ticks the box and the second clears it. The second can reach "F" only if the
    // new pick shows the "T" just saved, so the loop also checks that the stored value is read
    // back into the window.
    for (const char* expected : {"T", "F"}) {
        SCOPED_TRACE(expected);
        ASSERT_NO_FATAL_FAILURE(ClickWithInfoTool(form, w, 50, 50));
        TFormToolWnd* info = form.InfoWindow();
        ASSERT_NE(info, nullptr);
        QCheckBox* flag = Editor<QCheckBox>(info, 5);
        ASSERT_NE(flag, nullptr);
        ClickOn(flag);
        ASSERT_TRUE(info->SaveButton()->isEnabled());
        ClickOn(info->SaveButton());
        EXPECT_TRUE(Messages.Shown.isEmpty()) << Messages.Shown.value(0).Text.toStdString();
        // The working copy is read without ACT_TABLE_SAVE, so the Save button must have brought
        // the value to disk by itself.
        EXPECT_EQ(ReadRowWithGdal(rec->WorkFile).value("FLAG"), expected);
        EXPECT_EQ(Editor<QCheckBox>(info, 5)->isChecked(), QString(expected) == "T");
    }
}

TEST_F(InfoWindow, AnObjectOfAReadOnlyTablePickedWithTheInfoToolReplacesAnEditedOne)
{
    TFormMain form;
    form.show();
    form.OpenFiles({ParcelTable(Scratch.file("shared/parcels.tab"))}, nullptr, 1, false);
    auto* w = dynamic_cast<TFormMainMap*>(form.ActiveChild());
    ASSERT_NE(w, nullptr);
    TFormToolWnd* info = ShowFirstObject(form, w, "parcels");
    ASSERT_NE(info, nullptr);
    // The edit is left unsaved on purpose: the window holds pending text and an enabled Save
    // button when the next object arrives.
    TypeInto(Editor<QLineEdit>(info, 1), "Новое");
    ASSERT_TRUE(info->SaveButton()->isEnabled());

    form.OpenFiles({ParcelTable(Scratch.file("shared/archive.tab"))}, nullptr, 1, true);
    auto* ro = dynamic_cast<TFormMainMap*>(form.ActiveChild());
    ASSERT_TRUE(ro && ro != w);
    ASSERT_NO_FATAL_FAILURE(ClickWithInfoTool(form, ro, 50, 50));

    ASSERT_EQ(form.InfoWindow(), info);
    auto* caption = info->findChild<QLabel*>("layer_label");
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(caption->text(), "Слой: archive");
    EXPECT_EQ(info->SaveButton(), nullptr);
    EXPECT_EQ(info->findChild<QPushButton*>("SaveBtn"), nullptr);
    EXPECT_TRUE(Editor<QLineEdit>(info, 1)->isReadOnly());
    // The stored value of the archive table must appear, not "Новое" typed for the other object.
    EXPECT_EQ(Editor<QLineEdit>(info, 1)->text(), "Поле");
}
