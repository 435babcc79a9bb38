/*
 * Turns a toolkit name and a connect string into the driver and open name that GDAL needs.
 * ParseConnectString yields an ordered list of keys and values; FromLayerInfo picks values by
 * alternative keys, chooses Oracle, PostgreSQL, SQL Server or plain ODBC, and quotes or refuses
 * characters by the rules of that form. Scrub uses the stored open name and password to mask them
 * in messages. TableOfQuery and LayerNamesFor stand apart from the connection: one recognises a
 * query for a whole table, the other lists the names its layer may have.
 */
#include "engine/storage/RemoteSource.h"

#include "engine/MapEngineError.h"

#include <QRegularExpression>

namespace engine {

namespace {

// Returns the error instead of throwing it, so that the `throw` stays visible where parsing stops.
MapEngineError malformed(const QString& why)
{
    return MapEngineError(QStringLiteral("Неправильная строка подключения к серверу: %1").arg(why));
}

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

// The value of the first of `keys` present; empty when none is.
QString valueOf(const QList<std::pair<QString, QString>>& params, std::initializer_list<const char*> keys,
                bool* present = nullptr)
{
    // The order of `keys` outranks the order in the string: asked for SERVER then HOST,
    // "HOST=b;SERVER=a" gives "a". Keys must be given in upper case, as ParseConnectString stores
    // them.
    for (const char* k : keys)
        for (const auto& [key, value] : params)
            if (key == QLatin1String(k)) {
                // Tells a missing key from an empty value: "PORT=" counts as present.
                if (present)
                    *present = true;
                return value;
            }
    if (present)
        *present = false;
    return {};
}

// A libpq conninfo value: always quoted, so blanks, quotes or "key=" inside stay part of it.
QString conninfoValue(const QString& v)
{
    QString out = QStringLiteral("'");
    for (QChar c : v) {
        // A backslash goes before a quote or another backslash, so it's becomes 'it\'s' and the
        // quote does not end the value.
        if (c == u'\\' || c == u'\'')
            out += u'\\';
        out += c;
    }
    out += u'\'';
    return out;
}

// An ODBC attribute value, braced where it would otherwise be misread.
QString odbcValue(const QString& v)
{
    // The text a}b becomes {a}}b}, while plain text stays bare. A ';' is not tested for, because
    // the SQL Server branch, which alone calls this, has refused it by then.
    const bool needsBraces = v.contains(u'{') || v.contains(u'}') || v.contains(u'=') ||
                             (!v.isEmpty() && (isBlank(v.front()) || isBlank(v.back())));
    if (!needsBraces)
        return v;
    QString out = QStringLiteral("{");
    for (QChar c : v) {
        out += c;
        if (c == u'}')
            out += u'}';
    }
    out += u'}';
    return out;
}

// Throws at the first forbidden character found. The message names the field and the character but
// not the value, so a password does not end up in it.
void refuseChars(const QString& value, const QString& what, const QString& chars, const QString& form)
{
    for (QChar c : chars)
        if (value.contains(c))
            throw MapEngineError(QStringLiteral("%1 для подключения через %2 не может содержать знак «%3»")
                                     .arg(what, form, QString(c)));
}

} // namespace

// Reads key=value pairs divided by ';'. A value in braces may hold ';' itself:
// DSN=gis;PWD={a;b}}c} gives DSN = gis and PWD = a;b}c. Malformed text throws, and no partial list
// is returned.
QList<std::pair<QString, QString>> RemoteSource::ParseConnectString(const QString& text)
{
    QList<std::pair<QString, QString>> out;
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        // Swallows stray separators, so ";;" or a closing ';' makes no empty entry.
        while (i < n && (isBlank(text[i]) || text[i] == u';'))
            ++i;
        if (i >= n)
            break;
        const qsizetype keyStart = i;
        while (i < n && text[i] != u'=' && text[i] != u';')
            ++i;
        // Upper case here is what lets valueOf compare keys exactly. A text such as "=x" leaves
        // the key empty and is refused.
        const QString key = text.mid(keyStart, i - keyStart).trimmed().toUpper();
        if (key.isEmpty())
            throw malformed(QStringLiteral("пустое имя параметра"));
        if (key.contains(u'{') || key.contains(u'}'))
            throw malformed(QStringLiteral("фигурная скобка в имени параметра"));
        QString value;
        // A key without '=' is still recorded, with an empty value.
        if (i < n && text[i] == u'=') {
            ++i;
            // j looks past blanks for a brace while i stays behind, so that an unbraced value can
            // still be taken with its leading blanks.
            qsizetype j = i;
            while (j < n && isBlank(text[j]))
                ++j;
            if (j < n && text[j] == u'{') {
                // A braced value: ends at a '}' that is not doubled.
                bool closed = false;
                for (j = j + 1; j < n; ++j) {
                    if (text[j] == u'}') {
                        // A doubled brace stands for one brace inside the value. The extra ++j
                        // steps over its second half, which would otherwise be taken for the end.
                        if (j + 1 < n && text[j + 1] == u'}') {
                            value += u'}';
                            ++j;
                            continue;
                        }
                        closed = true;
                        ++j;
                        break;
                    }
                    value += text[j];
                }
                if (!closed)
                    throw malformed(QStringLiteral("не закрыта фигурная скобка в значении «%1»").arg(key));
                while (j < n && isBlank(text[j]))
                    ++j;
                // After the closing brace only blanks may come before the next ';' or the end;
                // {a}b is refused, not guessed at.
                if (j < n && text[j] != u';')
                    throw malformed(QStringLiteral("лишние знаки после значения «%1»").arg(key));
                i = j;
            } else {
                while (j < n && text[j] != u';')
                    ++j;
                // Taken from i and not from j, so blanks at either end belong to the value: "PWD=
                // x" gives " x".
                value = text.mid(i, j - i);
                i = j;
            }
        }
        bool known = false;
        for (const auto& p : out)
            known = known || p.first == key;
        if (!known) // the first of repeated keys holds, as in ODBC
            out.append({key, value});
    }
    return out;
}

RemoteSource RemoteSource::FromLayerInfo(const QString& toolkit, const QString& connectString)
{
    const QList<std::pair<QString, QString>> p = ParseConnectString(connectString);
    RemoteSource s;
    // Only the comparison uses this form; the error for an unknown toolkit quotes the text as it
    // was given.
    const QString kit = toolkit.trimmed().toUpper();
    if (kit == u"ORAINET") {
        s.server_ = valueOf(p, {"SRVR", "SERVER", "DBQ"});
        s.user_ = valueOf(p, {"UID", "USER"});
        s.password_ = valueOf(p, {"PWD", "PASSWORD"});
        // GDAL splits "user/password@server" at the first '/' and '@'.
        refuseChars(s.user_, QStringLiteral("Имя пользователя"), QStringLiteral("/@"),
                    QStringLiteral("Oracle"));
        // A '/' is allowed in the password, because the first '/' already ended the user name:
        // "u/p/q@db" splits into u, p/q and db.
        refuseChars(s.password_, QStringLiteral("Пароль"), QStringLiteral("@"), QStringLiteral("Oracle"));
        refuseChars(s.server_, QStringLiteral("Имя сервера"), QStringLiteral(","), QStringLiteral("Oracle"));
        s.driver_ = QStringLiteral("OCI");
        // arg() with three values fills the places in one pass, so a password containing "%3"
        // stays as typed. Chained calls would put the server name there.
        s.openName_ = QStringLiteral("OCI:%1/%2@%3").arg(s.user_, s.password_, s.server_);
        return s;
    }
    if (kit != u"ODBC")
        throw MapEngineError(QStringLiteral("Неизвестный способ подключения к серверу «%1»").arg(toolkit));

    const QString driver = valueOf(p, {"DRIVER"});
    // These record presence, not content; they decide below whether a string without a driver name
    // is taken for PostgreSQL.
    bool hasDsn = false, hasServer = false, hasPort = false;
    const QString dsn = valueOf(p, {"DSN"}, &hasDsn);
    const QString server = valueOf(p, {"SERVER", "SERVERNAME", "HOST"}, &hasServer);
    const QString port = valueOf(p, {"PORT"}, &hasPort);
    s.user_ = valueOf(p, {"UID", "USER", "USERNAME"});
    s.password_ = valueOf(p, {"PWD", "PASSWORD"});
    const QString database = valueOf(p, {"DATABASE", "DBNAME", "DB"});

    // Without a driver name, DSN, server and port together mean PostgreSQL:
    // "DSN=gis;SERVER=h1;PORT=5432" comes here, while the same string without PORT goes on to
    // plain ODBC.
    const bool postgres = driver.contains(QLatin1String("postgres"), Qt::CaseInsensitive) ||
                          (driver.isEmpty() && hasDsn && hasServer && hasPort);
    const QString d = driver.toLower();
    const bool sqlServer =
        d.contains(QLatin1String("sql server")) || d.contains(QLatin1String("sqlserver")) ||
        d.contains(QLatin1String("sql native client")) || d.contains(QLatin1String("sqlncli"));
    if (postgres) {
        s.driver_ = QStringLiteral("PostgreSQL");
        // Without a host the data source name stands in as server_, but it is not passed to libpq
        // as a host.
        s.server_ = server.isEmpty() ? dsn : server;
        QStringList parts;
        auto add = [&](const char* keyword, const QString& v) {
            // An empty value is left out and not written as '', so libpq applies its own default
            // for that keyword. Host h1 and port 5432 give host='h1' port='5432'.
            if (!v.isEmpty())
                parts << QLatin1String(keyword) + u'=' + conninfoValue(v);
        };
        add("host", server);
        add("port", port);
        add("dbname", database);
        add("user", s.user_);
        add("password", s.password_);
        // An unreachable server fails in seconds rather than hanging the program.
        parts << QStringLiteral("connect_timeout='15'");
        s.openName_ = QStringLiteral("PG:") + parts.join(u' ');
        return s;
    }
    if (sqlServer) {
        s.driver_ = QStringLiteral("MSSQLSpatial");
        s.server_ = server;
        // GDAL cuts its own options out of the string at every ';', braces or not: a value
        // holding one could slip options past the user.
        const std::pair<QString, QString> values[] = {
            {QStringLiteral("Драйвер"), driver},           {QStringLiteral("Имя сервера"), server},
            {QStringLiteral("Имя базы данных"), database}, {QStringLiteral("Имя пользователя"), s.user_},
            {QStringLiteral("Пароль"), s.password_},
        };
        // Runs before the string is put together, so nothing with a ';' inside reaches openName_.
        for (const auto& [what, v] : values)
            refuseChars(v, what, QStringLiteral(";"), QStringLiteral("SQL Server"));
        QStringList parts;
        auto add = [&](const char* keyword, const QString& v) {
            if (!v.isEmpty())
                parts << QLatin1String(keyword) + u'=' + odbcValue(v);
        };
        // The copy is needed because replace() edits in place and `driver` is const. The name "SQL
        // Server" gives driver={SQL Server}.
        if (!driver.isEmpty()) // driver names are braced by custom
            parts << QStringLiteral("driver={") + QString(driver).replace(u'}', QStringLiteral("}}")) + u'}';
        add("server", server);
        add("database", database);
        add("uid", s.user_);
        add("pwd", s.password_);
        s.openName_ = QStringLiteral("MSSQL:") + parts.join(u';');
        return s;
    }
    // What is left is opened by its data source name; the server, port and database values play no
    // part in this form.
    s.driver_ = QStringLiteral("ODBC");
    s.server_ = dsn;
    // GDAL reads "user/password@dsn,tables": the first '@' and '/' and any ',' split it.
    refuseChars(s.user_, QStringLiteral("Имя пользователя"), QStringLiteral("/@,"), QStringLiteral("ODBC"));
    // As with Oracle, a '/' may stand in the password, since the first one has ended the user
    // name.
    refuseChars(s.password_, QStringLiteral("Пароль"), QStringLiteral("@,"), QStringLiteral("ODBC"));
    refuseChars(dsn, QStringLiteral("Имя источника данных"), QStringLiteral(","), QStringLiteral("ODBC"));
    // With neither user nor password the "/" and "@" are dropped too, leaving "ODBC:gis"; a user
    // alone gives "ODBC:u/@gis".
    s.openName_ = s.user_.isEmpty() && s.password_.isEmpty()
                      ? QStringLiteral("ODBC:") + dsn
                      : QStringLiteral("ODBC:%1/%2@%3").arg(s.user_, s.password_, dsn);
    return s;
}

QString RemoteSource::Scrub(const QString& message) const
{
    QString out = message;
    // The whole open name goes before the password: masking the password first would change the
    // name inside the message, so it would no longer match and its other parts would stay
    // readable. The empty tests matter because replacing an empty text would insert the stars
    // between the characters.
    if (!openName_.isEmpty())
        out.replace(openName_, QStringLiteral("***"));
    if (!password_.isEmpty())
        out.replace(password_, QStringLiteral("***"));
    // Any password written in conninfo ('...' quoted) or ODBC form.
    static const QRegularExpression keyed(
        QStringLiteral(R"((password|pwd)(\s*=\s*)('(?:[^'\\]|\\.)*'?|\{(?:[^}]|\}\})*\}?|[^\s;]*))"),
        QRegularExpression::CaseInsensitiveOption);
    // Catches forms the plain replacement misses, such as a password written with escapes. The
    // keyword and its '=' are kept: password='a b' port='5' becomes password=*** port='5'. The
    // closing quote or brace is optional in the pattern, so a value cut off by the end of the
    // message is matched too.
    out.replace(keyed, QStringLiteral("\\1\\2***"));
    return out;
}

// Accepts only select * from, one table name with an optional schema, and an optional ';'. A
// column list, a condition or a join gives nullopt, so a query for part of a table is not mistaken
// for the table.
std::optional<RemoteSource::TableRef> RemoteSource::TableOfQuery(const QString& query)
{
    const QString q = query;
    const qsizetype n = q.size();
    qsizetype i = 0;
    auto skipBlanks = [&] {
        while (i < n && q[i].isSpace())
            ++i;
    };
    // Moves on only when it matches, and only at the end of a word: "from" is not found in
    // "fromage", but it is in from"t".
    auto word = [&](QLatin1String w) {
        if (q.mid(i, w.size()).compare(w, Qt::CaseInsensitive) != 0)
            return false;
        const qsizetype after = i + w.size();
        if (after < n && (q[after].isLetterOrNumber() || q[after] == u'_'))
            return false;
        i = after;
        return true;
    };
    // One name: "quoted" (with "" for a quote) or bare (letters, digits, '_', '$').
    auto name = [&](QString& out, bool& quoted) {
        // Returns false for an empty quoted name, a quote that is not closed, or a bare name that
        // starts with a digit. The text "a""b" in quotes yields a"b.
        out.clear();
        quoted = false;
        if (i < n && q[i] == u'"') {
            quoted = true;
            for (++i; i < n; ++i) {
                if (q[i] == u'"') {
                    if (i + 1 < n && q[i + 1] == u'"') {
                        out += u'"';
                        ++i;
                        continue;
                    }
                    ++i;
                    return !out.isEmpty();
                }
                out += q[i];
            }
            return false;
        }
        if (i >= n || !(q[i].isLetter() || q[i] == u'_'))
            return false;
        while (i < n && (q[i].isLetterOrNumber() || q[i] == u'_' || q[i] == u'$'))
            out += q[i++];
        return true;
    };
    skipBlanks();
    if (!word(QLatin1String("select")))
        return std::nullopt;
    skipBlanks();
    if (i >= n || q[i] != u'*')
        return std::nullopt;
    ++i;
    skipBlanks();
    if (!word(QLatin1String("from")))
        return std::nullopt;
    skipBlanks();
    TableRef ref;
    QString first;
    bool firstQuoted = false;
    if (!name(first, firstQuoted))
        return std::nullopt;
    skipBlanks();
    // Only a dot shows that the first name was a schema. From gis."Roads" come Schema gis,
    // unquoted, and Table Roads, quoted; the flags matter later in LayerNamesFor.
    if (i < n && q[i] == u'.') {
        ++i;
        skipBlanks();
        if (!name(ref.Table, ref.TableQuoted))
            return std::nullopt;
        ref.Schema = first;
        ref.SchemaQuoted = firstQuoted;
        skipBlanks();
    } else {
        ref.Table = first;
        ref.TableQuoted = firstQuoted;
    }
    if (i < n && q[i] == u';') {
        ++i;
        skipBlanks();
    }
    // Any text left over, such as a where clause or a second statement, makes the query more than
    // a plain table.
    if (i != n)
        return std::nullopt;
    return ref;
}

// Lists candidates as written first, then with bare names in lower case. Bare GIS.Roads gives
// "GIS.Roads" and "gis.roads"; a quoted name is not folded, so both passes agree on it.
QList<QString> RemoteSource::LayerNamesFor(const TableRef& ref)
{
    QList<QString> names;
    auto add = [&](const QString& schema, const QString& table) {
        // Tables of the public schema are listed without a prefix first and then with it:
        // public.roads gives "roads" and "public.roads". An empty schema gives the bare name only.
        const bool isPublic = schema.isEmpty() || schema == u"public";
        const QString n = isPublic ? table : schema + u'.' + table;
        if (!names.contains(n))
            names << n;
        if (!schema.isEmpty() && isPublic && !names.contains(schema + u'.' + table))
            names << schema + u'.' + table;
    };
    add(ref.Schema, ref.Table);
    // Bare names are folded to lower case by PostgreSQL (quoted ones keep their case).
    const QString schema = ref.SchemaQuoted ? ref.Schema : ref.Schema.toLower();
    const QString table = ref.TableQuoted ? ref.Table : ref.Table.toLower();
    add(schema, table);
    return names;
}

} // namespace engine
