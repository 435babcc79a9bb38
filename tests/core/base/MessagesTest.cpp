/*
 * Checks the program's message boxes, questions and balloon hints through a recording service, so
 * that nothing waits for a user. Outside silent mode a call ends up in Rec.Shown, where its kind,
 * caption, text, buttons or balloon data can be compared. In silent mode the text goes to the
 * global LastMessage instead, except for questions, which are asked in either mode. A test that
 * asks a question has to give Rec.Answer the reply first, and loops call Rec.Clear so that index 0
 * is the current round's box.
 */
#include "core/base/Messages.h"
#include "core/base/GlobalVar.h"
#include "platform/RecordingMessageService.h"
#include "platform/Shell.h"

#include "common/TestSupport.h"

#include <QCursor>
#include <QLineEdit>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>

using platform::MessageKind;
using platform::RecordingMessageService;

namespace {

// Every test starts outside silent mode with an empty LastMessage and leaves them so.
class Messages : public ::testing::Test {
protected:
    void SetUp() override
    {
        SilentMode = false;
        LastMessage.clear();
    }
    void TearDown() override
    {
        SilentMode = false;
        LastMessage.clear();
    }
    // No test hands Rec to the code it checks; its mere existence makes it the service in use.
    // GoogleTest builds a new fixture for each test, so the record starts empty.
    RecordingMessageService Rec;
};

} // namespace

TEST_F(Messages, SilentModeKeepsEveryBoxFromTheScreenButStoresItsText)
{
    // The wrappers give calls with different parameters one signature, so the same checks run over
    // all of them. ShowError appears with and without a caption, since the caption must not decide
    // whether the text is stored.
    const std::function<void(const QString&)> calls[] = {
        [](const QString& t) { ShowError("", t); },
        [](const QString& t) { ShowError("Запуск", t); },
        [](const QString& t) { ShowWarning(t); },
        [](const QString& t) { ShowInfo(t); },
        [](const QString& t) { ShowBalloonHint("Предупреждение", t, 2, nullptr); },
    };
    SilentMode = true;
    int n = 0;
    for (const auto& call : calls) {
        // Numbered from x1 to x5, so a text left over from the call before cannot pass for the
        // current one.
        const QString text = QStringLiteral("x%1").arg(++n);
        call(text);
        EXPECT_EQ(LastMessage, text);
    }
    EXPECT_TRUE(Rec.Shown.isEmpty());
    // Silent mode leaves a balloon that is already up alone; outside it, ShowBalloonHint first
    // closes the shown one.
    EXPECT_EQ(Rec.BalloonCloses, 0);
}

// The shell lies below the program's boxes; its failure box still goes the program's way.
TEST_F(Messages, ShellFailureBoxFollowsSilentMode)
{
    testsupport::ScratchDir dir;
    const QString missing = dir.file("none.doc");
    SilentMode = true;
    EXPECT_EQ(ShellOpenFile(nullptr, missing), 2);
    EXPECT_EQ(LastMessage, missing + "\rThe specified file was not found.");
    EXPECT_TRUE(Rec.Shown.isEmpty());

    SilentMode = false;
    // The result is 2 in both modes: silent mode changes where the text goes, not what the caller
    // gets back.
    EXPECT_EQ(ShellOpenFile(nullptr, missing), 2);
    ASSERT_EQ(Rec.Shown.size(), 1);
    EXPECT_EQ(Rec.Shown[0].Kind, MessageKind::Error);
    EXPECT_EQ(Rec.Shown[0].Caption, "Запуск");
}

TEST_F(Messages, SilentShowErrorWithEmptyCaptionStoresTheText)
{
    SilentMode = true;
    ShowError("", "x");
    EXPECT_EQ(LastMessage, "x");
    EXPECT_TRUE(Rec.Shown.isEmpty());
}

TEST_F(Messages, AskConfirmationAsksEvenInSilentMode)
{
    SilentMode = true;
    // The reply is set before the call, because AskConfirmation returns it as its own result. A
    // question cannot be replaced by a stored text, as the caller needs a decision; that is why
    // LastMessage stays empty here.
    Rec.Answer(platform::MessageButton::Yes);
    EXPECT_EQ(AskConfirmation("Закрыть ее?", mbYesNo), mrYes);
    ASSERT_EQ(Rec.Shown.size(), 1);
    EXPECT_EQ(Rec.Shown[0].Kind, MessageKind::Question);
    EXPECT_EQ(Rec.Shown[0].Text, "Закрыть ее?");
    EXPECT_EQ(Rec.Shown[0].Buttons, platform::MessageButton::Yes | platform::MessageButton::No);
    EXPECT_TRUE(LastMessage.isEmpty());
}

TEST_F(Messages, ShowErrorWithEmptyTextDoesNothing)
{
    for (bool silent : {false, true}) {
        SilentMode = silent;
        // A marker text, so that both storing an empty string and clearing the old message would
        // be noticed.
        LastMessage = "раньше";
        ShowError("Ошибка", "");
        EXPECT_EQ(LastMessage, "раньше");
    }
    EXPECT_TRUE(Rec.Shown.isEmpty());
}

TEST_F(Messages, BoxesCarryTheirCaptionsAndKinds)
{
    ShowError("", "a");
    ShowError("Запуск", "b");
    ShowWarning("c");
    ShowWarning(""); // an empty warning still shows its box
    ShowInfo("d");
    struct Expected {
        MessageKind Kind;
        const char* Caption;
        const char* Text;
    };
    // In the order of the calls above, because the loop compares by index. An empty caption given
    // to ShowError turns into the standard one. ShowWarning differs from ShowError in that an
    // empty text does not suppress the box.
    const Expected expected[] = {
        {MessageKind::Error, "Ошибка", "a"},           {MessageKind::Error, "Запуск", "b"},
        {MessageKind::Warning, "Внимание", "c"},       {MessageKind::Warning, "Внимание", ""},
        {MessageKind::Information, "Информация", "d"},
    };
    // Has to stop the test on a mismatch, or the loop would index past the end of the record.
    ASSERT_EQ(Rec.Shown.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(Rec.Shown[i].Kind, expected[i].Kind) << i;
        EXPECT_EQ(Rec.Shown[i].Caption, QString::fromUtf8(expected[i].Caption)) << i;
        EXPECT_EQ(Rec.Shown[i].Text, QString::fromUtf8(expected[i].Text)) << i;
    }
    // Outside silent mode a box does not leave its text in LastMessage.
    EXPECT_TRUE(LastMessage.isEmpty());
}

TEST_F(Messages, AskConfirmationOffersTheButtonsAndReturnsModalResults)
{
    struct Case {
        TMsgDlgBtn Button;
        platform::MessageButton Qt;
        int Result;
    };
    // The results are written as plain numbers, so a change to the mr constants would fail here
    // instead of going along unnoticed. Note that mbAll is offered as SaveAll.
    const Case cases[] = {
        {mbOK, platform::MessageButton::Ok, 1},           {mbCancel, platform::MessageButton::Cancel, 2},
        {mbAbort, platform::MessageButton::Abort, 3},     {mbRetry, platform::MessageButton::Retry, 4},
        {mbIgnore, platform::MessageButton::Ignore, 5},   {mbYes, platform::MessageButton::Yes, 6},
        {mbNo, platform::MessageButton::No, 7},           {mbAll, platform::MessageButton::SaveAll, 8},
        {mbNoToAll, platform::MessageButton::NoToAll, 9}, {mbYesToAll, platform::MessageButton::YesToAll, 10},
    };
    for (const Case& c : cases) {
        Rec.Clear();
        Rec.Answer(c.Qt);
        // Help is added in every round to show that a set of buttons is passed on whole and that
        // the result follows the pressed button alone.
        EXPECT_EQ(AskConfirmation("?", c.Button | mbHelp), c.Result);
        ASSERT_EQ(Rec.Shown.size(), 1);
        EXPECT_EQ(Rec.Shown[0].Buttons, c.Qt | platform::MessageButton::Help);
        EXPECT_EQ(Rec.Shown[0].Caption, "Подтверждение");
    }
    // A box closed without a button answers Cancel.
    Rec.Answer(platform::MessageButton::NoButton);
    EXPECT_EQ(AskConfirmation("?", mbYesNoCancel), mrCancel);
}

namespace {

// settings.dat in a scratch program folder, for the duration of a test.
class ScratchAppDir {
public:
    // No settings.dat exists until SettingsDat is called, so a test can look at that case first.
    // The destructor puts the old folder back, also when a failed ASSERT leaves the test early.
    ScratchAppDir() : Saved_(GlobalVar.Settings.AppDir) { GlobalVar.Settings.AppDir = Dir_.path(); }
    ~ScratchAppDir() { GlobalVar.Settings.AppDir = Saved_; }
    void SettingsDat(const QByteArray& Bytes) { testsupport::writeBytes(Dir_.file("settings.dat"), Bytes); }

private:
    testsupport::ScratchDir Dir_;
    QString Saved_;
};

} // namespace

TEST_F(Messages, BigFontSettingGivesQuestionsTahomaNine)
{
    ScratchAppDir app;
    Rec.Answer(platform::MessageButton::Ok);
    AskConfirmation("?", mbOK);
    EXPECT_FALSE(Rec.Shown.last().Font.has_value()) << "no settings.dat: system font";

    // Section and key are in lower case here and must be found all the same. The file is changed
    // between two questions without any reload call, so the setting has to be read anew for each
    // question.
    app.SettingsDat("[UPDATE]\r\nVersion=1\r\n[interface]\r\nbigfont=1\r\n");
    Rec.Answer(platform::MessageButton::Ok);
    AskConfirmation("?", mbOK);
    ASSERT_TRUE(Rec.Shown.last().Font.has_value());
    EXPECT_EQ(Rec.Shown.last().Font->family(), "Tahoma");
    EXPECT_EQ(Rec.Shown.last().Font->pointSize(), 9);

    // Only the value 1 switches the font on; 0, a word and a missing key all leave the system
    // font.
    for (const QByteArray& other :
         {QByteArray("[INTERFACE]\r\nBIGFONT=0\r\n"), QByteArray("[INTERFACE]\r\nBIGFONT=yes\r\n"),
          QByteArray("[INTERFACE]\r\n")}) {
        app.SettingsDat(other);
        Rec.Answer(platform::MessageButton::Ok);
        AskConfirmation("?", mbOK);
        EXPECT_FALSE(Rec.Shown.last().Font.has_value()) << other.constData();
    }
}

namespace {

// A window with an edit above a grid, placed on the screen.
class BalloonWindow {
public:
    // The window is really shown, because the anchors are computed from screen positions that need
    // a finished layout. The current cell is set off the middle, which gives the grid two distinct
    // places for a balloon.
    BalloonWindow()
    {
        auto* layout = new QVBoxLayout(&Window);
        Edit = new QLineEdit(&Window);
        Grid = new QTableWidget(4, 3, &Window);
        layout->addWidget(Edit);
        layout->addWidget(Grid);
        Window.setGeometry(120, 80, 400, 300);
        Window.show();
        Grid->setCurrentCell(2, 1);
    }
    QWidget Window;
    QLineEdit* Edit;
    QTableWidget* Grid;
};

QPoint Centre(QWidget* W)
{
    return W->mapToGlobal(QPoint(W->width() / 2, W->height() / 2));
}

} // namespace

TEST_F(Messages, BalloonKindsChooseIconArrowDurationAndPlace)
{
    BalloonWindow w;
    const QRect cell = w.Grid->visualRect(w.Grid->currentIndex());
    // visualRect counts from the viewport, which starts behind the headers, so the grid's own
    // mapping would be off. QRect::bottom() is the last row of pixels inside the cell, hence the
    // one added to get just below it.
    const QPoint cellCorner = w.Grid->viewport()->mapToGlobal(QPoint(cell.left(), cell.bottom() + 1));
    QLineEdit plain;
    // A window of its own with round numbers, so its anchors can be worked out by hand: the lower
    // left corner is 600, 500 + 20 = 520, and the middle of the top edge is 600 + 80 / 2 = 640,
    // 500.
    plain.setGeometry(600, 500, 80, 20);
    plain.show();
    struct Case {
        int Kind;
        QWidget* Control;
        platform::BalloonIcon Icon;
        platform::BalloonArrow Arrow;
        int Duration;
        QPoint Anchor;
    };
    using platform::BalloonArrow;
    using platform::BalloonIcon;
    const QPoint cursor = QCursor::pos();
    // The kind decides the anchor: 0 takes the cursor even with a control given, 1 the control's
    // top left corner, 2 the place below the grid's current cell or below another control, 3 the
    // centre and 4 the middle of the top edge. Kinds 2 and 3 without a control fall back to the
    // cursor. Kind 0 alone lasts one second and not two.
    const Case cases[] = {
        {0, w.Edit, BalloonIcon::Info, BalloonArrow::TopRight, 1, cursor},
        {1, w.Edit, BalloonIcon::Info, BalloonArrow::BottomRight, 2, w.Edit->mapToGlobal(QPoint(0, 0))},
        {2, w.Grid, BalloonIcon::Warning, BalloonArrow::BottomRight, 2, cellCorner},
        {2, &plain, BalloonIcon::Warning, BalloonArrow::BottomRight, 2, QPoint(600, 520)},
        {2, nullptr, BalloonIcon::Warning, BalloonArrow::BottomRight, 2, cursor},
        {3, w.Grid, BalloonIcon::Warning, BalloonArrow::BottomRight, 2, Centre(w.Grid)},
        {3, nullptr, BalloonIcon::Warning, BalloonArrow::BottomRight, 2, cursor},
        {4, &plain, BalloonIcon::Info, BalloonArrow::TopRight, 2, QPoint(640, 500)},
    };
    for (const Case& c : cases) {
        Rec.Clear();
        ShowBalloonHint("Предупреждение", "Текст", c.Kind, c.Control);
        // One close per call, even though no balloon was up: the old one is dismissed without
        // asking whether it exists.
        EXPECT_EQ(Rec.BalloonCloses, 1) << c.Kind;
        ASSERT_EQ(Rec.Shown.size(), 1) << c.Kind;
        const platform::BalloonRequest& b = Rec.Shown[0].Balloon;
        EXPECT_EQ(b.Title, "Предупреждение");
        EXPECT_EQ(b.Text, "Текст");
        EXPECT_EQ(b.Icon, c.Icon) << c.Kind;
        EXPECT_EQ(b.Arrow, c.Arrow) << c.Kind;
        EXPECT_EQ(b.DurationSeconds, c.Duration) << c.Kind;
        EXPECT_EQ(b.Anchor, c.Anchor) << c.Kind;
        EXPECT_EQ(b.Control, c.Control) << c.Kind;
    }
    // If both points were the same, the table could not tell kind 2 from kind 3 on the grid.
    EXPECT_NE(cellCorner, Centre(w.Grid));
}

TEST_F(Messages, BalloonOfUnknownKindOnlyClosesTheShownOne)
{
    BalloonWindow w;
    ShowBalloonHint("t", "x", 5, w.Edit);
    // The close comes before the kind is looked at, so an unknown kind still takes the old balloon
    // away.
    EXPECT_EQ(Rec.BalloonCloses, 1);
    EXPECT_TRUE(Rec.Shown.isEmpty());
}

TEST_F(Messages, BalloonKindsThatNeedAControlFallBackToTheCursorWithoutOne)
{
    // The two remaining kinds that are placed by a control; 2 and 3 are in the table of the test
    // above.
    for (int kind : {1, 4}) {
        Rec.Clear();
        ShowBalloonHint("t", "x", kind, nullptr);
        ASSERT_EQ(Rec.Shown.size(), 1);
        EXPECT_EQ(Rec.Shown[0].Balloon.Anchor, QCursor::pos());
    }
}

TEST_F(Messages, OperationErrorsShowOperationAndReasonOnTwoLines)
{
    EXPECT_EQ(OperationErrorText("Экспорт окна", "диск полон"), "Операция: Экспорт окна\rОшибка: диск полон");
    ShowOperationError("Создание таблицы", "нет доступа");
    // The optional third argument replaces the standard caption and leaves the two lines of text
    // as they are.
    ShowOperationError("Масштабирование", "сбой", "MapX \"Масштабирование\"");
    ASSERT_EQ(Rec.Shown.size(), 2);
    EXPECT_EQ(Rec.Shown[0].Caption, "Ошибка");
    EXPECT_EQ(Rec.Shown[0].Text, "Операция: Создание таблицы\rОшибка: нет доступа");
    EXPECT_EQ(Rec.Shown[1].Caption, "MapX \"Масштабирование\"");
}
