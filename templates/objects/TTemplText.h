// The text object of a template page: a rectangle that shows an expression of the template language
// (expressions/ExpressionEvaluator.h) evaluated against the open map windows, in its font, aligned,
// wrapped, on an optional background and in one of three orientations. A text that begins with the
// token of a built-in block ("[ИНФО Экспликация - Угодья]", objects/TextBlocks.h) is laid out as that
// block's ruled table; one that begins with "[ШТРИХ-КОД " is drawn as a Code 39 barcode. Class key
// "TText", caption "Текст".
//
// Decisions:
// - The text is evaluated and laid out only in the screen pass (RebuildMetafile); printing and
//   pictures stretch that cached picture, so they show the evaluation of the last screen pass.
// - An ampersand is drawn as it stands ("ТОВ А&Б"), never taken as a mnemonic prefix; a double quote
//   is drawn as two apostrophes.
// - A barcode encodes the evaluated text between "[ШТРИХ-КОД " and the token's closing "]" (the
//   marker itself is no data), padded on the left with "0" to 12 characters or cut to its first 12.
// - The font's colour lives beside the font (FFontColor); the dialog's font field shows and changes
//   both. "REPORT" "RUSCHARSET" is read and has nothing to switch: Qt text is Unicode.
#pragma once

#include "templates/objects/TTemplCustomObject.h"

#include <QFont>
#include <QString>

class TTemplText : public TTemplCustomObject {
public:
    explicit TTemplText(TTemplateSheet* Template);

    void ReadProperties(TTemplLineReader& F) override;
    bool EditProperties() override;
    bool WriteProperties(TTemplLineWriter& F, bool Backup) override;
    TTemplObjectPtr Clone() const override;
    void Render(QPainter& Canvas) override;
    QString ExpressionText() const override { return FText; }

    // The text as the last screen pass evaluated it.
    QString GetShownText() const { return FShownText; }
    QString GetText() const { return FText; }
    // The text with every line feed removed.
    void SetText(const QString& Text);
    const QFont& GetFont() const { return FFont; }
    void SetFont(const QFont& Font) { FFont = Font; }
    void SetLayout(bool WrapText, int Align, bool UseBackground, qint32 BackgroundColor);
    // Appends Line as a line of its own (no line break before the first).
    void AppendLine(const QString& Line);

    QFont FFont;
    qint32 FFontColor = 0; // red in the low byte
    QString FText;
    QString FShownText;
    bool FWrapText = true;
    quint8 FAlign = 0;    // TTextAlign
    quint8 FPosition = 0; // TTextPosition
    bool FUseBackground = false;
    qint32 FBackgroundColor = 0xFFFFFF;

private:
    void renderPlainText(QPainter& Canvas, const QRect& R);
    void renderVertical(QPainter& Canvas, const QRect& R);
    void renderBarcode(QPainter& Canvas);
};
