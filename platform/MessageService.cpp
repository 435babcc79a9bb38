/*
 * Routes messages, questions and balloons to one current service, and keeps the screen's own
 * routines as function pointers so that this code needs no widgets. Two file-wide variables hold
 * the state: Installed, which wins when set, and Screen, the fallback below it.
 */
#include "platform/MessageService.h"

#include <QCursor>
#include <cstdio>

namespace platform {

namespace {

// Before the screen's service is installed (and in programs without one): messages go to standard
// error, questions are answered by no button and text questions as if cancelled.
class ConsoleMessageService final : public MessageService {
public:
    void ShowMessage(MessageKind, const QString& Caption, const QString& Text) override
    {
        std::fprintf(stderr, "%s: %s\n", qUtf8Printable(Caption), qUtf8Printable(DisplayText(Text)));
    }

    MessageButton Ask(const QuestionRequest& Request) override
    {
        std::fprintf(stderr, "%s: %s\n", qUtf8Printable(Request.Caption),
                     qUtf8Printable(DisplayText(Request.Text)));
        return MessageButton::NoButton;
    }

    // There is no screen to draw on, so balloons are dropped without a trace on standard error.
    void ShowBalloon(const BalloonRequest&) override {}
    void CloseBalloon() override {}
    std::optional<QString> AskText(const TextQuestionRequest&) override { return std::nullopt; }
};

ConsoleMessageService& ConsoleService()
{
    static ConsoleMessageService service;
    return service;
}

ScreenRoutines Screen;
MessageService* Installed = nullptr;

} // namespace

MessageService& CurrentMessageService()
{
    if (Installed)
        return *Installed;
    return Screen.Service ? *Screen.Service : ConsoleService();
}

MessageService* InstallMessageService(MessageService* Service)
{
    // The service is not owned: it must outlive its installation, and the caller keeps the
    // returned pointer to put it back.
    MessageService* previous = Installed;
    Installed = Service;
    return previous;
}

void InstallScreenRoutines(const ScreenRoutines& Routines)
{
    // Replaces all three routines at once; a member left null returns to its fallback, and
    // Installed is not touched.
    Screen = Routines;
}

QString DisplayText(const QString& Text)
{
    QString out = Text;
    // Pairs go first: with the order reversed, "a\r\nb" would become "a\n\nb" and show an empty
    // line.
    out.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    out.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return out;
}

QPoint BalloonAnchor(QWidget* Control, int Kind)
{
    if (Screen.BalloonAnchor)
        return Screen.BalloonAnchor(Control, Kind);
    return QCursor::pos();
}

void Beep()
{
    if (Screen.Beep)
        Screen.Beep();
}

} // namespace platform
