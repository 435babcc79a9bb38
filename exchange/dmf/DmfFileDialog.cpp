/*
 * Runs a dialog prepared by the caller and reduces its answer to one path, the first selected
 * file.
 */
#include "exchange/dmf/DmfFileDialog.h"

#include "engine/view/EngineDialog.h"

#include <QFileDialog>
#include <QFileInfo>

QString RunDmfFileDialog(QFileDialog& Dialog, const QString& Suffix)
{
    Dialog.setOption(QFileDialog::DontUseNativeDialog);
    Dialog.setDefaultSuffix(Suffix);
    if (engine::RunDialog(Dialog) != QDialog::Accepted || Dialog.selectedFiles().isEmpty())
        return {};
    QString file = QFileInfo(Dialog.selectedFiles().first()).absoluteFilePath();
    // "plan" becomes "plan.dmf", while "plan.txt" keeps the suffix the user typed.
    if (QFileInfo(file).suffix().isEmpty())
        file += QLatin1Char('.') + Suffix;
    return file;
}

QString DmfFileFilter()
{
    return QStringLiteral("Digitals DMF файлы (*.dmf)");
}
