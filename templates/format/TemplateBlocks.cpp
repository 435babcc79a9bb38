/*
 * Cuts a template's lines into consecutive blocks in one forward walk, noting damage as faults of
 * a block instead of stopping. Run looks at the key of a block's first line and hands its index to
 * the reader for that kind, which returns the index where the walk goes on. That index lies past
 * the starting one, so the walk ends. Only a group left open gives back lines it had already
 * taken.
 */
#include "templates/format/TemplateBlocks.h"

#include "templates/names/TemplateValues.h"

namespace {

const QString ObjectKey = QStringLiteral("Object");
const QString EndObject = QStringLiteral("End Object");
const QString EndGroup = QStringLiteral("End Group");
const QString GroupKey = QStringLiteral("TGroup");

// A line of the file as a message quotes it: its first 80 characters at most.
QString quotedLine(const QString& Line)
{
    // A longer line is quoted in 83 characters: 80 of its own, the ellipsis and two quotes.
    constexpr int Most = 80;
    const QString shown = Line.size() > Most ? Line.left(Most) + QStringLiteral("…") : Line;
    return QLatin1Char('"') + shown + QLatin1Char('"');
}

QString notClosed(int Line, const QString& ClassKey, const QString& EndLine)
{
    return QStringLiteral("строка %1: объект \"%2\" не закрыт строкой \"%3\"")
        .arg(Line)
        .arg(ClassKey, EndLine);
}

// Keeps references only, so it must not outlive the lines and keys given to it.
class Splitter {
public:
    Splitter(const QStringList& Lines, const TTemplFileKeys& Keys) : L(Lines), K(Keys) {}

    QList<TTemplFileBlock> Run()
    {
        QList<TTemplFileBlock> blocks;
        qsizetype i = 0;
        while (i < L.size()) {
            if (blank(i)) {
                ++i;
                continue;
            }
            TTemplFileBlock b;
            b.FirstLine = int(i + 1);
            SplitKeyValue(L[i], b.Key, b.Value);
            if (b.Key == ObjectKey) {
                b.BlockKind = TTemplFileBlock::Object;
                i = b.Value == GroupKey ? group(i, b.Body, b.Faults) : object(i, b.Body, b.Faults);
            } else if (K.IsHeaderKey(b.Key)) {
                ++i;
            } else {
                b.BlockKind = TTemplFileBlock::Unread;
                const qsizetype end = unreadRun(i);
                b.Faults << unreadText(i, end);
                i = end;
            }
            // i is now the index after the block, which equals the number from 1 of its last line:
            // a block at indexes 4 to 8 leaves i at 9 and is reported as 5-9.
            b.LastLine = int(i);
            blocks << b;
        }
        // A cut value can still look whole ("Left = 12" out of "Left = 120"), so the block is
        // marked. An end line is complete once its key is recognised.
        if (!K.LastLineEnded && !L.isEmpty() && !blocks.isEmpty()) {
            const QString last = key(L.size() - 1);
            if (last != EndObject && last != EndGroup)
                blocks.last().Faults
                    << QStringLiteral("строка %1 не дописана: %2").arg(L.size()).arg(quotedLine(L.last()));
        }
        return blocks;
    }

private:
    const QStringList& L;
    const TTemplFileKeys& K;

    QString key(qsizetype I) const
    {
        QString k, v;
        SplitKeyValue(L[I], k, v);
        return k;
    }
    bool blank(qsizetype I) const { return L[I].isEmpty(); }

    // The lines from I that belong to nothing: up to a blank line, an "Object" line or a header line.
    qsizetype unreadRun(qsizetype I) const
    {
        // Starts after I, so a run holds at least its first line and the walk moves on.
        qsizetype j = I + 1;
        while (j < L.size() && !blank(j) && key(j) != ObjectKey && !K.IsHeaderKey(key(j)))
            ++j;
        return j;
    }

    // The block of a built-in or library object whose "Object" line is I: its lines into Body, the
    // end line supplied when it is missing; the index after the block.
    qsizetype object(qsizetype I, QStringList& Body, QStringList& Faults) const
    {
        for (qsizetype j = I + 1; j < L.size(); ++j) {
            const QString k = key(j);
            if (k == EndObject) {
                Body << L[j];
                return j + 1;
            }
            // The line found is not consumed: returning j lets the caller read it as the next
            // object or, within a group, as the group's end.
            if (k == ObjectKey || k == EndGroup) {
                Faults << notClosed(int(I + 1), valueOf(I), EndObject);
                Body << EndObject;
                return j;
            }
            Body << L[j];
        }
        Faults << notClosed(int(I + 1), valueOf(I), EndObject);
        Body << EndObject;
        return L.size();
    }

    QString valueOf(qsizetype I) const
    {
        QString k, v;
        SplitKeyValue(L[I], k, v);
        return v;
    }

    // A group's block: its "Page" line and its members' blocks.
    qsizetype group(qsizetype I, QStringList& Body, QStringList& Faults) const
    {
        // Where the group ends if no "End Group" turns up, with the sizes of Body and Faults at
        // that point, so that later additions can be undone.
        struct Cut {
            qsizetype At = -1;
            qsizetype BodySize = 0, FaultCount = 0;
        } cut;
        bool anyMember = false;
        qsizetype j = I + 1;
        while (j < L.size()) {
            const QString k = key(j);
            if (k == EndGroup) {
                Body << L[j];
                return j + 1;
            }
            if (k == ObjectKey) {
                anyMember = true;
                // object() appends only what follows the "Object" line, so the member's own is put
                // in first.
                QStringList member{L[j]};
                QStringList memberFaults;
                const qsizetype next = object(j, member, memberFaults);
                if (K.IsMemberClass(valueOf(j))) {
                    Body << member;
                    Faults << memberFaults;
                } else {
                    Faults << QStringLiteral("строки %1-%2: объект \"%3\" группы не прочитан")
                                  .arg(j + 1)
                                  .arg(next)
                                  .arg(valueOf(j));
                }
                j = next;
            } else if (blank(j)) {
                // Only the first blank line after a member is noted; blank lines themselves are
                // not put into Body.
                if (anyMember && cut.At < 0)
                    cut = {j, Body.size(), Faults.size()};
                ++j;
            } else if (k == QStringLiteral("Page") && !anyMember) {
                Body << L[j];
                ++j;
            } else {
                const qsizetype end = unreadInGroup(j);
                Faults << unreadText(j, end);
                j = end;
            }
        }
        // The file ended inside the group: it ends where the writer would have ended it.
        if (cut.At >= 0) {
            // What was gathered after the noted blank line is dropped and j goes back to it, so
            // that Run reads those objects again as top-level blocks. Without the cut they would
            // appear twice, in the group and on their own.
            Body = Body.mid(0, cut.BodySize);
            Faults = Faults.mid(0, cut.FaultCount);
            j = cut.At;
        }
        Faults << notClosed(int(I + 1), GroupKey, EndGroup);
        Body << EndGroup;
        return j;
    }

    qsizetype unreadInGroup(qsizetype I) const
    {
        // Unlike in unreadRun, "End Group" stops the run and a header key does not.
        qsizetype j = I + 1;
        while (j < L.size() && !blank(j) && key(j) != ObjectKey && key(j) != EndGroup)
            ++j;
        return j;
    }

    // "строки 3-5 не прочитаны: "<the first of them>"" for the lines [I, End).
    QString unreadText(qsizetype I, qsizetype End) const
    {
        const QString quoted = quotedLine(L[I]);
        // End is exclusive, so it is also the last line's number from 1: [2, 5) is named 3-5.
        if (End - I == 1)
            return QStringLiteral("строка %1 не прочитана: %2").arg(I + 1).arg(quoted);
        return QStringLiteral("строки %1-%2 не прочитаны: %3").arg(I + 1).arg(End).arg(quoted);
    }
};

} // namespace

QList<TTemplFileBlock> SplitTemplateBlocks(const QStringList& Lines, const TTemplFileKeys& Keys)
{
    return Splitter(Lines, Keys).Run();
}
