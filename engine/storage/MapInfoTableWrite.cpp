// Writing one row: kept in memory for a batch written at its end, written through GDAL's MapInfo
// writer with its side entry, or, when it changes the kind of object a row holds, in a table written
// anew; what memory keeps of a written row is what a load of the files gives back.
#include "engine/storage/MapInfoTable.h"
#include "engine/storage/MapInfoTableParts.h"

#include "engine/support/QuietGdalErrors.h"

#include "engine/Feature.h"
#include "engine/MapEngineError.h"
#include "engine/storage/MapInfoGeometry.h"

#include <ogrsf_frmts.h>

#include <algorithm>
#include <limits>

namespace engine {

using namespace mapinfo;

int MapInfoTable::writeRow(int key, const Record& r)
{
    checkWritable();
    writeBegins();
    try {
        return writeRowAs(key, r);
    } catch (...) {
        // Whatever the files hold now, the rows in memory are no longer known to match them.
        mirrors_ = false;
        throw;
    }
}

int MapInfoTable::writeRowAs(int key, const Record& r)
{
    // Before the row is made: it takes the field definitions of the handle.
    if (batch_ > 0 && !bulk_)
        stageIfDue();
    reopenIfDue(key == 0 ? HandleWrites::Added : HandleWrites::Changed);
    GeometryData g = r.Geometry;
    MapInfoGeometry::CloseRegionParts(g); // copies nothing when the parts are closed already

    QuietGdalErrors errors;
    // A row kept in memory until the batch ends: in a table of texts only, its values go there
    // without a GDAL record (see storedTexts).
    const bool textsKept = bulk_ && batch_ > 0 && textsOnly();
    std::unique_ptr<OGRFeature> f;
    if (!textsKept) {
        f.reset(OGRFeature::CreateFeature(layer_->GetLayerDefn()));
        fillValues(*f, r.Values, utf8_); // throws before anything is written
    }
    if (changesKindInPlace(key, g))
        return writeRowAnew(key, r);
    countBatchWrite();
    if (bulk_ && batch_ > 0)
        return keepRowForBatch(key, r, g, f.get());
    return writeRowThroughGdal(key, r, g, std::move(f), errors);
}

bool MapInfoTable::changesKindInPlace(int key, const GeometryData& g) const
{
    // GDAL's MapInfo writer does not reliably rewrite a row in place as an object of another kind
    // (a point turned into a text): rows after it may no longer be read from the files. Such a row
    // makes the table be written anew, at the end of the batch it belongs to, unless deleted rows
    // would be lost by that.
    if (key == 0 || bulk_ || kind_ != Kind::Tab || size_t(key) > rows_.size() ||
        rows_[size_t(key - 1)].StyleIndex < 0 || rows_[size_t(key - 1)].Type == g.Type)
        return false;
    for (size_t i = 0; i < rows_.size(); ++i)
        if (rows_[i].StyleIndex < 0)
            return false;
    return true;
}

int MapInfoTable::writeRowAnew(int key, const Record& r)
{
    BeginBatch();
    bulk_ = true;
    int written = 0;
    try {
        written = writeRowAs(key, r);
    } catch (...) {
        EndBatch();
        throw;
    }
    EndBatch();
    return written;
}

void MapInfoTable::countBatchWrite()
{
    if (batch_ > 0 && !bulk_ && ++batchWrites_ >= std::max(256, batchStartRows_ / 8) && kind_ == Kind::Tab) {
        // Adding or rewriting rows in GDAL's MapInfo files costs far more per row than writing
        // the files anew: the rest of the batch's rows stay in memory and the whole table is
        // rewritten when it ends. A table holding deleted rows keeps them, so it is written row
        // by row as before.
        bool anyDeleted = false;
        for (size_t i = 0; i < rows_.size() && !anyDeleted; ++i)
            anyDeleted = rows_[i].StyleIndex < 0;
        if (anyDeleted)
            batchWrites_ = std::numeric_limits<int>::min();
        else
            bulk_ = true;
    }
}

int MapInfoTable::keepRowForBatch(int key, const Record& r, GeometryData& g, OGRFeature* f)
{
    // The rows are written all at once when the batch ends. Each is kept as the files will
    // give it back, as a row written through GDAL is (keepRowAsWritten), so that the table need
    // not be read again after the batch; where that cannot be told, as given, and the files are
    // the only truth afterwards.
    const std::vector<QByteArray> texts = f ? std::vector<QByteArray>() : storedTexts(r.Values);
    if (key == 0) {
        key = RowCount() + 1;
        rows_.emplace_back();
    }
    Row& row = rows_[size_t(key - 1)];
    const bool inSide = needsSideEntry(g);
    const bool text = g.Type == FeatureType::Text;
    givenTexts_.remove(key);
    // Rows one after another mostly share their styles: one of the last ones is taken again.
    const BulkStyle* known = nullptr;
    for (int i = 0; i < kBulkStyles && !known && !inSide && !text; ++i) {
        const BulkStyle& b = bulkStyles_[i];
        if (b.Index >= 0 && b.Index < styles_.size() && b.Type == g.Type && b.Given == r.ObjectStyle &&
            styles_[b.Index] == b.Stored)
            known = &b;
    }
    const bool sameStyle = known != nullptr;
    // The style text is that of the object as given (a text's caption and angle in it).
    const QString styleText = sameStyle ? QString() : styleStringFor(g, r.ObjectStyle);
    // The files give a text back otherwise than they were given it: it goes to them as given and
    // is kept as they give it back, as a row written through GDAL is; its box is sized by the
    // bytes of its caption in UTF-8, as the whole table's texts go to GDAL (see writeTableFiles).
    // A text the files would not give back so is kept as given, and the files are the only truth.
    if (mirrors_ && text && textWrittenAsGiven(g)) {
        GivenText given{g, r.ObjectStyle};
        if (inSide || (grid_ && settleObject(g, *grid_, true)))
            givenTexts_.insert(key, std::move(given));
        else
            mirrors_ = false;
    } else if (mirrors_ && (text || (!inSide && !(grid_ && settleObject(g, *grid_, utf8_))))) {
        mirrors_ = false;
    }
    // The corners go to pages made ready many at a time: a fault per page costs more than
    // the copy itself.
    size_t corners = g.Type == FeatureType::Symbol || g.Type == FeatureType::Text ? 1 : 0;
    for (const PointList& part : g.Parts)
        corners += size_t(part.size());
    if ((isPlain(g) || isPlainText(g)) && coords_.Size() + corners > coords_.Capacity())
        coords_.Reserve(std::max(coords_.Size() + corners, coords_.Capacity() * 2));
    storeGeometry(row, g);
    if (sameStyle) {
        row.StyleIndex = int(known->Index);
    } else {
        Style stored;
        if (inSide) {
            // The object is kept whole by the side file, its style read from its text.
            stored = Style::FromOgrStyleString(styleText, Style(), g.Type);
        } else if (mirrors_) {
            stored = styleText.isEmpty() ? Style() : readStyle(styleText, g.Type);
            settleStyle(stored, g);
        } else {
            stored = r.ObjectStyle;
        }
        row.StyleIndex = internStyle(stored, styleText);
        if (!inSide && !text) {
            bulkStyles_[bulkStyleNext_] = {r.ObjectStyle, stored, g.Type, row.StyleIndex};
            bulkStyleNext_ = (bulkStyleNext_ + 1) % kBulkStyles;
        }
    }
    if (f) {
        settleValues(*f, fields_);
        storeValues(size_t(key - 1), *f);
    } else {
        storeTexts(size_t(key - 1), texts);
    }
    pending_ = true;
    return key;
}

int MapInfoTable::writeRowThroughGdal(int key, const Record& r, GeometryData& g,
                                      std::unique_ptr<OGRFeature> f, const QuietGdalErrors& errors)
{
    MapInfoSideStore::Entry entry;
    QString objectStyle;
    const bool side = prepareObject(*f, g, r.ObjectStyle, utf8_, entry, &objectStyle);
    if (bulk_) {
        // The files are written anew and opened through another handle: the row is made
        // again for it.
        materialize();
        f = forHandle(*f);
    }
    const QString action = key == 0 ? QStringLiteral("Добавить запись") : QStringLiteral("Изменить запись");
    // What the row held, to put back when the side file cannot follow the row.
    const bool added = key == 0;
    Record previous;
    const bool hadPrevious = !added && ReadRow(key, previous);
    // The row as it was, made for the handle held now.
    const auto previousFeature = [&] {
        std::unique_ptr<OGRFeature> was(OGRFeature::CreateFeature(layer_->GetLayerDefn()));
        GeometryData old = previous.Geometry;
        MapInfoGeometry::CloseRegionParts(old);
        MapInfoSideStore::Entry unused;
        fillValues(*was, previous.Values, utf8_);
        prepareObject(*was, old, previous.ObjectStyle, utf8_, unused);
        was->SetFID(key);
        return was;
    };
    OGRErr err;
    if (key == 0) {
        handleWrites(HandleWrites::Added);
        err = layer_->CreateFeature(f.get());
        key = int(f->GetFID());
    } else {
        f->SetFID(key);
        // GDAL's MapInfo writer takes a row whose geometry and values are unchanged for an
        // unmodified one and drops its new style (a text's caption and angle included): a
        // row whose style text changes is deleted first and written anew.
        std::unique_ptr<OGRFeature> was;
        if (hadPrevious)
            was = previousFeature();
        const auto styleText = [](OGRFeature& F) { return QByteArray(F.GetStyleString()); };
        const bool restyled = was && styleText(*was) != styleText(*f);
        handleWrites(HandleWrites::Changed);
        if (restyled) {
            if (layer_->DeleteFeature(key) != OGRERR_NONE)
                throw MapEngineError(describeFailure(action));
            // The row is written anew through a handle of its own (see reopenIfDue).
            reopenIfDue(HandleWrites::Changed);
            f = forHandle(*f);
            handleWrites(HandleWrites::Changed);
        }
        err = layer_->SetFeature(f.get());
        if (restyled && (err != OGRERR_NONE || errors.Failed())) {
            // The row must not stay deleted: the old object goes back.
            const QString failure = describeFailure(action);
            if (reopenForUndo()) {
                const OGRErr undone = layer_->SetFeature(forHandle(*was).get());
                Q_UNUSED(undone);
                flush();
            }
            throw MapEngineError(failure);
        }
    }
    if (err != OGRERR_NONE || errors.Failed() || key < 1)
        throw MapEngineError(describeFailure(action));
    const MapInfoSideStore sideBefore = side_;
    try {
        if (side) {
            side_.Set(key, entry);
            saveSide();
        } else if (side_.Remove(key)) {
            saveSide();
        }
    } catch (const MapEngineError&) {
        // All or nothing: the row goes back to what it was (a new row is deleted), so the
        // table holds no object that is only half written.
        side_ = sideBefore;
        // A failure of the undo itself adds nothing the caller can act on: the side file's
        // failure is what it hears about.
        if (added) {
            if (reopenForUndo()) {
                const OGRErr undone = layer_->DeleteFeature(key);
                Q_UNUSED(undone);
            }
            if (size_t(key) > rows_.size())
                rows_.resize(size_t(key));
            if (layer_)
                flush();
        } else if (hadPrevious && reopenForUndo()) {
            // The side file on disk still holds the old entry (it is replaced whole or
            // not at all); only the row is put back.
            const OGRErr undone = layer_->SetFeature(previousFeature().get());
            Q_UNUSED(undone);
            flush();
        }
        throw;
    }
    keepRowAsWritten(key, r, g, side ? &entry : nullptr, objectStyle, *f);
    flush();
    return key;
}

void MapInfoTable::keepRowAsWritten(int key, const Record& r, GeometryData& g,
                                    const MapInfoSideStore::Entry* sideEntry, const QString& objectStyle,
                                    OGRFeature& f)
{
    // The copy in memory is what a load of the files gives for the row: the object kept whole
    // by the side file, or the object as the row stores it; the style as read from its text; blank
    // values as the table keeps them.
    if (size_t(key) > rows_.size())
        rows_.resize(size_t(key));
    Row& row = rows_[size_t(key - 1)];
    if (sideEntry) {
        storeGeometry(row, g);
        row.StyleIndex = internStyle(Style::FromOgrStyleString(sideEntry->StyleString, Style(), g.Type),
                                     sideEntry->StyleString);
    } else {
        const QString& styleText = objectStyle;
        if (grid_ && settleObject(g, *grid_, utf8_)) {
            Style stored = styleText.isEmpty() ? Style() : readStyle(styleText, g.Type);
            settleStyle(stored, g);
            row.StyleIndex = internStyle(stored, styleText);
        } else {
            mirrors_ = false;
            row.StyleIndex = internStyle(r.ObjectStyle, styleText);
        }
        storeGeometry(row, g);
    }
    settleValues(f, fields_);
    storeValues(size_t(key - 1), f);
}

} // namespace engine
