/*
 * Turns the node text of each numbered point into a 64-bit key once, when the index is built, so
 * that a vertex is later found by one hash lookup on its part and vertex numbers. FindNamedPoint
 * works on that index and writes a coordinate only when the point's text is a number, so what the
 * caller put into X and Y beforehand stays as the fallback.
 */
#include "templates/reports/NamedPoints.h"

#include "core/base/Strings.h"

#include <utility>

namespace {

// Part in the upper 32 bits, vertex in the lower, so no two pairs share a key: part 2, vertex 5
// gives 2 * 4294967296 + 5 = 8589934597.
quint64 keyOf(quint32 PartNo, quint32 VertexNo)
{
    return (quint64(PartNo) << 32) | VertexNo;
}

// A decimal number as NamedPointKey writes one: digits only, no leading zero, at most 9 digits.
bool canonicalNumber(QStringView Text, quint32& Value)
{
    // Nine digits reach 999999999 at most, so Value cannot overflow 32 bits below; a lone "0"
    // passes.
    if (Text.isEmpty() || Text.size() > 9 || (Text.size() > 1 && Text.front() == QLatin1Char('0')))
        return false;
    Value = 0;
    for (QChar c : Text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
        Value = Value * 10 + quint32(c.unicode() - '0');
    }
    return true;
}

// The part and vertex numbers of a node written as a key; false for any other text.
bool parseNode(const QString& Node, quint64& Key)
{
    const qsizetype bar = Node.indexOf(QLatin1Char('_'));
    quint32 part = 0, vertex = 0;
    // Only the first "_" parts the text: in "1_2_3" the rest "2_3" fails as a number.
    if (bar < 0 || !canonicalNumber(QStringView(Node).left(bar), part) ||
        !canonicalNumber(QStringView(Node).mid(bar + 1), vertex))
        return false;
    Key = keyOf(part, vertex);
    return true;
}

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
    for (int i = 0; i < Points_.size(); ++i) {
        quint64 key = 0;
        // The test keeps the first row of a key, since insert would replace its index.
        if (parseNode(Points_.at(i).Node, key) && !First_.contains(key))
            First_.insert(key, i);
    }
}

const TNamedPoint* TNamedPointIndex::Find(int PartNo, int VertexNo) const
{
    if (PartNo < 0 || VertexNo < 0)
        return nullptr;
    const auto it = First_.constFind(keyOf(quint32(PartNo), quint32(VertexNo)));
    // The pointer leads into Points_, so it must not outlive the index.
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
    const TNamedPoint* point = Points.Find(PartNo, VertexNo);
    if (!point)
        return false;
    if (TakeName)
        Name = point->Name;
    takeNumber(point->X, X);
    takeNumber(point->Y, Y);
    return true;
}
