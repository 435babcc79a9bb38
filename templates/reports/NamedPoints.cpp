#include "templates/reports/NamedPoints.h"

#include "core/base/Strings.h"

#include <utility>

namespace {

void takeNumber(const QString& Text, double& Value)
{
    const QString t = Text.trimmed();
    if (IsFloatText(t))
        Value = FloatFromText(t);
}

} // namespace

TNamedPointIndex::TNamedPointIndex(TDinArrayOfNamedPoints Points) : Points_(std::move(Points))
{
    First_.reserve(Points_.size());
    for (int i = 0; i < Points_.size(); ++i)
        if (!First_.contains(Points_.at(i).Node))
            First_.insert(Points_.at(i).Node, i);
}

const TNamedPoint* TNamedPointIndex::Find(const QString& Key) const
{
    const auto it = First_.constFind(Key);
    return it == First_.constEnd() ? nullptr : &Points_.at(it.value());
}

QString NamedPointKey(int PartNo, int VertexNo)
{
    return QString::number(PartNo) + QLatin1Char('_') + QString::number(VertexNo);
}

bool FindNamedPoint(const TNamedPointIndex& Points, int PartNo, int VertexNo, double& X, double& Y,
                    QString& Name, bool TakeName)
{
    if (TakeName && Points.Count() > 0)
        Name.clear();
    const TNamedPoint* point = Points.Find(NamedPointKey(PartNo, VertexNo));
    if (!point)
        return false;
    if (TakeName)
        Name = point->Name;
    takeNumber(point->X, X);
    takeNumber(point->Y, Y);
    return true;
}
