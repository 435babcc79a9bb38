// Values between GDAL's features, the compact columns of the rows in memory and the caller's
// QVariants: every value written goes through Field::Convert first.
#include "engine/storage/MapInfoTable.h"
#include "engine/storage/MapInfoTableParts.h"

#include "engine/Field.h"
#include "engine/MapEngineError.h"
#include "engine/support/Cp1251.h"
#include "engine/support/TextSearch.h"

#include <ogrsf_frmts.h>

#include <QDate>

#include <algorithm>
#include <cstring>

namespace engine {

namespace mapinfo {

// Tables with the "Neutral" charset are read and written as CP1251 here (a table is faster
// than iconv for every value).
bool isAscii(const char* s)
{
    // The cast keeps the test right where char is signed: a byte such as 0xCF would otherwise be
    // negative and never reach 0x80. An empty string counts as ASCII.
    for (; *s != 0; ++s)
        if (static_cast<unsigned char>(*s) >= 0x80)
            return false;
    return true;
}

// Works on a counted run, so a text inside a column's pool, which is stored without a terminating
// NUL, can be decoded where it lies.
QString fromCp1251(const char* s, qsizetype n)
{
    return Cp1251Decode(s, n);
}

QString fromCp1251(const char* s)
{
    return s == nullptr ? QString() : Cp1251Decode(s, qsizetype(std::strlen(s)));
}

QByteArray encodeText(const QString& s, bool utf8)
{
    return utf8 ? s.toUtf8() : Cp1251Encode(s);
}

namespace {

// A negative result tells the callers to drop the character. U+0098 is forced to it because CP1251
// leaves byte 0x98 unassigned.
int recodedByte(QChar c)
{
    return c.unicode() == 0x98 ? -1 : CharToCp1251(c);
}

} // namespace

// Gives back the characters of s that CP1251 can hold, in order. The first loop looks for the
// first one to drop, so a text that loses nothing is returned as it is, without being rebuilt.
QString inCp1251(const QString& s)
{
    qsizetype i = 0;
    while (i < s.size() && recodedByte(s[i]) >= 0)
        ++i;
    if (i == s.size())
        return s;
    QString out = s.left(i);
    for (; i < s.size(); ++i)
        if (recodedByte(s[i]) >= 0)
            out.append(s[i]);
    return out;
}

namespace {

// cp1251Recoded of the first Width characters (all for a Width of 0 or less) of UTF-8 bytes, read
// straight from them; false, Out untouched, for bytes that are not plain UTF-8 of two or three
// bytes a letter below U+F000 (QString's decoding decides for those).
bool recodedUtf8(const char* Text, qsizetype Size, int Width, QByteArray& Out)
{
    // Each character takes at least one byte of input and gives at most one byte of output, so
    // Size bytes are enough and the writes through kept need no bounds check.
    QByteArray out(Size, Qt::Uninitialized);
    char* kept = out.data();
    const auto at = [&](qsizetype i) { return static_cast<unsigned char>(Text[i]); };
    const auto follows = [&](qsizetype i) { return i < Size && (at(i) & 0xC0) == 0x80; };
    qsizetype chars = 0;
    // Dropped characters count towards Width too, because textBytes cuts to the width before it
    // drops letters. With a Width of 2, "αbc" gives "b": α uses up one place and c is not reached.
    for (qsizetype i = 0; i < Size && (Width <= 0 || chars < Width); ++chars) {
        const unsigned char b = at(i);
        char16_t u = 0;
        if (b < 0x80) {
            u = b;
            i += 1;
        } else if (b >= 0xC2 && b <= 0xDF && follows(i + 1)) {
            // For example, bytes D0 9F give 0x10 << 6 | 0x1F = 0x41F, the letter П, which is kept
            // as the single byte CF.
            u = char16_t((b & 0x1F) << 6 | (at(i + 1) & 0x3F));
            i += 2;
        } else if (b >= 0xE1 && b <= 0xEE && b != 0xED && follows(i + 1) && follows(i + 2)) {
            u = char16_t((b & 0x0F) << 12 | (at(i + 1) & 0x3F) << 6 | (at(i + 2) & 0x3F));
            i += 3;
        } else {
            // Stray continuation bytes, cut sequences and the lead bytes C0, C1 and E0, which can
            // start overlong forms, end here, as does ED, whose range includes the surrogates.
            // Four-byte characters do too: they are two QChars in a QString, so counting them as
            // one would cut at another place than textBytes does.
            return false;
        }
        if (const int c = recodedByte(QChar(u)); c >= 0)
            *kept++ = char(c);
    }
    out.truncate(kept - out.constData());
    Out = std::move(out);
    return true;
}

} // namespace

QByteArray cp1251Recoded(const QString& s)
{
    QByteArray out;
    out.reserve(s.size());
    for (const QChar c : s)
        if (const int b = recodedByte(c); b >= 0)
            out.append(char(b));
    return out;
}

} // namespace mapinfo

using namespace mapinfo;

namespace {
// A text cell packs two numbers into 64 bits: the offset of its bytes in the column's pool above,
// their count in the low kLengthBits. Five bytes at offset 100 are kept as 100 << kLengthBits | 5.
// kMaxLength is both the longest count and the mask that reads it back.
constexpr int kLengthBits = kTextLengthBits;
constexpr quint64 kMaxLength = (quint64(1) << kLengthBits) - 1;
} // namespace

void MapInfoTable::storeValues(size_t row, const OGRFeature& f)
{
    Sink s = ownSink();
    storeValues(s, row, f);
}

// Packs each field of the feature into one 64-bit cell and a null flag. valueAt undoes the packing
// by the same field type, so a change to a case here needs the matching change there.
void MapInfoTable::storeValues(Sink& s, size_t row, const OGRFeature& f)
{
    for (int i = 0; i < int(columns_.size()); ++i) {
        Column& c = columns_[size_t(i)];
        // Loading threads find the columns sized for every row already.
        if (c.Data.size() <= row) {
            // Rows added by the resize start as null, so a row skipped on the way reads as having
            // no value.
            c.Data.resize(row + 1, 0);
            c.Null.resize(row + 1, 1);
        }
        quint64 v = 0;
        bool null = !f.IsFieldSetAndNotNull(i);
        if (!null) {
            switch (fields_.at(i).Type) { // at(): several threads at once, no detaching
            case FieldType::String: {
                const char* text = f.GetFieldAsString(i);
                // The cap keeps the count from spilling into the offset bits; a longer text loses
                // its end.
                const quint64 n = std::min<quint64>(std::strlen(text), kMaxLength);
                LargeVector<char>& pool = *s.Strings[size_t(i)];
                // The pool's size before the insert is where this text will start, so the cell has
                // to be computed first. The offset counts from the start of the sink's pool.
                v = quint64(pool.size()) << kLengthBits | n;
                pool.insert(pool.end(), text, text + n);
                break;
            }
            case FieldType::Integer:
            case FieldType::SmallInt:
                // Widening through qint64 extends the sign, so -1 fills all 64 bits and valueAt's
                // way back through qint64 gives -1 again.
                v = quint64(qint64(f.GetFieldAsInteger(i)));
                break;
            case FieldType::Numeric:
            case FieldType::Float: {
                const double d = f.GetFieldAsDouble(i);
                std::memcpy(&v, &d, sizeof d);
                break;
            }
            case FieldType::Date: {
                int y = 0, m = 0, d = 0, hh = 0, mm = 0, tz = 0;
                float ss = 0;
                const QDate date =
                    f.GetFieldAsDateTime(i, &y, &m, &d, &hh, &mm, &ss, &tz) ? QDate(y, m, d) : QDate();
                // A date GDAL cannot give, or one that is no calendar date, such as month 0, is
                // kept as null; the cell then holds 0.
                null = !date.isValid();
                v = null ? 0 : quint64(date.toJulianDay());
                break;
            }
            case FieldType::Logical:
                // A logical field may lie in a text column of the file. Its first character then
                // decides, and an empty text gives its NUL, which is false but not null.
                if (f.GetFieldDefnRef(i)->GetType() == OFTString) {
                    const char ch = f.GetFieldAsString(i)[0];
                    v = ch == 'T' || ch == 't' || ch == 'Y' || ch == 'y' || ch == '1';
                } else {
                    v = f.GetFieldAsInteger(i) != 0;
                }
                break;
            }
        }
        c.Data[row] = v;
        c.Null[row] = null ? 1 : 0;
    }
}

// The inverse of storeValues for one cell. A row the column has not grown to yet reads as null,
// just like a cell flagged so.
QVariant MapInfoTable::valueAt(size_t row, int i) const
{
    const Column& c = columns_[size_t(i)];
    if (row >= c.Data.size() || c.Null[row])
        return {};
    const quint64 v = c.Data[row];
    switch (fields_[i].Type) {
    case FieldType::String: {
        const qsizetype n = qsizetype(v & kMaxLength);
        // An empty text does not touch the pool, which may itself be empty and have no valid data
        // pointer.
        const char* text = n == 0 ? "" : c.Pool.data() + (v >> kLengthBits);
        return utf8_ ? QString::fromUtf8(text, n) : fromCp1251(text, n);
    }
    case FieldType::Integer:
    case FieldType::SmallInt:
        return int(qint64(v));
    case FieldType::Numeric:
    case FieldType::Float: {
        double d = 0;
        std::memcpy(&d, &v, sizeof d);
        return d;
    }
    case FieldType::Date:
        return QDate::fromJulianDay(qint64(v));
    case FieldType::Logical:
        return v != 0;
    }
    return {};
}

// Returns the lowest live key from fromKey to toKey, both included, whose value in one of the
// columns matches, or 0 when there is none. Column numbers out of range are passed over.
int MapInfoTable::FindText(int fromKey, int toKey, const std::vector<int>& columns,
                           const TextSearch& search) const
{
    // Per column searched: the filter of its kept bytes (text columns), and whether an empty or
    // null text matches.
    struct Searched {
        int Column;
        std::optional<StoredTextFilter> Bytes;
        bool EmptyMatches;
    };
    std::vector<Searched> searched;
    for (int c : columns)
        if (c >= 0 && c < int(fields_.size())) {
            // Whether an empty text matches does not depend on the row, so it is asked once here
            // and used for each null text met below.
            Searched s{c, std::nullopt, search.Matches(QString())};
            if (fields_[c].Type == FieldType::String)
                s.Bytes.emplace(search, utf8_);
            searched.push_back(std::move(s));
        }
    // Keys count from 1 and row indexes from 0, so the range is clamped to 1..RowCount() before a
    // key is turned into a row.
    const int last = std::min(toKey, RowCount());
    for (int key = std::max(fromKey, 1); key <= last; ++key) {
        if (!IsLive(key))
            continue;
        const size_t row = size_t(key - 1);
        for (const Searched& s : searched) {
            const Column& c = columns_[size_t(s.Column)];
            if (!s.Bytes) {
                if (search.Matches(Field::ToText(valueAt(row, s.Column), fields_[s.Column])))
                    return key;
                continue;
            }
            if (row >= c.Data.size() || c.Null[row]) {
                if (s.EmptyMatches)
                    return key;
                continue;
            }
            const quint64 v = c.Data[row];
            const qsizetype n = qsizetype(v & kMaxLength);
            const char* text = n == 0 ? "" : c.Pool.data() + (v >> kLengthBits);
            // The filter looks at the raw bytes first, and only texts it lets through are decoded
            // and matched in full. It may let through too much, but a text it turns down is not
            // looked at again, so it must not reject a real match.
            if (s.Bytes->MayMatch(text, n) &&
                search.Matches(utf8_ ? QString::fromUtf8(text, n) : fromCp1251(text, n)))
                return key;
        }
    }
    return 0;
}

QList<QVariant> MapInfoTable::valuesOf(size_t row) const
{
    QList<QVariant> out;
    out.reserve(fields_.size());
    for (int i = 0; i < int(fields_.size()); ++i)
        out.append(valueAt(row, i));
    return out;
}

void MapInfoTable::fillStoredValues(OGRFeature& f, size_t row, TextBytes form,
                                    const QList<FieldDef>& fields) const
{
    // A table whose texts are kept as UTF-8 and go to CP1251 bytes: each text goes from its bytes
    // to the file as fillValues puts it (cut to the width, the letters CP1251 has), without a
    // QVariant and a conversion of its own; the other values go through fillValues.
    if (form != TextBytes::Cp1251Recoded || !utf8_ || isUtf8Charset(charset_) ||
        fields.size() < fields_.size()) {
        // When fields is shorter than the stored columns, this path makes fillValues throw, as the
        // row then has more values than fields.
        fillValues(f, valuesOf(row), form, fields);
        return;
    }
    // Values that are not plain texts, gathered by position for one fillValues call at the end. It
    // stays unallocated for a row of texts only.
    QList<QVariant> others;
    bool anyOther = false;
    for (int i = 0; i < int(fields_.size()); ++i) {
        const FieldDef& fd = fields[i];
        if (fields_[i].Type != FieldType::String || fd.Type != FieldType::String) {
            if (!anyOther) {
                others.reserve(fields_.size());
                // Positions must equal field numbers, so the texts already written get null
                // placeholders, which fillValues skips without touching the feature. With two
                // texts before an integer, the list is resized to 2 and the integer lands at index
                // 2.
                others.resize(i);
                anyOther = true;
            }
            others.append(valueAt(row, i));
            continue;
        }
        if (anyOther)
            others.append(QVariant());
        const Column& c = columns_[size_t(i)];
        if (row >= c.Data.size() || c.Null[row])
            continue;
        const quint64 v = c.Data[row];
        const qsizetype n = qsizetype(v & kMaxLength);
        // GDAL writes a blank text as it writes a text not given: blanks to the field's width.
        if (n == 0)
            continue;
        const char* bytes = c.Pool.data() + (v >> kLengthBits);
        QByteArray recoded;
        // Bytes the direct reader refuses are decoded by QString, then cut and recoded in the same
        // order.
        if (!recodedUtf8(bytes, n, fd.Width, recoded)) {
            QString text = QString::fromUtf8(bytes, n);
            if (fd.Width > 0 && text.size() > fd.Width)
                text.truncate(fd.Width);
            recoded = cp1251Recoded(text);
        }
        f.SetField(i, recoded.constData());
    }
    if (anyOther)
        fillValues(f, others, form, fields);
}

// Turns a text into the bytes for the file: first a cut by characters, then the encoding, then for
// UTF-8 charsets a second cut by bytes.
QByteArray MapInfoTable::textBytes(QString s, const FieldDef& fd, TextBytes form) const
{
    // MapInfo keeps at most the field's width (one byte per character in CP1251).
    if (fd.Width > 0 && s.size() > fd.Width)
        s.truncate(fd.Width);
    // In a UTF-8 table the width counts bytes: cut before a character that does not fit.
    const bool cutUtf8 = form != TextBytes::Cp1251 && fd.Width > 0 && isUtf8Charset(charset_);
    if (form == TextBytes::Cp1251Recoded && !cutUtf8)
        return cp1251Recoded(s);
    QByteArray bytes =
        encodeText(form == TextBytes::Utf8InCp1251 ? inCp1251(s) : s, form != TextBytes::Cp1251);
    // bytes[n] is the first byte cut off; while it is a continuation byte the cut would split a
    // letter, so it moves back. With a width of 5, "Привет" is first cut to "Приве", 10 bytes;
    // byte 5 is the second half of "и", so n becomes 4 and "Пр" is left.
    if (cutUtf8 && bytes.size() > fd.Width) {
        qsizetype n = fd.Width;
        while (n > 0 && (static_cast<uchar>(bytes[n]) & 0xC0) == 0x80)
            --n;
        bytes.truncate(n);
    }
    // Recoding comes last because the width was measured on the UTF-8 bytes; recoding earlier
    // would let more letters through.
    if (form == TextBytes::Cp1251Recoded)
        bytes = cp1251Recoded(QString::fromUtf8(bytes));
    return bytes;
}

// True when the table's own fields and the layer's fields agree in number and are all texts.
// writeRowAs then keeps a batch row through storedTexts and storeTexts; without an open layer the
// answer is false.
bool MapInfoTable::textsOnly() const
{
    const OGRFeatureDefn* defn = layer_ ? layer_->GetLayerDefn() : nullptr;
    if (!defn || defn->GetFieldCount() != int(fields_.size()) || columns_.size() != size_t(fields_.size()))
        return false;
    for (int i = 0; i < int(fields_.size()); ++i)
        if (fields_.at(i).Type != FieldType::String || defn->GetFieldDefn(i)->GetType() != OFTString)
            return false;
    return true;
}

// Converts and checks a whole row without changing the table, so a throw here leaves the rows as
// they were. The result has one entry per field, even when fewer values are given, as storeTexts
// reads one for each column.
std::vector<QByteArray> MapInfoTable::storedTexts(const QList<QVariant>& values) const
{
    if (values.size() > fields_.size())
        throw MapEngineError(QStringLiteral("Значений в строке (%1) больше, чем полей в таблице (%2)")
                                 .arg(values.size())
                                 .arg(fields_.size()));
    TextBytes form = TextBytes::Cp1251;
    if (utf8_)
        form = charset_.compare(kNewTableCharset, Qt::CaseInsensitive) == 0 ? TextBytes::Utf8InCp1251
                                                                            : TextBytes::Utf8;
    // A value not given, or blank, is kept as an empty text (settleValues).
    std::vector<QByteArray> texts(size_t(fields_.size()));
    for (int i = 0; i < values.size(); ++i) {
        const FieldDef& fd = fields_.at(i);
        const QVariant v = Field::Convert(values[i], fd);
        if (!v.isNull())
            texts[size_t(i)] = textBytes(v.toString(), fd, form);
    }
    return texts;
}

void MapInfoTable::storeTexts(size_t row, const std::vector<QByteArray>& texts)
{
    for (size_t i = 0; i < columns_.size(); ++i) {
        Column& c = columns_[i];
        if (c.Data.size() <= row) {
            c.Data.resize(row + 1, 0);
            c.Null.resize(row + 1, 1);
        }
        // As GDAL's record gives it back: up to its first NUL.
        const char* text = texts[i].constData();
        const quint64 n = std::min<quint64>(std::strlen(text), kMaxLength);
        // New bytes go to the end of the pool even when the row already had a text, so the offsets
        // held by other rows stay right.
        c.Data[row] = quint64(c.Pool.size()) << kLengthBits | n;
        c.Pool.insert(c.Pool.end(), text, text + n);
        c.Null[row] = 0;
    }
}

void MapInfoTable::fillValues(OGRFeature& f, const QList<QVariant>& values, bool utf8) const
{
    TextBytes form = TextBytes::Cp1251;
    if (utf8)
        form = charset_.compare(kNewTableCharset, Qt::CaseInsensitive) == 0 ? TextBytes::Utf8InCp1251
                                                                            : TextBytes::Utf8;
    fillValues(f, values, form, fields_);
}

void MapInfoTable::fillValues(OGRFeature& f, const QList<QVariant>& values, TextBytes form,
                              const QList<FieldDef>& fields) const
{
    // Too many values are refused before the feature is touched; with too few, the remaining
    // fields are left as they are.
    if (values.size() > fields.size())
        throw MapEngineError(QStringLiteral("Значений в строке (%1) больше, чем полей в таблице (%2)")
                                 .arg(values.size())
                                 .arg(fields.size()));
    for (int i = 0; i < values.size(); ++i) {
        const FieldDef& fd = fields[i];
        const QVariant v = Field::Convert(values[i], fd);
        if (v.isNull())
            continue;
        switch (fd.Type) {
        case FieldType::String:
            f.SetField(i, textBytes(v.toString(), fd, form).constData());
            break;
        case FieldType::Integer:
        case FieldType::SmallInt:
            f.SetField(i, v.toInt());
            break;
        // With 2 decimals, 3.14159 becomes the text "3.14" and then the number 3.14. Decimals
        // outside 0 to 16 are clamped to that range.
        case FieldType::Numeric:
            // Decimal fields hold the value rounded to their decimals.
            f.SetField(i, QString::number(v.toDouble(), 'f', std::clamp(fd.Decimals, 0, 16)).toDouble());
            break;
        case FieldType::Float:
            f.SetField(i, v.toDouble());
            break;
        case FieldType::Date: {
            const QDate d = v.toDate();
            f.SetField(i, d.year(), d.month(), d.day());
            break;
        }
        case FieldType::Logical:
            // Uses "T" and "F" in a text column, which storeValues reads back as true and false.
            if (f.GetFieldDefnRef(i)->GetType() == OFTString)
                f.SetField(i, v.toBool() ? "T" : "F");
            else
                f.SetField(i, v.toBool() ? 1 : 0);
            break;
        }
    }
}

} // namespace engine
