// The one place where message boxes, questions and balloon hints reach the screen. The program
// talks to the installed service only; tests install a recording service to answer and inspect.
// Nothing here needs widgets: the screen's own service lives in platform/widgets, which installs it
// at start (InstallScreenRoutines).
#pragma once

#include <QFlags>
#include <QFont>
#include <QPoint>
#include <QString>
#include <optional>

class QWidget;

namespace platform {

// The buttons a question offers and the one pressed. The values are those of Qt's standard buttons,
// which the screen's service shows.
enum class MessageButton : unsigned {
    NoButton = 0x00000000,
    Ok = 0x00000400,
    Save = 0x00000800,
    SaveAll = 0x00001000,
    Open = 0x00002000,
    Yes = 0x00004000,
    YesToAll = 0x00008000,
    No = 0x00010000,
    NoToAll = 0x00020000,
    Abort = 0x00040000,
    Retry = 0x00080000,
    Ignore = 0x00100000,
    Close = 0x00200000,
    Cancel = 0x00400000,
    Discard = 0x00800000,
    Help = 0x01000000,
    Apply = 0x02000000,
    Reset = 0x04000000,
    RestoreDefaults = 0x08000000,
    FirstButton = Ok,
    LastButton = RestoreDefaults,
};
Q_DECLARE_FLAGS(MessageButtons, MessageButton)

enum class MessageKind { Error, Warning, Information, Question, Balloon };

enum class BalloonIcon { Info, Warning };

// Which corner of the balloon carries the arrow that points at the anchor.
enum class BalloonArrow { TopRight, BottomRight };

struct QuestionRequest {
    QString Caption;
    QString Text;
    MessageButtons Buttons;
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
    virtual MessageButton Ask(const QuestionRequest& Request) = 0;
    // Shows a balloon; the service keeps at most one.
    virtual void ShowBalloon(const BalloonRequest& Request) = 0;
    // Closes the balloon that is showing, if any.
    virtual void CloseBalloon() = 0;
    // A modal box with one line of text; the typed text, or none when cancelled.
    virtual std::optional<QString> AskText(const TextQuestionRequest& Request) = 0;
};

// The service now in use: the one installed, else the screen's (see ScreenRoutines), else one that
// writes messages to standard error and answers no question.
MessageService& CurrentMessageService();

// Installs Service (nullptr: the default) and returns the one installed before (nullptr: the default).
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

// What only the widgets can do, installed at start by platform/widgets (InstallScreenMessages):
// the message boxes as the default service, the point a balloon shows at on a control and the
// desktop's beep. Without them messages go to standard error, a balloon points at the mouse cursor
// and the beep is silent.
struct ScreenRoutines {
    MessageService* Service = nullptr;
    QPoint (*BalloonAnchor)(QWidget* Control, int Kind) = nullptr;
    void (*Beep)() = nullptr;
};
void InstallScreenRoutines(const ScreenRoutines& Routines);

} // namespace platform

Q_DECLARE_OPERATORS_FOR_FLAGS(platform::MessageButtons)
