#include "templates/model/TemplateFileReader.h"

#include "core/base/Files.h"
#include "core/base/Messages.h"
#include "templates/format/ObjsFiles.h"
#include "templates/format/TemplLineReader.h"
#include "templates/model/TTemplate.h"
#include "templates/names/TemplateValues.h"

#include <QFileInfo>

#include <exception>
#include <optional>

namespace {

// A header number: kept when it does not parse (a page variable does not either).
void readHeaderNumber(const QString& Value, int& Field)
{
    const int v = ReadIntValue(Value, Field);
    if (v != VariableMarker)
        Field = ClampTemplateLength(v);
}

// Applies one header line; false for a key that is not a header key.
bool readHeaderLine(TTemplate& T, const QString& Key, const QString& Value,
                    std::optional<QString>& Background)
{
    if (Key == QStringLiteral("Description"))
        T.FDescription = Value;
    else if (Key == QStringLiteral("Thematic"))
        T.FThematic = Value;
    else if (Key == QStringLiteral("PageWidth"))
        readHeaderNumber(Value, T.FPageWidth);
    else if (Key == QStringLiteral("PageHeight"))
        readHeaderNumber(Value, T.FPageHeight);
    else if (Key == QStringLiteral("MarginTop"))
        readHeaderNumber(Value, T.FMarginTop);
    else if (Key == QStringLiteral("MarginLeft"))
        readHeaderNumber(Value, T.FMarginLeft);
    else if (Key == QStringLiteral("MarginBottom"))
        readHeaderNumber(Value, T.FMarginBottom);
    else if (Key == QStringLiteral("MarginRight"))
        readHeaderNumber(Value, T.FMarginRight);
    else if (Key == QStringLiteral("NumPages"))
        readHeaderNumber(Value, T.FPageCount);
    else if (Key == QStringLiteral("NumPagesNames"))
        T.FPageNames = Value;
    else if (Key == QStringLiteral("ShowCopyrights"))
        T.FShowCopyrights = YesNoToBool(Value, T.FShowCopyrights);
    else if (Key == QStringLiteral("Protection"))
        T.FProtection = YesNoToBool(Value, T.FProtection);
    else if (Key == QStringLiteral("CustomFields"))
        T.FCustomFields = Value;
    else if (Key == QStringLiteral("Background"))
        Background = Value;
    else
        return false;
    return true;
}

// The picture a Background line names, or without one the picture named like the template.
void loadBackground(TTemplate& T, const QString& FileName, const std::optional<QString>& Background)
{
    T.FBackground = QImage();
    QString path;
    if (Background) {
        T.FBackgroundFile = ObjsDir() + QLatin1Char('/') + *Background;
        path = ObjsFileFromValue(*Background);
    } else {
        path = ObjsFileFromValue(RemoveFileExt(FileName) + QStringLiteral(".bmp"));
        if (!path.isEmpty() && FileExistsQuiet(path))
            T.FBackgroundFile = path;
    }
    if (!path.isEmpty() && FileExistsQuiet(path))
        T.FBackground = QImage(path); // a picture that does not load leaves none
}

} // namespace

bool TemplateFileReader::Load(TTemplate& T, const QString& FileName)
{
    T.FLoaded = false;
    T.FLoadMessages.clear();
    LastMessage.clear();
    TTemplLineReader F;
    if (!F.Open(ObjsPath(FileName))) {
        LastMessage = FileAccessMessage(FileName);
        return false;
    }
    std::optional<QString> background;
    QString key, value;
    while (F.Next(key, value)) {
        if (key.isEmpty() && value.isEmpty())
            continue;
        try {
            if (key == QStringLiteral("Object")) {
                if (!T.ReadObject(value, F))
                    T.FLoadMessages << LastMessage;
            } else {
                readHeaderLine(T, key, value, background);
            }
        } catch (const std::exception&) {
            // a line that fails is skipped; reading goes on with the next
        }
    }
    T.FKind = TTemplate::KindOfTemplate(FileName, T.FThematic);
    T.ApplyPageOrientation();
    T.FLoaded = true;
    T.FRulersBuilt = false; // the preview builds the scales of this page when it next shows
    loadBackground(T, FileName, background);
    LastMessage = T.FLoadMessages.join(QLatin1Char('\r'));
    return true;
}

bool TemplateFileReader::ReadInfo(TFileTemplInfo& Info)
{
    TTemplLineReader F;
    if (!F.Open(ObjsPath(Info.FileName)))
        return false;
    QString key, value;
    F.Next(key, value);
    Info.Description = key == QStringLiteral("Description") ? value : QString();
    key.clear();
    value.clear();
    F.Next(key, value);
    Info.Thematic = key == QStringLiteral("Thematic") ? value : QString();
    Info.Kind = TTemplate::KindOfTemplate(Info.FileName, Info.Thematic);
    return true;
}

bool TTemplate::LoadFromFile(const QString& FileName)
{
    return TemplateFileReader::Load(*this, FileName);
}

bool TTemplate::ReadTemplateInfo(TFileTemplInfo& Info)
{
    return TemplateFileReader::ReadInfo(Info);
}
