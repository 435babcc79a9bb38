/*
 * Converts one point from Web Mercator metres to longitude and latitude by running the external
 * cs2cs program. MercatorToWgs84 writes the point to a temporary file, finds the program through
 * FindCs2cs, runs it with input and output tied to files, and has ReadCs2csOutput parse the
 * result. A failing step puts its text in LastMessage and returns false, leaving Lat and Lon as
 * they were. The search folders can be replaced for the whole process by a list that applies while
 * it is not empty.
 */
#include "snapshot/Cs2csConversion.h"

#include "core/base/Messages.h"
#include "core/base/Strings.h"
#include "core/settings/StyleText.h"
#include "snapshot/PublicMapRoutines.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace {

// Limits the wait for the run to end; the wait for its start uses Qt's default.
constexpr int TimeLimitMs = 30000;

QStringList& searchOverride()
{
    static QStringList folders;
    return folders;
}

// The temporary files go however the conversion ends.
struct TempFiles {
    // Removing a file that was never created just fails, so this also suits the returns before
    // cs2cs has run.
    ~TempFiles()
    {
        QFile::remove(In);
        QFile::remove(Out);
    }
    QString In, Out;
};

QString conversionError(const QString& Reason)
{
    return QStringLiteral("Ошибка преобразование координат: ") + Reason;
}

} // namespace

QStringList Cs2csArguments()
{
    // Equal a and b make the source a sphere. What follows +to is the target system, whose output
    // order, longitude before latitude, ReadCs2csOutput relies on.
    return {QStringLiteral("+proj=merc"),   QStringLiteral("+a=6378137"),   QStringLiteral("+b=6378137"),
            QStringLiteral("+lat_ts=0.0"),  QStringLiteral("+lon_0=0.0"),   QStringLiteral("+x_0=0.0"),
            QStringLiteral("+y_0=0"),       QStringLiteral("+k=1.0"),       QStringLiteral("+units=m"),
            QStringLiteral("+no_defs"),     QStringLiteral("+to"),          QStringLiteral("+proj=longlat"),
            QStringLiteral("+ellps=WGS84"), QStringLiteral("+datum=WGS84"), QStringLiteral("+no_defs")};
}

QStringList Cs2csSearchFolders()
{
    if (!searchOverride().isEmpty())
        return searchOverride();
    const QString own = QCoreApplication::applicationDirPath();
    QStringList folders = {own, QFileInfo(own).absolutePath()};
    // Relative entries are dropped because they would be resolved against the working folder.
    for (const QString& dir : qEnvironmentVariable("PATH").split(QLatin1Char(':'), Qt::SkipEmptyParts))
        if (QDir::isAbsolutePath(dir))
            folders << dir;
    return folders;
}

void SetCs2csSearchFolders(const QStringList& Folders)
{
    searchOverride() = Folders;
}

QString FindCs2cs()
{
    for (const QString& dir : Cs2csSearchFolders()) {
        // A folder of that name or a file without execute permission is passed over, and the
        // search goes on to the next folder.
        const QFileInfo program(QDir(dir).absoluteFilePath(QStringLiteral("cs2cs")));
        if (program.isAbsolute() && program.isFile() && program.isExecutable())
            return program.absoluteFilePath();
    }
    return QString();
}

// Returns as soon as Count points are read, so later lines are not examined. Count must be at
// least 1, as it is compared only after a point is added. On failure Points may hold the points
// read so far.
bool ReadCs2csOutput(const QByteArray& Output, int Count, QList<TLonLat>& Points, QString& Reason)
{
    Points.clear();
    for (const QByteArray& raw : Output.split('\n')) {
        const QString line = QString::fromLatin1(raw).trimmed();
        if (line.isEmpty())
            continue;
        // In a line such as 37d30'E, tab, 55d45'N, space, 0.000, the cut at the first space drops
        // the height, and the split at the tab leaves the two angles.
        const QString angles = line.section(QLatin1Char(' '), 0, 0);
        const QStringList lonLat = angles.split(QLatin1Char('\t'));
        double lon = 0, lat = 0;
        if (lonLat.size() < 2 || !TryTextToFloat(ParseDmsText(lonLat[0]), lon) ||
            !TryTextToFloat(ParseDmsText(lonLat[1]), lat)) {
            Reason = QStringLiteral("cs2cs вернул строку без координат: \"%1\".").arg(line);
            return false;
        }
        Points.append({lon, lat});
        if (Points.size() == Count)
            return true;
    }
    Reason = QStringLiteral("cs2cs вернул %1 строк с координатами вместо %2.").arg(Points.size()).arg(Count);
    return false;
}

bool MercatorToWgs84(double XM, double YM, const QString& TempFolder, double& Lat, double& Lon)
{
    // Cleared first, so that a text from an earlier failure does not remain after a success.
    LastMessage.clear();
    // Declared before the QFile and QProcess objects and therefore destroyed after them, when
    // their handles on the files are closed.
    TempFiles files{TempFolder + QStringLiteral("/cs2csin") + RandomDigits(6) + QStringLiteral(".txt"),
                    TempFolder + QStringLiteral("/cs2csout") + RandomDigits(6) + QStringLiteral(".txt")};
    // The point twice, as the conversion was always asked.
    const QByteArray point = (FloatToStrGeneral(XM) + QLatin1Char(' ') + FloatToStrGeneral(YM)).toLatin1();
    QFile in(files.In);
    // Writes are buffered, so the flush is what brings out an error such as a full disk before
    // cs2cs reads the file.
    if (!in.open(QIODevice::WriteOnly) || in.write(point + "\r\n" + point + "\r\n") < 0 || !in.flush()) {
        LastMessage = QStringLiteral("Создание файла \"%1\" запрещено. Проверьте доступ.")
                          .arg(QDir::toNativeSeparators(files.In));
        return false;
    }
    in.close();
    const QString program = FindCs2cs();
    QProcess cs2cs;
    cs2cs.setProgram(program);
    cs2cs.setArguments(Cs2csArguments());
    cs2cs.setStandardInputFile(files.In);
    cs2cs.setStandardOutputFile(files.Out);
    cs2cs.setProcessChannelMode(QProcess::SeparateChannels);
    // An empty path ends the test before start() is called. The comma operator otherwise starts
    // the process and then checks that it is running.
    if (program.isEmpty() || (cs2cs.start(), !cs2cs.waitForStarted())) {
        LastMessage = QStringLiteral("Процесс \"cs2cs.exe\" не запущен. Проверьте наличие файла.");
        return false;
    }
    if (!cs2cs.waitForFinished(TimeLimitMs)) {
        cs2cs.kill();
        // After the kill, waits for the process to be gone before the temporary files are removed.
        cs2cs.waitForFinished();
        LastMessage =
            conversionError(QStringLiteral("cs2cs не завершил работу за %1 с.").arg(TimeLimitMs / 1000));
        return false;
    }
    if (cs2cs.exitStatus() != QProcess::NormalExit || cs2cs.exitCode() != 0) {
        // The channels are kept separate, so error text stays out of the coordinate file and can
        // be added to the message here.
        const QString detail = QString::fromLocal8Bit(cs2cs.readAllStandardError()).trimmed();
        LastMessage = conversionError(QStringLiteral("cs2cs завершился с кодом %1.").arg(cs2cs.exitCode()) +
                                      (detail.isEmpty() ? QString() : QLatin1Char(' ') + detail));
        return false;
    }
    QFile out(files.Out);
    if (!out.open(QIODevice::ReadOnly)) {
        LastMessage =
            QStringLiteral("Файл с координатами \"%1\" не создан.").arg(QDir::toNativeSeparators(files.Out));
        return false;
    }
    QList<TLonLat> points;
    QString reason;
    // Both lines must parse, although only the first point is returned.
    if (!ReadCs2csOutput(out.readAll(), 2, points, reason)) {
        LastMessage = conversionError(reason);
        return false;
    }
    Lat = points[0].Lat;
    Lon = points[0].Lon;
    return true;
}
