/*
 * Shows the program's messages, questions, text prompts and balloons with Qt widgets.
 * InstallScreenMessages registers one QtMessageService together with the function that finds a
 * balloon's anchor on a control and the beep. The service looks for a widget application before it
 * creates a widget; without one, messages and questions are printed, and questions and prompts
 * return their no-answer value. Message boxes and questions get their Russian captions from
 * RussianButtons before they are shown.
 */
#include "platform/widgets/ScreenMessages.h"

#include "platform/widgets/BalloonWidget.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCursor>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <cstdio>

namespace platform {

// Ask converts buttons in both directions by plain numeric casts, so a difference in one of these
// values has to stop the build.
static_assert(unsigned(MessageButton::Yes) == QMessageBox::Yes &&
                  unsigned(MessageButton::Cancel) == QMessageBox::Cancel &&
                  unsigned(MessageButton::RestoreDefaults) == QMessageBox::RestoreDefaults &&
                  unsigned(MessageButton::Ok) == QMessageBox::Ok &&
                  unsigned(MessageButton::Help) == QMessageBox::Help,
              "the message buttons carry the values of Qt's standard buttons");

namespace {

// Button captions as the program's Russian users know them.
QString ButtonCaption(QMessageBox::StandardButton Button)
{
    // The ampersand marks the access key. The captions for all take their second letter, since the
    // plain yes and no already use the first and may stand in the same box. An empty result tells
    // RussianButtons to leave Qt's own caption.
    switch (Button) {
    case QMessageBox::Yes:
        return QStringLiteral("&Да");
    case QMessageBox::No:
        return QStringLiteral("&Нет");
    case QMessageBox::Ok:
        return QStringLiteral("OK");
    case QMessageBox::Cancel:
        return QStringLiteral("Отмена");
    case QMessageBox::Abort:
        return QStringLiteral("&Прервать");
    case QMessageBox::Retry:
        return QStringLiteral("&Повторить");
    case QMessageBox::Ignore:
        return QStringLiteral("&Пропустить");
    case QMessageBox::SaveAll:
        return QStringLiteral("&Все");
    case QMessageBox::NoToAll:
        return QStringLiteral("Н&ет для всех");
    case QMessageBox::YesToAll:
        return QStringLiteral("Д&а для всех");
    case QMessageBox::Help:
        return QStringLiteral("&Справка");
    default:
        return QString();
    }
}

// The box must already have its buttons, since those added later keep Qt's captions.
void RussianButtons(QMessageBox& Box)
{
    for (QAbstractButton* b : Box.buttons()) {
        const QString caption = ButtonCaption(Box.standardButton(b));
        if (!caption.isEmpty())
            b->setText(caption);
    }
}

bool HaveWidgets()
{
    // The cast gives null for a console application and also when no application object exists. Qt
    // ends the program when a widget is created without a QApplication, so the callers test this
    // first.
    return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
}

// The boxes of the Qt widgets; without a widget application the texts go to standard error.
class QtMessageService final : public MessageService {
public:
    void ShowMessage(MessageKind Kind, const QString& Caption, const QString& Text) override
    {
        if (!HaveWidgets()) {
            std::fprintf(stderr, "%s: %s\n", qUtf8Printable(Caption), qUtf8Printable(DisplayText(Text)));
            return;
        }
        // Kinds other than error and warning are shown with the information icon.
        QMessageBox::Icon icon = QMessageBox::Information;
        if (Kind == MessageKind::Error)
            icon = QMessageBox::Critical;
        else if (Kind == MessageKind::Warning)
            icon = QMessageBox::Warning;
        // Owned by no window, like a box of the application itself, and brought to the front.
        QMessageBox box(icon, Caption, DisplayText(Text), QMessageBox::Ok);
        box.setTextFormat(Qt::PlainText);
        box.setWindowFlag(Qt::WindowStaysOnTopHint);
        RussianButtons(box);
        // These calls come before exec, which does not return until the box is closed.
        box.show();
        box.raise();
        box.activateWindow();
        box.exec();
    }

    MessageButton Ask(const QuestionRequest& Request) override
    {
        if (!HaveWidgets()) {
            std::fprintf(stderr, "%s: %s\n", qUtf8Printable(Request.Caption),
                         qUtf8Printable(DisplayText(Request.Text)));
            // Nobody was asked, so callers have to be ready for NoButton as an answer.
            return MessageButton::NoButton;
        }
        // The requested set of buttons goes over as its integer, which works because both
        // enumerations use the same bits.
        QMessageBox box(QMessageBox::Question, Request.Caption, DisplayText(Request.Text),
                        QMessageBox::StandardButtons(Request.Buttons.toInt()));
        box.setTextFormat(Qt::PlainText);
        if (Request.Font)
            box.setFont(*Request.Font);
        RussianButtons(box);
        box.exec();
        QAbstractButton* clicked = box.clickedButton();
        // clickedButton is null when the box ended without a button, and that too becomes
        // NoButton.
        return clicked ? MessageButton(unsigned(box.standardButton(clicked))) : MessageButton::NoButton;
    }

    void ShowBalloon(const BalloonRequest& Request) override
    {
        if (!HaveWidgets())
            return;
        // One balloon is made at first use and then reused, so a new request replaces the one on
        // screen. The QPointer turns null if the widget is destroyed, and the next request then
        // makes another.
        if (!Balloon_)
            Balloon_ = new BalloonWidget(nullptr);
        Balloon_->Popup(Request);
    }

    void CloseBalloon() override
    {
        if (Balloon_)
            Balloon_->hide();
    }

    std::optional<QString> AskText(const TextQuestionRequest& Request) override
    {
        if (!HaveWidgets())
            return std::nullopt; // no screen to ask on: as if cancelled
        bool ok = false;
        const QString text = QInputDialog::getText(nullptr, Request.Caption, Request.Prompt,
                                                   Request.Masked ? QLineEdit::Password : QLineEdit::Normal,
                                                   Request.Value, &ok);
        // Only the flag tells a cancelled prompt from an accepted empty text: the first returns no
        // value, the second an empty string.
        if (!ok)
            return std::nullopt;
        return text;
    }

private:
    QPointer<BalloonWidget> Balloon_;
};

// Left and top apply when Align names nothing else. The result is in screen coordinates.
QPoint ControlPoint(QWidget* Control, Qt::Alignment Align)
{
    const QRect r = Control->rect();
    int x = r.left();
    if (Align & Qt::AlignHCenter)
        x = r.left() + r.width() / 2;
    int y = r.top();
    // QRect::bottom() is the last row inside: for a height of 20 it is 19, so adding one gives the
    // first row below the control.
    if (Align & Qt::AlignBottom)
        y = r.bottom() + 1;
    else if (Align & Qt::AlignVCenter)
        y = r.top() + r.height() / 2;
    return Control->mapToGlobal(QPoint(x, y));
}

// The bottom-left corner of a grid's current cell, when Control is a grid with one.
bool GridCellPoint(QWidget* Control, QPoint& Point)
{
    // Point is written only on success, so the caller's value survives a false result.
    auto* view = qobject_cast<QAbstractItemView*>(Control);
    if (!view || !view->currentIndex().isValid())
        return false;
    const QRect cell = view->visualRect(view->currentIndex());
    if (!cell.isValid())
        return false;
    // visualRect is relative to the viewport. Mapping it through the view itself would shift the
    // point by the view's frame and headers.
    Point = view->viewport()->mapToGlobal(QPoint(cell.left(), cell.bottom() + 1));
    return true;
}

// Kind 1 is the control's top-left corner, 2 the current grid cell or else the control's
// bottom-left corner, 3 its centre and 4 the middle of its top edge. Other kinds, and a null
// Control, give the mouse position.
QPoint ControlBalloonAnchor(QWidget* Control, int Kind)
{
    QPoint anchor = QCursor::pos();
    if (!Control)
        return anchor;
    switch (Kind) {
    case 1:
        return ControlPoint(Control, Qt::AlignLeft | Qt::AlignTop);
    case 2:
        if (!GridCellPoint(Control, anchor))
            anchor = ControlPoint(Control, Qt::AlignLeft | Qt::AlignBottom);
        return anchor;
    case 3:
        return ControlPoint(Control, Qt::AlignHCenter | Qt::AlignVCenter);
    case 4:
        return ControlPoint(Control, Qt::AlignHCenter | Qt::AlignTop);
    default:
        return anchor;
    }
}

void ScreenBeep()
{
    if (HaveWidgets())
        QApplication::beep();
}

} // namespace

void InstallScreenMessages()
{
    // Static because its address is handed over and used after this function has returned.
    static QtMessageService service;
    InstallScreenRoutines({&service, &ControlBalloonAnchor, &ScreenBeep});
}

} // namespace platform
