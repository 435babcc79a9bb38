// The administrator's access-code setting: the hash format, its bounds and the check against a
// typed code. Expected hashes come from Python's hashlib.pbkdf2_hmac.
#include "core/tables/AdminAccessCode.h"
#include "common/TestSupport.h"
#include "core/base/GlobalVar.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

namespace {

// K2At1000 is the hash of "k2" under Salt at 1000 iterations. Its 64 hex digits make 32 bytes, and
// Salt's 32 digits make 16.
const QString Salt = QStringLiteral("00112233445566778899aabbccddeeff");
const QString K2At1000 = QStringLiteral("f893ac11709985179c302a6e4c237676e68af6574ff7c53ea7edc0fd82fd9585");

// The count is passed as text so that the tests can also build values whose count is empty, signed
// or too large for an integer.
QString Value(const QString& Count, const QString& SaltHex, const QString& HashHex)
{
    return QStringLiteral("pbkdf2-sha256:") + Count + QLatin1Char(':') + SaltHex + QLatin1Char(':') + HashHex;
}

} // namespace

TEST(AdminAccessCode, WellFormedValuesMatchOnlyTheirCode)
{
    struct Case {
        QString Stored;
        QString Typed;
        bool Matches;
    };
    // The counts 1000 and 1000000 both parse here, while 999 and 1000001 are refused in the next
    // test, so both bounds are inclusive. The 1001 row is well formed but matches nothing, because
    // one more iteration gives another hash.
    const Case cases[] = {
        {Value("1000", Salt, K2At1000), "k2", true},
        {Value("1000", Salt, K2At1000.toUpper()), "k2", true},
        {Value("1000", Salt, K2At1000), "k3", false},
        {Value("1000", Salt, K2At1000), "K2", false},
        {Value("1000", Salt, K2At1000), "", false},
        {Value("1000", Salt, K2At1000), "k2 ", false},
        {Value("1001", Salt, K2At1000), "k2", false},
        {Value("1000000", Salt, "7bb922ee10356ef30800dd2cce739696c300aa5ea7107041f6278c4829ac5aae"), "k2",
         true},
        {Value("1500", "a1b2", "7ce3c4631776dfb87fe28c5c54840b02330431f5b6fb01587511729d15ba7ee0"),
         QStringLiteral("пароль"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Stored.toStdString() + " / " + c.Typed.toStdString());
        const std::optional<TAccessCodeHash> parsed = ParseAccessCodeHash(c.Stored);
        // This has to be fatal, since the next line dereferences the optional.
        ASSERT_TRUE(parsed.has_value());
        EXPECT_EQ(AccessCodeMatches(*parsed, c.Typed), c.Matches);
    }
}

TEST(AdminAccessCode, MalformedValuesAreRefusedAtOnce)
{
    const QString good = K2At1000;
    // Most rows break one rule of an otherwise good value. For example, good.left(62) is 31 bytes
    // and good + "00" is 33, where 32 are needed. The salt of 2050 digits is valid hex for 1025
    // bytes, so only its length can refuse it.
    const QString values[] = {
        "",
        "k2",
        Value("1000", Salt, good).replace("pbkdf2-sha256", "pbkdf2-sha1"),
        Value("1000", Salt, good) + ":00",
        Value("", Salt, good),
        Value("-1000", Salt, good),
        Value("1e4", Salt, good),
        Value("999", Salt, good),
        Value("1000001", Salt, good),
        Value("1000000000", Salt, good),
        Value("99999999999999999999", Salt, good),
        Value("1000", "", good),
        Value("1000", "abc", good),
        Value("1000", "zz", good),
        Value("1000", Salt, good.left(62)),
        Value("1000", Salt, good + "00"),
        Value("1000", Salt, good.left(63) + "g"),
        Value("1000", QString(2050, QLatin1Char('a')), good),
    };
    for (const QString& v : values) {
        SCOPED_TRACE(v.left(80).toStdString());
        QElapsedTimer timer;
        timer.start();
        EXPECT_FALSE(ParseAccessCodeHash(v).has_value());
        // A billion iterations would far outlast 200 ms, so the limit shows that the count is
        // refused before any hashing starts.
        EXPECT_LT(timer.elapsed(), 200);
    }
    // A hash whose fields lie outside the bounds matches nothing even when built by hand.
    TAccessCodeHash forged{1000000000, QByteArray::fromHex(Salt.toLatin1()), QByteArray(32, '\0')};
    QElapsedTimer timer;
    timer.start();
    EXPECT_FALSE(AccessCodeMatches(forged, QStringLiteral("k2")));
    EXPECT_LT(timer.elapsed(), 200);
}

TEST(AdminAccessCode, TheSettingIsReadFromSettingsDatAtEachCheck)
{
    testsupport::ScratchDir scratch;
    const QString saved = GlobalVar.Settings.AppDir;
    // The destructor restores the global folder even when the test leaves early. Being declared
    // after scratch, it runs before the scratch folder's own destructor.
    struct Restore {
        QString Dir;
        ~Restore() { GlobalVar.Settings.AppDir = Dir; }
    } restore{saved};
    GlobalVar.Settings.AppDir = scratch.path();
    // The scratch folder has no settings.dat yet, so the setting reads as empty and no code is
    // accepted, not even an empty one.
    EXPECT_TRUE(ReadNoReadOnlyCodeSetting().isEmpty());
    EXPECT_FALSE(CheckNoReadOnlyCode(QStringLiteral("k2")));
    EXPECT_FALSE(CheckNoReadOnlyCode(QString()));

    testsupport::writeBytes(
        scratch.file("settings.dat"),
        ("[INTERFACE]\r\nBIGFONT=0\r\n[ADMIN]\r\nNoReadOnlyCode=" + Value("1000", Salt, K2At1000) + "\r\n")
            .toLatin1());
    EXPECT_TRUE(CheckNoReadOnlyCode(QStringLiteral("k2")));
    EXPECT_FALSE(CheckNoReadOnlyCode(QStringLiteral("7")));

    // A code stored as plain text is not a hash, so typing the very same text is refused.
    testsupport::writeBytes(scratch.file("settings.dat"), "[ADMIN]\r\nNoReadOnlyCode=k2\r\n");
    EXPECT_FALSE(CheckNoReadOnlyCode(QStringLiteral("k2")));
}
