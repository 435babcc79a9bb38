/*
 * Checks the file-like names that stand for a server table: a connection and a table name are
 * written into one backslash-separated string and read back from it. Fields are found by position,
 * and the password field uses the hex pairs that the tests also convert on their own. Writing
 * leaves the password field empty, whatever the flags say, while reading still accepts a filled
 * one. The tests also cover short names, damaged hex and fields that contain the separator.
 */
#include "core/remote/RemoteNames.h"

#include "common/TestSupport.h"

#include <gtest/gtest.h>

namespace {

TRemoteConnection postgis()
{
    TRemoteConnection c;
    c.Kind = QStringLiteral("POSTGIS");
    c.Server = QStringLiteral("gis1");
    c.Database = QStringLiteral("cad");
    c.User = QStringLiteral("ivan");
    c.Password = QStringLiteral("секрет42");
    return c;
}

} // namespace

TEST(RemoteNames, NameWithoutPasswordAndBack)
{
    QString name;
    RemoteConnectionToFileName(postgis(), QStringLiteral("parcels"), false, name);
    // The fields are kind, server, database, user, password, keep flag, with-password flag and
    // table. The two backslashes in a row after "ivan" enclose the empty password field.
    EXPECT_EQ(name, QStringLiteral("POSTGIS\\gis1\\cad\\ivan\\\\0\\0\\parcels.сервер"));

    TRemoteConnection back;
    // The stale password and the preset flag show that reading overwrites its outputs rather than
    // leaving old values where a field is empty.
    back.Password = QStringLiteral("stale");
    QString table;
    bool withPassword = true;
    RemoteConnectionFromFileName(name, back, table, withPassword);
    EXPECT_EQ(back.Kind, QStringLiteral("POSTGIS"));
    EXPECT_EQ(back.Server, QStringLiteral("gis1"));
    EXPECT_EQ(back.Database, QStringLiteral("cad"));
    EXPECT_EQ(back.User, QStringLiteral("ivan"));
    EXPECT_TRUE(back.Password.isEmpty());
    EXPECT_FALSE(back.KeepPassword);
    EXPECT_FALSE(withPassword);
    EXPECT_EQ(table, QStringLiteral("parcels"));
}

TEST(RemoteNames, StoredNameNeverHoldsThePassword)
{
    TRemoteConnection c = postgis();
    for (bool keep : {false, true})
        for (bool with : {false, true}) {
            c.KeepPassword = keep;
            QString name;
            RemoteConnectionToFileName(c, QStringLiteral("parcels"), with, name);
            QString hex;
            // The password field is written in hex, so a search for the plain text alone would
            // miss a stored password.
            TextToHexPairs(c.Password, hex);
            EXPECT_FALSE(name.contains(hex)) << name.toStdString();
            EXPECT_FALSE(name.contains(c.Password));
            TRemoteConnection back;
            QString table;
            bool withBack = false;
            RemoteConnectionFromFileName(name, back, table, withBack);
            // Both flags survive even though the password they speak of is absent.
            EXPECT_EQ(back.KeepPassword, keep);
            EXPECT_EQ(withBack, with);
            EXPECT_TRUE(back.Password.isEmpty());
        }
}

TEST(RemoteNames, ParsingAcceptsAPasswordField)
{
    QString hex;
    TextToHexPairs(QStringLiteral("пароль1"), hex);
    // One pair for each CP1251 byte: six Cyrillic letters and the digit "1" (31) give fourteen hex
    // digits.
    EXPECT_EQ(hex, QStringLiteral("EFE0F0EEEBFC31"));
    const QString name =
        QStringLiteral("ORACLE\\srv\\db\\u\\") + hex + QStringLiteral("\\1\\0\\roads.v2.сервер");
    TRemoteConnection c;
    QString table;
    bool with = true;
    RemoteConnectionFromFileName(name, c, table, with);
    EXPECT_EQ(c.Password, QStringLiteral("пароль1"));
    EXPECT_TRUE(c.KeepPassword);
    EXPECT_FALSE(with);
    EXPECT_EQ(table, QStringLiteral("roads.v2")); // everything before the last "."
}

TEST(RemoteNames, HexPairsEdgeCases)
{
    QString text;
    HexPairsToText(QStringLiteral("414"), text); // odd last character ignored
    EXPECT_EQ(text, QStringLiteral("A"));
    HexPairsToText(QStringLiteral("ZZ4142"), text); // an invalid pair contributes nothing
    EXPECT_EQ(text, QStringLiteral("AB"));
    // The pairs are " 1", "-1", "+1" and "41". A general number parser could read the first three
    // as numbers, so both characters must be checked as hex digits.
    HexPairsToText(QStringLiteral(" 1-1+141"), text); // blanks and signs are not hex digits
    EXPECT_EQ(text, QStringLiteral("A"));
}

TEST(RemoteNames, ShortAndShiftedNames)
{
    TRemoteConnection c;
    QString table;
    bool with = true;
    // Fields past the end of the name read as empty or false, which also clears the preset flag.
    RemoteConnectionFromFileName(QStringLiteral("MSSQL\\srv"), c, table, with);
    EXPECT_EQ(c.Kind, QStringLiteral("MSSQL"));
    EXPECT_EQ(c.Server, QStringLiteral("srv"));
    EXPECT_TRUE(c.Database.isEmpty());
    EXPECT_TRUE(table.isEmpty());
    EXPECT_FALSE(with);

    TRemoteConnection shifted = postgis();
    // The server itself holds the separator, so the written name has one field too many and the
    // fields after it move by one place.
    shifted.Server = QStringLiteral("host\\inst");
    QString name;
    RemoteConnectionToFileName(shifted, QStringLiteral("t"), false, name);
    RemoteConnectionFromFileName(name, c, table, with);
    EXPECT_NE(c.Server, shifted.Server); // fields are not escaped
    EXPECT_TRUE(IsRemoteFileName(name));
    EXPECT_FALSE(IsRemoteFileName(QStringLiteral("a.tab")));
}
