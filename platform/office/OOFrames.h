// Text frames and picture frames of a Writer document. Each collection owns one item object that
// its lookups rebind and return: an item stays valid only until the next lookup on the same
// collection.
#pragma once

#include "platform/office/OOCursors.h"
#include "platform/office/OOProperties.h"

#include <QString>

#include <memory>
#include <optional>

// The document's style that new report frames of a kind take their shared settings from (unbound:
// each frame takes them one by one), and the page it anchors them at, once it holds one.
struct TOOFrameStyle {
    platform::office::UnoHandle Style;
    std::optional<int> Page;
};

class TOOBaseFrame {
public:
    virtual ~TOOBaseFrame() = default;
    void Bind(const platform::office::UnoHandle& Frame, const TOODocumentRef& Document);
    virtual void Clear();
    bool IsBound() const { return Frame_.IsBound(); }
    const platform::office::UnoHandle& Object() const { return Frame_; }

    void SetName(const QString& Name);
    // The frame's four borders.
    TOOBorder& GetBorder();
    void SetHeight(int Value); // 1/100 mm
    // Anchors the frame at the page Page (from 1): it stays there whatever the text does.
    void SetAnchorPage(int Page);
    void SetBackColor(std::uint32_t Color);
    void SetBackTransparent(bool Value);

protected:
    platform::office::UnoHandle Frame_;
    TOODocumentRef Document_;

private:
    TOOBorder Border_;
};

class TOOTextFrame final : public TOOBaseFrame {
public:
    void Clear() override;
    // A cursor on the frame's text: a new one at its start whenever the item was rebound to another
    // frame, else the one used before (it stands where writing stopped).
    TOOModelCursor& GetCursor();
    void SetAutoHeight(bool Value);

    // A text for the end of the frame's text, written with its settings in one call of the office
    // (a cursor would take several: made, given the text, given the settings). BeginText starts its
    // settings: the setters of GetTextCharProperties and GetTextParaProperties called from there to
    // AppendText go with the text (they are no settings of the frame itself).
    void BeginText();
    TOOCharProperties& GetTextCharProperties();
    TOOParaProperties& GetTextParaProperties();
    // Appends Text to the frame's last paragraph ("\n" breaks its line) in the settings given since
    // BeginText; the paragraph settings are the paragraph's. An empty Text gives the settings to
    // the place GetCursor stands at, as an empty selection takes them.
    void AppendText(const QString& Text);

private:
    TOOModelCursor Cursor_;
    platform::office::UnoHandle CursorFrame_; // the frame Cursor_ is in
    TOOCharProperties TextChars_;
    TOOParaProperties TextPara_;
};

class TOOGraphicFrame final : public TOOBaseFrame {
public:
    // Shows the picture of FileName in the frame. EOfficeError "File not found." or "File format
    // not support." when the office cannot read it as a picture.
    void LoadFromFile(const QString& FileName);
    void SetSurroundContour(bool Value);

private:
    friend class TOOGraphicFrames;
    // The frame while it is known to show no picture: one just added by TOOGraphicFrames::Add.
    platform::office::UnoHandle Unfilled_;
    // The office's picture reader and the context it was made in.
    platform::office::UnoHandle Provider_;
    platform::office::UnoHandle ProviderContext_;
};

// New frames of a kind made ahead, while the frames before them are inserted (see TOOTextFrames::Add).
class TOOFrameStock;

class TOOTextFrames {
public:
    TOOTextFrames();
    ~TOOTextFrames();
    TOOTextFrames(const TOOTextFrames&) = delete;
    TOOTextFrames& operator=(const TOOTextFrames&) = delete;
    void Bind(const TOODocumentRef& Document);
    void Clear();
    // Lets go of the frames made ahead for the next Add (none is in the document).
    void Flush();
    // A frame anchored at the page at Left, Top (1/100 mm, from the page's corner) of Width x
    // Height, inserted at Cursor (absorbing its selection) and named Name; the item bound to it.
    // Page (from 1) anchors it at that page at once (no SetAnchorPage needed); without it the frame
    // may take the cursor's character as its anchor. The frame has no margins, border lines or
    // border distance, no text flowing around it, a fixed height, and positions from the page's
    // edge: in a document without text frames before the first one added here, the document's
    // style "Frame" is given these settings and the frames take them from it (their own settings
    // are place and size; the style also gives the page, changed when a frame is for another page
    // than the one before); else each frame takes them one by one. EOfficeError when Cursor is no text
    // cursor or the document has a frame or picture of that name (then nothing is added).
    // From the second frame added to a document on, two helper threads make the next frames ahead,
    // each with the shared layout, the size and height of the frame added before it (the frames
    // of a row share them; a frame that differs is given its own) and the interfaces its
    // insertion, name and text need, while the calling thread places, inserts, names and fills
    // the frames before: each office call is a round trip, and a frame waits for fewer than half
    // of its calls. Flush lets go of the frames made ahead.
    TOOTextFrame& Add(const QString& Name, TOOBaseCursor& Cursor, int Left, int Top, int Width, int Height,
                      int Page = 0);
    // The item bound to the text frame Name; the bridge's exception when there is none.
    TOOTextFrame& GetByName(const QString& Name);

private:
    TOODocumentRef Document_;
    TOOTextFrame Item_;
    const platform::office::UnoHandle& frames();
    // Kept while it is the same document: its collection of text frames, its body text, and
    // its style "Frame" when it holds the report layout (known at its first added frame).
    platform::office::UnoHandle Frames_;
    platform::office::UnoHandle Body_;
    std::optional<TOOFrameStyle> Layout_;
    // The frames added to this document so far, and the frames made ahead once they are several.
    int Added_ = 0;
    std::unique_ptr<TOOFrameStock> Stock_;
};

class TOOGraphicFrames {
public:
    void Bind(const TOODocumentRef& Document);
    void Clear();
    // As TOOTextFrames::Add, for a picture frame, inserted into the cursor's own text.
    TOOGraphicFrame& Add(const QString& Name, TOOBaseCursor& Cursor, int Left, int Top, int Width, int Height,
                         int Page = 0);
    TOOGraphicFrame& GetByName(const QString& Name);

private:
    TOODocumentRef Document_;
    TOOGraphicFrame Item_;
    const platform::office::UnoHandle& pictures();
    // Kept while it is the same document: its collection of pictures, and its style "Graphics"
    // when it holds the report layout (known at its first added picture).
    platform::office::UnoHandle Pictures_;
    std::optional<TOOFrameStyle> Layout_;
};
