// The parameter dialog with real widgets on the offscreen platform: the layout arithmetic of its rows,
// the focus rule, both validation passes with their texts, the pickers of every kind, the value texts
// of colour, date and check-box fields, the keypad's decimal key, the edit filters, the combo samples
// and the modal protocol (OK, Ctrl+S, Cancel, Esc, the close button, showing again). The rich-text
// field opens the office: its test is in office/OfficeFormDialogTest.cpp.
#include "core/base/GlobalVar.h"
#include "core/coords/Projections.h"
#include "core/gui/DialogValues.h"
#include "core/gui/ExpressionEditor.h"
#include "core/gui/TFormDialog.h"
#include "core/gui/TFormDlgMapProj.h"
#include "core/gui/TFormSymbolPick.h"
#include "core/gui/UserColors.h"
#include "engine/Style.h"
#include "engine/view/EngineDialog.h"
#include "platform/RecordingMessageService.h"

#include "common/DialogScripts.h"
#include "common/TestSupport.h"
#include "common/WidgetInput.h"

#include <QAbstractItemView>
#include <QAction>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFileDialog>
#include <QFontDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>

#include <functional>
#include <gtest/gtest.h>
#include <memory>

using platform::MessageKind;
using platform::RecordingMessageService;
using platform::ShownMessage;
using testsupport::DialogScripts;
using testsupport::KeyClick;
using testsupport::TypeText;
using testsupport::WaitUntil;

namespace {

// Caption expected on the balloons of both validation passes.
const QString Warning = QStringLiteral("Предупреждение");

// Puts the plain expression window back when the test ends.
struct ExpressionEditorScope {
    // The editor installed by a test captures that test's locals by reference, so it has to be
    // taken out even when an assertion leaves the test early.
    ~ExpressionEditorScope() { SetExpressionEditor({}); }
};

// Gives each test a fresh dialog, a scratch folder and a recording message service. The dialog
// also works with process-wide state: GlobalVar, the user colours and the projection catalogue.
// Tests may change these freely because TearDown puts the saved copies back; a test that changes
// other global state has to restore it itself.
class FormDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The dialog writes usercolors.dat into AppDir, so both folders are moved into the scratch
        // folder before the dialog exists. Without this an accepted colour pick would write into
        // whatever folder the settings named before.
        GlobalVar.Settings.AppDir = dir_.path();
        GlobalVar.Settings.ObjsDir = dir_.file(QStringLiteral("Objs"));
        QDir().mkpath(GlobalVar.Settings.ObjsDir);
        // Starts from the default colours, so that the result of a colour test does not depend on
        // which tests ran earlier in the process.
        SetCurrentUserColors(DefaultUserColors());
        form_ = std::make_unique<TFormDialog>();
    }
    void TearDown() override
    {
        // The dialog goes first, while the settings, colours and catalogue it worked with are
        // still in place. The projection window, which is freed by a function of its own and not
        // with the dialog, follows before the catalogue is replaced.
        form_.reset();
        FreeFormDlgMapProj();
        SetCurrentUserColors(colours_);
        ProjectionCatalogue = catalogue_;
        GlobalVar = var_;
    }

    TFormDialog& F() { return *form_; }
    // Gives null when no field has this name or its control is not a line edit. The tests use the
    // result unchecked, so they must ask for a field they have added with an edit kind.
    QLineEdit* Edit(const QString& Name) { return qobject_cast<QLineEdit*>(F().FieldControl(Name)); }
    QComboBox* Combo(const QString& Name) { return qobject_cast<QComboBox*>(F().FieldControl(Name)); }
    // Leaves out error boxes and questions, so a test can tell a validation balloon from the
    // overwrite question.
    QList<ShownMessage> Balloons() const { return messages_.OfKind(MessageKind::Balloon); }
    // One past the last pixel, the x at which a neighbour without a gap begins. QRect::right()
    // gives one less and would shift each expected position by a pixel.
    static int Right(const QWidget* W) { return W->x() + W->width(); }
    // Types a name into a file dialog's name edit, as the user would.
    static void TypeFileName(QFileDialog& Dialog, const QString& Name)
    {
        // "fileNameEdit" is the object name inside Qt's own file dialog. A native dialog has no
        // such child, which is one reason the tests insist on DontUseNativeDialog.
        QLineEdit* edit = Dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(edit, nullptr);
        edit->clear();
        TypeText(edit, Name);
    }
    QString Text(const QString& Name)
    {
        QString t;
        // EXPECT and not ASSERT, since a fatal assertion cannot be used in a function that returns
        // a value. On failure the test goes on with an empty text.
        EXPECT_TRUE(F().GetFieldText(Name, t)) << Name.toStdString();
        return t;
    }
    // A file of the scratch folder that exists.
    QString Existing(const QString& Name)
    {
        const QString path = dir_.file(Name);
        // The content does not matter: the checks ask whether the file exists and do not read it.
        EXPECT_TRUE(testsupport::writeBytes(path, "x"));
        return path;
    }
    void LoadCatalogue()
    {
        // A failure leaves this method but not the test that called it. The projection test
        // therefore checks separately that it found its entry.
        ASSERT_TRUE(
            LoadProjectionCatalogueFrom(testsupport::sourcePath(QStringLiteral("resources/MAPINFOW.PRJ"))));
    }

    // Declared before form_, so the folder and the message service are there before the dialog and
    // outlast it.
    testsupport::ScratchDir dir_;
    RecordingMessageService messages_;
    std::unique_ptr<TFormDialog> form_;

private:
    // These three initialisers copy the globals while the fixture is being constructed, which is
    // before SetUp changes them. Moving the copies into SetUp after the assignments would save the
    // test's own values.
    TGlobalVar var_ = GlobalVar;
    TUserColors colours_ = CurrentUserColors();
    QList<mxCoordSys> catalogue_ = ProjectionCatalogue;
};

} // namespace

// Pins the pixel arithmetic that later tests build on. FieldsBottom starts at 8; a row begins
// LineGap below it and moves it down by the row's height, so the first label stands at 16 and a
// plain row ends at 16 + 25 = 41.
TEST_F(FormDialogTest, RowsFollowTheLayoutArithmetic)
{
    TFormDialog& f = F();
    EXPECT_EQ(f.size(), QSize(350, 90));
    EXPECT_EQ(f.FieldCount, 0);
    EXPECT_EQ(f.FieldsBottom, 8);
    EXPECT_EQ(f.LineGap, 8);
    EXPECT_EQ(f.font().family(), QStringLiteral("Tahoma"));
    EXPECT_EQ(f.font().pointSize(), 8);
    EXPECT_EQ(f.BSave->text(), QStringLiteral("Сохранить"));
    EXPECT_TRUE(f.BSave->font().bold());
    EXPECT_TRUE(f.BSave->isDefault());
    EXPECT_EQ(f.BSave->geometry(), QRect(31, 5, 100, 25));
    EXPECT_EQ(f.BCancel->text(), QStringLiteral("Отменить"));
    EXPECT_EQ(f.BCancel->geometry(), QRect(141, 5, 100, 25));
    EXPECT_EQ(f.PanelButtons->height(), 35);

    // Three narrow rows: 20 pixels wider per call, each row LineGap + 25 lower.
    ASSERT_TRUE(
        f.AddField(0, QStringLiteral("Первое:"), QStringLiteral("B0"), QStringLiteral("1"), false, true, 60));
    ASSERT_TRUE(f.AddField(0, QStringLiteral("Второе:"), QStringLiteral("B1"), QString(), false, true, 60));
    ASSERT_TRUE(
        f.AddField(3, QStringLiteral("Третье:"), QStringLiteral("B2"), QStringLiteral("0"), false, true, 0));
    // Three calls widen the window by 20 each: 350 + 60 = 410, as these narrow rows do not need
    // more room by themselves.
    EXPECT_EQ(f.width(), 410);
    EXPECT_EQ(f.FieldCount, 3);
    EXPECT_EQ(f.FieldsBottom, 8 + 3 * 33);
    // With three rows FieldsBottom is 8 + 99 = 107 and the height 107 + 35 + 35 = 177. One 35 is
    // the button panel measured above.
    EXPECT_EQ(f.height(), f.FieldsBottom + 35 + 35);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        // Labels stand at y 16, 49 and 82. The control is set 2 pixels higher than its label, and
        // -1 in LinkedField means that no save field is tied to this one.
        const TCreatedCtrl& c = f.Fields[size_t(i)];
        EXPECT_EQ(c.LabelCtl->pos(), QPoint(8, 16 + 33 * i));
        EXPECT_EQ(c.Control->pos(), QPoint(Right(c.LabelCtl) + 8, c.LabelCtl->y() - 2));
        EXPECT_EQ(c.LinkedField, -1);
        EXPECT_FALSE(c.ValueCheck || c.NonNegative);
    }
    // Tabs in a caption are expanded by the label: wider than the same caption with a blank.
    f.AddField(0, QStringLiteral("Положение:\tX (mm)"), QStringLiteral("T1"), QString(), false, true, 30);
    f.AddField(0, QStringLiteral("Положение: X (mm)"), QStringLiteral("T2"), QString(), false, true, 30);
    EXPECT_GT(f.Fields[3].LabelCtl->width(), f.Fields[4].LabelCtl->width() + 10);

    // Row heights: the label's, or the kind's own.
    const QString tall = QStringLiteral("Первая строка\rвторая строка\rтретья строка");
    engine::Style style;
    // Height is what the row adds below its top at 16. Zero marks a row whose label is taller than
    // the control, so its height is measured and not fixed. The memo with the tall label still
    // gets 100, because there the memo is the taller of the two.
    const struct {
        const char* Name;
        int Kind;
        int Height; // 0: the label's height + 4
        QString Caption;
    } rows[] = {
        {"edit", 0, 25, QStringLiteral("Подпись:")},
        {"tall label", 0, 0, tall},
        {"line style", 10, 29, QStringLiteral("Линия:")},
        {"memo", 16, 100, QStringLiteral("Текст:")},
        {"memo, tall label", 16, 100, tall},
        {"list", 17, 104, QStringLiteral("Список:")},
        {"label", 255, 25, QStringLiteral("Подпись")},
        {"unknown kind", 40, 25, QStringLiteral("Подпись")},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.Name);
        // Clear puts FieldsBottom back to 8, so each case is measured as a first row that begins
        // at 16.
        f.Clear();
        // Kind 10 goes through the overload that takes a style; the other kinds here take their
        // value as text.
        if (r.Kind == 10)
            f.AddField(10, r.Caption, QStringLiteral("B0"), style, false, true, 100);
        else
            f.AddField(quint8(r.Kind), r.Caption, QStringLiteral("B0"), QString(), false, true, 100);
        const QLabel* label = f.Fields[0].LabelCtl;
        if (r.Height == 0) {
            // Makes sure the three-line caption really is taller than a plain row. Otherwise the
            // next check would say nothing about which of the two heights wins.
            EXPECT_GT(label->height(), 25);
            EXPECT_EQ(f.FieldsBottom, 16 + label->height() + 4);
        } else {
            EXPECT_EQ(f.FieldsBottom, 16 + r.Height);
        }
    }

    // A kind-255 caption wraps within its Width; a kind above 17 is a label without wrapping.
    const QString longCaption =
        QStringLiteral("Длинная подпись, которая не помещается в одну строку шириной сто пикселей");
    f.Clear();
    // The eighth argument turns the caption blue, which the palette check below confirms. The same
    // text in B1 leaves it out.
    f.AddField(255, longCaption, QStringLiteral("B0"), QString(), false, true, 100, true);
    f.AddField(40, longCaption, QStringLiteral("B1"), QString(), false, true, 100);
    const QLabel* wrapped = f.Fields[0].LabelCtl;
    EXPECT_TRUE(wrapped->wordWrap());
    EXPECT_EQ(wrapped->width(), 100);
    // The unwrapped text in B1 is more than 300 pixels wide, so within 100 pixels it cannot fit on
    // fewer than three lines.
    EXPECT_GE(wrapped->height(), 3 * wrapped->fontMetrics().height());
    EXPECT_EQ(wrapped->palette().color(QPalette::WindowText), QColor(Qt::blue));
    EXPECT_EQ(f.Fields[0].Control, nullptr);
    const QLabel* plain = f.Fields[1].LabelCtl;
    EXPECT_FALSE(plain->wordWrap());
    EXPECT_GT(plain->width(), 300);
    EXPECT_EQ(f.Fields[1].Control, nullptr);
    // The field exists and has a label, but a label-only kind has no control, so the lookup by
    // name gives null. Callers must allow for that even when the name is right.
    EXPECT_EQ(f.FieldControl(QStringLiteral("B1")), nullptr);
}

// Adds one field of each listed kind to an empty dialog and compares control class, width,
// position and picker button with the table. The second half checks the texts of the picker kinds
// and the special layout of a style field.
TEST_F(FormDialogTest, EachKindHasItsControlWidthAndPicker)
{
    TFormDialog& f = F();
    const QString space = QStringLiteral("Пробел, F2, двойной щелчок или кнопка - переход для изменения");
    const QString f2 = QStringLiteral("F2, двойной щелчок или кнопка - переход для изменения");
    // Width is what the caller asks for, ControlWidth what it gets. Kind 14 treats 200 as a
    // minimum: 100 becomes 200 but 300 stays 300. Kind 3 asked for 50 gets 20 and kind 4 gets 130.
    // Hint stands for two things: the tooltip text and, when it is null, the absence of a picker
    // button.
    const struct {
        int Kind;
        int Width;
        int ControlWidth;
        const QString* Hint; // nullptr: no "..." button
        const char* Class;
    } kinds[] = {
        {0, 60, 60, nullptr, "QLineEdit"},      {1, 70, 70, nullptr, "QComboBox"},
        {2, 90, 90, nullptr, "QDateEdit"},      {3, 50, 20, nullptr, "QCheckBox"},
        {4, 50, 130, &space, "QLineEdit"},      {5, 50, 200, &space, "QLineEdit"},
        {6, 70, 70, &space, "QLineEdit"},       {7, 50, 200, &space, "QLineEdit"},
        {8, 50, 200, &f2, "QLineEdit"},         {13, 150, 150, &space, "QLineEdit"},
        {14, 100, 200, &f2, "QLineEdit"},       {14, 300, 300, &f2, "QLineEdit"},
        {15, 120, 200, &f2, "QLineEdit"},       {16, 150, 150, nullptr, "QPlainTextEdit"},
        {17, 160, 160, nullptr, "QListWidget"},
    };
    for (const auto& k : kinds) {
        SCOPED_TRACE(testing::Message() << "kind " << k.Kind << " width " << k.Width);
        f.Clear();
        ASSERT_TRUE(f.AddField(quint8(k.Kind), QStringLiteral("Поле:"), QStringLiteral("B0"), QString(),
                               false, true, k.Width));
        const TCreatedCtrl& c = f.Fields[0];
        ASSERT_NE(c.Control, nullptr);
        // inherits() also accepts a subclass, so the dialog may use its own edit or combo types
        // without breaking this check.
        EXPECT_TRUE(c.Control->inherits(k.Class)) << c.Control->metaObject()->className();
        EXPECT_EQ(c.Control->width(), k.ControlWidth);
        EXPECT_EQ(c.Control->pos(), QPoint(Right(c.LabelCtl) + 8, c.LabelCtl->y() - 2));
        EXPECT_EQ(c.Kind, k.Kind);
        if (k.Kind == 16 || k.Kind == 17) {
            EXPECT_EQ(c.Control->height(), 100);
        }
        if (k.Hint) {
            ASSERT_NE(c.Button, nullptr);
            EXPECT_EQ(c.Button->text(), QStringLiteral("..."));
            // The button touches the control without a gap and has its height, so the two read as
            // one field.
            EXPECT_EQ(c.Button->geometry(), QRect(Right(c.Control), c.Control->y(), 25, c.Control->height()));
            EXPECT_EQ(c.Control->toolTip(), *k.Hint);
        } else {
            EXPECT_EQ(c.Button, nullptr);
        }
        // The row's right edge plus 8 is compared with the window's 350 first, and the 20 per call
        // come on top. A narrow field therefore gives 350 + 20 = 370; a wide one pushes the window
        // out to its own edge plus 28.
        EXPECT_EQ(f.width(), std::max(350, (c.Button ? Right(c.Button) : Right(c.Control)) + 8) + 20);
    }
    // Read-only edits of the picker kinds, the texts they show.
    f.Clear();
    // Kinds 5 and 7 ignore the given value as display text: one shows a fixed marker, the other a
    // sample line for its font. Kind 6 shows the value itself.
    f.AddField(5, QStringLiteral("Текст:"), QStringLiteral("B0"), QStringLiteral("не показывается"), false,
               true, 0);
    f.AddField(7, QStringLiteral("Шрифт:"), QStringLiteral("B1"), QStringLiteral("не показывается"), false,
               true, 0);
    f.AddField(6, QStringLiteral("Карта:"), QStringLiteral("B2"), QStringLiteral("Карта 1"), false, true,
               100);
    f.AddField(3, QStringLiteral("Флаг:"), QStringLiteral("B3"), QStringLiteral("1"), false, true, 0);
    EXPECT_EQ(Edit("B0")->text(), QStringLiteral("[...]"));
    EXPECT_EQ(Edit("B1")->text(), QStringLiteral("Пример текста"));
    EXPECT_EQ(Edit("B2")->text(), QStringLiteral("Карта 1"));
    for (const char* name : {"B0", "B1", "B2"})
        EXPECT_TRUE(Edit(QLatin1String(name))->isReadOnly()) << name;
    // The caption is in the label, so the box itself has two blanks as text. The value "1" goes
    // into the checked state and not into the text.
    EXPECT_EQ(qobject_cast<QCheckBox*>(f.FieldControl(QStringLiteral("B3")))->text(), QStringLiteral("  "));

    // A style field: a hidden edit of width 1, then the 25 x 25 sample button 8 pixels right of it.
    engine::Style style;
    f.Clear();
    ASSERT_TRUE(f.AddField(11, QStringLiteral("Область:"), QStringLiteral("B0"), style, false, true, 100));
    const TCreatedCtrl& s = f.Fields[0];
    // The edit is hidden but keeps a place in the layout: the sample button is positioned from its
    // right edge, and the field still has a Control to look up by name.
    EXPECT_TRUE(s.Control->isHidden());
    EXPECT_EQ(s.Control->width(), 1);
    ASSERT_NE(s.Button, nullptr);
    EXPECT_EQ(s.Button->geometry(), QRect(Right(s.Control) + 8, s.Control->y(), 25, 25));
    EXPECT_EQ(s.Glyph.size(), QSize(20, 20));
    EXPECT_EQ(s.Glyph.depth(), 24);
    // The field stores the address of the caller's style, not a copy. The style must stay alive
    // while the field can be drawn or picked, and an accepted pick writes into it.
    EXPECT_EQ(s.Style, &style);
}

// The ninth argument of AddField is SameLine. Such a field takes the top of the row before it and
// starts 10 pixels to the right of whatever ended that field.
TEST_F(FormDialogTest, SameLineFieldsContinueThePreviousRow)
{
    TFormDialog& f = F();
    f.AddField(0, QStringLiteral("X:"), QStringLiteral("B0"), QString(), false, true, 60);
    // Taken after the first field: three more fields on its line must leave the bottom and the
    // height as they are and may only widen the window.
    const int bottom = f.FieldsBottom;
    const int height = f.height();
    f.AddField(0, QStringLiteral("Y:"), QStringLiteral("B1"), QString(), false, true, 60, false, true);
    f.AddField(4, QStringLiteral("Цвет:"), QStringLiteral("B2"), QStringLiteral("clRed"), false, true, 0,
               false, true);
    f.AddField(0, QStringLiteral("Z:"), QStringLiteral("B3"), QString(), false, true, 60, false, true);
    EXPECT_EQ(f.FieldsBottom, bottom);
    EXPECT_EQ(f.height(), height);
    const auto& c = f.Fields;
    EXPECT_EQ(c[1].LabelCtl->pos(), QPoint(Right(c[0].Control) + 10, c[0].LabelCtl->y()));
    EXPECT_EQ(c[2].LabelCtl->pos(), QPoint(Right(c[1].Control) + 10, c[0].LabelCtl->y()));
    // The field before this one has a picker, so the gap is counted from the button. Counting from
    // the edit would put the label on top of the button.
    EXPECT_EQ(c[3].LabelCtl->pos(), QPoint(Right(c[2].Button) + 10, c[0].LabelCtl->y()));
    EXPECT_GE(f.width(), Right(c[3].Control) + 8);

    // After a label-only field the next one starts 10 pixels right of the label.
    f.Clear();
    f.AddField(255, QStringLiteral("Группа"), QStringLiteral("B0"), QString(), false, true, 60);
    f.AddField(0, QStringLiteral("A:"), QStringLiteral("B1"), QString(), false, true, 60, false, true);
    EXPECT_EQ(f.Fields[1].LabelCtl->pos(),
              QPoint(Right(f.Fields[0].LabelCtl) + 10, f.Fields[0].LabelCtl->y()));
    // SameLine on the first field has no row to continue: it takes a row of its own.
    f.Clear();
    // Expected as for a normal first row: top 8 + 8 = 16, bottom 16 + 25 = 41.
    f.AddField(0, QStringLiteral("A:"), QStringLiteral("B0"), QString(), false, true, 60, false, true);
    EXPECT_EQ(f.Fields[0].LabelCtl->pos(), QPoint(8, 16));
    EXPECT_EQ(f.FieldsBottom, 16 + 25);
}

// AlignFields runs once the fields are in. It moves the controls to one common left edge, takes
// the buttons along and then fits the window to the result, within a least width of 250 and a
// greatest height of 600.
TEST_F(FormDialogTest, AlignFieldsLinesUpTheControlsAndBoundsTheWindow)
{
    TFormDialog& f = F();
    // Labels only: nothing changes.
    f.AddField(255, QStringLiteral("Одна подпись"), QStringLiteral("B0"), QString(), false, true, 200);
    f.AddField(255, QStringLiteral("Другая"), QStringLiteral("B1"), QString(), false, true, 200);
    // Without a control there is no left edge to align to, so neither size nor label position may
    // change, although the window is wider than 250.
    const QSize before = f.size();
    const QPoint label = f.Fields[1].LabelCtl->pos();
    f.AlignFields();
    EXPECT_EQ(f.size(), before);
    EXPECT_EQ(f.Fields[1].LabelCtl->pos(), label);

    // Controls move to the largest left; buttons keep their place beside them.
    f.Clear();
    f.AddField(0, QStringLiteral("А:"), QStringLiteral("B0"), QString(), false, true, 50);
    f.AddField(14, QStringLiteral("Длинная подпись файла:"), QStringLiteral("B1"), QString(), false, true,
               100);
    f.AddField(8, QStringLiteral("Выражение:"), QStringLiteral("B2"), QString(), false, true, 0);
    // Before aligning, a control starts 8 pixels after its own label, so the longest caption has
    // the largest left edge. It has to be read now, before AlignFields moves anything.
    const int widest = f.Fields[1].Control->x();
    f.AlignFields();
    int rightmost = 0;
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const TCreatedCtrl& c = f.Fields[size_t(i)];
        EXPECT_EQ(c.Control->x(), widest);
        if (c.Button) {
            EXPECT_EQ(c.Button->x(), Right(c.Control));
        }
        // The row's end is the button where there is one. Measuring after the move matters, since
        // controls with short captions shift to the right and take their buttons with them.
        rightmost = std::max(rightmost, c.Button ? Right(c.Button) : Right(c.Control));
    }
    // The window ends 30 pixels past the widest row, but is not made narrower than 250. This
    // replaces the width that grew by 20 with each AddField, so the dialog may shrink here.
    EXPECT_EQ(f.width(), std::max(rightmost + 30, 250));
    // A narrow one-column dialog is still 250 wide.
    f.Clear();
    f.AddField(0, QStringLiteral("А:"), QStringLiteral("B0"), QString(), false, true, 30);
    f.AlignFields();
    EXPECT_EQ(f.width(), 250);

    // Many rows: the window grew with them while the work area had room, and is then at most 600.
    f.Clear();
    const int work = f.screen()->availableGeometry().height();
    // By the row arithmetic n plain rows give a height of 78 + 33n, so 16 rows make 606, the first
    // value above 600. The limit of 40 ends the loop on a screen whose work area keeps the window
    // lower.
    for (int i = 0; f.height() <= 600 && i < 40; ++i)
        f.AddField(0, QStringLiteral("Поле:"), QStringLiteral("B%1").arg(i), QString(), false, true, 50);
    // On a screen with too little room the height cannot pass 600 and the final check would prove
    // nothing, so the test stops here and prints the work area.
    ASSERT_GT(f.height(), 600) << "work area " << work;
    EXPECT_LE(f.height(), work);
    f.AlignFields();
    EXPECT_EQ(f.height(), 600);
}

// A dialog holds 51 fields, with indices 0 to 50. The test fills it, checks that the next one is
// refused without a trace, then that calls with the refused name or index do no harm, and last how
// fields are found and freed.
TEST_F(FormDialogTest, TheFiftySecondFieldIsRefusedAndNamesAreFoundWithoutRegardToCase)
{
    TFormDialog& f = F();
    for (int i = 0; i < 51; ++i)
        ASSERT_TRUE(f.AddField(0, QStringLiteral("Поле %1:").arg(i), QStringLiteral("B%1").arg(i), QString(),
                               false, true, 50));
    const QSize size = f.size();
    // The refusal must produce exactly one message, so anything recorded while filling the dialog
    // is dropped first.
    messages_.Clear();
    EXPECT_FALSE(f.AddField(0, QStringLiteral("Лишнее:"), QStringLiteral("B51"), QString(), false, true, 50));
    ASSERT_EQ(messages_.Shown.size(), 1);
    EXPECT_EQ(messages_.Shown[0].Kind, MessageKind::Error);
    EXPECT_EQ(messages_.Shown[0].Caption, QStringLiteral("Создание диалога"));
    EXPECT_EQ(messages_.Shown[0].Text, QStringLiteral("Количество создаваемых объектов перевышено."));
    EXPECT_EQ(f.FieldCount, 51);
    EXPECT_EQ(f.size(), size);
    EXPECT_EQ(f.FieldControl(QStringLiteral("B51")), nullptr);

    // Calls on the refused field, and by indices past the last field, do nothing.
    f.SetValueCheck(51);
    // Callers often go on setting up a field without looking at AddField's result. Indices 51 and
    // -1 lie just outside the valid range, and the loop below confirms that no existing field was
    // changed in their place.
    f.SetNonNegative(51);
    f.LinkSaveField(51, 0);
    f.LinkSaveField(0, 51);
    f.SetValueCheck(-1);
    f.FieldPick(51);
    f.SetEditFilter(QStringLiteral("B51"), 0);
    f.AddComboItem(QStringLiteral("B51"), QStringLiteral("x"));
    for (const TCreatedCtrl& c : f.Fields) {
        EXPECT_FALSE(c.ValueCheck || c.NonNegative);
        EXPECT_EQ(c.LinkedField, -1);
    }
    // A failed lookup returns false and must leave the output as it was, so a caller's default
    // survives.
    QString text = QStringLiteral("unchanged");
    EXPECT_FALSE(f.GetFieldText(QStringLiteral("B51"), text));
    EXPECT_EQ(text, QStringLiteral("unchanged"));

    // Controls bear the field's name and their labels "LABEL_" + name, found in any case; Tag is the index.
    QWidget* b3 = f.FieldControl(QStringLiteral("b3"));
    ASSERT_NE(b3, nullptr);
    EXPECT_EQ(b3, f.Fields[3].Control);
    EXPECT_EQ(b3->objectName(), QStringLiteral("B3"));
    // Tag equals the position in Fields, which leads from a control back to its record.
    EXPECT_EQ(b3->property("Tag").toInt(), 3);
    EXPECT_EQ(f.FieldLabel(QStringLiteral("b3"))->objectName(), QStringLiteral("LABEL_B3"));
    EXPECT_EQ(f.FieldIndex(QStringLiteral("B50")), 50);

    // Clear frees every control and starts again.
    QPointer<QWidget> gone = b3;
    f.Clear();
    EXPECT_TRUE(gone.isNull());
    EXPECT_EQ(f.FieldCount, 0);
    EXPECT_EQ(f.size(), QSize(350, 90));
    // The search goes through all levels below the host, so labels and picker buttons must be gone
    // along with the controls.
    EXPECT_TRUE(f.FieldsHost->findChildren<QWidget*>().isEmpty());
}

// Runs the dialog modally once per case. The script inspects focus, position and timer while the
// window is open and then cancels it, which lets ShowModal return.
TEST_F(FormDialogTest, ShowingCentresTheWindowAndFocusesTheFirstInputField)
{
    TFormDialog& f = F();
    engine::Style style;
    const struct {
        const char* Name;
        // A function and not ready fields, because the fields have to be added after the Clear at
        // the start of each round.
        std::function<void()> Build;
        const char* Focus; // nullptr: BSave
    } cases[] = {
        {"first enabled input after a label, a style field and a disabled edit",
         [&] {
             // B0 has no control, B1 has a hidden one and B2 is disabled, so B3 is the first field
             // that can take typing. B4 is there to show that the search stops at the first match.
             f.AddField(255, QStringLiteral("Подпись"), QStringLiteral("B0"), QString(), false, true, 100);
             f.AddField(10, QStringLiteral("Линия:"), QStringLiteral("B1"), style, false, true, 0);
             f.AddField(0, QStringLiteral("Выкл:"), QStringLiteral("B2"), QString(), false, false, 50);
             f.AddField(0, QStringLiteral("Вкл:"), QStringLiteral("B3"), QString(), false, true, 50);
             f.AddField(0, QStringLiteral("Ещё:"), QStringLiteral("B4"), QString(), false, true, 50);
         },
         "B3"},
        {"no enabled input",
         [&] {
             // None of the four can take input: two are label-only kinds, one is disabled and one
             // is a style field. The focus falls back to the save button.
             f.AddField(255, QStringLiteral("Подпись"), QStringLiteral("B0"), QString(), false, true, 100);
             f.AddField(0, QStringLiteral("Выкл:"), QStringLiteral("B1"), QString(), false, false, 50);
             f.AddField(11, QStringLiteral("Область:"), QStringLiteral("B2"), style, false, true, 0);
             f.AddField(30, QStringLiteral("Только подпись"), QStringLiteral("B3"), QString(), false, true,
                        0);
         },
         nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        f.Clear();
        c.Build();
        DialogScripts dialogs;
        // Queues what to do with the next dialog that opens. It has to be queued before ShowModal,
        // which does not return until something closes the window.
        dialogs.Then([&](QDialog& d) {
            QWidget* expected = c.Focus ? f.FieldControl(QLatin1String(c.Focus)) : f.BSave;
            EXPECT_EQ(d.focusWidget(), expected);
            const QRect work = d.screen()->availableGeometry();
            // Both halves are cut to whole numbers before the subtraction, and the check must do
            // the same. With a work area 800 wide and a dialog of 411 this gives 400 - 205 = 195,
            // while half of the difference would give 194.
            EXPECT_EQ(d.pos(), QPoint(work.left() + work.width() / 2 - d.width() / 2,
                                      work.top() + work.height() / 2 - d.height() / 2));
            EXPECT_TRUE(f.Timer1->isSingleShot());
            EXPECT_EQ(f.Timer1->interval(), 50);
            // Lets the single shot of 50 ms run out while the window is still open, so that its
            // work is done before the dialog is cancelled.
            EXPECT_TRUE(WaitUntil([&] { return !f.Timer1->isActive(); }));
            f.BCancel->click();
        });
        EXPECT_EQ(f.ShowModal(), mrCancel);
        EXPECT_EQ(dialogs.Shown, QStringList{QStringLiteral("FormDialog")});
    }
}

// A table test of ValidateFields. Each case builds its fields from nothing, runs the checks once
// and expects either silence or a single balloon with a given text on a given field. The first
// pass looks for required values; the second runs the value, number and file checks asked for by
// index.
TEST_F(FormDialogTest, ValidationStopsAtTheFirstFailureWithItsText)
{
    TFormDialog& f = F();
    // Shown without ShowModal, so ValidateFields can be called directly many times and the focus
    // can be read after each failure.
    f.show();
    const QString tab = Existing(QStringLiteral("roads.tab"));
    const QString missing = dir_.file(QStringLiteral("нет такого.tab"));
    // Names the new field after the current FieldCount, so the first one in a case is B0 with
    // index 0. The cases pass those same indices to SetValueCheck and its relatives.
    auto edit = [&](const char* Value, bool Required = false, bool Enabled = true) {
        f.AddField(0, QStringLiteral("Поле:"), QStringLiteral("B%1").arg(f.FieldCount),
                   QString::fromUtf8(Value), Required, Enabled, 80);
    };
    auto combo = [&](const QString& Value, bool Required, int Index) {
        f.AddField(1, QStringLiteral("Список:"), QStringLiteral("B%1").arg(f.FieldCount), Value, Required,
                   true, 80);
        // The field has been added by now, so its name uses FieldCount - 1. The items come after
        // the value on purpose: a text that equals an item, in any case, must count as chosen once
        // the list is filled.
        f.AddComboItems(QStringLiteral("B%1").arg(f.FieldCount - 1),
                        {QStringLiteral("Один"), QStringLiteral("Два")});
        // -2 means that the selection is left to the text. -1 would not do as the marker, because
        // it is itself a combo index, the one for no item.
        if (Index != -2)
            f.SetComboIndex(QStringLiteral("B%1").arg(f.FieldCount - 1), Index);
    };
    auto file = [&](int Kind, const QString& Value) {
        f.AddField(quint8(Kind), QStringLiteral("Файл:"), QStringLiteral("B%1").arg(f.FieldCount), Value,
                   false, true, 200);
        // The file checks are run as part of the value check, so a file field without it would be
        // accepted whatever its text.
        f.SetValueCheck(f.FieldCount - 1);
    };
    // Balloon doubles as the expected result: an empty text means the values are accepted, and
    // Field is then not used.
    const struct {
        const char* Name;
        std::function<void()> Build;
        QString Balloon; // empty: the values are accepted
        int Field;
    } cases[] = {
        {"required empty edit", [&] { edit("", true); }, QStringLiteral("Поле должно иметь значение."), 0},
        {"disabled required empty edit", [&] { edit("", true, false); }, QString(), 0},
        {"required edit with text", [&] { edit("x", true); }, QString(), 0},
        {"required combo, text not in the list", [&] { combo(QStringLiteral("Три"), true, -2); },
         QStringLiteral("Значение поля должно быть выбрано из списка."), 0},
        {"required combo, item chosen", [&] { combo(QString(), true, 1); }, QString(), 0},
        {"required combo, text of an item", [&] { combo(QStringLiteral("два"), true, -2); }, QString(), 0},
        {"required list, nothing chosen",
         [&] { f.AddField(17, QStringLiteral("Список:"), QStringLiteral("B0"), QString(), true, true, 80); },
         QStringLiteral("Значение поля должно быть выбрано из списка."), 0},
        {"value check 0",
         [&] {
             edit("0");
             f.SetValueCheck(0);
         },
         QStringLiteral("Значение поля не может быть равным 0."), 0},
        {"value check 0.0",
         [&] {
             // The text is compared as a number, so "0.0" is refused just as "0" is.
             edit("0.0");
             f.SetValueCheck(0);
         },
         QStringLiteral("Значение поля не может быть равным 0."), 0},
        {"value check on a text that is no number",
         [&] {
             edit("abc");
             f.SetValueCheck(0);
         },
         QStringLiteral("Введите число."), 0},
        {"value check on an empty edit",
         [&] {
             // The field is not required, so the first pass lets it through; it is the value check
             // that refuses an empty text, as no number.
             edit("");
             f.SetValueCheck(0);
         },
         QStringLiteral("Введите число."), 0},
        {"value check passes",
         [&] {
             edit("-2.5");
             f.SetValueCheck(0);
         },
         QString(), 0},
        {"non-negative -1",
         [&] {
             edit("-1");
             f.SetNonNegative(0);
         },
         QStringLiteral("Значение поля не может быть меньше 0."), 0},
        {"non-negative on a text that is no number",
         [&] {
             // This check reads a point as the decimal mark. A comma makes the text no number at
             // all, so the message asks for a number and does not complain about the sign.
             edit("1,5");
             f.SetNonNegative(0);
         },
         QStringLiteral("Введите число."), 0},
        {"non-negative 0", [&] { edit("0"), f.SetNonNegative(0); }, QString(), 0},
        {"value check before non-negative on the same field",
         [&] {
             // Both checks are on. -1 is not zero and passes the first, then fails the second, so
             // the balloon speaks of a value below 0.
             edit("-1");
             f.SetValueCheck(0);
             f.SetNonNegative(0);
         },
         QStringLiteral("Значение поля не может быть меньше 0."), 0},
        {"a disabled field is not checked",
         [&] {
             // The text would fail the value check if it were looked at. A disabled field is
             // skipped in this pass too, not just in the required one.
             edit("abc", false, false);
             f.SetValueCheck(0);
         },
         QString(), 0},
        {"the required pass runs over all fields first",
         [&] {
             // Field 0 would fail the second pass and field 1 fails the first. The balloon is
             // expected on field 1, which holds only if the required pass covers all fields before
             // any value is checked.
             edit("abc");
             f.SetValueCheck(0);
             edit("", true);
         },
         QStringLiteral("Поле должно иметь значение."), 1},
        {"number check: a lone minus",
         [&] {
             // A lone minus is what a half-typed negative number looks like. An edit filter lets
             // it stand, so the number check has to catch it on saving.
             edit("-");
             f.SetNumberCheck(0, ncInteger);
         },
         QStringLiteral("Введите число."), 0},
        {"number check: an empty edit",
         [&] {
             edit("");
             f.SetNumberCheck(0, ncReal);
         },
         QStringLiteral("Введите число."), 0},
        {"number check: a whole number wanted", [&] { edit("2.5"), f.SetNumberCheck(0, ncInteger); },
         QStringLiteral("Введите число."), 0},
        {"number check: a real number", [&] { edit("-2.5"), f.SetNumberCheck(0, ncReal); }, QString(), 0},
        {"number check: a whole number", [&] { edit("-12"), f.SetNumberCheck(0, ncInteger); }, QString(), 0},
        {"number check: the second field",
         [&] {
             // Field 0 passes and field 1 does not, so the balloon must point to index 1. "1-2"
             // starts with a valid number, and a reader that stops at the first bad character
             // would take it as 1.
             edit("1");
             f.SetNumberCheck(0, ncInteger);
             edit("1-2");
             f.SetNumberCheck(1, ncInteger);
         },
         QStringLiteral("Введите число."), 1},
        {"value check of a combo: empty text",
         [&] {
             // For a combo the value check asks for some text and does not want a number, so the
             // message differs from the one for an empty edit.
             combo(QString(), false, -2);
             f.SetValueCheck(0);
         },
         QStringLiteral("Поле не имеет значения."), 0},
        {"open file: empty", [&] { file(14, QString()); }, QStringLiteral("Файл не указан."), 0},
        {"open file: the second of two is missing", [&] { file(14, tab + ";" + missing); },
         QStringLiteral("Файл не существует:\r\"%1\".").arg(missing), 0},
        {"open file: both exist", [&] { file(14, tab + ";" + Existing(QStringLiteral("b.tab"))); }, QString(),
         0},
        {"save file: empty", [&] { file(15, QString()); }, QStringLiteral("Файл не указан."), 0},
        {"save file: no folder", [&] { file(15, QStringLiteral("roads.tab")); },
         QStringLiteral("Путь не указан."), 0},
        {"save file: a new file", [&] { file(15, dir_.file(QStringLiteral("new.tab"))); }, QString(), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        f.Clear();
        c.Build();
        // Cleared after the fields are built, so that what is counted below comes from
        // ValidateFields alone.
        messages_.Clear();
        const bool accepted = f.ValidateFields();
        EXPECT_EQ(accepted, c.Balloon.isEmpty());
        const QList<ShownMessage> balloons = Balloons();
        if (c.Balloon.isEmpty()) {
            EXPECT_TRUE(balloons.isEmpty());
            continue;
        }
        ASSERT_EQ(balloons.size(), 1);
        EXPECT_EQ(balloons[0].Caption, Warning);
        EXPECT_EQ(balloons[0].Text, c.Balloon);
        EXPECT_EQ(balloons[0].Balloon.Icon, platform::BalloonIcon::Warning);
        // The balloon hangs on the failing control and the focus goes there as well, so the user
        // can correct the value straight away.
        EXPECT_EQ(balloons[0].Balloon.Control, f.Fields[size_t(c.Field)].Control);
        EXPECT_EQ(f.focusWidget(), f.Fields[size_t(c.Field)].Control);
    }

    // Typing into a combo whose item was chosen chooses none any more.
    f.Clear();
    // Item 0 is chosen through the index, so the combo starts out valid. Replacing its text by one
    // that is not in the list must drop the choice, or the required check would go on accepting
    // the old item.
    combo(QString(), true, 0);
    QComboBox* box = Combo(QStringLiteral("B0"));
    EXPECT_EQ(box->currentText(), QStringLiteral("Один"));
    // Selecting first makes the typed text replace "Один" and not extend it.
    box->lineEdit()->selectAll();
    TypeText(box->lineEdit(), QStringLiteral("Три"));
    EXPECT_EQ(box->currentText(), QStringLiteral("Три"));
    EXPECT_EQ(f.FieldItemIndex(QStringLiteral("B0")), -1);
    messages_.Clear();
    EXPECT_FALSE(f.ValidateFields());
    ASSERT_EQ(Balloons().size(), 1);
    EXPECT_EQ(Balloons()[0].Text, QStringLiteral("Значение поля должно быть выбрано из списка."));
    f.hide();
}

// The overwrite question is part of the value check on a save field, and its answer decides the
// result of ValidateFields: Cancel refuses the values, Yes accepts them. The required first field
// has a text, so the earlier pass does not get in the way.
TEST_F(FormDialogTest, AnExistingSaveFileIsOverwrittenOnlyAfterYes)
{
    TFormDialog& f = F();
    f.show();
    const QString tab = Existing(QStringLiteral("roads.tab"));
    f.AddField(0, QStringLiteral("Имя:"), QStringLiteral("B0"), QStringLiteral("x"), true, true, 80);
    f.AddField(15, QStringLiteral("Файл:"), QStringLiteral("B1"), tab, false, true, 200);
    f.SetValueCheck(1);
    const QString question = QStringLiteral("Файл: \"%1\" существует. Перезаписать?").arg(tab);

    // The answer is queued before the call, because the question is asked and answered inside
    // ValidateFields.
    messages_.Answer(platform::MessageButton::Cancel);
    EXPECT_FALSE(f.ValidateFields());
    ASSERT_EQ(messages_.Shown.size(), 1);
    EXPECT_EQ(messages_.Shown[0].Kind, MessageKind::Question);
    EXPECT_EQ(messages_.Shown[0].Text, question);
    EXPECT_EQ(messages_.Shown[0].Buttons, platform::MessageButton::Yes | platform::MessageButton::Cancel);
    EXPECT_EQ(f.focusWidget(), f.Fields[1].Control);
    // A refusal by the user is not an error in the value: the focus returns to the file field, but
    // no warning balloon appears.
    EXPECT_TRUE(Balloons().isEmpty());

    messages_.Clear();
    messages_.Answer(platform::MessageButton::Yes);
    EXPECT_TRUE(f.ValidateFields());
    EXPECT_EQ(messages_.OfKind(MessageKind::Question).size(), 1);
    // Confirms that the question took the queued Yes and was not passed over with some default
    // answer.
    EXPECT_EQ(messages_.Unanswered, 0);
    f.hide();
}

// Follows one dialog through refused and accepted saves and then through three ways of leaving
// without saving. It shows that both ways of saving go through ValidateFields and that leaving
// does not.
TEST_F(FormDialogTest, OnlySaveAndCtrlSAcceptAndOnlyAfterTheChecks)
{
    TFormDialog& f = F();
    // Required and value-checked at once, so three texts cover the three outcomes: empty fails the
    // first pass, "0" the second, and "42" is accepted.
    f.AddField(0, QStringLiteral("Шаг:"), QStringLiteral("B0"), QString(), true, true, 80);
    f.SetValueCheck(0);
    QAction* save = f.findChild<QAction*>(QStringLiteral("MenuSave"));
    ASSERT_NE(save, nullptr);
    EXPECT_EQ(save->shortcut(), QKeySequence(QStringLiteral("Ctrl+S")));

    DialogScripts dialogs;
    dialogs.Then([&](QDialog& d) {
        f.BSave->click();
        // A refused save leaves the window open; the script goes on typing into the same dialog
        // and does not need a second ShowModal.
        EXPECT_TRUE(d.isVisible());
        ASSERT_EQ(Balloons().size(), 1);
        EXPECT_EQ(Balloons()[0].Text, QStringLiteral("Поле должно иметь значение."));
        TypeText(Edit("B0"), QStringLiteral("0"));
        // Triggers the action behind Ctrl+S directly, so the test does not depend on the window
        // being active, which a shortcut needs.
        save->trigger();
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(Balloons().last().Text, QStringLiteral("Значение поля не может быть равным 0."));
        Edit("B0")->clear();
        TypeText(Edit("B0"), QStringLiteral("42"));
        save->trigger();
        EXPECT_FALSE(d.isVisible());
    });
    EXPECT_EQ(f.ShowModal(), mrOk);

    // Shown again without Clear: the value typed before is still there. Cancel, Esc and the close
    // button never check (the field is emptied first so that a check would fail).
    const std::function<void(QDialog&)> closers[] = {
        [&](QDialog&) { f.BCancel->click(); },
        [&](QDialog& d) { KeyClick(&d, Qt::Key_Escape); },
        [&](QDialog& d) { d.close(); },
    };
    // Just the first round can find "42" in the field, because each round empties it before
    // closing.
    bool first = true;
    for (const auto& close : closers) {
        dialogs.Then([&](QDialog& d) {
            if (first) {
                EXPECT_EQ(Edit("B0")->text(), QStringLiteral("42"));
            }
            first = false;
            Edit("B0")->clear();
            // The failed saves above left balloons behind. They are dropped here, so that the
            // empty list below shows that closing ran no check.
            messages_.Clear();
            close(d);
            EXPECT_FALSE(d.isVisible());
            EXPECT_TRUE(messages_.Shown.isEmpty());
        });
        EXPECT_EQ(f.ShowModal(), mrCancel);
    }
    // A script left over would mean that one of the ShowModal calls did not open a dialog.
    EXPECT_EQ(dialogs.Pending(), 0);
}

// Walks through the file pickers: opening one file, several files, saving, cancelling, and what
// Clear resets. Each gesture blocks until the queued script has closed the file dialog, so the
// field can be compared right after it.
TEST_F(FormDialogTest, APickedFileFillsTheFieldAndTheLinkedSaveField)
{
    TFormDialog& f = F();
    const QString mif = Existing(QStringLiteral("roads.mif"));
    const QString second = Existing(QStringLiteral("rivers.mif"));
    f.AddField(14, QStringLiteral("Откуда:"), QStringLiteral("B0"), QString(), false, true, 200);
    f.AddField(15, QStringLiteral("Куда:"), QStringLiteral("B1"), QString(), false, true, 200);
    f.LinkSaveField(0, 1);
    // Gives the linked save field its extension: picking roads.mif in field 0 fills field 1 with
    // the same folder and name, ending in .tab.
    f.SaveDialog1.DefaultExt = QStringLiteral("tab");
    EXPECT_EQ(f.Fields[0].LinkedField, 1);

    DialogScripts dialogs;
    dialogs.Then([&](QDialog& d) {
        auto& open = static_cast<QFileDialog&>(d);
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Открыть файл"));
        // The script needs Qt's own dialog: a native one could not be filled in through its child
        // widgets.
        EXPECT_TRUE(open.testOption(QFileDialog::DontUseNativeDialog));
        EXPECT_EQ(open.fileMode(), QFileDialog::ExistingFile);
        EXPECT_EQ(open.nameFilters(), QStringList{QStringLiteral("Все файлы (*)")});
        TypeFileName(open, mif);
        // accept() is protected in QFileDialog but public in QDialog, hence the cast to the base.
        // The call is virtual, so QFileDialog's own handling of the typed name still runs.
        static_cast<QDialog&>(open).accept();
    });
    KeyClick(Edit("B0"), Qt::Key_F2);
    EXPECT_EQ(dialogs.Shown, QStringList{QStringLiteral("OpenDialog1")});
    EXPECT_EQ(Edit("B0")->text(), mif);
    EXPECT_EQ(Edit("B1")->text(), dir_.file(QStringLiteral("roads.tab")));

    // Space does not open a file field; with multiple selection both files come back joined with ";",
    // and the dialog starts from the first file of the field.
    KeyClick(Edit("B0"), Qt::Key_Space);
    // Still one dialog in the list, so the space key opened nothing. Had it opened one, no script
    // would have been waiting to close it.
    EXPECT_EQ(dialogs.Shown.size(), 1);
    f.OpenDialog1.MultiSelect = true;
    dialogs.Then([&](QDialog& d) {
        auto& open = static_cast<QFileDialog&>(d);
        EXPECT_EQ(open.fileMode(), QFileDialog::ExistingFiles);
        EXPECT_EQ(QDir::cleanPath(open.directory().absolutePath()), QDir::cleanPath(dir_.path()));
        QLineEdit* name = open.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        // The field holds a full path; the dialog splits it, starts in its folder and offers the
        // bare name.
        EXPECT_EQ(name->text(), QStringLiteral("roads.mif"));
        name->clear();
        // Several names are typed the way Qt's dialog expects them, in quotes with blanks between,
        // relative to the folder it shows.
        TypeText(name, QStringLiteral("\"roads.mif\" \"rivers.mif\""));
        static_cast<QDialog&>(open).accept();
    });
    testsupport::DoubleClick(Edit("B0"), QPoint(5, 5));
    const QStringList picked = Edit("B0")->text().split(QLatin1Char(';'));
    // Compared as sets, because the order in which the dialog returns the files is not part of
    // what is being tested.
    EXPECT_EQ(QSet<QString>(picked.begin(), picked.end()), QSet<QString>({mif, second}));

    // The save field's own dialog: the name typed there, no overwrite question of its own.
    dialogs.Then([&](QDialog& d) {
        auto& saveDialog = static_cast<QFileDialog&>(d);
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Сохранить файл"));
        EXPECT_EQ(saveDialog.acceptMode(), QFileDialog::AcceptSave);
        // The dialog must not ask about overwriting, since ValidateFields asks on saving;
        // otherwise the user would answer the same question twice.
        EXPECT_TRUE(saveDialog.testOption(QFileDialog::DontConfirmOverwrite));
        EXPECT_EQ(saveDialog.defaultSuffix(), QStringLiteral("tab"));
        // Typed without an extension; the default suffix makes it out.tab.
        TypeFileName(saveDialog, dir_.file(QStringLiteral("out")));
        static_cast<QDialog&>(saveDialog).accept();
    });
    f.Fields[1].Button->click();
    EXPECT_EQ(Edit("B1")->text(), dir_.file(QStringLiteral("out.tab")));
    // Cancelled: the field keeps its text.
    dialogs.Then([&](QDialog& d) { d.reject(); });
    KeyClick(Edit("B1"), Qt::Key_F2);
    EXPECT_EQ(Edit("B1")->text(), dir_.file(QStringLiteral("out.tab")));
    EXPECT_EQ(dialogs.Pending(), 0);

    // Clear puts the filters and the default extension back, and multiple selection off.
    f.OpenDialog1.Filter = QStringLiteral("MapInfo|*.tab;*.mif|Все файлы|*.*");
    // A changed filter, so that the comparison after Clear shows a real reset and not a value that
    // was there all along.
    f.Clear();
    EXPECT_EQ(f.OpenDialog1.Filter, QStringLiteral("Все файлы|*.*"));
    EXPECT_EQ(f.SaveDialog1.DefaultExt, QString());
    EXPECT_FALSE(f.OpenDialog1.MultiSelect);
    // The filter text is a list of name and pattern pairs divided by "|". Semicolons between
    // patterns become blanks, and "*.*" becomes "*", since in Qt the former would leave out file
    // names without a dot.
    EXPECT_EQ(FileDialogNameFilters(QStringLiteral("MapInfo|*.tab;*.mif|Все файлы|*.*")),
              QStringList({QStringLiteral("MapInfo (*.tab *.mif)"), QStringLiteral("Все файлы (*)")}));
}

// An expression is kept in a single line edit with carriage returns between its lines. The editors
// see a list of lines or line feeds instead, and the test checks that the change there and back
// loses neither blanks nor empty lines.
TEST_F(FormDialogTest, ExpressionFieldsOpenTheEditorAndF12InsertsQuotes)
{
    TFormDialog& f = F();
    f.AddField(8, QStringLiteral("Текст:"), QStringLiteral("B0"), QStringLiteral("ab"), false, true, 0);
    QLineEdit* e = Edit("B0");
    // Between the two letters, so the quotes must go in at the caret. It ends at 3, after both
    // quotes: "a«»|b".
    e->setCursorPosition(1);
    KeyClick(e, Qt::Key_F12);
    EXPECT_EQ(e->text(), QStringLiteral("a«»b"));
    EXPECT_EQ(e->cursorPosition(), 3);

    // The plain window: the lines in EBody, back joined with carriage returns; Cancel changes nothing.
    e->setText(QStringLiteral("первая\rвторая"));
    DialogScripts dialogs;
    dialogs.Then([&](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Редактор выражений"));
        auto* body = d.findChild<QPlainTextEdit*>(QStringLiteral("EBody"));
        ASSERT_NE(body, nullptr);
        EXPECT_EQ(body->toPlainText(), QStringLiteral("первая\nвторая"));
        // The blank at the end of the first line must come back, so the lines may not be trimmed
        // on the way.
        body->setPlainText(QStringLiteral("[БД x] \nконец"));
        d.findChild<QPushButton*>(QStringLiteral("BOk"))->click();
    });
    KeyClick(e, Qt::Key_F2);
    EXPECT_EQ(e->text(), QStringLiteral("[БД x] \rконец"));
    dialogs.Then([&](QDialog& d) {
        d.findChild<QPlainTextEdit*>(QStringLiteral("EBody"))->setPlainText(QStringLiteral("другое"));
        d.findChild<QPushButton*>(QStringLiteral("BCancel"))->click();
    });
    testsupport::DoubleClick(e, QPoint(5, 5));
    EXPECT_EQ(e->text(), QStringLiteral("[БД x] \rконец"));
    KeyClick(e, Qt::Key_Space); // not a key of expression fields
    EXPECT_EQ(dialogs.Shown,
              QStringList({QStringLiteral("FormEditExpression"), QStringLiteral("FormEditExpression")}));

    // An installed editor gets the lines and gives them back the same way.
    ExpressionEditorScope scope;
    QStringList received;
    bool answer = true;
    // The installed function changes Lines in place and returns whether the result is to be taken.
    // The dialog passes itself as Parent, so that a window opened by the editor can belong to it.
    SetExpressionEditor([&](QStringList& Lines, QWidget* Parent) {
        received = Lines;
        EXPECT_EQ(Parent, &f);
        if (answer)
            Lines = {QStringLiteral("x"), QStringLiteral(" y "), QString()};
        return answer;
    });
    f.Fields[0].Button->click();
    EXPECT_EQ(received, QStringList({QStringLiteral("[БД x] "), QStringLiteral("конец")}));
    // The three lines are joined as they are: " y " keeps its blanks and the empty last line shows
    // as a trailing carriage return.
    EXPECT_EQ(e->text(), QStringLiteral("x\r y \r"));
    answer = false;
    // Goes to the picker directly, without the button. The editor answers false here, so the text
    // has to stay as it was.
    f.FieldPick(0);
    EXPECT_EQ(e->text(), QStringLiteral("x\r y \r"));
}

// Opens the colour and font pickers in turn and checks that an accepted choice reaches the field's
// value as well as its look, while a rejected one changes neither.
TEST_F(FormDialogTest, ColourAndFontFieldsTakeWhatTheirDialogsChose)
{
    TFormDialog& f = F();
    f.AddField(4, QStringLiteral("Цвет:"), QStringLiteral("B0"), QStringLiteral("clBlue"), false, true, 0);
    f.AddField(7, QStringLiteral("Шрифт:"), QStringLiteral("B1"), QString(), false, true, 0);
    const int height = Edit("B1")->height();
    // Colour values hold red in the lowest byte and blue in the highest of the three, so blue is
    // 0xFF0000 here but QColor(0, 0, 255) for Qt. Mixing up the two orders would swap red and
    // blue.
    EXPECT_EQ(f.FieldColor(QStringLiteral("B0")), 0xFF0000);
    EXPECT_EQ(Edit("B0")->palette().color(QPalette::Base), QColor(0, 0, 255));

    DialogScripts dialogs;
    dialogs.Then([&](QDialog& d) {
        auto& colours = static_cast<QColorDialog&>(d);
        EXPECT_TRUE(colours.testOption(QColorDialog::DontUseNativeDialog));
        // The dialog has to open on the field's present colour, so that accepting without a change
        // keeps it.
        EXPECT_EQ(colours.currentColor(), QColor(0, 0, 255));
        colours.setCurrentColor(QColor(255, 0, 0));
        colours.accept();
    });
    KeyClick(Edit("B0"), Qt::Key_Space);
    EXPECT_EQ(f.FieldColor(QStringLiteral("B0")), 0x0000FF);
    EXPECT_EQ(Edit("B0")->palette().color(QPalette::Base), QColor(255, 0, 0));
    // The custom colours are kept in usercolors.dat after an accepted pick.
    EXPECT_TRUE(QFileInfo::exists(dir_.file(QStringLiteral("usercolors.dat"))));
    dialogs.Then([&](QDialog& d) { d.reject(); });
    KeyClick(Edit("B0"), Qt::Key_F2);
    EXPECT_EQ(f.FieldColor(QStringLiteral("B0")), 0x0000FF);

    QFont start(QStringLiteral("DejaVu Sans"), 9);
    // The lookup ignores case here as well: "b1" sets the font of B1.
    f.SetFieldFont(QStringLiteral("b1"), start);
    dialogs.Then([&](QDialog& d) {
        auto& fonts = static_cast<QFontDialog&>(d);
        EXPECT_TRUE(fonts.testOption(QFontDialog::DontUseNativeDialog));
        EXPECT_EQ(fonts.currentFont().family(), start.family());
        QFont chosen(QStringLiteral("DejaVu Serif"), 16);
        chosen.setBold(true);
        fonts.setCurrentFont(chosen);
        fonts.accept();
    });
    f.Fields[1].Button->click();
    const QFont font = f.FieldFont(QStringLiteral("B1"));
    EXPECT_EQ(font.family(), QStringLiteral("DejaVu Serif"));
    EXPECT_EQ(font.pointSize(), 16);
    EXPECT_TRUE(font.bold());
    // The sample is now drawn in 16 points, but the edit keeps its height; growing would run it
    // into the row below.
    EXPECT_EQ(Edit("B1")->height(), height);
    EXPECT_EQ(dialogs.Shown, QStringList({QStringLiteral("ColorDialog1"), QStringLiteral("ColorDialog1"),
                                          QStringLiteral("FontDialog1")}));

    // A disabled field opens nothing; the map field's picker does nothing at all.
    f.AddField(4, QStringLiteral("Выкл:"), QStringLiteral("B2"), QString(), false, false, 0);
    f.AddField(6, QStringLiteral("Карта:"), QStringLiteral("B3"), QStringLiteral("Карта 1"), false, true,
               100);
    // FieldPick is called directly, past the disabled button, so the picker itself has to look at
    // the enabled state.
    f.FieldPick(2);
    KeyClick(Edit("B3"), Qt::Key_F2);
    f.Fields[3].Button->click();
    EXPECT_EQ(Edit("B3")->text(), QStringLiteral("Карта 1"));
    // Still the three dialogs from before: neither the disabled colour field nor the map field
    // opened one.
    EXPECT_EQ(dialogs.Shown.size(), 3);
}

// Whether a font field has a colour is settled when it is added: a colour text as value gives it a
// second button, an empty value does not. The first field covers the plain case, the second the
// colour, the third the disabled state.
TEST_F(FormDialogTest, AFontFieldGivenAColourShowsItAndItsColourButtonChangesIt)
{
    TFormDialog& f = F();
    f.AddField(7, QStringLiteral("Шрифт:"), QStringLiteral("B0"), QString(), false, true, 0);
    f.AddField(7, QStringLiteral("Шрифт:"), QStringLiteral("B1"), QStringLiteral("clRed"), false, true, 0);
    f.AddField(7, QStringLiteral("Выкл:"), QStringLiteral("B2"), QStringLiteral("clRed"), false, false, 0);
    // Without a colour the field is the font alone.
    EXPECT_EQ(f.Fields[0].ColorButton, nullptr);
    EXPECT_EQ(f.FieldFontColor(QStringLiteral("B0")), 0);
    // Setting a colour on a field that was added without one is ignored, and reading it gives 0
    // before and after.
    f.SetFieldFontColor(QStringLiteral("B0"), 0xFF0000);
    EXPECT_EQ(f.FieldFontColor(QStringLiteral("B0")), 0);

    const TCreatedCtrl& c = f.Fields[1];
    ASSERT_NE(c.ColorButton, nullptr);
    EXPECT_EQ(c.ColorButton->text(), QStringLiteral("Цвет..."));
    // The colour button follows directly on the "..." button, and the window has to be wide enough
    // for it.
    EXPECT_EQ(c.ColorButton->geometry().topLeft(), QPoint(Right(c.Button), c.Control->y()));
    EXPECT_GE(f.width(), Right(c.ColorButton) + 8);
    EXPECT_EQ(f.FieldFontColor(QStringLiteral("b1")), 0x0000FF);
    EXPECT_EQ(Edit("B1")->palette().color(QPalette::Text), QColor(255, 0, 0));
    f.SetFieldFontColor(QStringLiteral("B1"), 0x008000);
    EXPECT_EQ(Edit("B1")->palette().color(QPalette::Text), QColor(0, 128, 0));

    DialogScripts dialogs;
    dialogs.Then([&](QDialog& d) {
        auto& colours = static_cast<QColorDialog&>(d);
        EXPECT_EQ(colours.currentColor(), QColor(0, 128, 0));
        colours.setCurrentColor(QColor(0, 0, 255));
        colours.accept();
    });
    // The dialog is expected to open on the green set two steps earlier and to hand back blue,
    // which is 0xFF0000 in the field's byte order.
    c.ColorButton->click();
    EXPECT_EQ(f.FieldFontColor(QStringLiteral("B1")), 0xFF0000);
    EXPECT_EQ(Edit("B1")->palette().color(QPalette::Text), QColor(0, 0, 255));
    // The colour moves with its field when the fields are aligned; a disabled field opens nothing.
    f.AlignFields();
    // Aligning moves the control and its "..." button; the colour button must be moved too, or a
    // gap or an overlap would appear.
    EXPECT_EQ(c.ColorButton->x(), Right(c.Button));
    f.Fields[2].ColorButton->click();
    EXPECT_EQ(dialogs.Shown, QStringList{QStringLiteral("ColorDialog1")});
}

// The four style kinds each open their own picker, which edits the style object the caller passed
// in. The test changes one property per kind, checks it on the caller's object and, for line and
// region, in the redrawn sample.
TEST_F(FormDialogTest, StyleFieldsOpenThePickerOfTheirKindOnTheCallersStyle)
{
    TFormDialog& f = F();
    engine::Style symbol, line, region, text;
    f.AddField(9, QStringLiteral("Символ:"), QStringLiteral("B0"), symbol, false, true, 0);
    f.AddField(10, QStringLiteral("Линия:"), QStringLiteral("B1"), line, false, true, 0);
    f.AddField(11, QStringLiteral("Область:"), QStringLiteral("B2"), region, false, true, 0);
    f.AddField(12, QStringLiteral("Текст:"), QStringLiteral("B3"), text, false, true, 0);
    // A style field added through the text overload has no style to pick.
    f.AddField(10, QStringLiteral("Без стиля:"), QStringLiteral("B4"), QStringLiteral("123456"), false, true,
               0);
    // The text overload has no style to point to, so Style is null and the button must do nothing.
    // This is checked at the end of the test.
    EXPECT_EQ(f.Fields[4].Style, nullptr);

    // True when some pixel lies within 40 of the colour in each channel. The tolerance allows for
    // blended edges in the drawn samples, yet still keeps black, red and green apart.
    auto hasColour = [](const QImage& Image, QColor Colour) {
        for (int y = 0; y < Image.height(); ++y)
            for (int x = 0; x < Image.width(); ++x) {
                const QColor c = Image.pixelColor(x, y);
                if (std::abs(c.red() - Colour.red()) < 40 && std::abs(c.green() - Colour.green()) < 40 &&
                    std::abs(c.blue() - Colour.blue()) < 40)
                    return true;
            }
        return false;
    };
    auto colourButton = [](QDialog& d) {
        auto* b = d.findChild<engine::ColorButton*>(QStringLiteral("Color"));
        // EXPECT and not ASSERT, since the lambda returns a pointer.
        EXPECT_NE(b, nullptr);
        return b;
    };
    DialogScripts dialogs;
    // Showing draws every sample; the line sample is black.
    dialogs.Then([&](QDialog&) {
        // The glyph is drawn when the dialog is shown. That there is no red yet makes the later
        // check for red meaningful.
        EXPECT_TRUE(hasColour(f.Fields[1].Glyph, Qt::black));
        EXPECT_FALSE(hasColour(f.Fields[1].Glyph, Qt::red));
        EXPECT_FALSE(f.Fields[1].Button->icon().isNull());
        f.BCancel->click();
    });
    EXPECT_EQ(f.ShowModal(), mrCancel);

    dialogs.Then([&](QDialog& d) {
        auto& pick = static_cast<TFormSymbolPick&>(d);
        // The symbols fill a table of 16 columns starting with character 32. Character 40 is the
        // eighth after that, so 8 / 16 = 0 and 8 % 16 = 8 give row 0, column 8.
        const QRect cell =
            pick.BoxSymbol->visualRect(pick.BoxSymbol->model()->index((40 - 32) / 16, (40 - 32) % 16));
        testsupport::Click(pick.BoxSymbol->viewport(), cell.center());
        pick.BOk->click();
    });
    f.Fields[0].Button->click();
    EXPECT_EQ(symbol.SymbolCharacter(), 40);

    dialogs.Then([&](QDialog& d) {
        // The colour is given through the button's value, which saves opening a further colour
        // dialog from inside the picker.
        colourButton(d)->SetValue(engine::ColorFromRgb(255, 0, 0));
        d.accept();
    });
    f.Fields[1].Button->click();
    EXPECT_EQ(line.LineColor(), engine::ColorFromRgb(255, 0, 0));
    // The sample has to be drawn again after an accepted pick, not just at the next showing.
    EXPECT_TRUE(hasColour(f.Fields[1].Glyph, Qt::red));

    dialogs.Then([&](QDialog& d) {
        auto* pattern = d.findChild<QComboBox*>(QStringLiteral("Pattern"));
        ASSERT_NE(pattern, nullptr);
        // Looks the pattern up by its stored number, so the check does not depend on the order of
        // the items in the list.
        pattern->setCurrentIndex(pattern->findData(2));
        colourButton(d)->SetValue(engine::ColorFromRgb(0, 255, 0));
        d.accept();
    });
    f.Fields[2].Button->click();
    EXPECT_EQ(region.RegionPattern(), 2);
    EXPECT_EQ(region.RegionColor(), engine::ColorFromRgb(0, 255, 0));
    EXPECT_TRUE(hasColour(f.Fields[2].Glyph, Qt::green));

    dialogs.Then([&](QDialog& d) {
        colourButton(d)->SetValue(engine::ColorFromRgb(0, 0, 255));
        d.accept();
    });
    f.Fields[3].Button->click();
    EXPECT_EQ(text.TextFontColor(), engine::ColorFromRgb(0, 0, 255));

    // Cancelled: the caller's style stays as it was.
    const engine::Style before = line;
    dialogs.Then([&](QDialog& d) {
        colourButton(d)->SetValue(engine::ColorFromRgb(1, 2, 3));
        d.reject();
    });
    f.Fields[1].Button->click();
    EXPECT_TRUE(line == before);
    // Double click and F2 do not open a style picker, nor does the button of a field without a style.
    KeyClick(f.Fields[1].Control, Qt::Key_F2);
    f.Fields[4].Button->click();
    // Six names in order: the dialog itself, the four pickers and the line picker that was
    // cancelled. F2 and the button without a style added none.
    EXPECT_EQ(dialogs.Shown, QStringList({QStringLiteral("FormDialog"), QStringLiteral("FormSymbolPick"),
                                          QStringLiteral("LineStyleDlg"), QStringLiteral("RegionStyleDlg"),
                                          QStringLiteral("TextStyleDlg"), QStringLiteral("LineStyleDlg")}));
}

// The field holds a reference to the caller's projection record. The test starts from a known
// catalogue entry, switches to the first UTM projection in the picker and checks that record and
// shown clause change together; a cancelled picker changes neither.
TEST_F(FormDialogTest, AProjectionFieldShowsItsClauseAndChangesTheCallersRecord)
{
    LoadCatalogue();
    TFormDialog& f = F();
    mxProjection p;
    // Goes through the whole catalogue without stopping, so the last entry with these parameters
    // is the one used. The assertion after the loops catches a catalogue that has none.
    for (const mxCoordSys& g : std::as_const(ProjectionCatalogue))
        for (const mxProjection& e : g.Projections)
            if (e.Params == QStringLiteral("0,7"))
                p = e;
    ASSERT_EQ(p.Params, QStringLiteral("0,7"));
    QString clause;
    ProjectionClause(p, clause);
    f.AddField(13, QStringLiteral("Проекция:"), QStringLiteral("B0"), p, false, true, 250);
    EXPECT_EQ(Edit("B0")->text(), clause);
    EXPECT_TRUE(Edit("B0")->isReadOnly());

    int utm = -1;
    for (int i = 0; i < ProjectionCatalogue.size(); ++i)
        if (ProjectionCatalogue.at(i).Name.startsWith(QStringLiteral("UTM")))
            utm = i;
    // utm is still -1 when no group name starts with "UTM", and using it as an index would fail.
    ASSERT_GE(utm, 0);
    DialogScripts dialogs;
    dialogs.Then([&](QDialog& d) {
        auto& picker = static_cast<TFormDlgMapProj&>(d);
        EXPECT_FALSE(picker.GroupBoxBounds->isHidden());
        // Choosing a group makes its first projection the current one, which is why the result is
        // compared with Projections.at(0).
        picker.ComboBoxCoordSys->setCurrentIndex(utm);
        picker.BSave->click();
    });
    KeyClick(Edit("B0"), Qt::Key_Space);
    EXPECT_EQ(dialogs.Shown, QStringList{QStringLiteral("FormDlgMapProj")});
    EXPECT_EQ(p.Params, ProjectionCatalogue.at(utm).Projections.at(0).Params);
    QString after;
    // Builds the clause again from the changed record, so the comparison shows that the edit
    // displays what the record now holds.
    ProjectionClause(p, after);
    EXPECT_NE(after, clause);
    EXPECT_TRUE(after.contains(QStringLiteral("Earth Projection 8"))) << after.toStdString();
    EXPECT_EQ(Edit("B0")->text(), after);

    // Cancelled: record and text stay.
    const QString params = p.Params;
    dialogs.Then([&](QDialog& d) { KeyClick(&d, Qt::Key_Escape); });
    f.Fields[0].Button->click();
    EXPECT_EQ(p.Params, params);
    EXPECT_EQ(Edit("B0")->text(), after);
}

// Each text is checked twice: through a field that was given it, and through the free function
// that turns the text into a value. The two must agree, except that the date function takes its
// fallback from the caller.
TEST_F(FormDialogTest, ColourDateAndCheckValuesReadTheirTexts)
{
    const QDate today = QDate::currentDate();
    // Columns that do not belong to a row's kind are not looked at. Unreadable colours give 0,
    // unreadable or impossible dates such as 31.02.2024 give today, and a check box is set by a
    // number other than 0 or by "true" in either spelling.
    const struct {
        int Kind;
        const char* Value;
        qint32 Colour;
        QDate Date;
        bool Checked;
    } cases[] = {
        {4, "255", 0x0000FF, {}, false},
        {4, "clRed", 0x0000FF, {}, false},
        {4, "$000000FF", 0x0000FF, {}, false},
        {4, "clWhite", 0xFFFFFF, {}, false},
        {4, "xyz", 0, {}, false},
        {4, "", 0, {}, false},
        {2, "31.01.2024", 0, QDate(2024, 1, 31), false},
        {2, "1.2.2024", 0, QDate(2024, 2, 1), false},
        {2, "x", 0, today, false},
        {2, "31.02.2024", 0, today, false},
        {3, "-1", 0, {}, true},
        {3, "1", 0, {}, true},
        {3, "True", 0, {}, true},
        {3, "true", 0, {}, true},
        {3, "2.5", 0, {}, true},
        {3, "0", 0, {}, false},
        {3, "False", 0, {}, false},
        {3, "x", 0, {}, false},
        {3, "", 0, {}, false},
    };
    TFormDialog& f = F();
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.Kind << " \"" << c.Value << "\"");
        f.Clear();
        f.AddField(quint8(c.Kind), QStringLiteral("Значение:"), QStringLiteral("B0"),
                   QString::fromUtf8(c.Value), false, true, 100);
        switch (c.Kind) {
        case 4:
            EXPECT_EQ(f.FieldColor(QStringLiteral("B0")), c.Colour);
            EXPECT_EQ(Edit("B0")->palette().color(QPalette::Base), engine::ColorToQColor(c.Colour));
            EXPECT_EQ(DialogColorValue(QString::fromUtf8(c.Value)), c.Colour);
            break;
        case 2:
            EXPECT_EQ(f.FieldDate(QStringLiteral("B0")), c.Date);
            // The fallback is a date that no row uses. A text the field turned into today must
            // give this date here, which tells a fallback from a date that was really read.
            EXPECT_EQ(DialogDateValue(QString::fromUtf8(c.Value), QDate(2001, 2, 3)),
                      c.Date == today ? QDate(2001, 2, 3) : c.Date);
            break;
        default:
            EXPECT_EQ(f.FieldChecked(QStringLiteral("B0")), c.Checked);
            EXPECT_EQ(DialogCheckValue(QString::fromUtf8(c.Value)), c.Checked);
            break;
        }
    }
    // A system colour given by the caller comes back as it was, shown black.
    f.Clear();
    f.AddField(4, QStringLiteral("Цвет:"), QStringLiteral("B0"), QStringLiteral("clBtnFace"), false, true, 0);
    // The literal lies above the positive range of qint32, so it is cast to get the same negative
    // number that the field returns.
    EXPECT_EQ(f.FieldColor(QStringLiteral("B0")), qint32(0xFF00000F));
    // Texts read back from the other kinds; a memo joins its lines with carriage returns.
    f.Clear();
    f.AddField(16, QStringLiteral("Текст:"), QStringLiteral("B0"), QStringLiteral("a\rb"), false, true, 100);
    f.AddField(2, QStringLiteral("Дата:"), QStringLiteral("B1"), QStringLiteral("05.03.2021"), false, true,
               100);
    // The memo turns the carriage return into a line break of its own; reading the text back, two
    // lines below, turns it into "\r" again.
    EXPECT_EQ(qobject_cast<QPlainTextEdit*>(f.FieldControl(QStringLiteral("B0")))->toPlainText(),
              QStringLiteral("a\nb"));
    EXPECT_EQ(Text(QStringLiteral("B0")), QStringLiteral("a\rb"));
    EXPECT_EQ(Text(QStringLiteral("B1")), QStringLiteral("05.03.2021"));
}

// Two matters of typing: the keypad's decimal key, handled by a hook that exists while the window
// is shown, and the filters that may be set on an edit by number.
TEST_F(FormDialogTest, TheKeypadDecimalKeyTypesAPointAndEditFiltersKeepTheirCharacters)
{
    TFormDialog& f = F();
    f.AddField(0, QStringLiteral("Число:"), QStringLiteral("B0"), QString(), false, true, 100);
    QLineEdit* e = Edit("B0");
    // Builds the event by hand so that key, keypad modifier and text can be chosen separately.
    // sendEvent delivers it at once, so the edit can be read on the next line.
    auto press = [](QWidget* To, Qt::Key Key, Qt::KeyboardModifiers Mods, const QString& Text) {
        QKeyEvent event(QEvent::KeyPress, Key, Mods, Text);
        QCoreApplication::sendEvent(To, &event);
    };
    // The hook is in place from here until hide(), so the presses in between are the ones it can
    // change.
    f.show();
    press(e, Qt::Key_1, Qt::KeypadModifier, QStringLiteral("1"));
    press(e, Qt::Key_Comma, Qt::KeypadModifier, QStringLiteral(","));
    // The flag is set by the decimal key and lasts until the next key press, which clears it. The
    // comma itself has already gone in as a point.
    EXPECT_TRUE(f.KeypadDecimal);
    press(e, Qt::Key_5, Qt::KeypadModifier, QStringLiteral("5"));
    EXPECT_FALSE(f.KeypadDecimal);
    EXPECT_EQ(e->text(), QStringLiteral("1.5"));
    // The keyboard's own comma stays a comma; a keypad key that gives "." gives one ".".
    press(e, Qt::Key_Comma, Qt::NoModifier, QStringLiteral(","));
    press(e, Qt::Key_Period, Qt::KeypadModifier, QStringLiteral("."));
    EXPECT_EQ(e->text(), QStringLiteral("1.5,."));
    f.hide();
    // The hook is gone with the window.
    e->clear();
    press(e, Qt::Key_Comma, Qt::KeypadModifier, QStringLiteral(","));
    EXPECT_EQ(e->text(), QStringLiteral(","));

    // Filter 0 keeps digits, 3 adds a minus, 2 takes digits with points and colons, and 4 lets the
    // whole text through. Filter 1 takes a number, with a comma turned into a point: "12,34567"
    // stops at four fraction digits, and in "-1234567890123.5" the thirteenth whole digit is
    // refused.
    const struct {
        int Filter;
        const char* Typed;
        const char* Kept;
    } filters[] = {
        {0, "12a3.-", "123"},      {1, "12,34567", "12.3456"}, {1, "-1234567890123.5", "-123456789012.5"},
        {2, "12.5:3x-", "12.5:3"}, {3, "-12a.", "-12"},        {4, "ab,1", "ab,1"},
    };
    for (const auto& c : filters) {
        SCOPED_TRACE(testing::Message() << c.Filter << " " << c.Typed);
        f.Clear();
        f.AddField(0, QStringLiteral("Число:"), QStringLiteral("B0"), QString(), false, true, 100);
        f.SetEditFilter(QStringLiteral("b0"), quint8(c.Filter));
        TypeText(Edit("B0"), QString::fromUtf8(c.Typed));
        EXPECT_EQ(Edit("B0")->text(), QString::fromUtf8(c.Kept));
    }
    // A second filter replaces the first; a control that is no edit takes none.
    f.Clear();
    f.AddField(0, QStringLiteral("Число:"), QStringLiteral("B0"), QString(), false, true, 100);
    f.AddField(1, QStringLiteral("Список:"), QStringLiteral("B1"), QString(), false, true, 100);
    f.SetEditFilter(QStringLiteral("B0"), 0);
    f.SetEditFilter(QStringLiteral("B0"), 3);
    f.SetEditFilter(QStringLiteral("B1"), 0);
    TypeText(Edit("B0"), QStringLiteral("-7x"));
    // The minus survives, which filter 0 would have removed, and the letter does not, so filter 3
    // alone is at work.
    EXPECT_EQ(Edit("B0")->text(), QStringLiteral("-7"));
    TypeText(Combo("B1")->lineEdit(), QStringLiteral("a1"));
    // B1 is a combo and not an edit, so the filter for digits was not applied and the letter
    // stays.
    EXPECT_EQ(Combo("B1")->currentText(), QStringLiteral("a1"));
}

// Two halves: how the chosen index follows the text as items are added, and how the owner-drawn
// lists look. The drawing is checked by painting the items into an image and counting dark pixels,
// which stands up better to small differences in rendering than comparing single pixels would.
TEST_F(FormDialogTest, ComboItemsFollowTheTextAndSamplesDrawTheirStyles)
{
    TFormDialog& f = F();
    f.AddField(1, QStringLiteral("Линия:"), QStringLiteral("B0"), QStringLiteral("Тире"), false, true, 120);
    f.AddComboItem(QStringLiteral("B0"), QStringLiteral("Нет"));
    // The text "Тире" was given before the list had such an item, so for now nothing is chosen and
    // the text stays.
    EXPECT_EQ(f.FieldItemIndex(QStringLiteral("B0")), -1);
    EXPECT_EQ(Combo("B0")->currentText(), QStringLiteral("Тире"));
    f.AddComboItems(QStringLiteral("B0"),
                    {QStringLiteral("Сплошная"), QStringLiteral("Тире"), QStringLiteral("Точка"),
                     QStringLiteral("Тире-Точка"), QStringLiteral("Тире-Точка-Точка")});
    // Once the item is there the combo finds it by its text: "Нет" is 0, "Сплошная" 1 and "Тире"
    // 2.
    EXPECT_EQ(f.FieldItemIndex(QStringLiteral("B0")), 2);
    f.SetComboIndex(QStringLiteral("B0"), 4);
    EXPECT_EQ(Text(QStringLiteral("B0")), QStringLiteral("Тире-Точка"));
    f.SetComboIndex(QStringLiteral("B0"), 40); // no such item: nothing changes
    EXPECT_EQ(f.FieldItemIndex(QStringLiteral("B0")), 4);
    // An index other than 0, so that the check after SetComboIcons can tell a kept choice from a
    // reset one.
    f.SetComboIndex(QStringLiteral("B0"), 1);

    f.AddField(1, QStringLiteral("Штриховка:"), QStringLiteral("B1"), QString(), false, true, 120);
    QStringList hatches = {QStringLiteral("Нет"),
                           QStringLiteral("Горизонтальная"),
                           QStringLiteral("Вертикальная"),
                           QStringLiteral("Пересечение"),
                           QStringLiteral("Диагональное пересечение"),
                           QStringLiteral("Диагональное влево"),
                           QStringLiteral("Диагональное вправо"),
                           QStringLiteral("Точки"),
                           QStringLiteral("Точки 2"),
                           QStringLiteral("Точки 3"),
                           QStringLiteral("Диагональные точки")};
    f.AddComboItems(QStringLiteral("B1"), hatches);
    f.SetComboIndex(QStringLiteral("B1"), 2);
    f.SetComboIcons(QStringLiteral("B0"), 1);
    f.SetComboIcons(QStringLiteral("B1"), 3);
    // The number selects what is drawn: 1 for lines and 3 for hatches. This call and the one with
    // an unknown name must be ignored; the hatch checks below would fail if it had replaced the 3.
    f.SetComboIcons(QStringLiteral("B1"), 2); // other kinds change nothing
    f.SetComboIcons(QStringLiteral("nope"), 1);
    // Owner-drawn combos are lists: the chosen item stays.
    EXPECT_FALSE(Combo("B0")->isEditable());
    EXPECT_EQ(f.FieldItemIndex(QStringLiteral("B0")), 1);
    EXPECT_EQ(f.FieldItemIndex(QStringLiteral("B1")), 2);

    const QSize item(120, 16);
    // Paints the items one below the other through the list's delegate, without opening the list.
    // Item i fills rows 16 * i to 16 * i + 15. The magenta ground shows up wherever the delegate
    // leaves a pixel unpainted.
    auto render = [&](QComboBox* Combo) {
        QImage all(item.width(), item.height() * Combo->count(), QImage::Format_RGB32);
        all.fill(Qt::magenta);
        QPainter p(&all);
        for (int i = 0; i < Combo->count(); ++i) {
            QStyleOptionViewItem option;
            option.rect = QRect(QPoint(0, i * item.height()), item);
            // Enabled but not selected, so no highlight colour is mixed into the dark pixels that
            // are counted.
            option.state = QStyle::State_Enabled;
            option.font = Combo->font();
            option.fontMetrics = Combo->fontMetrics();
            Combo->view()->itemDelegate()->paint(&p, option, Combo->model()->index(i, 0));
        }
        return all;
    };
    const QImage lines = render(Combo("B0"));
    const QImage hatch = render(Combo("B1"));
    auto dark = [](const QImage& I, int X, int Y) { return qGray(I.pixel(X, Y)) < 128; };
    // Counts the dark pixels of one image row from X1 up to, but not including, X2.
    auto darkInRow = [&](const QImage& I, int Y, int X1, int X2) {
        int n = 0;
        for (int x = X1; x < X2; ++x)
            n += dark(I, x, Y);
        return n;
    };
    // Counts the dark pixels of one item. SkipRow is a row of the whole image, not of the item,
    // and leaves the line itself out of the count; -1 matches no row and skips nothing.
    auto darkInItem = [&](const QImage& I, int Item, int SkipRow) {
        int n = 0;
        for (int y = Item * item.height(); y < (Item + 1) * item.height(); ++y)
            if (y != SkipRow)
                n += darkInRow(I, y, 0, item.width());
        return n;
    };
    // Every item on white; a line across the middle (top + 8) in its style, only there.
    for (int y = 0; y < lines.height(); ++y)
        for (int x = 0; x < lines.width(); ++x)
            ASSERT_NE(QColor(lines.pixel(x, y)), QColor(Qt::magenta)) << x << "," << y;
    // Items 1 to 3 begin at rows 16, 32 and 48, and the line runs 8 rows further down, so the
    // solid one is in row 24.
    const int solid = darkInRow(lines, 16 + 8, 0, item.width());
    const int dash = darkInRow(lines, 32 + 8, 0, item.width());
    const int dot = darkInRow(lines, 48 + 8, 0, item.width());
    EXPECT_EQ(solid, item.width());
    // The styles are told apart by how much of the row they cover: solid fills all 120 pixels,
    // dashes fewer, dots fewer still but not none.
    EXPECT_GT(dash, dot);
    EXPECT_GT(dot, 0);
    EXPECT_LT(dash, solid);
    for (int i = 1; i < 6; ++i) {
        SCOPED_TRACE(i);
        // With the middle row left out nothing dark may remain in the item: the line is one pixel
        // thick and no text is drawn beside it.
        EXPECT_EQ(darkInItem(lines, i, i * 16 + 8), 0);
    }
    // "Нет": the text "[нет]" at the top left, no line.
    EXPECT_GT(darkInItem(lines, 0, -1), 0);
    // The text stands in the left half, so a dark pixel in the right half of the middle row would
    // be a line. The comparison of row 3 below checks that both lists draw the same text.
    EXPECT_EQ(darkInRow(lines, 8, item.width() / 2, item.width()), 0);
    EXPECT_EQ(darkInRow(hatch, 8, item.width() / 2, item.width()), 0);
    EXPECT_GT(darkInItem(hatch, 0, -1), 0);
    EXPECT_EQ(darkInRow(lines, 3, 0, 40), darkInRow(hatch, 3, 0, 40));
    // Hatches within the item less 2 pixels on every side: "Вертикальная" has long rows of dark
    // pixels, "Горизонтальная" (vertical lines) none but dark pixels in the middle row.
    int longestRow = 0, longestRowVertical = 0;
    // Rows 32 to 47 are item 2 and rows 16 to 31 are item 1. The longest dark row tells the
    // direction of the hatch: lines across give a row with more than 60 of the 120 pixels dark,
    // upright lines stay below 40 in all their rows.
    for (int y = 32; y < 48; ++y)
        longestRow = std::max(longestRow, darkInRow(hatch, y, 0, item.width()));
    for (int y = 16; y < 32; ++y)
        longestRowVertical = std::max(longestRowVertical, darkInRow(hatch, y, 0, item.width()));
    EXPECT_GT(longestRow, item.width() / 2);
    EXPECT_LT(longestRowVertical, item.width() / 3);
    // Guards against an empty item 1, which would pass the check for short rows just as well.
    EXPECT_GT(darkInRow(hatch, 16 + 8, 0, item.width()), 10);
    // Item 0 is the text for no hatch and is left out. The outer columns 0, 1, 118 and 119 have to
    // stay light on all 16 rows of an item.
    for (int i = 1; i < hatches.size(); ++i) {
        SCOPED_TRACE(hatches[i].toStdString());
        EXPECT_GT(darkInItem(hatch, i, -1), 0);
        for (int y = i * 16; y < (i + 1) * 16; ++y)
            for (int x : {0, 1, item.width() - 2, item.width() - 1})
                EXPECT_FALSE(dark(hatch, x, y)) << x << "," << y;
    }
    // Compares the whole image with a stored picture, after the counts above have named the
    // individual rules, so a plain mistake is reported by the more telling check.
    EXPECT_TRUE(testsupport::MatchesControlImage(lines, QStringLiteral("form_dialog_pen_styles"), 40, 30));
    EXPECT_TRUE(testsupport::MatchesControlImage(hatch, QStringLiteral("form_dialog_hatches"), 40, 30));
}

// OnSelectMapWndClick finds its fields by name, so the combo must be B0 and the fields it controls
// must bear the numbers used here. It is called directly with the combo as sender.
TEST_F(FormDialogTest, MapWindowChoiceEnablesTheMapFields)
{
    TFormDialog& f = F();
    f.AddField(1, QStringLiteral("Карта:"), QStringLiteral("B0"), QString(), false, true, 150);
    f.AddComboItems(QStringLiteral("B0"), {QStringLiteral("[нет]"), QStringLiteral("Карта 1")});
    for (int i = 1; i <= 10; ++i)
        f.AddField(0, QStringLiteral("Поле:"), QStringLiteral("B%1").arg(i), QString(), false, true, 50);
    // One character for each of B1 to B10, so that a failure shows the whole pattern at once.
    auto enabled = [&] {
        QString states;
        for (int i = 1; i <= 10; ++i)
            states += f.FieldControl(QStringLiteral("B%1").arg(i))->isEnabled() ? QLatin1Char('1')
                                                                                : QLatin1Char('0');
        return states;
    };
    f.SetComboIndex(QStringLiteral("B0"), 0);
    f.OnSelectMapWndClick(Combo("B0"));
    // With item 0, no map, B5 to B9 are switched off while B1 to B4 and B10 stay on. With a map
    // chosen all ten are on again.
    EXPECT_EQ(enabled(), QStringLiteral("1111000001"));
    f.SetComboIndex(QStringLiteral("B0"), 1);
    f.OnSelectMapWndClick(Combo("B0"));
    EXPECT_EQ(enabled(), QStringLiteral("1111111111"));
    // A null sender leaves the states as the previous call set them.
    f.OnSelectMapWndClick(nullptr);
    EXPECT_EQ(enabled(), QStringLiteral("1111111111"));
}
