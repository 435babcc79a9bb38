/*
 * Converts GeometryData to OGR geometries and back, carrying only X and Y. FromOgr picks a case by
 * OGR type, calls itself for collection members and linearised curves, and closes region parts
 * before it returns. A small parser of LABEL style text gives a text its caption, while Style
 * reads the other label settings. ToOgr goes the other way: it skips empty parts, and its result
 * belongs to the caller. Hole and outer rings are stored alike in one flat list of parts, which
 * shapes both directions.
 */
#include "engine/storage/MapInfoGeometry.h"

#include "engine/MapEngineError.h"
#include "engine/Style.h"

#include <ogr_geometry.h>

#include <QStringList>
#include <array>
#include <cmath>
#include <cstring>

namespace engine {

namespace {

PointList pointsOf(const OGRSimpleCurve& curve)
{
    const int n = curve.getNumPoints();
    PointList out;
    // The list needs real elements before the address of its first one is taken; reserve alone
    // would not create them.
    out.resize(n);
    // One call fills x and y with a stride straight into our points.
    if (n > 0)
        curve.getPoints(&out[0].X, sizeof(Point), &out[0].Y, sizeof(Point));
    return out;
}

bool isOpenPart(const PointList& part)
{
    // A single point counts as closed, since it is both first and last.
    return !part.isEmpty() && !(part.constFirst() == part.constLast());
}

void closePart(PointList& part)
{
    if (isOpenPart(part))
        part.append(part.constFirst());
}

void addPolygon(const OGRPolygon& polygon, GeometryData& g)
{
    // An empty polygon has no exterior ring, so the pointer is tested. Holes follow their outer
    // ring with nothing to mark them as holes.
    if (const OGRLinearRing* ring = polygon.getExteriorRing())
        g.Parts.append(pointsOf(*ring));
    for (int i = 0; i < polygon.getNumInteriorRings(); ++i)
        g.Parts.append(pointsOf(*polygon.getInteriorRing(i)));
}

// Parameters of the LABEL tool of an OGR style string: t, a, s, p (raw, quotes removed).
struct LabelParams {
    // Tells a label with an empty caption from a style without a label.
    bool found = false;
    QString text;
    double angle = 0.0;
    double height = 0.0;
    int anchor = 0;
};

// Start and end (exclusive) of the parentheses content of tool `name` in `s`, outside quotes.
bool findTool(const QString& s, const QString& name, qsizetype& begin, qsizetype& end)
{
    bool inQuote = false;
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        if (inQuote) {
            // Steps over the escaped character, so that \" does not end the quoted text.
            if (c == u'\\')
                ++i;
            else if (c == u'"')
                inQuote = false;
            continue;
        }
        if (c == u'"') {
            inQuote = true;
            continue;
        }
        // The name must open the string or follow a semicolon or space, so a longer tool name that
        // merely ends in it does not match.
        if ((i == 0 || s[i - 1] == u';' || s[i - 1].isSpace()) &&
            s.mid(i, name.size() + 1).compare(name + u'(', Qt::CaseInsensitive) == 0) {
            // For LABEL(t:"a") found at 0, begin is 6 and end is 11, the index of the closing
            // parenthesis.
            begin = i + name.size() + 1;
            bool q = false;
            for (qsizetype j = begin; j < s.size(); ++j) {
                const QChar d = s[j];
                if (q) {
                    if (d == u'\\')
                        ++j;
                    else if (d == u'"')
                        q = false;
                } else if (d == u'"') {
                    // Quotes are tracked here too, because a caption may itself contain a closing
                    // parenthesis.
                    q = true;
                } else if (d == u')') {
                    end = j;
                    return true;
                }
            }
            // Without a closing parenthesis, the rest of the string counts as the content.
            end = s.size();
            return true;
        }
    }
    return false;
}

// Splits "a:1,t:\"x,y\",s:2g" into its parameters, keeping quotes.
QStringList splitParams(const QString& body)
{
    QStringList out;
    QString cur;
    bool q = false;
    for (qsizetype i = 0; i < body.size(); ++i) {
        const QChar c = body[i];
        if (q) {
            cur += c;
            // The backslash is copied along with the character after it: an escaped quote does not
            // end the text, and unquote can still resolve the pair.
            if (c == u'\\' && i + 1 < body.size())
                cur += body[++i];
            else if (c == u'"')
                q = false;
        } else if (c == u'"') {
            q = true;
            cur += c;
        } else if (c == u',') {
            out << cur;
            cur.clear();
        } else {
            cur += c;
        }
    }
    // An empty piece at the end is dropped, but one between commas is kept: "a:1,,s:2g" gives
    // three pieces, and parseLabel skips the middle one for want of a colon.
    if (!cur.isEmpty())
        out << cur;
    return out;
}

QString unquote(const QString& v)
{
    QString s = v.trimmed();
    // The length test keeps a lone quote from being taken as both the opening and the closing one.
    if (s.size() >= 2 && s.front() == u'"' && s.back() == u'"')
        s = s.mid(1, s.size() - 2);
    QString out;
    out.reserve(s.size());
    for (qsizetype i = 0; i < s.size(); ++i) {
        // An escaped n becomes a line break and any other escaped character stands for itself, so
        // a\"b gives a"b. A backslash at the very end is kept.
        if (s[i] == u'\\' && i + 1 < s.size()) {
            const QChar n = s[++i];
            out += n == u'n' ? QChar(u'\n') : n;
        } else {
            out += s[i];
        }
    }
    return out;
}

LabelParams parseLabel(const char* styleString)
{
    LabelParams p;
    // A cheap test on the raw text that spares the conversion to QString for styles without a
    // label. It is case-sensitive, unlike findTool.
    if (styleString == nullptr || std::strstr(styleString, "LABEL(") == nullptr)
        return p;
    const QString s = QString::fromUtf8(styleString);
    qsizetype b = 0, e = 0;
    if (!findTool(s, QStringLiteral("LABEL"), b, e))
        return p;
    p.found = true;
    for (const QString& param : splitParams(s.mid(b, e - b))) {
        // Only the first colon separates, so t:"10:30" keeps its whole caption. A piece with no
        // colon, or with nothing before it, is skipped.
        const qsizetype colon = param.indexOf(u':');
        if (colon <= 0)
            continue;
        const QString key = param.left(colon).trimmed().toLower();
        QString value = param.mid(colon + 1).trimmed();
        if (key == u"t") {
            p.text = unquote(value);
        } else if (key == u"a") {
            p.angle = value.toDouble();
        } else if (key == u"s") {
            // Heights come in ground units from MapInfo tables; other units have no map size.
            if (value.endsWith(u'g'))
                p.height = value.chopped(1).toDouble();
            else if (!value.isEmpty() && value.back().isDigit())
                p.height = value.toDouble();
        } else if (key == u"p") {
            p.anchor = value.toInt();
        }
    }
    return p;
}

bool needsClosing(const GeometryData& g)
{
    // Reads through const references only, so asking the question never detaches a shared list.
    if (g.Type == FeatureType::Region)
        for (const PointList& part : g.Parts)
            if (isOpenPart(part))
                return true;
    for (const GeometryData& m : g.Members)
        if (needsClosing(m))
            return true;
    return false;
}

} // namespace

bool MapInfoGeometry::PositionSurvivesTable(int position)
{
    // What a table gives back is what the LABEL anchor written for the position reads as.
    static const auto survives = [] {
        // Filled once, on the first call, by writing each position to a style string and reading
        // it back.
        std::array<bool, 9> out{};
        for (int p = 0; p < 9; ++p) {
            GeometryData g;
            g.Type = FeatureType::Text;
            g.TextPosition = p;
            GeometryData back;
            back.Type = FeatureType::Text;
            // A value outside 0 to 8, so a read that leaves the position unset cannot pass for a
            // match.
            back.TextPosition = -1;
            out[size_t(p)] =
                Style::TextFromOgrStyleString(Style().ToOgrStyleString(g), back) && back.TextPosition == p;
        }
        return out;
    }();
    return position >= 0 && position < 9 && survives[size_t(position)];
}

GeometryData MapInfoGeometry::FromOgr(const OGRGeometry* geometry, const char* styleString)
{
    GeometryData g;
    if (geometry == nullptr)
        return g;
    // Flattening removes the Z and M variants of a type, so a 3D point takes the same case as a
    // flat one.
    switch (wkbFlatten(geometry->getGeometryType())) {
    case wkbPoint: {
        const auto* p = geometry->toPoint();
        g.Anchor = Point(p->getX(), p->getY());
        if (styleString != nullptr && std::strstr(styleString, "LABEL(") != nullptr) {
            g.Type = FeatureType::Text;
            // The caption parsed below is assigned after this call and therefore has the last
            // word.
            Style::TextFromOgrStyleString(QString::fromUtf8(styleString), g);
            // GDAL writes line breaks of a caption as "\n".
            const LabelParams label = parseLabel(styleString);
            if (label.found)
                g.Caption = label.text;
        } else {
            g.Type = FeatureType::Symbol;
        }
        break;
    }
    case wkbLineString:
    case wkbLinearRing:
        g.Type = FeatureType::Polyline;
        g.Parts.append(pointsOf(*geometry->toLineString()));
        break;
    case wkbMultiLineString: {
        g.Type = FeatureType::Polyline;
        const auto* m = geometry->toMultiLineString();
        g.Parts.reserve(m->getNumGeometries());
        for (const OGRLineString* ls : *m)
            g.Parts.append(pointsOf(*ls));
        break;
    }
    case wkbPolygon:
        g.Type = FeatureType::Region;
        addPolygon(*geometry->toPolygon(), g);
        break;
    case wkbMultiPolygon: {
        g.Type = FeatureType::Region;
        const auto* m = geometry->toMultiPolygon();
        // Two polygons with one hole each give four parts: outer, hole, outer, hole.
        for (const OGRPolygon* poly : *m)
            addPolygon(*poly, g);
        break;
    }
    case wkbMultiPoint: {
        g.Type = FeatureType::MultiPoint;
        const auto* m = geometry->toMultiPoint();
        PointList pts;
        pts.reserve(m->getNumGeometries());
        for (const OGRPoint* p : *m)
            pts.append(Point(p->getX(), p->getY()));
        // All points share one part. An empty multipoint still gets that part, with no points in
        // it.
        g.Parts.append(pts);
        break;
    }
    case wkbGeometryCollection: {
        g.Type = FeatureType::Collection;
        // MapInfo collections hold at most one region, one polyline and one multipoint; GDAL
        // hands each over as a member (single or multi), which are merged here by kind.
        GeometryData region, line, points;
        region.Type = FeatureType::Region;
        line.Type = FeatureType::Polyline;
        points.Type = FeatureType::MultiPoint;
        PointList pts;
        for (const OGRGeometry* member : *geometry->toGeometryCollection()) {
            // Without a style string a point member comes back as a Symbol, never as a Text, and
            // its anchor joins the multipoint's points below.
            GeometryData m = FromOgr(member, nullptr);
            switch (m.Type) {
            case FeatureType::Region:
                region.Parts += m.Parts;
                break;
            case FeatureType::Polyline:
                line.Parts += m.Parts;
                break;
            case FeatureType::MultiPoint:
                for (const PointList& p : m.Parts)
                    pts += p;
                break;
            case FeatureType::Symbol:
                pts.append(m.Anchor);
                break;
            default:
                break;
            }
        }
        // Wrapped as a part only when there are points, so that the test of points.Parts below can
        // leave out an empty multipoint.
        if (!pts.isEmpty())
            points.Parts.append(pts);
        if (!region.Parts.isEmpty())
            g.Members.append(region);
        if (!line.Parts.isEmpty())
            g.Members.append(line);
        if (!points.Parts.isEmpty())
            g.Members.append(points);
        break;
    }
    default: {
        // Curves and other kinds: their linear form where GDAL can give one.
        g.Type = FeatureType::Unknown;
        // getLinearGeometry returns a new object that the caller owns.
        std::unique_ptr<OGRGeometry> linear(geometry->getLinearGeometry());
        // A geometry with no simpler form comes back with its own type, and converting it again
        // would recurse without end. A curve polygon, for example, becomes a polygon and passes.
        if (linear && wkbFlatten(linear->getGeometryType()) != wkbFlatten(geometry->getGeometryType())) {
            GeometryData l = FromOgr(linear.get(), nullptr);
            if (l.Type != FeatureType::Unknown)
                return l;
        }
        break;
    }
    }
    CloseRegionParts(g);
    return g;
}

void MapInfoGeometry::CloseRegionParts(GeometryData& g)
{
    // Only what changes is touched: the parts stay shared with the caller's copy otherwise.
    if (g.Type == FeatureType::Region)
        for (qsizetype i = 0; i < g.Parts.size(); ++i)
            if (isOpenPart(g.Parts.at(i)))
                closePart(g.Parts[i]);
    // The member is checked through at() first, because the non-const operator[] detaches a shared
    // list even if nothing is then changed.
    for (qsizetype i = 0; i < g.Members.size(); ++i)
        if (needsClosing(g.Members.at(i)))
            CloseRegionParts(g.Members[i]);
}

namespace {

// OGR's raw points and ours have the same layout: the corners are copied in one go.
static_assert(sizeof(Point) == sizeof(OGRRawPoint));

OGRLinearRing* ringOf(const PointList& part)
{
    auto* ring = new OGRLinearRing;
    // setPoints copies the points, so the ring does not depend on part afterwards. The cast relies
    // on Point holding X and then Y, as OGRRawPoint does.
    ring->setPoints(static_cast<int>(part.size()), reinterpret_cast<const OGRRawPoint*>(part.constData()));
    return ring;
}

// Returns a raw pointer that the caller must hand to an owner, as ToOgr does with a unique_ptr or
// addGeometryDirectly.
OGRLineString* lineOf(const PointList& part)
{
    auto* line = new OGRLineString;
    line->setPoints(static_cast<int>(part.size()), reinterpret_cast<const OGRRawPoint*>(part.constData()));
    return line;
}

} // namespace

std::unique_ptr<OGRGeometry> MapInfoGeometry::ToOgr(const GeometryData& g)
{
    switch (g.Type) {
    case FeatureType::Region: {
        // Pointers spare copying the lists; they stay valid because g is not changed during the
        // call.
        QList<const PointList*> parts;
        for (const PointList& p : g.Parts)
            if (!p.isEmpty())
                parts.append(&p);
        if (parts.isEmpty())
            throw MapEngineError(QStringLiteral("Область без точек нельзя записать в таблицу"));
        if (parts.size() == 1) {
            auto poly = std::make_unique<OGRPolygon>();
            poly->addRingDirectly(ringOf(*parts.first()));
            return poly;
        }
        auto multi = std::make_unique<OGRMultiPolygon>();
        // One polygon per part, since a second ring added to the same polygon would be its hole.
        // An outer ring with one hole thus becomes two polygons, which FromOgr reads back as the
        // same two parts in the same order.
        for (const PointList* p : parts) {
            auto* poly = new OGRPolygon;
            poly->addRingDirectly(ringOf(*p));
            multi->addGeometryDirectly(poly);
        }
        return multi;
    }
    case FeatureType::Polyline: {
        QList<const PointList*> parts;
        for (const PointList& p : g.Parts)
            if (!p.isEmpty())
                parts.append(&p);
        if (parts.isEmpty())
            throw MapEngineError(QStringLiteral("Линию без точек нельзя записать в таблицу"));
        // Only sections with points are counted: one filled and one empty section give a plain
        // line string.
        if (parts.size() == 1)
            return std::unique_ptr<OGRGeometry>(lineOf(*parts.first()));
        auto multi = std::make_unique<OGRMultiLineString>();
        for (const PointList* p : parts)
            multi->addGeometryDirectly(lineOf(*p));
        return multi;
    }
    case FeatureType::Symbol:
    case FeatureType::Text:
        // Both kinds give the same point; what makes it a text is the style string, which is set
        // separately.
        return std::make_unique<OGRPoint>(g.Anchor.X, g.Anchor.Y);
    case FeatureType::MultiPoint: {
        // Unlike a region or polyline, a multipoint without points does not throw but gives an
        // empty geometry.
        auto multi = std::make_unique<OGRMultiPoint>();
        for (const PointList& p : g.Parts)
            for (const Point& pt : p)
                multi->addGeometryDirectly(new OGRPoint(pt.X, pt.Y));
        return multi;
    }
    case FeatureType::Collection: {
        auto coll = std::make_unique<OGRGeometryCollection>();
        for (const GeometryData& m : g.Members)
            if (!m.IsEmpty())
                coll->addGeometryDirectly(ToOgr(m).release());
        return coll;
    }
    default:
        // Callers must test for nullptr, since Mixed and Unknown objects also end here.
        return nullptr;
    }
}

} // namespace engine
