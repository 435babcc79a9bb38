#include "templates/reports/CatalogueSheet.h"

#include <QVarLengthArray>

#include <algorithm>
#include <array>

namespace {

using C = TCatalogueColumn;

const QString Rule = QStringLiteral("¦");
const QString BlockGap = QStringLiteral("   ");
constexpr int HeaderLines = 5;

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

const TCatalogueLayout* CatalogueLayout(int Kind)
{
    for (const TCatalogueLayout& l : layouts())
        if (static_cast<int>(l.Kind) == Kind)
            return &l;
    return nullptr;
}

namespace {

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
        values[i] = (SideRow ? c.InSideRow : c.InPointRow) ? &valueRef(Vertex, c.Column) : &none;
        length += 2 + std::max<qsizetype>(c.Width, values[i]->size()) + Rule.size();
    }
    const qsizetype at = Line.size();
    Line.resize(at + length);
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

TCatalogueSheet::TCatalogueSheet(const TCatalogueLayout& Layout, int BlockLines)
    : Layout_(Layout), BlockLines_(BlockLines < 1 ? 1000 : BlockLines), Lines_(Layout.Headers)
{
}

void TCatalogueSheet::put(const TCatalogueVertex& Vertex, bool SideRow)
{
    if (Current_ == Produced_ || Current_ >= Lines_.size()) {
        Lines_.append(QString());
        appendRow(Lines_.last(), Layout_, Vertex, SideRow);
    } else {
        appendRow(Lines_[Current_].append(BlockGap), Layout_, Vertex, SideRow);
    }
    ++Produced_;
    ++Current_;
}

void TCatalogueSheet::putBottom()
{
    const QString& bottom = Layout_.Headers.first();
    if (Current_ == Produced_ || Current_ >= Lines_.size())
        Lines_.append(bottom);
    else
        Lines_[Current_].append(BlockGap).append(bottom);
}

void TCatalogueSheet::checkBlock(bool LastRow)
{
    if (LastRow || Current_ % BlockLines_ != 0)
        return;
    for (int i = 0; i < HeaderLines; ++i)
        Lines_[i].append(BlockGap).append(Layout_.Headers.at(i));
    putBottom();
    Current_ = HeaderLines;
}

void TCatalogueSheet::AddVertex(const TCatalogueVertex& Vertex, bool Last)
{
    put(Vertex, false);
    checkBlock(false);
    put(Vertex, true);
    checkBlock(Last);
}

QString TCatalogueSheet::Finish()
{
    putBottom();
    QStringList all = Layout_.Titles;
    all += Lines_;
    return all.join(QLatin1Char('\r'));
}
