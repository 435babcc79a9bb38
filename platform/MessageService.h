// The one place where message boxes, questions and balloon hints reach the screen. The program
// talks to the installed service only; tests install a recording service to answer and inspect.
#pragma once

#include <QFont>
#include <QMessageBox>
#include <QPoint>
#include <QString>
#include <optional>

class QWidget;

namespace platform {

enum class MessageKind { Error, Warning, Information, Question, Balloon };

enum class BalloonIcon { Info, Warning };

// Which corner of the balloon carries the arrow that points at the anchor.
enum class BalloonArrow { TopRight, BottomRight };

struct QuestionRequest {
    QString Caption;
    QString Text;
    QMessageBox::StandardButtons Buttons;
    // A font for the dialog; none means the system's message font.
    std::optional<QFont> Font;
};

struct BalloonRequest {
    QString Title;
    QString Text;
    BalloonIcon Icon = BalloonIcon::Info;
    BalloonArrow Arrow = BalloonArrow::TopRight;
    int DurationSeconds = 2;
    QPoint Anchor;              // global screen position the arrow points at
    QWidget* Control = nullptr; // the control the balloon belongs to, if any
};

// A question answered with a line of text. Masked hides what is typed (access codes).
struct TextQuestionRequest {
    QString Caption;
    QString Prompt;
    QString Value; // the text the box starts with
    bool Masked = false;
};

class MessageService {
public:
    virtual ~MessageService() = default;
    // A modal box with one OK button; kind Error, Warning or Information.
    virtual void ShowMessage(MessageKind Kind, const QString& Caption, const QString& Text) = 0;
    // A modal question; returns the pressed button (NoButton when the box was closed otherwise).
    virtual QMessageBox::StandardButton Ask(const QuestionRequest& Request) = 0;
    // Shows a balloon; the service keeps at most one.
    virtual void ShowBalloon(const BalloonRequest& Request) = 0;
    // Closes the balloon that is showing, if any.
    virtual void CloseBalloon() = 0;
    // A modal box with one line of text; the typed text, or none when cancelled.
    virtual std::optional<QString> AskText(const TextQuestionRequest& Request) = 0;
};

// The service now in use (the Qt one unless another was installed).
MessageService& CurrentMessageService();

// Installs Service (nullptr: the Qt one) and returns the one installed before (nullptr: the Qt one).
MessageService* InstallMessageService(MessageService* Service);

// Installs a service for the lifetime of the object and restores the previous one after.
class ScopedMessageService {
public:
    explicit ScopedMessageService(MessageService* Service) : Previous_(InstallMessageService(Service)) {}
    ~ScopedMessageService() { InstallMessageService(Previous_); }
    ScopedMessageService(const ScopedMessageService&) = delete;
    ScopedMessageService& operator=(const ScopedMessageService&) = delete;

private:
    MessageService* Previous_;
};

// Box texts join lines with a single carriage return; the screen needs line feeds.
QString DisplayText(const QString& Text);

// The screen point a balloon of the program's kinds 1-4 points at on Control: 1 its top-left
// corner, 2 the bottom-left corner of a grid's current cell (else of the control), 3 its centre,
// 4 the middle of its top edge; the mouse cursor for other kinds and without a control.
QPoint BalloonAnchor(QWidget* Control, int Kind);

// The desktop's warning sound, when the program runs with windows.
void Beep();

} // namespace platform
