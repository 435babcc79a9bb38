/*
 * Translates workspace files between bytes, lines, commands and typed values. Reading goes from
 * ReadWorkspaceLines through ParseWorkspaceLine to the value functions, and ParseWorkSetParams
 * takes apart the one value that holds nested lists. Writing uses the text functions and ends in
 * WorkspaceLinesBytes. The functions keep no state, so a caller can use each on its own.
 */
#include "documents/WorkspaceFormat.h"

#include "core/base/Strings.h"
#include "core/settings/StyleText.h"
#include "engine/support/Cp1251.h"

#include <cstring>

QStringList ReadWorkspaceLines(const QByteArray& Bytes)
{
    const QString text = engine::Cp1251Decode(Bytes);
    // "a", CR LF, "b", LF splits into three parts; the empty last one is dropped and the CR
    // removed, which leaves "a" and "b".
    QStringList lines = text.split(QChar('\n'));
    // A final LF ends the last line rather than beginning an empty one.
    if (!lines.isEmpty() && lines.last().isEmpty() && text.endsWith(QChar('\n')))
        lines.removeLast();
    for (QString& line : lines)
        line.remove(QChar('\r'));
    return lines;
}

QByteArray WorkspaceLinesBytes(const QStringList& Lines)
{
    QByteArray bytes;
    qsizetype size = 0;
    for (const QString& line : Lines)
        size += line.size() + 2; // one byte a character in Windows-1251, and the line's end
    bytes.resize(size);
    char* out = bytes.data();
    for (const QString& line : Lines) {
        // Most lines are ASCII, the same bytes in the code page: copied as they are.
        const ushort* units = line.utf16();
        const qsizetype n = line.size();
        qsizetype i = 0;
        while (i < n && units[i] < 0x80)
            ++i;
        if (i == n) {
            for (qsizetype j = 0; j < n; ++j)
                out[j] = char(units[j]);
            out += n;
        } else {
            const QByteArray encoded = engine::Cp1251Encode(line);
            std::memcpy(out, encoded.constData(), std::size_t(encoded.size()));
            out += encoded.size();
        }
        *out++ = '\r';
        *out++ = '\n';
    }
    // The size reserved above is an upper bound; the buffer is cut to what was really written, in
    // case a line encoded to fewer bytes than it has characters.
    bytes.truncate(out - bytes.constData());
    return bytes;
}

bool ParseWorkspaceLine(const QString& Line, TWorkspaceCommand& Command)
{
    // Cleared first, so that after false no parts of an earlier line remain.
    Command = {};
    if (Line.isEmpty() || Line.startsWith(QChar('!')))
        return false;
    QString rest;
    SplitPair(Line, Command.Section, rest, QStringLiteral(" "));
    SplitPair(rest, Command.Key, Command.Value, QStringLiteral("="));
    return true;
}

QString WorkspaceBoolText(bool Value)
{
    return Value ? QStringLiteral("1") : QStringLiteral("0");
}

QString WorkspaceRealText(double Value)
{
    return FloatToStrGeneral(Value);
}

bool WorkspaceBoolValue(const QString& Value)
{
    return Value == QStringLiteral("1");
}

std::optional<int> WorkspaceIntValue(const QString& Value)
{
    int v = 0;
    if (!TryTextToInt(Value, v))
        return std::nullopt;
    return v;
}

std::optional<double> WorkspaceRealValue(const QString& Value)
{
    double v = 0;
    if (!TryTextToFloat(Value, v))
        return std::nullopt;
    return v;
}

QString WorkspaceCaptionText(const QString& Caption)
{
    QString text = Caption;
    // Dropping the line feeds turns a CR LF pair into a single "\n" mark.
    text.remove(QChar('\n'));
    return text.replace(QChar('\r'), QStringLiteral("\\n"));
}

QString WorkspaceCaptionValue(const QString& Value)
{
    return UnescapeLineBreaks(Value);
}

QString WorkspacePathValue(const QString& Value)
{
    if (Value.startsWith(QChar('*')))
        return Value;
    QString path = Value;
    return path.replace(QChar('\\'), QChar('/'));
}

namespace {

QStringList listItems(const QString& List)
{
    // Splitting an empty text would give one empty item, not none.
    return List.isEmpty() ? QStringList() : List.split(QChar(','));
}

QList<TWorkSetEntry> stateEntries(const QString& List)
{
    QList<TWorkSetEntry> entries;
    for (const QString& item : listItems(List)) {
        TWorkSetEntry e;
        // "12-3*4/5" gives Id "12" with the states (3, 4) and (5). "12-" has one state without
        // numbers, while "12" has none and HasStates stays false.
        const qsizetype dash = item.indexOf(QChar('-'));
        e.Id = dash < 0 ? item : item.left(dash);
        e.HasStates = dash >= 0;
        if (e.HasStates)
            for (const QString& state : item.mid(dash + 1).split(QChar('/')))
                e.States.append(state.isEmpty() ? QStringList() : state.split(QChar('*')));
        entries.append(e);
    }
    return entries;
}

} // namespace

TWorkSetLists ParseWorkSetParams(const QString& Params)
{
    const QStringList lists = Params.split(QChar(';'));
    // value() yields an empty text for a list that is absent, so a short Params leaves the later
    // lists empty.
    TWorkSetLists r;
    r.Quarters = listItems(lists.value(0));
    r.Plots = listItems(lists.value(1));
    r.Points = stateEntries(lists.value(2));
    r.Adjoiners = stateEntries(lists.value(3));
    r.Lengths = stateEntries(lists.value(4));
    return r;
}
