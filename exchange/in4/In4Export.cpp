/*
 * Turns selected regions into IN4 files, one each. ExportIn4Plots puts the map into the layer's
 * coordinate system, then for each region reads the descriptor values, picks a name from them,
 * makes it a free path in the folder and hands both to WriteIn4File. That function collects texts,
 * measures and rings into a TIn4PlotText, has In4FileText turn it into bytes and saves them.
 * Failures go through fail, which sets LastMessage and shows the error box, and the loop then goes
 * on with the next plot. The descriptor table and the export settings are shared state read from
 * outside.
 */
#include "exchange/in4/In4Export.h"

#include "cadastre/CadastreSettings.h"
#include "core/base/Files.h"
#include "core/base/Messages.h"
#include "core/base/Strings.h"
#include "core/geometry/CoordRounding.h"
#include "core/geometry/FeatureGeometry.h"
#include "core/layers/MapXLayer.h"
#include "core/layers/WorkLayers.h"
#include "core/settings/MapGlobal.h"
#include "engine/Layer.h"
#include "engine/Map.h"
#include "engine/MapEngineError.h"
#include "exchange/in4/In4Writer.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

const QString In4DefaultFileTitle = QStringLiteral("обменний файл");

namespace {

const QString Caption = QStringLiteral("Экспорт IN4");
const QString Extension = QStringLiteral(".in4");
// What "_N.in4" may take of the 255 bytes of a name: "_", ten digits and the extension.
constexpr int TitleBytes = 255 - 1 - 10 - 4;
constexpr int AreaHectares = 29;
constexpr int LengthMetres = 7;

void fail(const QString& Text)
{
    LastMessage = Text;
    ShowError(Caption, Text);
}

QString accessError(const QString& Path)
{
    return QStringLiteral("Ошибка доступа к файлу: \"%1\"").arg(Path);
}

bool isBlankOrDot(QChar C)
{
    return C.isSpace() || C == QLatin1Char('.');
}

// Title cut to TitleBytes bytes of UTF-8, never inside a character.
QString cutToBytes(const QString& Title)
{
    QString out;
    int bytes = 0;
    for (qsizetype i = 0; i < Title.size();) {
        // A high surrogate is measured and added together with the character after it, so the cut
        // cannot fall between them.
        const qsizetype len = Title.at(i).isHighSurrogate() && i + 1 < Title.size() ? 2 : 1;
        const QString ch = Title.mid(i, len);
        const int size = int(ch.toUtf8().size());
        // Checked before adding: with 239 of the 240 bytes used, a two-byte Cyrillic letter is
        // left out and the title ends there.
        if (bytes + size > TitleBytes)
            break;
        out += ch;
        bytes += size;
        i += len;
    }
    return out;
}

QString trimBlanksAndDots(const QString& S)
{
    qsizetype b = 0, e = S.size();
    while (b < e && isBlankOrDot(S.at(b)))
        ++b;
    while (e > b && isBlankOrDot(S.at(e - 1)))
        --e;
    return S.mid(b, e - b);
}

// The value of a descriptor entry for the feature: its source's field, or the source itself.
QString entryValue(const TMapXLayer& Layer, const engine::Feature& Feature, const TIn4Descriptor& Entry)
{
    QString value;
    GetFeatureFieldValue(Layer, Feature, Entry.Source, true, value);
    return value;
}

QString valueOfKey(const TMapXLayer& Layer, const engine::Feature& Feature,
                   const QList<TIn4Descriptor>& Descriptors, const char* Key)
{
    // Only the first two characters of the entry's key are compared, and the first match wins even
    // when its value is empty.
    for (const TIn4Descriptor& d : Descriptors)
        if (d.Key.left(2) == QLatin1String(Key))
            return entryValue(Layer, Feature, d);
    return {};
}

// Whether Path lies in Folder, whose path without links is CanonicalFolder (looked up once an
// export): a file whose folder is written as Folder is, lies there without a look at the disk.
bool liesIn(const QString& Path, const QString& Folder, const QString& CanonicalFolder)
{
    // A folder that does not exist has an empty canonical path. Without this test a missing
    // parent, also empty, would compare equal to it.
    if (CanonicalFolder.isEmpty() || QFileInfo(Path).fileName() == QStringLiteral(".."))
        return false;
    const QString parent = QFileInfo(Path).absolutePath();
    // The comparison as text comes first because it needs no disk access; links are resolved only
    // when the spelling differs.
    return parent == QFileInfo(Folder).absoluteFilePath() ||
           QFileInfo(parent).canonicalFilePath() == CanonicalFolder;
}

QString exportPath(const QString& Folder, const QString& CanonicalFolder, const QString& Title)
{
    QString path = QDir(Folder).filePath(Title + Extension);
    if (QFileInfo::exists(path))
        path = NextFreeFileName(path, QStringLiteral("_"));
    // The check comes after the free name is chosen, so it covers the path that will really be
    // written.
    return liesIn(path, Folder, CanonicalFolder) ? path : QString();
}

} // namespace

QString In4SafeFileTitle(const QString& Name)
{
    QString safe = MakeSafeFileName(Name);
    for (QChar& c : safe)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            c = QLatin1Char('_');
    // Trimmed twice, because the cut can expose a new blank or dot at the end: "ab. cd" cut after
    // the fourth character would end in ". ".
    safe = trimBlanksAndDots(cutToBytes(trimBlanksAndDots(safe)));
    return safe.isEmpty() ? In4DefaultFileTitle : safe;
}

QString In4ExportPath(const QString& Folder, const QString& Title)
{
    return exportPath(Folder, QDir(Folder).canonicalPath(), Title);
}

bool WriteIn4File(const TMapXLayer& Layer, engine::Map& Map, const engine::Feature& Feature,
                  const QString& CadNumber, const QString& Path)
{
    const QList<TIn4Descriptor> descriptors = In4ExportDescriptors();
    TIn4PlotText plot;
    plot.Organisation = CadastreSettings.ExportOrganizacia;
    plot.Date = In4ExportDate();
    plot.CadNumber = CadNumber;
    plot.Digits = In4PrecisionDigits(CadastreSettings.ExportPrecision);
    // A failure before In4FileText has set a stage, such as in reading a value or measuring the
    // area, is reported under this one.
    TIn4Stage stage = TIn4Stage::QuarterBlock;
    QByteArray bytes;
    try {
        plot.Address = valueOfKey(Layer, Feature, descriptors, "AD");
        plot.Owner = valueOfKey(Layer, Feature, descriptors, "NM");
        plot.Purpose = valueOfKey(Layer, Feature, descriptors, "TX");
        plot.AreaHectares = FeatureArea(Feature, Map, AreaHectares);
        plot.PerimeterMetres = FeatureLength(Feature, Map, LengthMetres);
        // Parts are counted from 1; each becomes one ring, in the feature's order.
        for (int p = 1; p <= Feature.Parts().Count(); ++p)
            plot.Rings << Feature.Parts().Item(p);
        bytes = In4FileText(plot, &stage);
    } catch (const std::exception& e) {
        // Engine errors carry their own text; other exceptions offer only what(), read here as
        // UTF-8.
        const auto* engineError = dynamic_cast<const engine::MapEngineError*>(&e);
        fail(In4StageText(stage) + QLatin1Char('\r') +
             (engineError ? engineError->text() : QString::fromUtf8(e.what())));
        return false;
    }
    QSaveFile file(Path);
    // The order matters: commit() puts the file in place, so it is reached only when the file
    // opened and every byte was accepted.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        file.cancelWriting();
        fail(accessError(Path));
        return false;
    }
    return true;
}

QStringList ExportIn4Plots(const TMapXLayer& Layer, engine::Map& Map, const engine::Features& Plots,
                           const TIn4ExportOptions& Options)
{
    const QList<TIn4Descriptor> descriptors = In4ExportDescriptors();
    // The file holds the table's own coordinates, whatever system the map shows.
    const NumericCoordSysScope numeric(Map);
    // Set before any plot is read or measured; the scope above puts the map's own system back on
    // return.
    if (Layer.Layer)
        Map.SetNumericCoordSys(Layer.Layer->CoordSys());
    QStringList written;
    const QString canonicalFolder = QDir(Options.Folder).canonicalPath();
    for (int i = 1; i <= Plots.Count(); ++i) {
        // A stored plot is fetched again from the layer by its key; a plot that is not stored, or
        // comes without a layer, is used as passed.
        const engine::Feature plot = Layer.Layer && Plots.Item(i).IsStored()
                                         ? Layer.Layer->GetFeatureByID(Plots.Item(i).FeatureKey())
                                         : Plots.Item(i);
        if (plot.Type() != engine::FeatureType::Region)
            continue;
        QStringList values;
        // Padded with empty strings to six values, so that values[4] and values[5] exist even when
        // the table has fewer entries.
        for (int e = 0; e < 6; ++e)
            values << (e < descriptors.size() ? entryValue(Layer, plot, descriptors[e]) : QString());
        QString number = values.mid(0, 4).join(QString());
        QString name;
        switch (Options.FileNameAs) {
        case TIn4FileNameSource::CadNumber:
            name = number;
            break;
        case TIn4FileNameSource::Owner:
            name = values[4];
            break;
        case TIn4FileNameSource::Address:
            name = values[5];
            break;
        }
        // Cleared only after the name was taken from it: an invalid number can still name the
        // file, but is not passed on as the cadastral number.
        if (!IsValidCadastralNumber(number))
            number.clear();
        const QString path = exportPath(Options.Folder, canonicalFolder, In4SafeFileTitle(name));
        if (path.isEmpty()) {
            fail(accessError(QDir(Options.Folder).filePath(name + Extension)));
            continue;
        }
        if (WriteIn4File(Layer, Map, plot, number, path))
            written << path;
    }
    return written;
}
