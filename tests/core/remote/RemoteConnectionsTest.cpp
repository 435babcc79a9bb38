// Saved server connections (remote.ini) and the connect strings and queries built from them.
#include "core/remote/RemoteConnections.h"
#include "common/TestSupport.h"
#include "engine/storage/RemoteSource.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

// The password is filled in whatever Keep says, so tests can check that the flag alone does not
// decide what gets written.
TRemoteConnection Connection(const char* Kind, const QString& Server, const QString& User,
                             const QString& Password, const QString& Database, bool Keep)
{
    TRemoteConnection c;
    c.Kind = QString::fromLatin1(Kind);
    c.Server = Server;
    c.User = User;
    c.Password = Password;
    c.Database = Database;
    c.KeepPassword = Keep;
    return c;
}

// RemotePostgis is a global shared by the tests. The copy is taken when the scope is made and put
// back by the destructor, which also runs when a failed ASSERT leaves the test early.
struct PostgisScope {
    TRemotePostgisSettings Saved = RemotePostgis;
    ~PostgisScope() { RemotePostgis = Saved; }
};

} // namespace

TEST(RemoteIni, LinesHoldNoPasswordWhateverTheConnectionKeeps)
{
    // The rows cover a password not kept, one kept that holds a quote, a backslash and Cyrillic,
    // and a Cyrillic user name with an empty database.
    const QList<TRemoteConnection> list = {
        Connection("MSSQL", "gis1", "ivan", "secret", "cad", false),
        Connection("POSTGIS", "127.0.0.1,5433", "ivan", "p'a ss\\й", "cad", true),
        Connection("ORACLE", "orcl", QStringLiteral("Петро"), "x", QString(), true)};
    const QByteArray text = RemoteIniText(list);
    // A line holds kind, server, user, password, keep flag and database, separated by ":". User
    // and database are hex pairs of their CP1251 bytes: "ivan" is 69 76 61 6E, and each Cyrillic
    // letter takes one pair. The fourth field stays empty even where the flag is 1.
    EXPECT_EQ(text, QByteArray("MSSQL:gis1:6976616E::0:636164\r\n"
                               "POSTGIS:127.0.0.1,5433:6976616E::1:636164\r\n"
                               "ORACLE:orcl:CFE5F2F0EE::1:\r\n"));
    EXPECT_FALSE(text.contains("secret"));

    const QList<TRemoteConnection> back = ParseRemoteIni(text);
    ASSERT_EQ(back.size(), 3);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(back[i].Kind, list[i].Kind);
        EXPECT_EQ(back[i].Server, list[i].Server);
        EXPECT_EQ(back[i].User, list[i].User);
        EXPECT_EQ(back[i].Database, list[i].Database);
        EXPECT_EQ(back[i].KeepPassword, list[i].KeepPassword);
        // The list still has its passwords, so this is the one field that must differ after the
        // round trip.
        EXPECT_TRUE(back[i].Password.isEmpty());
    }
}

TEST(RemoteIni, OlderAndDamagedLinesReadByPosition)
{
    // An old file with a password in field 4, blank lines, missing fields and broken pairs.
    const QList<TRemoteConnection> list =
        ParseRemoteIni("POSTGIS:srv:6976616E:73656372:1:636164\n\n  \nMSSQL:gis\nORACLE:o:69ZZ76:::6X63\n");
    ASSERT_EQ(list.size(), 3);
    // A password is no longer written, but one found in the fourth field is still decoded: 73 65
    // 63 72 gives "secr".
    EXPECT_EQ(list[0].Password, QStringLiteral("secr"));
    EXPECT_TRUE(list[0].KeepPassword);
    EXPECT_EQ(list[0].Database, QStringLiteral("cad"));
    EXPECT_EQ(list[1].Kind, QStringLiteral("MSSQL"));
    EXPECT_EQ(list[1].Server, QStringLiteral("gis"));
    // Fields missing at the end of a line read as empty text and a cleared flag; the line itself
    // is kept.
    EXPECT_TRUE(list[1].User.isEmpty());
    EXPECT_FALSE(list[1].KeepPassword);
    // Broken pairs are dropped one at a time and the others still count: 69, ZZ, 76 gives "iv",
    // and 6X, 63 gives "c".
    EXPECT_EQ(list[2].User, QStringLiteral("iv"));
    EXPECT_EQ(list[2].Database, QStringLiteral("c"));
}

TEST(RemoteIni, WrittenWholeAndAMissingFileReadsEmpty)
{
    testsupport::ScratchDir scratch;
    const QString path = scratch.file(QStringLiteral("remote.ini"));
    const QList<TRemoteConnection> one = {Connection("MSSQL", "gis1", "ivan", "", "cad", false)};
    ASSERT_TRUE(WriteRemoteIni(path, one + one));
    // The second, shorter write must replace the first; with appending, the count below would be
    // 3.
    ASSERT_TRUE(WriteRemoteIni(path, one));
    EXPECT_EQ(ReadRemoteIni(path).size(), 1);
    EXPECT_TRUE(ReadRemoteIni(scratch.file(QStringLiteral("none.ini"))).isEmpty());
    // The folder does not exist and is not created: the write reports failure by returning false.
    EXPECT_FALSE(WriteRemoteIni(scratch.file(QStringLiteral("no folder/remote.ini")), one));
}

TEST(RemoteSources, ValuesAndTablesReachTheEngineUnchanged)
{
    PostgisScope scope;
    // Each value holds characters that mean something in a connect string or a query: quotes,
    // backslash, separators, braces or outer blanks.
    const QString odd[] = {QStringLiteral("o'brien"),      QStringLiteral("back\\slash"),
                           QStringLiteral("semi;colon=1"), QStringLiteral("brace}}x{"),
                           QStringLiteral("quote\"d"),     QStringLiteral(" blank s ")};
    for (const QString& value : odd) {
        SCOPED_TRACE(value.toStdString());
        // The dialog's logon to SQL Server and PostgreSQL, and the program's PostGIS data source.
        const TRemoteConnection mssql = Connection("MSSQL", value, value, value, value, false);
        const TRemoteSourceText a = RemoteLogonSource(mssql);
        try {
            // The engine parses the very text that was built, so a missing or wrong escape shows
            // up as a changed server or user.
            const engine::RemoteSource s = engine::RemoteSource::FromLayerInfo(a.Toolkit, a.ConnectString);
            EXPECT_EQ(s.Server(), value);
            EXPECT_EQ(s.User(), value);
        } catch (const std::exception& e) {
            // GDAL's SQL Server form cannot carry some values: refused, never passed on altered.
            EXPECT_TRUE(value.contains(u';') || value.contains(u'{') || value.contains(u'}') ||
                        value.startsWith(u' '))
                << e.what();
        }
        // The port travels in the server text after a comma and must come out as a parameter of
        // its own. The server part is trimmed, so " blank s " arrives as "blank s", while the user
        // name keeps its blanks.
        const TRemoteConnection pg =
            Connection("POSTGIS", value + QStringLiteral(",5433"), value, value, value, false);
        const engine::RemoteSource p = engine::RemoteSource::FromLayerInfo(
            RemoteLogonSource(pg).Toolkit, RemoteLogonSource(pg).ConnectString);
        EXPECT_EQ(p.Driver(), QStringLiteral("PostgreSQL"));
        EXPECT_EQ(p.Server(), value.trimmed());
        EXPECT_EQ(p.User(), value);
        EXPECT_TRUE(p.OpenName().contains(QStringLiteral("port='5433'")));
        // Layers of a PostGIS connection take their logon from RemotePostgis and not from the
        // connection, so the odd value has to be placed here to reach the connect string.
        RemotePostgis.User = value;
        RemotePostgis.Password = value;
        const TRemoteLayerSource layer = RemoteLayerSource(pg, value);
        const engine::RemoteSource l =
            engine::RemoteSource::FromLayerInfo(layer.Toolkit, layer.ConnectString);
        EXPECT_EQ(l.User(), value);

        // Table names: the engine finds the very table, whatever it holds.
        for (const char* kind : {"POSTGIS", "MSSQL", "ORACLE"}) {
            SCOPED_TRACE(kind);
            const auto ref = engine::RemoteSource::TableOfQuery(
                RemoteLayerSource(Connection(kind, "s", "u", "p", "d", false), value).Query);
            ASSERT_TRUE(ref.has_value());
            EXPECT_EQ(ref->Table, value);
            // The odd names must be quoted in each of the three query forms. Without quotes, a
            // blank or semicolon would end the name early.
            EXPECT_TRUE(ref->TableQuoted);
        }
    }
}

TEST(RemoteSources, PostgisLayersReadTheProgramsDataSource)
{
    PostgisScope scope;
    // Only the password is set on fresh settings, so the open name below also fixes the defaults:
    // localhost, 5432, geo and admin.
    RemotePostgis = TRemotePostgisSettings();
    RemotePostgis.Password = QStringLiteral("123456");
    // Server, user, password and database all differ from those settings, so any value taken from
    // the connection would show in the open name.
    const engine::LayerInfo info = RemoteLayerInfo(
        Connection("POSTGIS", "far.example.org", "ivan", "x", "cad", false), "Parcels", "parcels_2");
    QStringList names;
    // Layer parameters are numbered from 1, hence the inclusive upper bound.
    for (int i = 1; i <= info.ParameterCount(); ++i)
        names << info.ParameterName(i);
    // One joined string checks names, number and order together; an extra parameter fails it too.
    EXPECT_EQ(names.join(u' '), QStringLiteral("NAME TOOLKIT CONNECTSTRING QUERY CACHE MBRSEARCH"));
    EXPECT_EQ(info.Type(), engine::LayerInfo::Server);
    EXPECT_EQ(info.Text("NAME"), QStringLiteral("parcels_2"));
    EXPECT_EQ(info.Text("TOOLKIT"), QStringLiteral("ODBC"));
    EXPECT_EQ(info.Text("QUERY"), QStringLiteral("Select *  From public.Parcels"));
    EXPECT_EQ(info.Text("CACHE"), QStringLiteral("ON"));
    EXPECT_EQ(info.Text("MBRSEARCH"), QStringLiteral("ON"));
    const engine::RemoteSource s =
        engine::RemoteSource::FromLayerInfo(info.Text("TOOLKIT"), info.Text("CONNECTSTRING"));
    EXPECT_EQ(s.Server(), QStringLiteral("localhost"));
    EXPECT_EQ(s.OpenName(), QStringLiteral("PG:host='localhost' port='5432' dbname='geo' user='admin' "
                                           "password='123456' connect_timeout='15'"));
    // SQL Server gets even a plain name in quotes, while the PostGIS query above leaves it bare
    // after the schema.
    EXPECT_EQ(RemoteLayerSource(Connection("MSSQL", "gis1", "u", "p", "cad", false), "Parcels").Query,
              QStringLiteral("SELECT * FROM \"Parcels\""));
}
