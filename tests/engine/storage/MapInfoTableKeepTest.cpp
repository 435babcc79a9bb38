// Tables from elsewhere written back through MapInfoTable keep what they declared: the charset of
// their texts (read as declared, written in it again).
#include "MapInfoTestUtil.h"
#include "common/TestSupport.h"
#include "engine/storage/MapInfoTable.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

using namespace engine;
using namespace mapinfotest;

namespace {

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Runs ogr2ogr; the output (with GDAL's warnings) for the failure message.
bool ogr2ogr(const QStringList& args, QString& output)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("ogr2ogr"), args);
    const bool ok = p.waitForFinished(60000) && p.exitCode() == 0;
    output = QString::fromUtf8(p.readAll());
    return ok;
}

// A .mif/.mid pair with two text columns and two points.
void writeMif(const QString& base, const QByteArray& charset, const QByteArray& name1,
              const QByteArray& name2, const QList<QByteArray>& rows)
{
    writeFile(base + QStringLiteral(".mif"),
              "Version 300\nCharset \"" + charset + "\"\nDelimiter \",\"\nColumns 2\n  " + name1 +
                  " Char(20)\n  " + name2 + " Char(20)\nData\n\nPoint 10 20\nPoint 11 21\n");
    writeFile(base + QStringLiteral(".mid"), rows.join("\n") + "\n");
}

} // namespace

// Tables in several charsets: read as declared, written anew (Pack) in the same charset, so that
// GDAL reads the same names and values after.
TEST(MapInfoTableKeep, CharsetIsReadAsDeclaredAndKept)
{
    struct Case {
        QByteArray Charset;  // as the header declares it
        QByteArray Encoding; // how the test writes the bytes
        QString Name1, Name2, Value1, Value2, Changed;
    };
    const QList<Case> cases = {
        {"UTF-8", "UTF-8", QStringLiteral("Имя"), QStringLiteral("Улица"), QStringLiteral("Дом №1"),
         QStringLiteral("Ёлочная"), QStringLiteral("Щука ёж ≈€")},
        {"WindowsLatin1", "CP1252", QStringLiteral("Nom"), QStringLiteral("Rue"), QStringLiteral("Café"),
         QStringLiteral("Straße"), QStringLiteral("Crème brûlée")},
        {"WindowsCyrillic", "CP1251", QStringLiteral("Имя"), QStringLiteral("Улица"),
         QStringLiteral("Дом №1"), QStringLiteral("Ёлочная"), QStringLiteral("Щука ёж")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Charset.toStdString());
        testsupport::ScratchDir dir;
        // The test's own bytes in the charset: UTF-8 as is; the others through iconv.
        auto encode = [&](const QString& s) {
            if (c.Encoding == "UTF-8")
                return s.toUtf8();
            QProcess iconv;
            iconv.start(QStringLiteral("iconv"),
                        {QStringLiteral("-f"), QStringLiteral("UTF-8"), QStringLiteral("-t"), c.Encoding});
            iconv.write(s.toUtf8());
            iconv.closeWriteChannel();
            iconv.waitForFinished(10000);
            return iconv.readAllStandardOutput();
        };
        const QString base = dir.file(QStringLiteral("src"));
        writeMif(base, c.Charset, encode(c.Name1), encode(c.Name2),
                 {"\"" + encode(c.Value1) + "\",\"" + encode(c.Value2) + "\"", "\"a\",\"b\""});

        // GDAL's own reading of the .mif is what the engine must read.
        const QString mif = base + QStringLiteral(".mif");
        const QString info = ogrinfo({QStringLiteral("-al"), QStringLiteral("-q"), mif});
        ASSERT_TRUE(info.contains(c.Name1 + QStringLiteral(" (String) = ") + c.Value1)) << info.toStdString();
        auto fromMif = MapInfoTable::Open(mif, false);
        ASSERT_EQ(fromMif->Fields().size(), 2);
        EXPECT_EQ(fromMif->Fields()[0].Name, c.Name1);
        EXPECT_EQ(fromMif->Fields()[1].Name, c.Name2);
        Record r;
        ASSERT_TRUE(fromMif->ReadRow(1, r));
        EXPECT_EQ(r.Values[0].toString(), c.Value1);
        EXPECT_EQ(r.Values[1].toString(), c.Value2);

        // A .tab in the charset: made by GDAL where it knows the charset; GDAL cannot write a
        // UTF-8 table, so there its table of raw bytes gets the UTF-8 header the test writes.
        const QString tab = dir.file(QStringLiteral("t.tab"));
        QString out;
        if (c.Encoding == "UTF-8") {
            const QString ascii = dir.file(QStringLiteral("ascii"));
            writeMif(ascii, "Neutral", "A", "B",
                     {"\"" + encode(c.Value1) + "\",\"" + encode(c.Value2) + "\"", "\"a\",\"b\""});
            ASSERT_TRUE(
                ogr2ogr({QStringLiteral("-f"), QStringLiteral("MapInfo File"), QStringLiteral("-dsco"),
                         QStringLiteral("ENCODING="), tab, ascii + QStringLiteral(".mif")},
                        out))
                << out.toStdString();
            QByteArray header = readFile(tab);
            header.replace("Neutral", "UTF-8");
            header.replace("    A Char", "    " + encode(c.Name1) + " Char");
            header.replace("    B Char", "    " + encode(c.Name2) + " Char");
            writeFile(tab, header);
        } else {
            ASSERT_TRUE(
                ogr2ogr({QStringLiteral("-f"), QStringLiteral("MapInfo File"), QStringLiteral("-dsco"),
                         QStringLiteral("ENCODING=") + QString::fromLatin1(c.Encoding), tab, mif},
                        out))
                << out.toStdString();
        }
        ASSERT_TRUE(readFile(tab).contains("Charset \"" + c.Charset + "\""));

        {
            auto t = MapInfoTable::Open(tab, true);
            ASSERT_EQ(t->Fields().size(), 2);
            EXPECT_EQ(t->Fields()[0].Name, c.Name1);
            ASSERT_TRUE(t->ReadRow(1, r));
            EXPECT_EQ(r.Values[0].toString(), c.Value1);
            EXPECT_EQ(r.Values[1].toString(), c.Value2);
            ASSERT_TRUE(t->ReadRow(2, r));
            r.Values[0] = c.Changed;
            t->UpdateRow(2, r); // written into the table as it stands
            t->DeleteRow(1);
            t->Pack(); // written anew
        }
        const QByteArray header = readFile(tab);
        EXPECT_TRUE(header.contains("Charset \"" + c.Charset + "\"")) << header.toStdString();
        const QString after = ogrinfo({QStringLiteral("-al"), QStringLiteral("-q"), tab});
        EXPECT_TRUE(after.contains(c.Name1 + QStringLiteral(" (String) = ") + c.Changed))
            << after.toStdString();
        EXPECT_TRUE(after.contains(c.Name2 + QStringLiteral(" (String) = b"))) << after.toStdString();
        EXPECT_FALSE(after.contains(c.Value1)) << after.toStdString();
        auto back = MapInfoTable::Open(tab, false);
        ASSERT_EQ(back->RowCount(), 1);
        ASSERT_TRUE(back->ReadRow(1, r));
        EXPECT_EQ(back->Fields()[1].Name, c.Name2);
        EXPECT_EQ(r.Values[0].toString(), c.Changed);
    }
}
