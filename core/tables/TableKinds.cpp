/*
 * Sorts MapInfo tables into kinds by scanning the text of their header, and offers two helpers
 * that turn engine exceptions into bool results. A file name passes through one chain: the start
 * of the file is read, its lines are matched, and the resulting kind is turned into a caption. A
 * file that does not open drops out as Unknown, so the caption calls still give text. The refresh
 * helper also leaves its error text in the shared LastMessage.
 */
#include "core/tables/TableKinds.h"

#include "core/base/Files.h"
#include "core/base/Messages.h"
#include "engine/Dataset.h"
#include "engine/Layer.h"
#include "engine/MapEngineError.h"
#include "engine/support/Cp1251.h"
#include "engine/support/NativeFileName.h"

#include <QFile>
#include <exception>

namespace {

// A header is small; more than this is not read (the 30 counted lines come long before).
constexpr qint64 MaxHeaderBytes = 1 << 20;

} // namespace

// The scan does not stop at the first match: each matching line overwrites the kind, so the last
// one among the counted lines decides.
TableKind TabHeaderKind(const QByteArray& Header)
{
    TableKind kind = TableKind::Unknown;
    int counted = 0;
    qsizetype pos = 0;
    while (pos < Header.size() && counted < 30) {
        qsizetype end = Header.indexOf('\n', pos);
        // A last line without a line feed runs to the end of the data; pos then passes the size
        // and ends the loop.
        if (end < 0)
            end = Header.size();
        QString line = engine::Cp1251Decode(Header.mid(pos, end - pos));
        pos = end + 1;
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        qsizetype first = 0;
        while (first < line.size() &&
               (line.at(first) == QLatin1Char(' ') || line.at(first) == QLatin1Char('\t')))
            ++first;
        line = line.mid(first);
        // Blank lines and lines starting with "!" are skipped before the count, so they use up
        // none of the 30.
        if (line.isEmpty() || line.startsWith(QLatin1Char('!')))
            continue;
        ++counted;
        // Only the start of the line is compared, after its indent is gone. A type line with none
        // of the known words leaves the kind as it was.
        if (line.left(4).compare(QLatin1String("type"), Qt::CaseInsensitive) == 0) {
            if (line.contains(QLatin1String("RASTER"), Qt::CaseInsensitive))
                kind = TableKind::Raster;
            else if (line.contains(QLatin1String("NATIVE"), Qt::CaseInsensitive))
                kind = TableKind::Native;
            else if (line.contains(QLatin1String("DBF"), Qt::CaseInsensitive))
                kind = TableKind::Dbf;
            // Tested apart from the chain above so that it wins over it: a type line holding both
            // DBF and ODBC ends as Remote.
            if (line.contains(QLatin1String("ODBC"), Qt::CaseInsensitive))
                kind = TableKind::Remote;
        } else if (line.left(11).compare(QLatin1String("create view"), Qt::CaseInsensitive) == 0) {
            kind = TableKind::View;
        }
        // Stands outside the type/view chain, so this line replaces the kind that an earlier type
        // line gave.
        if (line.left(13).compare(QLatin1String("\"\\isseamless\""), Qt::CaseInsensitive) == 0 &&
            line.contains(QLatin1String("TRUE"), Qt::CaseInsensitive))
            kind = TableKind::Seamless;
    }
    return kind;
}

TableKind TabFileKind(const QString& FileName)
{
    QFile f;
    if (!NativeOpen(f, DecodeFileName(FileName), QIODevice::ReadOnly))
        return TableKind::Unknown;
    // A failed read gives an empty array, which has no lines and so comes out as Unknown.
    return TabHeaderKind(f.read(MaxHeaderBytes));
}

QString TableKindCaption(TableKind Kind)
{
    switch (Kind) {
    case TableKind::Native:
        return QStringLiteral("Обычная");
    case TableKind::Raster:
        return QStringLiteral("Растр");
    case TableKind::Dbf:
        return QStringLiteral("DBF");
    case TableKind::Remote:
        return QStringLiteral("Удаленное соединение");
    case TableKind::View:
        return QStringLiteral("Представление");
    case TableKind::Seamless:
        return QStringLiteral("Сшитая");
    case TableKind::Unknown:
        break;
    }
    return QStringLiteral("Неизвестно");
}

QString TabHeaderKindName(const QByteArray& Header)
{
    return TableKindCaption(TabHeaderKind(Header));
}

void TabFileKindName(const QString& FileName, QString& Kind)
{
    Kind = TableKindCaption(TabFileKind(FileName));
}

// The row itself is dropped; only whether the lookup throws matters.
bool IsFeatureKeyMissing(const engine::Layer& Layer, const QString& Key)
{
    try {
        Layer.GetFeatureByKey(Key);
        return false;
    } catch (...) {
        return true;
    }
}

// Only MapEngineError is turned into False; any other exception reaches the caller. When the
// dataset's refresh throws, the layer has already been refreshed although the result is False.
bool RefreshLayer(engine::Layer& Layer, bool ShowError)
{
    try {
        Layer.Refresh();
        if (Layer.Type() == 0) {
            const QList<engine::Dataset*> sets = Layer.Datasets();
            // Null entries are passed over, and only the first dataset of the layer's name is
            // refreshed.
            for (engine::Dataset* d : sets)
                if (d && d->Name() == Layer.Name()) {
                    d->Refresh();
                    break;
                }
        }
        return true;
    } catch (const engine::MapEngineError& e) {
        // Stored before the box and whether or not it is shown, so a silent caller can still read
        // the reason.
        LastMessage = e.text();
        if (ShowError)
            ::ShowError(QStringLiteral("Ошибка"), QStringLiteral("Операция: Обновление слоя \"") +
                                                      Layer.Name() + QStringLiteral("\"\rОшибка: ") +
                                                      LastMessage);
        return false;
    }
}
