#include "cadastre/GeometryCompare.h"

#include "core/geometry/CoordRounding.h"
#include "core/geometry/MathOp.h"
#include "engine/Feature.h"

#include <QStringList>

namespace {

bool IsUsableRegion(const engine::Feature* Feature)
{
    return Feature && Feature->TypeCode() == 0 && Feature->Parts().Count() > 0 &&
           Feature->Parts().Item(1).Count() > 0;
}

QString VertexKey(const engine::Point& P)
{
    return QString::number(TruncCoord(P.X), 'f', 4) + QLatin1Char(';') +
           QString::number(TruncCoord(P.Y), 'f', 4);
}

// The vertex keys of a ring without its closing copy of the first vertex: the engine keeps
// stored rings closed, and a closing copy is no vertex of the outline.
QStringList RingKeys(const engine::Points& Ring)
{
    QStringList keys;
    for (int i = 1; i <= Ring.Count(); ++i)
        keys.append(VertexKey(Ring.Item(i)));
    if (keys.size() > 1 && keys.last() == keys.first())
        keys.removeLast();
    return keys;
}

// The same ring in the same direction, started anywhere (the first occurrence of A's start in B).
bool SameRing(const engine::Points& RingA, const engine::Points& RingB)
{
    const QStringList a = RingKeys(RingA);
    const QStringList b = RingKeys(RingB);
    const int n = static_cast<int>(a.size());
    if (n != b.size())
        return false;
    if (n == 0)
        return true;
    const int start = static_cast<int>(b.indexOf(a.first()));
    if (start < 0)
        return false;
    int i = 1;
    int j = start + 1;
    for (int step = 0; step < n; ++step) {
        i = RingNextIndex1(i, n);
        j = RingNextIndex1(j, n);
        if (a.at(i - 1) != b.at(j - 1))
            return false;
    }
    return true;
}

} // namespace

bool CompareRegionGeometry(const engine::Feature* FeatureA, const engine::Feature* FeatureB, QString& Message)
{
    try {
        if (!IsUsableRegion(FeatureA)) {
            Message = QStringLiteral("ошибка в первом объекте");
            return false;
        }
        if (!IsUsableRegion(FeatureB)) {
            Message = QStringLiteral("ошибка во втором объекте");
            return false;
        }
        const engine::Parts& a = FeatureA->Parts();
        const engine::Parts& b = FeatureB->Parts();
        // Every part counts: two plots that share only their outer ring are not the same object.
        bool same = a.Count() == b.Count();
        for (int p = 1; same && p <= a.Count(); ++p)
            same = SameRing(a.Item(p), b.Item(p));
        Message = same ? QStringLiteral("геометрия совпадает") : QStringLiteral("геометрия не совпадает");
        return same;
    } catch (...) {
        Message = QStringLiteral("ошибка определения геометрии");
        return false;
    }
}
