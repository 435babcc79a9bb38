/*
 * Decides whether the program may go on starting: something must be able to print, and the user
 * may choose to install a newer version first. The update check reads the update folder and the
 * installed version from settings.dat, turns each announcement's file name into a list of numbers
 * and compares the lists field by field. A missing or unreachable folder, or no newer
 * announcement, ends in Continue without a question.
 */
#include "app/mainwindow/StartupGuards.h"

#include "core/base/Files.h"
#include "core/base/IniFiles.h"
#include "core/base/Messages.h"
#include "platform/Shell.h"

#include <QFileInfo>
#include <QMessageBox>
#include <QPrinter>
#include <QPrinterInfo>

std::optional<QList<quint64>> ParseVersion(const QString& Text)
{
    const QString text = Text.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    QList<quint64> fields;
    // split keeps empty parts, so "1..2" and "1." are refused here instead of being read as
    // shorter versions.
    for (const QString& part : text.split(QLatin1Char('.'))) {
        // 18 digits always fit; anything longer is not a version we could have written.
        if (part.isEmpty() || part.size() > 18)
            return std::nullopt;
        // Compared with '0' and '9' because QChar::isDigit would also accept the digits of other
        // scripts.
        for (const QChar c : part)
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return std::nullopt;
        fields.append(part.toULongLong());
    }
    return fields;
}

int CompareVersions(const QList<quint64>& A, const QList<quint64>& B)
{
    const qsizetype n = std::max(A.size(), B.size());
    // 1.15 equals 1.15.0, while 1.15.1 against 1.15 compares 1 with the filled-in 0 and gives 1.
    // Numbers, not text, decide: 1.9 is older than 1.10.
    for (qsizetype i = 0; i < n; ++i) {
        const quint64 a = i < A.size() ? A[i] : 0;
        const quint64 b = i < B.size() ? B[i] : 0;
        if (a != b)
            return a < b ? -1 : 1;
    }
    return 0;
}

bool CheckPrinterInstalled()
{
    if (!QPrinterInfo::availablePrinterNames().isEmpty())
        return true;
    // Qt's own PDF printer needs no print service; plans can always be printed into a file.
    QPrinter pdf(QPrinter::HighResolution);
    pdf.setOutputFormat(QPrinter::PdfFormat);
    if (pdf.isValid())
        return true;
    QMessageBox box(
        QMessageBox::Critical, QStringLiteral("Проверка устройств"),
        QStringLiteral("Принтер не обнаружен. Дальнейшее выполнение программы невозможно.\n\nТест: "));
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    box.exec();
    return false;
}

QStringList UpdaterPrograms(const QString& ProgramDir)
{
    const QString dir = RemoveTrailingBackslash(ProgramDir);
    return {dir + QStringLiteral("/ombrelupdate.exe"), dir + QStringLiteral("/ombrelupd.exe")};
}

TUpdateDecision CheckForUpdates(const QString& ProgramDir)
{
    const QString dir = RemoveTrailingBackslash(ProgramDir);
    const QString settings = dir + QStringLiteral("/settings.dat");
    const QString source =
        QString(IniReadString(settings, QStringLiteral("UPDATE"), QStringLiteral("ServerPath"), QString()))
            .replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (source.trimmed().isEmpty() || !DirectoryExistsQuiet(source))
        return TUpdateDecision::Continue;
    // An unreadable installed version counts as the start value "0": every announcement is newer.
    const QList<quint64> installed =
        ParseVersion(
            IniReadString(settings, QStringLiteral("UPDATE"), QStringLiteral("Version"), QStringLiteral("0")))
            .value_or(QList<quint64>{0});

    bool newer = false;
    for (const QString& name : ListFolderFiles(source, QStringLiteral("*.nfo"), false)) {
        // Cuts the four characters of ".nfo", so "1.16.nfo" is compared as 1.16.
        const auto announced = ParseVersion(name.left(name.size() - 4));
        if (announced && CompareVersions(installed, *announced) < 0) {
            newer = true;
            break;
        }
    }
    if (!newer)
        return TUpdateDecision::Continue;
    // One newer announcement is enough to ask, and any answer but Yes continues the start.
    if (AskConfirmation(QStringLiteral("Доступны обновления программы. Установить их сейчас?"),
                        mbYes | mbCancel) != mrYes)
        return TUpdateDecision::Continue;
    for (const QString& updater : UpdaterPrograms(dir))
        if (FileExistsQuiet(updater))
            RunProgram(updater, {}, false, false);
    return TUpdateDecision::StartUpdater;
}
