#include "exchange/dmf/commands/DmfMainFeedback.h"

#include "app/commands/WindowMessages.h"
#include "app/mainwindow/TFormMain.h"
#include "core/base/Messages.h"
#include "core/gui/TFormWait.h"

void TDmfMainFeedback::Begin(const QString& Caption)
{
    if (FormMain)
        FormMain->BeginProgress(0, false, Caption);
}

void TDmfMainFeedback::SetInfo(const QString& Text)
{
    if (FormWait)
        FormWait->SetInfo(Text);
}

void TDmfMainFeedback::SetRange(int Max)
{
    if (FormWait)
        FormWait->SetRange(Max, 0);
}

bool TDmfMainFeedback::Step()
{
    return !FormMain || FormMain->StepProgress();
}

void TDmfMainFeedback::End()
{
    if (FormMain)
        FormMain->EndProgress();
}

void TDmfMainFeedback::CloseTable(const QString& TableFile)
{
    MessageTextArg = TableFile;
    SendWindowMessage(FormMain, WM_CLOSE_TABLE_FILES, 0, 0);
}
