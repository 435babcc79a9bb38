// "Настройка подписей" on its own: the zoom range check, the position buttons, and a computed
// column composed in the expression builder "Запрос".
#include "app/AppTestSupport.h"
#include "app/MainMapTestUtil.h"
#include "app/dialogs/TFormLabelProperty.h"
#include "common/DialogScripts.h"
#include "common/WidgetInput.h"
#include "core/gui/TFormQueryBuild.h"
#include "engine/Dataset.h"
#include "engine/Layer.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>

namespace {

// Exercises the label settings dialog without a map window around it. Load puts a LabelProperties
// value, and optionally a dataset, into the widgets; the tests then set texts or click buttons and
// read the outcome from the widgets, from SaveTo or from the dataset. Load raises FUpdating before
// LoadFrom and lowers it afterwards, so a fill is marked as an update by the program and not as
// user input. The expression test also queues scripts that operate the nested query dialog while
// the click on BBuildField is still running.
void Load(TFormLabelProperty& L, const engine::LabelProperties& Props, engine::Dataset* Dataset)
{
    L.FUpdating = true;
    L.LoadFrom(Props, Dataset);
    L.FUpdating = false;
}

} // namespace

TEST_F(AppTest, TheZoomRangeIsCheckedOnlyWhenItIsUsed)
{
    struct Case {
        bool ZoomOn;
        const char* Min;
        const char* Max;
        const char* Balloon; // empty: accepted
        // The text expected in the minimum edit after OK, which shows whether the dialog rewrote
        // the input or left it as typed.
        const char* MinAfter;
    };
    // With the range off, "-5" is accepted and rewritten to "0"; with it on, the same text is
    // refused and stays "-5". A minimum of 10 with a maximum of -1 is refused for the negative
    // maximum, so both edits are checked.
    const Case cases[] = {
        {false, "-5", "100", "", "0"},
        {true, "-5", "100", "Значение не может быть меньше 0.", "-5"},
        {true, "10", "-1", "Значение не может быть меньше 0.", "10"},
        {true, "", "100", "", "0"},
        {true, "12.5", "2500", "", "12.5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.Min) + " .. " + c.Max);
        // The recorder is shared by all rows, so a balloon left from the previous row would break
        // the count of one below.
        Messages.Clear();
        engine::LabelProperties props;
        props.SetLabelZoom(c.ZoomOn);
        TFormLabelProperty l;
        Load(l, props, nullptr);
        l.show();
        l.EditLabelZoomMin->setText(QString::fromLatin1(c.Min));
        l.EditLabelZoomMax->setText(QString::fromLatin1(c.Max));
        l.BOk->click();
        const auto balloons = Messages.OfKind(platform::MessageKind::Balloon);
        if (*c.Balloon) {
            EXPECT_TRUE(l.isVisible());
            ASSERT_EQ(balloons.size(), 1);
            EXPECT_EQ(balloons[0].Text, QString::fromUtf8(c.Balloon));
            EXPECT_EQ(balloons[0].Caption, "Предупреждение");
        } else {
            EXPECT_FALSE(l.isVisible());
            EXPECT_EQ(l.result(), QDialog::Accepted);
            EXPECT_TRUE(balloons.isEmpty());
        }
        EXPECT_EQ(l.EditLabelZoomMin->text(), QString::fromLatin1(c.MinAfter));
    }
}

TEST_F(AppTest, PositionsLoadIntoTheirButtonsAndComeBack)
{
    // The array index is the position number, so the order matters: index 3 is BPosTR, and
    // clicking that button has to give Position() 3.
    const char* names[9] = {"BPosCC", "BPosTL", "BPosTC", "BPosTR", "BPosCL",
                            "BPosCR", "BPosBL", "BPosBC", "BPosBR"};
    TFormLabelProperty fresh;
    EXPECT_TRUE(fresh.findChild<QToolButton*>("BPosCC")->isChecked());
    for (int position = 0; position < 9; ++position) {
        SCOPED_TRACE(position);
        engine::LabelProperties props;
        props.SetPosition(position);
        TFormLabelProperty l;
        Load(l, props, nullptr);
        // Counting over all nine buttons catches a second button left down, which looking at the
        // expected one alone would miss.
        int down = 0;
        for (const char* name : names)
            down += l.findChild<QToolButton*>(name)->isChecked() ? 1 : 0;
        EXPECT_EQ(down, 1);
        EXPECT_TRUE(l.findChild<QToolButton*>(names[position])->isChecked());
        engine::LabelProperties back;
        l.SaveTo(back);
        EXPECT_EQ(back.Position(), position);
    }
    // A click moves the one down button.
    TFormLabelProperty l;
    l.findChild<QToolButton*>("BPosTR")->click();
    EXPECT_FALSE(l.findChild<QToolButton*>("BPosCC")->isChecked());
    EXPECT_EQ(l.Position(), 3);
}

TEST_F(AppTest, ComposedExpressionsBecomeOneComputedColumn)
{
    mainmaptest::CacheScope cache;
    engine::Map map;
    engine::Fields fields;
    fields.AddStringField("owner", 30);
    fields.AddIntegerField("obj_id");
    engine::LayerInfo info(engine::LayerInfo::Temporary);
    info.AddParameter("Name", "parcels");
    info.AddParameter("TableStorageType", "MemTable");
    info.AddParameter("Fields", fields);
    info.AddParameter("CoordSys",
                      engine::CoordSys::NonEarth(engine::unit::Meter, engine::Rectangle(0, 0, 1000, 1000)));
    engine::Layer& layer = map.Layers().Add(info);
    engine::Dataset& dataset = map.Datasets().Add(6, layer);

    testsupport::DialogScripts scripts;
    TFormLabelProperty l;
    Load(l, engine::LabelProperties(), &dataset);
    l.show();
    l.ComboBoxField->setCurrentIndex(1);
    // Two lines typed, a column inserted from the list at the caret.
    scripts.Then([](QDialog& D) {
        // The cast to a reference throws if some other dialog opens, so a wrong dialog cannot pass
        // unnoticed.
        auto& q = dynamic_cast<TFormQueryBuild&>(D);
        EXPECT_EQ(q.windowTitle(), "Запрос");
        // The builder starts from the column chosen in the combo box, here index 1, "owner".
        EXPECT_EQ(q.EBody->toPlainText(), "owner");
        QStringList offered;
        for (int i = 0; i < q.ComboBoxColumns->count(); ++i)
            offered << q.ComboBoxColumns->itemText(i);
        // Entry 0 is a heading and not a column; "obj" follows the table's own two fields.
        EXPECT_EQ(offered, (QStringList{"Колонки", "owner", "obj_id", "obj"}));
        q.EBody->moveCursor(QTextCursor::End);
        testsupport::TypeText(q.EBody, " + \"-\" +");
        q.EBody->textCursor().insertBlock();
        q.EBody->moveCursor(QTextCursor::End);
        // Setting the index from code does not emit activated, so the signal is sent by hand.
        // Index 2 is "obj_id", and the list then returns to its heading.
        q.ComboBoxColumns->setCurrentIndex(2);
        emit q.ComboBoxColumns->activated(2);
        EXPECT_EQ(q.ComboBoxColumns->currentIndex(), 0);
        q.findChild<QPushButton*>("BSave")->click();
    });
    l.BBuildField->click();
    EXPECT_EQ(scripts.Pending(), 0);
    // The break inserted after the second plus sign comes back as a single space, so the two typed
    // lines form one column name.
    const QString expected = "owner + \"-\" + obj_id";
    EXPECT_EQ(l.ComboBoxField->currentText(), expected);
    EXPECT_GT(dataset.Fields().IndexOf(expected), 0);

    // An expression the engine refuses: the error box, nothing added.
    const int before = l.ComboBoxField->count();
    scripts.Then([](QDialog& D) {
        auto& q = dynamic_cast<TFormQueryBuild&>(D);
        // The unfinished expression replaces the prefilled text. BSave still closes the builder;
        // the refusal comes when the field is added.
        q.EBody->setPlainText("owner + (");
        q.findChild<QPushButton*>("BSave")->click();
    });
    l.BBuildField->click();
    const auto errors = Messages.OfKind(platform::MessageKind::Error);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors[0].Caption, "Ошибка \"MapX\"");
    EXPECT_TRUE(errors[0].Text.startsWith("Операция: Добавление составного поля.\rОшибка: "))
        << errors[0].Text.toStdString();
    // A text longer than the fixed prefix means that a reason follows it.
    EXPECT_GT(errors[0].Text.size(), QString("Операция: Добавление составного поля.\rОшибка: ").size());
    EXPECT_EQ(l.ComboBoxField->count(), before);

    // Cancelled, nothing changes.
    scripts.Then([](QDialog& D) { D.findChild<QPushButton*>("BCancel")->click(); });
    l.BBuildField->click();
    EXPECT_EQ(l.ComboBoxField->count(), before);
    // Three are owner, obj_id and the one computed column; the refused and the cancelled runs
    // added none.
    EXPECT_EQ(dataset.Fields().Count(), 3);
}
