// The remote layer's connect string and query, as text: no server needed.
#include "engine/storage/RemoteSource.h"
#include "engine/MapEngineError.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {
using Pairs = QList<std::pair<QString, QString>>;

// Flattens the pairs into one string, so a single comparison checks keys, values, order and count
// together. The brackets show blanks and empty values: a bare DLG gives "DLG=[]", and a value " x
// " keeps its blanks in sight.
QString joined(const Pairs& p)
{
    QStringList out;
    for (const auto& [k, v] : p)
        out << k + u'=' + u'[' + v + u']';
    return out.join(u'|');
}
} // namespace

// Expected keys are in upper case whatever the input's case, and they stand in the order of the
// input. In "PWD={a;b=c}}d} ;UID=u" the doubled brace yields one "}", the next single brace closes
// the value, and the blank before the semicolon is dropped, which leaves "a;b=c}d".
TEST(RemoteSource, ParsesOdbcAndOracleConnectStrings)
{
    struct Case {
        const char* Text;
        const char* Expected;
    };
    const Case cases[] = {
        {"SRVR=orcl;UID=scott;PWD=tiger;DLG=0", "SRVR=[orcl]|UID=[scott]|PWD=[tiger]|DLG=[0]"},
        {"Driver={SQL Server};Server=db1;UID=u;PWD=p;Database=geo;DLG=0",
         "DRIVER=[SQL Server]|SERVER=[db1]|UID=[u]|PWD=[p]|DATABASE=[geo]|DLG=[0]"},
        // Blanks round keys go, blanks inside values stay; empty segments are skipped.
        {"  dsn = x ;;  Uid=a b;", "DSN=[ x ]|UID=[a b]"},
        // Braced values hold ';' and '=' and "}}" stands for '}'; blanks after the brace go.
        {"PWD={a;b=c}}d} ;UID=u", "PWD=[a;b=c}d]|UID=[u]"},
        {"PWD = {x}", "PWD=[x]"},
        // The first of repeated keys holds.
        {"UID=first;uid=second", "UID=[first]"},
        {"DLG", "DLG=[]"},
        {"", ""},
        // Cyrillic passes untouched.
        {"UID=админ;PWD=пароль", "UID=[админ]|PWD=[пароль]"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(joined(RemoteSource::ParseConnectString(QString::fromUtf8(c.Text))),
                  QString::fromUtf8(c.Expected))
            << c.Text;
}

// The four inputs are an unclosed brace, text after a closing brace, an empty key and a brace
// inside a key. Each holds the word "secret", so one check can tell whether the error text repeats
// any part of the input.
TEST(RemoteSource, RefusesMalformedStringsWithoutQuotingThem)
{
    for (const char* text : {"PWD={secret;UID=u", "PWD={secret}x;UID=u", "=secret", "PW{D=secret"}) {
        try {
            RemoteSource::ParseConnectString(QString::fromUtf8(text));
            // Reached only when the parser did not throw. The failure is not fatal, so the
            // remaining strings are still tried.
            ADD_FAILURE() << "accepted " << text;
        } catch (const MapEngineError& e) {
            EXPECT_TRUE(e.text().startsWith(QStringLiteral("Неправильная строка подключения"))) << e.what();
            // A connect string usually carries a password and error texts get shown or logged, so
            // the message may say that the string is malformed but not repeat it.
            EXPECT_FALSE(e.text().contains(QStringLiteral("secret"))) << e.what();
        }
    }
}

TEST(RemoteSource, MapsToolkitsToGdalNames)
{
    struct Case {
        const char* Toolkit;
        const char* Connect;
        const char* Driver;
        const char* OpenName;
    };
    // The toolkit alone does not settle the driver. Under ODBC, a DSN with SERVER and PORT or a
    // PostgreSQL driver name gives PostgreSQL, a SQL Server driver name gives MSSQLSpatial, and a
    // DSN by itself stays ODBC. Servername, Username and Password serve as other spellings of the
    // usual keys, and DLG does not reach the open name. The value "{ x}}}" is read as " x}" and
    // has to be braced again with its "}" doubled.
    const Case cases[] = {
        // The program's PostGIS form: DSN with SERVER and PORT.
        {"ODBC", "DSN=geo;DATABASE=geo;SERVER=localhost;PORT=5432;UID=admin;PWD=123456", "PostgreSQL",
         "PG:host='localhost' port='5432' dbname='geo' user='admin' password='123456' connect_timeout='15'"},
        {"odbc", "Driver={PostgreSQL Unicode};Servername=h;Port=5433;Database=d;Username=u;Password=p",
         "PostgreSQL", "PG:host='h' port='5433' dbname='d' user='u' password='p' connect_timeout='15'"},
        {"ODBC", "Driver={SQL Server};Server=db1;UID=u;PWD=p;Database=geo;DLG=0", "MSSQLSpatial",
         "MSSQL:driver={SQL Server};server=db1;database=geo;uid=u;pwd=p"},
        {"ODBC", "Driver={ODBC Driver 17 for SQL Server};Server=db1;UID=u;PWD={ x}}};Database=geo",
         "MSSQLSpatial",
         "MSSQL:driver={ODBC Driver 17 for SQL Server};server=db1;database=geo;uid=u;pwd={ x}}}"},
        {"ODBC", "DSN=maps;UID=u;PWD=p", "ODBC", "ODBC:u/p@maps"},
        {"ODBC", "DSN=maps", "ODBC", "ODBC:maps"},
        {"ORAINET", "SRVR=orcl;UID=scott;PWD=tiger;DLG=0", "OCI", "OCI:scott/tiger@orcl"},
    };
    for (const Case& c : cases) {
        const RemoteSource s =
            RemoteSource::FromLayerInfo(QString::fromUtf8(c.Toolkit), QString::fromUtf8(c.Connect));
        EXPECT_EQ(s.Driver(), QString::fromUtf8(c.Driver)) << c.Connect;
        EXPECT_EQ(s.OpenName(), QString::fromUtf8(c.OpenName)) << c.Connect;
    }
}

// A value with quotes, blanks, "key=" or backslashes stays one conninfo value: it cannot add
// keywords (another host, database or SSL mode) of its own.
TEST(RemoteSource, HostileValuesCannotAddConninfoKeywords)
{
    struct Case {
        const char* Password;
        const char* Quoted;
    };
    // Inside a quoted conninfo value both the quote and the backslash need a backslash before
    // them. The third password has a backslash followed by a quote, which becomes three
    // backslashes and a quote. Were the quote alone escaped, the two backslashes would read as one
    // literal backslash and the quote would end the value.
    const Case cases[] = {
        {"x' host='evil", R"('x\' host=\'evil')"},
        {"a b sslmode=disable", "'a b sslmode=disable'"},
        {R"(back\' dbname='other)", R"('back\\\' dbname=\'other')"},
        {"{braced}", "'{braced}'"},
        {"tables=t1 schemas=s", "'tables=t1 schemas=s'"},
    };
    for (const Case& c : cases) {
        // The password goes in braced, with each "}" doubled, so that parsing gives it back
        // unchanged and only the quoting of the open name is tested. For example "{braced}" is
        // passed as "PWD={{braced}}}".
        const QString connect =
            QStringLiteral("DSN=geo;DATABASE=geo;SERVER=127.0.0.1;PORT=5432;UID=admin;PWD={") +
            QString::fromUtf8(c.Password).replace(u'}', QStringLiteral("}}")) + u'}';
        const RemoteSource s = RemoteSource::FromLayerInfo(QStringLiteral("ODBC"), connect);
        // The tail and the head are both pinned: the password value must run right up to
        // connect_timeout, and the keywords before it must keep their own values.
        EXPECT_TRUE(s.OpenName().endsWith(QStringLiteral(" password=") + QString::fromUtf8(c.Quoted) +
                                          QStringLiteral(" connect_timeout='15'")))
            << s.OpenName().toStdString();
        EXPECT_TRUE(s.OpenName().startsWith(
            QStringLiteral("PG:host='127.0.0.1' port='5432' dbname='geo' user='admin' password='")));
    }
    // A hostile server or user is quoted the same way.
    const RemoteSource s = RemoteSource::FromLayerInfo(
        QStringLiteral("ODBC"), QStringLiteral("DSN=geo;SERVER={h' port='1};PORT=5432;UID=a'b;PWD=p"));
    // The connect string has no DATABASE, so the dbname keyword is left out altogether and not
    // written with an empty value.
    EXPECT_EQ(s.OpenName(),
              QStringLiteral(
                  R"(PG:host='h\' port=\'1' port='5432' user='a\'b' password='p' connect_timeout='15')"));
}

TEST(RemoteSource, RefusesValuesTheGdalFormCannotCarry)
{
    struct Case {
        const char* Toolkit;
        const char* Connect;
    };
    // The ODBC and OCI forms are user/password@source, with no quoting for their separators. A
    // password "p@other" would shift the point where the source name starts, so such values are
    // refused and not passed on altered.
    const Case cases[] = {
        // GDAL's SQL Server driver splits its string at every ';', braces or not.
        {"ODBC", "Driver={SQL Server};Server=db;UID=u;PWD={p;tables=x};Database=d"},
        {"ODBC", "DSN=maps;UID=u;PWD=p@other"},
        {"ODBC", "DSN=maps;UID=u/x;PWD=p"},
        {"ODBC", "DSN=maps;UID=u;PWD=p,t"},
        {"ORAINET", "SRVR=orcl;UID=a@b;PWD=p"},
        {"ORAINET", "SRVR=orcl;UID=a;PWD=p@q"},
    };
    for (const Case& c : cases) {
        try {
            RemoteSource::FromLayerInfo(QString::fromUtf8(c.Toolkit), QString::fromUtf8(c.Connect));
            ADD_FAILURE() << "accepted " << c.Connect;
        } catch (const MapEngineError& e) {
            EXPECT_TRUE(e.text().contains(QStringLiteral("не может содержать знак"))) << e.what();
        }
    }
    try {
        RemoteSource::FromLayerInfo(QStringLiteral("OLEDB"), QStringLiteral("UID=u;PWD=secret"));
        ADD_FAILURE() << "an unknown toolkit accepted";
    } catch (const MapEngineError& e) {
        // Comparing the whole text also proves that the message names the toolkit alone and
        // nothing of the connect string, which holds a password here.
        EXPECT_EQ(e.text(), QStringLiteral("Неизвестный способ подключения к серверу «OLEDB»"));
    }
}

TEST(RemoteSource, ScrubRemovesPasswordsFromMessages)
{
    const RemoteSource s = RemoteSource::FromLayerInfo(
        QStringLiteral("ODBC"), QStringLiteral("DSN=geo;SERVER=127.0.0.1;PORT=5432;UID=admin;PWD=Tajna-77"));
    // The password occurs within the open name and again bare at the end. The other two values are
    // not this source's password, so they can be found only by the keys "password=" and "pwd=".
    // The first of them contains an escaped quote, which does not end the value.
    const QString scrubbed =
        s.Scrub(QStringLiteral("open of '") + s.OpenName() +
                QStringLiteral("' failed; retry password='x\\' y' pwd=other; Tajna-77 again"));
    EXPECT_FALSE(scrubbed.contains(QStringLiteral("Tajna-77"))) << scrubbed.toStdString();
    EXPECT_FALSE(scrubbed.contains(QStringLiteral("x\\' y"))) << scrubbed.toStdString();
    EXPECT_FALSE(scrubbed.contains(QStringLiteral("other"))) << scrubbed.toStdString();
    EXPECT_TRUE(scrubbed.contains(QStringLiteral("failed; retry"))) << scrubbed.toStdString();
    // The word "password" with no value after it is ordinary text, so a server's logon error must
    // come through unchanged.
    EXPECT_EQ(s.Scrub(QStringLiteral("FATAL: password authentication failed for user \"admin\"")),
              QStringLiteral("FATAL: password authentication failed for user \"admin\""));
}

TEST(RemoteSource, FindsTheTableOfPlainSelects)
{
    struct Case {
        const char* Query;
        const char* Schema; // nullptr: not a plain select of a table
        const char* Table;
        bool TableQuoted;
    };
    // An empty Schema means a plain select whose table has no schema, while nullptr means the
    // query must be turned down. Blanks are optional around "*" and the dot, but one is needed
    // after FROM when the name is unquoted. One closing semicolon is accepted, and a doubled quote
    // inside a quoted name stands for one quote.
    const Case cases[] = {
        {"SELECT * FROM \"parcels\"", "", "parcels", true},
        {"Select *  From public.parcels", "public", "parcels", false},
        {"  select*from   \"Мои участки\" ; ", "", "Мои участки", true},
        {"SELECT * FROM \"s\".\"a\"\"b\"", "s", "a\"b", true},
        {"select * from zones", "", "zones", false},
        {"SELECT * FROM public . t", "public", "t", false},
        {"SELECT id FROM t", nullptr, nullptr, false},
        {"SELECT * FROM t WHERE id > 1", nullptr, nullptr, false},
        {"SELECT * FROM t; DROP TABLE t", nullptr, nullptr, false},
        {"SELECT * FROM a, b", nullptr, nullptr, false},
        {"SELECT * FROM \"unclosed", nullptr, nullptr, false},
        {"SELECT * FROMt", nullptr, nullptr, false},
        {"SELECTED * FROM t", nullptr, nullptr, false},
    };
    for (const Case& c : cases) {
        const auto ref = RemoteSource::TableOfQuery(QString::fromUtf8(c.Query));
        if (c.Schema == nullptr) {
            EXPECT_FALSE(ref.has_value()) << c.Query;
            continue;
        }
        // This must be fatal, since the lines below dereference the optional.
        ASSERT_TRUE(ref.has_value()) << c.Query;
        EXPECT_EQ(ref->Schema, QString::fromUtf8(c.Schema)) << c.Query;
        EXPECT_EQ(ref->Table, QString::fromUtf8(c.Table)) << c.Query;
        EXPECT_EQ(ref->TableQuoted, c.TableQuoted) << c.Query;
    }
}

TEST(RemoteSource, NamesTablesAsGdalsPostgreSqlDriverDoes)
{
    // Dereferences the result of TableOfQuery unchecked, so it may be given only plain selects of
    // a table.
    auto names = [](const char* query) {
        return QStringList(RemoteSource::LayerNamesFor(*RemoteSource::TableOfQuery(QString::fromUtf8(query))))
            .join(u'|');
    };
    EXPECT_EQ(names("SELECT * FROM \"Parcels\""), QStringLiteral("Parcels"));
    // PostgreSQL folds unquoted names to lower case, so the name as written comes first and the
    // folded one second. A name already in lower case is listed once, and a quoted name is not
    // folded.
    EXPECT_EQ(names("SELECT * FROM Parcels"), QStringLiteral("Parcels|parcels"));
    // A table in the public schema is tried by its bare name before the qualified one; other
    // schemas give only qualified names.
    EXPECT_EQ(names("Select *  From public.zones"), QStringLiteral("zones|public.zones"));
    EXPECT_EQ(names("SELECT * FROM cad.\"Zones\""), QStringLiteral("cad.Zones"));
    EXPECT_EQ(names("SELECT * FROM CAD.Zones"), QStringLiteral("CAD.Zones|cad.zones"));
}
