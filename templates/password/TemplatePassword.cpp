/*
 * Reads, checks and writes the scrambled template password. Loading splits the file's bytes into
 * FScrambled and FSalt and sets FLoaded only when both are whole. Checking unscrambles nothing:
 * the typed password is scrambled with the stored salt and compared with FScrambled.
 * OpenPasswordFile has to come first, since the name it stores is also where SetPassword writes.
 */
#include "templates/password/TemplatePassword.h"

#include "core/base/Files.h"
#include "core/base/GlobalVar.h"
#include "core/base/Strings.h"
#include "engine/support/Cp1251.h"
#include "templates/TemplateSettings.h"

#include <QDir>
#include <QFile>

namespace {

// A 20-byte password makes keyByte read salt positions up to 2 x 20 = 40, so even the shortest
// salt covers it.
constexpr int MinSalt = 41;
constexpr int MaxSaltExclusive = 128;

// The key byte of position I (from 1): two salt bytes no further than 2 x I, and the salt's last.
int keyByte(const QByteArray& Salt, int I)
{
    const auto at = [&Salt](int Pos) { return Pos >= 1 && Pos <= Salt.size() ? quint8(Salt[Pos - 1]) : 0; };
    // With salt bytes 5 and 12 at positions 1 and 2 and 100 as the last, position 1 gives (12 ^ 5)
    // + 13 + 100 = 122. The sum may pass 255; ScramblePassword reduces it modulo 256.
    return (at(2 * I) ^ at(I)) + 13 * I + at(int(Salt.size()));
}

} // namespace

bool TTemplatePassword::OpenPasswordFile(const QString& FileName)
{
    FFileName = FileName;
    LoadPasswordFile();
    return true;
}

bool TTemplatePassword::LoadPasswordFile()
{
    // Cleared here as well as in LoadPasswordBytes, because a file that does not open never gets
    // that far.
    FScrambled.clear();
    FSalt.clear();
    FLoaded = false;
    QFile file(FFileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // A password file is a few hundred bytes; a larger one is not ours.
    return LoadPasswordBytes(file.read(1024));
}

bool TTemplatePassword::LoadPasswordBytes(const QByteArray& Bytes)
{
    FScrambled.clear();
    FSalt.clear();
    FLoaded = false;
    if (Bytes.size() < 2)
        return false;
    const int length = int(quint8(Bytes[0])) - LengthOffset;
    if (length < 1 || length > MaxLength + 1)
        return false;
    const int salt = int(quint8(Bytes[1])) - SaltOffset;
    if (salt < MinSalt)
        return false;
    // A length byte of 42 and a salt byte of 151 mean 5 and 50 bytes, so at least 57 must be
    // there; the filler is not required.
    if (Bytes.size() < 2 + length + salt)
        return false;
    FScrambled = Bytes.mid(2, length);
    FSalt = Bytes.mid(2 + length, salt);
    FLoaded = true;
    return true;
}

QByteArray TTemplatePassword::PasswordFileBytes() const
{
    QByteArray bytes;
    bytes.append(char(FScrambled.size() + LengthOffset));
    bytes.append(char(FSalt.size() + SaltOffset));
    bytes.append(FScrambled);
    bytes.append(FSalt);
    bytes.append(MakeRandomBytes());
    return bytes;
}

bool TTemplatePassword::SavePasswordFile()
{
    return WriteWholeFile(FFileName, PasswordFileBytes());
}

QByteArray TTemplatePassword::ScramblePassword(const QByteArray& Password, const QByteArray& Salt)
{
    QByteArray result(Password.size(), '\0');
    for (int i = 1; i <= Password.size(); ++i) {
        const int p = quint8(Password[i - 1]);
        int key = keyByte(Salt, i);
        // A sum of 282 leaves 26 and becomes 27, a sum of 256 leaves 0 and becomes 1. Neither step
        // can produce the value the other removes, so one pass is enough.
        if ((p + key) % 256 == 26)
            ++key;
        if ((p + key) % 256 == 0)
            ++key;
        result[i - 1] = char((p + key) % 256);
    }
    return result;
}

QByteArray TTemplatePassword::MakeRandomBytes()
{
    const int length = RandomBetween(MinSalt, MaxSaltExclusive);
    QByteArray bytes(length, '\0');
    for (int i = 0; i < length; ++i) {
        int b = RandomBetween(0, 255);
        if (b == 26)
            b = 27;
        if (b == 0)
            b = 1;
        bytes[i] = char(b);
    }
    return bytes;
}

QByteArray TTemplatePassword::PasswordBytes(const QString& Password)
{
    // An empty array would be stored with length 0, which LoadPasswordBytes refuses; the TAB makes
    // it 1.
    return Password.isEmpty() ? QByteArray("\t") : engine::Cp1251Encode(Password.left(MaxLength));
}

bool TTemplatePassword::SetPassword(const QString& Password)
{
    const QByteArray oldSalt = FSalt, oldScrambled = FScrambled;
    const bool oldLoaded = FLoaded;
    // The salt comes first, as the scramble depends on it, and both fields must be set before the
    // save, which writes them out.
    FSalt = MakeRandomBytes();
    FScrambled = ScramblePassword(PasswordBytes(Password), FSalt);
    if (SavePasswordFile()) {
        FLoaded = true;
        return true;
    }
    FSalt = oldSalt;
    FScrambled = oldScrambled;
    FLoaded = oldLoaded;
    return false;
}

bool TTemplatePassword::CheckPassword(const QString& Password) const
{
    return FLoaded && ScramblePassword(PasswordBytes(Password), FSalt) == FScrambled;
}

QString TemplatePasswordPath()
{
    const QString name =
        TemplateSettings.PasswordFile.isEmpty() ? QStringLiteral("templ.sp") : TemplateSettings.PasswordFile;
    return QDir::isAbsolutePath(name) ? name : QDir(GlobalVar.Settings.AppDir).filePath(name);
}
