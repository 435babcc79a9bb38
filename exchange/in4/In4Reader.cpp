#include "exchange/in4/In4Reader.h"

#include "engine/support/Cp1251.h"
#include "exchange/import/ExchangeNumbers.h"

#include <cmath>
#include <cstring>
#include <string_view>
#include <tuple>

namespace {

const QString PointKey = QStringLiteral("N");
const QString PlotKey = QStringLiteral("SR");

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

// Text made the decoded bytes, in its own buffer while no one else holds that: line after line
// without a new allocation.
void decodeInto(QString& Text, const char* Data, qsizetype Size)
{
    Text.resize(Size);
    auto* out = reinterpret_cast<char16_t*>(Text.data());
    for (qsizetype i = 0; i < Size; ++i) {
        const auto b = static_cast<unsigned char>(Data[i]);
        out[i] = b < 0x80 ? char16_t(b) : engine::Cp1251ToChar(b).unicode();
    }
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
    return ReadCLocaleNumber(Text.trimmed(), Value) && std::isfinite(Value);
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
    const QStringView text(Text);
    const qsizetype size = text.size();
    for (qsizetype begin = 0; begin <= size;) {
        qsizetype end = begin;
        while (end < size && text[end] != u',')
            ++end;
        // Only the parts keyed "X" and "Y" count: a key is what stands before the part's first
        // "=" (a part holds no comma to drop), and a part without "=" has no value.
        const QStringView part = text.sliced(begin, end - begin);
        if (part.size() >= 2 && part[1] == u'=' && (part[0] == u'X' || part[0] == u'Y')) {
            const QStringView value = rawValueOf(part, 1);
            if (!value.isEmpty())
                (part[0] == u'X' ? x : y) = value;
        }
        begin = end + 1;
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

bool TIn4Reader::nextLine(const char*& Begin, qsizetype& Size)
{
    const qsizetype size = Bytes_.size();
    if (Pos_ >= size)
        return false;
    const char* data = Bytes_.constData();
    const char* begin = data + Pos_;
    const char* end = data + size;
    const auto* lf = static_cast<const char*>(std::memchr(begin, '\n', size_t(end - begin)));
    const char* stop = lf ? lf : end;
    const auto* cr = static_cast<const char*>(std::memchr(begin, '\r', size_t(stop - begin)));
    if (cr)
        stop = cr;
    Begin = begin;
    Size = stop - begin;
    ++Number_;
    Pos_ = stop - data;
    if (Pos_ < size && data[Pos_++] == '\r' && Pos_ < size && data[Pos_] == '\n')
        ++Pos_;
    return true;
}

bool TIn4Reader::classify(QString& Text, TIn4Line& Line) const
{
    const qsizetype eq = Text.indexOf(QLatin1Char('='));
    const QStringView key = keyOf(Text, eq);
    if (key.isEmpty())
        return false;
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
    Line.Text.swap(Text);
    return true;
}

bool TIn4Reader::Next(TIn4Line& Line)
{
    if (HasPending_) {
        HasPending_ = false;
        if (classify(Pending_, Line))
            return true;
    }
    const char* begin = nullptr;
    qsizetype size = 0;
    while (nextLine(begin, size)) {
        if (Trim_) {
            // A byte up to the blank is that character in the code page and every other byte
            // something above it: the bytes trim as the text would.
            while (size > 0 && static_cast<unsigned char>(*begin) <= ' ') {
                ++begin;
                --size;
            }
            while (size > 0 && static_cast<unsigned char>(begin[size - 1]) <= ' ')
                --size;
        }
        if (size == 0)
            continue;
        decodeInto(Text_, begin, size);
        if (*begin == '#') {
            Line.Kind = TIn4LineKind::Comment;
            Line.Block = TIn4Block::None;
            Line.Key.clear();
            Line.Value.clear();
            Line.Text.swap(Text_);
            Line.Number = Number_;
            return true;
        }
        const std::string_view bytes(begin, size_t(size));
        if (bytes.find("SR,") != std::string_view::npos && bytes.find("SC=") != std::string_view::npos) {
            Line.Kind = TIn4LineKind::BlockStart;
            Line.Block = TIn4Block::Plot;
            Line.Key = PlotKey;
            Line.Value.clear();
            Line.Text.swap(Text_);
            Line.Number = Number_;
            Pending_ = trimBlanks(Line.Text.section(QLatin1Char(','), 1, 1));
            HasPending_ = true;
            return true;
        }
        if (classify(Text_, Line))
            return true;
    }
    return false;
}
