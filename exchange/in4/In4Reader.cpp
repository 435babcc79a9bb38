#include "exchange/in4/In4Reader.h"

#include "engine/support/Cp1251.h"
#include "exchange/import/ExchangeNumbers.h"
#include "exchange/import/ShortFileValue.h"

#include <QIODevice>
#include <cmath>
#include <cstring>
#include <string_view>
#include <tuple>

namespace {

const QString PointKey = QStringLiteral("N");
// The keys of the blocks, by TIn4Block.
const QString BlockKeys[] = {QString(), QStringLiteral("BL"), QStringLiteral("SR"), QStringLiteral("CL"),
                             QStringLiteral("NB")};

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

TIn4Block blockOfKey(std::string_view Key)
{
    if (Key.size() != 2)
        return TIn4Block::None;
    if (Key == "BL")
        return TIn4Block::Quarter;
    if (Key == "SR")
        return TIn4Block::Plot;
    if (Key == "CL")
        return TIn4Block::LandUse;
    if (Key == "NB")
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
void decodeInto(QString& Text, std::string_view Bytes)
{
    const auto size = qsizetype(Bytes.size());
    Text.resize(size);
    auto* out = reinterpret_cast<char16_t*>(Text.data());
    for (qsizetype i = 0; i < size; ++i) {
        const auto b = static_cast<unsigned char>(Bytes[size_t(i)]);
        out[i] = b < 0x80 ? char16_t(b) : engine::Cp1251ToChar(b).unicode();
    }
}

// The bytes of a line hold the same delimiters (ASCII) at the same places as its text: every byte
// is one character, and no byte beyond ASCII decodes to an ASCII character.
std::string_view keyOf(std::string_view Text, size_t Equals)
{
    std::string_view key = Equals == std::string_view::npos ? Text : Text.substr(0, Equals);
    if (!key.empty() && key.back() == ',')
        key.remove_suffix(1);
    return key;
}

std::string_view rawValueOf(std::string_view Text, size_t Equals)
{
    if (Equals == std::string_view::npos)
        return {};
    std::string_view value = Text.substr(Equals + 1);
    const size_t second = value.find('=');
    if (second != std::string_view::npos)
        value = value.substr(0, second);
    if (!value.empty() && value.front() == '"')
        value.remove_prefix(1);
    if (!value.empty() && value.back() == ',')
        value.remove_suffix(1);
    if (!value.empty() && value.back() == '"')
        value.remove_suffix(1);
    return value;
}

void unescapedValueInto(QString& Value, std::string_view Raw)
{
    decodeInto(Value, Raw);
    if (Raw.find('\\') != std::string_view::npos)
        Value.replace(QStringLiteral("\\\""), QStringLiteral("\""));
}

// Blanks and control characters off both ends, as the program has always trimmed lines (a byte
// up to the blank is that character in the code page and every other byte something above it).
std::string_view trimBlanks(std::string_view Text)
{
    while (!Text.empty() && static_cast<unsigned char>(Text.front()) <= ' ')
        Text.remove_prefix(1);
    while (!Text.empty() && static_cast<unsigned char>(Text.back()) <= ' ')
        Text.remove_suffix(1);
    return Text;
}

bool parseNumber(QStringView Text, double& Value)
{
    return ReadCLocaleNumber(Text.trimmed(), Value) && std::isfinite(Value);
}

// The number of a value's bytes as parseNumber reads its text: ASCII trimmed of the characters
// QChar takes for spaces and read straight from the bytes, any other text decoded first.
bool parseNumber(std::string_view Text, double& Value)
{
    // A number written plainly is ASCII without blanks: trimmed and decoded it stays as it is.
    if (ReadPlainNumber(Text, Value))
        return true;
    for (const char c : Text)
        if (static_cast<unsigned char>(c) >= 0x80)
            return parseNumber(QStringView(engine::Cp1251Decode(Text.data(), qsizetype(Text.size()))), Value);
    const auto space = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    while (!Text.empty() && space(Text.front()))
        Text.remove_prefix(1);
    while (!Text.empty() && space(Text.back()))
        Text.remove_suffix(1);
    return ReadCLocaleNumber(Text, Value) && std::isfinite(Value);
}

// The reason a point's item fails, its value quoted short.
QString notANumber(const char* Name, const QString& Value)
{
    return QStringLiteral("Значение %1=\"%2\" не является числом.")
        .arg(QLatin1String(Name), ShortFileValue(Value));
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
            Reason = notANumber(name, unescapedValue(text));
            return false;
        }
    Point = engine::Point(fileY, fileX);
    return true;
}

bool In4PointOfLine(std::string_view Text, engine::Point& Point, QString& Reason)
{
    std::string_view x = "0", y = "0";
    const char* part = Text.data();
    const char* const end = part + Text.size();
    for (;;) {
        const char* partEnd = part;
        while (partEnd < end && *partEnd != ',')
            ++partEnd;
        // As in the text: only the parts keyed "X" and "Y" count.
        if (partEnd - part >= 2 && part[1] == '=' && (part[0] == 'X' || part[0] == 'Y')) {
            const std::string_view value = rawValueOf(std::string_view(part, size_t(partEnd - part)), 1);
            if (!value.empty())
                (part[0] == 'X' ? x : y) = value;
        }
        if (partEnd == end)
            break;
        part = partEnd + 1;
    }
    double fileX = 0, fileY = 0;
    for (const auto& [name, text, number] : {std::tuple{"X", x, &fileX}, std::tuple{"Y", y, &fileY}})
        if (!parseNumber(text, *number)) {
            QString value;
            unescapedValueInto(value, text);
            Reason = notANumber(name, value);
            return false;
        }
    Point = engine::Point(fileY, fileX);
    return true;
}

TIn4Reader::TIn4Reader(QByteArray Bytes, bool Trim, bool Texts)
    : Bytes_(std::move(Bytes)), Trim_(Trim), Texts_(Texts)
{
}

TIn4Reader::TIn4Reader(QIODevice& Device, bool Trim, bool Texts)
    : Device_(&Device), Trim_(Trim), Texts_(Texts)
{
}

bool TIn4Reader::readMore()
{
    // A block well beyond the longest line: most lines are taken straight from the block.
    constexpr qint64 Block = 1024 * 1024;
    if (!Device_ || Device_->atEnd())
        return false;
    Bytes_.remove(0, Pos_);
    Pos_ = 0;
    const qsizetype kept = Bytes_.size();
    Bytes_.resize(kept + Block);
    const qint64 got = Device_->read(Bytes_.data() + kept, Block);
    Bytes_.resize(kept + std::max<qint64>(got, 0));
    if (got < 0) {
        Stop_ = TIn4Stop::ReadError;
        Device_ = nullptr;
        return false;
    }
    return got > 0;
}

bool TIn4Reader::nextLine(const char*& Begin, qsizetype& Size)
{
    for (;;) {
        if (Stop_ != TIn4Stop::End)
            return false;
        const qsizetype size = Bytes_.size();
        const char* data = Bytes_.constData();
        const char* begin = data + Pos_;
        const char* end = data + size;
        // A line end is looked for no further than the longest line allows.
        const char* window = end - begin > In4MaxLineBytes ? begin + In4MaxLineBytes + 1 : end;
        const auto* lf = static_cast<const char*>(std::memchr(begin, '\n', size_t(window - begin)));
        const char* stop = lf ? lf : window;
        const auto* cr = static_cast<const char*>(std::memchr(begin, '\r', size_t(stop - begin)));
        if (cr)
            stop = cr;
        const bool found = lf || cr;
        // A CR that ends the bytes read so far may be the first half of a CR LF.
        if ((!found || stop + 1 == end) && window == end && readMore())
            continue;
        if (Stop_ != TIn4Stop::End)
            return false;
        if (stop - begin > In4MaxLineBytes) {
            Stop_ = TIn4Stop::LongLine;
            return false;
        }
        if (begin == end)
            return false;
        Begin = begin;
        Size = stop - begin;
        ++Number_;
        Pos_ = stop - data;
        if (Pos_ < size && data[Pos_++] == '\r' && Pos_ < size && data[Pos_] == '\n')
            ++Pos_;
        return true;
    }
}

QString TIn4Reader::StopText(const QString& Path) const
{
    switch (Stop_) {
    case TIn4Stop::End:
        break;
    case TIn4Stop::LongLine:
        return QStringLiteral(
                   "Операция: Чтение файла.\rФайл повреждён: строка длиннее %1 байт. Строка %2 файла "
                   "\"%3\".")
            .arg(In4MaxLineBytes)
            .arg(StopLine())
            .arg(Path);
    case TIn4Stop::ReadError:
        return QStringLiteral("Ошибка доступа к файлу: \"%1\"").arg(Path);
    }
    return QString();
}

void TIn4Reader::setText(std::string_view Text, TIn4Line& Line) const
{
    Line.Bytes = Text;
    if (Texts_)
        decodeInto(Line.Text, Text);
    else if (!Line.Text.isNull())
        Line.Text.clear();
}

bool TIn4Reader::classify(std::string_view Text, TIn4Line& Line) const
{
    const size_t eq = Text.find('=');
    const std::string_view key = keyOf(Text, eq);
    if (key.empty())
        return false;
    Line.Number = Number_;
    Line.Block = blockOfKey(key);
    if (Line.Block != TIn4Block::None) {
        Line.Kind = TIn4LineKind::BlockStart;
        Line.Key = BlockKeys[int(Line.Block)];
        Line.Value.clear();
    } else if (key == "N") {
        Line.Kind = TIn4LineKind::Point;
        if (!Line.Key.isSharedWith(PointKey))
            Line.Key = PointKey;
        Line.Value.clear();
    } else {
        Line.Kind = TIn4LineKind::Item;
        decodeInto(Line.Key, key);
        unescapedValueInto(Line.Value, rawValueOf(Text, eq));
    }
    setText(Text, Line);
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
        std::string_view bytes(begin, size_t(size));
        if (Trim_)
            bytes = trimBlanks(bytes);
        if (bytes.empty())
            continue;
        if (bytes.front() == '#') {
            Line.Kind = TIn4LineKind::Comment;
            Line.Block = TIn4Block::None;
            Line.Key.clear();
            Line.Value.clear();
            setText(bytes, Line);
            Line.Number = Number_;
            return true;
        }
        if (bytes.find("SR,") != std::string_view::npos && bytes.find("SC=") != std::string_view::npos) {
            Line.Kind = TIn4LineKind::BlockStart;
            Line.Block = TIn4Block::Plot;
            Line.Key = BlockKeys[int(TIn4Block::Plot)];
            Line.Value.clear();
            setText(bytes, Line);
            Line.Number = Number_;
            // The second comma-separated part.
            const size_t first = bytes.find(',');
            const size_t second = bytes.find(',', first + 1);
            Pending_ = trimBlanks(bytes.substr(
                first + 1, second == std::string_view::npos ? std::string_view::npos : second - first - 1));
            HasPending_ = true;
            return true;
        }
        if (classify(bytes, Line))
            return true;
    }
    return false;
}
