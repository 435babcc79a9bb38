// The administrator's access code that lifts a layer's read-only mark. The code itself is never
// stored: settings.dat of the program folder holds, in section [ADMIN], key NoReadOnlyCode, a
// salted PBKDF2-HMAC-SHA256 hash "pbkdf2-sha256:<iterations>:<salt hex>:<hash hex>".
//
// Decisions:
// - Without the key there is no code at all: nothing typed matches (no built-in default).
// - A value that is not well formed (prefix, four parts, hex of even length, a salt of 1 to 1024
//   bytes, a 32-byte hash) or whose iteration count lies outside 1,000 to 1,000,000 matches nothing,
//   and is refused before any hashing.
// - The typed text is hashed as UTF-8 with the stored salt and count and compared in constant time.
#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

struct TAccessCodeHash {
    int Iterations = 0;
    QByteArray Salt;
    QByteArray Hash;
};

inline constexpr int AccessCodeMinIterations = 1000;
inline constexpr int AccessCodeMaxIterations = 1000000;

// The stored hash of Text, or none when Text is not a well-formed value.
std::optional<TAccessCodeHash> ParseAccessCodeHash(const QString& Text);
// Typed hashes to Stored (constant-time comparison of the hashes).
bool AccessCodeMatches(const TAccessCodeHash& Stored, const QString& Typed);
// The NoReadOnlyCode value of settings.dat in the program folder (empty when absent); read at each call.
QString ReadNoReadOnlyCodeSetting();
// Typed is the administrator's code by the setting; always false without a well-formed setting.
bool CheckNoReadOnlyCode(const QString& Typed);
