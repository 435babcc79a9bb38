/*
 * Turns points, angle texts and page addresses into the values the public-map window works with.
 * LatLonToWebMercator gives the centre for a new page address; SplitMapAddress cuts an address
 * into the parts that HasFullZoom, FullZoomAddress and AddressCentre then handle by field
 * position, not by field name. The functions keep no state between calls.
 */
#include "snapshot/PublicMapRoutines.h"

#include "core/settings/StyleText.h"

#include <QStringList>

#include <cmath>

namespace {

constexpr double Radius = 6378137;

// The Index-th (from 1) Sep field of S, "" when absent.
QString field(const QString& S, QChar Sep, int Index)
{
    return S.split(Sep).value(Index - 1);
}

} // namespace

bool LatLonToWebMercator(double& X, double& Y, double Lat, double Lon)
{
    // Lon 180 gives x of about 20037508.34. Lat -100 asks for the logarithm of tan(-5 degrees), a
    // negative number, so y is NaN and the point is refused.
    const double x = Radius * Lon * M_PI / 180;
    const double y = Radius * std::log(std::tan(Lat * M_PI / 360 + M_PI / 4));
    if (!std::isfinite(x) || !std::isfinite(y)) {
        X = Y = 0;
        return false;
    }
    X = x;
    Y = y;
    return true;
}

QString ParseDmsText(const QString& Text)
{
    const qsizetype d = Text.indexOf(QLatin1Char('d'));
    const QString degrees = d < 0 ? Text : Text.left(d);
    const QString rest1 = d < 0 ? QString() : Text.mid(d + 1);
    const qsizetype m = rest1.indexOf(QLatin1Char('\''));
    const QString minutes = m < 0 ? rest1 : rest1.left(m);
    const QString rest2 = m < 0 ? QString() : rest1.mid(m + 1);
    const qsizetype s = rest2.indexOf(QLatin1Char('"'));
    const QString seconds = s < 0 ? rest2 : rest2.left(s);
    const QString hemisphere = s < 0 ? QString() : rest2.mid(s + 1).trimmed();
    double dv = 0, mv = 0, sv = 0;
    if (!TryTextToFloat(degrees, dv) || !TryTextToFloat(minutes, mv) || !TryTextToFloat(seconds, sv))
        return QString();
    // For 30d31'22.5"E this is 22.5/3600 + 31/60 + 30, returned as "30.5229166666667".
    double value = sv / 3600 + mv / 60 + dv;
    if (!std::isfinite(value))
        return QString();
    if (hemisphere.startsWith(QLatin1Char('S')) || hemisphere.startsWith(QLatin1Char('W')))
        value = -value;
    return QString::number(value, 'f', 13);
}

QString ReplaceDelimitedField(const QString& S, const QString& Sep, int Index, const QString& NewValue)
{
    if (Index < 1 || Sep.isEmpty())
        return S;
    QStringList fields = S.split(Sep);
    // With Sep "&" and Index 4, "a&b" grows to four fields and comes back as "a&b&&" followed by
    // NewValue.
    while (fields.size() < Index)
        fields.append(QString());
    fields[Index - 1] = NewValue;
    return fields.join(Sep);
}

TMapAddress SplitMapAddress(const QString& Address)
{
    const qsizetype q = Address.indexOf(QLatin1Char('?'));
    if (q < 0)
        return {Address, QString()};
    return {Address.left(q), Address.mid(q + 1)};
}

bool HasFullZoom(const TMapAddress& Address)
{
    // The value is compared as text: "z=16" passes, while "z=16.0" or a query with one field does
    // not.
    return field(field(Address.Query, QLatin1Char('&'), 2), QLatin1Char('='), 2) == QLatin1String("16");
}

QString FullZoomAddress(const TMapAddress& Address)
{
    return Address.Prefix + QLatin1Char('?') +
           ReplaceDelimitedField(Address.Query, QStringLiteral("&"), 2, QStringLiteral("z=16"));
}

void AddressCentre(const TMapAddress& Address, QString& XM, QString& YM)
{
    const QString first = field(Address.Query, QLatin1Char('&'), 1);
    const qsizetype eq = first.indexOf(QLatin1Char('='));
    const QStringList xy = (eq < 0 ? first : first.mid(eq + 1)).split(QLatin1Char(','));
    // split returns at least one field even for an empty text, so xy[0] exists for an empty query
    // too.
    XM = xy[0];
    YM = xy.size() >= 2 ? xy[1] : QStringLiteral("0");
}
