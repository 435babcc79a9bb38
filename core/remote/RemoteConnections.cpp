/*
 * Keeps the list of saved database connections and turns a connection into what the map engine
 * needs to open a table. ParseRemoteIni and RemoteIniText convert between the file's bytes and the
 * records, with the functions that read and write the file as thin wrappers around them.
 * RemoteLogonSource builds the connect string, RemoteLayerSource adds a query, and RemoteLayerInfo
 * packs both for the engine. PostGIS layers take their values from the shared RemotePostgis
 * instead, so LoadRemotePostgisSettings has to run before such a layer is built if the settings
 * file is to count.
 */
#include "core/remote/RemoteConnections.h"

#include "core/base/GlobalVar.h"
#include "core/base/IniFiles.h"
#include "engine/support/Cp1251.h"

#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>

TRemotePostgisSettings RemotePostgis;

namespace {

// Hexadecimal pairs contain neither ":" nor a line end, so a user or database name with such
// characters cannot upset the field layout of remote.ini.
QString hexOf(const QString& Text)
{
    QString hex;
    TextToHexPairs(Text, hex);
    return hex;
}

QString textOf(const QString& Hex)
{
    QString text;
    HexPairsToText(Hex, text);
    return text;
}

// A value of a connect string: in braces, "}" doubled.
QString braced(const QString& Value)
{
    // The value "a}b" comes out as "{a}}b}": the doubled brace is read as one character and only
    // the last one closes the value. Doubling must come before the outer braces are added, or the
    // closing one would be doubled too.
    QString v = Value;
    v.replace(QLatin1Char('}'), QStringLiteral("}}"));
    return QLatin1Char('{') + v + QLatin1Char('}');
}

// "host,port" → host and port (no port: empty).
void splitServer(const QString& Server, QString& Host, QString& Port)
{
    // The last comma separates the port: "db1,5433" gives "db1" and "5433", and "db1" alone leaves
    // Port empty. Blanks around either part are dropped.
    const qsizetype comma = Server.lastIndexOf(QLatin1Char(','));
    Host = comma < 0 ? Server.trimmed() : Server.left(comma).trimmed();
    Port = comma < 0 ? QString() : Server.mid(comma + 1).trimmed();
}

// A table name quoted for the server: every double quote doubled.
QString quoted(const QString& Table)
{
    QString t = Table;
    t.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + t + QLatin1Char('"');
}

} // namespace

QList<TRemoteConnection> ParseRemoteIni(const QByteArray& Bytes)
{
    QList<TRemoteConnection> list;
    const QString text = engine::Cp1251Decode(Bytes);
    for (QString line : text.split(QLatin1Char('\n'))) {
        // Splitting at LF alone leaves a CR at the end of Windows lines; it has to go, or it would
        // become part of the last field.
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (line.trimmed().isEmpty())
            continue;
        const QStringList f = line.split(QLatin1Char(':'));
        // Field numbers start at 1, and one beyond the end of the line gives an empty text. A
        // short line therefore still yields a connection, with the rest empty and KeepPassword
        // false; the kind is not checked here.
        auto field = [&](int i) { return i <= f.size() ? f[i - 1] : QString(); };
        TRemoteConnection c;
        c.Kind = field(1);
        c.Server = field(2);
        c.User = textOf(field(3));
        c.Password = textOf(field(4));
        c.KeepPassword = field(5) == QLatin1String("1");
        c.Database = textOf(field(6));
        list.append(c);
    }
    return list;
}

QByteArray RemoteIniText(const QList<TRemoteConnection>& Connections)
{
    QString text;
    // The password's place stays as an empty field, as in "kind:server:user::1:database". Dropping
    // it would move the keep flag and the database one field forward for ParseRemoteIni.
    for (const TRemoteConnection& c : Connections)
        text += c.Kind + QLatin1Char(':') + c.Server + QLatin1Char(':') + hexOf(c.User) + QLatin1Char(':') +
                /* the password goes to the keyring, never into the file */ QLatin1Char(':') +
                (c.KeepPassword ? QLatin1Char('1') : QLatin1Char('0')) + QLatin1Char(':') +
                hexOf(c.Database) + QStringLiteral("\r\n");
    return engine::Cp1251Encode(text);
}

QString RemoteIniPath()
{
    return GlobalVar.Settings.AppDir + QStringLiteral("/remote.ini");
}

QList<TRemoteConnection> ReadRemoteIni(const QString& Path)
{
    QFile file(Path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return ParseRemoteIni(file.readAll());
}

bool WriteRemoteIni(const QString& Path, const QList<TRemoteConnection>& Connections)
{
    QSaveFile file(Path);
    const QByteArray bytes = RemoteIniText(Connections);
    // The && chain reaches commit only after a complete write; without commit QSaveFile leaves the
    // old file in place.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

// Kinds are compared with regard to case, so "Oracle" is not a known kind although it is the name
// shown for "ORACLE". IsKnownRemoteKind relies on the empty result for all others, so a new kind
// needs a name here to count as known.
QString RemoteKindName(const QString& Kind)
{
    if (Kind == QLatin1String("ORACLE"))
        return QStringLiteral("Oracle");
    if (Kind == QLatin1String("MSSQL"))
        return QStringLiteral("MS SQL Server");
    if (Kind == QLatin1String("POSTGIS"))
        return QStringLiteral("PostGis");
    return {};
}

bool IsKnownRemoteKind(const QString& Kind)
{
    return !RemoteKindName(Kind).isEmpty();
}

TRemoteSourceText RemoteLogonSource(const TRemoteConnection& Connection, const QString& Database)
{
    const TRemoteConnection& c = Connection;
    // The Database argument has no effect for this kind. The values go into one arg call, which
    // fills all places in a single pass, so a "%1" inside a password is not replaced in turn.
    if (c.Kind == QLatin1String("ORACLE"))
        return {QStringLiteral("ORAINET"), QStringLiteral("SRVR=%1;UID=%2;PWD=%3;DLG=0")
                                               .arg(braced(c.Server), braced(c.User), braced(c.Password))};
    QString host, port;
    splitServer(c.Server, host, port);
    if (c.Kind == QLatin1String("MSSQL")) {
        QString text = QStringLiteral("Driver={SQL Server};Server=%1;UID=%2;PWD=%3")
                           .arg(braced(c.Server), braced(c.User), braced(c.Password));
        // Null and empty differ: a null Database leaves the attribute out, while an empty but
        // non-null one is written as ";Database={}".
        if (!Database.isNull())
            text += QStringLiteral(";Database=") + braced(Database);
        return {QStringLiteral("ODBC"), text + QStringLiteral(";DLG=0")};
    }
    // PostgreSQL: without a database the server's maintenance database, which every server has.
    QString text = QStringLiteral("Driver={PostgreSQL};Server=%1").arg(braced(host));
    // The port is an attribute of its own here, unlike in the MSSQL branch, which passes
    // "host,port" on whole. Without a port the attribute is left out and the driver's default
    // applies.
    if (!port.isEmpty())
        text += QStringLiteral(";Port=") + braced(port);
    // The placeholders are filled in this new piece before it is appended, so a "%" in the host or
    // port already in text is not taken for one.
    text += QStringLiteral(";Database=%1;UID=%2;PWD=%3")
                .arg(braced(Database.isNull() ? QStringLiteral("postgres") : Database), braced(c.User),
                     braced(c.Password));
    return {QStringLiteral("ODBC"), text};
}

TRemoteSourceText RemoteLogonSource(const TRemoteConnection& Connection)
{
    return RemoteLogonSource(Connection,
                             Connection.Kind == QLatin1String("ORACLE") ? QString() : Connection.Database);
}

TRemoteLayerSource RemoteLayerSource(const TRemoteConnection& Connection, const QString& Table)
{
    TRemoteLayerSource s;
    // Only the kind of Connection matters in this branch: server, user, password and database all
    // come from RemotePostgis.
    if (Connection.Kind == QLatin1String("POSTGIS")) {
        const TRemotePostgisSettings& p = RemotePostgis;
        s.Toolkit = QStringLiteral("ODBC");
        s.ConnectString = QStringLiteral("DSN=%1;DATABASE=%2;SERVER=%3;PORT=%4;UID=%5;PWD=%6")
                              .arg(braced(p.DataSource), braced(p.Database), braced(p.Server),
                                   braced(QString::number(p.Port)), braced(p.User), braced(p.Password));
        // A plain identifier goes as the server folds it; anything else quoted.
        static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
        // PostgreSQL folds unquoted names to lower case, so Roads opens the table roads. A name
        // such as "road map" or "2020" fails the pattern and is quoted, which keeps its exact
        // spelling.
        s.Query = QStringLiteral("Select *  From public.") +
                  (plain.match(Table).hasMatch() ? Table : quoted(Table));
        return s;
    }
    const TRemoteSourceText logon = RemoteLogonSource(Connection);
    s.Toolkit = logon.Toolkit;
    s.ConnectString = logon.ConnectString;
    s.Query = QStringLiteral("SELECT * FROM ") + quoted(Table);
    return s;
}

engine::LayerInfo RemoteLayerInfo(const TRemoteConnection& Connection, const QString& Table,
                                  const QString& LayerName)
{
    const TRemoteLayerSource source = RemoteLayerSource(Connection, Table);
    engine::LayerInfo info(engine::LayerInfo::Server);
    info.AddParameter(QStringLiteral("NAME"), LayerName);
    info.AddParameter(QStringLiteral("TOOLKIT"), source.Toolkit);
    info.AddParameter(QStringLiteral("CONNECTSTRING"), source.ConnectString);
    info.AddParameter(QStringLiteral("QUERY"), source.Query);
    info.AddParameter(QStringLiteral("CACHE"), "ON");
    info.AddParameter(QStringLiteral("MBRSEARCH"), "ON");
    return info;
}

void LoadRemotePostgisSettings()
{
    // Without a settings file RemotePostgis stays as it is, with its defaults or the values of an
    // earlier load.
    if (GlobalVar.Settings.IniFile.isEmpty())
        return;
    const QString file = GlobalVar.Settings.IniFile;
    const QString section = QStringLiteral("REMOTE");
    TRemotePostgisSettings& p = RemotePostgis;
    // The current value serves as the default of each read, so loading again does not reset a key
    // that has since been removed from the file.
    p.Server = IniReadString(file, section, QStringLiteral("Server"), p.Server);
    bool ok = false;
    const int port = IniReadString(file, section, QStringLiteral("Port"), QString::number(p.Port)).toInt(&ok);
    // Text that is no number, or a number outside 1 to 65535, leaves the former port in place:
    // "70000" or "abc" keeps 5432 if nothing else was loaded before.
    if (ok && port > 0 && port < 65536)
        p.Port = port;
    p.DataSource = IniReadString(file, section, QStringLiteral("DataSource"), p.DataSource);
    p.Database = IniReadString(file, section, QStringLiteral("Database"), p.Database);
    p.User = IniReadString(file, section, QStringLiteral("User"), p.User);
    p.Password = IniReadString(file, section, QStringLiteral("Password"), p.Password);
}
