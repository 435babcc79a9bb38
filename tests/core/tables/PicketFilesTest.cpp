// The first line of survey picket files, the picket table's fields and the exchange import table's
// fields and name.
#include "core/tables/PicketFiles.h"
#include "core/tables/ExchangeImportTable.h"
#include "engine/Field.h"

#include "common/TestSupport.h"

#include <QFile>

#include <gtest/gtest.h>

// The two kinds order their fields differently: a Csv line is number, x, y, while a Txt line is
// number, y, x. So "3 1 2" as Txt gives x = 2 and y = 1.
TEST(PicketFiles, FirstLinePoints)
{
    struct Case {
        const char* what;
        TPicketFileKind kind;
        const char* line;
        bool point;
        double x, y;
    };
    const Case cases[] = {
        {"csv", TPicketFileKind::Csv, "1,6789.2,5432.1,100", true, 6789.2, 5432.1},
        {"csv with blanks and a code", TPicketFileKind::Csv, " 7 , 10 , -20.5 , 3 ,угол", true, 10, -20.5},
        {"csv without y", TPicketFileKind::Csv, "1,6789.2", false, 0, 0},
        {"csv with a word", TPicketFileKind::Csv, "N,X,Y,Z", false, 0, 0},
        {"txt: number y x z, comma decimals", TPicketFileKind::Txt, "12\t5432,10  6789,20 100", true, 6789.2,
         5432.1},
        {"txt with leading blanks", TPicketFileKind::Txt, "   3 1 2", true, 2, 1},
        {"txt with two fields", TPicketFileKind::Txt, "3 1", false, 0, 0},
        {"empty", TPicketFileKind::Txt, "", false, 0, 0},
        {"infinite", TPicketFileKind::Csv, "1,inf,2", false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // No row expects -1, so a parser that reports a point without filling both values fails.
        double x = -1, y = -1;
        EXPECT_EQ(ParsePicketLine(QString::fromUtf8(c.line), c.kind, x, y), c.point);
        // For a line that is no point, the test leaves open what x and y hold afterwards.
        if (c.point) {
            EXPECT_DOUBLE_EQ(x, c.x);
            EXPECT_DOUBLE_EQ(y, c.y);
        }
    }
}

TEST(PicketFiles, FirstLineOfAFile)
{
    testsupport::ScratchDir dir;
    // Each call rewrites the same file. Truncating keeps the tail of a longer earlier text out,
    // and closing flushes the bytes before the reader opens the file.
    const auto lineOf = [&](const QByteArray& Bytes) {
        QFile f(dir.file("p.txt"));
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(Bytes);
        f.close();
        return ReadPicketFirstLine(dir.file("p.txt"));
    };
    EXPECT_EQ(lineOf("1 2 3\r\n4 5 6\r\n"), QStringLiteral("1 2 3"));
    // A lone carriage return ends the line as well as the pair does.
    EXPECT_EQ(lineOf("1 2 3\r4 5 6\r"), QStringLiteral("1 2 3"));
    EXPECT_EQ(lineOf("\xcf\xea 1 2"), QStringLiteral("Пк 1 2")); // CP1251
    EXPECT_EQ(lineOf(""), QString());
    EXPECT_EQ(lineOf(QByteArray(200000, '7')).size(), PicketLineMaxBytes - 1) << "a line without end is cut";
    // A missing file reads like an empty one, so callers cannot tell them apart by the returned
    // text.
    EXPECT_EQ(ReadPicketFirstLine(dir.file("missing.txt")), QString());
}

TEST(PicketFiles, TableFieldsInOrder)
{
    const auto describe = [](const engine::Fields& Fields) {
        QStringList out;
        for (const engine::Field& f : Fields)
            out << QStringLiteral("%1:%2:%3").arg(f.Name()).arg(f.TypeCode()).arg(f.Width());
        return out.join(QLatin1Char(' '));
    };
    const engine::Fields csv = PicketTableFields(TPicketFileKind::Csv);
    const engine::Fields txt = PicketTableFields(TPicketFileKind::Txt);
    ASSERT_EQ(csv.Count(), 5);
    ASSERT_EQ(txt.Count(), 4);
    // Sections 0 to 3 are the first four fields, so the Txt table must match the start of the Csv
    // table in name, type and width, and the fifth Csv field comes last.
    EXPECT_EQ(describe(txt), describe(csv).section(QLatin1Char(' '), 0, 3));
    const engine::Fields exchange = ExchangeImportFields();
    QStringList names;
    for (const engine::Field& f : exchange)
        names << QStringLiteral("%1 %2").arg(f.Name()).arg(f.Width());
    EXPECT_EQ(names.join(QLatin1Char(',')),
              QStringLiteral("CADNUM 20,DS 10,SD 2,BC 3,SC 4,AD 250,NM 250,TX 250,"
                             "AU 250,KZ 50,CV 50,AS 50,TD 200,PZ 250,LE 250"));
}

// The name is the source file's base name in lower case, whatever its extension. Taken paths are
// compared without regard to case, so Plan.TAB blocks plan.tab, and the number counts up from _2
// until a name is free.
TEST(PicketFiles, ExchangeTableNamesInTheCacheFolder)
{
    const QString cache = QStringLiteral("/tmp/run");
    EXPECT_EQ(ExchangeImportTablePath(cache, QStringLiteral("/data/Plan.xml"), {}),
              QStringLiteral("/tmp/run/plan.tab"));
    EXPECT_EQ(ExchangeImportTablePath(cache, QStringLiteral("/other/PLAN.xml"),
                                      {QStringLiteral("/tmp/run/Plan.TAB")}),
              QStringLiteral("/tmp/run/plan_2.tab"));
    EXPECT_EQ(
        ExchangeImportTablePath(cache, QStringLiteral("/x/plan.json"),
                                {QStringLiteral("/tmp/run/plan.tab"), QStringLiteral("/tmp/run/plan_2.tab")}),
        QStringLiteral("/tmp/run/plan_3.tab"));
}
