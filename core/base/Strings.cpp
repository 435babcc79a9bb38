/*
 * Cuts text into pieces, joins and edits it, and keeps small key/value lists. Splitting at a
 * separator mostly rests on piecesNoTail, which drops an empty last piece; SplitToDinArray puts
 * that piece back, and ListContainsText builds on it. Arrays travel with a separate Count: the
 * split functions set it to the array's size, while joining and list lookup take the smaller of
 * the two. The label tables are built at program start, the second from the first.
 */
#include "core/base/Strings.h"

#include "engine/support/Cp1251.h"

#include <QMetaType>
#include <QObject>

#include <algorithm>

// ---- Constant tables ----

namespace {

QStringList makeLetterLabels()
{
    static const char16_t letters[] = u"АБВГДЕЖЗИКЛМНОПРСТУФХЦЧШЩЭЮЯ";
    QStringList result;
    // Three prefixes (none, "А", "Б") times 28 letters. The 28 in the loop must match the literal
    // above; index 27 is "Я" and index 28 is "АА".
    result.reserve(84);
    for (const QString& prefix : {QString(), QStringLiteral("А"), QStringLiteral("Б")})
        for (int i = 0; i < 28; ++i)
            result.append(prefix + QChar(letters[i]));
    return result;
}

} // namespace

// Must stay above AdjoinerLetters, which copies it: globals of one source file are initialized
// from top to bottom. Between source files that order is not fixed, so other globals should not be
// built from these tables.
const QStringList LetterLabels = makeLetterLabels();

namespace {

QStringList makeAdjoinerLetters()
{
    QStringList result = LetterLabels;
    // 84 labels plus 26 single and 26 double Latin ones.
    result.reserve(136);
    for (char c = 'A'; c <= 'Z'; ++c)
        result.append(QString(QLatin1Char(c)));
    for (char c = 'A'; c <= 'Z'; ++c)
        result.append(QStringLiteral("A") + QLatin1Char(c));
    return result;
}

} // namespace

const QStringList AdjoinerLetters = makeAdjoinerLetters();

bool IsIdentifierChar(QChar C)
{
    const char16_t u = C.unicode();
    // The range 0x0410 to 0x044F runs from "А" to "я" without a gap, but "Ё" and "ё" lie outside
    // it and need tests of their own.
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_' ||
           (u >= 0x0410 && u <= 0x044F) || u == 0x0401 || u == 0x0451;
}

// ---- Splitting and joining ----

namespace {

// Pieces between separators; the rest after the last separator only when non-empty.
QStringList piecesNoTail(const QString& S, const QString& Sep)
{
    QStringList result;
    if (S.isEmpty())
        return result;
    // An empty separator would be found at every position without moving start forward, and the
    // loop below would not end.
    if (Sep.isEmpty()) {
        result.append(S);
        return result;
    }
    qsizetype start = 0;
    // For "a;;b;" this gives "a", "" and "b"; start then equals the length, so nothing more is
    // added.
    for (qsizetype p = S.indexOf(Sep); p >= 0; p = S.indexOf(Sep, start)) {
        result.append(S.mid(start, p - start));
        start = p + Sep.size();
    }
    if (start < S.size())
        result.append(S.mid(start));
    return result;
}

bool isBlankOrControl(QChar c)
{
    return c.unicode() <= ' ';
}

} // namespace

void SplitToDinArray(const QString& S, const QString& Sep, TDinArray& Items, int& Count)
{
    // The text ";" ends up as two empty pieces: one from here and one from the test below. With
    // the separator ", " the text "a, " stays a single "a".
    Items = piecesNoTail(S, Sep);
    // Only a one-character separator can announce the empty last piece.
    if (Sep.size() == 1 && !S.isEmpty() && S.back() == Sep.front())
        Items.append(QString());
    Count = int(Items.size());
}

void SplitToDinArrayNoTail(const QString& S, const QString& Sep, TDinArray& Items, int& Count)
{
    Items = piecesNoTail(S, Sep);
    Count = int(Items.size());
}

void SplitNonEmpty(const QString& S, const QString& Sep, TDinArray& Items, int& Count)
{
    Items.clear();
    // Each piece is a copy, since it is shortened in place. Leading blanks stay: " a " becomes "
    // a", while a piece of blanks alone disappears.
    for (QString piece : piecesNoTail(S, Sep)) {
        qsizetype n = piece.size();
        while (n > 0 && isBlankOrControl(piece.at(n - 1)))
            --n;
        piece.truncate(n);
        if (!piece.isEmpty())
            Items.append(piece);
    }
    Count = int(Items.size());
}

QStringList SplitToStringList(const QString& S, const QString& Sep)
{
    return piecesNoTail(S, Sep);
}

void TextToStrings(QStringList& Strings, const QString& Text, QChar Sep)
{
    Strings = piecesNoTail(Text, QString(Sep));
}

QString JoinStrings(const QStringList& Strings, const QString& Sep)
{
    return Strings.join(Sep);
}

QString StringsToText(const QStringList& Strings, bool TrimLines)
{
    if (!TrimLines)
        return Strings.join(QChar('\r'));
    QStringList trimmed;
    trimmed.reserve(Strings.size());
    for (const QString& line : Strings)
        trimmed.append(line.trimmed());
    return trimmed.join(QChar('\r'));
}

QString JoinDinArray(const TDinArray& Items, int Count, const QString& Sep, bool SkipEmpty)
{
    QString result;
    // A flag is needed because result may still be empty after an item: "" and "a" without
    // SkipEmpty must give ";a" for the separator ";".
    bool first = true;
    // A Count beyond the array is cut to its size, and a negative one joins nothing.
    const int n = std::min<int>(Count, int(Items.size()));
    for (int i = 0; i < n; ++i) {
        if (SkipEmpty && Items.at(i).isEmpty())
            continue;
        if (!first)
            result += Sep;
        result += Items.at(i);
        first = false;
    }
    return result;
}

void SplitPair(const QString& S, QString& Left, QString& Right, const QString& Sep)
{
    // An empty Sep counts as not found; indexOf would report it at position 0.
    const qsizetype p = Sep.isEmpty() ? -1 : S.indexOf(Sep);
    if (p < 0) {
        Left = S;
        Right.clear();
        return;
    }
    Left = S.left(p);
    // S is read again after Left was assigned, so Left must not be the same object as S.
    Right = S.mid(p + Sep.size());
}

QString ExtractField(const QString& S, const QString& Sep, const QString& Default, int Index, bool AddSep)
{
    if (S.isEmpty() || Index == 0 || Index < -1) {
        if (Index == -1)
            return Default;
        // The default gets the separator in front too, unless it is empty.
        return (AddSep && !Default.isEmpty()) ? Sep + Default : Default;
    }
    if (Index == -1) {
        const qsizetype p = Sep.isEmpty() ? -1 : S.lastIndexOf(Sep);
        return p < 0 ? S : S.mid(p + Sep.size());
    }
    const QStringList fields = piecesNoTail(S, Sep);
    // Only a missing field gives Default: in "a;;b" field 2 is "", and in "a;b;" field 3 does not
    // exist.
    const QString result = Index <= fields.size() ? fields.at(Index - 1) : Default;
    return (AddSep && !result.isEmpty()) ? Sep + result : result;
}

void TokenizeQuoted(const QString& S, TDinArray& Words, int& Count)
{
    Words.clear();
    QString word;
    bool inWord = false;
    bool quoted = false;
    for (qsizetype i = 0; i < S.size(); ++i) {
        const QChar c = S.at(i);
        // This test comes before the one for quotes, so brackets vanish inside quoted text as
        // well. They do not part words: "a(b" becomes "ab".
        if (c == '(' || c == ')')
            continue;
        if (quoted) {
            // The closing quote leaves the word open, so text directly after it is joined on: "x
            // y"z is the one word x yz.
            if (c == '"')
                quoted = false;
            else
                word += c;
            continue;
        }
        if (c == ' ' || c == '\t') {
            if (inWord) {
                Words.append(word);
                word.clear();
                inWord = false;
            }
            continue;
        }
        // Setting inWord at once lets a pair of quotes with nothing between them count as an empty
        // word. A quote inside a word that has begun is an ordinary character.
        if (!inWord && c == '"') {
            inWord = true;
            quoted = true;
            continue;
        }
        inWord = true;
        word += c;
    }
    // Also keeps the text of a quote that was never closed.
    if (inWord)
        Words.append(word);
    Count = int(Words.size());
}

QString ExtractKeyValue(const QString& S, const QString& Key)
{
    for (const QString& item : piecesNoTail(S, QStringLiteral(";"))) {
        const qsizetype p = item.indexOf('=');
        if (p < 0)
            continue;
        // Blanks around keys are ignored but values come back unchanged, and only the first "="
        // divides: in "a = 1;b=x=y" key a gives " 1" and key b gives "x=y". With a repeated key
        // the first one counts.
        if (item.left(p).trimmed().compare(Key.trimmed(), Qt::CaseInsensitive) == 0)
            return item.mid(p + 1);
    }
    return QString();
}

bool ListContainsText(const QString& List, const QString& Item, const QString& Sep)
{
    TDinArray items;
    int count = 0;
    // The empty last piece matters here: an empty Item is found in "a;" with the separator ";",
    // but not in an empty List, which has no pieces.
    SplitToDinArray(List, Sep, items, count);
    for (const QString& s : items)
        if (s.compare(Item, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

void ConstArrayToDinArray(const QVariantList& Values, TDinArray& Items)
{
    Items.clear();
    Items.reserve(Values.size());
    for (const QVariant& v : Values) {
        QString text;
        switch (v.metaType().id()) {
        // The text stays empty but is still appended, so each result keeps the index of its value.
        case QMetaType::UnknownType:
        case QMetaType::Nullptr:
        case QMetaType::VoidStar:
            break;
        case QMetaType::Bool:
            text = v.toBool() ? QStringLiteral("-1") : QStringLiteral("0");
            break;
        case QMetaType::Int:
        case QMetaType::Short:
        case QMetaType::Long:
        case QMetaType::LongLong:
            text = QString::number(v.toLongLong());
            break;
        case QMetaType::UInt:
        case QMetaType::UShort:
        case QMetaType::ULong:
        case QMetaType::ULongLong:
            text = QString::number(v.toULongLong());
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            text = FloatToStrGeneral(v.toDouble());
            break;
        case QMetaType::Char:
        case QMetaType::SChar:
        case QMetaType::UChar: {
            // The cast brings a signed or unsigned value back to the single byte that the code
            // page decoder expects; byte 0xC0 gives "А".
            const char c = char(v.toInt());
            text = engine::Cp1251Decode(&c, 1);
            break;
        }
        case QMetaType::QChar:
            text = QString(v.toChar());
            break;
        case QMetaType::QByteArray:
            text = engine::Cp1251Decode(v.toByteArray());
            break;
        case QMetaType::QObjectStar: {
            const QObject* o = v.value<QObject*>();
            if (o)
                text = QString::fromLatin1(o->metaObject()->className());
            break;
        }
        default:
            // Pointers to classes derived from QObject have type ids of their own and miss the
            // case above; this flag catches them.
            if (v.metaType().flags() & QMetaType::PointerToQObject) {
                const QObject* o = v.value<QObject*>();
                if (o)
                    text = QString::fromLatin1(o->metaObject()->className());
            } else if (v.canConvert<QString>()) {
                text = v.toString();
            }
            break;
        }
        Items.append(text);
    }
}

// ---- Text editing ----

QString ReplaceSubstr(const QString& S, const QString& Old, const QString& New, bool Repeat)
{
    // An empty Old would match between all characters, and the repeat test below would stay true.
    if (Old.isEmpty())
        return S;
    QString result = S;
    result.replace(Old, New, Qt::CaseSensitive);
    // A replacement that contains what it replaces would never settle: one pass is all it gets.
    if (!Repeat || New.contains(Old, Qt::CaseSensitive))
        return result;
    // Further passes catch matches formed by the previous one: four blanks with two replaced by
    // one become two, then one. The pass limit stops a replacement that keeps forming Old together
    // with its neighbours.
    for (int pass = 0; pass < 1000000 && result.contains(Old, Qt::CaseSensitive); ++pass)
        result.replace(Old, New, Qt::CaseSensitive);
    return result;
}

QString ReplaceSubstrNoCase(const QString& S, const QString& Old, const QString& New)
{
    if (Old.isEmpty())
        return S;
    QString result = S;
    return result.replace(Old, New, Qt::CaseInsensitive);
}

QString UpperFirstChar(const QString& S)
{
    if (S.isEmpty())
        return S;
    return S.left(1).toUpper() + S.mid(1);
}

QString LowerFirstChar(const QString& S)
{
    if (S.isEmpty())
        return S;
    return S.left(1).toLower() + S.mid(1);
}

QString PadStr(const QString& S, int Width, bool PadLeft, QChar PadChar, bool Cut)
{
    if (S.size() < Width) {
        const QString pad(Width - S.size(), PadChar);
        return PadLeft ? pad + S : S + pad;
    }
    // Cutting keeps the left end whatever PadLeft says, so 12345 at width 3 gives "123". A
    // negative Width is raised to 0 because left() returns the whole text for a negative length.
    if (Cut)
        return S.left(std::max(0, Width));
    return S;
}

QString PadInt(qint64 N, int Width, bool PadLeft, QChar PadChar, bool Cut)
{
    return PadStr(QString::number(N), Width, PadLeft, PadChar, Cut);
}

int CountChar(const QString& S, QChar C)
{
    return int(S.count(C));
}

QString TrimCharSet(const QString& S, const QString& Chars)
{
    qsizetype b = 0;
    qsizetype e = S.size();
    while (b < e && Chars.contains(S.at(b)))
        ++b;
    // Stops at b, so a text made only of Chars gives an empty result.
    while (e > b && Chars.contains(S.at(e - 1)))
        --e;
    return S.mid(b, e - b);
}

QString UnescapeLineBreaks(const QString& S)
{
    QString result = S;
    // The pattern is the two characters backslash and n. Real line feeds are dropped afterwards,
    // so a CRLF pair shrinks to its carriage return.
    result.replace(QStringLiteral("\\n"), QStringLiteral("\r"));
    result.remove(QChar('\n'));
    return result;
}

QString ReplaceLineBreaks(const QString& S, const QString& With)
{
    QString result = S;
    return result.replace(QChar('\r'), With);
}

QString RemoveColons(const QString& S)
{
    QString result = S;
    return result.remove(QChar(':'));
}

QString MakeValidFieldName(const QString& S)
{
    QString result = S.trimmed();
    // The underscore goes in before the cut at the end, so it counts towards the 31 characters: "1
    // этаж" becomes "_1_этаж".
    if (!result.isEmpty() && result.front() >= '0' && result.front() <= '9')
        result.prepend(QChar('_'));
    for (QChar& c : result)
        if (!IsIdentifierChar(c))
            c = QChar('_');
    return result.left(31);
}

QString NumericFieldMask(int Width, int Decimals)
{
    QString result = QStringLiteral("#") + QString(std::max(0, Width - Decimals - 1), QChar('0'));
    // The point is written even without decimals: (5, 0) gives "#0000." and (2, 0) gives "#0".
    if (Width > 2)
        result += QChar('.') + QString(std::max(0, Decimals), QChar('0'));
    return result;
}

// ---- Key and value lists ----

void ListItemsAdd(TDinListItem& Items, int& Count, const QString& Key, const QString& Value)
{
    const int n = std::min<int>(Count, int(Items.size()));
    // A key already present keeps its first value, and Count stays unchanged.
    for (int i = 0; i < n; ++i)
        if (Items.at(i).Key.compare(Key, Qt::CaseInsensitive) == 0)
            return;
    Count = std::max(Count, 0);
    // Entries beyond Count are not in use: with Count 2 and five entries the array shrinks to
    // three and the new pair takes index 2.
    Items.resize(Count + 1);
    Items[Count] = TListItems{Key, Value};
    ++Count;
}

QString ListItemsValue(const TDinListItem& Items, int Count, const QString& Key)
{
    const int n = std::min<int>(Count, int(Items.size()));
    for (int i = 0; i < n; ++i)
        if (Items.at(i).Key.compare(Key, Qt::CaseInsensitive) == 0)
            return Items.at(i).Value;
    return QString();
}

// ---- Omitted arguments ----

void InitEmptyParam(QVariant& V)
{
    V = QVariant::fromValue(TEmptyParam{});
}

bool IsEmptyParam(const QVariant& V)
{
    // Only the type is compared. An invalid QVariant is therefore not taken for an omitted
    // argument.
    return V.metaType() == QMetaType::fromType<TEmptyParam>();
}
