// A filled region of a template page: a rectangle with a solid background, a hatch and a border, drawn
// from its own picture (core's CreateRegionMetafile). Class key "TRegion", caption "Область".
//
// Decisions:
// - The screen pass makes the region's picture anew; the print and bitmap passes stretch the picture
//   of the last screen pass, and make one first when there has been none, so that a region never
//   prints blank.
// - The object's picture of the screen pass is the region's picture itself (shared, not recorded
//   again): the region's picture drawn at (0, 0) at its own size into an empty picture would
//   record the same drawing once more.
#pragma once

#include "core/templates/TemplateDrawing.h"
#include "templates/objects/TTemplCustomObject.h"

#include <QPicture>
#include <QSize>

class TTemplRegion : public TTemplCustomObject {
public:
    explicit TTemplRegion(TTemplateSheet* Template);

    void ReadProperties(TTemplLineReader& F) override;
    bool EditProperties() override;
    bool WriteProperties(TTemplLineWriter& F, bool Backup) override;
    TTemplObjectPtr Clone() const override;
    void Render(QPainter& Canvas) override;
    // The screen pass: the region's own picture, made anew, is the object's picture.
    void RebuildMetafile() override;

    TTemplBorder FBorder;
    TTemplBrush FBrush;
    QPicture FRegionPicture;  // not copied by Clone
    QSize FRegionPictureSize; // the pixel size it was made for; empty when there is none

private:
    void makeRegionPicture();
};
