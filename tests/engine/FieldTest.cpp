// The one conversion of a value to a field's type (Field::Convert), and the same rules where rows
// reach a MapInfo table on disk (read back through GDAL); a row's values for a table's columns.
#include "engine/Field.h"
#include "engine/Fields.h"
#include "engine/MapEngineError.h"
#include "engine/RowValues.h"
#include "engine/storage/MapInfoTable.h"
#include "engine/support/GdalDrivers.h"

#include "common/TestSupport.h"

#include <gdal_priv.h>
#include <ogrsf_frmts.h>

#include <QDate>
#include <QDateTime>

#include <gtest/gtest.h>

#include <optional>
#include <vector>

using namespace engine;

namespace {

// The name F is part of the expected error messages. Strings get a width of 254 so that the texts
// in the table fit, and the other types have no width or decimals, so no rounding to decimals is
// asked for.
FieldDef fieldOf(FieldType type)
{
    return FieldDef{QStringLiteral("F"), type, type == FieldType::String ? 254 : 0, 0, false};
}

// One input for one field type, with either a result or a reason for refusal. When error is set,
// out is not looked at and the rows leave it as {}.
struct ConvertCase {
    FieldType type;
    QVariant in;
    QVariant out;                // invalid: null
    const char* error = nullptr; // the reason after "Значение «…» не подходит для поля «F»: "
};

// These reasons are compared as whole texts, so a change of wording in the conversion has to be
// repeated here.
const char* const kNotInteger = "ожидается целое число";
const char* const kOutOfRange = "число вне допустимого диапазона";
const char* const kNotNumber = "ожидается число";
const char* const kNotDate = "ожидается дата ДД.ММ.ГГГГ";
const char* const kNotLogical = "ожидается логическое значение";

// The C++ type of the result counts too: both integer types give an int, Float and Numeric a
// double. The order of steps shows in edge values: -32768.9 fits SmallInt because the fraction is
// dropped before the range check, and 20240131.9 is still 31 January. Infinity is refused as not
// an integer, not as out of range. 20241345.0 fails because there is no month 13. Blank text is
// null for the other types but stays as it is in a string.
const std::vector<ConvertCase> kFieldValueCases = {
    // null and blank
    {FieldType::Integer, QVariant(), QVariant()},
    {FieldType::Integer, QStringLiteral("  "), QVariant()},
    {FieldType::Date, QString(), QVariant()},
    {FieldType::Logical, QStringLiteral(""), QVariant()},
    {FieldType::String, QStringLiteral(" "), QStringLiteral(" ")},
    // strings: reals, logicals and dates in the program's text forms
    {FieldType::String, QStringLiteral("abc"), QStringLiteral("abc")},
    {FieldType::String, 0.1, QStringLiteral("0.1")},
    {FieldType::String, 12.5, QStringLiteral("12.5")},
    {FieldType::String, true, QStringLiteral("1")},
    {FieldType::String, false, QStringLiteral("0")},
    {FieldType::String, QDate(2024, 1, 31), QStringLiteral("31.01.2024")},
    {FieldType::String, 42, QStringLiteral("42")},
    // integers: reals lose their fraction toward zero, texts must be whole numbers
    {FieldType::Integer, 1.5, 1},
    {FieldType::Integer, 12.7, 12},
    {FieldType::Integer, -12.7, -12},
    {FieldType::Integer, QStringLiteral(" 42 "), 42},
    {FieldType::Integer, QStringLiteral("-7"), -7},
    {FieldType::Integer, QStringLiteral("1.5"), {}, kNotInteger},
    {FieldType::Integer, QStringLiteral("1,5"), {}, kNotInteger},
    {FieldType::Integer, QStringLiteral("1e3"), {}, kNotInteger},
    {FieldType::Integer, QStringLiteral("abc"), {}, kNotInteger},
    {FieldType::Integer, true, 1},
    {FieldType::Integer, false, 0},
    {FieldType::Integer, qlonglong(2147483647), 2147483647},
    {FieldType::Integer, qlonglong(2147483648LL), {}, kOutOfRange},
    {FieldType::Integer, QStringLiteral("-2147483649"), {}, kOutOfRange},
    {FieldType::Integer, std::numeric_limits<double>::infinity(), {}, kNotInteger},
    {FieldType::Integer, QDate(2024, 1, 31), {}, kNotInteger},
    {FieldType::SmallInt, QStringLiteral("32767"), 32767},
    {FieldType::SmallInt, 40000, {}, kOutOfRange},
    {FieldType::SmallInt, -32768.9, -32768},
    // reals: "." or ","
    {FieldType::Float, QStringLiteral("12,5"), 12.5},
    {FieldType::Float, QStringLiteral(" -0.25 "), -0.25},
    {FieldType::Numeric, 7, 7.0},
    {FieldType::Numeric, true, 1.0},
    {FieldType::Float, QStringLiteral("x1"), {}, kNotNumber},
    {FieldType::Float, QStringLiteral("nan"), {}, kNotNumber},
    {FieldType::Float, QDate(2024, 1, 31), {}, kNotNumber},
    // dates: day.month.year, yyyymmdd, yyyy-mm-dd; numbers yyyymmdd
    {FieldType::Date, QStringLiteral("31.01.2024"), QDate(2024, 1, 31)},
    {FieldType::Date, QStringLiteral("1.2.2024"), QDate(2024, 2, 1)},
    {FieldType::Date, QStringLiteral("20240131"), QDate(2024, 1, 31)},
    {FieldType::Date, QStringLiteral("2024-01-31"), QDate(2024, 1, 31)},
    {FieldType::Date, 20240131.0, QDate(2024, 1, 31)},
    {FieldType::Date, 20240131.9, QDate(2024, 1, 31)},
    {FieldType::Date, 20240131, QDate(2024, 1, 31)},
    {FieldType::Date, QDateTime(QDate(2024, 1, 31), QTime(23, 59)), QDate(2024, 1, 31)},
    {FieldType::Date, QDate(), QVariant()},
    {FieldType::Date, QStringLiteral("31/01/2024"), {}, kNotDate},
    {FieldType::Date, QStringLiteral("2024/01/31"), {}, kNotDate},
    {FieldType::Date, QStringLiteral("32.01.2024"), {}, kNotDate},
    {FieldType::Date, 20241345.0, {}, kNotDate},
    {FieldType::Date, true, {}, kNotDate},
    // logicals
    {FieldType::Logical, QStringLiteral("T"), true},
    {FieldType::Logical, QStringLiteral("true"), true},
    {FieldType::Logical, QStringLiteral("y"), true},
    {FieldType::Logical, QStringLiteral("1"), true},
    {FieldType::Logical, QStringLiteral("-1"), true},
    {FieldType::Logical, QStringLiteral("Да"), true},
    {FieldType::Logical, QStringLiteral("f"), false},
    {FieldType::Logical, QStringLiteral("FALSE"), false},
    {FieldType::Logical, QStringLiteral("N"), false},
    {FieldType::Logical, QStringLiteral("0"), false},
    {FieldType::Logical, QStringLiteral("нет"), false},
    {FieldType::Logical, 1, true},
    {FieldType::Logical, -1.0, true},
    {FieldType::Logical, 0, false},
    {FieldType::Logical, QStringLiteral("yes"), {}, kNotLogical},
    {FieldType::Logical, QStringLiteral("no"), {}, kNotLogical},
    {FieldType::Logical, 2, {}, kNotLogical},
    {FieldType::Logical, QDate(2024, 1, 31), {}, kNotLogical},
};

} // namespace

// Runs the whole table through Field::Convert. Refusals are caught by hand instead of with
// EXPECT_THROW, because the message has to be checked as well.
TEST(Field, ConvertFollowsTheFieldValueRules)
{
    for (const ConvertCase& c : kFieldValueCases) {
        // The rows share the same assertions, so a failure could not be traced to its row without
        // the type and value given here.
        SCOPED_TRACE(testing::Message() << "type " << int(c.type) << " value " << c.in.typeName() << " "
                                        << c.in.toString().toStdString());
        const FieldDef def = fieldOf(c.type);
        if (c.error != nullptr) {
            try {
                Field::Convert(c.in, def);
                // Reached only if Convert returned a value for input it has to refuse.
                ADD_FAILURE() << "no exception";
            } catch (const MapEngineError& e) {
                // Both texts are put in by a single arg call, so a percent sign within the value
                // could not be taken for the second placeholder.
                EXPECT_EQ(e.text(), QStringLiteral("Значение «%1» не подходит для поля «F»: %2")
                                        .arg(c.in.toString(), QString::fromUtf8(c.error)));
            }
            continue;
        }
        const QVariant got = Field::Convert(c.in, def);
        // An invalid out stands for null. The result is tested with isNull, so a null that still
        // carries a type passes too.
        if (!c.out.isValid()) {
            EXPECT_TRUE(got.isNull()) << got.toString().toStdString();
            continue;
        }
        // QVariant equality converts between number types, so an int 7 would equal a double 7.0.
        // The separate type check makes sure that a Numeric field really yields a double.
        EXPECT_EQ(got.typeId(), c.out.typeId());
        EXPECT_EQ(got, c.out) << got.toString().toStdString();
    }
}

// Converting twice changes nothing: what a table stores converts to itself.
TEST(Field, ConvertedValuesConvertToThemselves)
{
    for (const ConvertCase& c : kFieldValueCases) {
        // Refused and null rows have no converted value to feed back.
        if (c.error != nullptr || !c.out.isValid())
            continue;
        SCOPED_TRACE(c.in.toString().toStdString());
        const FieldDef def = fieldOf(c.type);
        // The output of the first test becomes the input here: 12.7 gave 12, and 12 must stay 12.
        // A row can therefore be read and written again without drifting.
        EXPECT_EQ(Field::Convert(c.out, def), c.out);
    }
}

// A MapInfo table on disk takes values by the same rules: what GDAL reads back is the converted
// value, and a refused value leaves the table without the row.
TEST(Field, MapInfoTableStoresTheConvertedValues)
{
    testsupport::ScratchDir dir;
    const QString path = dir.file(QStringLiteral("values.tab"));
    // This order is used three times: for the values of each record, for the members of Row and
    // for the GDAL field numbers 0 to 5 below.
    const QList<FieldDef> fields = {
        {QStringLiteral("I"), FieldType::Integer, 0, 0, false},
        {QStringLiteral("S"), FieldType::SmallInt, 0, 0, false},
        {QStringLiteral("D"), FieldType::Date, 0, 0, false},
        {QStringLiteral("L"), FieldType::Logical, 0, 0, false},
        {QStringLiteral("T"), FieldType::String, 10, 0, false},
        {QStringLiteral("N"), FieldType::Numeric, 8, 2, false},
    };
    {
        // The table lives only in this block. Its destruction at the closing brace comes before
        // GDAL opens the file, so that no writer is still holding the table while it is read.
        std::unique_ptr<MapInfoTable> t =
            MapInfoTable::Create(path, fields, CoordSys::NonEarth(7, Rectangle(0, 0, 100, 100)));
        Record r;
        // Stored as 1, -12, 1 February 2024, true, "1" and 2.35: the fraction of the integer is
        // dropped, the logical becomes text, and the numeric is rounded to its two decimals.
        r.Values = {1.5,  QStringLiteral("-12"), QStringLiteral("1.2.2024"), QStringLiteral("да"), true,
                    2.346};
        t->AddRow(r);
        // The number 20240131.0 is read as year, month and day. The date going into T becomes
        // "31.01.2024", ten characters, which just fills that column.
        r.Values = {-12.7, 3, 20240131.0, 0, QDate(2024, 1, 31), QStringLiteral("1,5")};
        t->AddRow(r);
        // Only "yes" is wrong in this row; the other values fit their columns, so the error must
        // name field L.
        r.Values = {1, 1, QDate(2024, 1, 1), QStringLiteral("yes"), QString(), 0};
        try {
            t->AddRow(r);
            ADD_FAILURE() << "\"yes\" was taken as a logical";
        } catch (const MapEngineError& e) {
            EXPECT_EQ(
                e.text(),
                QStringLiteral("Значение «yes» не подходит для поля «L»: ожидается логическое значение"));
        }
    }
    // Reading through GDAL keeps the check independent of the class that wrote the table. GDAL
    // takes file names as UTF-8.
    GDALDataset* ds = static_cast<GDALDataset*>(
        GDALOpenEx(path.toUtf8().constData(), GDAL_OF_VECTOR | GDAL_OF_READONLY, nullptr, nullptr, nullptr));
    // Fatal, because the pointer is used right below.
    ASSERT_NE(ds, nullptr);
    OGRLayer* layer = ds->GetLayer(0);
    // Three rows were offered and one was refused, so a count of 3 would mean that a partly
    // converted row was left behind.
    EXPECT_EQ(layer->GetFeatureCount(), 2);
    struct Row {
        int i, s;
        QDate d;
        bool l;
        QString t;
        double n;
    };
    // In the order the rows were added, since the loop compares them one by one with what
    // GetNextFeature returns.
    const Row expected[] = {
        {1, -12, QDate(2024, 2, 1), true, QStringLiteral("1"), 2.35},
        {-12, 3, QDate(2024, 1, 31), false, QStringLiteral("31.01.2024"), 1.5},
    };
    layer->ResetReading();
    for (const Row& row : expected) {
        SCOPED_TRACE(row.i);
        // GetNextFeature hands ownership to the caller. The pointer frees each feature at the end
        // of its pass, before the dataset is closed.
        std::unique_ptr<OGRFeature> f(layer->GetNextFeature());
        ASSERT_TRUE(f);
        EXPECT_EQ(f->GetFieldAsInteger(0), row.i);
        EXPECT_EQ(f->GetFieldAsInteger(1), row.s);
        // GDAL fills all the parts of a date and time; only year, month and day matter for a date
        // column.
        int y = 0, m = 0, d = 0, hh = 0, mm = 0, tz = 0;
        float ss = 0;
        ASSERT_TRUE(f->GetFieldAsDateTime(2, &y, &m, &d, &hh, &mm, &ss, &tz));
        EXPECT_EQ(QDate(y, m, d), row.d);
        // GDAL gives a logical as "T"/"F" or as 1/0, depending on its version.
        const bool asText = f->GetFieldDefnRef(3)->GetType() == OFTString;
        EXPECT_EQ(asText ? QByteArray(f->GetFieldAsString(3)) == "T" : f->GetFieldAsInteger(3) != 0, row.l);
        EXPECT_EQ(QString::fromUtf8(f->GetFieldAsString(4)), row.t);
        // Allows only the last few bits of a double to differ, so an unrounded 2.346 would fail
        // against 2.35.
        EXPECT_DOUBLE_EQ(f->GetFieldAsDouble(5), row.n);
    }
    // The layer belongs to the dataset and must not be used after this.
    GDALClose(ds);
}

// A row's values go to a table's columns by name (any case, any order) when every column has a
// field of its name here, else by position among the fields that are not computed; each is
// converted to its column's type.
TEST(RowValues, ForColumnsTakesValuesByNameElseByPosition)
{
    Fields fields;
    fields.Add(Field(FieldDef{QStringLiteral("Name"), FieldType::String, 20, 0, false}));
    // Placed second on purpose for the cases by position: if computed fields were counted, Count
    // would be third instead of second. It gets no value below and so stays null.
    fields.Add(Field::Computed(QStringLiteral("Len"), QStringLiteral("Len(Name)")));
    fields.Add(Field(FieldDef{QStringLiteral("Count"), FieldType::Integer, 0, 0, false}));
    fields.Add(Field(FieldDef{QStringLiteral("Note"), FieldType::String, 20, 0, false}));
    RowValues values(fields);
    values.Item(QStringLiteral("Name")).SetValue(QStringLiteral("участок"));
    values.Item(QStringLiteral("Count")).SetValue(12);
    // A text that is also a whole number, so it can go into a string column as "7" and into an
    // integer column as 7.
    values.Item(QStringLiteral("Note")).SetValue(QStringLiteral("7"));
    const auto column = [](const char* name, FieldType type) {
        return FieldDef{QString::fromLatin1(name), type, type == FieldType::String ? 20 : 0, 0, false};
    };
    const FieldType S = FieldType::String, I = FieldType::Integer;
    struct Case {
        QList<FieldDef> Columns;
        QList<QVariant> Expected;
    };
    // One unknown name switches the whole row to positions: for A, B, C, D, Name goes to A, Count
    // to B as "12", Note to C as 7, and D is left null because no field remains. The single column
    // Count shows that names come first: by position it would receive the text of Name, which is
    // no integer.
    const Case cases[] = {
        // By name: the table's own order, another case, another order, fewer columns.
        {{column("Name", S), column("Count", I), column("Note", S)},
         {QStringLiteral("участок"), 12, QStringLiteral("7")}},
        {{column("NAME", S), column("count", I), column("nOTE", S)},
         {QStringLiteral("участок"), 12, QStringLiteral("7")}},
        {{column("Note", I), column("Name", S), column("Count", S)},
         {7, QStringLiteral("участок"), QStringLiteral("12")}},
        {{column("Count", I)}, {12}},
        // A column named here as a computed field takes its (null) value.
        {{column("Len", I), column("Name", S)}, {QVariant(), QStringLiteral("участок")}},
        // By position among Name, Count and Note: one column without a field of its name is enough.
        {{column("Name", S), column("Other", I), column("Note", S)},
         {QStringLiteral("участок"), 12, QStringLiteral("7")}},
        {{column("A", S), column("B", S), column("C", I), column("D", S)},
         {QStringLiteral("участок"), QStringLiteral("12"), 7, QVariant()}},
    };
    for (const Case& c : cases) {
        QStringList names;
        for (const FieldDef& d : c.Columns)
            names << d.Name;
        // The cases have no titles, so the column names identify the one that failed.
        SCOPED_TRACE(names.join(u',').toStdString());
        const QList<QVariant> got = values.ForColumns(c.Columns);
        // Stops the whole test, not just this case, because the loop below indexes both lists by
        // the same i.
        ASSERT_EQ(got.size(), c.Expected.size());
        for (qsizetype i = 0; i < got.size(); ++i) {
            // Null is checked separately, so that a value lost on the way is reported as such and
            // not just as a difference.
            EXPECT_EQ(got[i].isNull(), c.Expected[i].isNull()) << i;
            EXPECT_EQ(got[i], c.Expected[i]) << i;
        }
    }
}
