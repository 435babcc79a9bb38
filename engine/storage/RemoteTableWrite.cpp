// The writes of a server table: each row added, changed or deleted in a transaction of its own,
// and the row kept in memory as the server gives it back.
#include "engine/storage/RemoteTable.h"

#include "engine/Field.h"
#include "engine/MapEngineError.h"
#include "engine/storage/MapInfoGeometry.h"
#include "engine/storage/OgrFields.h"
#include "engine/storage/RemoteGdalMessages.h"
#include "engine/support/QuietGdalErrors.h"

#include <cpl_error.h>
#include <gdal_priv.h>
#include <ogr_geometry.h>
#include <ogrsf_frmts.h>

#include <climits>

namespace engine {

using remote::GdalMessages;
using remote::lastGdalMessage;
using remote::reasonOnly;

namespace {

// Compares field by field with no tolerance, and members pairwise in order, so the same members in
// another order count as a change. UpdateRow relies on a true result to send back the server's own
// object instead of the engine's version of it.
bool sameGeometry(const GeometryData& a, const GeometryData& b)
{
    if (a.Type != b.Type || a.Parts != b.Parts || !(a.Anchor == b.Anchor) || a.Caption != b.Caption ||
        a.TextHeight != b.TextHeight || a.TextAngle != b.TextAngle || a.TextPosition != b.TextPosition ||
        a.Smooth != b.Smooth || a.Members.size() != b.Members.size())
        return false;
    for (qsizetype i = 0; i < a.Members.size(); ++i)
        if (!sameGeometry(a.Members[i], b.Members[i]))
            return false;
    return true;
}

} // namespace

// The action is an infinitive phrase that completes "Не удалось ...". The public methods build it
// once and share it between this check and fail().
void RemoteTable::checkWritable(const QString& action) const
{
    if (readOnly_)
        throw MapEngineError(
            QStringLiteral("Не удалось %1: таблица на сервере открыта только для чтения").arg(action));
}

void RemoteTable::checkLive(int key) const
{
    // Keys start at 1 and index slots_ at key - 1. A slot holds a position in rows_, or a negative
    // number when there is no live row. The bounds tests must stay first, because they keep the
    // index from being evaluated for a key outside the range.
    if (key < 1 || key > RowCount() || slots_[size_t(key - 1)] < 0)
        throw MapEngineError(QStringLiteral("Запись %1 не существует или удалена").arg(key));
}

// A null result means the row has no object, and featureOf then sets no geometry. A table without
// a geometry column is refused only when the record does carry an object.
std::unique_ptr<OGRGeometry> RemoteTable::geometryOf(const Record& r) const
{
    if (r.Geometry.Type == FeatureType::Null)
        return nullptr;
    OGRFeatureDefn* defn = conn_.Layer->GetLayerDefn();
    if (defn->GetGeomFieldCount() < 1)
        throw MapEngineError(QStringLiteral("В таблице на сервере нет поля для объектов"));
    // Works on a copy, so closing the region's parts does not alter the caller's record.
    GeometryData g = r.Geometry;
    MapInfoGeometry::CloseRegionParts(g);
    std::unique_ptr<OGRGeometry> geom = MapInfoGeometry::ToOgr(g);
    if (!geom)
        return nullptr;
    if (g.Type == FeatureType::Region) {
        // A region keeps its rings one after another; the server wants polygons with their
        // holes inside them.
        std::vector<OGRGeometry*> rings;
        auto addRings = [&](const OGRPolygon& poly) {
            for (const OGRLinearRing* ring : poly) {
                // Wraps a clone of the ring in a polygon of its own. The clone is needed because
                // geom still owns the original, while addRingDirectly takes over what it is given.
                auto* p = new OGRPolygon;
                p->addRingDirectly(ring->clone());
                rings.push_back(p);
            }
        };
        if (wkbFlatten(geom->getGeometryType()) == wkbPolygon)
            addRings(*geom->toPolygon());
        else if (wkbFlatten(geom->getGeometryType()) == wkbMultiPolygon)
            for (const OGRPolygon* poly : *geom->toMultiPolygon())
                addRings(*poly);
        // organizePolygons nests the one-ring polygons by containment: a square and a smaller
        // square inside it go in as two polygons and come out as one polygon with a hole. It takes
        // over the polygons in the array, so they are not deleted here. An empty region skips this
        // and keeps its geometry.
        if (!rings.empty()) {
            int valid = 0;
            const char* options[] = {"METHOD=DEFAULT", nullptr};
            geom.reset(
                OGRGeometryFactory::organizePolygons(rings.data(), int(rings.size()), &valid, options));
        }
    }
    const OGRGeomFieldDefn* gfd = defn->GetGeomFieldDefn(0);
    const OGRwkbGeometryType want = gfd->GetType();
    // A column with a declared type gets exactly that type: a single polygon bound for a
    // multipolygon column becomes a multipolygon of one. Columns of unknown or collection type
    // take the object as it is. forceTo consumes its argument, hence release().
    if (want != wkbUnknown && wkbFlatten(want) != wkbGeometryCollection)
        geom.reset(OGRGeometryFactory::forceTo(geom.release(), want));
    // This labels the object with the column's coordinate system; the coordinates themselves are
    // not transformed.
    if (geom)
        geom->assignSpatialReference(gfd->GetSpatialRef());
    return geom;
}

// Builds the feature to send without writing anything, so a value that is refused here leaves the
// server untouched. An empty unchanged list, as AddRow passes, skips no field.
std::unique_ptr<OGRFeature> RemoteTable::featureOf(const Record& r, bool insert,
                                                   const std::vector<bool>& unchanged) const
{
    if (r.Values.size() > fields_.size())
        throw MapEngineError(QStringLiteral("Значений в строке (%1) больше, чем полей в таблице (%2)")
                                 .arg(r.Values.size())
                                 .arg(fields_.size()));
    std::unique_ptr<OGRFeature> f(OGRFeature::CreateFeature(conn_.Layer->GetLayerDefn()));
    for (int i = 0; i < fields_.size(); ++i) {
        if (size_t(i) < unchanged.size() && unchanged[size_t(i)])
            continue; // left unset: GDAL leaves the column as stored
        // A record may be shorter than the table: with 3 values for 5 fields, the last two become
        // nulls. An insert leaves them unset, while an update passes them to SetValue unless they
        // are marked unchanged.
        const QVariant v = i < r.Values.size() ? Field::Convert(r.Values[i], fields_[i]) : QVariant();
        // GDAL would cut a longer text short without a word: refused whole instead.
        if (fields_[i].Type == FieldType::String && fields_[i].Width > 0 && v.isValid() &&
            v.toString().size() > fields_[i].Width)
            throw MapEngineError(QStringLiteral("Значение не помещается в поле \"%1\": не более %2 знаков")
                                     .arg(fields_[i].Name)
                                     .arg(fields_[i].Width));
        // A new row leaves its nulls unset, so that the server's defaults apply.
        if (!(insert && !v.isValid()))
            OgrFields::SetValue(*f, i, v, fields_[i], utf8_);
    }
    if (std::unique_ptr<OGRGeometry> g = geometryOf(r))
        f->SetGeometryDirectly(g.release());
    return f;
}

// Does not return: it throws in every case, and callers rely on that to stop. With an empty reason
// the message ends after "на сервере", without the colon.
void RemoteTable::fail(const QString& action, const QString& gdalMessage) const
{
    const QString why = source_.Scrub(reasonOnly(gdalMessage));
    throw MapEngineError(QStringLiteral("Не удалось %1 на сервере").arg(action) +
                         (why.isEmpty() ? QString() : QStringLiteral(": ") + why));
}

// The callback returns nullopt on success or the reason for a refusal, and learns through its
// argument whether a transaction protects it. Every failure leaves by exception, so code after a
// call runs only once the write has gone through, which is why callers touch the cached rows
// there.
template <class Write> void RemoteTable::inTransaction(const QString& action, Write&& write)
{
    GdalMessages messages;
    GDALDataset* ds = conn_.Dataset;
    const bool tx = ds->TestCapability(ODsCTransactions) && ds->StartTransaction() == OGRERR_NONE;
    // A source without transactions goes on unprotected, but one that supports them and fails to
    // start one is refused before anything is written.
    if (!tx && ds->TestCapability(ODsCTransactions))
        fail(action, lastGdalMessage());
    std::optional<QString> refused;
    try {
        refused = write(tx);
    } catch (...) {
        if (tx)
            ds->RollbackTransaction();
        throw;
    }
    if (refused) {
        if (tx)
            ds->RollbackTransaction();
        fail(action, *refused);
    }
    if (tx && ds->CommitTransaction() != OGRERR_NONE) {
        // The message is taken before the rollback, which could raise messages of its own and hide
        // why the commit failed.
        const QString why = lastGdalMessage();
        ds->RollbackTransaction();
        fail(action, why);
    }
}

void RemoteTable::cacheAfterWrite(int key, const Record& given)
{
    // What the server stored (defaults, rounding, triggers), or the record as written when it
    // cannot be read back.
    Record stored;
    bool readBack = false;
    {
        QuietGdalErrors quiet;
        if (std::unique_ptr<OGRFeature> f(conn_.Layer->GetFeature(key)); f) {
            stored = recordOf(*f, fields_, utf8_);
            readBack = true;
        }
    }
    if (!readBack) {
        stored = given;
        // Pads a short record to one value per field, because the loop below indexes Values by
        // field number.
        while (stored.Values.size() < fields_.size())
            stored.Values.append(QVariant());
        for (int i = 0; i < fields_.size(); ++i)
            stored.Values[i] = Field::Convert(stored.Values[i], fields_[i]);
        stored.ObjectStyle = Style();
    }
    // Grows the index up to the new key and marks the gap as empty: with 10 slots and key 12, slot
    // 11 gets -1 and slot 12 is filled below. It must precede taking the reference to the slot,
    // since a resize can move the elements.
    if (size_t(key) > slots_.size())
        slots_.resize(size_t(key), -1);
    int& slot = slots_[size_t(key - 1)];
    // A live row is replaced in place, so its position holds. Otherwise the row is appended, and
    // rows_ therefore follows the order of arrival, not of keys.
    if (slot >= 0) {
        rows_[size_t(slot)] = std::move(stored);
    } else {
        rows_.push_back(std::move(stored));
        slot = int(rows_.size() - 1);
    }
}

int RemoteTable::AddRow(const Record& r)
{
    const QString action = QStringLiteral("добавить запись");
    checkWritable(action);
    std::unique_ptr<OGRFeature> f = featureOf(r, true, {}); // throws before anything is written
    GIntBig fid = OGRNullFID;
    inTransaction(action, [&](bool tx) -> std::optional<QString> {
        if (conn_.Layer->CreateFeature(f.get()) != OGRERR_NONE)
            return lastGdalMessage();
        // CreateFeature stores the key assigned by the server in the feature.
        fid = f->GetFID();
        // Keys are int and start at 1 throughout the table, so a row outside that range could not
        // be addressed later. The refusal makes inTransaction roll the insert back.
        if (fid < 1 || fid > INT_MAX) {
            if (!tx && fid != OGRNullFID) {
                // Without a transaction: taken back by hand.
                const OGRErr undone = conn_.Layer->DeleteFeature(fid);
                (void)undone;
            }
            return QStringLiteral("ключ новой записи (%1) вне допустимого диапазона").arg(fid);
        }
        return std::nullopt;
    });
    cacheAfterWrite(int(fid), r);
    return int(fid);
}

void RemoteTable::UpdateRow(int key, const Record& r)
{
    const QString action = QStringLiteral("изменить запись %1").arg(key);
    checkWritable(action);
    checkLive(key);
    // Only what changed is sent: columns the engine reads inexactly (big integers, long decimals,
    // times, Z values of objects) stay as stored, and so do other users' changes to other columns.
    Record old;
    ReadRow(key, old);
    std::vector<bool> unchanged(size_t(fields_.size()), false);
    // Fields beyond the end of the old record stay marked as changed and are sent.
    for (int i = 0; i < fields_.size() && i < old.Values.size(); ++i) {
        const QVariant now = i < r.Values.size() ? Field::Convert(r.Values[i], fields_[i]) : QVariant();
        // Two nulls count as equal, and a null against a value as a change: clearing a stored 5 is
        // sent, while null over null is not. The new value is converted first, so both sides are
        // compared in the field's own type.
        unchanged[size_t(i)] =
            now.isValid() == old.Values[i].isValid() && (!now.isValid() || now == old.Values[i]);
    }
    std::unique_ptr<OGRFeature> f = featureOf(r, false, unchanged);
    // SetFeature finds the row to change by this key.
    f->SetFID(key);
    if (sameGeometry(r.Geometry, old.Geometry) && conn_.Layer->GetLayerDefn()->GetGeomFieldCount() > 0) {
        // GDAL writes the object with every update: the stored one goes back as it is.
        QuietGdalErrors quiet;
        std::unique_ptr<OGRFeature> current(conn_.Layer->GetFeature(key));
        // SetGeometry copies, so the feature read back may be destroyed at the end of the block.
        // It replaces the geometry that featureOf put in.
        if (current)
            f->SetGeometry(current->GetGeometryRef());
    }
    inTransaction(action, [&](bool) -> std::optional<QString> {
        const OGRErr e = conn_.Layer->SetFeature(f.get());
        // Another user may have deleted the row since it was read. The exception skips the caching
        // step, so the row in memory stays as it was.
        if (e == OGRERR_NON_EXISTING_FEATURE)
            return QStringLiteral("запись удалена на сервере");
        if (e != OGRERR_NONE)
            return lastGdalMessage();
        return std::nullopt;
    });
    cacheAfterWrite(key, r);
}

void RemoteTable::DeleteRow(int key)
{
    const QString action = QStringLiteral("удалить запись %1").arg(key);
    checkWritable(action);
    checkLive(key);
    if (!conn_.Layer->TestCapability(OLCDeleteFeature))
        throw MapEngineError(QStringLiteral("Не удалось %1: сервер не позволяет удалять записи").arg(action));
    inTransaction(action, [&](bool) -> std::optional<QString> {
        const OGRErr e = conn_.Layer->DeleteFeature(key);
        if (e == OGRERR_NON_EXISTING_FEATURE)
            return QStringLiteral("запись удалена на сервере");
        if (e != OGRERR_NONE)
            return lastGdalMessage();
        return std::nullopt;
    });
    int& slot = slots_[size_t(key - 1)];
    // The entry is emptied, not erased, because other slots hold positions in rows_. With slots 0,
    // 1, 2, deleting key 2 gives 0, -1, 2; erasing would leave key 3 pointing past its row.
    rows_[size_t(slot)] = Record();
    slot = -1;
}

} // namespace engine
