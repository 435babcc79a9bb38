/*
 * Compares a typed code with the hash kept in the settings. CheckNoReadOnlyCode reads the setting,
 * parses it into a TAccessCodeHash and derives a hash from the typed text with the same salt and
 * count. Any failure on the way gives no hash and so no match, and since nothing is cached, a
 * changed setting counts at the next check.
 */
#include "core/tables/AdminAccessCode.h"

#include "core/base/GlobalVar.h"
#include "core/base/IniFiles.h"

#include <QCryptographicHash>
#include <QPasswordDigestor>
#include <QStringList>

namespace {

const QLatin1String Prefix("pbkdf2-sha256");
constexpr int HashBytes = 32;
constexpr int MaxSaltBytes = 1024;

// Strict hex of even length: QByteArray::fromHex skips bad characters, which would accept junk.
std::optional<QByteArray> DecodeHex(const QString& Text)
{
    if (Text.isEmpty() || Text.size() % 2 != 0)
        return std::nullopt;
    for (QChar c : Text)
        if (!((c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
              (c >= QLatin1Char('a') && c <= QLatin1Char('f')) ||
              (c >= QLatin1Char('A') && c <= QLatin1Char('F'))))
            return std::nullopt;
    return QByteArray::fromHex(Text.toLatin1());
}

bool SameBytes(const QByteArray& A, const QByteArray& B)
{
    if (A.size() != B.size())
        return false;
    // The differences of all bytes are gathered before the verdict, so the running time does not
    // tell where the first mismatch lies.
    unsigned char diff = 0;
    for (qsizetype i = 0; i < A.size(); ++i)
        diff |= static_cast<unsigned char>(A[i] ^ B[i]);
    return diff == 0;
}

} // namespace

std::optional<TAccessCodeHash> ParseAccessCodeHash(const QString& Text)
{
    // split keeps empty parts, so "pbkdf2-sha256:1000::ab" still has four; the empty salt is then
    // refused by DecodeHex.
    const QStringList parts = Text.trimmed().split(QLatin1Char(':'));
    if (parts.size() != 4 || parts[0] != Prefix)
        return std::nullopt;
    const QString& count = parts[1];
    // Seven digits are enough for the upper limit 1000000 and keep toInt below from overflowing.
    if (count.isEmpty() || count.size() > 7)
        return std::nullopt;
    for (QChar c : count)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
    const int iterations = count.toInt();
    if (iterations < AccessCodeMinIterations || iterations > AccessCodeMaxIterations)
        return std::nullopt;
    const std::optional<QByteArray> salt = DecodeHex(parts[2]);
    const std::optional<QByteArray> hash = DecodeHex(parts[3]);
    if (!salt || !hash || salt->size() > MaxSaltBytes || hash->size() != HashBytes)
        return std::nullopt;
    return TAccessCodeHash{iterations, *salt, *hash};
}

bool AccessCodeMatches(const TAccessCodeHash& Stored, const QString& Typed)
{
    // A TAccessCodeHash can also be filled without ParseAccessCodeHash, so the limits are checked
    // again before the costly derivation.
    if (Stored.Iterations < AccessCodeMinIterations || Stored.Iterations > AccessCodeMaxIterations ||
        Stored.Salt.isEmpty() || Stored.Hash.size() != HashBytes)
        return false;
    const QByteArray derived = QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, Typed.toUtf8(),
                                                                  Stored.Salt, Stored.Iterations, HashBytes);
    return SameBytes(derived, Stored.Hash);
}

QString ReadNoReadOnlyCodeSetting()
{
    return IniReadString(GlobalVar.Settings.AppDir + QStringLiteral("/settings.dat"), QStringLiteral("ADMIN"),
                         QStringLiteral("NoReadOnlyCode"), QString());
}

bool CheckNoReadOnlyCode(const QString& Typed)
{
    const std::optional<TAccessCodeHash> stored = ParseAccessCodeHash(ReadNoReadOnlyCodeSetting());
    return stored && AccessCodeMatches(*stored, Typed);
}
