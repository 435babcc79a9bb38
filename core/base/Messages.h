// The last failure text, silent mode and the program's message boxes. Routines that can fail
// clear LastMessage, put the reason there and return false; callers show it with ShowError.
// A shown text names files readably (ReadableFileName); LastMessage keeps them as they were.
#pragma once

#include <QFont>
#include <QString>
#include <optional>

class QWidget;

// Text of the last failure, or of the last message that silent mode kept from the screen.
extern QString LastMessage;
// When true, ShowError, ShowWarning, ShowInfo and ShowBalloonHint only store their text in LastMessage.
extern bool SilentMode;
// String argument of some window messages; the sender sets it just before sending.
extern QString MessageTextArg;

// Buttons of a question (a set: combine with |).
enum TMsgDlgBtn : unsigned {
    mbYes = 0x001,
    mbNo = 0x002,
    mbOK = 0x004,
    mbCancel = 0x008,
    mbAbort = 0x010,
    mbRetry = 0x020,
    mbIgnore = 0x040,
    mbAll = 0x080,
    mbNoToAll = 0x100,
    mbYesToAll = 0x200,
    mbHelp = 0x400,
};
using TMsgDlgButtons = unsigned;
inline constexpr TMsgDlgButtons mbYesNo = mbYes | mbNo;
inline constexpr TMsgDlgButtons mbYesNoCancel = mbYes | mbNo | mbCancel;
inline constexpr TMsgDlgButtons mbOKCancel = mbOK | mbCancel;

// Answers of AskConfirmation.
enum TModalResult : int {
    mrNone = 0,
    mrOk = 1,
    mrCancel = 2,
    mrAbort = 3,
    mrRetry = 4,
    mrIgnore = 5,
    mrYes = 6,
    mrNo = 7,
    mrAll = 8,
    mrNoToAll = 9,
    mrYesToAll = 10,
};

// The font of question dialogs: Tahoma 9 when settings.dat in the program folder has
// INTERFACE BIGFONT = "1", else none (the system's message font). Read at each call.
std::optional<QFont> MessageDialogFont();

// Error box; an empty Caption becomes "Ошибка"; an empty Text shows and stores nothing.
void ShowError(const QString& Caption, const QString& Text);
// Warning box captioned "Внимание".
void ShowWarning(const QString& Text);
// Information box captioned "Информация".
void ShowInfo(const QString& Text);
// A question with the given buttons; asked even in silent mode. Returns a TModalResult value.
int AskConfirmation(const QString& Text, TMsgDlgButtons Buttons);
// A titled balloon of kind 0..4 near Control or the mouse cursor (see Messages.cpp for placement).
void ShowBalloonHint(const QString& Title, const QString& Text, unsigned char Kind, QWidget* Control);

// The two-line text of a failed operation: "Операция: " + Operation, "\r", "Ошибка: " + Reason.
QString OperationErrorText(const QString& Operation, const QString& Reason);
// The error box of an operation's top-level handler (caption "Ошибка" unless given).
void ShowOperationError(const QString& Operation, const QString& Reason, const QString& Caption = QString());
