// The ten built-in blocks of the text object: a text that begins with "[ИНФО " + item name + "]" for
// one of the information items below is laid out as a ruled table or as columns of boundary
// descriptions, in the layout of the printed state act and explication forms. The lines come from
// the information item (lines parted by carriage returns, fields by tabs); what follows the token in
// the text holds the block's options ("ВЫСОТА = 9", "С=3, ПО=4").
//   70, 71, 72 boundary descriptions    74, 75 co-owner lists    76 restriction list
//   81 land-use explication    84 land-use list    83 real-estate list    82 restriction explication
// Sizes are millimetres turned into pixels of the template scale (MmToPxX across, MmToPxY down).
//
// Decisions:
// - Co-owner and restriction lists (74, 75, 76): the first cell holds the line's number and ".", the
//   cells after it the line's fields in order.
// - A land-use explication (81) of a single line draws that line as its total row.
// - Running numbers count the lines that show one (a line marked "-1" shows none and takes none).
#pragma once

#include <QColor>
#include <QRect>
#include <QString>

#include <span>

class QPainter;

struct TTextBlock {
    int Code;         // the information item (templates/names/InfoItems.h)
    const char* Kind; // what the block draws, for messages and tests
};

// The ten blocks in the order they are tested: 70, 71, 72, 74, 75, 76, 81, 84, 83, 82.
std::span<const TTextBlock> TextBlocks();
// "[ИНФО " + the item's name + "]".
QString TextBlockPrefix(const TTextBlock& Block);
// The first block of the table whose prefix Text begins with; none for any other text.
const TTextBlock* FindTextBlock(const QString& Text);

// The option Name written in Text after Prefix: blanks and colons removed, the rest split at commas
// into NAME=VALUE items, names compared without regard to case, the last matching item winning; a
// value that is not a positive whole number gives Default.
int ReadBlockOption(const QString& Text, const QString& Prefix, const QString& Name, int Default);

// Where a block draws: the canvas with the object's font set and the brush clear, the object's pixel
// rectangle, its width in millimetres, the object's text (for the options) and the font's colour.
struct TBlockArea {
    QPainter& Canvas;
    QRect R;
    int WidthMm = 0;
    QString Text;
    QColor FontColor = Qt::black;
};

// Draws Block's layout of Lines.
void DrawTextBlock(const TTextBlock& Block, TBlockArea& Area, const QString& Lines);

void DrawBoundaryDescription(TBlockArea& Area, const QString& Lines, int Variant);
void DrawCoOwnerList(TBlockArea& Area, const QString& Lines, int Variant);
void DrawRestrictionList(TBlockArea& Area, const QString& Lines);
void DrawLandUseExplication(TBlockArea& Area, const QString& Lines);
void DrawLandUseList(TBlockArea& Area, const QString& Lines);
void DrawRealEstateList(TBlockArea& Area, const QString& Lines);
void DrawRestrictionExplication(TBlockArea& Area, const QString& Lines);
