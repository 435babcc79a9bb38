// The control-point shift of raster tables: which lines are control points, the number format of
// the new map pairs, lines left alone, and the file rewritten only when something changed.
#include "core/raster/RasterControlShift.h"
#include "common/TestSupport.h"
#include "core/base/Messages.h"

#include <QFile>

#include <gtest/gtest.h>

TEST(RasterControlShift, ControlLinesGetTheirMapPairMovedAndNothingElse)
{
    struct Case {
        const char* Line;
        double Dx, Dy;
        const char* Expected; // nullptr: left alone
    };
    const Case cases[] = {
        {"  (100.5,200.25) (0,0) Label \"A\",", 1, -0.25, "  (101.5,200.0) (0,0) Label \"A\","},
        {"(100,200) (10,20) label \"B\"", 0.125, 0, "(100.125,200.0) (10,20) label \"B\""},
        {"\t(5,7) (1,1) LABEL \"C\",", -10, 3, "\t(-5.0,10.0) (1,1) LABEL \"C\","},
        // A blank inside the map pair leaves it unreadable.
        {"  (5, 7) (1,1) Label \"C\",", 1, 1, nullptr},
        // Eight decimals at most.
        {"(0.1,0.2) (0,0) Label \"D\"", 0.000000001, 0.123456789, "(0.1,0.32345679) (0,0) Label \"D\""},
        // Not a control-point line, or not plain numbers.
        {"  File \"google.png\"", 1, 1, nullptr},
        {"  (1,2) (0,0) \"no word\"", 1, 1, nullptr},
        {"  Label (1,2) (0,0)", 1, 1, nullptr},
        {"  (1e5,2) (0,0) Label \"E\"", 1, 1, nullptr},
        {"  (1;2) (0,0) Label \"E\"", 1, 1, nullptr},
        {"  (,2) (0,0) Label \"E\"", 1, 1, nullptr},
        {"  (nan,2) (0,0) Label \"E\"", 1, 1, nullptr},
        // A zero move that gives the same texts rewrites nothing.
        {"  (100.5,200.25) (0,0) Label \"A\",", 0, 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Line);
        QString line = QString::fromUtf8(c.Line);
        const bool changed = ShiftControlPointLine(line, c.Dx, c.Dy);
        EXPECT_EQ(changed, c.Expected != nullptr);
        EXPECT_EQ(line, c.Expected ? QString::fromUtf8(c.Expected) : QString::fromUtf8(c.Line));
    }
}

TEST(RasterControlShift, TheTextKeepsItsLineEnds)
{
    const QString text = QStringLiteral("!table\r\n  (1,2) (0,0) Label \"A\",\n  (3,4) (5,6) Label \"B\"\r"
                                        "CoordSys NonEarth Units \"m\"");
    bool changed = false;
    EXPECT_EQ(ShiftRasterControlText(text, 1, 1, changed),
              QStringLiteral("!table\r\n  (2.0,3.0) (0,0) Label \"A\",\n  (4.0,5.0) (5,6) Label \"B\"\r"
                             "CoordSys NonEarth Units \"m\""));
    EXPECT_TRUE(changed);
    EXPECT_EQ(ShiftRasterControlText(QStringLiteral("!table\r\n\r\n"), 1, 1, changed),
              QStringLiteral("!table\r\n\r\n"));
    EXPECT_FALSE(changed);
}

TEST(RasterControlShift, TheFileIsRewrittenOnlyWhenItChangesAndFailuresSayWhy)
{
    testsupport::ScratchDir dir;
    const QString tab = dir.file(QStringLiteral("снимок.tab"));
    // CP1251 bytes outside the control lines come back unchanged.
    const QByteArray original = "!table\r\n\xc0\xe1\x98\r\n  (1.0,2.0) (0,0) Label \"\xc0\",\r\n";
    testsupport::writeBytes(tab, original);
    bool changed = true;
    ASSERT_TRUE(ShiftRasterTableFile(tab, 0, 0, changed));
    EXPECT_FALSE(changed);
    ASSERT_TRUE(ShiftRasterTableFile(tab, 0.5, -1, changed));
    EXPECT_TRUE(changed);
    QFile f(tab);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("!table\r\n\xc0\xe1\x98\r\n  (1.5,1.0) (0,0) Label \"\xc0\",\r\n"));
    f.close();

    // A file marked read-only is left alone, also for a user whom the system lets write it.
    QFile::setPermissions(tab, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    EXPECT_FALSE(ShiftRasterTableFile(tab, 1, 1, changed));
    EXPECT_FALSE(changed);
    EXPECT_EQ(LastMessage,
              QStringLiteral("Файл \"") + tab + QStringLiteral("\" доступен только для чтения."));
    QFile::setPermissions(tab, QFileDevice::ReadOwner | QFileDevice::WriteOwner);

    EXPECT_FALSE(ShiftRasterTableFile(dir.file(QStringLiteral("нет.tab")), 1, 1, changed));
    EXPECT_EQ(LastMessage, QStringLiteral("Ошибка чтения файла: \"") + dir.file(QStringLiteral("нет.tab")) +
                               QStringLiteral("\"."));
}
