/*
 * Passes the progress calls of a DMF run on to the main window, and its texts and ranges straight
 * to FormWait when there is one.
 */
#include "exchange/dmf/commands/DmfMainFeedback.h"

#include "app/commands/WindowMessages.h"
#include "app/mainwindow/MainWindowContext.h"
#include "core/base/Messages.h"
#include "core/gui/TFormWait.h"

void TDmfMainFeedback::Begin(const QString& Caption)
{
    if (Main_)
        Main_->BeginProgress(0, false, Caption);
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
    // Without a main window nobody can press Stop, so each step reports true.
    return !Main_ || Main_->StepProgress();
}

void TDmfMainFeedback::End()
{
    if (Main_)
        Main_->EndProgress();
}

void TDmfMainFeedback::CloseTable(const QString& TableFile)
{
    if (!Main_)
        return;
    // Both message parameters are 0, so the table's name has to be in MessageTextArg before the
    // message is sent.
    MessageTextArg = TableFile;
    SendWindowMessage(Main_->DialogParent(), WM_CLOSE_TABLE_FILES, 0, 0);
}
