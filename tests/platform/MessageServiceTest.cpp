/*
 * Checks the message layer with the screen routines taken away, with a recording service in place,
 * and with real Qt boxes and balloons. CurrentMessageService() is the state the cases share: a
 * recorder replaces it for its own scope, so the Qt cases need every recorder gone before they
 * start. A modal box blocks its caller, so those cases queue the inspection first and open the box
 * second.
 */
#include "platform/MessageService.h"
#include "platform/RecordingMessageService.h"
#include "platform/widgets/BalloonWidget.h"
#include "platform/widgets/ScreenMessages.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCursor>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

using namespace platform;

namespace {

// Runs Inspect on the modal box once it is up, then presses the button with the given caption.
void WhenModalBoxShows(std::function<void(QMessageBox*)> Inspect, QString Press = QString())
{
    // The zero timer waits for an event loop, here the one the modal box runs, so this helper has
    // to be called before the box is opened. Inspect and Press are captured by value because the
    // helper has returned by then.
    QTimer::singleShot(0, [Inspect, Press]() {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        Inspect(box);
        for (QAbstractButton* b : box->buttons())
            if (Press.isEmpty() || b->text() == Press) {
                b->click();
                return;
            }
        // With no button of that caption the box is still closed; otherwise the caller would stay
        // blocked and the test would hang instead of failing.
        box->reject();
    });
}

// Takes the screen's routines away for a scope, as in a program that never installs them.
struct WithoutScreen {
    // The destructor installs the screen's own routines, not a saved earlier set, so the end of a
    // nested scope would also end the outer one.
    WithoutScreen() { InstallScreenRoutines({}); }
    ~WithoutScreen() { InstallScreenMessages(); }
};

} // namespace

TEST(MessageService, WithoutTheScreenMessagesGoToStandardErrorAndNoQuestionIsAnswered)
{
    QWidget window;
    window.setGeometry(300, 200, 200, 100);
    auto* edit = new QLineEdit(&window);
    edit->setGeometry(40, 30, 100, 20);
    window.show();
    const QPoint editCorner = edit->mapToGlobal(QPoint(0, 0));
    // If the mouse happened to rest on this corner, the two BalloonAnchor checks below could not
    // tell the cursor from the control.
    ASSERT_NE(editCorner, QCursor::pos());
    {
        WithoutScreen scope;
        testing::internal::CaptureStderr();
        CurrentMessageService().ShowMessage(MessageKind::Error, "Ошибка", "Строка 1\rСтрока 2");
        const MessageButton answer = CurrentMessageService().Ask(
            {"Подтверждение", "Удалить?", MessageButton::Yes | MessageButton::No, std::nullopt});
        // The capture ends here, so the text compared below holds the message and the first
        // question but nothing from AskText.
        const std::string printed = testing::internal::GetCapturedStderr();
        EXPECT_EQ(answer, MessageButton::NoButton);
        EXPECT_EQ(printed, "Ошибка: Строка 1\nСтрока 2\nПодтверждение: Удалить?\n");
        // The result is nullopt and not an empty string, which keeps "no answer" apart from an
        // empty text.
        EXPECT_EQ(CurrentMessageService().AskText({"Доступ", "Код", "", true}), std::nullopt);
        EXPECT_EQ(BalloonAnchor(edit, 1), QCursor::pos());
        // There is nothing to compare here; the call only has to return with no routines
        // installed.
        Beep();
        // A service installed over the defaults is used all the same.
        RecordingMessageService rec;
        rec.Answer(MessageButton::Yes);
        EXPECT_EQ(
            CurrentMessageService().Ask({"?", "?", MessageButton::Yes | MessageButton::No, std::nullopt}),
            MessageButton::Yes);
    }
    // The screen's routines back: the balloon points at the control again.
    EXPECT_EQ(BalloonAnchor(edit, 1), editCorner);
}

TEST(RecordingMessageService, InstallsItselfAndRestoresThePreviousService)
{
    MessageService* before = &CurrentMessageService();
    {
        RecordingMessageService outer;
        EXPECT_EQ(&CurrentMessageService(), &outer);
        {
            RecordingMessageService inner;
            EXPECT_EQ(&CurrentMessageService(), &inner);
            CurrentMessageService().ShowMessage(MessageKind::Warning, "Внимание", "inner");
        }
        EXPECT_EQ(&CurrentMessageService(), &outer);
        // The warning went to the inner recorder alone; a recorder does not pass messages on to
        // the one it covers.
        EXPECT_TRUE(outer.Shown.isEmpty());
    }
    EXPECT_EQ(&CurrentMessageService(), before);
}

TEST(RecordingMessageService, AnswersFromTheQueueInOrder)
{
    RecordingMessageService rec;
    rec.Answer(platform::MessageButton::No);
    rec.Answer(platform::MessageButton::Yes);
    QuestionRequest q{"Подтверждение", "Удалить?", platform::MessageButton::Yes | platform::MessageButton::No,
                      std::nullopt};
    // Answers leave the queue first in, first out: No was queued first, so it answers the first
    // question. Both questions find an answer, which is why Unanswered stays 0.
    EXPECT_EQ(CurrentMessageService().Ask(q), platform::MessageButton::No);
    EXPECT_EQ(CurrentMessageService().Ask(q), platform::MessageButton::Yes);
    EXPECT_EQ(rec.Unanswered, 0);
    ASSERT_EQ(rec.Shown.size(), 2);
    EXPECT_EQ(rec.Shown[0].Kind, MessageKind::Question);
    EXPECT_EQ(rec.Shown[0].Text, "Удалить?");
    EXPECT_EQ(rec.Shown[0].Buttons, platform::MessageButton::Yes | platform::MessageButton::No);
}

TEST(RecordingMessageService, AnEmptyQueueGivesTheCautiousAnswer)
{
    struct Case {
        platform::MessageButtons Offered;
        platform::MessageButton Expected;
    };
    // With nothing queued, Cancel is preferred to No, No to Yes, and Abort to Retry and Ignore; a
    // lone Ok is returned as it is.
    const Case cases[] = {
        {platform::MessageButton::Yes | platform::MessageButton::No | platform::MessageButton::Cancel,
         platform::MessageButton::Cancel},
        {platform::MessageButton::Yes | platform::MessageButton::No, platform::MessageButton::No},
        {platform::MessageButton::Abort | platform::MessageButton::Retry | platform::MessageButton::Ignore,
         platform::MessageButton::Abort},
        {platform::MessageButton::Ok, platform::MessageButton::Ok},
    };
    RecordingMessageService rec;
    for (const Case& c : cases)
        EXPECT_EQ(rec.Ask({"", "?", c.Offered, std::nullopt}), c.Expected);
    // Each question asked on an empty queue adds one, so the four cases give 4.
    EXPECT_EQ(rec.Unanswered, 4);
}

TEST(MessageService, DisplayTextTurnsCarriageReturnsIntoLines)
{
    EXPECT_EQ(DisplayText("Операция: A\rОшибка: B"), "Операция: A\nОшибка: B");
    // A carriage return followed by a line feed becomes one line break, not two, and a lone line
    // feed stays as it is.
    EXPECT_EQ(DisplayText("a\r\nb\nc"), "a\nb\nc");
}

TEST(QtMessageService, ErrorBoxHasCaptionTextIconAndOneButton)
{
    // A recorder still in place would take the message, and no box would open for the callback to
    // inspect.
    ASSERT_EQ(dynamic_cast<RecordingMessageService*>(&CurrentMessageService()), nullptr);
    // The expectations sit in the callback, so without this flag the case would pass if the
    // callback never ran.
    bool seen = false;
    WhenModalBoxShows([&](QMessageBox* box) {
        seen = true;
        EXPECT_EQ(box->windowTitle(), "Ошибка");
        EXPECT_EQ(box->text(), "Операция: Экспорт\nОшибка: нет места");
        EXPECT_EQ(box->icon(), QMessageBox::Critical);
        EXPECT_EQ(box->standardButtons(), QMessageBox::Ok);
        EXPECT_EQ(box->parentWidget(), nullptr);
    });
    CurrentMessageService().ShowMessage(MessageKind::Error, "Ошибка", "Операция: Экспорт\rОшибка: нет места");
    EXPECT_TRUE(seen);
}

TEST(QtMessageService, QuestionReturnsThePressedButtonAndUsesTheGivenFont)
{
    QFont tahoma("Tahoma");
    tahoma.setPointSize(9);
    QStringList captions;
    WhenModalBoxShows(
        [&](QMessageBox* box) {
            // The captions are collected here because the box is open only until the helper
            // clicks, right after this callback.
            for (QAbstractButton* b : box->buttons())
                captions << b->text();
            EXPECT_EQ(box->font().family(), "Tahoma");
            EXPECT_EQ(box->font().pointSize(), 9);
        },
        "&Нет");
    const auto answer = CurrentMessageService().Ask(
        {"Подтверждение", "Сохранить?",
         platform::MessageButton::Yes | platform::MessageButton::No | platform::MessageButton::Cancel,
         tahoma});
    EXPECT_EQ(answer, platform::MessageButton::No);
    // Qt orders the buttons by platform style, so the captions are sorted before comparing. The
    // ampersands are shortcut marks and part of the text, which is why the helper is given "&Нет".
    captions.sort();
    EXPECT_EQ(captions, QStringList({"&Да", "&Нет", "Отмена"}));
}

TEST(BalloonWidget, ArrowTipPointsAtTheAnchor)
{
    struct Case {
        BalloonArrow Arrow;
        QPoint Anchor;
    };
    for (const Case& c : {Case{BalloonArrow::TopRight, QPoint(400, 300)},
                          Case{BalloonArrow::BottomRight, QPoint(500, 350)}}) {
        BalloonWidget w;
        BalloonRequest r;
        r.Title = "Предупреждение";
        r.Text = "Значение должно быть числом";
        r.Arrow = c.Arrow;
        r.Anchor = c.Anchor;
        r.Icon = BalloonIcon::Warning;
        r.DurationSeconds = 2;
        w.Popup(r);
        ASSERT_TRUE(w.isVisible());
        EXPECT_EQ(w.Title(), "Предупреждение");
        EXPECT_EQ(w.Text(), "Значение должно быть числом");
        EXPECT_EQ(w.DurationMs(), 2000);
        // The anchor has to lie strictly between the left and right edges; only the vertical edge
        // with the arrow touches it.
        const QRect g = w.frameGeometry();
        EXPECT_LT(g.left(), c.Anchor.x());
        EXPECT_GT(g.right(), c.Anchor.x());
        // QRect::bottom() is the last row inside the rectangle, so one is added: for the anchor at
        // y 350 the balloon's last row is 349. The top edge needs no such step.
        if (c.Arrow == BalloonArrow::TopRight)
            EXPECT_EQ(g.top(), c.Anchor.y());
        else
            EXPECT_EQ(g.bottom() + 1, c.Anchor.y());
    }
}

TEST(BalloonWidget, AClickHidesIt)
{
    BalloonWidget w;
    BalloonRequest r;
    r.Title = "t";
    r.Text = "x";
    r.Anchor = QPoint(200, 200);
    w.Popup(r);
    ASSERT_TRUE(w.isVisible());
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 15), w.mapToGlobal(QPointF(5, 15)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    // sendEvent delivers the press before it returns, so the result can be checked at once without
    // running an event loop.
    QApplication::sendEvent(&w, &press);
    EXPECT_FALSE(w.isVisible());
}

TEST(QtMessageService, KeepsOneBalloonAndClosesIt)
{
    BalloonRequest r;
    r.Title = "Информация";
    r.Text = "первый";
    r.Anchor = QPoint(300, 300);
    CurrentMessageService().ShowBalloon(r);
    r.Text = "второй";
    CurrentMessageService().ShowBalloon(r);
    // The balloons are searched for among all top-level widgets, and hidden ones are skipped,
    // since earlier balloons may still exist without being shown.
    QList<BalloonWidget*> shown;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* b = qobject_cast<BalloonWidget*>(w); b && b->isVisible())
            shown << b;
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0]->Text(), "второй");
    CurrentMessageService().CloseBalloon();
    // The widget is read after closing, so this also relies on the balloon being hidden and not
    // deleted at once.
    EXPECT_FALSE(shown[0]->isVisible());
}
