// A rectangular frame of a template page: the object's rectangle grown by FOffset millimetres on every
// side (shrunk when negative) and drawn as its four edges, not filled. Class key "TRect", caption
// "Прямоугольник".
#pragma once

#include "core/templates/TemplateDrawing.h"
#include "templates/objects/TTemplCustomObject.h"

class TTemplRect : public TTemplCustomObject {
public:
    explicit TTemplRect(TTemplateSheet* Template);

    void ReadProperties(TTemplLineReader& F) override;
    bool EditProperties() override;
    bool WriteProperties(TTemplLineWriter& F, bool Backup) override;
    TTemplObjectPtr Clone() const override;
    void Render(QPainter& Canvas) override;

    // The check after the dialog: a frame may lie at most 100 mm outside the object and may not shrink
    // to half of its smaller side or more; any other offset becomes 0.
    void CheckOffset();

    TTemplBorder FBorder;
    int FOffset = 0;
};
