// The text search of a MapInfo table, run on the bytes it keeps, finds the row a search of every
// value in its text form finds: in both encodings, over deleted rows, null values and numbers.
#include "MapInfoTestUtil.h"
#include "engine/Field.h"
#include "engine/MapEngineError.h"
#include "engine/storage/MapInfoTable.h"
#include "engine/support/Cp1251.h"
#include "engine/support/TextSearch.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace engine;

namespace {

// Every value of the column as text, row by row: what the search must agree with.
int FindByText(const TableStorage& T, int From, int To, const std::vector<int>& Columns,
               const TextSearch& Search)
{
    QVariant v;
    for (int key = std::max(From, 1); key <= std::min(To, T.RowCount()); ++key)
        for (int c : Columns) {
            if (!T.ReadValue(key, c, v))
                break;
            if (Search.Matches(Field::ToText(v, T.Fields()[c])))
                return key;
        }
    return 0;
}

const QStringList Names = {QStringLiteral("Парк"),
                           QString(),
                           QStringLiteral("сад ЁЛОЧНЫЙ"),
                           QStringLiteral("Ґава"),
                           QStringLiteral(""),
                           QStringLiteral("ПАРКОВАЯ 12"),
                           QStringLiteral("the parcel"),
                           QStringLiteral("Сад")};

// A .mif of the names with a number and a count per row, its text in UTF-8 for the charset
// "UTF-8" and in Windows-1251 for the others. GDAL hands over the text of a table in the Cyrillic
// charset as UTF-8, and that of a "Neutral" one as it is: the table then keeps the code page's
// bytes.
QString WriteMif(const QString& Dir, const QByteArray& Charset)
{
    const bool utf8 = Charset == "UTF-8";
    auto bytes = [&](const QString& s) { return utf8 ? s.toUtf8() : Cp1251Encode(s); };
    QByteArray mif = "Version 300\nCharset \"" + Charset + "\"\nDelimiter \",\"\nColumns 3\n  " +
                     bytes(QStringLiteral("Имя")) + " Char(30)\n  Area Float\n  N Integer\nData\n\n";
    QByteArray mid;
    for (int i = 0; i < Names.size(); ++i) {
        mif += "Point " + QByteArray::number(i) + " 0\n";
        mid += "\"" + bytes(Names[i]) + "\"," + QByteArray::number(12.5 + i) + "," +
               QByteArray::number(i + 1) + "\n";
    }
    const QString base = Dir + QStringLiteral("/t");
    QFile f(base + QStringLiteral(".mif"));
    f.open(QIODevice::WriteOnly);
    f.write(mif);
    f.close();
    QFile d(base + QStringLiteral(".mid"));
    d.open(QIODevice::WriteOnly);
    d.write(mid);
    d.close();
    return base + QStringLiteral(".mif");
}

} // namespace

TEST(MapInfoTableTextSearch, FindsWhatASearchOfEveryValueFinds)
{
    const struct {
        const char* Needle;
        bool WholeWord, CaseSensitive;
    } searches[] = {
        {"*", false, false},    {"", false, false},       {"", true, false},     {"парк", false, false},
        {"ПАРК", false, true},  {"Парк", true, true},     {"парк", true, false}, {"ёлочный", false, false},
        {"ґава", false, false}, {"Ґ", false, true},       {"12", false, false},  {"14.5", true, false},
        {"3", false, false},    {"PARCEL", false, false}, {"Ω", false, false},   {"сад", true, false},
    };
    for (const QByteArray& charset :
         {QByteArray("WindowsCyrillic"), QByteArray("Neutral"), QByteArray("UTF-8")}) {
        SCOPED_TRACE(charset.toStdString());
        testsupport::ScratchDir dir;
        auto t = MapInfoTable::Open(WriteMif(dir.path(), charset), false);
        ASSERT_EQ(t->RowCount(), Names.size());
        QVariant name;
        ASSERT_TRUE(t->ReadValue(4, 0, name));
        ASSERT_EQ(name.toString(), QStringLiteral("Ґава"));
        for (const auto& s : searches) {
            const TextSearch search(QString::fromUtf8(s.Needle), s.WholeWord, s.CaseSensitive);
            for (const std::vector<int>& columns :
                 {std::vector<int>{0}, std::vector<int>{0, 1, 2}, std::vector<int>{2}})
                for (int from : {1, 3, 7})
                    for (int to : {5, 8}) {
                        SCOPED_TRACE(std::string(s.Needle) + (s.WholeWord ? " whole" : "") +
                                     (s.CaseSensitive ? " case" : "") + " columns " +
                                     std::to_string(columns.size()) + " from " + std::to_string(from) +
                                     " to " + std::to_string(to));
                        EXPECT_EQ(t->FindText(from, to, columns, search),
                                  FindByText(*t, from, to, columns, search));
                    }
        }
        // A few by hand, so that both sides cannot be wrong together.
        EXPECT_EQ(t->FindText(1, 8, {0}, TextSearch(QStringLiteral("ПАРК"), false, false)), 1);
        EXPECT_EQ(t->FindText(2, 8, {0}, TextSearch(QStringLiteral("ПАРК"), false, false)), 6);
        EXPECT_EQ(t->FindText(1, 8, {0}, TextSearch(QStringLiteral("ёлочный"), false, false)), 3);
        EXPECT_EQ(t->FindText(1, 8, {0}, TextSearch(QString(), false, false)), 2);
        EXPECT_EQ(t->FindText(1, 8, {1}, TextSearch(QStringLiteral("14.5"), true, false)), 3);
        EXPECT_EQ(t->FindText(1, 5, {0}, TextSearch(QStringLiteral("parcel"), false, false)), 0);
    }
}

TEST(MapInfoTableTextSearch, PassesOverDeletedRows)
{
    testsupport::ScratchDir dir;
    const QString path = dir.file(QStringLiteral("t.tab"));
    {
        auto t =
            MapInfoTable::Create(path, {FieldDef{QStringLiteral("Имя"), FieldType::String, 20, 0, false}},
                                 CoordSys::NonEarth(7, Rectangle(0, 0, 100, 100)));
        for (const QString& name : {QStringLiteral("Сад"), QStringLiteral("Парк"), QStringLiteral("сад")}) {
            Record r;
            r.Geometry.Type = FeatureType::Symbol;
            r.Geometry.Anchor = Point(1, 1);
            r.Values = {name};
            t->AddRow(r);
        }
        t->DeleteRow(1);
    }
    auto t = MapInfoTable::Open(path, false);
    ASSERT_EQ(t->RowCount(), 3);
    const TextSearch search(QStringLiteral("САД"), false, false);
    EXPECT_EQ(t->FindText(1, 3, {0}, search), 3);
    EXPECT_EQ(FindByText(*t, 1, 3, {0}, search), 3);
}
