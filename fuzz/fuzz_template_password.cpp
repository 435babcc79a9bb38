// The template password file reader over any bytes: it never reads past the file, and it accepts a
// file only when both declared lengths lie within their limits and the file holds them whole.
#include "FuzzPieces.h"
#include "templates/password/TemplatePassword.h"

#include <QFile>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QDir dir = FuzzScratchDir();
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    QFile file(dir.filePath(QStringLiteral("templ.sp")));
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        std::abort();
    file.close();

    TTemplatePassword p;
    p.OpenPasswordFile(file.fileName());
    const int length = bytes.size() >= 1 ? int(quint8(bytes[0])) - TTemplatePassword::LengthOffset : -1;
    const int salt = bytes.size() >= 2 ? int(quint8(bytes[1])) - TTemplatePassword::SaltOffset : -1;
    const bool valid = length >= 1 && length <= TTemplatePassword::MaxLength + 1 && salt > 40 &&
                       bytes.size() >= 2 + length + salt;
    if (p.FLoaded != valid)
        std::abort();
    if (!p.FLoaded) {
        if (!p.FScrambled.isEmpty() || !p.FSalt.isEmpty() || p.CheckPassword(QString()))
            std::abort();
        return 0;
    }
    if (p.FScrambled != bytes.mid(2, length) || p.FSalt != bytes.mid(2 + length, salt))
        std::abort();
    // A check never throws and a written file reads back as the same password.
    p.CheckPassword(QStringLiteral("x"));
    TTemplatePassword back;
    if (!back.LoadPasswordBytes(p.PasswordFileBytes()) || back.FSalt != p.FSalt ||
        back.FScrambled != p.FScrambled)
        std::abort();
    return 0;
}
