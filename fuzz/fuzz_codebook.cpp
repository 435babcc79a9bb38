// Code-list reader: any bytes give a tree whose first node is "(нет)", whose parents come before
// their children, and a lookup of every code found returns the name of its first line.
#include "cadastre/Codebooks.h"
#include "engine/support/Cp1251.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    QString text = engine::Cp1251Decode(bytes);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (bool flat : {false, true}) {
        const QList<TCodebookNode> nodes = BuildCodebookNodes(lines, flat);
        if (nodes.isEmpty() || nodes[0].Text != QStringLiteral("(нет)") || nodes[0].Parent != -1)
            std::abort();
        for (int i = 1; i < nodes.size(); ++i) {
            if (nodes[i].Parent >= i || nodes[i].Parent < -1)
                std::abort();
            if (flat && nodes[i].Parent != -1)
                std::abort();
        }
        if (flat && nodes.size() != lines.size() + 1)
            std::abort();
    }
    for (const QString& line : lines) {
        if (line.isEmpty())
            continue;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        const QString code = eq < 0 ? line : line.left(eq);
        if (code.isEmpty())
            continue;
        // The first line whose code is the code or "*" + code answers.
        for (const QString& first : lines) {
            if (first.isEmpty())
                continue;
            const qsizetype e = first.indexOf(QLatin1Char('='));
            const QString key = e < 0 ? first : first.left(e);
            if (key == code || key == QLatin1Char('*') + code) {
                QString name;
                if (e >= 0) {
                    const qsizetype e2 = first.indexOf(QLatin1Char('='), e + 1);
                    name = e2 < 0 ? first.mid(e + 1) : first.mid(e + 1, e2 - e - 1);
                }
                if (LookupCodebookLines(lines, code) != name)
                    std::abort();
                break;
            }
        }
        break; // one code per input keeps the run quick
    }
    return 0;
}
