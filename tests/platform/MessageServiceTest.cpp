#include "platform/MessageService.h"
#include "platform/BalloonWidget.h"
#include "platform/RecordingMessageService.h"

#include <QAbstractButton>
#include <QApplication>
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
    QTimer::singleShot(0, [Inspect, Press]() {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        Inspect(box);
        for (QAbstractButton* b : box->buttons())
            if (Press.isEmpty() || b->text() == Press) {
                b->click();
                return;
            }
        box->reject();
    });
}

} // namespace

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
        EXPECT_TRUE(outer.Shown.isEmpty());
    }
    EXPECT_EQ(&CurrentMessageService(), before);
}

TEST(RecordingMessageService, AnswersFromTheQueueInOrder)
{
    RecordingMessageService rec;
    rec.Answer(QMessageBox::No);
    rec.Answer(QMessageBox::Yes);
    QuestionRequest q{"Подтверждение", "Удалить?", QMessageBox::Yes | QMessageBox::No, std::nullopt};
    EXPECT_EQ(CurrentMessageService().Ask(q), QMessageBox::No);
    EXPECT_EQ(CurrentMessageService().Ask(q), QMessageBox::Yes);
    EXPECT_EQ(rec.Unanswered, 0);
    ASSERT_EQ(rec.Shown.size(), 2);
    EXPECT_EQ(rec.Shown[0].Kind, MessageKind::Question);
    EXPECT_EQ(rec.Shown[0].Text, "Удалить?");
    EXPECT_EQ(rec.Shown[0].Buttons, QMessageBox::Yes | QMessageBox::No);
}

TEST(RecordingMessageService, AnEmptyQueueGivesTheCautiousAnswer)
{
    struct Case {
        QMessageBox::StandardButtons Offered;
        QMessageBox::StandardButton Expected;
    };
    const Case cases[] = {
        {QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Cancel},
        {QMessageBox::Yes | QMessageBox::No, QMessageBox::No},
        {QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore, QMessageBox::Abort},
        {QMessageBox::Ok, QMessageBox::Ok},
    };
    RecordingMessageService rec;
    for (const Case& c : cases)
        EXPECT_EQ(rec.Ask({"", "?", c.Offered, std::nullopt}), c.Expected);
    EXPECT_EQ(rec.Unanswered, 4);
}

TEST(MessageService, DisplayTextTurnsCarriageReturnsIntoLines)
{
    EXPECT_EQ(DisplayText("Операция: A\rОшибка: B"), "Операция: A\nОшибка: B");
    EXPECT_EQ(DisplayText("a\r\nb\nc"), "a\nb\nc");
}

TEST(QtMessageService, ErrorBoxHasCaptionTextIconAndOneButton)
{
    ASSERT_EQ(dynamic_cast<RecordingMessageService*>(&CurrentMessageService()), nullptr);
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
            for (QAbstractButton* b : box->buttons())
                captions << b->text();
            EXPECT_EQ(box->font().family(), "Tahoma");
            EXPECT_EQ(box->font().pointSize(), 9);
        },
        "&Нет");
    const auto answer = CurrentMessageService().Ask(
        {"Подтверждение", "Сохранить?", QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, tahoma});
    EXPECT_EQ(answer, QMessageBox::No);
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
        const QRect g = w.frameGeometry();
        EXPECT_LT(g.left(), c.Anchor.x());
        EXPECT_GT(g.right(), c.Anchor.x());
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
    QList<BalloonWidget*> shown;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* b = qobject_cast<BalloonWidget*>(w); b && b->isVisible())
            shown << b;
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0]->Text(), "второй");
    CurrentMessageService().CloseBalloon();
    EXPECT_FALSE(shown[0]->isVisible());
}
