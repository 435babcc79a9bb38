#include "exchange/in4/In4Reader.h"

#include "engine/support/Cp1251.h"

#include <QLocale>
#include <cmath>
#include <tuple>

namespace {

const QString PointKey = QStringLiteral("N");

TIn4Block blockOfKey(QStringView Key)
{
    if (Key == QLatin1String("BL"))
        return TIn4Block::Quarter;
    if (Key == QLatin1String("SR"))
        return TIn4Block::Plot;
    if (Key == QLatin1String("CL"))
        return TIn4Block::LandUse;
    if (Key == QLatin1String("NB"))
        return TIn4Block::Adjoiner;
    return TIn4Block::None;
}

// The key of an item: the text before the first "=", less one trailing comma.
QStringView keyOf(QStringView Text, qsizetype Equals)
{
    QStringView key = Equals < 0 ? Text : Text.first(Equals);
    if (key.endsWith(QLatin1Char(',')))
        key.chop(1);
    return key;
}

// The value of an item before its quotes are unescaped: the text between the first and the second
// "=", less one leading quote, then one trailing comma, then one trailing quote.
QStringView rawValueOf(QStringView Text, qsizetype Equals)
{
    if (Equals < 0)
        return {};
    QStringView value = Text.sliced(Equals + 1);
    const qsizetype second = value.indexOf(QLatin1Char('='));
    if (second >= 0)
        value.truncate(second);
    if (value.startsWith(QLatin1Char('"')))
        value = value.sliced(1);
    if (value.endsWith(QLatin1Char(',')))
        value.chop(1);
    if (value.endsWith(QLatin1Char('"')))
        value.chop(1);
    return value;
}

QString unescapedValue(QStringView Raw)
{
    QString value = Raw.toString();
    if (value.contains(QLatin1Char('\\')))
        value.replace(QStringLiteral("\\\""), QStringLiteral("\""));
    return value;
}

// Blanks and control characters off both ends, as the program has always trimmed lines.
QString trimBlanks(const QString& Text)
{
    qsizetype b = 0, e = Text.size();
    while (b < e && Text.at(b).unicode() <= ' ')
        ++b;
    while (e > b && Text.at(e - 1).unicode() <= ' ')
        --e;
    return b == 0 && e == Text.size() ? Text : Text.mid(b, e - b);
}

bool parseNumber(QStringView Text, double& Value)
{
    bool ok = false;
    Value = QLocale::c().toDouble(Text.trimmed(), &ok);
    return ok && std::isfinite(Value);
}

} // namespace

void In4KeyValue(const QString& Text, QString& Key, QString& Value)
{
    const qsizetype eq = Text.indexOf(QLatin1Char('='));
    Key = keyOf(Text, eq).toString();
    Value = unescapedValue(rawValueOf(Text, eq));
}

TIn4Block In4BlockOfKey(const QString& Key)
{
    return blockOfKey(Key);
}

bool In4PointOfLine(const QString& Text, engine::Point& Point, QString& Reason)
{
    QStringView x = u"0", y = u"0";
    for (QStringView part : QStringView(Text).tokenize(QLatin1Char(','))) {
        const qsizetype eq = part.indexOf(QLatin1Char('='));
        const QStringView key = keyOf(part, eq);
        const bool isX = key == QLatin1String("X");
        if (!isX && key != QLatin1String("Y"))
            continue;
        const QStringView value = rawValueOf(part, eq);
        if (!value.isEmpty())
            (isX ? x : y) = value;
    }
    double fileX = 0, fileY = 0;
    for (const auto& [name, text, number] : {std::tuple{"X", x, &fileX}, std::tuple{"Y", y, &fileY}})
        if (!parseNumber(text, *number)) {
            Reason = QStringLiteral("Значение %1=\"%2\" не является числом.")
                         .arg(QLatin1String(name), unescapedValue(text));
            return false;
        }
    Point = engine::Point(fileY, fileX);
    return true;
}

TIn4Reader::TIn4Reader(QByteArray Bytes, bool Trim) : Bytes_(std::move(Bytes)), Trim_(Trim)
{
}

bool TIn4Reader::nextText(QString& Text)
{
    const qsizetype size = Bytes_.size();
    if (Pos_ >= size)
        return false;
    const char* data = Bytes_.constData();
    qsizetype end = Pos_;
    while (end < size && data[end] != '\r' && data[end] != '\n')
        ++end;
    Text = engine::Cp1251Decode(data + Pos_, end - Pos_);
    ++Number_;
    Pos_ = end;
    if (Pos_ < size && data[Pos_++] == '\r' && Pos_ < size && data[Pos_] == '\n')
        ++Pos_;
    return true;
}

bool TIn4Reader::classify(const QString& Text, TIn4Line& Line) const
{
    const qsizetype eq = Text.indexOf(QLatin1Char('='));
    const QStringView key = keyOf(Text, eq);
    if (key.isEmpty())
        return false;
    Line.Text = Text;
    Line.Number = Number_;
    Line.Block = blockOfKey(key);
    Line.Value.clear();
    if (Line.Block != TIn4Block::None) {
        Line.Kind = TIn4LineKind::BlockStart;
        Line.Key = key.toString();
    } else if (key == QLatin1String("N")) {
        Line.Kind = TIn4LineKind::Point;
        Line.Key = PointKey;
    } else {
        Line.Kind = TIn4LineKind::Item;
        Line.Key = key.toString();
        Line.Value = unescapedValue(rawValueOf(Text, eq));
    }
    return true;
}

bool TIn4Reader::Next(TIn4Line& Line)
{
    if (HasPending_) {
        HasPending_ = false;
        if (classify(Pending_, Line))
            return true;
    }
    QString text;
    while (nextText(text)) {
        if (Trim_)
            text = trimBlanks(text);
        if (text.isEmpty())
            continue;
        if (text.startsWith(QLatin1Char('#'))) {
            Line = TIn4Line();
            Line.Text = text;
            Line.Number = Number_;
            return true;
        }
        if (text.contains(QLatin1String("SR,")) && text.contains(QLatin1String("SC="))) {
            Line = TIn4Line();
            Line.Kind = TIn4LineKind::BlockStart;
            Line.Block = TIn4Block::Plot;
            Line.Key = QStringLiteral("SR");
            Line.Text = text;
            Line.Number = Number_;
            Pending_ = trimBlanks(text.section(QLatin1Char(','), 1, 1));
            HasPending_ = true;
            return true;
        }
        if (classify(text, Line))
            return true;
    }
    return false;
}
