// Saved connections to database servers (remote.ini in the program's folder) and the connect
// strings and queries the program builds from a connection.
//
// remote.ini: one connection per non-empty line, six fields separated by ":": kind, server (as it
// stands; "host,port" carries a port), user in hexadecimal pairs, password field, keep flag ("1"
// or "0"), database in hexadecimal pairs. The password field is read (older files may hold one)
// but always written empty: kept passwords live in the desktop keyring (core/remote/RemotePasswords.h).
//
// Connect strings put every value in braces with "}" doubled, so no value can add an attribute of
// its own; table names go into the plain "SELECT * FROM" forms that the engine opens by name.
#pragma once

#include "core/remote/RemoteNames.h"
#include "engine/LayerInfo.h"

#include <QByteArray>
#include <QList>
#include <QString>

// The connections of a remote.ini text, in file order.
QList<TRemoteConnection> ParseRemoteIni(const QByteArray& Bytes);
// The text of remote.ini for Connections (password fields empty).
QByteArray RemoteIniText(const QList<TRemoteConnection>& Connections);
// remote.ini in the program's folder.
QString RemoteIniPath();
// The connections of a file; a missing or unreadable file gives none.
QList<TRemoteConnection> ReadRemoteIni(const QString& Path);
// Replaces the file as a whole (the old one stays when writing fails); false then.
bool WriteRemoteIni(const QString& Path, const QList<TRemoteConnection>& Connections);

// "Oracle", "MS SQL Server" or "PostGis" for the kinds "ORACLE", "MSSQL", "POSTGIS"; empty else.
QString RemoteKindName(const QString& Kind);
bool IsKnownRemoteKind(const QString& Kind);

// Where a connection leads: the engine's toolkit and connect string.
struct TRemoteSourceText {
    QString Toolkit;
    QString ConnectString;
};
// The logon of the connection dialog with the connection's own server, user, password and, when
// Database is not null, that database (PostgreSQL without one: the maintenance database).
TRemoteSourceText RemoteLogonSource(const TRemoteConnection& Connection, const QString& Database);
TRemoteSourceText RemoteLogonSource(const TRemoteConnection& Connection);

// The server layer of a table: toolkit, connect string and query. PostGIS layers read the
// program's own PostGIS data source (section REMOTE of the settings), not the connection's server.
struct TRemoteLayerSource {
    QString Toolkit;
    QString ConnectString;
    QString Query;
};
TRemoteLayerSource RemoteLayerSource(const TRemoteConnection& Connection, const QString& Table);
// The engine's description of that server layer named LayerName: NAME, TOOLKIT, CONNECTSTRING,
// QUERY, CACHE "ON" and MBRSEARCH "ON", in this order.
engine::LayerInfo RemoteLayerInfo(const TRemoteConnection& Connection, const QString& Table,
                                  const QString& LayerName);

// The program's PostGIS data source of server layers (section REMOTE of the settings file; the
// password has no built-in value and is only ever read, never written or shown).
struct TRemotePostgisSettings {
    QString Server = QStringLiteral("localhost");
    int Port = 5432;
    QString DataSource = QStringLiteral("geo");
    QString Database = QStringLiteral("geo");
    QString User = QStringLiteral("admin");
    QString Password;
};
extern TRemotePostgisSettings RemotePostgis;
// Reads section REMOTE of the settings file into RemotePostgis (missing keys keep their values).
void LoadRemotePostgisSettings();
