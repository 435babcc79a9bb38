// Character, paragraph and border settings of one office object (a cursor, a cell, a frame): each
// setter writes one UNO property of the object the part is bound to. Colours are the program's
// (red in the low byte) and are swapped for the office.
#pragma once

#include "platform/office/OpenOffice.h"

#include <QString>
#include <cstdint>

// One border line; widths and distance in 1/100 mm.
struct TOOBorderLine {
    std::uint32_t Color = 0;
    int InnerLineWidth = 0;
    int OuterLineWidth = 0;
    int LineDistance = 0;
};

// The base of the parts that set properties on an object they are bound to.
class TOOPropertyPart {
public:
    virtual ~TOOPropertyPart() = default;
    void Bind(const platform::office::UnoHandle& Object) { Object_ = Object; }
    virtual void Clear() { Object_.Clear(); }
    bool IsBound() const { return Object_.IsBound(); }

protected:
    platform::office::UnoHandle Object_;
};

class TOOCharProperties : public TOOPropertyPart {
public:
    void SetFontName(const QString& Name); // CharFontName
    void SetColor(std::uint32_t Color);    // CharColor
    void SetHeight(double Size);           // CharHeight, points
    void SetUnderline(unsigned char Kind); // CharUnderline: 0 none, 1 single
    void SetWeight(double Weight);         // CharWeight: the font weight (100 normal, 150 bold)
    void SetPosture(unsigned char Kind);   // CharPosture: 0 none, 2 italic
    void SetStrikeout(unsigned char Kind); // CharStrikeout: 0 none, 1 single
};

class TOOParaProperties : public TOOPropertyPart {
public:
    // ParaAdjust: 0 left, 1 right, 2 block, 3 center, 4 stretch.
    void SetAdjust(unsigned char Adjust);
};

class TOOBorder : public TOOPropertyPart {
public:
    void SetLeftBorder(const TOOBorderLine& Line);
    void SetRightBorder(const TOOBorderLine& Line);
    void SetTopBorder(const TOOBorderLine& Line);
    void SetBottomBorder(const TOOBorderLine& Line);
    void GetLeftBorder(TOOBorderLine& Line) const;

private:
    void setBorder(const char* Name, const TOOBorderLine& Line);
};
