/*
 * Decodes and cuts the whole input up front; reading afterwards only moves an index through the
 * list of lines.
 */
#include "templates/format/TemplLineReader.h"

#include "engine/support/Cp1251.h"
#include "templates/names/TemplateValues.h"

#include <QFile>

TTemplLineReader::TTemplLineReader(const QByteArray& Bytes)
{
    split(Bytes);
}

bool TTemplLineReader::Open(const QString& Path)
{
    Lines_.clear();
    Next_ = 0;
    QFile file(Path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    split(file.readAll());
    return true;
}

void TTemplLineReader::split(const QByteArray& Bytes)
{
    const QString text = engine::Cp1251Decode(Bytes);
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c != u'\r' && c != u'\n')
            continue;
        Lines_.append(text.mid(start, i - start));
        // CR LF is one break: without this skip every such line would be followed by an empty one,
        // which the block splitter takes as a blank line.
        if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    // "a" + CR LF gives one line, not a second empty one; empty input gives no lines and counts as
    // ended.
    LastLineEnded_ = start >= text.size();
    if (!LastLineEnded_)
        Lines_.append(text.mid(start));
}

QString TTemplLineReader::ReadLine()
{
    return AtEnd() ? QString() : Lines_[Next_++];
}

bool TTemplLineReader::Next(QString& Key, QString& Value)
{
    if (AtEnd())
        return false;
    SplitKeyValue(ReadLine(), Key, Value);
    return true;
}
