// Finding a file of a folder whatever the case of its name.
#include "engine/support/FileNoCase.h"

#include "common/TestSupport.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using engine::FileNameNoCase;
using engine::FindFileNoCase;

namespace {

void touch(const QString& path)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
}

} // namespace

TEST(FileNoCase, FindsTheFileInAnyCaseAndFallsBackToTheNameAsked)
{
    testsupport::ScratchDir dir;
    touch(dir.file(QStringLiteral("PARCELS.TAB")));
    touch(dir.file(QStringLiteral("parcels.dat")));
    touch(dir.file(QStringLiteral("Участки.TAB")));
    touch(dir.file(QStringLiteral(".Hidden.prj")));
    touch(dir.file(QStringLiteral("Both.map")));
    touch(dir.file(QStringLiteral("both.MAP")));
    // Qt reads a path beginning with ":" as one of its resources: a name like that is still a file
    // of the folder (written here past QDir, which would drop the folder).
    touch(dir.path() + QStringLiteral("/:colon.tab"));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("SUB.TAB")));
    struct Case {
        QString asked;
        QString found; // file name in the folder
    };
    const Case cases[] = {
        {QStringLiteral("parcels.tab"), QStringLiteral("PARCELS.TAB")},
        {QStringLiteral("PARCELS.TAB"), QStringLiteral("PARCELS.TAB")},
        {QStringLiteral("Parcels.Dat"), QStringLiteral("parcels.dat")},
        {QStringLiteral("участки.tab"), QStringLiteral("Участки.TAB")},
        {QStringLiteral(".hidden.PRJ"), QStringLiteral(".Hidden.prj")},
        // The exact name wins over another case; otherwise the first in name order.
        {QStringLiteral("both.MAP"), QStringLiteral("both.MAP")},
        {QStringLiteral("BOTH.map"), QStringLiteral("Both.map")},
        // Missing files and folders are no files: the name asked comes back.
        {QStringLiteral("parcels.id"), QStringLiteral("parcels.id")},
        {QStringLiteral("sub.tab"), QStringLiteral("sub.tab")},
        {QStringLiteral("parcels"), QStringLiteral("parcels")},
        {QStringLiteral(":colon.tab"), QStringLiteral(":colon.tab")},
        {QStringLiteral(":COLON.TAB"), QStringLiteral(":colon.tab")},
        {QStringLiteral(":missing.tab"), QStringLiteral(":missing.tab")},
        {QStringLiteral(":/qt-project.org"), QStringLiteral(":/qt-project.org")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.asked.toStdString());
        EXPECT_EQ(FindFileNoCase(dir.path(), c.asked), dir.path() + QLatin1Char('/') + c.found);
    }
    const QString missing = QDir(dir.path()).filePath(QStringLiteral("no such folder"));
    EXPECT_EQ(FindFileNoCase(missing, QStringLiteral("a.tab")),
              QDir(missing).filePath(QStringLiteral("a.tab")));
}

// The rule on a list of names, as callers that list a folder themselves use it.
TEST(FileNoCase, NameAmongFilesTakesTheExactOneFirst)
{
    const QStringList files = {QStringLiteral("A.TAB"), QStringLiteral("a.Tab"), QStringLiteral("b.dat")};
    EXPECT_EQ(FileNameNoCase(files, QStringLiteral("a.Tab")), QStringLiteral("a.Tab"));
    EXPECT_EQ(FileNameNoCase(files, QStringLiteral("a.tab")), QStringLiteral("A.TAB"));
    EXPECT_EQ(FileNameNoCase(files, QStringLiteral("B.DAT")), QStringLiteral("b.dat"));
    EXPECT_EQ(FileNameNoCase(files, QStringLiteral("c.map")), QString());
    EXPECT_EQ(FileNameNoCase({}, QStringLiteral("a.tab")), QString());
}
