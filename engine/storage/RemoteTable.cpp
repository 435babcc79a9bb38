#include "engine/storage/RemoteTable.h"

#include "engine/Field.h"
#include "engine/MapEngineError.h"
#include "engine/storage/MapInfoGeometry.h"
#include "engine/storage/OgrFields.h"
#include "engine/storage/RemoteGdalMessages.h"
#include "engine/support/GdalDrivers.h"
#include "engine/support/QuietGdalErrors.h"

#include <cpl_error.h>
#include <gdal_priv.h>
#include <ogr_geometry.h>
#include <ogrsf_frmts.h>

#include <QCryptographicHash>

#include <algorithm>
#include <atomic>
#include <climits>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>

namespace engine {

using remote::GdalMessages;
using remote::lastGdalMessage;
using remote::reasonOnly;

namespace {

// Keys are the database's only while they stay dense enough to number the rows by them.
bool fidsUsable(const LargeVector<GIntBig>& fids, GIntBig& highest)
{
    highest = 0;
    for (GIntBig fid : fids) {
        if (fid < 1 || fid > INT_MAX)
            return false;
        highest = std::max(highest, fid);
    }
    const GIntBig limit = std::max<GIntBig>(GIntBig(1) << 20, GIntBig(fids.size()) * 16);
    if (highest > limit)
        return false;
    // Dense enough for a flag per key, which finds a repeated key.
    std::vector<bool> seen(size_t(highest) + 1, false);
    for (GIntBig fid : fids) {
        if (seen[size_t(fid)])
            return false;
        seen[size_t(fid)] = true;
    }
    return true;
}

} // namespace

void RemoteTable::Connection::Close()
{
    QuietGdalErrors quiet;
    if (Dataset != nullptr && Layer != nullptr && ResultSet)
        Dataset->ReleaseResultSet(Layer);
    Layer = nullptr;
    if (Dataset != nullptr)
        GDALClose(Dataset);
    Dataset = nullptr;
}

QString RemoteTable::ShareKey(const QString& toolkit, const QString& connectString, const QString& query)
{
    // A digest, so that the password never sits in the registry of open tables.
    const QByteArray text = (toolkit.trimmed().toUpper() + u'\n' + connectString + u'\n' + query).toUtf8();
    return QStringLiteral("remote:") +
           QString::fromLatin1(QCryptographicHash::hash(text, QCryptographicHash::Sha256).toHex());
}

std::unique_ptr<RemoteTable> RemoteTable::Open(const QString& toolkit, const QString& connectString,
                                               const QString& query)
{
    if (query.trimmed().isEmpty())
        throw MapEngineError(QStringLiteral("Не указан запрос к таблице на сервере"));
    std::unique_ptr<RemoteTable> t(new RemoteTable);
    t->source_ = RemoteSource::FromLayerInfo(toolkit, connectString);
    t->query_ = query;
    t->table_ = RemoteSource::TableOfQuery(query);
    Connection c = t->connect();
    try {
        Content content = t->read(c);
        t->install(c, std::move(content));
    } catch (...) {
        c.Close();
        throw;
    }
    return t;
}

RemoteTable::~RemoteTable()
{
    conn_.Close();
}

GDALDataset* RemoteTable::logOn(const RemoteSource& source, bool update)
{
    GdalMessages messages;
    const QByteArray driver = source.Driver().toUtf8();
    if (GdalDriver(driver.constData()) == nullptr) {
        const QString why = QStringLiteral("нет драйвера GDAL «%1»").arg(source.Driver());
        throw RemoteLogonError(
            QStringLiteral("Подключение к серверу через «%1» недоступно: нет драйвера GDAL")
                .arg(source.Driver()),
            why);
    }
    const char* allowed[] = {driver.constData(), nullptr};
    const QByteArray name = source.OpenName().toUtf8();
    GDALDataset* dataset = GDALDataset::Open(name.constData(), GDAL_OF_VECTOR | (update ? GDAL_OF_UPDATE : 0),
                                             allowed, nullptr, nullptr);
    if (dataset == nullptr) {
        const QString why = source.Scrub(reasonOnly(lastGdalMessage()));
        throw RemoteLogonError(QStringLiteral("Не удалось подключиться к серверу") +
                                   (why.isEmpty() ? QString() : QStringLiteral(": ") + why),
                               why);
    }
    return dataset;
}

QStringList RemoteTable::columnOf(GDALDataset& dataset, const RemoteSource& source, const QString& query,
                                  const char* column)
{
    GdalMessages messages;
    OGRLayer* rows = dataset.ExecuteSQL(query.toUtf8().constData(), nullptr, nullptr);
    if (rows == nullptr)
        throw MapEngineError(source.Scrub(reasonOnly(lastGdalMessage())));
    QStringList values;
    const int field = rows->GetLayerDefn()->GetFieldIndex(column);
    if (field < 0) {
        dataset.ReleaseResultSet(rows);
        throw MapEngineError(QStringLiteral("В ответе сервера нет поля %1").arg(QLatin1String(column)));
    }
    rows->ResetReading();
    while (OGRFeature* f = rows->GetNextFeature()) {
        if (f->IsFieldSetAndNotNull(field))
            values << QString::fromUtf8(f->GetFieldAsString(field)).trimmed();
        OGRFeature::DestroyFeature(f);
    }
    dataset.ReleaseResultSet(rows);
    return values;
}

QStringList RemoteTable::MapCatalogueTables(const QString& toolkit, const QString& connectString)
{
    const RemoteSource source = RemoteSource::FromLayerInfo(toolkit, connectString);
    GDALDataset* dataset = logOn(source, false);
    try {
        QStringList tables = columnOf(
            *dataset, source, QStringLiteral("SELECT * FROM MAPINFO.MAPINFO_MAPCATALOG"), "TABLENAME");
        GDALClose(dataset);
        return tables;
    } catch (...) {
        GDALClose(dataset);
        throw;
    }
}

QStringList RemoteTable::ServerDatabases(const QString& toolkit, const QString& connectString)
{
    const RemoteSource source = RemoteSource::FromLayerInfo(toolkit, connectString);
    QString query;
    if (source.Driver() == u"PostgreSQL")
        query = QStringLiteral("SELECT datname FROM pg_database WHERE datallowconn AND NOT datistemplate "
                               "ORDER BY datname");
    else if (source.Driver() == u"MSSQLSpatial")
        query = QStringLiteral("SELECT name AS datname FROM sys.databases ORDER BY name");
    else
        return {};
    GDALDataset* dataset = logOn(source, false);
    QStringList names;
    try {
        names = columnOf(*dataset, source, query, "datname");
    } catch (const MapEngineError&) {
        // A server that does not list its databases leaves the list empty.
    }
    GDALClose(dataset);
    return names;
}

RemoteTable::Connection RemoteTable::connect() const
{
    GdalMessages messages;
    Connection c;
    // GDAL's ODBC driver only reads.
    c.Update = source_.Driver() != u"ODBC";
    c.Dataset = logOn(source_, c.Update);
    if (table_) {
        for (const QString& n : RemoteSource::LayerNamesFor(*table_)) {
            c.Layer = c.Dataset->GetLayerByName(n.toUtf8().constData());
            if (c.Layer != nullptr)
                break;
        }
        if (c.Layer == nullptr) {
            c.Close();
            const QString full =
                table_->Schema.isEmpty() ? table_->Table : table_->Schema + u'.' + table_->Table;
            throw MapEngineError(QStringLiteral("Таблица «%1» не найдена на сервере").arg(full));
        }
    } else {
        // The query comes from the layer description and runs as written (read only).
        messages.Take();
        c.Layer = c.Dataset->ExecuteSQL(query_.toUtf8().constData(), nullptr, nullptr);
        c.ResultSet = c.Layer != nullptr;
        if (c.Layer == nullptr) {
            const QString why = source_.Scrub(reasonOnly(lastGdalMessage()));
            c.Close();
            throw MapEngineError(QStringLiteral("Не удалось выполнить запрос к серверу") +
                                 (why.isEmpty() ? QString() : QStringLiteral(": ") + why));
        }
    }
    return c;
}

Record RemoteTable::recordOf(OGRFeature& f, const QList<FieldDef>& fields, bool utf8) const
{
    Record r;
    const OGRGeometry* g = f.GetGeometryRef();
    std::unique_ptr<OGRGeometry> linear;
    if (g != nullptr && OGR_GT_IsNonLinear(g->getGeometryType())) {
        linear.reset(g->getLinearGeometry());
        g = linear.get();
    }
    r.Geometry = MapInfoGeometry::FromOgr(g, nullptr);
    r.ObjectStyle = Style(); // a database keeps no styles: the engine's default of each kind
    r.Values.reserve(fields.size());
    for (int i = 0; i < fields.size(); ++i)
        r.Values.append(OgrFields::ValueOf(f, i, fields[i], utf8));
    return r;
}

std::vector<long long> RemoteTable::partsToRead(GDALDataset& dataset, OGRLayer& layer) const
{
    // Only a table of a PostgreSQL server with integer keys: its rows split by key.
    if (source_.Driver() != u"PostgreSQL" || !table_ || layer.GetFIDColumn() == nullptr ||
        *layer.GetFIDColumn() == '\0')
        return {};
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    const int parts = int(std::min<unsigned>(MaxReadParts, cores));
    // GDAL names a table of "public" by its bare name and any other "schema.table". A name
    // with a backslash is read whole rather than spelt in a literal.
    const QString name = QString::fromUtf8(layer.GetName());
    if (parts < 2 || name.contains(u'\\'))
        return {};
    QString literal = name;
    literal.replace(u'\'', QStringLiteral("''"));
    // The table's name as the server spells it in a query, when its size on disk (which the
    // server knows without reading the table; a count would read it) is large enough.
    const QString query =
        QStringLiteral("SELECT c.oid::regclass::text AS name FROM pg_class c JOIN pg_namespace n ON n.oid = "
                       "c.relnamespace WHERE c.relkind = 'r' AND (n.nspname || '.' || c.relname = '%1' OR "
                       "(n.nspname = 'public' AND c.relname = '%1')) AND pg_table_size(c.oid) >= %2")
            .arg(literal)
            .arg(BytesToReadInParts);
    try {
        QuietGdalErrors quiet;
        const QStringList names = columnOf(dataset, source_, query, "name");
        if (names.size() != 1)
            return {};
        // The lowest and highest keys, which the key's index gives without reading the table.
        QString key = QString::fromUtf8(layer.GetFIDColumn());
        key.replace(u'"', QStringLiteral("\"\""));
        const QStringList range =
            columnOf(dataset, source_,
                     QStringLiteral("SELECT min(\"%1\")::text || ' ' || max(\"%1\")::text AS range FROM %2")
                         .arg(key, names.front()),
                     "range");
        const QStringList ends = range.size() == 1 ? range.front().split(u' ') : QStringList();
        bool lowOk = false, highOk = false;
        const long long low = ends.size() == 2 ? ends[0].toLongLong(&lowOk) : 0;
        const long long high = ends.size() == 2 ? ends[1].toLongLong(&highOk) : 0;
        const int ranges = parts * RangesPerPart;
        if (!lowOk || !highOk || high - low < ranges)
            return {};
        // Range k takes the keys from bounds[k - 1] up to bounds[k]; the first and the last are
        // open at their far ends, so that rows added meanwhile are still read once.
        std::vector<long long> bounds;
        for (int k = 1; k < ranges; ++k)
            bounds.push_back(low + (long long)((double(high) - double(low)) * k / ranges));
        return bounds;
    } catch (const MapEngineError&) {
        return {};
    }
}

RemoteTable::Content RemoteTable::read(const Connection& from) const
{
    OGRLayer* layer = from.Layer;
    GdalMessages messages;
    Content c;
    c.Utf8 = layer->TestCapability(OLCStringsAsUTF8) != 0 || source_.Driver() == u"PostgreSQL";
    OGRFeatureDefn* defn = layer->GetLayerDefn();
    for (int i = 0; i < defn->GetFieldCount(); ++i)
        c.Fields.append(OgrFields::DefOf(*defn->GetFieldDefn(i), c.Utf8));

    // The extent only serves a table without a system.
    const bool needExtent = layer->GetSpatialRef() == nullptr;
    struct Part {
        LargeVector<GIntBig> Fids;
        RowBlocks Rows;
        OGREnvelope Extent;
        QString Failure;           // what GDAL reported
        std::exception_ptr Thrown; // what the reading threw
        bool Done = false;
    };
    // Never throws (a part may be read on a thread of its own): a failure stays in the part.
    auto readRows = [&](OGRLayer& rows, Part& part) noexcept {
        try {
            GdalMessages partMessages;
            rows.ResetReading();
            while (OGRFeature* raw = rows.GetNextFeature()) {
                std::unique_ptr<OGRFeature> f(raw);
                part.Fids.push_back(f->GetFID());
                if (const OGRGeometry* g = f->GetGeometryRef(); needExtent && g != nullptr && !g->IsEmpty()) {
                    OGREnvelope e;
                    g->getEnvelope(&e);
                    part.Extent.Merge(e);
                }
                part.Rows.push_back(recordOf(*f, c.Fields, c.Utf8));
            }
            if (partMessages.Failed())
                part.Failure = partMessages.Take();
        } catch (...) {
            part.Thrown = std::current_exception();
        }
        part.Done = true;
    };

    // A large table of a PostgreSQL server is read in parts, each a range of keys (the server
    // finds a range through the key's index, reading no other rows), over connections of their
    // own that the server serves at once (each range in a transaction of its own). The ranges
    // a connection that cannot be made would have read are read over the others. The rows are
    // not counted otherwise: they go into blocks as they come.
    const std::vector<long long> bounds = partsToRead(*from.Dataset, *layer);
    int parts = int(bounds.size()) + 1;
    const QByteArray fidColumn = QByteArray(layer->GetFIDColumn()).replace('"', "\"\"");
    auto partFilter = [&](int k) {
        QByteArray filter;
        if (k > 0)
            filter += "\"" + fidColumn + "\" >= " + QByteArray::number(bounds[size_t(k - 1)]);
        if (k > 0 && k < parts - 1)
            filter += " AND ";
        if (k < parts - 1)
            filter += "\"" + fidColumn + "\" < " + QByteArray::number(bounds[size_t(k)]);
        return filter;
    };
    if (parts > 1 && layer->SetAttributeFilter(partFilter(0).constData()) != OGRERR_NONE) {
        layer->SetAttributeFilter(nullptr);
        parts = 1;
    }
    std::vector<Part> partsRead(static_cast<size_t>(parts));
    if (parts == 1) {
        readRows(*layer, partsRead[0]);
    } else {
        // Each connection reads the next range left until none is; one that fails stops them all.
        std::atomic<int> next{0};
        std::atomic<bool> stop{false};
        auto readRanges = [&](OGRLayer& rows) {
            for (int k = 0; !stop && (k = next++) < parts;) {
                if (rows.SetAttributeFilter(partFilter(k).constData()) != OGRERR_NONE)
                    return; // the range is read over the table's own connection below
                Part& part = partsRead[size_t(k)];
                readRows(rows, part);
                if (!part.Failure.isEmpty() || part.Thrown)
                    stop = true;
            }
        };
        const QByteArray layerName = layer->GetName();
        const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
        const int connections = int(std::min<unsigned>(MaxReadParts, cores));
        std::vector<std::thread> helpers;
        for (int k = 1; k < connections; ++k) {
            auto readPart = [&] {
                GDALDataset* dataset = nullptr;
                try {
                    dataset = logOn(source_, false);
                } catch (...) {
                    return; // the ranges are read over the other connections
                }
                QuietGdalErrors quiet;
                if (OGRLayer* own = dataset->GetLayerByName(layerName.constData()))
                    readRanges(*own);
                GDALClose(dataset);
            };
            try {
                helpers.emplace_back(readPart);
            } catch (const std::system_error&) {
                break; // no more threads: the rest is read below
            }
        }
        readRanges(*layer);
        for (std::thread& t : helpers)
            t.join();
        for (int k = 0; k < parts && !stop; ++k)
            if (!partsRead[size_t(k)].Done &&
                layer->SetAttributeFilter(partFilter(k).constData()) == OGRERR_NONE)
                readRows(*layer, partsRead[size_t(k)]);
        layer->SetAttributeFilter(nullptr);
        layer->ResetReading();
    }
    for (const Part& part : partsRead)
        if (part.Thrown)
            std::rethrow_exception(part.Thrown);
    for (const Part& part : partsRead)
        if (!part.Failure.isEmpty())
            throw MapEngineError(QStringLiteral("Не удалось прочитать таблицу с сервера: ") +
                                 source_.Scrub(reasonOnly(part.Failure)));
    for (const Part& part : partsRead)
        if (!part.Done)
            throw MapEngineError(QStringLiteral("Не удалось прочитать таблицу с сервера: ") +
                                 source_.Scrub(reasonOnly(messages.Take())));

    LargeVector<GIntBig> fids;
    OGREnvelope extent;
    if (parts == 1) {
        fids = std::move(partsRead[0].Fids);
        c.Rows = std::move(partsRead[0].Rows);
        extent = partsRead[0].Extent;
    } else {
        for (const Part& part : partsRead) {
            extent.Merge(part.Extent);
            fids.insert(fids.end(), part.Fids.begin(), part.Fids.end());
        }
        GIntBig highest = 0;
        if (fidsUsable(fids, highest)) {
            // Rows are found by their keys: the parts' rows follow one another, in their blocks.
            for (Part& part : partsRead)
                c.Rows.append(std::move(part.Rows));
        } else {
            // Rows numbered by their places: in the order of their keys, as one reading gives them.
            std::vector<std::pair<GIntBig, size_t>> order;
            order.reserve(fids.size());
            for (size_t i = 0; i < fids.size(); ++i)
                order.push_back({fids[i], i});
            std::stable_sort(order.begin(), order.end(),
                             [](const auto& l, const auto& r) { return l.first < r.first; });
            std::vector<std::pair<int, size_t>> where; // index in fids -> part and row
            where.reserve(fids.size());
            for (size_t k = 0; k < partsRead.size(); ++k)
                for (size_t i = 0; i < partsRead[k].Rows.size(); ++i)
                    where.push_back({int(k), i});
            LargeVector<GIntBig> sorted;
            sorted.reserve(fids.size());
            for (const auto& [fid, at] : order) {
                sorted.push_back(fid);
                c.Rows.push_back(std::move(partsRead[size_t(where[at].first)].Rows[where[at].second]));
            }
            fids = std::move(sorted);
        }
    }

    GIntBig highest = 0;
    c.DatabaseKeys = fidsUsable(fids, highest);
    if (c.DatabaseKeys) {
        c.Slots.assign(size_t(highest), -1);
        for (size_t i = 0; i < fids.size(); ++i)
            c.Slots[size_t(fids[i] - 1)] = int(i);
    } else {
        c.Slots.resize(c.Rows.size());
        for (size_t i = 0; i < c.Rows.size(); ++i)
            c.Slots[i] = int(i);
    }

    if (const OGRSpatialReference* srs = layer->GetSpatialRef()) {
        try {
            c.Cs = CoordSys::FromSpatialReference(*srs);
        } catch (const MapEngineError& e) {
            throw MapEngineError(QStringLiteral("Система координат таблицы на сервере не поддерживается: ") +
                                 e.text());
        }
    } else {
        // No SRID: a plan system in metres round the data.
        Rectangle b(-10000000.0, -10000000.0, 10000000.0, 10000000.0);
        if (extent.IsInit()) {
            const double mx = std::max(1.0, (extent.MaxX - extent.MinX) * 0.1);
            const double my = std::max(1.0, (extent.MaxY - extent.MinY) * 0.1);
            b = Rectangle(extent.MinX - mx, extent.MinY - my, extent.MaxX + mx, extent.MaxY + my);
        }
        c.Cs = CoordSys::NonEarth(7, b);
    }
    return c;
}

void RemoteTable::install(Connection c, Content content)
{
    conn_.Close();
    conn_ = c;
    fields_ = std::move(content.Fields);
    rows_ = std::move(content.Rows);
    slots_ = std::move(content.Slots);
    databaseKeys_ = content.DatabaseKeys;
    utf8_ = content.Utf8;
    // The first reading fixes the system: layers convert through it.
    if (content.Cs && !coordSysKnown_) {
        coordSys_ = *content.Cs;
        coordSysKnown_ = true;
    }
    OGRLayer* l = conn_.Layer;
    readOnly_ = !databaseKeys_ || conn_.ResultSet || !conn_.Update || !l->TestCapability(OLCRandomWrite) ||
                !l->TestCapability(OLCSequentialWrite);
}

void RemoteTable::Reload()
{
    // A new connection: the old one may have broken, and the table may have new columns. Until
    // the new reading succeeds the rows in memory stay as they were.
    Connection c = connect();
    try {
        Content content = read(c);
        install(c, std::move(content));
    } catch (...) {
        c.Close();
        throw;
    }
}

const Record* RemoteTable::KeptRow(int key) const
{
    if (key < 1 || key > RowCount())
        return nullptr;
    const int slot = slots_[size_t(key - 1)];
    return slot < 0 ? nullptr : &rows_[size_t(slot)];
}

bool RemoteTable::ReadRow(int key, Record& out) const
{
    const Record* kept = KeptRow(key);
    if (kept == nullptr)
        return false;
    out = *kept;
    return true;
}

} // namespace engine
