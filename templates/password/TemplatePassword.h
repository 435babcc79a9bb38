// The installation's one template password, kept scrambled with a random salt in the password file
// ("templ.sp" beside the program; the name is the setting TemplatePasswordFile). It guards saving a
// protected template and switching the protection, as a courtesy against edits made by mistake: the
// scramble can be undone by anyone who holds the file.
//
// The file, bytes written as they stand (no line ends), none of them 0 or 26:
//   [scrambled length + 37] [salt length + 101] [scrambled password] [salt, 41..127 bytes]
//   [filler, 41..127 random bytes, never read]
//
// Decisions:
// - The password is compared as Windows-1251 bytes, case-sensitive; an empty password is stored and
//   checked as one TAB, so that OK with an empty field passes an empty password.
// - A file is valid when its scrambled length decodes to 1..21, its salt length to more than 40 and
//   the file holds both whole; anything else (a file cut short among them) counts as damaged and no
//   password passes.
// - A change writes the new file under a temporary name and renames it over the old one: a failed
//   write leaves the old password in force.
#pragma once

#include <QByteArray>
#include <QString>

class TTemplatePassword {
public:
    // The longest password a user can type.
    static constexpr int MaxLength = 20;
    static constexpr int LengthOffset = 37;
    static constexpr int SaltOffset = 101;

    // FileName: the password file's full path. Reads it (LoadPasswordFile); true.
    bool OpenPasswordFile(const QString& FileName);
    // FScrambled and FSalt from the file; false (FLoaded false) when it is missing or damaged.
    bool LoadPasswordFile();
    // Parses the bytes of a password file into the fields; false when they are damaged.
    bool LoadPasswordBytes(const QByteArray& Bytes);
    // Writes FScrambled and FSalt with a new filler; false when the file cannot be written.
    bool SavePasswordFile();
    // The bytes SavePasswordFile writes.
    QByteArray PasswordFileBytes() const;
    // Byte i of Password moved by a key computed from Salt (bytes 1..2i and the last one); no result
    // byte is 0 or 26; the same Password and Salt always give the same result.
    static QByteArray ScramblePassword(const QByteArray& Password, const QByteArray& Salt);
    // 41..127 random bytes, none 0 or 26.
    static QByteArray MakeRandomBytes();
    // A new salt and the scrambled Password, written to the file; false when the write failed (the
    // fields then hold the old password again).
    bool SetPassword(const QString& Password);
    // Password matches the file read; never with no valid file.
    bool CheckPassword(const QString& Password) const;
    // The bytes a typed password is compared as (an empty one is a TAB).
    static QByteArray PasswordBytes(const QString& Password);

    QString FFileName;
    QByteArray FScrambled;
    QByteArray FSalt;
    bool FLoaded = false;
};

// The full path of the installation's password file (the setting, beside the program unless absolute).
QString TemplatePasswordPath();
