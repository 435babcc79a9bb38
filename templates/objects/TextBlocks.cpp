/*
 * Recognises a text that opens with the token of a built-in block and draws the block's data as a
 * table or, for the boundary description, as columns of text. FindTextBlock picks the block,
 * ReadBlockOption reads the settings written behind the token, and DrawTextBlock hands the data to
 * the drawing function for the block's code. Data lines are parted by carriage returns and their
 * fields by tabs. The table functions share RuledTable: an optional title comes first, then the
 * rows, and the grid last, because its height depends on the rows drawn.
 */
#include "templates/objects/TextBlocks.h"

#include "core/base/Strings.h"
#include "core/templates/TemplateUnits.h"
#include "templates/names/InfoItems.h"

#include <QFontMetrics>
#include <QPainter>
#include <QStringList>

#include <algorithm>
#include <array>
#include <vector>

namespace {

// A new block needs an entry here and a case in DrawTextBlock; without the case it would be
// recognised but draw nothing.
constexpr std::array<TTextBlock, 10> Blocks{{
    {70, "boundary description"},
    {71, "boundary description"},
    {72, "boundary description"},
    {74, "co-owner list"},
    {75, "co-owner list"},
    {76, "restriction list"},
    {81, "land-use explication"},
    {84, "land-use list"},
    {83, "real-estate list"},
    {82, "restriction explication"},
}};

constexpr int Left = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;
constexpr int Centre = Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap;

// QRect takes a width and a height, and its right() lies one pixel short of left() + width(). For
// this reason the code here computes edges as left plus width.
QRect rectLTRB(int L, int T, int R, int B)
{
    return QRect(L, T, R - L, B - T);
}

// The lines of an item: parted by carriage returns, empty lines in the middle kept, none at the end.
QStringList splitLines(const QString& Text)
{
    // The end is trimmed because some blocks take their last lines as totals. "a\r\rb\r\r" gives
    // "a", "", "b", and an empty text gives an empty list.
    QStringList lines = Text.split(QLatin1Char('\r'));
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

QString field(const QStringList& Fields, int Index)
{
    // QStringList::value returns an empty string outside the list, so a line with too few tabs
    // yields blank cells.
    return Fields.value(Index);
}

QString trimRight(const QString& S)
{
    qsizetype n = S.size();
    // Tabs count as blanks here, so empty fields at the end of a line disappear; RuledTable::Row
    // shows the missing cells as blank.
    while (n > 0 && S.at(n - 1).unicode() <= ' ')
        --n;
    return S.left(n);
}

// Text in the area's font colour (Qt draws text with the pen); the pen is put back.
void drawText(TBlockArea& A, const QRect& Rect, int Flags, const QString& Text)
{
    const QPen pen = A.Canvas.pen();
    A.Canvas.setPen(A.FontColor);
    QString shown = Text;
    // Qt breaks lines at a line feed, while the data uses carriage returns.
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    A.Canvas.drawText(Rect, Flags, shown);
    A.Canvas.setPen(pen);
}

void setFontStyle(QPainter& C, bool Bold, bool Italic)
{
    QFont f = C.font();
    f.setBold(Bold);
    f.setItalic(Italic);
    C.setFont(f);
}

// A ruled table of the blocks: rows of a fixed height starting 1 mm below the table top, a line
// under each row, and at the end the top line and the column lines over every row drawn.
class RuledTable {
public:
    RuledTable(TBlockArea& Area, int RowHeightMm, const std::vector<int>& WidthsMm)
        : a_(Area), left_(Area.R.left()), top_(Area.R.top()), rowPx_(MmToPxY(RowHeightMm))
    {
        // Widths are summed in millimetres before conversion, so rounding errors do not pile up
        // from column to column. Widths 10, 73 and 17 put the lines at 0, 10, 83 and 100 mm from
        // the left edge.
        int sum = 0;
        xs_.push_back(left_);
        for (int w : WidthsMm) {
            sum += w;
            xs_.push_back(left_ + MmToPxX(sum));
        }
    }

    // The title one point larger, centred, in 5 mm above the table, which moves down.
    void Title(const QString& Text)
    {
        const QFont font = a_.Canvas.font();
        QFont larger = font;
        larger.setPointSize(font.pointSize() + 1);
        a_.Canvas.setFont(larger);
        drawText(a_, rectLTRB(left_, top_, a_.R.left() + a_.R.width(), top_ + MmToPxY(5)), Centre, Text);
        a_.Canvas.setFont(font);
        // Rows and grid are measured from top_, so a title has to be drawn before the first row.
        top_ += MmToPxY(5);
    }

    void Header(const QStringList& Cells)
    {
        const bool bold = a_.Canvas.font().bold();
        // The header is italic in the current weight; the rows after it are upright.
        setFontStyle(a_.Canvas, bold, true);
        Row(Cells, std::vector<int>(Cells.size(), Centre));
        setFontStyle(a_.Canvas, bold, false);
    }

    // One row; a cell's text runs from 1 mm right of its column's left line to the right line.
    void Row(const QStringList& Cells, const std::vector<int>& Flags)
    {
        // The number of columns decides, not the number of cells: surplus cells are dropped and
        // missing ones stay blank. Flags needs an entry for every column, since at() throws
        // otherwise.
        const int top = RowTop(rows_);
        for (size_t k = 0; k + 1 < xs_.size(); ++k)
            drawText(a_, cell(k, top), Flags.at(k), Cells.value(qsizetype(k)));
        ++rows_;
        // The line is measured from the table top without the 1 mm text offset. With 7 mm rows the
        // first row's text starts at 1 mm and its line lies at 7 mm.
        const int y = top_ + rows_ * rowPx_;
        a_.Canvas.drawLine(left_, y, xs_.back(), y);
    }

    // Leaves the font in normal weight, whatever it was before.
    void BoldRow(const QStringList& Cells, const std::vector<int>& Flags)
    {
        const bool italic = a_.Canvas.font().italic();
        setFontStyle(a_.Canvas, true, italic);
        Row(Cells, Flags);
        setFontStyle(a_.Canvas, false, italic);
    }

    // The top line and the column lines (the left edge included) down over every row drawn.
    void Grid()
    {
        // Uses the final row count, so rows added after this call would have no column lines.
        a_.Canvas.drawLine(left_, top_, xs_.back(), top_);
        for (int x : xs_)
            a_.Canvas.drawLine(x, top_, x, top_ + rows_ * rowPx_);
    }

    int RowTop(int Row) const { return top_ + MmToPxY(1) + Row * rowPx_; }
    // The text rectangle of column K in the row that starts at Top.
    QRect cell(size_t K, int Top) const
    {
        return rectLTRB(xs_[K] + MmToPxX(1), Top, xs_[K + 1], Top + rowPx_);
    }
    int ColumnRight(size_t K) const { return xs_[K + 1]; }
    int Rows() const { return rows_; }
    // True when one more row would end below the area's bottom.
    bool NextRowOverflows() const { return RowTop(rows_ + 1) > a_.R.top() + a_.R.height(); }

private:
    TBlockArea& a_;
    int left_;
    int top_;
    int rowPx_;
    int rows_ = 0;
    // The left edge followed by the right edge of each column, hence one entry more than there are
    // columns.
    std::vector<int> xs_;
};

// The free column: the area's width less the fixed columns, at least 5 mm (5 or less gives 5).
int freeWidth(const TBlockArea& A, int Fixed)
{
    // For an area 100 mm wide with 27 mm fixed, the free column gets 73 mm. At 30 mm it would get
    // 3, is raised to 5, and the table becomes 32 mm wide, beyond the area.
    return std::max(5, A.WidthMm - Fixed);
}

int rowHeight(const TBlockArea& A, const TTextBlock& Block, int Default)
{
    // Lets the template's author override the row height behind the token: "ВЫСОТА=9" gives rows
    // of 9 mm.
    return ReadBlockOption(A.Text, TextBlockPrefix(Block), QStringLiteral("ВЫСОТА"), Default);
}

const TTextBlock& block(int Code)
{
    // The result of the search is dereferenced unchecked, so Code must be one of the codes in
    // Blocks.
    return *std::find_if(Blocks.begin(), Blocks.end(), [&](const TTextBlock& b) { return b.Code == Code; });
}

QString runningNumber(int& Number, bool Shown)
{
    // A row without a number does not use one up: the next numbered row continues the sequence.
    return Shown ? QString::number(++Number) + QLatin1Char('.') : QString();
}

// ---- the legend samples of the restriction explication ----

struct LegendKind {
    // Compared exactly with the first field of a restriction line.
    const char16_t* Kind;
    QColor Colour;
    Qt::BrushStyle Hatch;
    const char16_t* Symbol;
};

const std::array<LegendKind, 8>& legendKinds()
{
    static const std::array<LegendKind, 8> kinds{{
        {u"ЛЭП", QColor(255, 0, 0), Qt::BDiagPattern, u"леп"},
        {u"Канализация", QColor(128, 0, 0), Qt::BDiagPattern, u"к"},
        {u"Телефонная линия", QColor(0, 0, 128), Qt::FDiagPattern, u"•"},
        {u"Теплотрасса", QColor(128, 128, 0), Qt::HorPattern, u"т"},
        {u"Водопровод", QColor(0, 128, 0), Qt::VerPattern, u"в"},
        {u"Газопровод", QColor(255, 255, 0), Qt::HorPattern, u"г"},
        {u"Водоохранная", QColor(0, 0, 255), Qt::VerPattern, u""},
        {u"Другое", QColor(255, 255, 255), Qt::SolidPattern, u""},
    }};
    return kinds;
}

void drawLegendSample(TBlockArea& A, const QRect& Cell, int ColumnRight, const QString& Kind)
{
    QPainter& c = A.Canvas;
    // In a 30 mm column with 7 mm rows the cell begins 1 mm inside the column, so the sample runs
    // from 3 to 27 mm and is 5 mm high.
    const QRect sample = rectLTRB(Cell.left() + MmToPxX(2), Cell.top(), ColumnRight - MmToPxX(3),
                                  Cell.top() + Cell.height() - MmToPxY(2));
    c.fillRect(sample, Qt::white);
    const auto& kinds = legendKinds();
    const auto kind = std::find_if(kinds.begin(), kinds.end(),
                                   [&](const LegendKind& k) { return Kind == QString::fromUtf16(k.Kind); });
    QString symbol;
    if (kind != kinds.end()) {
        c.setPen(QPen(kind->Colour, 1, Qt::DotLine));
        c.setBrush(QBrush(kind->Colour, kind->Hatch));
        symbol = QString::fromUtf16(kind->Symbol);
    } else {
        // A kind missing from the table gets an empty black dotted frame without a symbol.
        c.setPen(QPen(Qt::black, 1, Qt::DotLine));
        c.setBrush(Qt::NoBrush);
    }
    c.drawRect(sample);
    // Symbols of one or three characters get a short dash on both sides. The gap in the middle
    // leaves room for the text: the dashes run from 1 to 3 mm off the centre for one character and
    // from 3 to 5 mm for three.
    if (symbol.size() == 1 || symbol.size() == 3) {
        drawText(A, Cell, Qt::AlignHCenter | Qt::AlignTop, symbol);
        c.setPen(QPen(Qt::black, 1, Qt::SolidLine));
        const int y = (Cell.top() + Cell.top() + Cell.height()) / 2 - MmToPxY(1);
        const int cx = (Cell.left() + Cell.left() + Cell.width()) / 2;
        const int inner = MmToPxX(symbol.size() == 1 ? 1 : 3);
        const int outer = MmToPxX(symbol.size() == 1 ? 3 : 5);
        c.drawLine(cx - outer, y, cx - inner, y);
        c.drawLine(cx + inner, y, cx + outer, y);
    }
    // Row draws its lines with the pen left here, so the dotted coloured one must not remain.
    c.setPen(QPen(Qt::black, 1, Qt::SolidLine));
    c.setBrush(Qt::NoBrush);
    // The change lasts beyond this sample: the cells drawn after it are black as well.
    A.FontColor = Qt::black;
}

// ---- the lists of the state act ----

// Rows of numbered lines; drawing stops after the first row whose next row would not fit.
void drawNumberedRows(RuledTable& Table, const QStringList& Lines, int First, int Last,
                      const std::vector<int>& Flags)
{
    // First and Last count from 1, and First must be at least 1 because n - 1 is the index. A Last
    // beyond the list is harmless.
    for (int n = First; n <= Last && n <= Lines.size(); ++n) {
        const QString line = trimRight(Lines.at(n - 1));
        if (line.isEmpty())
            continue;
        Table.Row(QStringList{QString::number(n) + QLatin1Char('.')} + line.split(QLatin1Char('\t')), Flags);
        // Checked after drawing, so at least one row appears even in a very low area. With 15 mm
        // rows in a 50 mm area the check gives 46 mm after two rows and 61 mm after three, so
        // three are drawn.
        if (Table.NextRowOverflows())
            break;
    }
    // With no row drawn, not even the top line appears.
    if (Table.Rows() > 0)
        Table.Grid();
}

} // namespace

std::span<const TTextBlock> TextBlocks()
{
    return Blocks;
}

QString TextBlockPrefix(const TTextBlock& Block)
{
    // The closing bracket belongs to the prefix, so a block whose name merely begins like
    // another's is not mistaken for it.
    return QStringLiteral("[ИНФО ") + InfoItemName(Block.Code) + QLatin1Char(']');
}

const TTextBlock* FindTextBlock(const QString& Text)
{
    // Every block's prefix opens so.
    if (!Text.startsWith(QStringLiteral("[ИНФО ")))
        return nullptr;
    for (const TTextBlock& b : Blocks)
        if (Text.startsWith(TextBlockPrefix(b)))
            return &b;
    return nullptr;
}

// Reads "Name=value" from a comma-separated list behind the prefix. " С = 3, ПО = 8" becomes
// "С=3,ПО=8", which gives 3 for "С" and 8 for "ПО". Names ignore case, and the last of several
// equal names wins. A missing option, a value that is no integer, one too large for int, and zero
// or less all give Default.
int ReadBlockOption(const QString& Text, const QString& Prefix, const QString& Name, int Default)
{
    QString options = Text.startsWith(Prefix) ? Text.mid(Prefix.size()) : Text;
    options.remove(QLatin1Char(' '));
    options.remove(QLatin1Char(':'));
    QString value;
    bool found = false;
    for (const QString& item : options.split(QLatin1Char(','))) {
        const qsizetype eq = item.indexOf(QLatin1Char('='));
        if (eq < 0 || item.left(eq).compare(Name, Qt::CaseInsensitive) != 0)
            continue;
        value = item.mid(eq + 1);
        found = true;
    }
    if (!found || !IsIntegerText(value))
        return Default;
    bool ok = false;
    const int v = value.toInt(&ok);
    return ok && v > 0 ? v : Default;
}

void DrawTextBlock(const TTextBlock& Block, TBlockArea& Area, const QString& Lines)
{
    switch (Block.Code) {
    case 70:
    case 71:
    case 72:
        DrawBoundaryDescription(Area, Lines, Block.Code);
        break;
    case 74:
    case 75:
        DrawCoOwnerList(Area, Lines, Block.Code);
        break;
    case 76:
        DrawRestrictionList(Area, Lines);
        break;
    case 81:
        DrawLandUseExplication(Area, Lines);
        break;
    case 84:
        DrawLandUseList(Area, Lines);
        break;
    case 83:
        DrawRealEstateList(Area, Lines);
        break;
    case 82:
        DrawRestrictionExplication(Area, Lines);
        break;
    default:
        break;
    }
}

void DrawLandUseExplication(TBlockArea& A, const QString& Lines)
{
    const int c = freeWidth(A, 27);
    RuledTable table(A, rowHeight(A, block(81), 7), {10, c, 17});
    table.Title(QStringLiteral("Експлікація земельних угідь"));
    table.Header({QStringLiteral("№ п/п"), QStringLiteral("Назва угіддя"), QStringLiteral("Площа, га")});
    const QStringList lines = splitLines(Lines);
    // The last two lines are totals, drawn bold and without a number. Five lines give three rows
    // and two totals; a single line is a total.
    const qsizetype totals = std::min<qsizetype>(2, lines.size());
    int number = 0;
    for (qsizetype i = 0; i < lines.size() - totals; ++i) {
        if (lines.at(i).isEmpty())
            continue;
        const QStringList f = lines.at(i).split(QLatin1Char('\t'));
        // A "-1" in the second field marks a row without a number and moves the area to the third
        // field. "A\t1.5" shows 1.5 with a number, "B\t-1\t0.5" shows 0.5 without one.
        const bool marked = field(f, 1) == QStringLiteral("-1");
        table.Row({runningNumber(number, !marked), field(f, 0), marked ? field(f, 2) : field(f, 1)},
                  {Centre, Left, Centre});
    }
    for (qsizetype i = lines.size() - totals; i < lines.size(); ++i) {
        const QStringList f = lines.at(i).split(QLatin1Char('\t'));
        table.BoldRow({QString(), field(f, 0), field(f, 1)}, {Centre, Left, Centre});
    }
    table.Grid();
}

void DrawLandUseList(TBlockArea& A, const QString& Lines)
{
    const int c = freeWidth(A, 44);
    RuledTable table(A, rowHeight(A, block(84), 9), {10, c, 17, 17});
    table.Title(QStringLiteral("Перелік земельних угідь"));
    table.Header({QStringLiteral("№ п/п"), QStringLiteral("Назва угіддя"), QStringLiteral("Код"),
                  QStringLiteral("Площа, га")});
    const QStringList lines = splitLines(Lines);
    int number = 0;
    // Stops before the last line, which is the total drawn in bold below.
    for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
        if (lines.at(i).isEmpty())
            continue;
        // The data holds code, name, area, while the table shows the name before the code.
        const QStringList f = lines.at(i).split(QLatin1Char('\t'));
        table.Row({runningNumber(number, field(f, 0) != QStringLiteral("-1")), field(f, 1), field(f, 0),
                   field(f, 2)},
                  {Centre, Left, Centre, Centre});
    }
    if (!lines.isEmpty()) {
        const QStringList f = lines.last().split(QLatin1Char('\t'));
        table.BoldRow({QString(), field(f, 1), QString(), field(f, 2)}, {Centre, Left, Centre, Centre});
    }
    table.Grid();
}

void DrawRealEstateList(TBlockArea& A, const QString& Lines)
{
    const QStringList lines = splitLines(Lines);
    // Without data not even title and header are drawn, unlike the two land-use tables above.
    if (lines.isEmpty())
        return;
    const int c = freeWidth(A, 44);
    RuledTable table(A, rowHeight(A, block(83), 5), {10, c, 17, 17});
    table.Title(QStringLiteral("Перелік контурів об'єктів нерухомого майна"));
    table.Header({QStringLiteral("№ п/п"), QStringLiteral("Назва угідь"), QStringLiteral("Літера"),
                  QStringLiteral("Площа, га")});
    int number = 0;
    for (const QString& line : lines) {
        if (line.isEmpty())
            continue;
        const QStringList f = line.split(QLatin1Char('\t'));
        const bool marked = field(f, 0) == QStringLiteral("-1");
        // There is no total here: the last line is an ordinary row. A marked line shows neither a
        // number nor its "-1".
        table.Row(
            {runningNumber(number, !marked), field(f, 1), marked ? QString() : field(f, 0), field(f, 2)},
            {Centre, Centre, Centre, Centre});
    }
    table.Grid();
}

void DrawRestrictionExplication(TBlockArea& A, const QString& Lines)
{
    const QStringList lines = splitLines(Lines);
    // An empty list is a statement of its own: a larger bold notice replaces the table, and its
    // carriage return becomes a line break in drawText.
    if (lines.isEmpty()) {
        QFont f = A.Canvas.font();
        f.setPointSize(f.pointSize() + 2);
        f.setBold(true);
        A.Canvas.setFont(f);
        drawText(A, rectLTRB(A.R.left(), A.R.top(), A.R.left() + A.R.width(), A.R.top() + MmToPxY(12)),
                 Centre, QStringLiteral("Обмеження(обтяженя) на \rземельну ділянку відсутні"));
        return;
    }
    const int c = freeWidth(A, 74);
    RuledTable table(A, rowHeight(A, block(82), 7), {30, 27, c, 17});
    table.Title(QStringLiteral("Перелік обмежень та обтяжень у використанні земельної ділянки"));
    table.Header({QStringLiteral("Умовні позначення"), QStringLiteral("Код обмеження"),
                  QStringLiteral("Назва"), QStringLiteral("Площа, га")});
    for (const QString& line : lines) {
        if (line.isEmpty())
            continue;
        const QStringList f = line.split(QLatin1Char('\t'));
        // Taken before Row raises the row count, so that the sample lands in the row about to be
        // drawn; Row then leaves the first cell blank.
        const int top = table.RowTop(table.Rows());
        drawLegendSample(A, table.cell(0, top), table.ColumnRight(0), field(f, 0));
        table.Row({QString(), field(f, 1), field(f, 2), field(f, 3)}, {Centre, Centre, Centre, Centre});
    }
    table.Grid();
}

void DrawCoOwnerList(TBlockArea& A, const QString& Lines, int Variant)
{
    const QStringList lines = splitLines(Lines);
    const TTextBlock& b = block(Variant == 75 ? 75 : 74);
    const QString prefix = TextBlockPrefix(b);
    const int first = ReadBlockOption(A.Text, prefix, QStringLiteral("С"), 1);
    const int last = ReadBlockOption(A.Text, prefix, QStringLiteral("ПО"), int(lines.size()));
    // These widths are fixed and add up to 163 or 109 mm, whatever the width of the area. The
    // first column holds the number that drawNumberedRows puts before the fields.
    const std::vector<int> widths =
        Variant == 75 ? std::vector<int>{12, 52, 33, 39, 27} : std::vector<int>{7, 52, 26, 24};
    std::vector<int> flags(widths.size(), Left);
    flags.back() = Centre;
    if (Variant == 75)
        flags[2] = Centre;
    RuledTable table(A, rowHeight(A, b, 15), widths);
    drawNumberedRows(table, lines, first, last, flags);
}

void DrawRestrictionList(TBlockArea& A, const QString& Lines)
{
    const QStringList lines = splitLines(Lines);
    // The six fixed columns add up to 122 mm. There is neither title nor header, and rows are
    // drawn until the next would not fit.
    RuledTable table(A, rowHeight(A, block(76), 10), {11, 30, 20, 22, 20, 19});
    drawNumberedRows(table, lines, 1, int(lines.size()), {Centre, Centre, Centre, Left, Centre, Centre});
}

void DrawBoundaryDescription(TBlockArea& A, const QString& Lines, int Variant)
{
    struct Layout {
        double StepMm;
        int PerColumn;
        int Leading;
    };
    const Layout layout = Variant == 71   ? Layout{4.5, 10, 4}
                          : Variant == 72 ? Layout{7.0, 10, 4}
                                          : Layout{6.0, 6, 6};
    QStringList lines = splitLines(Lines);
    // Keeps the index into AdjoinerLetters at 83 or below.
    if (lines.size() > 84)
        lines = lines.mid(0, 84);
    const qsizetype n = lines.size();
    QPainter& c = A.Canvas;
    int columnLeft = A.R.left();
    int columnRight = A.R.left();
    for (qsizetype i = 0; i < n; ++i) {
        // A column begins where the previous one ended and is as wide as its widest line plus 15
        // mm, so its lines are measured before the first is drawn.
        if (i % layout.PerColumn == 0) {
            columnLeft = columnRight;
            int widest = 0;
            const QFontMetrics metrics(c.font(), c.device());
            for (qsizetype k = i; k < std::min(n, i + layout.PerColumn); ++k)
                widest =
                    std::max(widest, metrics.horizontalAdvance(QStringLiteral("А до А    ") + lines.at(k)));
            columnRight = columnLeft + MmToPxX(10) + widest + MmToPxX(5);
        }
        QString name = lines.at(i);
        QString from = AdjoinerLetters.at(i);
        // The last line leads back to the first letter and closes the boundary: three lines use
        // the letter pairs 0-1, 1-2 and 2-0.
        QString to = AdjoinerLetters.at(i + 1 == n ? 0 : i + 1);
        // A line with tabs brings its own letters as name, from, to, and these replace the running
        // ones.
        if (name.contains(QLatin1Char('\t'))) {
            const QStringList f = name.split(QLatin1Char('\t'));
            name = field(f, 0);
            from = field(f, 1);
            to = field(f, 2);
        }
        // The first lines omit their starting letter and begin 3 mm further right, at 10 instead
        // of 7 mm. That is the whole first column with six lines a column, and four of ten
        // otherwise.
        const bool leading = i < layout.Leading;
        const QString text =
            (leading ? QString() : from) + QStringLiteral(" до ") + to + QStringLiteral("   ") + name;
        c.setFont(QFont(QStringLiteral("Arial"), 8));
        const QFontMetrics metrics(c.font(), c.device());
        const int x = columnLeft + MmToPxX(leading ? 10 : 7);
        const int y = A.R.top() + MmToPxY(layout.StepMm * double(i % layout.PerColumn));
        const QPen pen = c.pen();
        c.setPen(A.FontColor);
        // Drawing at a point places the baseline there; adding the ascent makes y the top of the
        // text.
        c.drawText(QPoint(x, y + metrics.ascent()), text);
        c.setPen(pen);
    }
}
