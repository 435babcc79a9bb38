/*
 * Starts several guards inside one process, over empty scratch files that stand in for the
 * program. The first guard to acquire a path holds it until destroyed; a later one on the same
 * path is refused and sends its files, which reach the holder as MacroReceived texts.
 */
#include "platform/SingleInstance.h"
#include "engine/support/NativeFileName.h"

#include "common/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

TEST(SingleInstanceGuard, ASecondStartHandsItsFilesToTheFirst)
{
    testsupport::ScratchDir scratch;
    const QString program = scratch.file("veldmark");
    testsupport::writeBytes(program, "");
    SingleInstance first(program);
    ASSERT_TRUE(first.Acquire());
    QStringList received;
    QObject::connect(&first, &SingleInstance::MacroReceived,
                     [&received](const QString& M) { received << M; });

    SingleInstance second(program);
    EXPECT_FALSE(second.Acquire()) << "the same program file is running";
    // Paths go absolute (against the current folder) and in the file system's bytes; a line break
    // in a name cannot end the line early.
    const QString raw = FileNameFromNative("/data/\xcf\xeb\xe0\xed.tab");
    ASSERT_TRUE(second.SendOpen({"/data/a.tab", "/data/b\nc.gwp", "rel/../d.tab", raw}));
    testsupport::WaitUntil([&] { return received.size() >= 4; });
    ASSERT_EQ(received.size(), 4);
    EXPECT_EQ(received[0], "Open:/data/a.tab");
    // Hex after the star is the whole path in bytes: 2F is the slash, 0A the line break, 70 the
    // final p.
    EXPECT_EQ(received[1], "Open:*2F646174612F620A632E677770");
    // mid(6) drops the six characters of "Open:*", leaving the hex digits.
    EXPECT_EQ(QFile::decodeName(QByteArray::fromHex(received[1].mid(6).toLatin1())), "/data/b\nc.gwp");
    EXPECT_EQ(received[2], "Open:" + QDir::current().absoluteFilePath("d.tab"));
    EXPECT_EQ(received[3], "Open:" + raw);

    // Another program file is another instance.
    const QString other = scratch.file("copy/veldmark");
    // Same file name in another folder, so the path has to tell them apart.
    testsupport::writeBytes(other, "");
    SingleInstance elsewhere(other);
    EXPECT_TRUE(elsewhere.Acquire());
    EXPECT_NE(SingleInstance::ChannelName(program), SingleInstance::ChannelName(other));
}

TEST(SingleInstanceGuard, TheLockGoesWithTheFirstCopy)
{
    testsupport::ScratchDir scratch;
    const QString program = scratch.file("veldmark");
    testsupport::writeBytes(program, "");
    {
        SingleInstance first(program);
        ASSERT_TRUE(first.Acquire());
    }
    SingleInstance next(program);
    EXPECT_TRUE(next.Acquire());
    // The guard next is still in scope here and holds the lock.
    SingleInstance late(program);
    EXPECT_FALSE(late.Acquire());
}
