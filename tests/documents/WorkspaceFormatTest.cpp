// The text form of workspace files: lines as Windows writers make them, command lines and values.
#include "documents/WorkspaceFormat.h"
#include "engine/support/Cp1251.h"

#include <gtest/gtest.h>

// Five lines come from four line feeds: a blank line stays as an empty entry, and the last line
// needs no terminator. The CR inside "Rota\rtion" ends nothing and is dropped, so the key reads
// "Rotation".
TEST(WorkspaceFormat, LinesEndAtLfOrCrLfAndLoneCrIsDropped)
{
    const QByteArray bytes =
        engine::Cp1251Encode(QStringLiteral("!version 1\r\n/LAYER File=D:\\Кадастр\\plots.tab\r\n"
                                            "/MAP Rota\rtion=0\n\r\n/WINDOW"));
    const QStringList lines = ReadWorkspaceLines(bytes);
    ASSERT_EQ(lines.size(), 5);
    EXPECT_EQ(lines[0], QStringLiteral("!version 1"));
    EXPECT_EQ(lines[1], QStringLiteral("/LAYER File=D:\\Кадастр\\plots.tab"));
    EXPECT_EQ(lines[2], QStringLiteral("/MAP Rotation=0"));
    EXPECT_EQ(lines[3], QString());
    EXPECT_EQ(lines[4], QStringLiteral("/WINDOW"));
    // Written back: code page 1251 and CR LF after every line.
    EXPECT_EQ(WorkspaceLinesBytes({QStringLiteral("/LAYER File=участки.tab"), QString()}),
              QByteArray("/LAYER File=\xF3\xF7\xE0\xF1\xF2\xEA\xE8.tab\r\n\r\n"));
}

TEST(WorkspaceFormat, CommandLinesSplitAtTheFirstBlankAndTheFirstEquals)
{
    struct Case {
        const char* Line;
        bool Command;
        const char* Section;
        const char* Key;
        const char* Value;
    };
    // Only the first blank and the first equals sign split, so the path in the first case keeps
    // its own blank and its second "=". "/LAYER Empty" and "/MAP Zoom=" both give an empty value,
    // so a caller cannot tell a missing equals sign from an empty value.
    const Case cases[] = {
        {"/LAYER File=C:/a b/c=d.tab", true, "/LAYER", "File", "C:/a b/c=d.tab"},
        {"/LAYER Empty", true, "/LAYER", "Empty", ""},
        {"/WINDOW", true, "/WINDOW", "", ""},
        {"/MAP Zoom=", true, "/MAP", "Zoom", ""},
        {"!LAYER 1", false, "", "", ""},
        {"", false, "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Line);
        // A new command for each case means the empty fields expected after a rejected line cannot
        // be left over from the previous case.
        TWorkspaceCommand cmd;
        EXPECT_EQ(ParseWorkspaceLine(QString::fromUtf8(c.Line), cmd), c.Command);
        EXPECT_EQ(cmd.Section, QString::fromUtf8(c.Section));
        EXPECT_EQ(cmd.Key, QString::fromUtf8(c.Key));
        EXPECT_EQ(cmd.Value, QString::fromUtf8(c.Value));
    }
}

TEST(WorkspaceFormat, ValueFormsRoundTrip)
{
    // The text is the shortest form that reads back to the same number: 0.0001 is still written
    // plainly, while 0.0000001 turns to "1E-7" with no padded exponent.
    const std::pair<double, const char*> reals[] = {
        {2500, "2500"}, {0.5, "0.5"},       {0.0000001, "1E-7"},          {-12.25, "-12.25"},
        {0, "0"},       {0.0001, "0.0001"}, {1234567.891, "1234567.891"},
    };
    for (const auto& [value, text] : reals) {
        SCOPED_TRACE(text);
        EXPECT_EQ(WorkspaceRealText(value), QString::fromLatin1(text));
        ASSERT_TRUE(WorkspaceRealValue(QString::fromLatin1(text)).has_value());
        EXPECT_DOUBLE_EQ(*WorkspaceRealValue(QString::fromLatin1(text)), value);
    }
    // Reading is strict: a decimal comma, "nan" and trailing characters give no value at all,
    // rather than zero or the part that could be read.
    EXPECT_FALSE(WorkspaceRealValue(QStringLiteral("1,5")).has_value());
    EXPECT_FALSE(WorkspaceRealValue(QStringLiteral("nan")).has_value());
    EXPECT_FALSE(WorkspaceIntValue(QStringLiteral("2x")).has_value());
    EXPECT_EQ(WorkspaceIntValue(QStringLiteral("-3")), -3);
    EXPECT_TRUE(WorkspaceBoolValue(QStringLiteral("1")));
    // Only the exact text "1" counts as true. Nothing is trimmed, and neither "-1" nor "true" is
    // accepted.
    for (const char* no : {"0", "", "-1", "true", " 1"})
        EXPECT_FALSE(WorkspaceBoolValue(QString::fromLatin1(no))) << no;
    EXPECT_EQ(WorkspaceBoolText(true), QStringLiteral("1"));
    EXPECT_EQ(WorkspaceBoolText(false), QStringLiteral("0"));
}

TEST(WorkspaceFormat, CaptionsAndWindowsPaths)
{
    // A caption must fit on one workspace line, so its CR LF is written as a backslash and an "n".
    // Reading turns that pair into a lone CR, so a caption with CR LF does not come back byte for
    // byte.
    EXPECT_EQ(WorkspaceCaptionText(QStringLiteral("Участок 7\r\n12 га")),
              QStringLiteral("Участок 7\\n12 га"));
    EXPECT_EQ(WorkspaceCaptionValue(QStringLiteral("Участок 7\\n12 га")), QStringLiteral("Участок 7\r12 га"));
    EXPECT_EQ(WorkspacePathValue(QStringLiteral("D:\\Кадастр\\plots.tab")),
              QStringLiteral("D:/Кадастр/plots.tab"));
    EXPECT_EQ(WorkspacePathValue(QStringLiteral("*443A5C")), QStringLiteral("*443A5C"));
}
