/*
 * Runs the Qt file dialogs of the DMF commands and turns the answer into one absolute path.
 * ChooseDmfFileToSave sets up a save dialog, lets RunDmfFileDialog run it and then asks about
 * replacing an existing file. An empty string means that no file was chosen.
 */
#include "exchange/dmf/commands/DmfFileDialog.h"

#include "core/base/Messages.h"
#include "engine/view/EngineDialog.h"
#include "exchange/dmf/commands/DmfRunValues.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>

QString RunDmfFileDialog(QFileDialog& Dialog, const QString& Suffix)
{
    Dialog.setOption(QFileDialog::DontUseNativeDialog);
    Dialog.setDefaultSuffix(Suffix);
    if (engine::RunDialog(Dialog) != QDialog::Accepted || Dialog.selectedFiles().isEmpty())
        return {};
    QString file = QFileInfo(Dialog.selectedFiles().first()).absoluteFilePath();
    // A name "plan" becomes "plan.dmf", while "plan.v2" already has the suffix "v2" and stays as
    // it is.
    if (QFileInfo(file).suffix().isEmpty())
        file += QLatin1Char('.') + Suffix;
    return file;
}

QString ChooseDmfFileToSave(const QString& ObjectName)
{
    QFileDialog dialog(QApplication::activeWindow());
    dialog.setObjectName(ObjectName);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setNameFilter(DmfFileFilter());
    if (!LastDmfFile.isEmpty())
        dialog.selectFile(LastDmfFile);
    const QString file = RunDmfFileDialog(dialog, QStringLiteral("dmf"));
    if (file.isEmpty())
        return {};
    // The suffix has to be in place before this check: for a typed "plan" the file that would be
    // replaced is "plan.dmf".
    if (QFileInfo::exists(file) && AskConfirmation(QStringLiteral("Файл \"") + file +
                                                       QStringLiteral("\" уже существует.\rЗаменить его?"),
                                                   mbYesNo) != mrYes)
        return {};
    return file;
}

QString DmfFileFilter()
{
    return QStringLiteral("Digitals DMF файлы (*.dmf)");
}
