/*
 * Keeps a feature's parts as a list of Points, checking 1-based numbers before turning them into
 * list indexes, and folds the parts into one extent, a point total or plain point lists.
 */
#include "engine/Parts.h"

#include "engine/MapEngineError.h"

namespace engine {

Parts::Parts(const QList<PointList>& parts)
{
    parts_.reserve(parts.size());
    for (const PointList& p : parts)
        parts_.append(Points(p));
}

void Parts::check(int index) const
{
    if (index < 1 || index > Count())
        throw MapEngineError(QStringLiteral("Номер части %1 вне диапазона 1..%2").arg(index).arg(Count()));
}

Points& Parts::Item(int index)
{
    // The check comes first because the list below is indexed from 0 and has no range error of its
    // own.
    check(index);
    return parts_[index - 1];
}

const Points& Parts::Item(int index) const
{
    check(index);
    return parts_.at(index - 1);
}

void Parts::Add(const Points& points)
{
    parts_.append(points);
}

void Parts::Remove(int index)
{
    check(index);
    parts_.removeAt(index - 1);
}

Rectangle Parts::Bounds() const
{
    bool any = false;
    Rectangle r;
    for (const Points& p : parts_) {
        // Points::Bounds throws on an empty list, so one empty part must not spoil the extent of
        // the others.
        if (p.Count() == 0)
            continue;
        r = any ? r.United(p.Bounds()) : p.Bounds();
        any = true;
    }
    if (!any)
        throw MapEngineError(QStringLiteral("У объекта нет точек"));
    return r;
}

int Parts::PointCount() const
{
    int n = 0;
    for (const Points& p : parts_)
        n += p.Count();
    return n;
}

QList<PointList> Parts::ToList() const
{
    QList<PointList> out;
    out.reserve(parts_.size());
    for (const Points& p : parts_)
        out.append(p.List());
    return out;
}

} // namespace engine
