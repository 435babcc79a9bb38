// A remote database table has no file, yet layers are handled by file name everywhere: each remote
// table gets a pseudo file name Kind\Server\Database\User\HexPassword\Keep\WithPassword\Table.сервер
// that carries the connection and the table, and reads back into them.
#pragma once

#include <QString>

struct TRemoteConnection {
    QString Kind; // "ORACLE", "MSSQL" or "POSTGIS"
    QString Server;
    QString User;
    QString Password; // in memory only
    QString Database;
    bool KeepPassword = false;
};

// The extension of the pseudo file names.
extern const QString RemoteFileExt;

// Every character as its Windows-1251 byte in two upper-case hexadecimal digits.
void TextToHexPairs(const QString& Text, QString& Hex);
// Pairs read from the start as Windows-1251 bytes; invalid pairs skipped, an odd last character ignored.
void HexPairsToText(const QString& Hex, QString& Text);

// The pseudo name of a table. The password field is always left empty: these names are stored in
// recent files, workspaces and presets, so a password never goes into one. Keep and WithPassword
// are written as given; the caller asks for the password again when the name is opened.
void RemoteConnectionToFileName(const TRemoteConnection& Connection, const QString& TableName,
                                bool WithPassword, QString& FileName);
// Reads the fields by position (a missing field reads empty; the eighth runs to the end of the
// text); a password field, as older names may hold, is decoded into the connection.
void RemoteConnectionFromFileName(const QString& FileName, TRemoteConnection& Connection, QString& TableName,
                                  bool& WithPassword);
// True for a name with the extension ".сервер" (any case).
bool IsRemoteFileName(const QString& FileName);
