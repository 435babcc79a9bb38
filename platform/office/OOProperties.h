// Character, paragraph and border settings of one office object (a cursor, a cell, a frame): each
// setter writes one UNO property of the object the part is bound to, at once or, between
// BeginUpdate and EndUpdate, all together at EndUpdate. Colours are the program's
// (red in the low byte) and are swapped for the office.
#pragma once

#include "platform/office/OpenOffice.h"

#include <QString>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace com::sun::star::uno {
class Any;
}
namespace rtl {
class OUString;
}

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
    void Bind(const platform::office::UnoHandle& Object);
    virtual void Clear();
    bool IsBound() const { return Object_.IsBound(); }
    // The setters called from here to EndUpdate are kept and written at EndUpdate in one call of the
    // office (every call is a round trip to it); the same setter twice keeps its last value.
    // EndUpdate throws what the office throws; the kept values are dropped either way, as they are
    // by Clear and by a Bind to another object.
    void BeginUpdate();
    void EndUpdate();

protected:
    void put(const char* Name, const com::sun::star::uno::Any& Value);

    platform::office::UnoHandle Object_;

private:
    friend class TOOBaseCursor; // its character and paragraph parts share one update
    friend class TOOTextFrame;  // so do the settings of its appended text, written with the text
    struct Pending;
    std::shared_ptr<Pending> Pending_;
    // Ends the update without writing it: the values kept since BeginUpdate, in the order given.
    std::vector<std::pair<rtl::OUString, com::sun::star::uno::Any>> takeUpdate();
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
