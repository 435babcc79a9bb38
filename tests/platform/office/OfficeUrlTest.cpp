/*
 * Pins down the plain conversions that stand between the program and the office: file names to
 * file URLs, colours, and the strings that start an office and address it. No test here connects
 * to an office, so what is returned is compared with a literal or with what Qt works out for the
 * same name.
 */
#include "platform/office/OfficeConnection.h"
#include "platform/office/OpenOffice.h"

#include <QDir>
#include <QUrl>
#include <gtest/gtest.h>

TEST(FileUrl, FileNamesBecomeFileUrls)
{
    // Escapes are made from UTF-8 bytes, so the one letter М becomes %D0%9C. A bare '#', '?' or
    // '%' would be read as a fragment, a query or an escape.
    const struct {
        QString Name;
        QString Url;
    } cases[] = {
        {"/home/u/a.odt", "file:///home/u/a.odt"},
        {"C:\\My Docs\\a.odt", "file:///C:/My%20Docs/a.odt"},
        {"/tmp/a #1 %.odt", "file:///tmp/a%20%231%20%25.odt"},
        {"/tmp/Мої документи/a.odt",
         "file:///tmp/%D0%9C%D0%BE%D1%97%20%D0%B4%D0%BE%D0%BA%D1%83%D0%BC%D0%B5%D0%BD%D1%82%D0%B8/a.odt"},
        {"/tmp/a?b&c=d.odt", "file:///tmp/a%3Fb%26c%3Dd.odt"},
        {"/srv\\share\\plan.doc", "file:///srv/share/plan.doc"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name.toStdString());
        const QString url = FileNameToURL(c.Name);
        EXPECT_EQ(url, c.Url);
        // Names with backslashes are left out, because they come back with forward slashes and
        // could not compare equal.
        if (c.Name.startsWith('/') && !c.Name.contains('\\')) {
            EXPECT_EQ(QUrl(url).toLocalFile(), c.Name) << "Qt reads the address back as the same file";
        }
    }
    EXPECT_EQ(FileNameToURL("docs/a.odt"), "file://" + QDir::currentPath() + "/docs/a.odt")
        << "a relative name is taken from the current folder";
}

TEST(FileUrl, ColoursSwapRedAndBlueBothWays)
{
    // The lowest and the third byte change places and the middle one stays: 0x123456 gives
    // 0x563412. A second swap restores the value, so one function serves both directions.
    const struct {
        std::uint32_t Program;
        std::uint32_t Office;
    } cases[] = {
        {0x0000FF, 0xFF0000}, {0xFF0000, 0x0000FF}, {0x00FF00, 0x00FF00}, {0x123456, 0x563412}, {0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Program);
        EXPECT_EQ(SwapRedBlue(c.Program), c.Office);
        EXPECT_EQ(SwapRedBlue(c.Office), c.Program);
    }
}

TEST(FileUrl, OfficeStartsWithItsArgumentList)
{
    platform::office::OfficeSettings s;
    s.PipeName = "p1";
    const QStringList plain = platform::office::OfficeArguments(s);
    EXPECT_EQ(plain.first(), "--accept=pipe,name=p1;urp;");
    for (const char* arg : {"--norestore", "--nologo", "--nodefault"})
        EXPECT_TRUE(plain.contains(arg)) << arg;
    EXPECT_TRUE(plain.contains("--headless")) << "the tests run on the offscreen platform";
    EXPECT_FALSE(plain.join(' ').contains("UserInstallation"));
    // The profile folder goes in as a file URL, so letters outside ASCII must arrive
    // percent-encoded.
    s.ProfileFolder = "/tmp/профиль";
    EXPECT_TRUE(platform::office::OfficeArguments(s).contains(
        "-env:UserInstallation=file:///tmp/%D0%BF%D1%80%D0%BE%D1%84%D0%B8%D0%BB%D1%8C"));
    EXPECT_TRUE(platform::office::ConnectionUrl("p1") == "uno:pipe,name=p1;urp;StarOffice.ComponentContext");
    // An empty pipe name must fall back to the default name, not yield an empty "name=".
    s.PipeName.clear();
    EXPECT_TRUE(platform::office::OfficeArguments(s).first().contains(platform::office::DefaultPipeName()));
}
