#include "webmaps/ck63/SnapshotFiles.h"

#include "core/IniDocument.h"
#include "core/IniFiles.h"
#include "core/Messages.h"
#include "core/Strings.h"
#include "core/StyleText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

const QString ResultSection = QStringLiteral("RESULT");

bool readCoordinate(const std::optional<QString>& Text, const char* Key, double& Value, QString& Reason)
{
    if (!Text)
        return true;
    if (!TryTextToFloat(*Text, Value)) {
        Reason = QStringLiteral("Значение %1=\"%2\" результата не является числом.")
                     .arg(QLatin1String(Key), *Text);
        return false;
    }
    return true;
}

bool readPixels(const std::optional<QString>& Text, const char* Key, int& Value, QString& Reason)
{
    if (!Text)
        return true;
    int n = 0;
    if (!TryTextToInt(*Text, n) || n < 1 || n > SnapshotMaxPixels) {
        Reason = QStringLiteral("Значение %1=\"%2\" результата не является целым числом от 1 до %3.")
                     .arg(QLatin1String(Key), *Text)
                     .arg(SnapshotMaxPixels);
        return false;
    }
    Value = n;
    return true;
}

} // namespace

QList<QPair<QString, QString>> SnapshotRequestKeys(const TSnapshotRequest& Request)
{
    QList<QPair<QString, QString>> keys = {
        {QStringLiteral("X"), FloatToStrGeneral(Request.X)},
        {QStringLiteral("Y"), FloatToStrGeneral(Request.Y)},
        {QStringLiteral("W"), QString::number(Request.W)},
        {QStringLiteral("H"), QString::number(Request.H)},
    };
    if (Request.Google)
        keys << QPair<QString, QString>{QStringLiteral("LAT"), FloatToStrGeneral(Request.Lat)}
             << QPair<QString, QString>{QStringLiteral("LON"), FloatToStrGeneral(Request.Lon)}
             << QPair<QString, QString>{QStringLiteral("ZOOM"), QString::number(Request.Zoom)}
             << QPair<QString, QString>{QStringLiteral("MAPID"), QString::number(Request.MapId)};
    return keys;
}

bool WriteSnapshotRequest(const QString& File, const TSnapshotRequest& Request)
{
    const QString temporary = File + QStringLiteral(".part");
    QFile::remove(temporary);
    if (!IniReplaceSection(temporary, QStringLiteral("INPUT"), SnapshotRequestKeys(Request)))
        return false;
    QFile::remove(File);
    if (!QFile::rename(temporary, File)) {
        QFile::remove(temporary);
        LastMessage = QStringLiteral("Ошибка записи файла: \"%1\".").arg(QDir::toNativeSeparators(File));
        return false;
    }
    return true;
}

TSnapshotResult SnapshotResultFromBytes(const QByteArray& Bytes)
{
    const IniDocument doc = IniDocument::fromBytes(Bytes);
    TSnapshotResult result;
    result.Status = doc.value(ResultSection, QStringLiteral("STATUS"), QString());
    result.Error = doc.value(ResultSection, QStringLiteral("ERROR"), QString());
    const std::pair<const char*, std::optional<QString>*> keys[] = {
        {"X", &result.X}, {"Y", &result.Y}, {"W", &result.W}, {"H", &result.H}};
    for (const auto& [key, value] : keys) {
        QString text;
        if (doc.findValue(ResultSection, QString::fromLatin1(key), text))
            *value = text;
    }
    return result;
}

bool ReadSnapshotResult(const QString& File, TSnapshotResult& Result)
{
    QFile f(File);
    if (!QFileInfo(File).isFile() || !f.open(QIODevice::ReadOnly))
        return false;
    Result = SnapshotResultFromBytes(f.readAll());
    return true;
}

TSnapshotStatus SnapshotStatusOf(const QString& Status)
{
    if (Status.compare(QStringLiteral("CANCEL"), Qt::CaseInsensitive) == 0)
        return TSnapshotStatus::Cancel;
    if (Status == QStringLiteral("ERROR"))
        return TSnapshotStatus::Error;
    return TSnapshotStatus::Done;
}

bool ReadSnapshotPlace(const TSnapshotResult& Result, TSnapshotPlace& Place, QString& Reason)
{
    TSnapshotPlace read = Place;
    if (!readCoordinate(Result.X, "X", read.X, Reason) || !readCoordinate(Result.Y, "Y", read.Y, Reason) ||
        !readPixels(Result.W, "W", read.W, Reason) || !readPixels(Result.H, "H", read.H, Reason))
        return false;
    Place = read;
    return true;
}
