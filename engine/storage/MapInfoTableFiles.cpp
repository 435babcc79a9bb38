// The files of a MapInfo table: creating a set through GDAL, writing the rows into a new set and
// putting it in place of the old one as a whole, removing a set.
#include "engine/storage/MapInfoTable.h"
#include "engine/storage/MapInfoTableParts.h"

#include "engine/MapEngineError.h"
#include "engine/storage/MapInfoTabHeader.h"
#include "engine/storage/OverlayFolder.h"
#include "engine/storage/TableReplacement.h"
#include "engine/support/Cp1251.h"
#include "engine/support/GdalDrivers.h"
#include "engine/support/QuietGdalErrors.h"

#include <cpl_string.h>
#include <cpl_vsi.h>
#include <gdal_priv.h>
#include <ogrsf_frmts.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRandomGenerator>

#include <atomic>
#include <functional>
#include <limits>
#include <optional>

namespace engine {

namespace mapinfo {

namespace {

const QStringList& tableExtensions()
{
    static const QStringList ext = {QStringLiteral("tab"), QStringLiteral("dat"), QStringLiteral("map"),
                                    QStringLiteral("id"), QStringLiteral("ind")};
    return ext;
}

// The iconv names GDAL recodes MapInfo's charsets with. A charset not listed (and "Neutral") is
// written as CP1251 bytes, which is how such tables are read here, and then declared as it was.
QByteArray encodingOf(const QByteArray& charset)
{
    static const QHash<QByteArray, QByteArray> names = [] {
        QHash<QByteArray, QByteArray> m = {
            {"windowslatin1", "CP1252"},     {"windowslatin2", "CP1250"},     {"windowsarabic", "CP1256"},
            {"windowscyrillic", "CP1251"},   {"windowsbalticrim", "CP1257"},  {"windowsgreek", "CP1253"},
            {"windowshebrew", "CP1255"},     {"windowsturkish", "CP1254"},    {"windowstradchinese", "CP950"},
            {"windowssimpchinese", "CP936"}, {"windowsjapanese", "CP932"},    {"windowskorean", "CP949"},
            {"windowsthai", "CP874"},        {"windowsvietnamese", "CP1258"}, {"packedeucjapanese", "EUC-JP"},
        };
        for (int n = 1; n <= 9; ++n)
            m.insert("iso8859_" + QByteArray::number(n), "ISO-8859-" + QByteArray::number(n));
        for (int n : {437, 850, 852, 855, 857, 860, 861, 862, 863, 864, 865, 866, 869})
            m.insert("codepage" + QByteArray::number(n), "CP" + QByteArray::number(n));
        return m;
    }();
    return names.value(charset.toLower(), QByteArrayLiteral("CP1251"));
}

} // namespace

bool isUtf8Charset(const QByteArray& charset)
{
    const QByteArray c = charset.toLower();
    return c == "utf-8" || c == "utf8";
}

bool writesCp1251(const QByteArray& charset)
{
    return !isUtf8Charset(charset) && encodingOf(charset) == "CP1251";
}

QByteArray cp1251AsLatin1(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes).toUtf8();
}

QString tempTablePath(const QString& nearPath)
{
    const QDir dir = QFileInfo(nearPath).absoluteDir();
    for (;;) {
        const QString name =
            QStringLiteral("~vm%1.tab").arg(QRandomGenerator::global()->generate(), 8, 16, QChar(u'0'));
        if (!QFile::exists(dir.filePath(name)))
            return dir.filePath(name);
    }
}

void removeTableFiles(const QString& tabPath)
{
    for (const QString& ext : tableExtensions()) {
        const QString f = MapInfoTabHeader::Companion(tabPath, ext);
        if (QFile::exists(f))
            QFile::remove(f);
    }
    QFile::remove(MapInfoSideStore::PathFor(tabPath));
}

MemoryFolder::MemoryFolder()
{
    static std::atomic<quint64> serial{0};
    path_ = QStringLiteral("/vsimem/vm_table_%1_%2/")
                .arg(QRandomGenerator::global()->generate64(), 16, 16, QChar(u'0'))
                .arg(++serial);
}

MemoryFolder::~MemoryFolder()
{
    VSIRmdirRecursive(path_.toUtf8().constData());
}

void MemoryFolder::WriteTo(const QDir& dir) const
{
    const CPLStringList names(VSIReadDir(path_.toUtf8().constData()));
    for (int i = 0; i < names.size(); ++i) {
        const QString name = QString::fromUtf8(names[i]);
        vsi_l_offset length = 0;
        const GByte* data = VSIGetMemFileBuffer(Path(name).toUtf8().constData(), &length, FALSE);
        QFile out(dir.filePath(name));
        // An empty file may have no buffer.
        if ((data == nullptr && length != 0) || !out.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            (length != 0 &&
             out.write(reinterpret_cast<const char*>(data), qint64(length)) != qint64(length)) ||
            !out.flush())
            throw MapEngineError(
                QStringLiteral("Не удается записать файл \"%1\": %2").arg(out.fileName(), out.errorString()));
    }
}

// Builds a .tab set at `path` (which must not exist) through GDAL in its fast write mode;
// `fill` writes the rows (none when empty). The field types GDAL cannot create are patched in
// afterwards. GDAL's MapInfo writer moves through its files half a kilobyte at a time, with a
// system call each time: a set of moderate size is built in memory and each file then written
// to disk in one go.
void createTable(const QString& path, const QList<FieldDef>& fields, const CoordSys& coordSys,
                 const std::function<void(OGRLayer*)>& fill, const QByteArray& charset, bool inMemory,
                 RawTexts raw)
{
    // UTF-8 tables are written without recoding (the values come as UTF-8) under stand-in field
    // names, since GDAL cannot name fields in a charset it does not know; the header is mended after.
    // So are tables whose values come as CP1251 bytes, their fields named in CP1251 (GDAL launders
    // the names of a table without a charset as those of a CP1251 one). Tables whose texts come as
    // the UTF-8 of their CP1251 bytes read as Latin-1 are written as Latin-1 ones, which GDAL turns
    // into those bytes without iconv, and declared in their charset after.
    const bool utf8 = isUtf8Charset(charset);
    const bool cp1251Bytes = raw == RawTexts::Cp1251 && writesCp1251(charset);
    const bool latin1 = raw == RawTexts::Cp1251AsLatin1 && writesCp1251(charset);
    const QByteArray encoding = utf8 || cp1251Bytes ? QByteArray()
                                : latin1            ? QByteArrayLiteral("ISO-8859-1")
                                                    : encodingOf(charset);
    QuietGdalErrors errors;
    const QString fail = QStringLiteral("Не удается создать таблицу \"%1\"").arg(path);
    GDALDriver* driver = GdalDriver("MapInfo File");
    if (driver == nullptr)
        throw MapEngineError(fail + QStringLiteral(": нет драйвера MapInfo"));
    std::unique_ptr<OGRSpatialReference> srs = coordSys.ToSpatialReference();
    const Rectangle b = coordSys.Bounds();

    std::optional<MemoryFolder> memory;
    if (inMemory)
        memory.emplace();
    const QString built = memory ? memory->Path(QFileInfo(path).fileName()) : path;
    CPLStringList dso;
    dso.SetNameValue("FORMAT", "TAB");
    dso.SetNameValue("ENCODING", encoding.constData());
    GDALDataset* ds = driver->Create(built.toUtf8().constData(), 0, 0, 0, GDT_Unknown, dso.List());
    if (ds == nullptr)
        throw MapEngineError(fail + QStringLiteral(": ") + errors.Message());
    CPLStringList lco;
    lco.SetNameValue("BOUNDS", QStringLiteral("%1,%2,%3,%4")
                                   .arg(b.XMin, 0, 'g', 17)
                                   .arg(b.YMin, 0, 'g', 17)
                                   .arg(b.XMax, 0, 'g', 17)
                                   .arg(b.YMax, 0, 'g', 17)
                                   .toUtf8()
                                   .constData());
    lco.SetNameValue("ENCODING", encoding.constData());
    OGRLayer* layer = ds->CreateLayer(QFileInfo(path).completeBaseName().toUtf8().constData(), srs.get(),
                                      wkbUnknown, lco.List());
    bool ok = layer != nullptr;
    for (qsizetype i = 0; ok && i < fields.size(); ++i) {
        const FieldDef& f = fields[i];
        const QByteArray name = utf8          ? "vm_" + QByteArray::number(i + 1)
                                : cp1251Bytes ? cp1251Recoded(f.Name)
                                : latin1      ? cp1251AsLatin1(cp1251Recoded(f.Name))
                                              : f.Name.toUtf8();
        OGRFieldDefn d(name.constData(), OFTString);
        defineOgrField(d, f); // SmallInt and Logical are patched below
        ok = layer->CreateField(&d) == OGRERR_NONE;
    }
    if (ok && fill) {
        try {
            fill(layer);
        } catch (...) {
            GDALClose(ds);
            removeTableFiles(path);
            throw;
        }
    }
    GDALClose(ds);
    if (!ok || errors.Failed()) {
        const QString why = errors.Message();
        removeTableFiles(path);
        throw MapEngineError(why.isEmpty() ? fail : fail + QStringLiteral(": ") + why);
    }
    try {
        if (memory)
            memory->WriteTo(QFileInfo(path).absoluteDir());
        // GDAL names the header ".tab" whatever the case of the name it was given (".TAB").
        const QString tab = MapInfoTabHeader::Companion(path, QStringLiteral("tab"));
        MapInfoTabHeader::PatchNewTable(tab, fields);
        // GDAL declares a table it wrote without recoding "Neutral".
        if (latin1 || (utf8 || cp1251Bytes ? charset != "Neutral" : charset != kNewTableCharset)) {
            QList<QByteArray> names;
            if (utf8)
                for (const FieldDef& f : fields)
                    names << f.Name.toUtf8();
            MapInfoTabHeader::SetCharset(tab, charset, names);
        }
    } catch (...) {
        removeTableFiles(path);
        throw;
    }
}

QString stagedTablePath(const TableReplacement& stage, const QString& table, const QString& name)
{
    if (!stage.Valid())
        throw MapEngineError(QStringLiteral("Не удается записать файл \"%1\"").arg(table));
    return stage.FilePath(name.isEmpty() ? QFileInfo(table).fileName() : name);
}

void commitTableFiles(TableReplacement& stage, const QString& built)
{
    QStringList exts = tableExtensions();
    exts << QStringLiteral("vmg");
    const QString table = stage.Table();
    if (!stage.CommitSet(built, exts, [&](const QString& ext) {
            return ext == u"vmg" ? MapInfoSideStore::PathFor(table) : MapInfoTabHeader::Companion(table, ext);
        }))
        throw MapEngineError(QStringLiteral("Не удается записать файл \"%1\"").arg(stage.FailedPath()));
}

FieldDef writtenField(FieldDef f)
{
    switch (f.Type) {
    case FieldType::String:
        f.Width = std::clamp(f.Width > 0 ? f.Width : 254, 1, 254);
        break;
    case FieldType::Numeric:
        f.Width = std::clamp(f.Width > 0 ? f.Width : 20, 2, 20);
        f.Decimals = std::clamp(f.Decimals, 0, std::min(16, f.Width - 2));
        break;
    default:
        break;
    }
    return f;
}

void defineOgrField(OGRFieldDefn& d, const FieldDef& field)
{
    const FieldDef f = writtenField(field);
    switch (f.Type) {
    case FieldType::String:
        d.SetWidth(f.Width);
        break;
    case FieldType::Numeric:
        d.SetType(OFTReal);
        d.SetWidth(f.Width);
        d.SetPrecision(f.Decimals);
        break;
    case FieldType::Date:
        d.SetType(OFTDate);
        break;
    case FieldType::Integer:
    case FieldType::SmallInt:
        d.SetType(OFTInteger);
        break;
    case FieldType::Float:
        d.SetType(OFTReal);
        break;
    case FieldType::Logical:
        d.SetWidth(1);
        break;
    }
}

} // namespace mapinfo

using namespace mapinfo;

namespace {

// A batch goes to memory after this many writes, and one more for every kStageBytesPerWrite
// bytes of the files (the copy in and out must cost less than what the writes so far would
// have cost on disk); never for files larger than kStageMaxBytes.
constexpr int kStageWrites = 256;
constexpr qint64 kStageBytesPerWrite = 64 * 1024;
constexpr qint64 kStageMaxBytes = qint64(512) * 1024 * 1024;

QString stageCompanion(const QString& stagedTab, const QString& ext)
{
    return stagedTab.left(stagedTab.size() - 3) + ext;
}

bool asciiText(const QString& s)
{
    for (const QChar c : s)
        if (c.unicode() >= 0x80)
            return false;
    return true;
}

// Whether Test holds for every caption of the objects kept whole (members of collections
// included) and of the texts kept beside their anchors.
template <class Texts, class Test>
bool everyCaption(const std::vector<GeometryData>& whole, const Texts& texts, const Test& test)
{
    const std::function<bool(const GeometryData&)> passes = [&](const GeometryData& g) {
        if (!test(g.Caption))
            return false;
        for (const GeometryData& m : g.Members)
            if (!passes(m))
                return false;
        return true;
    };
    for (const GeometryData& g : whole)
        if (!passes(g))
            return false;
    for (const auto& t : texts)
        if (!test(t.Caption))
            return false;
    return true;
}

} // namespace

void MapInfoTable::stageIfDue()
{
    if (kind_ != Kind::Tab || stage_ || ++stageWrites_ < std::max(stageAt_, kStageWrites))
        return;
    // A batch about to be written anew as a whole needs no copy.
    if (batchWrites_ >= 0 && batchWrites_ + 1 >= std::max(256, batchStartRows_ / 8))
        return;
    if (stageAt_ == 0) {
        qint64 bytes = 0;
        for (const QString& ext : tableExtensions())
            bytes += QFileInfo(MapInfoTabHeader::Companion(path_, ext)).size();
        stageAt_ = bytes > kStageMaxBytes ? std::numeric_limits<int>::max()
                                          : int(std::max<qint64>(kStageWrites, bytes / kStageBytesPerWrite));
        if (stageWrites_ < stageAt_)
            return;
    }
    stageFiles();
}

void MapInfoTable::stageFiles()
{
    // The files take what GDAL still holds of the batch so far (a handle writes the last of it
    // when it closes); the copy starts from them.
    QuietGdalErrors errors;
    if (layer_->SyncToDisk() != OGRERR_NONE || errors.Failed()) {
        mirrors_ = false;
        throw MapEngineError(describeFailure(QStringLiteral("Записать изменения")));
    }
    closeDataset();
    pending_ = true; // the .map is touched when the copy comes back
    // The copy is named as the files it is written out to beside the table; it reads through
    // to the files, which are never written, and holds only what the batch writes.
    auto folder = std::make_unique<OverlayFolder>();
    const QString staged = folder->Path(QFileInfo(tempTablePath(path_)).fileName());
    bool copied = true;
    for (const QString& ext : tableExtensions()) {
        const QString file = MapInfoTabHeader::Companion(path_, ext);
        if (QFileInfo(file).isFile() && copied)
            copied = folder->AddFile(file, QFileInfo(stageCompanion(staged, ext)).fileName());
    }
    GDALDataset* ds = copied ? openStage(staged) : nullptr;
    if (ds == nullptr) {
        // The batch goes on in the files themselves.
        stageAt_ = std::numeric_limits<int>::max();
        openDataset(); // throws with the reason
        return;
    }
    ds_ = ds;
    layer_ = ds->GetLayer(0);
    stage_ = std::move(folder);
    stagedTab_ = staged;
}

GDALDataset* MapInfoTable::openStage(const QString& tab) const
{
    RegisterGdalDrivers();
    const char* drivers[] = {"MapInfo File", nullptr};
    GDALDataset* ds = GDALDataset::Open(tab.toUtf8().constData(), GDAL_OF_VECTOR | GDAL_OF_UPDATE, drivers,
                                        nullptr, nullptr);
    if (ds != nullptr && ds->GetLayerCount() < 1) {
        GDALClose(ds);
        ds = nullptr;
    }
    return ds;
}

void MapInfoTable::reopenIfDue(HandleWrites next)
{
    if (handleWrites_ == HandleWrites::None ||
        (handleWrites_ == HandleWrites::Added && next == HandleWrites::Added))
        return;
    QuietGdalErrors errors;
    if (layer_ && (layer_->SyncToDisk() != OGRERR_NONE || errors.Failed())) {
        mirrors_ = false;
        throw MapEngineError(describeFailure(QStringLiteral("Записать изменения")));
    }
    closeDataset();
    // Without a handle the next write tries again.
    handleWrites_ = HandleWrites::Changed;
    if (stage_) {
        ds_ = openStage(stagedTab_);
        if (ds_ == nullptr)
            throw MapEngineError(QStringLiteral("Не удается открыть таблицу \"%1\"").arg(path_));
        layer_ = ds_->GetLayer(0);
    } else {
        openDataset(); // throws with the reason
    }
    handleWrites_ = HandleWrites::None;
}

void MapInfoTable::handleWrites(HandleWrites done)
{
    if (handleWrites_ != HandleWrites::Changed)
        handleWrites_ = done;
}

bool MapInfoTable::reopenForUndo()
{
    try {
        reopenIfDue(HandleWrites::Changed);
    } catch (const MapEngineError&) {
        // The write's own failure is what the caller hears about.
        return false;
    }
    handleWrites(HandleWrites::Changed);
    return layer_ != nullptr;
}

std::unique_ptr<OGRFeature> MapInfoTable::forHandle(const OGRFeature& row) const
{
    std::unique_ptr<OGRFeature> f(OGRFeature::CreateFeature(layer_->GetLayerDefn()));
    f->SetFrom(&row);
    f->SetFID(row.GetFID());
    return f;
}

void MapInfoTable::commitStage()
{
    // The copy is written into a staging folder beside the table and takes its place as a whole,
    // side file included.
    closeDataset();
    try {
        TableReplacement stage(path_);
        const QString built = stagedTablePath(stage, path_, QFileInfo(stagedTab_).fileName());
        stage_->WriteTo(QDir(stage.Folder()));
        side_.Save(MapInfoSideStore::PathFor(built));
        commitTableFiles(stage, built);
    } catch (...) {
        // The files hold what they held when the copy was taken; so do the rows.
        dropStage();
        openDataset();
        load();
        throw;
    }
    dropStage();
    openDataset();
    touchMap();
}

void MapInfoTable::dropStage()
{
    stage_.reset();
    stagedTab_.clear();
}

void MapInfoTable::saveSide()
{
    // A batch in memory writes the side file with the table's files when it ends.
    if (!stage_)
        side_.Save(MapInfoSideStore::PathFor(path_));
}

void MapInfoTable::writeTableFiles(const QString& tmp, bool liveOnly, MapInfoSideStore& side,
                                   const QList<FieldDef>& fields, const QByteArray& charset, bool rowStyles,
                                   bool* created) const
{
    side.Clear();
    // Texts go to the files as CP1251 bytes where the charset takes them, without GDAL's recoding
    // (iconv opened for every value), unless a text object's caption holds letters beyond ASCII:
    // GDAL sizes a text's box by the bytes of its caption as handed over, and the rows of such a
    // table are read back by UTF-8 bytes. A WindowsCyrillic table whose captions hold no letter of
    // more than two UTF-8 bytes (Cyrillic has two) takes its texts as the UTF-8 of their CP1251
    // bytes read as Latin-1, which GDAL turns back into those bytes itself: the same bytes in the
    // files, the same boxes.
    const bool cyrillic = charset.compare(kNewTableCharset, Qt::CaseInsensitive) == 0;
    const bool cp1251Bytes = writesCp1251(charset) && captionsAscii();
    const bool latin1 = !cp1251Bytes && cyrillic && sizedAsLatin1(fields);
    const RawTexts raw = cp1251Bytes ? RawTexts::Cp1251 : latin1 ? RawTexts::Cp1251AsLatin1 : RawTexts::None;
    const TextBytes form = cp1251Bytes || latin1 ? TextBytes::Cp1251Recoded
                           : cyrillic            ? TextBytes::Utf8InCp1251
                                                 : TextBytes::Utf8;
    // In the Latin-1 form: the CP1251 bytes of the values (and of a style text made for the row) as
    // GDAL takes them.
    const auto asLatin1Values = [](OGRFeature& f) {
        const OGRFeatureDefn* defn = f.GetDefnRef();
        for (int k = 0; k < defn->GetFieldCount(); ++k) {
            if (defn->GetFieldDefn(k)->GetType() != OFTString || !f.IsFieldSetAndNotNull(k))
                continue;
            const char* value = f.GetFieldAsString(k);
            if (!isAscii(value))
                f.SetField(k, cp1251AsLatin1(QByteArray(value)).constData());
        }
    };
    const auto asLatin1 = [&](OGRFeature& f) {
        asLatin1Values(f);
        if (const char* style = f.GetStyleString(); style != nullptr && !isAscii(style))
            f.SetStyleString(cp1251AsLatin1(cp1251Recoded(QString::fromUtf8(style))).constData());
    };
    createTable(
        tmp, fields, coordSys_,
        [&](OGRLayer* layer) {
            if (created)
                *created = true;
            QuietGdalErrors errors;
            QHash<quint64, QByteArray> styleTexts;
            int newKey = 0;
            for (size_t i = 0; i < rows_.size(); ++i) {
                const Row& row = rows_[i];
                if (row.StyleIndex < 0) {
                    if (liveOnly)
                        continue;
                    throw MapEngineError(describeFailure(QStringLiteral("Записать таблицу")));
                }
                OGRFeature f(layer->GetLayerDefn());
                bool anyValue = false;
                for (const Column& c : columns_)
                    anyValue = anyValue || (i < c.Null.size() && !c.Null[i]);
                if (anyValue)
                    fillStoredValues(f, i, form, fields);
                MapInfoSideStore::Entry entry;
                bool needSide = false;
                bool ownStyle = false; // a style text made for the row (not one of styleTexts)
                std::unique_ptr<OGRGeometry> flat = row.Whole ? nullptr : flatToOgr(row);
                if (flat || (!row.Whole && row.Type == FeatureType::Null)) {
                    // Most rows: the object as it is, with a style text made once per style and type.
                    if (std::unique_ptr<OGRGeometry> g = std::move(flat); g && rowStyles) {
                        f.SetGeometryDirectly(g.release());
                        const quint64 id = quint64(row.StyleIndex) << 8 | quint64(row.Type);
                        auto it = styleTexts.find(id);
                        if (it == styleTexts.end()) {
                            const Style& style = styles_[row.StyleIndex];
                            const std::optional<Style> plain = writerDefaultStyle(row.Type);
                            it = styleTexts.insert(
                                id, plain && *plain == style ? QByteArray()
                                    : latin1 ? cp1251AsLatin1(cp1251Recoded(style.ToOgrStyleString(row.Type)))
                                             : style.ToOgrStyleString(row.Type).toUtf8());
                        }
                        if (!it->isEmpty())
                            f.SetStyleString(it->constData());
                    } else if (g) {
                        f.SetGeometryDirectly(g.release());
                    }
                } else if (const auto given = givenTexts_.constFind(int(i + 1));
                           given != givenTexts_.constEnd()) {
                    needSide = prepareObject(f, given->Geometry, given->ObjectStyle, true, entry);
                    ownStyle = true;
                } else {
                    needSide = prepareObject(f, geometryOf(row), styles_[row.StyleIndex], true, entry);
                    ownStyle = true;
                }
                if (latin1 && ownStyle)
                    asLatin1(f);
                else if (latin1)
                    asLatin1Values(f);
                if (layer->CreateFeature(&f) != OGRERR_NONE || errors.Failed())
                    throw MapEngineError(describeFailure(QStringLiteral("Записать таблицу")));
                ++newKey;
                if (needSide)
                    side.Set(newKey, entry);
            }
        },
        charset, coords_.Size() + words_.Size() < kMemoryBuildCorners, raw);
    side.Save(MapInfoSideStore::PathFor(tmp));
}

bool MapInfoTable::sizedAsLatin1(const QList<FieldDef>& fields) const
{
    // Letters GDAL sizes a box by as it would by their UTF-8: those of CP1251 below U+0800.
    const auto fitsCaption = [](const QString& caption) {
        for (const QChar c : caption)
            if (c.unicode() >= 0x80 && (c.unicode() >= 0x800 || c.unicode() == 0x98 || CharToCp1251(c) < 0))
                return false;
        return true;
    };
    // Names and the other texts of the styles go to GDAL as they are.
    const auto plainStyle = [](const Style& s) {
        return asciiText(s.TextFontName()) && asciiText(s.SymbolFontName()) &&
               asciiText(s.SymbolBitmapName());
    };
    for (const FieldDef& f : fields)
        if (!asciiText(f.Name))
            return false;
    for (const Style& s : styles_)
        if (!plainStyle(s))
            return false;
    for (const GivenText& t : givenTexts_) // texts, which have no members
        if (!plainStyle(t.ObjectStyle) || !fitsCaption(t.Geometry.Caption))
            return false;
    return everyCaption(whole_, texts_, fitsCaption);
}

bool MapInfoTable::captionsAscii() const
{
    // Every object not kept as corners alone is kept whole, or as a text beside its anchor.
    return everyCaption(whole_, texts_, asciiText);
}

bool MapInfoTable::textWrittenAsGiven(const GeometryData& g) const
{
    const QByteArray charset = charset_.isEmpty() ? QByteArray(kNewTableCharset) : charset_;
    if (isUtf8Charset(charset))
        return true;
    return writesCp1251(charset) && inCp1251(g.Caption) == g.Caption;
}

bool MapInfoTable::textsGiven() const
{
    for (size_t i = 0; i < rows_.size(); ++i) {
        const Row& row = rows_[i];
        if (row.StyleIndex >= 0 && row.Type == FeatureType::Text && !givenTexts_.contains(int(i + 1)))
            return false;
    }
    return true;
}

void MapInfoTable::WriteNewTable(const QString& path, bool* created) const
{
    if (created)
        *created = false;
    // As Create: a table holds at least one column.
    QList<FieldDef> fields;
    for (const FieldDef& f : fields_)
        fields << writtenField(f);
    if (fields.isEmpty())
        fields << FieldDef{QStringLiteral("FID"), FieldType::Integer, 0, 0, false};
    MapInfoSideStore side;
    try {
        writeTableFiles(path, true, side, fields, kNewTableCharset, kind_ != Kind::Shape, created);
    } catch (...) {
        removeTableFiles(path);
        throw;
    }
}

void MapInfoTable::replaceFiles(bool liveOnly)
{
    // The table is written anew in a staging folder beside the old one and then takes its place.
    // The texts go to the files as given where they were kept so (see givenTexts_); the record of
    // them is done with once the files are written, or have failed to be.
    const bool textsAsGiven = textsGiven();
    struct Forget {
        QHash<int, GivenText>& Texts;
        ~Forget() { Texts.clear(); }
    } forget{givenTexts_};
    TableReplacement stage(path_);
    const QString built = stagedTablePath(stage, path_);
    MapInfoSideStore side;
    writeTableFiles(built, liveOnly, side, fields_,
                    charset_.isEmpty() ? QByteArray(kNewTableCharset) : charset_, true);
    closeDataset();
    dropStage(); // the rows in memory hold what the copy of the files held
    try {
        commitTableFiles(stage, built);
    } catch (...) {
        openDataset();
        load();
        throw;
    }
    side_ = side;
    openDataset();
    touchMap();
    // The rows are what the new files give back when each was kept so (see writeRowAs) on the
    // grid the new .map keeps coordinates on. Not with a text among them that went to the files
    // as kept rather than as given: what they give back for it (its box on the grid, its angle
    // within a turn) is not always what they were given, even for one they gave.
    const bool kept = mirrors_ && textsAsGiven;
    const std::optional<MapInfoTabHeader::MapGrid> grid = grid_;
    filesRead();
    const auto same = [](const MapInfoTabHeader::MapGrid& a, const MapInfoTabHeader::MapGrid& b) {
        return a.XScale == b.XScale && a.YScale == b.YScale && a.XDispl == b.XDispl && a.YDispl == b.YDispl;
    };
    mirrors_ = mirrors_ && kept && grid && grid_ && same(*grid, *grid_);
}

} // namespace engine
