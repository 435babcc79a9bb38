/*
 * Checks how a code list, a text file of "code=name" lines, becomes a tree of nodes and how a name
 * is found by its code. The file cases write their list in the Windows code page to a scratch
 * folder, load it and compare the result, trees being turned into indented lines first. Node
 * building, level counting and lookup in given lines are also called directly on strings.
 */
#include "cadastre/Codebooks.h"
#include "engine/support/Cp1251.h"

#include "common/TestSupport.h"

#include <QTreeWidget>
#include <gtest/gtest.h>

using testsupport::ScratchDir;
using testsupport::writeBytes;

namespace {

// The tree as indented lines: two blanks per depth.
QStringList dump(const QTreeWidget& tree)
{
    QStringList out;
    // A std::function, because the lambda calls itself by name and an auto variable could not be
    // used in its own initialiser.
    std::function<void(QTreeWidgetItem*, int)> walk = [&](QTreeWidgetItem* item, int depth) {
        out << QString(depth * 2, QLatin1Char(' ')) + item->text(0);
        for (int i = 0; i < item->childCount(); ++i)
            walk(item->child(i), depth + 1);
    };
    for (int i = 0; i < tree.topLevelItemCount(); ++i)
        walk(tree.topLevelItem(i), 0);
    return out;
}

QString writeList(const ScratchDir& dir, const QString& text)
{
    const QString path = dir.file(QStringLiteral("code_6zem.txt"));
    writeBytes(path, engine::Cp1251Encode(text));
    return path;
}

} // namespace

TEST(Codebooks, TreeOfGroupsAndLevels)
{
    ScratchDir dir;
    const QString path =
        writeList(dir, QStringLiteral("*01=Лісові землі\r\n01.1=Ліс\r\n01.1.1=Молодий ліс\r\n"
                                      "01.1.1.1=Too deep\r\n*02=Води\r\n02=Water\r\n"));
    QTreeWidget tree;
    LoadCodebookTree(path, &tree, false);
    EXPECT_EQ(dump(tree), (QStringList{QStringLiteral("(нет)"), QStringLiteral("01=Лісові землі"),
                                       QStringLiteral("  01.1=Ліс"), QStringLiteral("    01.1.1=Молодий ліс"),
                                       QStringLiteral("02=Води"), QStringLiteral("  02=Water")}));
}

TEST(Codebooks, NewGroupKeepsTheDeeperParents)
{
    // Three lines give four nodes, as one node comes before them. Parent is an index into this
    // list, -1 for a root, so 20.1=B goes under 10=A (index 1) and not under group 20 (index 2).
    const QList<TCodebookNode> nodes = BuildCodebookNodes(
        {QStringLiteral("10=A"), QStringLiteral("*20=G"), QStringLiteral("20.1=B")}, false);
    ASSERT_EQ(nodes.size(), 4);
    EXPECT_EQ(nodes[1].Parent, -1); // level 0 before any group: a root
    EXPECT_EQ(nodes[2].Parent, -1);
    EXPECT_EQ(nodes[3].Parent, 1); // level 1 after a new group still goes under the last level 0
}

TEST(Codebooks, FlatMissingAndLevels)
{
    ScratchDir dir;
    QTreeWidget tree;
    LoadCodebookTree(dir.file(QStringLiteral("absent.txt")), &tree, false);
    EXPECT_EQ(dump(tree), QStringList{QStringLiteral("(нет)")});

    const QString path = writeList(dir, QStringLiteral("*01=A\n01.1.1.1=B\n"));
    QTreeWidget flat;
    // The flat form makes every line a root and keeps the level 3 code that the nested form drops.
    LoadCodebookTree(path, &flat, true);
    EXPECT_EQ(dump(flat),
              (QStringList{QStringLiteral("(нет)"), QStringLiteral("01=A"), QStringLiteral("01.1.1.1=B")}));

    EXPECT_EQ(CodebookLevel(QStringLiteral("*10=x")), -1);
    EXPECT_EQ(CodebookLevel(QStringLiteral("10.1.1=x.y")), 2); // dots of the name do not count
    EXPECT_EQ(CodebookLevel(QStringLiteral("**1")), -2);
}

TEST(Codebooks, Lookup)
{
    ScratchDir dir;
    const QString path =
        writeList(dir, QStringLiteral("\r\n*01=Forest land\r\n01=Second=extra\r\nплан\r\n10=Ten\r\n"));
    QString name = QStringLiteral("stale");
    LookupCodebook(path, QStringLiteral("01"), name);
    EXPECT_EQ(name, QStringLiteral("Forest land")); // the first matching line wins
    // Codes match whole: "1" finds neither 01 nor 10, and the miss must clear the name left by the
    // lookup before.
    LookupCodebook(path, QStringLiteral("1"), name);
    EXPECT_TRUE(name.isEmpty());
    LookupCodebook(path, QStringLiteral("план"), name); // a line without "=" has an empty name
    EXPECT_TRUE(name.isEmpty());
    LookupCodebook(path, QStringLiteral("10"), name);
    EXPECT_EQ(name, QStringLiteral("Ten"));
    // The list starts with a blank line, yet an empty code finds no name and clears "Ten".
    LookupCodebook(path, QString(), name);
    EXPECT_TRUE(name.isEmpty());
    LookupCodebook(dir.file(QStringLiteral("none.txt")), QStringLiteral("10"), name);
    EXPECT_TRUE(name.isEmpty());
    // The name ends at a second "=", so "b" is dropped.
    EXPECT_EQ(LookupCodebookLines({QStringLiteral("02=a=b")}, QStringLiteral("02")), QStringLiteral("a"));
}
