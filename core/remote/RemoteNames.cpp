/*
 * Packs a remote table's connection and name into one backslash-separated text and reads it back.
 * Writing joins eight fields with the table name last; reading cuts the text by position, decodes
 * the fifth field from hexadecimal and strips the extension from the eighth. The functions share
 * no state but the constant extension.
 */
#include "core/remote/RemoteNames.h"

#include "core/base/Files.h"
#include "engine/support/Cp1251.h"

#include <cctype>

const QString RemoteFileExt = QStringLiteral(".сервер");

void TextToHexPairs(const QString& Text, QString& Hex)
{
    Hex = QString::fromLatin1(engine::Cp1251Encode(Text).toHex().toUpper());
}

void HexPairsToText(const QString& Hex, QString& Text)
{
    QByteArray bytes;
    // The bound needs a whole pair, so "C0F" yields the single byte 0xC0 and the "F" is dropped.
    for (qsizetype i = 0; i + 1 < Hex.size(); i += 2) {
        bool ok = false;
        const uint v = Hex.mid(i, 2).toUInt(&ok, 16);
        // toUInt accepts blanks and signs; a pair must be exactly two hexadecimal digits.
        if (ok && v <= 0xFF && isxdigit(Hex.at(i).toLatin1()) && isxdigit(Hex.at(i + 1).toLatin1()))
            bytes.append(static_cast<char>(v));
    }
    Text = engine::Cp1251Decode(bytes);
}

void RemoteConnectionToFileName(const TRemoteConnection& Connection, const QString& TableName,
                                bool WithPassword, QString& FileName)
{
    const QChar sep = QLatin1Char('\\');
    // The two adjacent separators leave the fifth field empty but present; without it the flags
    // and the table name would move one place on reading.
    FileName = Connection.Kind + sep + Connection.Server + sep + Connection.Database + sep + Connection.User +
               sep + /* no password in a stored name */ sep + (Connection.KeepPassword ? u'1' : u'0') + sep +
               (WithPassword ? u'1' : u'0') + sep + TableName + RemoteFileExt;
}

void RemoteConnectionFromFileName(const QString& FileName, TRemoteConnection& Connection, QString& TableName,
                                  bool& WithPassword)
{
    QString fields[8];
    qsizetype pos = 0;
    for (int i = 0; i < 8; ++i) {
        if (pos > FileName.size())
            break;
        // The last field takes the rest uncut, so a backslash inside the table name survives.
        if (i == 7) {
            fields[i] = FileName.mid(pos);
            break;
        }
        const qsizetype next = FileName.indexOf(QLatin1Char('\\'), pos);
        if (next < 0) {
            fields[i] = FileName.mid(pos);
            // One past the end marks the text as used up; pos equal to the size still allows an
            // empty field after a trailing separator.
            pos = FileName.size() + 1;
        } else {
            fields[i] = FileName.mid(pos, next - pos);
            pos = next + 1;
        }
    }
    Connection = TRemoteConnection();
    Connection.Kind = fields[0];
    Connection.Server = fields[1];
    Connection.Database = fields[2];
    Connection.User = fields[3];
    HexPairsToText(fields[4], Connection.Password);
    Connection.KeepPassword = fields[5] == u"1";
    WithPassword = fields[6] == u"1";
    // The table name keeps everything before its last ".".
    const QString table = DecodeFileName(fields[7]);
    const qsizetype dot = table.lastIndexOf(QLatin1Char('.'));
    TableName = dot < 0 ? table : table.left(dot);
}

bool IsRemoteFileName(const QString& FileName)
{
    return FileName.endsWith(RemoteFileExt, Qt::CaseInsensitive);
}
