// Editing one label from a double click, the object chooser of an Alt click (entries, hovering,
// Escape, the focus leaving the program, the information tool) and the public-map scale question.
#include "FinishingTestSupport.h"

#include "core/base/Messages.h"
#include "documents/TFormAskPubZoom.h"
#include "documents/TFormLabelCustomize.h"
#include "documents/TFormSelectLayer.h"
#include "engine/view/Labels.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QListWidget>
#include <QRadioButton>
#include <QSpinBox>
#include <QToolButton>
#include <algorithm>

namespace {

// Drives the label dialog, the object chooser and the public-map question as a user would and
// checks what each leaves behind. A dialog is answered by a lambda queued with Dialogs.Then, which
// has to happen before the click or call that opens it; the map tests then wait until no script is
// pending and read the label, the selection or the window's information fields. The style picker
// is a global shared with the program, so a test that replaces it holds a scope object that puts
// the old one back.
struct PickerScope {
    decltype(PickStyleExec) Saved = PickStyleExec;
    ~PickerScope() { PickStyleExec = Saved; }
};

class LabelsAndChooser : public FinishingTest {
protected:
    // A double click on the map with the select tool while Label is selected.
    void DoubleClickLabel(engine::Label& Label)
    {
        // The click goes to a fixed widget pixel that isn't computed from the label's place, so
        // the label has to be selected beforehand for the double click to concern it.
        Label.SetSelected(true);
        Trigger("ACT_SELECT_POINT");
        testsupport::MoveTo(W->Map1, QPoint(50, 50));
        testsupport::DoubleClick(W->Map1, QPoint(50, 50));
        // The script must be queued before this method is called: with nothing pending the wait
        // would succeed at once and the caller would check the label too early.
        EXPECT_TRUE(testsupport::WaitUntil([&] { return Dialogs.Pending() == 0; }));
    }
    // An Alt click at the map point (X, Y).
    QPoint AltClick(double X, double Y)
    {
        return AltClickAt(Map().MapToScreen(engine::Point(X, Y)).toPoint());
    }
    QPoint AltClickAt(QPoint at)
    {
        testsupport::MoveTo(W->Map1, at);
        testsupport::Press(W->Map1, at, Qt::AltModifier);
        testsupport::Release(W->Map1, at, Qt::AltModifier);
        return at;
    }
    static QStringList Entries(const TFormSelectLayer& D)
    {
        QStringList texts;
        for (int i = 0; i < D.ListBoxItems->count(); ++i)
            texts << D.ListBoxItems->item(i)->text();
        return texts;
    }
    static void HoverEntry(TFormSelectLayer& D, int Row)
    {
        // visualItemRect is in viewport coordinates, so the move goes to the viewport and not to
        // the list widget, whose frame would shift the point. Row must be an existing entry.
        testsupport::MoveTo(D.ListBoxItems->viewport(),
                            D.ListBoxItems->visualItemRect(D.ListBoxItems->item(Row)).center());
    }
};

} // namespace

TEST_F(LabelsAndChooser, ALabelOpensAsItIsAndTakesTheValuesOnlyOnSave)
{
    engine::Features plots;
    plots.Add(Square(0, 0, 50));
    ASSERT_NE(Open({Write(QStringLiteral("plots"), plots)}), nullptr);
    engine::Labels& labels = engine::Labels::Of(Layer(QStringLiteral("plots")));
    engine::Label made;
    made.SetCaption(QStringLiteral("А-1"));
    made.SetPosition(8);
    made.SetLineType(1);
    made.SetAngle(30);
    engine::Style font;
    font.SetTextFontName(QStringLiteral("Arial"));
    made.SetStyle(font);
    engine::Label& label = labels.Add(made);

    // Opened as it is; saved unchanged it keeps every value.
    Dialogs.Then([](QDialog& D) {
        auto& d = dynamic_cast<TFormLabelCustomize&>(D);
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Настройка подписи"));
        EXPECT_EQ(d.EditCaption->text(), QStringLiteral("А-1"));
        EXPECT_TRUE(d.BPosBR->isChecked());
        EXPECT_FALSE(d.BPosCC->isChecked());
        // The line type counts from 0 and the button names from 1: type 1 is RadioButtonLineType2,
        // and RadioButtonLineType3 later gives 2.
        EXPECT_TRUE(d.RadioButtonLineType2->isChecked());
        EXPECT_EQ(d.EditRotation->value(), 30);
        EXPECT_TRUE(d.CheckBoxVisible->isChecked());
        d.BOk->click();
    });
    DoubleClickLabel(label);
    EXPECT_EQ(label.Position(), 8);
    EXPECT_EQ(label.Caption(), QStringLiteral("А-1"));
    EXPECT_EQ(label.LineType(), 1);
    EXPECT_EQ(label.Angle(), 30);

    // A style picked and then "Отменить": the label is as it was.
    PickerScope pickers;
    // Takes the place of the picker dialog: it changes the style it is handed and returns true as
    // if the user had accepted. It stays set for the third dialog too, until pickers is destroyed
    // at the end of the test.
    PickStyleExec = [](int, engine::Style& Style, QWidget*) {
        Style.SetTextFontName(QStringLiteral("Courier New"));
        return true;
    };
    Dialogs.Then([](QDialog& D) {
        auto& d = dynamic_cast<TFormLabelCustomize&>(D);
        d.BPickStyleText->click();
        // The picked font is already in the dialog's own FStyle here, so the Arial found after
        // BCancel shows that the dialog edits a copy and that the pick alone doesn't reach the
        // label.
        EXPECT_EQ(d.FStyle.TextFontName(), QStringLiteral("Courier New"));
        d.BCancel->click();
    });
    DoubleClickLabel(label);
    EXPECT_EQ(label.Style().TextFontName(), QStringLiteral("Arial"));

    // An empty text is refused; then every value is written back.
    Dialogs.Then([this](QDialog& D) {
        auto& d = dynamic_cast<TFormLabelCustomize&>(D);
        d.EditCaption->clear();
        d.BOk->click();
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(Balloons(), QStringList{QStringLiteral("Подпись должна иметь значение.")});
        d.EditCaption->setText(QStringLiteral("Б-2"));
        d.BPosTL->click();
        d.RadioButtonLineType3->setChecked(true);
        d.EditRotation->setValue(-45);
        d.CheckBoxVisible->setChecked(false);
        d.BPickStyleText->click();
        d.BOk->click();
    });
    DoubleClickLabel(label);
    EXPECT_EQ(label.Caption(), QStringLiteral("Б-2"));
    EXPECT_EQ(label.Position(), 1);
    EXPECT_EQ(label.LineType(), 2);
    EXPECT_EQ(label.Angle(), -45);
    EXPECT_FALSE(label.Visible());
    EXPECT_EQ(label.Style().TextFontName(), QStringLiteral("Courier New"));
}

TEST(ChooserEntryText, LayerNamesBecomeTheirEntries)
{
    // The ending picks the word after "::", and the part before it is translated on its own:
    // in4_x_plt gives "Временная" for in4_x and "участки" for _plt. With two endings the last one
    // decides and both are cut off, so a_plt_adj becomes "a::смежники".
    const struct {
        const char* Name;
        const char* Entry;
    } cases[] = {{"parcels_plt", "parcels::участки"},
                 {"sosedi_adj", "sosedi::смежники"},
                 {"ugodia_dlk", "ugodia::угодья"},
                 {"zones_obm", "zones::ограничения"},
                 {"in4_x", "Временная"},
                 {"12345000001", "Актуальная"},
                 {"in4_x_plt", "Временная::участки"},
                 {"roads", "roads"},
                 {"a_plt_adj", "a::смежники"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(ChooserEntryText(QString::fromUtf8(c.Name)), QString::fromUtf8(c.Entry));
    }
}

TEST_F(LabelsAndChooser, TheChooserListsEveryObjectAtThePointAndSelectsTheHoveredOne)
{
    // (30, 30) lies inside all five squares: 0 to 50, 20 to 70, 10 to 40 and twice 0 to 100. The
    // two big ones can therefore be missing from the list only because their layers are hidden or
    // not selectable.
    engine::Features plots, temp, hidden, locked;
    plots.Add(Square(0, 0, 50));
    plots.Add(Square(20, 20, 50));
    temp.Add(Square(10, 10, 30));
    hidden.Add(Square(0, 0, 100));
    locked.Add(Square(0, 0, 100));
    ASSERT_NE(Open({Write(QStringLiteral("parcels_plt"), plots), Write(QStringLiteral("in4_x"), temp),
                    Write(QStringLiteral("hidden"), hidden), Write(QStringLiteral("locked"), locked)}),
              nullptr);
    Layer(QStringLiteral("hidden")).SetVisible(false);
    Layer(QStringLiteral("locked")).SetSelectable(false);
    Trigger("ACT_SELECT_POINT");

    QPoint place;
    QSize size;
    Dialogs.Then([&](QDialog& D) {
        auto& d = dynamic_cast<TFormSelectLayer&>(D);
        place = d.pos();
        size = d.size();
        EXPECT_EQ(FormSelectLayer.data(), &d);
        // In map order: the table opened last lies on top.
        ASSERT_EQ(Entries(d), (QStringList{QStringLiteral("Временная"), QStringLiteral("parcels::участки"),
                                           QStringLiteral("parcels::участки")}));
        // Each hover replaces the selection of the one before: row 1 selects key 1 of parcels_plt,
        // row 2 key 2 alone, and row 0 empties parcels_plt and selects key 1 of in4_x.
        HoverEntry(d, 1);
        EXPECT_EQ(SelectedKeys(Layer(QStringLiteral("parcels_plt"))), QList<int>{1});
        EXPECT_TRUE(SelectedKeys(Layer(QStringLiteral("in4_x"))).isEmpty());
        HoverEntry(d, 2);
        EXPECT_EQ(SelectedKeys(Layer(QStringLiteral("parcels_plt"))), QList<int>{2});
        HoverEntry(d, 0);
        EXPECT_TRUE(SelectedKeys(Layer(QStringLiteral("parcels_plt"))).isEmpty());
        EXPECT_EQ(SelectedKeys(Layer(QStringLiteral("in4_x"))), QList<int>{1});
        // A click below the entries does not close it; Escape does.
        testsupport::Click(d.ListBoxItems->viewport(), QPoint(5, d.ListBoxItems->viewport()->height() - 2));
        EXPECT_TRUE(d.isVisible());
        testsupport::KeyClick(d.ListBoxItems, Qt::Key_Escape);
    });
    const QPoint at = AltClick(30, 30);
    ASSERT_TRUE(testsupport::WaitUntil([&] { return Dialogs.Pending() == 0; }));
    EXPECT_EQ(FormSelectLayer.data(), nullptr);
    const QPoint mouse = W->Map1->mapToGlobal(at);
    // The chooser is centred on the mouse across and starts 25 pixels above it: with a width of
    // 200 and the mouse at (400, 300) it opens at (300, 275).
    EXPECT_EQ(place, QPoint(mouse.x() - size.width() / 2, mouse.y() - 25));
    EXPECT_EQ(SelectedKeys(Layer(QStringLiteral("in4_x"))), QList<int>{1})
        << "Escape keeps the hovered selection";
    EXPECT_TRUE(SelectedKeys(Layer(QStringLiteral("hidden"))).isEmpty());
    EXPECT_TRUE(SelectedKeys(Layer(QStringLiteral("locked"))).isEmpty());

    // With the information tool an accepted entry shows its data.
    Trigger("ACT_TOOL_INFO");
    W->FInfoLayer = nullptr;
    Dialogs.Then([](QDialog& D) {
        auto& d = dynamic_cast<TFormSelectLayer&>(D);
        HoverEntry(d, 2);
        testsupport::Click(d.ListBoxItems->viewport(),
                           d.ListBoxItems->visualItemRect(d.ListBoxItems->item(2)).center());
    });
    AltClick(30, 30);
    // The script may end before the information is shown, so the wait needs both conditions.
    // FInfoLayer was set to null above, so only this click can have filled it.
    ASSERT_TRUE(testsupport::WaitUntil([&] { return Dialogs.Pending() == 0 && W->FInfoLayer; }));
    EXPECT_EQ(W->FInfoLayer->Name, QStringLiteral("parcels_plt"));
    EXPECT_EQ(W->FInfoFeature.FeatureKey(), 2);
    EXPECT_EQ(SelectedKeys(Layer(QStringLiteral("parcels_plt"))), QList<int>{2});

    // The program losing the focus ends the chooser like Cancel: nothing is shown.
    W->FInfoLayer = nullptr;
    Dialogs.Then([](QDialog& D) {
        HoverEntry(dynamic_cast<TFormSelectLayer&>(D), 1);
        emit qGuiApp->applicationStateChanged(Qt::ApplicationInactive);
    });
    AltClick(30, 30);
    ASSERT_TRUE(testsupport::WaitUntil([&] { return Dialogs.Pending() == 0; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(W->FInfoLayer, nullptr);
    EXPECT_EQ(SelectedKeys(Layer(QStringLiteral("parcels_plt"))), QList<int>{1});

    // Nothing at the point: no chooser.
    W->ZoomOut();
    W->ZoomOut();
    // The squares begin at 0 or above, so this point is outside them; the two zooms out widen the
    // view to make room for it.
    AltClick(-40, -40);
    // No dialog comes that could be waited for, so the end of the timer marks the moment when a
    // chooser would have opened.
    EXPECT_TRUE(testsupport::WaitUntil([&] { return !W->TimerSelectLayer->isActive(); }));
    QCoreApplication::processEvents();
    // The three openings are the ones above, ended by Escape, by a click and by the lost focus; a
    // fourth would mean the empty point opened one.
    EXPECT_EQ(Dialogs.Shown.count(QStringLiteral("FormSelectLayer")), 3);
}

TEST_F(LabelsAndChooser, ThePublicMapQuestionGivesItsThreeAnswers)
{
    const struct {
        const char* Button;
        int Result;
    } cases[] = {{"BOk", mrOk}, {"BIgnore", mrIgnore}, {"BCancel", mrCancel}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Button);
        QStringList captions;
        Dialogs.Then([&](QDialog& D) {
            // The order the user sees, left to right, not the order the buttons were made in.
            QList<QPushButton*> buttons = D.findChildren<QPushButton*>();
            // x is mapped into the dialog because a button's own x() is relative to its parent,
            // and the buttons need not share one.
            std::stable_sort(buttons.begin(), buttons.end(), [&](QPushButton* a, QPushButton* b) {
                return a->mapTo(&D, QPoint()).x() < b->mapTo(&D, QPoint()).x();
            });
            for (auto* b : buttons)
                captions << b->text();
            D.findChild<QPushButton*>(QString::fromLatin1(c.Button))->click();
        });
        EXPECT_EQ(AskPublicMapZoom(), c.Result);
        EXPECT_EQ(captions, (QStringList{QStringLiteral("Установить минимальный масштаб и продолжить"),
                                         QStringLiteral("Продолжить как есть"), QStringLiteral("Отменить")}));
    }
    Dialogs.Then([](QDialog& D) { D.close(); });
    EXPECT_EQ(AskPublicMapZoom(), int(mrCancel));
}
