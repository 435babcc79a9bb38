/*
 * Puts errors, warnings, notices, questions and balloon hints on screen through the platform
 * message service, which is looked up anew for each message. The shared flag SilentMode is tested
 * first by every routine except the question, and when it is set the text goes to LastMessage
 * instead. That variable is a single slot: a later message replaces an earlier one. Operation
 * failures are composed into one text and take the same path as plain errors.
 */
#include "core/base/Messages.h"

#include "core/base/Files.h"
#include "core/base/GlobalVar.h"
#include "core/base/IniFiles.h"
#include "platform/MessageService.h"
#include "platform/Shell.h"

// Stands above ShellBoxInstalled because globals of one source file are initialised in order: the
// string must exist before ShowError is registered and could write to it.
QString LastMessage;
bool SilentMode = false;
QString MessageTextArg;

using platform::CurrentMessageService;
using platform::MessageKind;

namespace {
// The shell's failure box is one of the program's boxes: silent mode keeps it off the screen too.
[[maybe_unused]] const bool ShellBoxInstalled = (InstallShellErrorBox(&ShowError), true);
} // namespace

void ShowError(const QString& Caption, const QString& Text)
{
    // Tested before silent mode, so an empty text leaves an earlier LastMessage intact.
    if (Text.isEmpty())
        return;
    if (SilentMode) {
        LastMessage = Text;
        return;
    }
    CurrentMessageService().ShowMessage(
        MessageKind::Error, Caption.isEmpty() ? QStringLiteral("Ошибка") : Caption, ReadableFileName(Text));
}

void ShowWarning(const QString& Text)
{
    if (SilentMode) {
        // Unlike ShowError, an empty text is stored too and wipes the previous message.
        LastMessage = Text;
        return;
    }
    CurrentMessageService().ShowMessage(MessageKind::Warning, QStringLiteral("Внимание"),
                                        ReadableFileName(Text));
}

void ShowInfo(const QString& Text)
{
    if (SilentMode) {
        LastMessage = Text;
        return;
    }
    CurrentMessageService().ShowMessage(MessageKind::Information, QStringLiteral("Информация"),
                                        ReadableFileName(Text));
}

namespace {

// One row ties a bit of the button set to the platform's button and to the returned answer;
// AskConfirmation reads the table in both directions.
struct ButtonPair {
    TMsgDlgBtn Button;
    platform::MessageButton Shown;
    int Result;
};

// "All" has no standard button of its own; SaveAll carries it (captioned "Все" on screen).
constexpr ButtonPair ButtonPairs[] = {
    {mbYes, platform::MessageButton::Yes, mrYes},
    {mbNo, platform::MessageButton::No, mrNo},
    {mbOK, platform::MessageButton::Ok, mrOk},
    {mbCancel, platform::MessageButton::Cancel, mrCancel},
    {mbAbort, platform::MessageButton::Abort, mrAbort},
    {mbRetry, platform::MessageButton::Retry, mrRetry},
    {mbIgnore, platform::MessageButton::Ignore, mrIgnore},
    {mbAll, platform::MessageButton::SaveAll, mrAll},
    {mbNoToAll, platform::MessageButton::NoToAll, mrNoToAll},
    {mbYesToAll, platform::MessageButton::YesToAll, mrYesToAll},
    {mbHelp, platform::MessageButton::Help, mrNone},
};

QString BigFontSetting()
{
    return IniReadString(GlobalVar.Settings.AppDir + QStringLiteral("/settings.dat"),
                         QStringLiteral("INTERFACE"), QStringLiteral("BIGFONT"), QString());
}

} // namespace

std::optional<QFont> MessageDialogFont()
{
    // settings.dat: INTERFACE BIGFONT = "1" asks for the larger dialog font; read at each dialog.
    if (BigFontSetting() == QStringLiteral("1")) {
        QFont font(QStringLiteral("Tahoma"));
        font.setPointSize(9);
        return font;
    }
    return std::nullopt;
}

int AskConfirmation(const QString& Text, TMsgDlgButtons Buttons)
{
    platform::MessageButtons buttons;
    // For mbYesNoCancel (0x001 | 0x002 | 0x008 = 0x00B) the Yes, No and Cancel rows match; bits
    // without a row are ignored.
    for (const ButtonPair& p : ButtonPairs)
        if (Buttons & p.Button)
            buttons |= p.Shown;
    platform::Beep();
    platform::QuestionRequest request;
    request.Caption = QStringLiteral("Подтверждение");
    request.Text = ReadableFileName(Text);
    request.Buttons = buttons;
    request.Font = MessageDialogFont();
    const platform::MessageButton answer = CurrentMessageService().Ask(request);
    // Each platform button occurs in one row only, so the first match is unambiguous: Yes gives
    // mrYes, 6.
    for (const ButtonPair& p : ButtonPairs)
        if (p.Shown == answer)
            return p.Result;
    // Closed without a button: the dialog's cancel.
    return mrCancel;
}

void ShowBalloonHint(const QString& Title, const QString& Text, unsigned char Kind, QWidget* Control)
{
    // Returns before CloseBalloon, so a balloon already on screen stays; the title is not kept.
    if (SilentMode) {
        LastMessage = Text;
        return;
    }
    platform::MessageService& service = CurrentMessageService();
    service.CloseBalloon();
    // The old balloon is closed by now, so a kind above 4 just dismisses it.
    if (Kind > 4)
        return;

    platform::BalloonRequest request;
    request.Title = Title;
    request.Text = ReadableFileName(Text);
    request.Control = Control;
    // The kind selects icon, arrow and duration independently: 4 gives the information icon, a
    // top-right arrow and 2 seconds.
    request.Icon = Kind == 2 || Kind == 3 ? platform::BalloonIcon::Warning : platform::BalloonIcon::Info;
    request.Arrow =
        Kind == 0 || Kind == 4 ? platform::BalloonArrow::TopRight : platform::BalloonArrow::BottomRight;
    request.DurationSeconds = Kind == 0 ? 1 : 2;
    // Kinds 1 and 4 need a control; without one they point at the mouse cursor instead of failing.
    request.Anchor = platform::BalloonAnchor(Control, Kind);
    service.ShowBalloon(request);
}

QString OperationErrorText(const QString& Operation, const QString& Reason)
{
    return QStringLiteral("Операция: ") + Operation + QLatin1Char('\r') + QStringLiteral("Ошибка: ") + Reason;
}

void ShowOperationError(const QString& Operation, const QString& Reason, const QString& Caption)
{
    // The fixed labels keep the text from being empty, so ShowError's empty check never drops it,
    // even with both arguments empty.
    ShowError(Caption, OperationErrorText(Operation, Reason));
}
