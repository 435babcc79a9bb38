/*
 * Keeps the custom colours of the colour dialog between runs in a small text file. PickColor
 * drives it: the file is read into QColorDialog's custom colours, which the whole application
 * shares, the dialog runs, and on acceptance those colours are written back. Parsing is lenient,
 * so a damaged entry costs only that one colour.
 */
#include "core/gui/UserColors.h"

#include "core/base/GlobalVar.h"
#include "engine/Style.h"
#include "engine/view/EngineDialog.h"

#include <QColorDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cctype>

namespace {

const QColor White(255, 255, 255);

// The entry's number (0 for "ColorA") when Key names one of the sixteen, else -1.
int entryIndex(QByteArrayView Key)
{
    // Spaces and letter case do not matter: " colorC " becomes "colorc", and 'c' - 'a' gives 2.
    const QByteArray key = Key.trimmed().toByteArray().toLower();
    if (key.size() != 6 || !key.startsWith("color"))
        return -1;
    const char letter = key.at(5);
    return letter >= 'a' && letter < 'a' + UserColorCount ? letter - 'a' : -1;
}

// A colour of one to six hex digits; false for anything else.
bool hexColor(QByteArrayView Text, qint32& Colour)
{
    // Trimming also removes the '\r' left over when lines ending in "\r\n" are split at '\n'.
    const QByteArray text = Text.trimmed().toByteArray();
    if (text.isEmpty() || text.size() > 6)
        return false;
    // Checked digit by digit because toInt with base 16 would also take a sign or a "0x" prefix.
    for (char c : text)
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            return false;
    bool ok = false;
    const int value = text.toInt(&ok, 16);
    if (!ok)
        return false;
    Colour = value;
    return true;
}

} // namespace

TUserColors DefaultUserColors()
{
    TUserColors colours;
    colours.fill(engine::ColorFromQColor(White));
    return colours;
}

TUserColors ReadUserColorsText(const QByteArray& Bytes)
{
    // Starts from white, so missing or invalid entries stay white. When a key is repeated, the
    // last valid line wins.
    TUserColors colours = DefaultUserColors();
    for (const QByteArray& line : Bytes.split('\n')) {
        const qsizetype eq = line.indexOf('=');
        if (eq < 0)
            continue;
        const int index = entryIndex(QByteArrayView(line).first(eq));
        qint32 colour = 0;
        if (index >= 0 && hexColor(QByteArrayView(line).sliced(eq + 1), colour))
            colours[index] = colour;
    }
    return colours;
}

QByteArray UserColorsText(const TUserColors& Colors)
{
    QByteArray text;
    // The mask keeps the low 24 bits, so the number has at most six digits, as hexColor requires.
    // The value 255 at index 1 becomes "ColorB=0000FF".
    for (int i = 0; i < UserColorCount; ++i)
        text += "Color" + QByteArray(1, char('A' + i)) + '=' +
                QByteArray::number(Colors[i] & 0xFFFFFF, 16).toUpper().rightJustified(6, '0') + "\r\n";
    return text;
}

QString UserColorsFile()
{
    return QDir(GlobalVar.Settings.AppDir).filePath(QStringLiteral("usercolors.dat"));
}

TUserColors CurrentUserColors()
{
    TUserColors colours;
    for (int i = 0; i < UserColorCount; ++i)
        colours[i] = engine::ColorFromQColor(QColorDialog::customColor(i));
    return colours;
}

void SetCurrentUserColors(const TUserColors& Colors)
{
    for (int i = 0; i < UserColorCount; ++i)
        QColorDialog::setCustomColor(i, engine::ColorToQColor(Colors[i]));
}

bool LoadUserColors()
{
    const QString path = UserColorsFile();
    // A missing file leaves the current custom colours alone, whereas one that exists but cannot
    // be opened resets them to white.
    if (!QFileInfo(path).isFile())
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        SetCurrentUserColors(DefaultUserColors());
        return false;
    }
    SetCurrentUserColors(ReadUserColorsText(file.readAll()));
    return true;
}

bool SaveUserColors()
{
    // With an empty AppDir the path would be relative and the file would land in the current
    // directory.
    if (GlobalVar.Settings.AppDir.isEmpty())
        return false;
    const QByteArray bytes = UserColorsText(CurrentUserColors());
    QSaveFile file(UserColorsFile());
    // QSaveFile replaces the old file only at commit, so a failed open or a short write leaves the
    // previous colours on disk.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

bool PickColor(QWidget* Parent, qint32& Color)
{
    LoadUserColors();
    QColorDialog dialog(engine::ColorToQColor(Color), Parent);
    dialog.setObjectName(QStringLiteral("ColorDialog1"));
    dialog.setWindowTitle(QStringLiteral("Цвет"));
    // Qt's own dialog is forced, so that it works with the custom colours loaded above.
    dialog.setOption(QColorDialog::DontUseNativeDialog);
    // On cancel Color stays as it was and the file is not written.
    if (engine::RunDialog(dialog) != QDialog::Accepted)
        return false;
    // The result is not checked: a failed save does not cost the user the chosen colour.
    SaveUserColors();
    Color = engine::ColorFromQColor(dialog.selectedColor().isValid() ? dialog.selectedColor()
                                                                     : dialog.currentColor());
    return true;
}
