/*
 * Writes and reads the small ini files exchanged with the snapshot loaders, and checks the values
 * in them. Reading is done in two stages: the FromBytes functions only collect texts, and
 * ReadSnapshotNumber, ReadSnapshotWhole and ReadSnapshotPlace turn them into numbers or give a
 * Reason that quotes key, text and file. Thus a malformed value does not make reading the file
 * fail; it is refused when the value is needed.
 */
#include "webmaps/ck63/SnapshotFiles.h"

#include "core/base/IniDocument.h"
#include "core/base/IniFiles.h"
#include "core/base/Messages.h"
#include "core/base/Strings.h"
#include "core/settings/StyleText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

const QString ResultSection = QStringLiteral("RESULT");

QString fileWord(TSnapshotFile File)
{
    return File == TSnapshotFile::Request ? QStringLiteral("запроса") : QStringLiteral("результата");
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
    // A request without Google has just the first four keys; the loader's side then sees LAT and
    // LON as empty and ZOOM and MAPID as absent.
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
    // A .part file left by an interrupted write goes first, so nothing of it can get into the new
    // request.
    QFile::remove(temporary);
    if (!IniReplaceSection(temporary, QStringLiteral("INPUT"), SnapshotRequestKeys(Request)))
        return false;
    // QFile::rename does not replace an existing file, so the old request has to go first. For a
    // moment there is no request file, which a reader sees as "none yet" and not as half a
    // request.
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
        // Only a key found in the file sets the optional. "W=" with nothing after it is therefore
        // present and goes through the number check, while a missing W leaves the caller's
        // default.
        if (doc.findValue(ResultSection, QString::fromLatin1(key), text))
            *value = text;
    }
    return result;
}

bool ReadSnapshotResult(const QString& File, TSnapshotResult& Result)
{
    QFile f(File);
    // The isFile test turns down a folder of that name. On false, Result keeps what it held.
    if (!QFileInfo(File).isFile() || !f.open(QIODevice::ReadOnly))
        return false;
    Result = SnapshotResultFromBytes(f.readAll());
    return true;
}

// Only the cancel is compared without case: "cancel" gives Cancel, but "error" in small letters,
// like an empty status, gives Done.
TSnapshotStatus SnapshotStatusOf(const QString& Status)
{
    if (Status.compare(QStringLiteral("CANCEL"), Qt::CaseInsensitive) == 0)
        return TSnapshotStatus::Cancel;
    if (Status == QStringLiteral("ERROR"))
        return TSnapshotStatus::Error;
    return TSnapshotStatus::Done;
}

bool ReadSnapshotNumber(TSnapshotFile File, const char* Key, const QString& Text, double& Value,
                        QString& Reason)
{
    if (TryTextToFloat(Text, Value))
        return true;
    // One arg call fills all three places, so a "%3" that happens to be in Text is shown as it
    // stands.
    Reason = QStringLiteral("Значение %1=\"%2\" %3 не является числом.")
                 .arg(QLatin1String(Key), Text, fileWord(File));
    return false;
}

bool ReadSnapshotWhole(TSnapshotFile File, const char* Key, const QString& Text, int Min, int Max, int& Value,
                       QString& Reason)
{
    int n = 0;
    if (TryTextToInt(Text, n) && n >= Min && n <= Max) {
        // Value is set only after the range test, so a refused text leaves the caller's number as
        // it was.
        Value = n;
        return true;
    }
    Reason = QStringLiteral("Значение %1=\"%2\" %3 не является целым числом от %4 до %5.")
                 .arg(QLatin1String(Key), Text, fileWord(File))
                 .arg(Min)
                 .arg(Max);
    return false;
}

bool ReadSnapshotPlace(const TSnapshotResult& Result, TSnapshotPlace& Place, QString& Reason)
{
    // The values go into a copy that replaces Place only when all four have passed; a good X
    // followed by a bad W changes nothing.
    TSnapshotPlace read = Place;
    const auto number = [&Reason](const std::optional<QString>& Text, const char* Key, double& Value) {
        return !Text || ReadSnapshotNumber(TSnapshotFile::Result, Key, *Text, Value, Reason);
    };
    const auto pixels = [&Reason](const std::optional<QString>& Text, const char* Key, int& Value) {
        return !Text ||
               ReadSnapshotWhole(TSnapshotFile::Result, Key, *Text, 1, SnapshotMaxPixels, Value, Reason);
    };
    // The tests stop at the first failure, so Reason names the first bad key in the order X, Y, W,
    // H.
    if (!number(Result.X, "X", read.X) || !number(Result.Y, "Y", read.Y) || !pixels(Result.W, "W", read.W) ||
        !pixels(Result.H, "H", read.H))
        return false;
    Place = read;
    return true;
}

TSnapshotRequestText SnapshotRequestFromBytes(const QByteArray& Bytes)
{
    const IniDocument doc = IniDocument::fromBytes(Bytes);
    const QString section = QStringLiteral("INPUT");
    TSnapshotRequestText request;
    const std::pair<const char*, QString*> texts[] = {{"X", &request.X},     {"Y", &request.Y},
                                                      {"W", &request.W},     {"H", &request.H},
                                                      {"LAT", &request.Lat}, {"LON", &request.Lon}};
    for (const auto& [key, value] : texts)
        *value = doc.value(section, QString::fromLatin1(key), QString());
    QString text;
    // findValue tells an absent key from an empty one, which the default text used for the other
    // keys cannot.
    if (doc.findValue(section, QStringLiteral("ZOOM"), text))
        request.Zoom = text;
    if (doc.findValue(section, QStringLiteral("MAPID"), text))
        request.MapId = text;
    return request;
}

bool ReadSnapshotRequest(const QString& File, TSnapshotRequestText& Request)
{
    QFile f(File);
    if (!QFileInfo(File).isFile() || !f.open(QIODevice::ReadOnly))
        return false;
    Request = SnapshotRequestFromBytes(f.readAll());
    return true;
}
