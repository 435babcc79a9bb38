/*
 * Lays out the vertices of a land parcel as a text table in one of four fixed layouts. Each vertex
 * gives two rows, one for the point and one for the side; when a block of rows is full, the next
 * block goes to the right of it on the same lines. TCatalogueSheet takes the vertices in order
 * through AddVertex and gives the text through Finish. Until then a line is a list of pieces,
 * pointing at fixed strings or at stretches of Pool_, which Finish joins into one string.
 */
#include "templates/reports/CatalogueSheet.h"

#include <QVarLengthArray>

#include <algorithm>
#include <array>

namespace {

using C = TCatalogueColumn;

const QString Rule = QStringLiteral("¦");
// Pieces keep the address of this string, so it must outlive the sheets; a local one would not do.
const QString BlockGap = QStringLiteral("   ");
// The number of lines in each layout's Headers, and so the index of the line where the rows of a
// later block start.
constexpr int HeaderLines = 5;

// Built on the first call and kept to the end of the program, so the pointers CatalogueLayout
// hands out stay valid. A column's width plus two spaces has to match the dashes of its header:
// width 12 for X goes with 14. Each column sets just one of its two row flags, so directions and
// distances stand in a different row from numbers and coordinates.
const std::array<TCatalogueLayout, 4>& layouts()
{
    static const std::array<TCatalogueLayout, 4> all{{
        {TCatalogueKind::AreaStatement,
         {QStringLiteral("                                  Відомість                                   "),
          QStringLiteral("                      обчислення площі земельної ділянки                      ")},
         {QStringLiteral(
              " ------------------------------------------------------------------------------------- "),
          QStringLiteral(
              "¦  Номер  ¦  Назва  ¦ Внутрiшнi  ¦ Дирекцiйнi ¦ Вiдстань ¦          Координати         ¦"),
          QStringLiteral(
              "¦  точки  ¦  точки  ¦    кути    ¦    кути    ¦    (м)   ¦-----------------------------¦"),
          QStringLiteral(
              "¦         ¦         ¦            ¦            ¦          ¦      x       ¦      y       ¦"),
          QStringLiteral(
              "¦---------+---------+------------+------------+----------+--------------+--------------¦")},
         {{C::Number, 7, true, false},
          {C::Name, 7, true, false},
          {C::InnerAngle, 10, true, false},
          {C::DirAngle, 10, false, true},
          {C::Distance, 8, false, true},
          {C::X, 12, true, false},
          {C::Y, 12, true, false}}},
        {TCatalogueKind::DirectionsDistances,
         {QStringLiteral("              Каталог              "),
          QStringLiteral("   дирекційних кутів і відстаней   ")},
         {QStringLiteral(" --------------------------------- "),
          QStringLiteral("¦  Номер  ¦ Дирекцiйнi ¦ Вiдстань ¦"),
          QStringLiteral("¦  точки  ¦    кути    ¦    (м)   ¦"),
          QStringLiteral("¦         ¦            ¦          ¦"),
          QStringLiteral("¦---------+------------+----------¦")},
         {{C::Number, 7, true, false}, {C::DirAngle, 10, false, true}, {C::Distance, 8, false, true}}},
        {TCatalogueKind::LineLengths,
         {QStringLiteral("         Каталог      "), QStringLiteral("      довжин ліній    ")},
         {QStringLiteral(" -------------------- "), QStringLiteral("¦  Номер  ¦ Вiдстань ¦"),
          QStringLiteral("¦  точки  ¦    (м)   ¦"), QStringLiteral("¦         ¦          ¦"),
          QStringLiteral("¦---------+----------¦")},
         {{C::Number, 7, true, false}, {C::Distance, 8, false, true}}},
        {TCatalogueKind::CornerPoints,
         {QStringLiteral("                Координати поворотних точок                 "),
          QStringLiteral("                     земельної ділянки                      ")},
         {QStringLiteral(" ------------------------------------------------------------ "),
          QStringLiteral("¦  Номер  ¦  Назва  ¦ Вiдстань ¦          Координати         ¦"),
          QStringLiteral("¦  точки  ¦  точки  ¦    (м)   ¦-----------------------------¦"),
          QStringLiteral("¦         ¦         ¦          ¦      x       ¦      y       ¦"),
          QStringLiteral("¦---------+---------+----------+--------------+--------------¦")},
         {{C::Number, 7, true, false},
          {C::Name, 7, true, false},
          {C::Distance, 8, false, true},
          {C::X, 12, true, false},
          {C::Y, 12, true, false}}},
    }};
    return all;
}

} // namespace

// Kind is a plain number, so it may match no layout; the result is then null and the caller has to
// handle it.
const TCatalogueLayout* CatalogueLayout(int Kind)
{
    for (const TCatalogueLayout& l : layouts())
        if (static_cast<int>(l.Kind) == Kind)
            return &l;
    return nullptr;
}

namespace {

// Returns a reference because appendRow keeps the address of each value until the row is written;
// a temporary would be gone by then.
const QString& valueRef(const TCatalogueVertex& Vertex, TCatalogueColumn Column)
{
    static const QString none;
    switch (Column) {
    case C::Number:
        return Vertex.Number;
    case C::Name:
        return Vertex.Name;
    case C::InnerAngle:
        return Vertex.InnerAngle;
    case C::DirAngle:
        return Vertex.DirAngle;
    case C::Distance:
        return Vertex.Distance;
    case C::X:
        return Vertex.X;
    case C::Y:
        return Vertex.Y;
    }
    return none;
}

// The row appended to Line: measured first and written in place (the catalogue writes two rows a
// vertex, most of them onto the lines of the blocks before).
void appendRow(QString& Line, const TCatalogueLayout& Layout, const TCatalogueVertex& Vertex, bool SideRow)
{
    // Each cell: a space, the value right-aligned in its width, a space and the rule.
    static const QString none;
    const size_t columns = Layout.Columns.size();
    QVarLengthArray<const QString*, 8> values(static_cast<qsizetype>(columns));
    qsizetype length = Rule.size();
    for (size_t i = 0; i < columns; ++i) {
        const TCatalogueColumnSpec& c = Layout.Columns[i];
        // A column that does not belong to this row keeps its cell, filled with blanks, so the
        // rules stay aligned.
        values[i] = (SideRow ? c.InSideRow : c.InPointRow) ? &valueRef(Vertex, c.Column) : &none;
        // Widths 7 and 8, as for the line lengths, make 1 + 10 + 11 = 22 characters, the same as
        // the headers. A value longer than its width is not cut: it widens its cell and shifts the
        // rest of the row.
        length += 2 + std::max<qsizetype>(c.Width, values[i]->size()) + Rule.size();
    }
    const qsizetype at = Line.size();
    // A line takes a row of every block: it grows by doubling, not by a row at a time.
    if (Line.capacity() < at + length)
        Line.reserve(std::max(at + length, 2 * Line.capacity()));
    Line.resize(at + length);
    // Taken after the resize, since growing can move the buffer. What follows must write exactly
    // the measured length, so the padding keeps to the same width rule as the measurement.
    QChar* out = Line.data() + at;
    const auto put = [&out](QStringView Text) { out = std::copy(Text.begin(), Text.end(), out); };
    put(Rule);
    for (size_t i = 0; i < columns; ++i) {
        const qsizetype pad = 1 + std::max<qsizetype>(0, Layout.Columns[i].Width - values[i]->size());
        out = std::fill_n(out, pad, QLatin1Char(' '));
        put(*values[i]);
        *out++ = QLatin1Char(' ');
        put(Rule);
    }
}

} // namespace

QString TCatalogueVertex::Value(TCatalogueColumn Column) const
{
    return valueRef(*this, Column);
}

QString CatalogueRow(const TCatalogueLayout& Layout, const TCatalogueVertex& Vertex, bool SideRow)
{
    QString row;
    appendRow(row, Layout, Vertex, SideRow);
    return row;
}

// A BlockLines below 1 becomes 1000, which also keeps checkBlock from taking a remainder by zero.
TCatalogueSheet::TCatalogueSheet(const TCatalogueLayout& Layout, int BlockLines)
    : Layout_(Layout), BlockLines_(BlockLines < 1 ? 1000 : BlockLines)
{
    // The pieces point into Layout_.Headers, so those strings must stay in place and unchanged
    // until Finish.
    for (const QString& header : Layout_.Headers)
        Lines_.push_back(Line{Piece{&header}});
}

void TCatalogueSheet::addRow(Line& To, const TCatalogueVertex& Vertex, bool SideRow)
{
    // The row is recorded by offset, not by pointer, because Pool_ may be reallocated as later
    // rows are added.
    const qsizetype at = Pool_.size();
    appendRow(Pool_, Layout_, Vertex, SideRow);
    To.push_back(Piece{nullptr, at, Pool_.size() - at});
}

void TCatalogueSheet::put(const TCatalogueVertex& Vertex, bool SideRow)
{
    // Current_ is the line the row goes to, while Produced_ counts rows and never goes back. As
    // long as they are equal, each row opens a new line; once checkBlock has sent Current_ back,
    // they differ and rows are added after a gap to lines already there.
    if (Current_ == Produced_ || size_t(Current_) >= Lines_.size()) {
        Lines_.emplace_back();
        addRow(Lines_.back(), Vertex, SideRow);
    } else {
        Line& line = Lines_[size_t(Current_)];
        line.push_back(Piece{&BlockGap});
        addRow(line, Vertex, SideRow);
    }
    ++Produced_;
    ++Current_;
}

// Closes a block with the first header line, which is also its top edge. Neither counter moves,
// since what follows is checkBlock's reset or the end of the sheet.
void TCatalogueSheet::putBottom()
{
    const QString& bottom = Layout_.Headers.first();
    if (Current_ == Produced_ || size_t(Current_) >= Lines_.size()) {
        Lines_.push_back(Line{Piece{&bottom}});
    } else {
        Lines_[size_t(Current_)].push_back(Piece{&BlockGap});
        Lines_[size_t(Current_)].push_back(Piece{&bottom});
    }
}

void TCatalogueSheet::checkBlock(bool LastRow)
{
    // After the last row no new block is opened, as its headers would stand over nothing; Finish
    // draws the bottom instead.
    if (LastRow || Current_ % BlockLines_ != 0)
        return;
    for (int i = 0; i < HeaderLines; ++i) {
        Lines_[size_t(i)].push_back(Piece{&BlockGap});
        Lines_[size_t(i)].push_back(Piece{&Layout_.Headers.at(i)});
    }
    // Must run before the reset, while Current_ still points just below the last row.
    putBottom();
    Current_ = HeaderLines;
}

void TCatalogueSheet::AddVertex(const TCatalogueVertex& Vertex, bool Last)
{
    put(Vertex, false);
    // A block may close between the two rows of a vertex, even the last one, because its side row
    // is still to come and fills the new block.
    checkBlock(false);
    put(Vertex, true);
    checkBlock(Last);
}

QString TCatalogueSheet::Finish()
{
    // Each call adds another bottom edge, so Finish is meant to be called once, after the last
    // vertex.
    putBottom();
    // The titles and the lines parted by carriage returns, written in one go.
    const auto pieceView = [this](const Piece& P) {
        return P.Text ? QStringView(*P.Text) : QStringView(Pool_).mid(P.Offset, P.Length);
    };
    // Starts with the separators alone: two titles and eight lines need 9 carriage returns. The
    // total must equal what is written below, so both passes read the pieces through pieceView.
    qsizetype length = qsizetype(Layout_.Titles.size() + qsizetype(Lines_.size())) - 1;
    for (const QString& title : Layout_.Titles)
        length += title.size();
    for (const Line& line : Lines_)
        for (const Piece& piece : line)
            length += pieceView(piece).size();
    QString text;
    if (length <= 0)
        return text;
    text.resize(length);
    QChar* out = text.data();
    bool first = true;
    const auto startLine = [&] {
        if (!first)
            *out++ = QLatin1Char('\r');
        first = false;
    };
    const auto put = [&out](QStringView Text) { out = std::copy(Text.begin(), Text.end(), out); };
    for (const QString& title : Layout_.Titles) {
        startLine();
        put(title);
    }
    for (const Line& line : Lines_) {
        startLine();
        for (const Piece& piece : line)
            put(pieceView(piece));
    }
    return text;
}
