// The IN4 exchange file read line by line into events: comments, block starts ("BL," quarter, "SR,"
// plot, "CL," land use, "NB," adjoining owner), items (key = value) and point lines. Text is
// Windows-1251; lines end with CR LF, LF or CR.
//
//   TIn4Reader reader(bytes);
//   for (TIn4Line line; reader.Next(line);)
//       if (line.Kind == TIn4LineKind::Point) In4PointOfLine(line.Text, point, reason);
//
// Decisions:
// - an item's key is the text before the first "=" less one trailing comma; its value the text
//   between the first and the second "=", less one leading quote, then one trailing comma, then one
//   trailing quote, with every \" made a quote (In4KeyValue). A line without a key is skipped.
// - a line holding both "SR," and "SC=" starts a plot and then counts as its second comma-separated
//   part (trimmed): two events, the block start and the item.
// - keys are compared as written ("BL", not "bl"); "N" is a point line, whatever follows it.
// - a point's map x is the file's Y and its map y the file's X (the file's X is the northing).
// - the reader holds one line at a time (read from a device, a block of the file and that line):
//   memory follows the longest line, never a count the file declares (it declares none). A line of
//   more than In4MaxLineBytes bytes is no IN4 line: reading stops there, before more of it is held,
//   and Stop() says so. NUL bytes and binary junk in lines are read as text.
// - with Trim off (the index map reads so) lines are taken as they stand.
// - with Texts off (the imports read so) a line's Text stays empty: its bytes are all it gives, and
//   a point line is read from them (In4PointOfLine of the bytes), the same point as from its text.
//   Keys and values are decoded all the same.
#pragma once

#include "engine/geometry/Point.h"

#include <QByteArray>
#include <QString>

class QIODevice;
#include <string_view>

// The blocks of an IN4 file, numbered as the import counts them.
enum class TIn4Block : int { None = 0, Quarter = 1, Plot = 2, LandUse = 3, Adjoiner = 4 };

enum class TIn4LineKind { Comment, BlockStart, Item, Point };

// The longest line an IN4 file holds (its longest values are a few hundred characters).
inline constexpr qsizetype In4MaxLineBytes = 64 * 1024;

// Why reading ended: the end of the text, a line longer than In4MaxLineBytes (a damaged file), or
// the device failing.
enum class TIn4Stop { End, LongLine, ReadError };

struct TIn4Line {
    TIn4LineKind Kind = TIn4LineKind::Comment;
    TIn4Block Block = TIn4Block::None; // the block a block start opens
    QString Key;                       // items, block starts and point lines
    QString Value;                     // items
    QString Text;                      // the line as read (trimmed when Trim is on)
    int Number = 0;                    // the line's number in the file, from 1
    // The code-page bytes of Text, in the reader's copy of the file: valid until the next line is
    // read.
    std::string_view Bytes;
};

// Key and value of one item as the format has them (see Decisions).
void In4KeyValue(const QString& Text, QString& Key, QString& Value);

// The block a block key opens ("BL", "SR", "CL", "NB"); None for any other key.
TIn4Block In4BlockOfKey(const QString& Key);

// The map point of a point line: its comma-separated parts read as items (parts without key or
// value skipped), X and Y "0" unless given. False, with Reason naming the item and its value, when
// X or Y is not a finite number.
bool In4PointOfLine(const QString& Text, engine::Point& Point, QString& Reason);
// The same for the code-page bytes of a line: the point and the reason its text gives.
bool In4PointOfLine(std::string_view Bytes, engine::Point& Point, QString& Reason);

class TIn4Reader {
public:
    explicit TIn4Reader(QByteArray Bytes, bool Trim = true, bool Texts = true);
    // The lines of an open device, read a block at a time.
    explicit TIn4Reader(QIODevice& Device, bool Trim = true, bool Texts = true);

    // The next event; false at the end of the text or where reading stopped (Stop). Empty lines
    // and lines without a key give none.
    bool Next(TIn4Line& Line);
    // Why Next gave false; LongLine and ReadError name the line in StopLine (from 1).
    TIn4Stop Stop() const { return Stop_; }
    int StopLine() const { return Number_ + 1; }
    // What the program says of a reading of the file Path that stopped (Stop): the long line as a
    // damaged file, a failing device as a file it cannot get at; "" at the end of the text.
    QString StopText(const QString& Path) const;

private:
    // The bytes of the next line without its line end; false at the end of the text or where
    // reading stops.
    bool nextLine(const char*& Begin, qsizetype& Size);
    // The rest of the buffer and the device's next block in the buffer; false when the device has
    // no more (or fails: Stop_).
    bool readMore();
    // Line made an item, block start or point line of Text; false, Line untouched, for a text
    // without a key.
    bool classify(std::string_view Text, TIn4Line& Line) const;
    // Line's Text and Bytes made those of Text.
    void setText(std::string_view Text, TIn4Line& Line) const;

    QIODevice* Device_ = nullptr;
    QByteArray Bytes_; // the text, or the part of the device's read and not yet taken
    qsizetype Pos_ = 0;
    TIn4Stop Stop_ = TIn4Stop::End;
    int Number_ = 0;
    bool Trim_ = true;
    bool Texts_ = true;
    bool HasPending_ = false; // the item part of a one-line plot start
    std::string_view Pending_;
};
