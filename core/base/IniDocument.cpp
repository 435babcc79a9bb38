#include "core/base/IniDocument.h"

#include "engine/support/Cp1251.h"

namespace {

enum class LineKind { Blank, Comment, Section, Key, Other };

struct ParsedLine {
    LineKind kind = LineKind::Other;
    QString name;  // section name or key
    QString value; // value of a key line, trimmed, quotes kept
};

ParsedLine parseLine(const QString& line)
{
    ParsedLine p;
    const QString t = line.trimmed();
    if (t.isEmpty()) {
        p.kind = LineKind::Blank;
    } else if (t.front() == ';') {
        p.kind = LineKind::Comment;
    } else if (t.front() == '[') {
        p.kind = LineKind::Section;
        const qsizetype close = t.lastIndexOf(']');
        p.name = (close > 0 ? t.mid(1, close - 1) : t.mid(1)).trimmed();
    } else if (const qsizetype eq = t.indexOf('='); eq >= 0) {
        p.kind = LineKind::Key;
        p.name = t.left(eq).trimmed();
        p.value = t.mid(eq + 1).trimmed();
    }
    return p;
}

bool sameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// A value in matching single or double quotes is read without them.
QString unquote(const QString& value)
{
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        return value.mid(1, value.size() - 2);
    return value;
}

QString oneLine(QString text)
{
    text.replace(QChar('\r'), QChar(' '));
    text.replace(QChar('\n'), QChar(' '));
    return text;
}

// Index of the header of the first section named Section, or -1.
qsizetype findSection(const QStringList& lines, const QString& Section, qsizetype from = 0)
{
    for (qsizetype i = from; i < lines.size(); ++i) {
        const ParsedLine p = parseLine(lines.at(i));
        if (p.kind == LineKind::Section && sameName(p.name, Section))
            return i;
    }
    return -1;
}

// Index of the line after the last line of the section whose header is at header.
qsizetype sectionEnd(const QStringList& lines, qsizetype header)
{
    qsizetype i = header + 1;
    while (i < lines.size() && parseLine(lines.at(i)).kind != LineKind::Section)
        ++i;
    return i;
}

} // namespace

IniDocument IniDocument::fromBytes(const QByteArray& Bytes)
{
    IniDocument doc;
    const QString text = engine::Cp1251Decode(Bytes);
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c != '\n' && c != '\r')
            continue;
        doc.lines_.append(text.mid(start, i - start));
        if (c == '\r' && i + 1 < text.size() && text.at(i + 1) == '\n')
            ++i;
        start = i + 1;
    }
    if (start < text.size())
        doc.lines_.append(text.mid(start));
    return doc;
}

QByteArray IniDocument::toBytes() const
{
    QByteArray bytes;
    for (const QString& line : lines_) {
        bytes += engine::Cp1251Encode(line);
        bytes += "\r\n";
    }
    return bytes;
}

bool IniDocument::findValue(const QString& Section, const QString& Key, QString& Value) const
{
    const qsizetype header = findSection(lines_, Section);
    if (header < 0)
        return false;
    const qsizetype end = sectionEnd(lines_, header);
    for (qsizetype i = header + 1; i < end; ++i) {
        const ParsedLine p = parseLine(lines_.at(i));
        if (p.kind == LineKind::Key && sameName(p.name, Key)) {
            Value = unquote(p.value);
            return true;
        }
    }
    return false;
}

QString IniDocument::value(const QString& Section, const QString& Key, const QString& Default) const
{
    QString v;
    return findValue(Section, Key, v) ? v : Default;
}

void IniDocument::setValue(const QString& Section, const QString& Key, const QString& Value)
{
    const QString section = oneLine(Section);
    const QString key = oneLine(Key);
    const QString value = oneLine(Value);
    const qsizetype header = findSection(lines_, section);
    if (header < 0) {
        if (!lines_.isEmpty() && parseLine(lines_.back()).kind != LineKind::Blank)
            lines_.append(QString());
        lines_.append(QLatin1Char('[') + section + QLatin1Char(']'));
        lines_.append(key + QLatin1Char('=') + value);
        return;
    }
    const qsizetype end = sectionEnd(lines_, header);
    qsizetype insertAt = header + 1;
    for (qsizetype i = header + 1; i < end; ++i) {
        const ParsedLine p = parseLine(lines_.at(i));
        if (p.kind != LineKind::Key)
            continue;
        if (sameName(p.name, key)) {
            lines_[i] = p.name + QLatin1Char('=') + value;
            return;
        }
        insertAt = i + 1;
    }
    lines_.insert(insertAt, key + QLatin1Char('=') + value);
}

bool IniDocument::eraseSection(const QString& Section)
{
    bool erased = false;
    for (qsizetype header = findSection(lines_, Section); header >= 0;
         header = findSection(lines_, Section, header)) {
        const qsizetype end = sectionEnd(lines_, header);
        lines_.remove(header, end - header);
        erased = true;
    }
    return erased;
}

QStringList IniDocument::sectionNames() const
{
    QStringList names;
    for (const QString& line : lines_) {
        const ParsedLine p = parseLine(line);
        if (p.kind == LineKind::Section)
            names.append(p.name);
    }
    return names;
}

QStringList IniDocument::keys(const QString& Section) const
{
    QStringList result;
    const qsizetype header = findSection(lines_, Section);
    if (header < 0)
        return result;
    const qsizetype end = sectionEnd(lines_, header);
    for (qsizetype i = header + 1; i < end; ++i) {
        const ParsedLine p = parseLine(lines_.at(i));
        if (p.kind == LineKind::Key)
            result.append(p.name);
    }
    return result;
}
