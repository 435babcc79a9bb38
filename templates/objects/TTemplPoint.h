// A point of a template page: an ellipse filled with the point's colour inside the object's rectangle,
// outlined with its border. Class key "TPoint", caption "Точка".
//
// Decisions:
// - A "Width" line sets the height too (a point is round unless a "Height" line follows).
#pragma once

#include "core/templates/TemplateDrawing.h"
#include "templates/objects/TTemplCustomObject.h"

class TTemplPoint : public TTemplCustomObject {
public:
    explicit TTemplPoint(TTemplateSheet* Template);

    void ReadProperties(TTemplLineReader& F) override;
    bool EditProperties() override;
    bool WriteProperties(TTemplLineWriter& F, bool Backup) override;
    TTemplObjectPtr Clone() const override;
    void Render(QPainter& Canvas) override;

    TTemplBorder FBorder;
    qint32 FPointColor;
};
