// The rows kept in memory: corners of all objects in one pool, part sizes beside them, objects
// that are no flat list of corners kept whole, styles interned.
#include "engine/storage/MapInfoTable.h"
#include "engine/storage/MapInfoTableParts.h"

#include "engine/MapEngineError.h"
#include "engine/storage/MapInfoGeometry.h"

#include <ogrsf_frmts.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

namespace engine {

namespace mapinfo {

// Chooses how an object is kept in memory and turns it back into a GeometryData or an OGR
// geometry. storeGeometry and storeOgr write through a Sink of shared pools, while a row keeps
// only its type, counts, form, and an offset and index into those pools. Corners go to integer
// words when the grid gives them back exactly, otherwise to doubles. Readers go through cornersOf,
// which hides that difference. Rows make sense only together with the pools, grid and styles they
// were stored with, so takeContent and putContent move these as one set.
bool isPlain(const GeometryData& g)
{
    if (!g.Members.isEmpty() || !g.Caption.isNull() || g.TextHeight != 0.0 || g.TextAngle != 0.0 ||
        g.TextPosition != 0 || g.Smooth)
        return false;
    switch (g.Type) {
    case FeatureType::Region:
    case FeatureType::Polyline:
        // geometryOf does not restore an anchor for these types, so an object with a non-default
        // one has to be kept whole or the anchor would be lost.
        return g.Anchor == Point();
    case FeatureType::Symbol:
        return g.Parts.isEmpty();
    case FeatureType::Null:
        return g.Parts.isEmpty() && g.Anchor == Point();
    default:
        return false;
    }
}

bool isPlainText(const GeometryData& g)
{
    // Caption, height, angle and position may be set here, unlike in isPlain, because they go to
    // the text pool. Parts, members and smoothing have no place there.
    return g.Type == FeatureType::Text && g.Parts.isEmpty() && g.Members.isEmpty() && !g.Smooth;
}
} // namespace mapinfo

using namespace mapinfo;

namespace {

// OGR's raw points and ours have the same layout: corners are copied in one go.
static_assert(sizeof(Point) == sizeof(OGRRawPoint) && offsetof(Point, Y) == offsetof(OGRRawPoint, y));

OGRLinearRing* ringOfSpan(const Point* p, quint32 n)
{
    // The caller owns the new ring. setPoints copies the corners, so the ring stays valid when the
    // buffer behind p is reused.
    auto* ring = new OGRLinearRing;
    ring->setPoints(int(n), reinterpret_cast<const OGRRawPoint*>(p));
    return ring;
}

OGRLineString* lineOfSpan(const Point* p, quint32 n)
{
    auto* line = new OGRLineString;
    line->setPoints(int(n), reinterpret_cast<const OGRRawPoint*>(p));
    return line;
}

} // namespace

MapInfoTable::Sink MapInfoTable::ownSink()
{
    Sink s;
    s.Coords = &coords_;
    s.Words = &words_;
    // Without a grid the pointer is null, and the storing routines then write doubles.
    s.Grid = cornerGrid_ ? &*cornerGrid_ : nullptr;
    s.PartSizes = &partSizes_;
    s.Whole = &whole_;
    s.Texts = &texts_;
    s.Strings.reserve(columns_.size());
    // The sink points at the pools inside columns_, so it must not outlive a change to the list of
    // columns.
    for (Column& c : columns_)
        s.Strings.push_back(&c.Pool);
    s.Styles = &styles_;
    s.StyleIndex = &styleIndex_;
    return s;
}

void MapInfoTable::storeGeometry(Row& row, const GeometryData& g)
{
    Sink s = ownSink();
    storeGeometry(s, row, g);
}

namespace {
// Corners of the row being stored, on the grid, and the sizes of its parts (per thread).
thread_local std::vector<GridPoint> tGridCorners;
thread_local std::vector<quint32> tPartSizes;
// Grows but does not shrink: after a long curve it still holds old corners past the current
// curve's n, so only the first n may be read.
thread_local std::vector<Point> tRawCorners;

// Calls Curve(curve, closed) for each curve of a line or area geometry of Kind in the file's order;
// the rings of polygons come closed.
template <typename CurveFn>
void forEachCurve(const OGRGeometry& Geometry, OGRwkbGeometryType Kind, CurveFn&& Curve)
{
    // Holes are passed on just like outer rings, so nesting is not kept: two polygons with one
    // hole each give four parts.
    auto polygon = [&](const OGRPolygon& Polygon) {
        if (const OGRLinearRing* ring = Polygon.getExteriorRing())
            Curve(*ring, true);
        for (int i = 0; i < Polygon.getNumInteriorRings(); ++i)
            Curve(*Polygon.getInteriorRing(i), true);
    };
    switch (Kind) {
    case wkbLineString:
    case wkbLinearRing:
        Curve(*Geometry.toLineString(), false);
        break;
    case wkbMultiLineString:
        for (const OGRLineString* ls : *Geometry.toMultiLineString())
            Curve(*ls, false);
        break;
    case wkbPolygon:
        polygon(*Geometry.toPolygon());
        break;
    // Any kind not named above is taken for a multipolygon, so the caller must have filtered out
    // the others, points included. storeOgr does this in its own switch.
    default:
        for (const OGRPolygon* poly : *Geometry.toMultiPolygon())
            polygon(*poly);
        break;
    }
}
} // namespace

// Needs at least one corner, since the box starts from corners[0]. Sets the row's box, form and
// offset, but leaves Count to the caller.
void MapInfoTable::putOnGrid(Sink& s, Row& row, const GridPoint* corners, size_t count)
{
    WordPool& words = *s.Words;
    words.BeginRow();
    qint32 x0 = corners[0].X, y0 = corners[0].Y, x1 = x0, y1 = y0;
    for (size_t i = 1; i < count; ++i) {
        x0 = std::min(x0, corners[i].X);
        x1 = std::max(x1, corners[i].X);
        y0 = std::min(y0, corners[i].Y);
        y1 = std::max(y1, corners[i].Y);
    }
    row.Lo = GridPoint{x0, y0};
    row.Hi = GridPoint{x1, y1};
    // Widened to 64 bits because the difference of two distant 32-bit values can overflow. Compact
    // needs both spans to fit 16 bits: X from 1000 to 66535 spans 65535 and fits, while up to
    // 66536 it does not.
    if (qint64(x1) - x0 <= 0xFFFF && qint64(y1) - y0 <= 0xFFFF) {
        row.Corners = Form::Compact;
        quint32* w = words.Append(count);
        // One word per corner, relative to Lo: with Lo (1000, 2000) the corner (1003, 2005)
        // becomes 3 | 5 << 16 = 327683. Reading it back needs row.Lo.
        for (size_t i = 0; i < count; ++i)
            w[i] = quint32(corners[i].X - x0) | quint32(corners[i].Y - y0) << 16;
    } else {
        row.Corners = Form::Grid;
        quint32* w = words.Append(2 * count);
        for (size_t i = 0; i < count; ++i) {
            w[2 * i] = quint32(corners[i].X);
            w[2 * i + 1] = quint32(corners[i].Y);
        }
    }
    // Counted in words, not corners, and into the word pool rather than the corner pool.
    // row.Corners tells which pool an offset belongs to.
    row.Offset = qint64(words.RowStart());
}

// Tries the forms in turn: text part, whole object, grid, doubles. Every field set at the top is
// reset first, so a row can be stored over.
void MapInfoTable::storeGeometry(Sink& s, Row& row, const GeometryData& g)
{
    PointPool& coords = *s.Coords;
    coords.BeginRow();
    row.Type = g.Type;
    row.Whole = false;
    row.Corners = Form::Doubles;
    row.Offset = qint64(coords.RowStart());
    row.Count = 0;
    row.PartCount = 0;
    // What Index points into depends on the row: the texts, the whole objects, or the first of its
    // part sizes. It stays -1 for a symbol or an object with a single part.
    row.Index = -1;
    const bool text = isPlainText(g);
    if (text) {
        row.Index = int(s.Texts->size());
        s.Texts->push_back({g.Caption, g.TextHeight, g.TextAngle, g.TextPosition});
    } else if (!isPlain(g)) {
        row.Whole = true;
        row.Index = int(s.Whole->size());
        s.Whole->push_back(g);
        return;
    }
    if (g.Type == FeatureType::Symbol || text) {
        // The anchor, on the grid where it reads back as it is.
        GridPoint n;
        row.Count = 1;
        if (s.Grid != nullptr && s.Grid->Encode(g.Anchor, n)) {
            putOnGrid(s, row, &n, 1);
            return;
        }
        *coords.Append(1) = g.Anchor;
        row.Offset = qint64(coords.RowStart());
        return;
    }
    row.PartCount = int(g.Parts.size());
    // A single part's size is Count itself, so it gets no entry. Parts of 4 and 3 corners give
    // Count 7, PartCount 2 and the sizes 4, 3, which serve the grid and the doubles alike.
    if (row.PartCount > 1)
        row.Index = int(s.PartSizes->size());
    for (const PointList& part : g.Parts) {
        row.Count += quint32(part.size());
        if (row.PartCount > 1)
            s.PartSizes->push_back(quint32(part.size()));
    }
    if (s.Grid != nullptr && row.Count > 0) {
        std::vector<GridPoint>& on = tGridCorners;
        on.resize(row.Count);
        size_t i = 0;
        bool all = true;
        // After the first corner that fails, && stops calling Encode and i stands still. The rest
        // of the buffer is then meaningless, but it is used only when all corners passed.
        for (const PointList& part : g.Parts)
            for (const Point& p : part)
                all = all && s.Grid->Encode(p, on[i++]);
        if (all) {
            putOnGrid(s, row, on.data(), on.size());
            return;
        }
    }
    for (const PointList& part : g.Parts)
        if (!part.isEmpty())
            std::memcpy(static_cast<void*>(coords.Append(size_t(part.size()))), part.constData(),
                        size_t(part.size()) * sizeof(Point));
    row.Offset = qint64(coords.RowStart());
}

// The usual objects straight from GDAL into the flat array; false for the others.
bool MapInfoTable::storeOgr(Sink& s, Row& row, const OGRGeometry* geometry, const char* style)
{
    // When the result is false, Type has not been set, so the caller must store the object another
    // way before using the row.
    row.Whole = false;
    row.Corners = Form::Doubles;
    row.Offset = 0;
    row.Count = 0;
    row.PartCount = 0;
    row.Index = -1;
    if (geometry == nullptr) {
        row.Type = FeatureType::Null;
        return true;
    }
    // Flattening drops the Z and M flags, so a 3D line is handled as a plain line and only X and Y
    // are kept.
    const OGRwkbGeometryType kind = wkbFlatten(geometry->getGeometryType());
    if (kind == wkbPoint && style != nullptr && std::strstr(style, "LABEL(") != nullptr)
        return false; // a text
    switch (kind) {
    case wkbPoint:
        row.Type = FeatureType::Symbol;
        break;
    case wkbLineString:
    case wkbLinearRing:
    case wkbMultiLineString:
        row.Type = FeatureType::Polyline;
        break;
    case wkbPolygon:
    case wkbMultiPolygon:
        row.Type = FeatureType::Region;
        break;
    default:
        return false;
    }
    std::vector<quint32>& sizes = tPartSizes;
    sizes.clear();
    if (s.Grid != nullptr) {
        // On the grid, each corner checked to read back as GDAL gave it; a row where one does not
        // goes on as doubles.
        const CoordGrid& grid = *s.Grid;
        std::vector<GridPoint>& on = tGridCorners;
        on.clear();
        bool all = true;
        std::vector<Point>& raw = tRawCorners;
        // Once a curve fails, the later ones are skipped, since the whole row will be read again
        // as doubles.
        auto addCurve = [&](const OGRSimpleCurve& curve, bool close) {
            if (!all)
                return;
            const int n = curve.getNumPoints();
            if (raw.size() < size_t(n))
                raw.resize(size_t(n));
            // The strides make GDAL write X and Y straight into the Point array. The check on n
            // keeps raw[0] from being touched while the buffer is empty.
            if (n > 0)
                curve.getPoints(&raw[0].X, int(sizeof(Point)), &raw[0].Y, int(sizeof(Point)));
            const size_t at = on.size();
            on.resize(at + size_t(n));
            all = grid.EncodeRun(raw.data(), size_t(n), on.data() + at);
            if (!all)
                return;
            // An open ring gets its first corner again at the end, so a triangle given as 3
            // corners is stored as 4 with part size 4.
            if (close && n > 0 && !(raw[0] == raw[size_t(n) - 1])) {
                on.push_back(on[at]);
                sizes.push_back(quint32(n + 1));
                return;
            }
            sizes.push_back(quint32(n));
        };
        if (kind == wkbPoint) {
            GridPoint g;
            all = grid.Encode(Point(geometry->toPoint()->getX(), geometry->toPoint()->getY()), g);
            on.push_back(g);
        } else {
            forEachCurve(*geometry, kind, addCurve);
        }
        if (all) {
            row.Count = quint32(on.size());
            if (kind != wkbPoint) {
                row.PartCount = int(sizes.size());
                if (row.PartCount > 1) {
                    row.Index = int(s.PartSizes->size());
                    s.PartSizes->insert(s.PartSizes->end(), sizes.begin(), sizes.end());
                }
            }
            // A line without points keeps Count 0 and writes no words, because putOnGrid needs a
            // first corner.
            if (!on.empty())
                putOnGrid(s, row, on.data(), on.size());
            return true;
        }
        // The doubles pass collects the sizes anew; leftovers would count curves twice. The shared
        // PartSizes is untouched so far, so nothing there needs undoing.
        sizes.clear();
    }

    PointPool& coords = *s.Coords;
    coords.BeginRow();
    auto addCurve = [&](const OGRSimpleCurve& curve, bool close) {
        const int n = curve.getNumPoints();
        Point* p = coords.Append(size_t(n));
        if (n > 0) {
            curve.getPoints(&p[0].X, sizeof(Point), &p[0].Y, sizeof(Point));
            if (close && !(p[0] == p[n - 1])) {
                // Copied out first, so that the value does not depend on p staying valid while the
                // pool grows.
                const Point first = p[0];
                *coords.Append(1) = first;
                sizes.push_back(quint32(n + 1));
                return;
            }
        }
        sizes.push_back(quint32(n));
    };
    if (kind == wkbPoint) {
        *coords.Append(1) = Point(geometry->toPoint()->getX(), geometry->toPoint()->getY());
        row.Count = 1;
        row.Offset = qint64(coords.RowStart());
        return true;
    }
    forEachCurve(*geometry, kind, addCurve);
    row.PartCount = int(sizes.size());
    for (quint32 n : sizes)
        row.Count += n;
    if (row.PartCount > 1) {
        row.Index = int(s.PartSizes->size());
        s.PartSizes->insert(s.PartSizes->end(), sizes.begin(), sizes.end());
    }
    row.Offset = qint64(coords.RowStart());
    return true;
}

// Each part of a region becomes a polygon of its own, with no holes. A row kept whole gives
// nullptr through its zero Count and PartCount.
std::unique_ptr<OGRGeometry> MapInfoTable::flatToOgr(const Row& row) const
{
    // nullptr for objects that need their side entry (see needsSideEntry) or have no geometry.
    const Point* p = cornersOf(row);
    if (row.Type == FeatureType::Symbol)
        return row.Count > 0 ? std::make_unique<OGRPoint>(p->X, p->Y) : nullptr;
    if (row.Type != FeatureType::Region && row.Type != FeatureType::Polyline)
        return nullptr;
    const quint32 least = row.Type == FeatureType::Region ? 1 : 2;
    // With one part there is no entry in partSizes_ and Index is -1, so the size must come from
    // Count.
    auto sizeOf = [&](int i) { return row.PartCount == 1 ? row.Count : partSizes_[size_t(row.Index + i)]; };
    if (row.PartCount == 0)
        return nullptr;
    // One short part rejects the whole object: a polyline with parts of 5 and 1 corners gives
    // nullptr, not a line with a part missing.
    for (int i = 0; i < row.PartCount; ++i)
        if (sizeOf(i) < least)
            return nullptr;
    if (row.PartCount == 1) {
        if (row.Type == FeatureType::Polyline)
            return std::unique_ptr<OGRGeometry>(lineOfSpan(p, row.Count));
        auto poly = std::make_unique<OGRPolygon>();
        poly->addRingDirectly(ringOfSpan(p, row.Count));
        return poly;
    }
    if (row.Type == FeatureType::Polyline) {
        auto multi = std::make_unique<OGRMultiLineString>();
        for (int i = 0; i < row.PartCount; ++i) {
            multi->addGeometryDirectly(lineOfSpan(p, sizeOf(i)));
            p += sizeOf(i);
        }
        return multi;
    }
    auto multi = std::make_unique<OGRMultiPolygon>();
    for (int i = 0; i < row.PartCount; ++i) {
        auto* poly = new OGRPolygon;
        poly->addRingDirectly(ringOfSpan(p, sizeOf(i)));
        // The multipolygon takes ownership of poly, as poly did of its ring.
        multi->addGeometryDirectly(poly);
        p += sizeOf(i);
    }
    return multi;
}

// Doubles are returned in place, so the pointer holds only while the pool is unchanged. Grid
// corners are read into one buffer per thread, which the next such call on that thread overwrites:
// copy them before asking for another row.
const Point* MapInfoTable::cornersOf(const Row& row) const
{
    if (row.Corners == Form::Doubles)
        return coords_.Data() + row.Offset;
    thread_local std::vector<Point> read;
    if (read.size() < row.Count)
        read.resize(row.Count);
    cornerGrid_->Read(words_.Data() + row.Offset, row.Count, row.Corners == Form::Compact, row.Lo,
                      read.data());
    return read.data();
}

// The row must have at least one corner and not be kept whole. Grid rows answer from the stored
// box without reading corners; doubles are scanned.
Rectangle MapInfoTable::cornerBounds(const Row& row) const
{
    if (row.Corners != Form::Doubles) {
        // Reading a grid's integers keeps their order: the least integer reads as the least number.
        const CoordGrid& g = *cornerGrid_;
        return Rectangle(g.X(row.Lo.X), g.Y(row.Lo.Y), g.X(row.Hi.X), g.Y(row.Hi.Y));
    }
    const Point* p = coords_.Data() + row.Offset;
    double x0 = p[0].X, y0 = p[0].Y, x1 = x0, y1 = y0;
    for (quint32 i = 1; i < row.Count; ++i) {
        x0 = std::min(x0, p[i].X);
        x1 = std::max(x1, p[i].X);
        y0 = std::min(y0, p[i].Y);
        y1 = std::max(y1, p[i].Y);
    }
    return Rectangle(x0, y0, x1, y1);
}

// Fields not set here keep their defaults, which is why isPlain and isPlainText turn away objects
// that have them set. The result holds copies, so it does not depend on the buffer of cornersOf.
GeometryData MapInfoTable::geometryOf(const Row& row) const
{
    if (row.Whole)
        return whole_[size_t(row.Index)];
    GeometryData g;
    g.Type = row.Type;
    const Point* p = cornersOf(row);
    if (row.Type == FeatureType::Symbol || row.Type == FeatureType::Text) {
        if (row.Count > 0)
            g.Anchor = *p;
        if (row.Type == FeatureType::Text) {
            const TextPart& t = texts_[size_t(row.Index)];
            g.Caption = t.Caption;
            g.TextHeight = t.Height;
            g.TextAngle = t.Angle;
            g.TextPosition = t.Position;
        }
        return g;
    }
    if (row.PartCount == 1) {
        g.Parts.append(PointList(p, p + row.Count));
    } else if (row.PartCount > 1) {
        g.Parts.reserve(row.PartCount);
        for (int i = 0; i < row.PartCount; ++i) {
            const quint32 n = partSizes_[size_t(row.Index + i)];
            g.Parts.append(PointList(p, p + n));
            p += n;
        }
    }
    return g;
}

MapInfoTable::Content MapInfoTable::takeContent()
{
    Content c;
    c.Rows = std::move(rows_);
    c.Coords = std::move(coords_);
    c.Words = std::move(words_);
    // The grid goes along because the integers in Words have no meaning without it. It is copied
    // here and reset below.
    c.Grid = cornerGrid_;
    c.PartSizes = std::move(partSizes_);
    c.Whole = std::move(whole_);
    c.Texts = std::move(texts_);
    c.Columns = std::move(columns_);
    c.Styles = std::move(styles_);
    c.StyleIndex = std::move(styleIndex_);
    // Moving from a standard container does not promise to leave it empty, so each one is cleared
    // to leave a table without rows.
    rows_.clear();
    coords_.Clear();
    words_.Clear();
    cornerGrid_.reset();
    partSizes_.clear();
    whole_.clear();
    texts_.clear();
    columns_.clear();
    styles_.clear();
    styleIndex_.clear();
    return c;
}

void MapInfoTable::putContent(Content&& c)
{
    rows_ = std::move(c.Rows);
    coords_ = std::move(c.Coords);
    words_ = std::move(c.Words);
    cornerGrid_ = c.Grid;
    partSizes_ = std::move(c.PartSizes);
    whole_ = std::move(c.Whole);
    texts_ = std::move(c.Texts);
    columns_ = std::move(c.Columns);
    styles_ = std::move(c.Styles);
    styleIndex_ = std::move(c.StyleIndex);
}

// Parses each style text once per feature type and returns its index in Styles. The type is part
// of the key because the parser takes it too, so the same text may give different styles.
int MapInfoTable::internStyle(Sink& s, const QByteArray& ogrStyle, FeatureType type)
{
    QByteArray key;
    key.reserve(ogrStyle.size() + 1);
    // A type of value 2 gives the prefix C. The other overload puts its keys in the same index
    // under W, which would meet these only for a type of value 22.
    key.append(char('A' + int(type)));
    key.append(ogrStyle);
    auto it = s.StyleIndex->constFind(key);
    if (it != s.StyleIndex->constEnd())
        return it.value();
    s.Styles->append(Style::FromOgrStyleString(QString::fromUtf8(ogrStyle), Style(), type));
    const int index = int(s.Styles->size() - 1);
    s.StyleIndex->insert(key, index);
    return index;
}

int MapInfoTable::internStyle(const Style& style, const QString& ogrStyle)
{
    // Styles written by the program: shared with an equal one already known, else added.
    if (!styles_.isEmpty() && styles_.last() == style)
        return int(styles_.size() - 1);
    QByteArray key = "W" + ogrStyle.toUtf8();
    auto it = styleIndex_.constFind(key);
    // Different styles can share one style text, so the style itself is compared. On a mismatch
    // the new one is added and takes over the key, while the older keeps its index for the rows
    // that use it.
    if (it != styleIndex_.constEnd() && styles_[it.value()] == style)
        return it.value();
    styles_.append(style);
    const int index = int(styles_.size() - 1);
    styleIndex_.insert(key, index);
    return index;
}

} // namespace engine
