// usercolors.dat: reading every kind of line, writing the sixteen entries, loading into and saving
// from the colour dialog's custom colours, and the program's colour dialog driven through its widgets.
#include "core/gui/UserColors.h"
#include "core/base/GlobalVar.h"
#include "engine/Style.h"

#include "common/DialogScripts.h"
#include "common/TestSupport.h"

#include <QColorDialog>
#include <QDir>
#include <QFile>
#include <QPushButton>

#include <gtest/gtest.h>

using engine::ColorFromRgb;

namespace {

constexpr qint32 White = 0xFFFFFF;

// Puts the process-wide custom colours and the program folder back.
struct UserColorsScope {
    TUserColors Colours = CurrentUserColors();
    TGlobalVar Var = GlobalVar;
    ~UserColorsScope()
    {
        SetCurrentUserColors(Colours);
        GlobalVar = Var;
    }
};

QPushButton* addCustomButton(QDialog& d)
{
    for (QPushButton* b : d.findChildren<QPushButton*>())
        if (b->text().contains(QStringLiteral("Custom")))
            return b;
    return nullptr;
}

} // namespace

TEST(UserColors, ReadsEntriesAndIgnoresEverythingElse)
{
    const struct {
        const char* Text;
        int Index;
        qint32 Expected;
    } cases[] = {
        {"ColorA=0000FF\r\n", 0, 0x0000FF},           // red: the low byte
        {"ColorP=FF0000\r\n", 15, 0xFF0000},          // blue
        {"ColorC=ff00\n", 2, 0x00FF00},               // LF only, lower case, four digits
        {"colord = 123456 \r\n", 3, 0x123456},        // key case and blanks around
        {"ColorB=zz\r\n", 1, White},                  // malformed: the default
        {"ColorB=\r\n", 1, White},                    // empty value
        {"ColorB=1234567\r\n", 1, White},             // more than a colour holds
        {"ColorB=-12\r\n", 1, White},                 // no sign in a colour
        {"ColorQ=000000\r\nColorB\r\n", 1, White},    // no such entry, no "="
        {"[Colors]\r\nColorE=000000", 4, 0x000000},   // a section line is ignored, no last line end
        {"ColorA=000001\r\nColorA=000002\r\n", 0, 2}, // the last of two wins
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        const TUserColors read = ReadUserColorsText(QByteArray(c.Text));
        EXPECT_EQ(read[c.Index], c.Expected);
        for (int i = 0; i < UserColorCount; ++i)
            if (i != c.Index) {
                EXPECT_EQ(read[i], White) << i;
            }
    }
    EXPECT_EQ(ReadUserColorsText(QByteArray()), DefaultUserColors());
    EXPECT_EQ(ReadUserColorsText(QByteArray("\0\xff\x01=", 4)), DefaultUserColors());
}

TEST(UserColors, WritesSixteenEntriesThatReadBack)
{
    TUserColors colours = DefaultUserColors();
    colours[0] = ColorFromRgb(255, 0, 0);
    colours[1] = ColorFromRgb(0, 0, 255);
    colours[15] = 0;
    const QByteArray text = UserColorsText(colours);
    EXPECT_TRUE(text.startsWith("ColorA=0000FF\r\nColorB=FF0000\r\nColorC=FFFFFF\r\n"));
    EXPECT_TRUE(text.endsWith("ColorO=FFFFFF\r\nColorP=000000\r\n"));
    EXPECT_EQ(text.count("\r\n"), 16);
    EXPECT_EQ(ReadUserColorsText(text), colours);
}

TEST(UserColors, LoadAndSaveGoThroughTheProgramFolder)
{
    UserColorsScope scope;
    testsupport::ScratchDir dir;
    GlobalVar.Settings.AppDir = dir.path();
    TUserColors start = DefaultUserColors();
    start[3] = ColorFromRgb(1, 2, 3);
    SetCurrentUserColors(start);

    // A missing file changes nothing.
    EXPECT_FALSE(LoadUserColors());
    EXPECT_EQ(CurrentUserColors(), start);

    // A file replaces the colours; its malformed entries give the defaults.
    ASSERT_TRUE(testsupport::writeBytes(dir.file(QStringLiteral("usercolors.dat")),
                                        "ColorA=00FF00\r\nColorD=nonsense\r\n"));
    EXPECT_TRUE(LoadUserColors());
    TUserColors expected = DefaultUserColors();
    expected[0] = ColorFromRgb(0, 255, 0);
    EXPECT_EQ(CurrentUserColors(), expected);

    // Saving replaces the whole file with the sixteen entries.
    ASSERT_TRUE(testsupport::writeBytes(dir.file(QStringLiteral("usercolors.dat")),
                                        QByteArray(5000, 'x') + "\r\nColorA=000000\r\n"));
    expected[7] = ColorFromRgb(10, 20, 30);
    SetCurrentUserColors(expected);
    EXPECT_TRUE(SaveUserColors());
    EXPECT_EQ(testsupport::readBytes(dir.file(QStringLiteral("usercolors.dat"))), UserColorsText(expected));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList({"usercolors.dat"}));

    // A folder that does not exist is not created, and the colours stay.
    GlobalVar.Settings.AppDir = dir.file(QStringLiteral("нет/такой"));
    EXPECT_FALSE(SaveUserColors());
    EXPECT_FALSE(QFileInfo::exists(GlobalVar.Settings.AppDir));
    EXPECT_EQ(CurrentUserColors(), expected);
}

TEST(UserColors, TheColourDialogSavesWhatTheUserAddedAndGivesTheChoice)
{
    UserColorsScope scope;
    testsupport::ScratchDir dir;
    GlobalVar.Settings.AppDir = dir.path();
    SetCurrentUserColors(DefaultUserColors());
    const QString file = dir.file(QStringLiteral("usercolors.dat"));

    testsupport::DialogScripts dialogs;
    dialogs.Then([](QDialog& d) {
        auto& c = static_cast<QColorDialog&>(d);
        EXPECT_TRUE(c.testOption(QColorDialog::DontUseNativeDialog));
        EXPECT_EQ(c.currentColor(), QColor(0, 0, 255));
        c.setCurrentColor(QColor(12, 34, 56));
        QPushButton* add = addCustomButton(d);
        ASSERT_NE(add, nullptr);
        add->click();
        d.reject();
    });
    qint32 colour = ColorFromRgb(0, 0, 255);
    EXPECT_FALSE(PickColor(nullptr, colour));
    EXPECT_EQ(colour, ColorFromRgb(0, 0, 255));
    EXPECT_FALSE(QFile::exists(file)); // nothing is saved on Cancel

    dialogs.Then([](QDialog& d) {
        auto& c = static_cast<QColorDialog&>(d);
        c.setCurrentColor(QColor(200, 100, 50));
        addCustomButton(d)->click();
        d.accept();
    });
    ASSERT_TRUE(PickColor(nullptr, colour));
    EXPECT_EQ(colour, ColorFromRgb(200, 100, 50));
    const TUserColors saved = ReadUserColorsText(testsupport::readBytes(file));
    EXPECT_NE(std::find(saved.begin(), saved.end(), ColorFromRgb(200, 100, 50)), saved.end());
    EXPECT_EQ(dialogs.Shown, QStringList({"ColorDialog1", "ColorDialog1"}));
}
