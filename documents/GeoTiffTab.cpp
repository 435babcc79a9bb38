/*
 * Turns the corner lines of an external tool's listing into three control points and saves them,
 * with the raster's pixel size and the layer's coordinate system, as a MapInfo table beside the
 * image. CreateGeoTiffTab drives the whole chain: run the tool, match the projection, open the
 * raster for its size, parse the corners, compose the lines, save. The checks on all inputs come
 * before the output file is opened. A failing step puts its reason in the shared LastMessage and
 * returns false through failWith.
 */
#include "documents/GeoTiffTab.h"

#include "core/base/Files.h"
#include "core/layers/MapXLayer.h"
#include "core/base/Messages.h"
#include "core/coords/Projections.h"
#include "engine/Layer.h"
#include "engine/support/Cp1251.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>

#include "engine/support/GdalDrivers.h"
#include "engine/support/QuietGdalErrors.h"
#include "platform/Shell.h"

#include <cpl_error.h>
#include <gdal_priv.h>

namespace {

using engine::QuietGdalErrors;

const QString kOperation = QStringLiteral("Создание файла привязки (.TAB) для растра.");

// Returns false in every case, so a caller can record the reason and leave in a single return
// statement.
bool failWith(const QString& Reason)
{
    LastMessage = OperationErrorText(kOperation, Reason);
    return false;
}

// QString::number ignores the system locale, so the decimal mark is a point; a comma here would
// clash with the comma between the two coordinates. Up to 15 significant digits are kept without
// trailing zeros: 6123456.7890 becomes "6123456.789".
QString number(double V)
{
    return QString::number(V, 'g', 15);
}

// " 37.5N " gives "37.5". Blanks inside the text stay and make the later number parse fail; text
// made only of strippable characters gives an empty string, which fails too.
QString stripHemisphere(const QString& S)
{
    // Blanks and the hemisphere letters N and W at both ends.
    qsizetype b = 0, e = S.size();
    auto strip = [](QChar c) { return c.isSpace() || c == u'N' || c == u'W'; };
    while (b < e && strip(S[b]))
        ++b;
    while (e > b && strip(S[e - 1]))
        --e;
    return S.mid(b, e - b);
}

// On failure Value is set to 0, not left alone, so callers must go by the result.
bool parseCoord(const QString& Text, double& Value)
{
    bool ok = false;
    Value = stripHemisphere(Text).toDouble(&ok);
    return ok;
}

} // namespace

QString FindListGeoProgram()
{
    const QString beside = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("listgeo"));
    // A directory can carry the executable flag too, hence the second test for a plain file.
    if (QFileInfo(beside).isExecutable() && QFileInfo(beside).isFile())
        return beside;
    return QStandardPaths::findExecutable(QStringLiteral("listgeo"));
}

TGeoTiffCorners ParseListGeoOutput(const QString& Output)
{
    TGeoTiffCorners c;
    // The tool ends its lines with a line feed here, with CR LF on Windows.
    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\r|\n"));
    // The pattern tries CR LF before a single CR, so a Windows line end counts as one break.
    for (const QString& line : Output.split(lineEnd)) {
        // Stays 0 for lines that name none of the three wanted corners, and those are skipped.
        int which = 0;
        if (line.contains(QStringLiteral("Upper Left")))
            which = 1;
        else if (line.contains(QStringLiteral("Upper Right")))
            which = 2;
        else if (line.contains(QStringLiteral("Lower Left")))
            which = 3;
        if (!which)
            continue;
        // Only the text between the first and the second "(" is used, so a second pair on the same
        // line is ignored. "Upper Left (440720.0,3751320.0) (117.6,33.9)" leaves
        // "440720.0,3751320.0) ", which the trimming below cuts to the two numbers.
        const QStringList fields = line.split(u'(');
        if (fields.size() < 2)
            continue;
        QString pair = fields[1];
        while (!pair.isEmpty() && (pair.front().isSpace() || pair.front() == u'(' || pair.front() == u')'))
            pair.remove(0, 1);
        while (!pair.isEmpty() && (pair.back().isSpace() || pair.back() == u'(' || pair.back() == u')'))
            pair.chop(1);
        const qsizetype comma = pair.indexOf(u',');
        if (comma < 0)
            continue;
        double x = 0, y = 0;
        // Both numbers must parse before anything is stored, so a bad line never leaves a corner
        // half set or spoils one found earlier.
        if (!parseCoord(pair.left(comma), x) || !parseCoord(pair.mid(comma + 1), y))
            continue;
        if (which == 1) {
            c.HasUpperLeft = true;
            c.UpperLeftX = x;
            c.UpperLeftY = y;
        } else if (which == 2) {
            c.HasUpperRight = true;
            c.UpperRightX = x;
            c.UpperRightY = y;
        } else {
            c.HasLowerLeft = true;
            c.LowerLeftX = x;
            c.LowerLeftY = y;
        }
    }
    return c;
}

// The three points tie the pixels (0,0), (Width,0) and (0,Height) to the map: for a 1000 x 800
// image these are (0,0), (1000,0) and (0,800). The third point ends the list and so has no comma.
// The image is named without its folder, so the table must lie beside it.
QStringList GeoTiffTabLines(const QString& ImageFile, const TGeoTiffCorners& C, int Width, int Height,
                            const mxProjection& Projection)
{
    const QChar q = u'"';
    QString clause, units;
    ProjectionClause(Projection, clause);
    ProjectionUnitName(Projection, units);
    return {
        QStringLiteral("!table"),
        QStringLiteral("!version 300"),
        QStringLiteral("!charset WindowsCyrillic"),
        QString(),
        QStringLiteral("Definition Table"),
        QStringLiteral("  File ") + q + QFileInfo(ImageFile).fileName() + q,
        QStringLiteral("  Type ") + q + QStringLiteral("RASTER") + q,
        QStringLiteral("  (%1,%2) (0,0) Label \"Точка 1\",").arg(number(C.UpperLeftX), number(C.UpperLeftY)),
        QStringLiteral("  (%1,%2) (%3,0) Label \"Точка 2\",")
            .arg(number(C.UpperRightX), number(C.UpperRightY))
            .arg(Width),
        QStringLiteral("  (%1,%2) (0,%3) Label \"Точка 3\"")
            .arg(number(C.LowerLeftX), number(C.LowerLeftY))
            .arg(Height),
        QStringLiteral("CoordSys ") + clause,
        QStringLiteral("Units ") + units};
}

bool CreateGeoTiffTab(const TMapXLayer& Layer, const QString& ListGeo)
{
    // Removes the text of an earlier operation, so that after a failure the message belongs to
    // this call.
    LastMessage.clear();
    const QString program = ListGeo.isEmpty() ? FindListGeoProgram() : ListGeo;
    if (program.isEmpty() || !QFileInfo(program).isFile())
        return failWith(QStringLiteral("Не найдена программа listgeo.exe. Убедитесь, что ваша версия "
                                       "поддерживает GeoTiff и все библиотеки присутствуют."));
    const QString image = DecodeFileName(Layer.FileName);
    const QString output = RunAndCapture(program, {QStringLiteral("-d"), image});
    if (output.trimmed().isEmpty())
        return failWith(QStringLiteral("Ошибка работы программы listgeo.exe. Убедитесь, что ваша версия "
                                       "поддерживает GeoTiff и все библиотеки присутствуют."));

    mxProjection projection;
    if (!Layer.Layer || !FindProjectionOfCoordSys(Layer.Layer->CoordSys(), projection))
        return failWith(QStringLiteral("Система координат слоя не найдена в каталоге проекций "
                                       "(MAPINFOW.PRJ)."));

    engine::RegisterGdalDrivers();
    const QuietGdalErrors quiet;
    // The null-terminated list limits GDAL to its GeoTIFF driver; a raster of another format fails
    // to open here even if GDAL could read it.
    const char* const drivers[] = {"GTiff", nullptr};
    GDALDataset* ds = GDALDataset::FromHandle(
        GDALOpenEx(image.toUtf8().constData(), GDAL_OF_RASTER | GDAL_OF_READONLY, drivers, nullptr, nullptr));
    if (!ds)
        return failWith(QStringLiteral("Ошибка открытия файла растра. Убедитесь, что файл не используют "
                                       "другие программы."));
    const int width = ds->GetRasterXSize(), height = ds->GetRasterYSize();
    // Only the size is needed, so the dataset is closed before the next possible return; ds must
    // not be used below.
    GDALClose(ds);

    const TGeoTiffCorners corners = ParseListGeoOutput(output);
    // Without all three corners the table would place the image at the origin: nothing is written.
    if (!corners.Complete())
        return failWith(QStringLiteral("Формат GeoTiff не опознан."));

    const QStringList lines = GeoTiffTabLines(image, corners, width, height, projection);
    const QFileInfo fi(image);
    // completeBaseName drops just the last suffix: "map.v2.tif" gives "map.v2.tab".
    const QString tab = fi.dir().filePath(fi.completeBaseName() + QStringLiteral(".tab"));
    QSaveFile out(tab);
    // The text is encoded in code page 1251 to agree with the "!charset WindowsCyrillic" line.
    // QSaveFile replaces the target only in commit(), so a failed open or write leaves an existing
    // table as it was.
    if (!out.open(QIODevice::WriteOnly) ||
        out.write(engine::Cp1251Encode(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"))) < 0 ||
        !out.commit())
        return failWith(QStringLiteral("Запись файла привязки. Убедитесь, что растр не на диске, "
                                       "защищенном от записи (CD и тд)"));
    return true;
}
