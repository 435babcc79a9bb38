/*
 * Turns a template file into the state of a TTemplate. The lines are first split into blocks;
 * header blocks go through a table of keys that set the fields, and object blocks are read by the
 * template itself. Faults are collected as messages and do not end the load, which fails only when
 * the file cannot be opened or no block in it is recognised. Kind, orientation and background are
 * settled last, since they depend on header values. A second, lighter path reads just the first
 * two lines for the template list.
 */
#include "templates/model/TemplateFileReader.h"

#include "core/base/Files.h"
#include "core/base/Messages.h"
#include "templates/format/ObjsFiles.h"
#include "templates/format/TemplLineReader.h"
#include "templates/format/TemplateBlocks.h"
#include "templates/model/TTemplate.h"
#include "templates/names/TemplateValues.h"
#include "templates/objects/ObjectClasses.h"

#include <QFileInfo>

#include <algorithm>
#include <exception>
#include <optional>

namespace {

// A header number: kept when it does not parse (a page variable does not either).
void readHeaderNumber(const QString& Value, int& Field)
{
    // The field is its own fallback. The marker must be tested before the clamp, which could
    // otherwise turn it into a length.
    const int v = ReadIntValue(Value, Field);
    if (v != VariableMarker)
        Field = ClampTemplateLength(v);
}

using Background = std::optional<QString>;

// The header lines: each key and what its value sets.
struct HeaderLine {
    QLatin1String Key;
    void (*Apply)(TTemplate& T, const QString& Value, Background& Picture);
};

// The same table recognises a key and applies it, so an entry added here is known to the block
// splitter as well. The lambdas must capture nothing, as they are stored as plain function
// pointers.
const HeaderLine HeaderLines[] = {
    {QLatin1String("Description"), [](TTemplate& T, const QString& V, Background&) { T.FDescription = V; }},
    {QLatin1String("Thematic"), [](TTemplate& T, const QString& V, Background&) { T.FThematic = V; }},
    {QLatin1String("PageWidth"),
     [](TTemplate& T, const QString& V, Background&) { readHeaderNumber(V, T.FPageWidth); }},
    {QLatin1String("PageHeight"),
     [](TTemplate& T, const QString& V, Background&) { readHeaderNumber(V, T.FPageHeight); }},
    {QLatin1String("MarginTop"),
     [](TTemplate& T, const QString& V, Background&) { readHeaderNumber(V, T.FMarginTop); }},
    {QLatin1String("MarginLeft"),
     [](TTemplate& T, const QString& V, Background&) { readHeaderNumber(V, T.FMarginLeft); }},
    {QLatin1String("MarginBottom"),
     [](TTemplate& T, const QString& V, Background&) { readHeaderNumber(V, T.FMarginBottom); }},
    {QLatin1String("MarginRight"),
     [](TTemplate& T, const QString& V, Background&) { readHeaderNumber(V, T.FMarginRight); }},
    {QLatin1String("NumPages"),
     [](TTemplate& T, const QString& V, Background&) { readHeaderNumber(V, T.FPageCount); }},
    {QLatin1String("NumPagesNames"), [](TTemplate& T, const QString& V, Background&) { T.FPageNames = V; }},
    {QLatin1String("ShowCopyrights"),
     [](TTemplate& T, const QString& V, Background&) {
         T.FShowCopyrights = YesNoToBool(V, T.FShowCopyrights);
     }},
    {QLatin1String("Protection"),
     [](TTemplate& T, const QString& V, Background&) { T.FProtection = YesNoToBool(V, T.FProtection); }},
    {QLatin1String("CustomFields"), [](TTemplate& T, const QString& V, Background&) { T.FCustomFields = V; }},
    {QLatin1String("Background"), [](TTemplate&, const QString& V, Background& Picture) { Picture = V; }},
};

const HeaderLine* findHeaderLine(const QString& Key)
{
    for (const HeaderLine& h : HeaderLines)
        if (Key == h.Key)
            return &h;
    return nullptr;
}

// The picture a Background line names, or without one the picture named like the template.
void loadBackground(TTemplate& T, const QString& FileName, const Background& Picture)
{
    // Dropped first, so that no earlier picture remains when none is found below.
    T.FBackground = QImage();
    QString path;
    // An unset optional means that there was no Background line. A line with an empty value still
    // takes this branch and so keeps the ".bmp" picture from being looked for.
    if (Picture) {
        // Stored even when the picture cannot be found, so that the next save writes the name
        // back.
        T.FBackgroundFile = ObjsDir() + QLatin1Char('/') + *Picture;
        path = ObjsFileFromValue(*Picture);
    } else {
        // For "page.pet" this looks for "page.bmp".
        path = ObjsFileFromValue(RemoveFileExt(FileName) + QStringLiteral(".bmp"));
        if (!path.isEmpty() && FileExistsQuiet(path))
            T.FBackgroundFile = path;
    }
    if (!path.isEmpty() && FileExistsQuiet(path))
        T.FBackground = QImage(path); // a picture that does not load leaves none
}

// One object's block read by its class; what cannot be made is named in the load messages.
void readObject(TTemplate& T, const TTemplFileBlock& Block)
{
    TTemplLineReader body(Block.Body);
    try {
        // The message is copied at once, because LastMessage is shared and the next object may
        // replace it.
        if (!T.ReadObject(Block.Value, body))
            T.FLoadMessages << LastMessage;
    } catch (const std::exception& e) {
        // Key and error text are filled in by one call, so that a "%3" inside the key is not taken
        // for a placeholder. The exception ends here and the next object is still read.
        T.FLoadMessages << QStringLiteral("строка %1: объект \"%2\" не прочитан: %3")
                               .arg(Block.FirstLine)
                               .arg(Block.Value, QString::fromUtf8(e.what()));
    }
}

} // namespace

QString DamagedTemplateMessage(const QString& FileName)
{
    return QStringLiteral("Файл шаблона \"%1\" поврежден.").arg(FileName);
}

bool TemplateFileReader::Load(TTemplate& T, const QString& FileName)
{
    // Stays false on both early returns, and becomes true only when the objects have been read.
    T.FLoaded = false;
    T.FLoadMessages.clear();
    LastMessage.clear();
    TTemplLineReader F;
    if (!F.Open(ObjsPath(FileName))) {
        LastMessage = FileAccessMessage(FileName);
        return false;
    }
    const TTemplFileKeys keys{[](const QString& Key) { return findHeaderLine(Key) != nullptr; },
                              [](const QString& Key) { return IsBuiltInClassKey(Key); }, F.LastLineEnded()};
    const QList<TTemplFileBlock> blocks = SplitTemplateBlocks(F.Lines(), keys);
    // Refused before any header value of T is changed. An empty list of blocks also counts as
    // having none that is recognised.
    if (std::none_of(blocks.begin(), blocks.end(),
                     [](const TTemplFileBlock& b) { return b.BlockKind != TTemplFileBlock::Unread; })) {
        LastMessage = DamagedTemplateMessage(FileName);
        return false;
    }
    Background background;
    bool damaged = false;
    for (const TTemplFileBlock& b : blocks) {
        // The lookup is used without a null test, which relies on header blocks carrying only keys
        // that the first test in keys accepts. Blocks are applied in file order, so of two
        // Description lines the later one wins.
        if (b.BlockKind == TTemplFileBlock::Header)
            findHeaderLine(b.Key)->Apply(T, b.Value, background);
        else if (b.BlockKind == TTemplFileBlock::Object)
            readObject(T, b);
        T.FLoadMessages << b.Faults;
        // Only faults of the block structure count as damage; an object that merely fails to load
        // leaves its message without the heading.
        damaged = damaged || !b.Faults.isEmpty();
    }
    if (damaged)
        T.FLoadMessages.prepend(
            QStringLiteral("Файл шаблона \"%1\" поврежден, прочитан не полностью:").arg(FileName));
    // Any message marks the template, so this waits until all blocks are through.
    T.MarkReadInPart(FileName, !T.FLoadMessages.isEmpty());
    T.FKind = TTemplate::KindOfTemplate(FileName, T.FThematic);
    T.ApplyPageOrientation();
    T.FLoaded = true;
    T.FRulersBuilt = false; // the preview builds the scales of this page when it next shows
    loadBackground(T, FileName, background);
    // Reading the objects may have left something in LastMessage, so it is set anew: empty after a
    // complete read, otherwise all messages joined. The result is true in both cases.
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
    // Cleared so that nothing of the first line can pass for the second in a file of one line.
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
