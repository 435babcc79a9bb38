// A settings file in memory with the Windows profile rules: sections and keys found without regard to
// case (first match wins), values trimmed and freed of one pair of enclosing quotes. Comments, unknown
// lines and the order of lines survive every change. On disk: Windows-1251 with CRLF line ends.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

class IniDocument {
public:
    IniDocument() = default;

    // Parses file bytes (Windows-1251; CRLF, LF or CR line ends). Never fails.
    static IniDocument fromBytes(const QByteArray& Bytes);
    // The file bytes: Windows-1251, every line ended by CRLF.
    QByteArray toBytes() const;

    // True and Value filled when Section holds Key.
    bool findValue(const QString& Section, const QString& Key, QString& Value) const;
    QString value(const QString& Section, const QString& Key, const QString& Default) const;
    // Replaces the value of an existing key (keeping the key's spelling) or adds the key at the end of the
    // section, adding the section at the end of the file when it is missing. Line breaks in the texts
    // become blanks, so a value can never add lines to the file.
    void setValue(const QString& Section, const QString& Key, const QString& Value);
    // Removes every section of that name with all its lines; false when there was none.
    bool eraseSection(const QString& Section);

    QStringList sectionNames() const;
    QStringList keys(const QString& Section) const;
    const QStringList& lines() const { return lines_; }

private:
    QStringList lines_;
};
