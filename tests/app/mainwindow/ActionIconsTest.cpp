// The pictures of the commands in the real main window: every button of the ribbon, the tool
// panel and the status bar's tool bar shows a named icon of the program's theme or one of our own
// drawings (never a letter badge), drawn at the button's size, with a disabled look that the icon
// itself makes (grey, and not the normal picture); the badge stays the fallback of a command
// without a picture.
#include "app/commands/ActionIcons.h"
#include "app/AppTestSupport.h"
#include "app/commands/MainLayout.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QImage>
#include <QSet>
#include <QToolBar>
#include <QToolButton>
#include <QWidgetAction>

namespace {

// Bars whose pictures are not the commands' own: the user's preset layers and sets (their own
// pictures) and the user's tool bar (whatever the user puts there).
const QSet<QString> UserBars{"ToolBarPreLayers", "ToolBarPreSets", "ToolBarUser"};

struct Look {
    int Opaque = 0;   // pixels not transparent
    int Coloured = 0; // opaque pixels whose red, green and blue differ by more than a little
};

Look LookOf(const QImage& Image)
{
    Look look;
    const QImage image = Image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            if (qAlpha(p) < 32)
                continue;
            ++look.Opaque;
            const int spread =
                std::max({qRed(p), qGreen(p), qBlue(p)}) - std::min({qRed(p), qGreen(p), qBlue(p)});
            if (spread > 24)
                ++look.Coloured;
        }
    return look;
}

// What is wrong with the picture of one button; empty when nothing.
QString Fault(const QString& Command, const QIcon& Icon, QSize Size)
{
    if (Icon.isNull())
        return QStringLiteral("no icon");
    if (Icon.name().isEmpty())
        return QStringLiteral("a letter badge, not a named icon");
    if (!QIcon::hasThemeIcon(Icon.name()))
        return QStringLiteral("\"%1\" is not found by name").arg(Icon.name());
    if (Icon.name() != ActionIcons::IconName(Command))
        return QStringLiteral("\"%1\" is not the command's icon").arg(Icon.name());
    if (ActionIcons::IsOwnIcon(Icon.name()) &&
        !QFileInfo::exists(
            testsupport::sourcePath(QStringLiteral("resources/icons/") + Icon.name() + ".svg")))
        return QStringLiteral("our icon \"%1\" has no drawing in resources/icons").arg(Icon.name());
    const QImage normal = Icon.pixmap(Size, QIcon::Normal).toImage();
    const QImage disabled = Icon.pixmap(Size, QIcon::Disabled).toImage();
    const Look n = LookOf(normal);
    if (normal.isNull() || n.Opaque < Size.width() * Size.height() / 20)
        return QStringLiteral("\"%1\" draws (nearly) nothing").arg(Icon.name());
    if (disabled.isNull() || disabled == normal)
        return QStringLiteral("\"%1\" has no disabled look").arg(Icon.name());
    const Look d = LookOf(disabled);
    if (d.Coloured > 0 || d.Opaque == 0)
        return QStringLiteral("\"%1\" is not greyed when disabled").arg(Icon.name());
    return {};
}

class ActionIconsTest : public AppTest {};

} // namespace

TEST_F(ActionIconsTest, EveryButtonOfTheBarsShowsARealIconWithItsOwnDisabledLook)
{
    TFormMain form;
    form.show();
    EXPECT_EQ(QIcon::themeName(), ActionIcons::ThemeName());
    QStringList faults;
    int checked = 0;
    for (QToolBar* bar : form.findChildren<QToolBar*>()) {
        if (UserBars.contains(bar->objectName()) || bar->toolButtonStyle() == Qt::ToolButtonTextOnly)
            continue;
        for (QAction* action : bar->actions()) {
            if (action->isSeparator())
                continue;
            QString command = action->objectName();
            QIcon icon = action->icon();
            if (auto* widget = qobject_cast<QWidgetAction*>(action)) {
                auto* button = qobject_cast<QToolButton*>(widget->defaultWidget());
                if (!button)
                    continue; // the DMF catalogue's edit
                command = button->objectName();
                icon = button->icon();
            } else if (auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(action))) {
                // A web-map button is a widget of its own in a plain action.
                if (!button->defaultAction()) {
                    command = button->objectName();
                    icon = button->icon();
                }
            }
            ++checked;
            const QString fault = Fault(command, icon, bar->iconSize());
            if (!fault.isEmpty())
                faults << bar->objectName() + QLatin1Char('/') + command + QStringLiteral(": ") + fault;
        }
    }
    EXPECT_GT(checked, 150);
    EXPECT_EQ(faults.join(QLatin1Char('\n')).toStdString(), "");

    // The same commands in the menus show the same pictures.
    EXPECT_EQ(form.Action(QStringLiteral("ACT_TABLE_OPEN"))->icon().name().toStdString(), "document-open");
    EXPECT_EQ(form.Action(QStringLiteral("ACT_NUM_BEGIN"))->icon().name().toStdString(),
              "veldmark-numbering");
}

TEST_F(ActionIconsTest, ACommandWithoutAPictureGetsTheLetterBadge)
{
    EXPECT_TRUE(ActionIcons::Icon(QStringLiteral("ACT_NO_SUCH_COMMAND")).isNull());
    QAction action(QStringLiteral("Создать таблицу"));
    MainLayout::GiveTextIcon(&action, QStringLiteral("ToolBarStandart"));
    EXPECT_FALSE(action.icon().isNull());
    EXPECT_TRUE(action.icon().name().isEmpty());
    // Every own drawing of the table is found; every file of resources/icons is some command's.
    QSet<QString> used;
    for (const QString& command : ActionIcons::Commands()) {
        const QString name = ActionIcons::IconName(command);
        if (!ActionIcons::IsOwnIcon(name))
            continue;
        used.insert(name);
        EXPECT_FALSE(ActionIcons::Icon(command).isNull()) << command.toStdString();
    }
    const QDir drawings(testsupport::sourcePath(QStringLiteral("resources/icons")));
    for (const QString& file : drawings.entryList({QStringLiteral("*.svg")}, QDir::Files))
        EXPECT_TRUE(used.contains(QFileInfo(file).completeBaseName()))
            << file.toStdString() << " is no command's";
}
