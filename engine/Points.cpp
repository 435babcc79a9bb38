/*
 * Edits a point list by 1-based numbers and computes its extent, throwing on a number out of range
 * before anything is changed.
 */
#include "engine/Points.h"

#include "engine/MapEngineError.h"

namespace engine {

void Points::check(int index) const
{
    if (index < 1 || index > Count())
        throw MapEngineError(QStringLiteral("Номер точки %1 вне диапазона 1..%2").arg(index).arg(Count()));
}

Point Points::Item(int index) const
{
    check(index);
    return points_.at(index - 1);
}

void Points::Set(int index, const Point& p)
{
    check(index);
    points_[index - 1] = p;
}

void Points::Add(const Point& p, int position)
{
    // Zero is the default and means append, so it is handled before the range test that would
    // refuse it.
    if (position == 0) {
        points_.append(p);
        return;
    }
    // Count() + 1 is allowed: with 3 points, position 4 inserts at index 3, the end.
    if (position < 1 || position > Count() + 1)
        throw MapEngineError(
            QStringLiteral("Позиция точки %1 вне диапазона 1..%2").arg(position).arg(Count() + 1));
    points_.insert(position - 1, p);
}

void Points::InsertAfter(int after, const Point& p)
{
    if (after < 0 || after > Count())
        throw MapEngineError(QStringLiteral("Номер точки %1 вне диапазона 0..%2").arg(after).arg(Count()));
    // The 1-based number of the preceding point is also the 0-based index of the new one: after =
    // 2 makes it point 3.
    points_.insert(after, p);
}

void Points::Remove(int index)
{
    check(index);
    points_.removeAt(index - 1);
}

Rectangle Points::Bounds() const
{
    if (points_.isEmpty())
        throw MapEngineError(QStringLiteral("Список точек пуст"));
    Rectangle r(points_.front().X, points_.front().Y, points_.front().X, points_.front().Y);
    for (const Point& p : points_) {
        r.XMin = std::min(r.XMin, p.X);
        r.XMax = std::max(r.XMax, p.X);
        r.YMin = std::min(r.YMin, p.Y);
        r.YMax = std::max(r.YMax, p.Y);
    }
    return r;
}

} // namespace engine
