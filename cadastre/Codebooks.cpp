/*
 * Turns a list of "code=name" lines into a tree widget and finds the name that belongs to a code.
 * Lines pass through three steps: ReadCodebookLines decodes the file, BuildCodebookNodes works out
 * texts and parent indexes without touching a widget, and LoadCodebookTree creates the items from
 * those nodes. The lookup reads the same lines but compares codes exactly and pays no attention to
 * levels.
 */
#include "cadastre/Codebooks.h"

#include "engine/support/Cp1251.h"

#include <QFile>
#include <QTreeWidget>
#include <QTreeWidgetItem>

namespace {

// Code lists are small; a file beyond this is not a code list.
constexpr qint64 MaxCodebookBytes = 64 << 20;

QString CodeOf(const QString& Line)
{
    const qsizetype eq = Line.indexOf(QLatin1Char('='));
    return eq < 0 ? Line : Line.left(eq);
}

// The text between the first and the second "=" (or the end); "" without "=".
QString NameOf(const QString& Line)
{
    const qsizetype eq = Line.indexOf(QLatin1Char('='));
    if (eq < 0)
        return QString();
    const qsizetype eq2 = Line.indexOf(QLatin1Char('='), eq + 1);
    return eq2 < 0 ? Line.mid(eq + 1) : Line.mid(eq + 1, eq2 - eq - 1);
}

} // namespace

int CodebookLevel(const QString& Line)
{
    // Points in the name do not count: "*01" gives -1, "01" gives 0, and "01.02=a.b" gives 1.
    const QString code = CodeOf(Line);
    return static_cast<int>(code.count(QLatin1Char('.')) - code.count(QLatin1Char('*')));
}

QList<TCodebookNode> BuildCodebookNodes(const QStringList& Lines, bool Flat)
{
    QList<TCodebookNode> nodes;
    nodes.append({QStringLiteral("(нет)"), -1});
    // Indexes in nodes of the latest line of level -1, 0 and 1; -1 until one has been met, which
    // makes a line without a group above it a root.
    int top = -1, second = -1, third = -1;
    for (const QString& line : Lines) {
        const int level = Flat ? 0 : CodebookLevel(line);
        // A skipped line leaves the three parent indexes as they were, so the lines after it are
        // still placed correctly.
        if (level < -1 || level > 2)
            continue;
        const QString text = line.startsWith(QLatin1Char('*')) ? line.mid(1) : line;
        int parent = -1;
        if (!Flat) {
            switch (level) {
            case -1:
                parent = -1;
                break;
            case 0:
                parent = top;
                break;
            case 1:
                parent = second >= 0 ? second : top;
                break;
            default:
                parent = third >= 0 ? third : (second >= 0 ? second : top);
                break;
            }
        }
        // A parent index always points to an earlier node; LoadCodebookTree relies on this order.
        const int index = static_cast<int>(nodes.size());
        nodes.append({text, parent});
        if (Flat)
            continue;
        // A new group keeps Second and Third: a deeper line right after it still goes under them.
        if (level == -1)
            top = index;
        else if (level == 0)
            second = index;
        else if (level == 1)
            third = index;
    }
    return nodes;
}

QStringList ReadCodebookLines(const QString& FileName)
{
    QFile f(FileName);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = f.read(MaxCodebookBytes);
    QString text = engine::Cp1251Decode(bytes);
    // The pair goes first: replacing single "\r" characters before it would turn each "\r\n" into
    // two line ends and add empty lines.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines = text.split(QLatin1Char('\n'));
    // A line end at the end of the file yields one empty last piece, which is no line. Empty lines
    // elsewhere are kept.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

void LoadCodebookTree(const QString& FileName, QTreeWidget* Tree, bool Flat)
{
    if (!Tree)
        return;
    const QStringList lines = QFile::exists(FileName) ? ReadCodebookLines(FileName) : QStringList();
    const QList<TCodebookNode> nodes = BuildCodebookNodes(lines, Flat);
    QList<QTreeWidgetItem*> items;
    items.reserve(nodes.size());
    for (const TCodebookNode& n : nodes) {
        // The parent's item already exists here, because parents precede their children in nodes.
        QTreeWidgetItem* item =
            n.Parent < 0 ? new QTreeWidgetItem(Tree) : new QTreeWidgetItem(items.at(n.Parent));
        item->setText(0, n.Text);
        items.append(item);
    }
}

QString LookupCodebookLines(const QStringList& Lines, const QString& Code)
{
    if (Code.isEmpty())
        return QString();
    const QString starred = QLatin1Char('*') + Code;
    for (const QString& line : Lines) {
        if (line.isEmpty())
            continue;
        const QString key = CodeOf(line);
        if (key == Code || key == starred)
            return NameOf(line);
    }
    return QString();
}

void LookupCodebook(const QString& FileName, const QString& Code, QString& Name)
{
    // Cleared before the check, so that an empty Code does not leave the caller's old name
    // standing.
    Name.clear();
    if (Code.isEmpty())
        return;
    Name = LookupCodebookLines(ReadCodebookLines(FileName), Code);
}
