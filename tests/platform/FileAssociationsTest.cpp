/*
 * Checks where desktop file associations may be written and what the written entries hold. The
 * first case changes one scratch folder step by step, so each expectation rests on the files made
 * before it. The second checks the command line alone, then inside the entries written to a
 * scratch folder.
 */
#include "platform/FileAssociations.h"

#include "common/TestSupport.h"

#include <QDir>
#include <gtest/gtest.h>

TEST(FileAssociations, WrittenOnlyForAnInstalledProgram)
{
    testsupport::ScratchDir scratch;
    EXPECT_FALSE(FileAssociations::IsInstalledLocation(testsupport::binaryPath(QStringLiteral("veldmark"))))
        << "the build tree";
    EXPECT_FALSE(FileAssociations::IsInstalledLocation(scratch.file("bin/veldmark")));
    QDir().mkpath(scratch.file("share/veldmark"));
    QDir().mkpath(scratch.file("bin"));
    EXPECT_TRUE(FileAssociations::IsInstalledLocation(scratch.file("bin/veldmark")));
    // An empty cache file beside bin is enough to turn the answer back, although share/veldmark is
    // still there.
    testsupport::writeBytes(scratch.file("CMakeCache.txt"), "");
    EXPECT_FALSE(FileAssociations::IsInstalledLocation(scratch.file("bin/veldmark")));
}

TEST(FileAssociations, EntriesNameTheProgramSafely)
{
    EXPECT_EQ(FileAssociations::ExecLine("/opt/veldmark/bin/veldmark"), "\"/opt/veldmark/bin/veldmark\" %F");
    // A dollar sign comes out with two backslashes before it, and a percent sign is doubled, since
    // a single one starts a field code such as %F.
    EXPECT_EQ(FileAssociations::ExecLine("/opt/my $dir/100%/vm"), "\"/opt/my \\\\$dir/100%%/vm\" %F");
    EXPECT_EQ(FileAssociations::ExecLine("/opt/a\nb/vm"), "");

    testsupport::ScratchDir home;
    ASSERT_TRUE(FileAssociations::WriteEntries(home.path(), "/opt/veldmark/bin/veldmark"));
    const QByteArray desktop = testsupport::readBytes(home.file("applications/veldmark.desktop"));
    EXPECT_TRUE(desktop.contains("Exec=\"/opt/veldmark/bin/veldmark\" %F\n"));
    EXPECT_TRUE(desktop.contains("MimeType=application/x-veldmark-gwp;application/x-veldmark-tab;"
                                 "application/x-veldmark-geo;\n"));
    const QByteArray mime = testsupport::readBytes(home.file("mime/packages/veldmark.xml"));
    for (const char* glob : {"*.gwp", "*.tab", "*.geo"})
        EXPECT_TRUE(mime.contains(QByteArray("<glob pattern=\"") + glob + "\"/>")) << glob;
    EXPECT_FALSE(FileAssociations::WriteEntries(home.path(), "/bad\npath"));
}
