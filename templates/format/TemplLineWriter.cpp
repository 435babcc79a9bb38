#include "templates/format/TemplLineWriter.h"

#include "engine/support/Cp1251.h"

#include <QSaveFile>

void TTemplLineWriter::WriteValue(const QString& Key, const QString& Value)
{
    WriteLine(Key + QStringLiteral(" = ") + Value);
}

void TTemplLineWriter::WriteValue(const QString& Key, int Value)
{
    WriteValue(Key, QString::number(Value));
}

void TTemplLineWriter::WriteLine(const QString& Line)
{
    // A value never spans lines: a line break inside one would end it and start a line of its own.
    QString line = Line;
    line.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    Bytes_ += engine::Cp1251Encode(line);
    Bytes_ += "\r\n";
}

bool TTemplLineWriter::SaveTo(const QString& Path) const
{
    QSaveFile file(Path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(Bytes_) != Bytes_.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}
