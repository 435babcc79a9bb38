/*
 * Converts between the text of an object record and the object's labels and, for a table, its
 * columns and cells. Reading moves pointers forward through one buffer: the table part goes first
 * because it returns where the labels start, then each label is cut into number, text and keys.
 * The helpers clamp to an end pointer, so a missing delimiter makes a piece run to the end of its
 * enclosing piece instead of failing. Writing appends the same pieces in the order the reading
 * expects them.
 */
#include "exchange/dmf/file/DmfObjectText.h"

#include "core/base/Strings.h"
#include "engine/support/Cp1251.h"
#include "exchange/dmf/model/DmfText.h"
#include "exchange/dmf/model/TMapLabel.h"
#include "exchange/dmf/model/TMapParam.h"
#include "exchange/dmf/model/TMapTable.h"
#include "exchange/dmf/model/TVectorMap.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

constexpr char LabelStart = '\x01';
constexpr char LabelEnd = '\x02';
constexpr char TextStart = '\x03';
constexpr char KeyStart = '\x05';
constexpr char Bell = '\x07';
constexpr char Tab = '\t';
constexpr char LineFeed = '\n';

// Past Count characters from From, at most End.
const char* skip(const char* From, const char* End, qsizetype Count)
{
    // Also gives End when From already lies past it, which callers that step over a delimiter rely
    // on.
    return End - From > Count ? From + Count : End;
}

const char* find(const char* From, const char* End, char C)
{
    const void* p = From < End ? std::memchr(From, C, std::size_t(End - From)) : nullptr;
    // A delimiter that is absent gives End, the same as an empty range, so callers can use the
    // result as the end of the piece without a null test.
    return p ? static_cast<const char*>(p) : End;
}

bool startsWith(const char* At, const char* End, const char* Word)
{
    const std::size_t n = std::strlen(Word);
    // At can be one past End: when the BEL closed a keyword line, the next search starts behind
    // it. Without the first test the negative distance would become a huge size_t and pass the
    // length check.
    return At <= End && std::size_t(End - At) >= n && std::memcmp(At, Word, n) == 0;
}

QString decode(const char* From, const char* To)
{
    return engine::Cp1251Decode(From, To - From);
}

// ---- Table part ----

void readColumns(TMapTable& Table, const char* From, const char* To)
{
    std::vector<std::pair<const char*, const char*>> tokens;
    // Runs of blanks give no empty tokens, so the first character of a token can be read without a
    // check.
    for (const char* p = From; p < To;) {
        const char* blank = find(p, To, ' ');
        if (blank > p)
            tokens.emplace_back(p, blank);
        p = blank + 1;
    }
    if (tokens.empty())
        return;
    bool ok = false;
    int count = DmfStrictInt(tokens.front().first, tokens.front().second, &ok);
    if (!ok || count < 0)
        count = 0;
    // The first token is the count and not a column, hence the minus one: "5 L10 C+20" has three
    // tokens and gives 2 columns.
    count = std::min<int>(count, int(tokens.size()) - 1);
    Table.Columns.assign(std::size_t(count), TTableColumn());
    std::size_t column = 0;
    for (std::size_t i = 1; i < tokens.size() && column < Table.Columns.size(); ++i) {
        const char* p = tokens[i].first;
        const char* end = tokens[i].second;
        TTableColumn c;
        c.Align = *p == 'C' ? 1 : *p == 'R' ? 2 : 0;
        ++p;
        if (p < end && *p == '+') {
            c.Plain = 0;
            ++p;
        }
        c.Width = DmfStrictInt(p, end, &ok);
        // A token with a bad width takes no column, and the next good one moves up: "2 L10 Cx R5"
        // gives L10 and R5. Columns left without a token keep their defaults.
        if (!ok)
            continue;
        Table.Columns[column++] = c;
    }
}

// A value that is no integer leaves the field as it was.
void readIntValue(std::int32_t& Field, const char* From, const char* To)
{
    bool ok = false;
    const int v = DmfStrictInt(From, To, &ok);
    if (ok)
        Field = v;
}

// The keyword lines before the first BEL and the cell lines after them; where the labels start.
const char* readTablePart(TMapTable& Table, const char* Text, const char* End)
{
    const char* bell = find(Text, End, Bell);
    // Without a BEL there is no table part: the table stays untouched and the text is read as
    // labels from its second byte, the first being the label start mark.
    if (bell == End)
        return skip(Text, End, 1);
    static const char* const keywords[] = {"COLS", "ROWHEIGHT", "FORMAT", "ROWS", "NOHEADER"};
    const char* p = Text;
    const char* afterKeywords = Text;
    // Each keyword is tried once, in this order, at the current position. An absent one leaves the
    // position alone, so optional lines may be missing, but a keyword standing before one that
    // should precede it makes the earlier one unreachable.
    for (int k = 0; k < 5; ++k) {
        const char* word = keywords[k];
        const char* at = startsWith(p, bell, word)                  ? p
                         : startsWith(skip(p, bell, 1), bell, word) ? skip(p, bell, 1)
                                                                    : nullptr;
        if (!at)
            continue;
        const char* lineEnd = find(at, bell, LineFeed);
        // The one added to the word's length passes the blank before the value. For NOHEADER,
        // which has no value, skip stops at the line end.
        const char* value = skip(at, lineEnd, qsizetype(std::strlen(word)) + 1);
        switch (k) {
        case 0:
            readColumns(Table, value, lineEnd);
            break;
        case 1:
            readIntValue(Table.RowHeight, value, lineEnd);
            break;
        case 2:
            Table.Format = decode(value, lineEnd);
            break;
        case 3:
            readIntValue(Table.Rows, value, lineEnd);
            break;
        default:
            Table.HasHeader = 0;
            break;
        }
        // Passes the LF or, after the last keyword line, the BEL, so the cell lines start right
        // here.
        p = skip(lineEnd, End, 1);
        afterKeywords = p;
    }

    std::vector<std::pair<const char*, const char*>> lines;
    for (const char* q = afterKeywords; q < End;) {
        const char* lf = find(q, End, LineFeed);
        // A tail without LF is no cell line; normally it is the labels.
        if (lf == End)
            break;
        lines.emplace_back(q, lf);
        q = lf + 1;
    }
    const std::size_t columns = Table.Columns.size();
    if (Table.Rows > 0) {
        // Keeps rows times columns within the text's length, so many empty lines cannot combine
        // with many columns into a huge table: 100 bytes and 10 columns allow at most 10 rows.
        const qsizetype fits = (End - Text) / qsizetype(std::max<std::size_t>(1, columns));
        Table.Rows = std::int32_t(std::min<qsizetype>({Table.Rows, qsizetype(lines.size()), fits}));
    }
    const int rows = std::max(0, Table.Rows);
    Table.Cells.assign(columns, QStringList());
    // Cells are stored by column, then row. Every column gets its full height first, so a short
    // line leaves its missing cells as null strings.
    for (QStringList& column : Table.Cells)
        column.resize(rows);
    for (int row = 0; row < rows; ++row) {
        const auto [from, to] = lines[std::size_t(row)];
        std::size_t column = 0;
        // The test includes the line's end so that an empty cell after a last TAB is still taken:
        // "A", TAB gives "A" and "". Cells beyond the column count are ignored.
        for (const char* c = from; c <= to && column < columns; ++column) {
            const char* tab = find(c, to, Tab);
            QString cell = decode(c, tab);
            cell.replace(QStringLiteral("||"), QStringLiteral("\r\n"));
            Table.Cells[column][row] = cell;
            c = tab + 1;
        }
    }
    // Labels start after the last LF found, not after the last row read, so lines beyond the row
    // count are passed over. The final skip steps over the first label's start mark.
    const char* labels = lines.empty() ? afterKeywords : lines.back().second + 1;
    return skip(labels, End, 1);
}

// ---- Labels ----

struct LabelReading {
    explicit LabelReading(TMapLabel& L) : Label(L) {}
    TMapLabel& Label;
    // Counts the X values accepted; in the end it decides how many placements the label keeps.
    int XCount = 0;
    std::string Value; // one value with its "," read as "."

    // The placements grow to hold the value's index (the values past the last "X" are cut at the
    // end of the label).
    void grow(int Index)
    {
        if (std::size_t(Index) >= Label.Placements.size())
            Label.Placements.resize(std::size_t(Index) + 1);
    }
    // False when the value is no number.
    bool apply(char Letter, int Index, const char* From, const char* To)
    {
        Value.assign(From, To);
        const std::size_t comma = Value.find(',');
        if (comma != std::string::npos)
            Value[comma] = '.';
        double v = 0;
        // Checked before the letter is looked at, so unknown keys and P need a number as well,
        // though it is not used.
        if (!DmfParseReal(Value.data(), Value.data() + Value.size(), v))
            return false;
        switch (Letter) {
        case 'X':
            grow(Index);
            Label.Placements[std::size_t(Index)].X = TExtended::FromDouble(v);
            ++XCount;
            break;
        case 'Y':
            grow(Index);
            Label.Placements[std::size_t(Index)].Y = TExtended::FromDouble(v);
            break;
        case 'Z':
            grow(Index);
            Label.Placements[std::size_t(Index)].Z = TExtended::FromDouble(v);
            break;
        case 'O':
            grow(Index);
            Label.Placements[std::size_t(Index)].O = DmfTruncToInt(v);
            break;
        case 'L': {
            grow(Index);
            TLabelInfo& p = Label.Placements[std::size_t(Index)];
            const int l = DmfTruncToInt(v);
            // L packs two alignments, the low byte into HAlign and the next into VAlign: 258 is 1
            // * 256 + 2, so VAlign 1 and HAlign 2. Bytes other than 1 or 2 become 0. The hidden
            // mark is tested first, since its low byte is no alignment.
            if ((l & 0x81) == 0x81) {
                p.Hidden = 1;
            } else {
                p.Hidden = 0;
                const int h = l & 0xFF;
                const int w = (l >> 8) & 0xFF;
                p.HAlign = std::uint8_t(h == 1 || h == 2 ? h : 0);
                p.VAlign = std::uint8_t(w == 1 || w == 2 ? w : 0);
            }
            break;
        }
        case 'S':
            Label.S = DmfTruncToInt(v);
            break;
        case 'P':
            Label.P = 1;
            break;
        default:
            break;
        }
        return true;
    }
};

// The keys of one label from the first key letter up to End.
void readKeys(LabelReading& R, const char* Key, const char* End)
{
    while (Key < End) {
        const char* keyEnd = find(Key, End, KeyStart);
        // Two key marks in a row enclose an empty key, which has no letter to read.
        if (Key == keyEnd) {
            Key = skip(keyEnd, End, 1);
            continue;
        }
        // Key letters count in either case. The cast matters because toupper is undefined for
        // negative char values.
        const char letter = char(std::toupper(static_cast<unsigned char>(*Key)));
        const char* value = Key + 1;
        const char* next = skip(keyEnd, End, 1);
        // The position of a value between the bars is the index of the placement it belongs to,
        // which is how the X, Y, Z, O and L lists are joined.
        for (int index = 0;; ++index) {
            const char* bar = find(value, keyEnd, '|');
            // In "X10|?|Y5" the 10 is stored, "?" ends the X list, and "Y5" then sets Y of the
            // first placement.
            if (!R.apply(letter, index, value, bar)) {
                // What follows the bad value is read as a new key.
                if (bar < keyEnd)
                    next = bar + 1;
                break;
            }
            if (bar >= keyEnd)
                break;
            value = bar + 1;
        }
        Key = next;
    }
}

void readLabels(TVectorMap& Map, TMapObject& Object, const char* From, const char* End, int LastParamNumber)
{
    for (const char* p = From; p < End;) {
        const char* labelEnd = find(p, End, LabelEnd);
        // Searched up to the label's own end, so a label without a text mark cannot borrow the one
        // of the next label.
        const char* numberEnd = find(p, labelEnd, TextStart);
        bool ok = false;
        const int number = DmfStrictInt(p, numberEnd, &ok);
        // Numbers down to -10 are looked up. The -11 written for a parameter outside the map's
        // list falls below that, so such a label is dropped on reading.
        TMapParam* param =
            ok && number >= -10 && number <= LastParamNumber ? Map.ParamByNumber(number) : nullptr;
        if (param) {
            auto label = std::make_unique<TMapLabel>(&Object);
            label->SetParam(param);
            const char* text = skip(numberEnd, labelEnd, 1);
            const char* keys = find(text, labelEnd, KeyStart);
            label->Text = decode(text, keys);
            LabelReading reading(*label);
            readKeys(reading, skip(keys, labelEnd, 1), labelEnd);
            const bool shrinks = label->Placements.size() > std::size_t(reading.XCount);
            // Placements without an X are cut: two X and three Y values leave two placements, and
            // a label without X keeps none.
            label->Placements.resize(std::size_t(reading.XCount));
            if (shrinks)
                label->Placements.shrink_to_fit();
            // Tells only whether the label has placements; hiding is kept for each placement in
            // Hidden.
            label->Visible = label->Placements.empty() ? 0 : 1;
            Object.AppendLabel(std::move(label));
        }
        // Steps over this label's end mark and the next label's start mark, so each turn begins at
        // a number.
        p = skip(labelEnd, End, 2);
    }
}

// ---- Writing ----

void append(QByteArray& Out, const QString& Text)
{
    Out.append(engine::Cp1251Encode(Text));
}

void appendNumber(QByteArray& Out, long long Value)
{
    Out.append(QByteArray::number(Value));
}

void writeTablePart(QByteArray& Out, const TMapTable& Table)
{
    // The lines must follow the order of the keyword list in readTablePart, which does not look
    // back for a missed one. The line break comes before NOHEADER and not after ROWS, because the
    // last keyword line ends with the BEL.
    Out.append("COLS ");
    appendNumber(Out, qsizetype(Table.Columns.size()));
    for (const TTableColumn& c : Table.Columns) {
        Out.append(' ');
        Out.append(c.Align == 1 ? 'C' : c.Align == 2 ? 'R' : 'L');
        if (c.Plain == 0)
            Out.append('+');
        appendNumber(Out, c.Width);
    }
    Out.append(LineFeed);
    if (Table.RowHeight > 0) {
        Out.append("ROWHEIGHT ");
        appendNumber(Out, Table.RowHeight);
        Out.append(LineFeed);
    }
    if (!Table.Format.isEmpty()) {
        Out.append("FORMAT ");
        append(Out, Table.Format);
        Out.append(LineFeed);
    }
    Out.append("ROWS ");
    appendNumber(Out, Table.Rows);
    if (Table.HasHeader == 0) {
        Out.append(LineFeed);
        Out.append("NOHEADER");
    }
    Out.append(Bell);
    for (int row = 0; row < Table.Rows; ++row) {
        for (std::size_t col = 0; col < Table.Columns.size(); ++col) {
            if (col > 0)
                Out.append(Tab);
            QString cell = Table.Cell(int(col), row);
            append(Out, cell.replace(QStringLiteral("\r\n"), QStringLiteral("||")));
        }
        // The last row needs its LF too: reading counts only lines ended by one and looks for the
        // labels behind the last.
        Out.append(LineFeed);
    }
}

// Writes one value for every placement, defaults included, so that the indexes of all lists agree
// on reading. Value turns a placement into the bytes of its number.
template <typename F>
void writeKey(QByteArray& Out, char Letter, const std::vector<TLabelInfo>& Placements, F Value)
{
    Out.append(KeyStart);
    Out.append(Letter);
    for (std::size_t i = 0; i < Placements.size(); ++i) {
        if (i > 0)
            Out.append('|');
        Out.append(Value(Placements[i]));
    }
}

QByteArray realText(const TExtended& Value)
{
    // The 10-byte value passes through a double, so digits beyond a double's precision are not
    // written.
    return FloatToStrGeneral(Value.ToDouble()).toLatin1();
}

void writeLabel(QByteArray& Out, const TMapLabel& Label, int Number)
{
    Out.append(LabelStart);
    appendNumber(Out, Number);
    Out.append(TextStart);
    append(Out, Label.Text);
    if (!Label.Placements.empty()) {
        const auto& ps = Label.Placements;
        writeKey(Out, 'X', ps, [](const TLabelInfo& p) { return realText(p.X); });
        writeKey(Out, 'Y', ps, [](const TLabelInfo& p) { return realText(p.Y); });
        writeKey(Out, 'Z', ps, [](const TLabelInfo& p) { return realText(p.Z); });
        writeKey(Out, 'O', ps, [](const TLabelInfo& p) { return QByteArray::number(p.O); });
        const bool visible = Label.Visible != 0;
        writeKey(Out, 'L', ps, [visible](const TLabelInfo& p) {
            // A label that is not visible writes the hidden mark for all its placements. Otherwise
            // VAlign 2 and HAlign 1 give 513, which reading splits back into the same pair.
            return QByteArray::number(visible && !p.Hidden ? p.VAlign * 256 + p.HAlign : 129);
        });
    }
    if (Label.S > 0) {
        Out.append(KeyStart);
        Out.append('S');
        appendNumber(Out, Label.S);
    }
    if (Label.P) {
        Out.append(KeyStart);
        // The flag is carried by the key's presence; the 0 is there because reading drops a key
        // without a valid number.
        Out.append("P0");
    }
    Out.append(LabelEnd);
}

} // namespace

namespace DmfObjectText {

void Read(TVectorMap& Map, TMapObject& Object, const char* Text, qsizetype Size, int LastParamNumber)
{
    const char* end = Text + Size;
    const char* labels = skip(Text, end, 1);
    // Replaces the default start, which merely passes the first label's start mark, since the
    // labels of a table follow its cells.
    if (auto* table = dynamic_cast<TMapTable*>(&Object))
        labels = readTablePart(*table, Text, end);
    readLabels(Map, Object, labels, end, LastParamNumber);
}

void Write(QByteArray& Out, const TMapObject& Object, const std::function<int(const TMapParam*)>& ParamNumber)
{
    if (const auto* table = dynamic_cast<const TMapTable*>(&Object))
        writeTablePart(Out, *table);
    for (int i = 0; i < Object.LabelCount(); ++i) {
        const TMapLabel* label = Object.Labels(i);
        // A label without a parameter has no number to be written under and is left out.
        if (label->Param())
            writeLabel(Out, *label, ParamNumber(label->Param()));
    }
}

} // namespace DmfObjectText
