// The blocks of a template file (".pet"), found before any object reads its own lines: header lines,
// object blocks from "Object = <class key>" to their end line, and the lines that belong to neither. A
// damaged file shows itself here: an end line that a changed byte made unknown, a file cut short
// inside a block, a header or "Object" line that no longer reads as one.
//
// Decisions:
// - An object block ends at "End Object". A line "Object" or "End Group" before it means that its end
//   line was lost: the block ends before that line, which starts the next block (or ends the group).
// - A group's block holds a "Page" line and its members' blocks and ends at "End Group". When the file
//   ends first, the group ends at its first blank line after a member (the writer puts a blank line
//   before every top-level object and none inside a group), so that the objects after it are read as
//   objects of the page, not as members.
// - Every block hands its reader whole lines: an end line that is missing is supplied, the lines that
//   belong to no member of a group are left out. What was missing or left out is a fault of the block.
// - Lines that belong to nothing (an "Object" line made unknown leaves its whole block so) are kept
//   as runs of consecutive lines, with their line numbers (from 1) for the message.
// - The writer ends every line with a line break: a last line without one, unless it is an end line,
//   was cut short and is a fault of its block. A file cut at a line's end reads as the shorter
//   template it then is, a block left open by the cut excepted.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

struct TTemplFileBlock {
    enum Kind { Header, Object, Unread };
    Kind BlockKind = Header;
    int FirstLine = 0; // from 1
    int LastLine = 0;
    QString Key, Value; // of the first line (the class key for an object)
    QStringList Body;   // an object's lines after its "Object" line, its end line included
    QStringList Faults; // what was missing or left out of an object's block
};

// What the splitter asks of the reader: the keys of the header lines, the class keys a group member
// may have; whether the file's last line ended with a line break.
struct TTemplFileKeys {
    std::function<bool(const QString&)> IsHeaderKey, IsMemberClass;
    bool LastLineEnded = true;
};

QList<TTemplFileBlock> SplitTemplateBlocks(const QStringList& Lines, const TTemplFileKeys& Keys);
