// Where a remote database layer comes from: the layer description's toolkit and connect string
// ("key=value;..." as ODBC and Oracle write it) turned into the name GDAL opens, and the table
// named by a plain "SELECT * FROM table" query. Pure text work: nothing here connects.
//
// Mapping (keys compared ignoring case):
//   ODBC whose Driver names PostgreSQL, or with a DSN, SERVER and PORT (how the program names its
//     PostGIS server)      -> "PG:host='..' port='..' dbname='..' user='..' password='..'" (libpq
//     conninfo; every value quoted, so no value can add keywords of its own)
//   ODBC whose Driver names SQL Server -> "MSSQL:driver=..;server=..;database=..;uid=..;pwd=.."
//     (values with ';', braces or outer blanks braced as ODBC quotes them)
//   any other ODBC         -> "ODBC:user/password@DSN"
//   ORAINET (Oracle)       -> "OCI:user/password@server"
// The open name and the password are secrets: Describe and Scrub give texts fit to show.
#pragma once

#include <QList>
#include <QString>
#include <optional>
#include <utility>

namespace engine {

class RemoteSource {
public:
    // Parses "key=value;..." (ODBC syntax: blanks round keys ignored, a value in braces may hold
    // ';' and '}}' for '}'; the first of repeated keys holds). Keys come back upper-case, in
    // order. Throws MapEngineError for a malformed string (the text never quotes the string).
    static QList<std::pair<QString, QString>> ParseConnectString(const QString& text);

    // The source of a toolkit and a connect string. Throws MapEngineError for an unknown toolkit,
    // a malformed string, or values the chosen GDAL form cannot carry.
    static RemoteSource FromLayerInfo(const QString& toolkit, const QString& connectString);

    // GDAL driver that must open OpenName ("PostgreSQL", "MSSQLSpatial", "ODBC", "OCI").
    const QString& Driver() const { return driver_; }
    // The dataset name handed to GDAL (holds the password: never show or log it).
    const QString& OpenName() const { return openName_; }
    // Server (or data source) and user, for messages.
    const QString& Server() const { return server_; }
    const QString& User() const { return user_; }

    // A text (GDAL's or libpq's message) with the password and any "password=" / "pwd=" value
    // blanked out, fit to be shown.
    QString Scrub(const QString& message) const;

    // Table named by a plain "SELECT * FROM [schema.]table" (any case and blanks, names bare or
    // in double quotes with "" for a quote, an optional ';' at the end); nullopt for any other
    // query.
    struct TableRef {
        QString Schema; // empty when not given
        QString Table;
        bool SchemaQuoted = false;
        bool TableQuoted = false;
    };
    static std::optional<TableRef> TableOfQuery(const QString& query);
    // Names under which GDAL may know that table, most likely first (GDAL's PostgreSQL driver
    // names tables of "public" by their bare name and others "schema.table"; bare names are
    // folded to lower case by PostgreSQL).
    static QList<QString> LayerNamesFor(const TableRef& ref);

private:
    QString driver_;
    QString openName_;
    QString server_;
    QString user_;
    QString password_;
};

} // namespace engine
