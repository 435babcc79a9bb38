// The base of every drawable object of a template page: its place and size in whole millimetres, the
// same in device pixels for the output of the moment, a cached picture of the object, its page and
// its identity in the file, and the 21 operations that the engine, the preview and printing, the
// office export, the file reader and writer and the editor call on any object.
//
// The cached picture (FMetafile) is recorded at the unit scale in force (core/templates/TemplateUnits.h) by
// RebuildMetafile, drawn by DrawCached on the template's page canvas, and bypassed by PrintAt and
// RenderToBitmap, which draw the object anew on their device (an object may stretch its own cached
// pictures there).
//
// Decisions:
// - The virtual constructor of the model is the class table of objects/ObjectClasses.h; Clone is the
//   virtual copy.
// - Rectangles in millimetres and pixels are core's TRect with the right and bottom edges at
//   left + width and top + height.
// - A failure inside Render reaches the caller of RebuildMetafile as a std::exception after the
//   canvas is closed; RenderToBitmap keeps what was drawn before it.
#pragma once

#include "core/base/Types.h"

#include <QImage>
#include <QPicture>
#include <QPoint>
#include <QSize>
#include <QString>

#include <memory>
#include <vector>

class QPainter;
class TTemplateSheet;
class TTemplLineReader;
class TTemplLineWriter;

class TTemplCustomObject;
using TTemplObjectPtr = std::unique_ptr<TTemplCustomObject>;
// An owning list of objects in drawing order (later ones lie on top).
using TTemplObjectList = std::vector<TTemplObjectPtr>;

// The parts of an object's frame that HitTestFrame finds and ResizeBy drags.
enum TFramePart : int {
    fpNone = 0,
    fpLeft = 1,
    fpRight = 2,
    fpTop = 3,
    fpBottom = 4,
    fpTopLeft = 5,
    fpTopRight = 6,
    fpBottomLeft = 7,
    fpBottomRight = 8,
};

class TTemplCustomObject {
public:
    // Slot 0, the constructor: on the template's current page, no cached picture.
    explicit TTemplCustomObject(TTemplateSheet* Template);
    virtual ~TTemplCustomObject();
    TTemplCustomObject(const TTemplCustomObject&) = delete;
    TTemplCustomObject& operator=(const TTemplCustomObject&) = delete;

    // ---- the 21 operations (slot order) ----
    // 1: pixel size from the millimetre size, pixel rectangle (0, 0, width, height).
    virtual void UpdateDeviceSize();
    // 2: the cached picture at Rect's top left on the template's page canvas, when the object is on
    // the current page.
    virtual void DrawCached(const TRect& Rect);
    // 3: the class's property lines up to and including its end line; unknown keys are ignored.
    virtual void ReadProperties(TTemplLineReader& F);
    // 4: records the cached picture anew at the scale in force.
    virtual void RebuildMetafile();
    // 5: draws the object on a printer page whose printable area starts at (OffsetX, OffsetY).
    virtual void PrintAt(QPainter& Canvas, int OffsetX, int OffsetY);
    // 6: the object drawn into a new white image of its pixel size.
    virtual QImage RenderToBitmap();
    // 7: the class's property dialog; true when the user confirmed.
    virtual bool EditProperties();
    // 8: true when A and B overlap (touching counts).
    virtual bool IntersectsRect(const TRect& A, const TRect& B) const;
    // 9: the frame part of Rect under Point (pixels).
    virtual int HitTestFrame(const QPoint& Point, const TRect& Rect) const;
    // 10
    virtual void MoveBy(int DX, int DY);
    // 11: drags one frame part (TFramePart; only the low 7 bits count) by (DX, DY) mm.
    virtual void ResizeBy(int Part, int DX, int DY);
    // 12: "Object = " + class key, the class's lines and its end line; false when the class writes none.
    virtual bool WriteProperties(TTemplLineWriter& F, bool Backup);
    // 13: (left, top, left + width, top + height) in mm.
    virtual TRect GetBounds();
    // 14: a copy with every setting on the template's current page; none when the class has no copy.
    virtual TTemplObjectPtr Clone() const;
    // 15: Rect normalised; its top left becomes the position and, unless KeepSize, its size the size.
    virtual void SetBounds(const TRect& Rect, bool KeepSize);
    // 16
    virtual void SetPosition(const QPoint& Point);
    // 17-19: notifications of the engine.
    virtual void PageChanged();
    virtual void BoundsChanged();
    virtual void PageSetupChanged();
    // 20: draws the object into (FPxLeft, FPxTop, FPxLeft + FPxWidth, FPxTop + FPxHeight) of Canvas.
    virtual void Render(QPainter& Canvas);

    // The text of an object that shows an expression (the text object), empty for the others.
    virtual QString ExpressionText() const;

    // The template's current page when AllPagesAware and FAllPages are both set, else FPage.
    int PageOf(bool AllPagesAware) const;
    void SetPage(int Page);
    bool HasMetafile() const { return FMetafile != nullptr; }
    // The cached picture when there is one and the object shows on the template's current page;
    // nullptr otherwise. What DrawCached draws.
    const QPicture* PagePicture() const;
    // The size in pixels the cached picture was recorded for.
    QSize MetafileSize() const { return FMetafileSize; }

    TTemplateSheet* FTemplate;
    int FWidth = 0, FHeight = 0;
    int FLeft = 0, FTop = 0;
    int FRight = 0, FBottom = 0;
    int FPxWidth = 0, FPxHeight = 0;
    int FPxLeft = 0, FPxTop = 0, FPxRight = 0, FPxBottom = 0;
    std::unique_ptr<QPicture> FMetafile;
    QPainter* FCanvas = nullptr; // the picture's painter, only during RebuildMetafile
    QString FCaption;
    QString FClassKey;
    QString FTypeName;
    bool FToScreen = true;
    bool FAllPages = false;
    bool FPaginated = false;
    int FPage = 0;

protected:
    // Copies what every class's Clone copies: caption, class key, type and the geometry.
    void CopyBaseTo(TTemplCustomObject& Copy) const;
    // The common block lines: Page and Left, Top, Width, Height (page variables resolved); true when
    // Key was one of them.
    bool ReadPlacement(const QString& Key, const QString& Value);
    // A length value of a block line: a number, a page variable or the current value.
    int ReadLength(const QString& Value, int Current) const;
    // The first lines of a block: "Object" with the class key, Page, Left, Top and, WithSize, Width
    // and Height.
    void WritePlacement(TTemplLineWriter& F, bool WithSize) const;

    QSize FMetafileSize;
};

// Copies every object of Source that has a copy to the end of Dest.
void CloneObjectList(const TTemplObjectList& Source, TTemplObjectList& Dest);
