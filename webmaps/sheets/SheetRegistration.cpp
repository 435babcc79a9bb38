/*
 * Matches the outlines of a sheet grid to scanned images and, the other way, turns a raster table
 * into an outline. RegisterSheetRasters walks the grid's objects in order: the sheet number from
 * the row, the image of that name, three outline nodes, the image size, then WriteRasterTable. A
 * problem with one sheet becomes a result line, while an exception outside the number lookup ends
 * the run. AddSheetOutlineToGrid lets ReadSheetTableText reduce the control points to a bounding
 * rectangle and adds that as a named region. Failures leave their reason in the shared
 * LastMessage.
 */
#include "webmaps/sheets/SheetRegistration.h"

#include "core/base/Messages.h"
#include "core/geometry/CoordRounding.h"
#include "core/geometry/FeatureGeometry.h"
#include "core/geometry/MathOp.h"
#include "core/layers/MapXLayer.h"
#include "core/raster/ImageSize.h"
#include "engine/Feature.h"
#include "engine/Features.h"
#include "engine/Layer.h"
#include "engine/Map.h"
#include "engine/Points.h"
#include "engine/support/Cp1251.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cmath>

#include <exception>
#include <stdexcept>

// Outlives a single run, so the dialog of AutoRegisterSheets opens with the choices last accepted.
TSheetRegisterParams SheetRegisterParams;

namespace {

QString quoted(const QString& Text)
{
    return QLatin1Char('"') + Text + QLatin1Char('"');
}

// The nodes of an object's first part as they are numbered: a region's ring without the point that
// closes it.
engine::PointList firstPartNodes(const engine::Feature& Object)
{
    // Item(1) needs at least one part, which RegisterSheetRasters checks before calling. A
    // rectangle stored as five points gives four nodes here; a kept fifth could be picked as start
    // node and would lie at distance zero from node 1.
    engine::PointList nodes = Object.Parts().Item(1).List();
    if (Object.Type() == engine::FeatureType::Region && nodes.size() > 1 && IsPartClosed(1, int(nodes.size()), Object))
        nodes.removeLast();
    return nodes;
}

// The first listed image named Number (any case).
QString imageOf(const QStringList& Files, const QString& Number)
{
    for (const QString& file : Files) {
        const QFileInfo info(file);
        // The suffix is lower-cased because the list holds lower-case entries; a file without a
        // suffix yields "." and matches none of them.
        if (!SheetImageExtensions().contains(QLatin1Char('.') + info.suffix().toLower()))
            continue;
        // completeBaseName drops only the last extension, so number "12.3" finds "12.3.jpg" but
        // not "12.jpg". With "7.jpg" and "7.tif" both present, the one listed first wins.
        if (info.completeBaseName().compare(Number, Qt::CaseInsensitive) == 0)
            return file;
    }
    return {};
}

} // namespace

const QStringList& SheetImageExtensions()
{
    static const QStringList extensions{".jpg", ".jpeg", ".bmp", ".tif", ".tiff", ".gif", ".png", ".sid"};
    return extensions;
}

// Tables written before a cancel or a failure stay on disk; only the result text is dropped.
TSheetRegisterEnd RegisterSheetRasters(engine::Layer& Grid, const TSheetRegisterRun& Run, QString& Result)
{
    Result.clear();
    const auto addLine = [&Result](const QString& Line) {
        if (!Result.isEmpty())
            Result += QLatin1Char('\r');
        Result += Line;
    };
    // Both flags start afresh with each run, so an answer "to all" covers the remaining objects of
    // this run only.
    bool noToAll = false, yesToAll = false;
    try {
        const engine::Features objects = Grid.AllFeatures();
        for (int i = 1; i <= objects.Count(); ++i) {
            const engine::Feature& object = objects.Item(i);
            const QString position = QStringLiteral("Объект № ") + QString::number(i);
            const bool nodal =
                object.Type() == engine::FeatureType::Region || object.Type() == engine::FeatureType::Polyline;
            if (!nodal) {
                addLine(position + QStringLiteral("\". Ошибка: объект не узлового типа."));
            } else if (object.Parts().Count() > 0) {
                QString number;
                // A row that cannot be read leaves the number empty, and the object is then passed
                // over in silence, like one numbered "0".
                try {
                    number = Grid.RowData(object.FeatureKey()).value(Run.NumberField).toString();
                } catch (const std::exception&) {
                }
                if (!number.isEmpty() && number != QLatin1String("0")) {
                    const QString image = imageOf(Run.Files, number);
                    const QString sheet = position + QStringLiteral(", файл ") + quoted(number);
                    if (image.isEmpty()) {
                        addLine(position + QStringLiteral("\". Ошибка: не найдено файла ") + quoted(number));
                    } else {
                        const engine::PointList nodes = firstPartNodes(object);
                        const int count = int(nodes.size());
                        // Checked only for objects whose image was found. One outline with too few
                        // nodes ends the whole run: start node 5 on a four-node outline throws,
                        // and the handler below turns that into Failed.
                        if (Run.StartNode < 1 || Run.StartNode > count)
                            throw std::runtime_error(QStringLiteral("У объекта № %1 нет узла %2.")
                                                         .arg(i)
                                                         .arg(Run.StartNode)
                                                         .toStdString());
                        const int n2 = RingNextIndex1(Run.StartNode, count), n3 = RingNextIndex1(n2, count);
                        // Node numbers count from 1 and the list from 0. The cut coordinates serve
                        // both the distance tests and the table, so two nodes that become equal by
                        // truncation are caught as coinciding.
                        const auto cut = [&nodes](int N) {
                            const engine::Point& p = nodes.at(N - 1);
                            return engine::Point(TruncCoord(p.X), TruncCoord(p.Y));
                        };
                        const engine::Point p1 = cut(Run.StartNode), p2 = cut(n2), p3 = cut(n3);
                        // Named after the image file, not the grid value: number "a-1" with image
                        // "A-1.tif" gives "A-1.tab".
                        const QString table = Run.Folder + QLatin1Char('/') + QFileInfo(image).completeBaseName() +
                                              QStringLiteral(".tab");
                        bool go = true;
                        // Coinciding neighbours would give two different image corners the same
                        // map position, so such a sheet is skipped before any question about
                        // replacing is asked.
                        if (PointDistance(p1.X, p1.Y, p2.X, p2.Y) == 0) {
                            addLine(sheet + QStringLiteral(". Пропущено: расстояние между узлами 1 и 2 равно 0."));
                            go = false;
                        } else if (PointDistance(p2.X, p2.Y, p3.X, p3.Y) == 0) {
                            addLine(sheet + QStringLiteral(". Пропущено: расстояние между узлами 2 и 3 равно 0."));
                            go = false;
                        } else if (QFileInfo::exists(table) && !yesToAll) {
                            // After "No to all" the stored answer is reused without asking. Sheets
                            // that have no table yet do not come here and are still written.
                            int answer = noToAll ? mrNoToAll : mrNone;
                            if (!noToAll)
                                answer = Run.AskReplace(QStringLiteral("Таблица ") + quoted(number) +
                                                        QStringLiteral(" уже существует. Заменить?"));
                            if (answer == mrCancel) {
                                Result.clear();
                                return TSheetRegisterEnd::Cancelled;
                            }
                            if (answer == mrYesToAll)
                                yesToAll = true;
                            else if (answer != mrYes) {
                                // Any answer other than Yes, Yes to all or Cancel counts as No,
                                // including a plain mrNone.
                                noToAll = noToAll || answer == mrNoToAll;
                                addLine(sheet + QStringLiteral(". Пропущено: таблица существует."));
                                go = false;
                            }
                        }
                        if (go) {
                            // With UseSize the given size applies to every image and the image
                            // file is not opened for its size here.
                            int w = Run.Width, h = Run.Height;
                            // A failed read may leave anything in w and h, so both are zeroed; the
                            // test below then reports it the same way as a size of zero or less.
                            if (!Run.UseSize && !GetImageSize(Run.Folder + QLatin1Char('/') + image, w, h))
                                w = h = 0;
                            if (w <= 0 || h <= 0) {
                                addLine(sheet + QStringLiteral(". Ошибка: чтение граф.файла"));
                            } else {
                                // Each entry pairs a map position with a pixel: the start node
                                // with the top left (0, 0), the next with the top right (w, 0),
                                // the third with the bottom right (w, h). For 1000 by 800 these
                                // are (0, 0), (1000, 0) and (1000, 800), so the nodes have to run
                                // clockwise from the top left.
                                const TRasterTablePoints points{{p1.X, p1.Y, 0, 0},
                                                                {p2.X, p2.Y, double(w), 0},
                                                                {p3.X, p3.Y, double(w), double(h)}};
                                addLine(sheet + (WriteRasterTable(table, image, points, TRasterTableLayout::Sheet)
                                                     ? QStringLiteral(". ок")
                                                     : QStringLiteral(". Ошибка: запись таблицы.")));
                            }
                        }
                    }
                }
            }
            // Reached for skipped objects too, which keeps a progress count in step with the
            // object count. Stopping here still ends as Done, with the lines so far.
            if (Run.Step && !Run.Step())
                break;
        }
    } catch (const std::exception& e) {
        // Read as UTF-8, so text thrown inside the try block has to be UTF-8, as toStdString makes
        // it.
        LastMessage = QString::fromUtf8(e.what());
        Result.clear();
        return TSheetRegisterEnd::Failed;
    }
    return TSheetRegisterEnd::Done;
}

bool ReadSheetTableText(const QByteArray& Bytes, const QString& TabFile, TSheetTableOutline& Outline)
{
    // Reset first and filled only at the very end, so a caller sees zeros and an empty FileValue
    // after a failure.
    Outline = TSheetTableOutline();
    double minX = 99999999, minY = 99999999, maxX = -99999999, maxY = -99999999;
    bool raster = false, anyPoint = false;
    QString file;
    const QString text = engine::Cp1251Decode(Bytes);
    // "\r\n" stands first in the pattern so that a Windows line end splits once, not twice.
    for (QString line : text.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")))) {
        line = line.trimmed();
        // Single blanks let the first one separate key from value; lower-casing then makes the
        // keys case-insensitive and also lower-cases the File value.
        while (line.contains(QStringLiteral("  ")))
            line.replace(QStringLiteral("  "), QStringLiteral(" "));
        line = line.toLower();
        if (line.isEmpty() || line.startsWith(QLatin1Char('!')))
            continue;
        const int blank = line.indexOf(QLatin1Char(' '));
        const QString key = blank < 0 ? line : line.left(blank);
        const QString value = blank < 0 ? QString() : line.mid(blank + 1);
        if (key == QLatin1String("file") && !value.isEmpty())
            file = value;
        else if (key == QLatin1String("type") && value == QLatin1String("\"raster\""))
            raster = true;
        // Lines with "label" ahead of the raster "Type" line are ignored, so the order within the
        // file matters.
        if (!raster || !line.contains(QStringLiteral("label")))
            continue;
        const int open = line.indexOf(QLatin1Char('('));
        const int close = open < 0 ? -1 : line.indexOf(QLatin1Char(')'), open + 1);
        if (open < 0 || close < 0)
            continue;
        // Only the first bracket pair is read, the map position. For '(500,700) (0,0) label "1"'
        // that gives x = 500 and y = 700, and the pixel pair plays no part.
        const QStringList xy = line.mid(open + 1, close - open - 1).split(QLatin1Char(','));
        bool okX = false, okY = false;
        const double x = xy.value(0).trimmed().toDouble(&okX);
        // Anything but exactly two values leaves okY false, and one bad point rejects the whole
        // file instead of producing a smaller outline.
        const double y = xy.size() == 2 ? xy.value(1).trimmed().toDouble(&okY) : 0;
        if (!okX || !okY || !std::isfinite(x) || !std::isfinite(y)) {
            LastMessage = QStringLiteral("Файл ") + quoted(TabFile) + QStringLiteral(" содержит неверную точку: ") +
                          line;
            return false;
        }
        anyPoint = true;
        minX = std::min(minX, x);
        minY = std::min(minY, y);
        maxX = std::max(maxX, x);
        maxY = std::max(maxY, y);
    }
    if (!raster) {
        LastMessage = QStringLiteral("Файл ") + quoted(TabFile) + QStringLiteral(" не является привязкой растра");
        return false;
    }
    if (!anyPoint) {
        LastMessage = QStringLiteral("Файл ") + quoted(TabFile) + QStringLiteral(" не имеет точек");
        return false;
    }
    Outline.MinX = minX;
    Outline.MinY = minY;
    Outline.MaxX = maxX;
    Outline.MaxY = maxY;
    Outline.FileValue = file;
    return true;
}

bool AddSheetOutlineToGrid(engine::Map& Map, TMapXLayer& Grid, const QString& Folder, const QString& TabFile,
                           const engine::Style& Style)
{
    LastMessage.clear();
    QFile in(TabFile);
    if (!in.open(QIODevice::ReadOnly)) {
        LastMessage = QStringLiteral("Ошибка открытия файла ") + quoted(TabFile);
        return false;
    }
    TSheetTableOutline outline;
    if (!ReadSheetTableText(in.readAll(), TabFile, outline))
        return false;
    // The image's name: the File value without blanks and quotes about it, folder and extension.
    QString name = outline.FileValue;
    // Blanks and quotes may alternate at the ends, so both are stripped in one loop until another
    // character or nothing is left.
    while (!name.isEmpty() && (name.front() == QLatin1Char(' ') || name.front() == QLatin1Char('"')))
        name.remove(0, 1);
    while (!name.isEmpty() && (name.back() == QLatin1Char(' ') || name.back() == QLatin1Char('"')))
        name.chop(1);
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // Backslashes were turned into "/" above so that the folder is recognised on any platform:
    // "d:\maps\x-1.tif" becomes "x-1".
    name = QFileInfo(name).completeBaseName().toLower();
    const QString root = QDir::cleanPath(Folder);
    const QString folder = QDir::cleanPath(QFileInfo(TabFile).absolutePath());
    if (folder.compare(root, Qt::CaseInsensitive) != 0) {
        // The added "/" keeps "D:/Sheets2" from counting as below "D:/Sheets". A table in
        // "D:/Sheets/2000" gets the prefix "2000"; one outside the root gets its whole folder
        // path.
        QString below = folder.startsWith(root + QLatin1Char('/'), Qt::CaseInsensitive) ? folder.mid(root.size() + 1)
                                                                                       : folder;
        below.replace(QLatin1Char('/'), QLatin1Char('\\'));
        // The folder part is cut to 200 characters, the image name is not. SheetTablePath reads
        // the backslash as "/", so "2000\x-1" leads back into the subfolder.
        name = below.left(200) + QLatin1Char('\\') + name;
    }
    if (!Grid.Layer) {
        LastMessage = QStringLiteral("Слой сетки не открыт.");
        return false;
    }
    engine::Layer& layer = *Grid.Layer;
    try {
        engine::Points ring;
        ring.AddXY(outline.MinX, outline.MaxY);
        ring.AddXY(outline.MaxX, outline.MaxY);
        ring.AddXY(outline.MaxX, outline.MinY);
        ring.AddXY(outline.MinX, outline.MinY);
        int nameColumn = -1;
        const QList<engine::FieldDef> columns = layer.Columns();
        for (int c = 0; c < columns.size(); ++c)
            if (columns[c].Name.compare(QStringLiteral("Name"), Qt::CaseInsensitive) == 0)
                nameColumn = c;
        // Tested before anything is added, so a grid without the field gains no unnamed object.
        if (nameColumn < 0)
            throw std::runtime_error("В таблице сетки нет поля \"Name\".");
        // Stays in force to the end of the try block, covering the creation of the region, its
        // points and the row update.
        const NumericCoordSysScope numeric(Map);
        engine::Feature added = layer.AddFeature(Map.FeatureFactory().CreateRegion(ring, Style));
        SetPartPoints(added, Map, ring, 1);
        added.Update();
        // The row is found by the new object's key, so this has to follow AddFeature. Reading the
        // full row and changing one value keeps the other columns as they are.
        QList<QVariant> values = layer.RowData(added.FeatureKey());
        values[nameColumn] = name;
        layer.WriteRowData(added.FeatureKey(), values);
    } catch (const std::exception& e) {
        LastMessage = QString::fromUtf8(e.what());
        return false;
    }
    // Set only after the outline and its name are both written.
    Grid.ForceReload = true;
    return true;
}
