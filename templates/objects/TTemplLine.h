// A straight line of a template page between its first end (FLeft, FTop) and its second end
// (FRight, FBottom). Class key "TLine", caption "Линия". The line keeps FLeft <= FRight whenever it
// changes its ends itself, exchanging the two ends (X and Y together) when needed; FWidth and FHeight
// follow from the ends.
#pragma once

#include "core/templates/TemplateDrawing.h"
#include "templates/objects/TTemplCustomObject.h"

class TTemplLine : public TTemplCustomObject {
public:
    explicit TTemplLine(TTemplateSheet* Template);

    // The size from the ends; a line rising to the right runs from the lower left to the upper right
    // of its cached picture.
    void UpdateDeviceSize() override;
    void ReadProperties(TTemplLineReader& F) override;
    bool EditProperties() override;
    // Moves the left or right end's X, the upper or lower end's Y (a corner both).
    void ResizeBy(int Part, int DX, int DY) override;
    bool WriteProperties(TTemplLineWriter& F, bool Backup) override;
    // The rectangle spanned by the two ends.
    TRect GetBounds() override;
    TTemplObjectPtr Clone() const override;
    // The first corner of Rect is the first end; a single click (KeepSize) makes a 50 mm diagonal
    // down to the right.
    void SetBounds(const TRect& Rect, bool KeepSize) override;
    // Shifts the line so that the top left of its bounds is Point.
    void SetPosition(const QPoint& Point) override;
    void Render(QPainter& Canvas) override;

    TTemplBorder FBorder;

private:
    void keepLeftFirst();
};
