// The text object: its file block, its dialog, and what its screen pass draws (plain, justified,
// turned and barcode texts) on a recording device and in control images; printing shows the last
// screen pass.
#include "RecordingPaintDevice.h"
#include "TemplateTestSupport.h"

#include "common/DialogScripts.h"
#include "core/base/DateTimeText.h"
#include "core/gui/TFormDialog.h"
#include "platform/RecordingMessageService.h"
#include "templates/expressions/ExpressionClock.h"
#include "templates/expressions/FieldEvaluators.h"
#include "templates/format/TemplLineReader.h"
#include "templates/format/TemplLineWriter.h"
#include "templates/model/TTemplate.h"
#include "templates/objects/Code39Barcode.h"
#include "templates/objects/TTemplText.h"

#include <QAbstractButton>
#include <QColorDialog>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace templtest;

namespace {

// Answers database fields and info items from one map, so a test picks what an expression
// evaluates to by filling Values before the pass. A name not in the map gives an empty string; the
// empty barcode case relies on that. Land use and object items are empty whatever the map holds.
class InfoStub : public TFieldEvaluators {
public:
    QMap<QString, QString> Values;
    QString EvalDbField(const QString& Name, const QString&) override { return Values.value(Name); }
    QString EvalInfoItem(const QString& Name, const QString&) override { return Values.value(Name); }
    QString EvalLandUseCodeArea(const QString&) override { return QString(); }
    QString EvalObjectItem(const QString&, const QString&) override { return QString(); }
};

// The program's template engine on a fixed screen of 96 dpi at one pixel a millimetre (the unit scale
// of the drawing cases), with stub evaluators; put back after.
class TextObject : public ::testing::Test {
protected:
    // The date names and the Template pointer are global, so both are saved before the test engine
    // takes over. Page 1 of 1 is what the page expressions evaluate to: "Страница [СТР] из
    // [СТР_ВСЕГО]" becomes "Страница 1 из 1".
    void SetUp() override
    {
        savedNames_ = DateNames();
        savedTemplate_ = Template;
        engine_ = std::make_unique<TTemplate>();
        engine_->FCurrentPage = 1;
        engine_->FPageCount = 1;
        Template = engine_.get();
    }
    void TearDown() override
    {
        // The global pointer goes back before the engine is destroyed, so Template does not point
        // at a dead object in between.
        Template = savedTemplate_;
        engine_.reset();
        SetDateNames(savedNames_);
    }

    // The object's screen pass drawn on a recording device.
    static void ScreenPass(TTemplText& T, RecordingPaintDevice& Device)
    {
        // Bounds and device size are worked out again on each call, because the tests change size,
        // alignment and position on one object between passes.
        T.GetBounds();
        T.UpdateDeviceSize();
        T.FToScreen = true;
        QPainter p(&Device);
        T.Render(p);
    }
    // The cached picture of the screen pass on white.
    static QImage Picture(TTemplText& T)
    {
        // The rebuild evaluates the text and renews FMetafile, so fields changed since the last
        // call show up. The image is one pixel larger each way, which keeps a mark at coordinate
        // FPxWidth or FPxHeight inside it.
        T.RebuildMetafile();
        return Play(*T.FMetafile, T.FPxWidth + 1, T.FPxHeight + 1);
    }

    ObjsScope objs_;
    // The expected numbers of the drawing cases are four times the object's sizes: a width of 60
    // is drawn 240 pixels wide, a height of 30 is 120 high.
    UnitsScope units_{4.0};
    InfoStub stub;
    // Built from stub, so it has to stay declared after it: members are constructed in this order
    // and destroyed in reverse, which lets stub outlive it.
    ScopedFieldEvaluators evaluators_{stub};
    platform::RecordingMessageService messages;
    std::unique_ptr<TTemplate> engine_;

private:
    TDateNames savedNames_;
    TTemplate* savedTemplate_ = nullptr;
};

// Lets a test feed property lines to ReadProperties from memory, without a template file on disk.
TTemplLineReader Block(const QStringList& Lines)
{
    return TTemplLineReader(FileBytes(Lines));
}

// The widths of the bars and spaces along row Y of the image, from the first dark pixel on.
QList<int> Runs(const QImage& I, int Y)
{
    QList<int> runs;
    bool dark = false;
    bool started = false;
    for (int x = 0; x < I.width(); ++x) {
        const bool d = Dark(I, x, Y);
        // The quiet white on the left is skipped, so the list starts with a bar: even indexes are
        // bars, odd ones spaces. A row of 2 light, 2 dark, 1 light, 1 dark and 3 light pixels
        // gives 2, 1, 1.
        if (!started && !d)
            continue;
        // A run opens at the first dark pixel and at every change of colour; the increment below
        // then counts this pixel too.
        if (!started || d != dark) {
            runs << 0;
            dark = d;
            started = true;
        }
        ++runs.last();
    }
    if (!runs.isEmpty() && !dark)
        runs.removeLast(); // the white after the stop character
    return runs;
}

// The characters of a Code 39 row of modules, read with the symbology's table of digits and "*",
// written as a narrow module "1"/"0" and a wide one "11"/"00"; "?" for a pattern not in it.
QString DecodeCode39(const QList<int>& Runs)
{
    // Each pattern has nine elements, five bars and four spaces, of which three are wide, so it is
    // 6 + 3 * 2 = 12 modules long. Widths 1 1 1 3 3 1 3 1 1 become "101001101101", the digit 0.
    static const QMap<QString, QChar> table = {
        {"101001101101", '0'}, {"110100101011", '1'}, {"101100101011", '2'}, {"110110010101", '3'},
        {"101001101011", '4'}, {"110100110101", '5'}, {"101100110101", '6'}, {"101001011011", '7'},
        {"110100101101", '8'}, {"101100101101", '9'}, {"100101101101", '*'},
    };
    // The thinnest run of the whole row sets the narrow width, and any run wider than that counts
    // as wide, so narrow elements must all have the same pixel width. The list must not be empty,
    // since the result of min_element is dereferenced; the caller asserts this first.
    const int narrow = *std::min_element(Runs.begin(), Runs.end());
    QString out;
    // The bound asks for nine elements only, because no gap follows the last character. Fourteen
    // characters make 14 * 9 + 13 = 139 runs; the last starts at 130, and 130 + 9 still fits.
    for (qsizetype s = 0; s + 9 <= Runs.size(); s += 10) { // nine elements and the gap
        QString modules;
        for (qsizetype k = 0; k < 9; ++k)
            modules +=
                QString(Runs[s + k] > narrow ? 2 : 1, k % 2 == 0 ? QLatin1Char('1') : QLatin1Char('0'));
        out += table.value(modules, QLatin1Char('?'));
    }
    return out;
}

} // namespace

// Takes a real template through load, evaluation and save. The saved bytes must equal the fixture
// except for the four frame lines, so any change in key order, number format or encoding fails
// here.
TEST_F(TextObject, TheTemplateOfThePlotsAreaReadsEvaluatesAndWritesBack)
{
    const QByteArray fixture = testsupport::readBytes(testsupport::fixturePath("templates/test.pet"));
    ASSERT_FALSE(fixture.isEmpty());
    ASSERT_TRUE(testsupport::writeBytes(objs_.Objs(QStringLiteral("test.pet")), fixture));
    TTemplate& t = *engine_;
    t.Clear();
    ASSERT_TRUE(t.LoadFromFile(QStringLiteral("test.pet")));
    ASSERT_EQ(t.FObjects.size(), 2u);
    // The text is the second and last object of the fixture; the cast also proves that the loader
    // built the right class.
    auto* text = dynamic_cast<TTemplText*>(t.FObjects.back().get());
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(text->FFont.bold());
    EXPECT_EQ(text->FFont.family(), QStringLiteral("Times New Roman"));
    EXPECT_EQ(text->FAlign, 1);
    // Line breaks are held in memory as a lone carriage return, and GetText gives the expressions
    // unevaluated, unlike GetShownText below.
    EXPECT_EQ(text->GetText(),
              QStringLiteral("Страница [СТР] из [СТР_ВСЕГО]\r[ИНФО Участок - Площадь расширенная]"));

    // The value has to be in the stub before the rebuild, since that is when the expressions are
    // evaluated and the shown text is set.
    stub.Values[QStringLiteral("Участок - Площадь расширенная")] = QStringLiteral("S загальна=0.0100 га.");
    text->RebuildMetafile();
    EXPECT_EQ(text->GetShownText(), QStringLiteral("Страница 1 из 1\rS загальна=0.0100 га."));

    ASSERT_TRUE(t.SaveToFile(QStringLiteral("saved.pet"), false));
    QList<QByteArray> expected = fixture.split('\n');
    // The frame on the page variables is written with the values they stood for.
    expected[17] = "Left = 30\r";
    expected[18] = "Top = 20\r";
    expected[19] = "Width = 170\r";
    expected[20] = "Height = 257\r";
    EXPECT_EQ(testsupport::readBytes(objs_.Objs(QStringLiteral("saved.pet"))), expected.join('\n'));
}

// Reads a block with good and bad values, writes it back, then checks the text setters and the
// copy on the same object. Later steps build on the earlier ones, so their order matters.
TEST_F(TextObject, FileBlockRulesForStylesTextAndBadValues)
{
    TTemplText t(engine_.get());
    EXPECT_EQ(t.FFont.family(), QStringLiteral("Times New Roman"));
    EXPECT_EQ(t.FFont.pointSize(), 12);
    EXPECT_FALSE(t.FFont.bold());
    EXPECT_TRUE(t.FWrapText);
    EXPECT_EQ(QRect(t.FLeft, t.FTop, t.FWidth, t.FHeight), QRect(50, 50, 50, 50));
    // Bad values leave the property as it was: sizes "x" and 0 keep 12 points, and the alignment
    // in lower case leaves 0. An unknown key is passed over. The text value itself holds " = ", so
    // only the first one on a line may separate key from value.
    auto f = Block({QStringLiteral("Font.Bold = да"), QStringLiteral("Font.Italic = Да"),
                    QStringLiteral("Font.UnderLine = Нет"), QStringLiteral("Font.Size = x"),
                    QStringLiteral("Font.Size = 0"), QStringLiteral("Align = по центру"),
                    QStringLiteral("Position = Вертикально2"), QStringLiteral("WrapText = Нет"),
                    QStringLiteral("Font.Color = $000000FF"), QStringLiteral("Unknown = 5"),
                    QStringLiteral("Text = a = b\\nc\\\\d"), QStringLiteral("End Object"),
                    QStringLiteral("Text = after")});
    t.ReadProperties(f);
    EXPECT_FALSE(t.FFont.bold()); // "да" is no "Да"
    EXPECT_TRUE(t.FFont.italic());
    EXPECT_EQ(t.FFont.pointSize(), 12);
    EXPECT_EQ(t.FAlign, 0);
    EXPECT_EQ(t.FPosition, 2);
    EXPECT_FALSE(t.FWrapText);
    // Colours keep red in the lowest byte and blue in the highest, so 0x0000FF is red.
    EXPECT_EQ(t.FFontColor, 0x0000FF);
    // The file's backslash and n becomes a carriage return, while a doubled backslash stays
    // doubled. The writer turns the break back, so the text line comes out as it was read.
    EXPECT_EQ(t.FText, QStringLiteral("a = b\rc\\\\d"));
    // Reading stops right after "End Object", which leaves the next line for whoever reads the
    // following object.
    EXPECT_EQ(f.ReadLine(), QStringLiteral("Text = after"));

    TTemplLineWriter w;
    t.WriteProperties(w, false);
    // The writer yields bytes in code page 1251; they are decoded so that they can be compared
    // with the Cyrillic literals.
    const QString written = engine::Cp1251Decode(w.Bytes());
    EXPECT_TRUE(written.contains(QStringLiteral("\r\nText = a = b\\nc\\\\d\r\nEnd Object\r\n")))
        << written.toStdString();
    EXPECT_TRUE(written.startsWith(QStringLiteral("Object = TText\r\nPage = ")));
    EXPECT_TRUE(written.contains(QStringLiteral("Font.Italic = Да\r\nFont.StrikeOut = Нет\r\n")));
    EXPECT_TRUE(written.contains(QStringLiteral("Position = Вертикально2\r\nWrapText = Нет\r\n")));

    // CR LF is folded to a single carriage return and the break at the end is dropped.
    t.SetText(QStringLiteral("a\r\nb\n"));
    EXPECT_EQ(t.FText, QStringLiteral("a\rb"));
    t.AppendLine(QStringLiteral("c"));
    EXPECT_EQ(t.FText, QStringLiteral("a\rb\rc"));
    TTemplText empty(engine_.get());
    // An appended line is set off by a carriage return only when there is text before it; an empty
    // text must not gain a blank first line.
    empty.FText.clear();
    empty.AppendLine(QStringLiteral("first"));
    EXPECT_EQ(empty.FText, QStringLiteral("first"));

    // The arguments are wrapping, alignment, background use and background colour. The position is
    // not among them, so the copy is expected to carry the 2 read from the file block.
    t.SetLayout(true, 3, true, 0x00FF00);
    auto copy = t.Clone();
    auto* c = dynamic_cast<TTemplText*>(copy.get());
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->FText, t.FText);
    EXPECT_EQ(c->FFont, t.FFont);
    EXPECT_EQ(c->FFontColor, t.FFontColor);
    EXPECT_EQ(std::make_tuple(c->FWrapText, c->FAlign, c->FPosition, c->FUseBackground, c->FBackgroundColor),
              std::make_tuple(true, quint8(3), quint8(2), true, qint32(0x00FF00)));
}

// Drives the property dialog through a script: it records the fields, fills in new values and
// saves; the object is checked once the dialog has closed.
TEST_F(TextObject, TheDialogShowsAndAppliesEveryField)
{
    // The dialog is reached through a global pointer, so a local one takes its place for this
    // test.
    QPointer<TFormDialog> saved = FormDialog;
    TFormDialog dialog;
    FormDialog = &dialog;
    testsupport::DialogScripts scripts;
    TTemplText t(engine_.get());
    t.FText = QStringLiteral("a\rb");
    QStringList names, captions;
    // The script runs while EditProperties has the dialog open. It collects into locals held by
    // reference, which are compared after the dialog is gone.
    scripts.Then([&](QDialog&) {
        for (int i = 0; i < FormDialog->FieldCount; ++i) {
            names << FormDialog->Fields[size_t(i)].Control->objectName();
            captions << FormDialog->Fields[size_t(i)].LabelCtl->text();
        }
        EXPECT_FALSE(FormDialog->Fields[10].Required);
        // The edit shows the raw text with its carriage return, not an evaluated or escaped form.
        EXPECT_EQ(qobject_cast<QLineEdit*>(FormDialog->FieldControl(QStringLiteral("B10")))->text(),
                  QStringLiteral("a\rb"));
        // A negative position is valid input and must reach the object unchanged.
        qobject_cast<QLineEdit*>(FormDialog->FieldControl(QStringLiteral("B0")))
            ->setText(QStringLiteral("-5"));
        qobject_cast<QLineEdit*>(FormDialog->FieldControl(QStringLiteral("B2")))
            ->setText(QStringLiteral("120"));
        qobject_cast<QComboBox*>(FormDialog->FieldControl(QStringLiteral("B4")))
            ->setCurrentText(QStringLiteral("Да"));
        qobject_cast<QComboBox*>(FormDialog->FieldControl(QStringLiteral("B6")))
            ->setCurrentText(QStringLiteral("Справа"));
        qobject_cast<QComboBox*>(FormDialog->FieldControl(QStringLiteral("B7")))
            ->setCurrentText(QStringLiteral("Нет"));
        qobject_cast<QComboBox*>(FormDialog->FieldControl(QStringLiteral("B8")))
            ->setCurrentText(QStringLiteral("Вертикально1"));
        // The font is set through the dialog's own method, as this field's value is a font and not
        // just the text in its control.
        FormDialog->SetFieldFont(QStringLiteral("B9"), QFont(QStringLiteral("Arial"), 9));
        qobject_cast<QLineEdit*>(FormDialog->FieldControl(QStringLiteral("B10")))
            ->setText(QStringLiteral("[СТР]"));
        FormDialog->BSave->click();
    });
    const bool ok = t.EditProperties();
    // Restored before the assertion, because a failed ASSERT_TRUE returns at once and would leave
    // the global pointer on a destroyed local dialog.
    FormDialog = saved;
    ASSERT_TRUE(ok);
    EXPECT_EQ(names, (QStringList{"B0", "B1", "B2", "B3", "B4", "B5", "B6", "B7", "B8", "B9", "B10"}));
    EXPECT_TRUE(captions.at(2).startsWith(QStringLiteral("Размер:"))) << captions.at(2).toStdString();
    EXPECT_TRUE(captions.at(4).contains(QStringLiteral("Использовать фон?")));
    EXPECT_TRUE(captions.at(10).contains(QStringLiteral("Выражение")));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Объект - Текст"));
    EXPECT_EQ(t.FLeft, -5);
    EXPECT_EQ(t.FWidth, 120);
    EXPECT_TRUE(t.FUseBackground);
    // The captions map to the stored numbers: "Справа" is alignment 2, and "Вертикально1" is
    // position 1.
    EXPECT_EQ(t.FAlign, 2);
    EXPECT_FALSE(t.FWrapText);
    EXPECT_EQ(t.FPosition, 1);
    EXPECT_EQ(t.FFont.family(), QStringLiteral("Arial"));
    EXPECT_EQ(t.FText, QStringLiteral("[СТР]"));
}

// The font field of the dialog carries the font's colour: its sample shows it, "Цвет..." opens the
// program's colour dialog on it, and OK gives the object the colour, which the template file keeps.
TEST_F(TextObject, TheFontFieldShowsAndChangesTheFontsColour)
{
    const QByteArray fixture = testsupport::readBytes(testsupport::fixturePath("templates/test.pet"));
    ASSERT_TRUE(testsupport::writeBytes(objs_.Objs(QStringLiteral("test.pet")), fixture));
    TTemplate& t = *engine_;
    t.Clear();
    ASSERT_TRUE(t.LoadFromFile(QStringLiteral("test.pet")));
    auto* text = dynamic_cast<TTemplText*>(t.FObjects.back().get());
    ASSERT_NE(text, nullptr);
    text->FFontColor = 0x0000FF; // red

    QPointer<TFormDialog> saved = FormDialog;
    TFormDialog dialog;
    FormDialog = &dialog;
    testsupport::DialogScripts scripts;
    // Both lambdas look the control up at the moment of the call, so they are used only inside the
    // first script, when the dialog is open and its fields exist.
    const auto sample = [] {
        return qobject_cast<QLineEdit*>(FormDialog->FieldControl(QStringLiteral("B9")));
    };
    const auto colourButton = [] {
        return FormDialog->findChild<QAbstractButton*>(QStringLiteral("BUTTON_COLOR_B9"));
    };
    QColor before, after, offered;
    // Cancel in the colour dialog keeps the colour; a choice is shown at once; OK applies it.
    scripts.Then([&](QDialog&) {
        ASSERT_NE(colourButton(), nullptr);
        EXPECT_EQ(colourButton()->text(), QStringLiteral("Цвет..."));
        // The colour button must begin at or beyond the right edge of the font button, so the two
        // do not overlap.
        EXPECT_GE(colourButton()->x(),
                  FormDialog->Fields[9].Button->x() + FormDialog->Fields[9].Button->width());
        before = sample()->palette().color(QPalette::Text);
        // Each click returns only when the colour dialog it opened has been closed by the next
        // script in the queue: the first is rejected, the second accepted with blue. The sample
        // can therefore be read straight after.
        colourButton()->click();
        EXPECT_EQ(sample()->palette().color(QPalette::Text), before);
        colourButton()->click();
        after = sample()->palette().color(QPalette::Text);
        FormDialog->BSave->click();
    });
    scripts.Then([&](QDialog& d) { d.reject(); });
    scripts.Then([&](QDialog& d) {
        // A cast to a reference throws if some other dialog opens here, so the test cannot go on
        // with the wrong one.
        auto& colours = dynamic_cast<QColorDialog&>(d);
        // Read before the new choice is set, this proves that the dialog opens on the object's own
        // colour, even after the cancelled round.
        offered = colours.currentColor();
        colours.setCurrentColor(QColor(0, 0, 255));
        colours.accept();
    });
    const bool ok = text->EditProperties();
    FormDialog = saved;
    ASSERT_TRUE(ok);
    EXPECT_EQ(before, QColor(255, 0, 0));
    EXPECT_EQ(offered, QColor(255, 0, 0));
    EXPECT_EQ(after, QColor(0, 0, 255));
    // Blue sits in the highest byte of the stored value, so QColor(0, 0, 255) is kept as 0xFF0000.
    EXPECT_EQ(text->FFontColor, 0xFF0000);
    EXPECT_TRUE(text->FFont.bold()) << "the font itself is kept";

    ASSERT_TRUE(t.SaveToFile(QStringLiteral("saved.pet"), false));
    const QByteArray written = testsupport::readBytes(objs_.Objs(QStringLiteral("saved.pet")));
    EXPECT_TRUE(written.contains("Object = TText\r\n")) << written.toStdString();
    // The file holds the colour by name here; the reload below shows that the name reads back to
    // the same number.
    EXPECT_TRUE(written.contains("Font.Color = clBlue\r\n")) << written.toStdString();
    t.Clear();
    ASSERT_TRUE(t.LoadFromFile(QStringLiteral("saved.pet")));
    auto* reread = dynamic_cast<TTemplText*>(t.FObjects.back().get());
    ASSERT_NE(reread, nullptr);
    EXPECT_EQ(reread->FFontColor, 0xFF0000);
}

TEST_F(TextObject, PlainTextIsEvaluatedWrappedAndDrawnAsItStands)
{
    TTemplText t(engine_.get());
    t.FWidth = 60;
    t.FHeight = 30;
    t.FText = QStringLiteral("ТОВ А&Б \"Колос\" стр. [СТР]");
    RecordingPaintDevice device(400, 200);
    ScreenPass(t, device);
    // Evaluation turns each double quote into two apostrophes and leaves the ampersand alone.
    EXPECT_EQ(t.GetShownText(), QStringLiteral("ТОВ А&Б ''Колос'' стр. 1"));
    // The records are joined with blanks because wrapping may split the text over several lines;
    // breaks fall at blanks, so the join gives back the whole sentence.
    EXPECT_EQ(device.Texts().join(QLatin1Char(' ')), QStringLiteral("ТОВ А&Б ''Колос'' стр. 1"));

    // Wrapped at words within the width; without wrapping one line runs past it.
    t.FText = QStringLiteral("один два три чотири п'ять шість сім вісім дев'ять десять");
    // Each pass gets its own device, so its records are not mixed with those of the pass before.
    RecordingPaintDevice wrapped(400, 200);
    ScreenPass(t, wrapped);
    const auto lines = wrapped.Of(PaintRecord::Text);
    ASSERT_GT(lines.size(), 1);
    for (const PaintRecord& r : lines)
        EXPECT_LE(r.Box.right(), 240.5) << r.Content.toStdString();
    t.FWrapText = false;
    RecordingPaintDevice single(400, 200);
    ScreenPass(t, single);
    EXPECT_EQ(single.Of(PaintRecord::Text).size(), 1);

    // Right alignment, a background, and line breaks of the expression.
    t.FText = QStringLiteral("a<НОВ_СТР>bb");
    t.FAlign = 2;
    t.FUseBackground = true;
    t.FBackgroundColor = 0x00FFFF; // yellow
    RecordingPaintDevice right(400, 200);
    ScreenPass(t, right);
    const auto fills = right.Of(PaintRecord::Rect);
    ASSERT_FALSE(fills.isEmpty());
    // The background is the first rectangle drawn and covers the whole frame: 60 by 30 units
    // become 240 by 120 pixels.
    EXPECT_EQ(fills.first().Box, QRectF(0, 0, 240, 120));
    EXPECT_EQ(fills.first().Brush.color(), QColor(255, 255, 0));
    const auto texts = right.Of(PaintRecord::Text);
    // The line break expression splits the text into two records, each aligned to the right edge
    // by itself.
    ASSERT_EQ(texts.size(), 2);
    EXPECT_EQ(texts[0].Content, QStringLiteral("a"));
    EXPECT_NEAR(texts[0].Box.right(), 240, 1.5);
    EXPECT_NEAR(texts[1].Box.right(), 240, 1.5);
    EXPECT_GT(texts[1].Box.top(), texts[0].Box.top());
}

// Alignment 3 justifies by rewriting the shown text with extra blanks and line breaks. A turned
// text ignores it, and the same words come out untouched as one record.
TEST_F(TextObject, JustifiedTextFillsItsLinesOnlyWhenHorizontal)
{
    TTemplText t(engine_.get());
    t.FWidth = 50;
    t.FHeight = 40;
    t.FAlign = 3;
    const QString words = QStringLiteral("земельна ділянка для ведення особистого селянського господарства");
    t.FText = words;
    RecordingPaintDevice device(400, 400);
    ScreenPass(t, device);
    EXPECT_NE(t.GetShownText(), words);
    EXPECT_TRUE(t.GetShownText().contains(QStringLiteral("  "))); // widened blanks
    EXPECT_GT(t.GetShownText().count(QLatin1Char('\r')), 0);

    // Only the position changes, so any difference from the first pass comes from the turn alone.
    t.FPosition = 1;
    RecordingPaintDevice turned(400, 400);
    ScreenPass(t, turned);
    EXPECT_EQ(t.GetShownText(), words);
    const auto texts = turned.Of(PaintRecord::Text);
    ASSERT_EQ(texts.size(), 1);
    EXPECT_NEAR(texts[0].Angle, -90, 0.01);
    // Reading upwards from the bottom left with offset 0: the text's box starts at the bottom.
    EXPECT_NEAR(texts[0].Box.bottom(), 160, 1.0);
    EXPECT_NEAR(texts[0].Box.left(), 0, 1.0);
}

// Checks where two lines land for both turns and three alignments in a frame of 120 by 200 pixels.
// The lines advance sideways, and the alignment moves the text up or down.
TEST_F(TextObject, TurnedTextsStartWhereTheirAlignmentSays)
{
    TTemplText t(engine_.get());
    t.FWidth = 30;
    t.FHeight = 50;
    t.FText = QStringLiteral("abc\rdef");
    const struct {
        quint8 Position;
        quint8 Align;
        double Angle;
    } cases[] = {{1, 0, -90}, {1, 1, -90}, {1, 2, -90}, {2, 0, 90}, {2, 1, 90}, {2, 2, 90}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "position " << int(c.Position) << " align " << int(c.Align));
        t.FPosition = c.Position;
        t.FAlign = c.Align;
        RecordingPaintDevice device(400, 400);
        ScreenPass(t, device);
        const auto texts = device.Of(PaintRecord::Text);
        ASSERT_EQ(texts.size(), 2);
        EXPECT_NEAR(texts[0].Angle, c.Angle, 0.01);
        // The line step is measured with the object's font on the same device, so the check holds
        // whatever font the machine supplies.
        const double h = QFontMetrics(t.FFont, &device).height();
        const double middle = (texts[0].Box.top() + texts[0].Box.bottom()) / 2;
        if (c.Position == 1) {
            // Lines go right from the left edge; the text ends up from bottom - offset.
            EXPECT_NEAR(texts[1].Box.left() - texts[0].Box.left(), h, 1.0);
            // Indexed by alignment: start, centre, end. Reading upwards, the start is the bottom
            // edge, so a box 40 pixels high has its middle at 180, 100 or 20.
            const double expected[] = {200 - texts[0].Box.height() / 2, 100, texts[0].Box.height() / 2};
            EXPECT_NEAR(middle, expected[c.Align], 1.5);
        } else {
            EXPECT_NEAR(texts[0].Box.right() - texts[1].Box.right(), h, 1.0);
            EXPECT_NEAR(texts[0].Box.right(), 120, 1.0);
            // Reading downwards reverses the order: the same box has its middle at 20, 100 or 180,
            // and the first line lies at the right edge with the next one to its left.
            const double expected[] = {texts[0].Box.height() / 2, 100, 200 - texts[0].Box.height() / 2};
            EXPECT_NEAR(middle, expected[c.Align], 1.5);
        }
    }
}

TEST_F(TextObject, ControlImagesOfATurnedAndACentredText)
{
    TTemplText t(engine_.get());
    t.FWidth = 30;
    t.FHeight = 40;
    t.FText = QStringLiteral("Кадастр\r№ [СТР]");
    t.FPosition = 1;
    t.FAlign = 3;
    EXPECT_TRUE(testsupport::MatchesControlImage(Picture(t), QStringLiteral("template_text_vertical1")));
    // The same object is used again; Picture rebuilds the cached drawing, so nothing of the turned
    // text remains.
    t.FPosition = 0;
    t.FAlign = 1;
    t.FUseBackground = true;
    t.FBackgroundColor = 0xC0FFC0;
    t.FFontColor = 0x800000; // navy
    EXPECT_TRUE(testsupport::MatchesControlImage(Picture(t), QStringLiteral("template_text_centred")));
}

// Reads the drawn bars back into characters, so the check covers the picture itself and not only
// the string handed to the encoder.
TEST_F(TextObject, ABarcodeEncodesTwelveCharactersOfItsValue)
{
    // Short values are filled with zeros on the left, and long ones keep their first twelve
    // characters.
    EXPECT_EQ(BarcodeText(QStringLiteral("12345")), QStringLiteral("000000012345"));
    EXPECT_EQ(BarcodeText(QStringLiteral("123456789012345")), QStringLiteral("123456789012"));
    stub.Values[QStringLiteral("t!nomer")] = QStringLiteral("987");
    // Shown is the evaluated value before filling or cutting; Encoded adds the start and stop
    // character "*". Expressions inside the barcode are evaluated first, so 40[+]2 gives 42.
    const struct {
        const char* Text;
        const char* Shown;
        const char* Encoded;
    } cases[] = {
        {"[ШТРИХ-КОД 12345]", "12345", "*000000012345*"},
        {"[ШТРИХ-КОД 123456789012345]", "123456789012345", "*123456789012*"},
        {"[ШТРИХ-КОД [БД t!nomer]]", "987", "*000000000987*"},
        {"[ШТРИХ-КОД 40[+]2]", "42", "*000000000042*"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        TTemplText t(engine_.get());
        t.FWidth = 60;
        t.FHeight = 20;
        t.FText = QString::fromUtf8(c.Text);
        const QImage image = Picture(t);
        EXPECT_EQ(t.GetShownText(), QString::fromUtf8(c.Shown));
        const QList<int> runs = Runs(image, 10);
        // Stops the test before DecodeCode39 looks for the smallest of no runs.
        ASSERT_FALSE(runs.isEmpty());
        EXPECT_EQ(DecodeCode39(runs), QString::fromUtf8(c.Encoded));
        EXPECT_TRUE(Dark(image, 2, 2));   // the bars start at (2, 2)
        EXPECT_FALSE(Dark(image, 1, 10)); // and not before
    }
    TTemplText empty(engine_.get());
    // The stub has no such field, so the value is empty and nothing at all is drawn, not even a
    // code of twelve zeros.
    empty.FText = QStringLiteral("[ШТРИХ-КОД [БД t!none]]");
    RecordingPaintDevice device(400, 400);
    ScreenPass(empty, device);
    EXPECT_TRUE(device.Records().isEmpty());
    TTemplText shown(engine_.get());
    shown.FText = QStringLiteral("[ШТРИХ-КОД 12345]");
    EXPECT_TRUE(testsupport::MatchesControlImage(Picture(shown), QStringLiteral("template_text_barcode")));
}

// Changing the text does not touch the cached drawing: both the bitmap and the print keep showing
// the old word until RebuildMetafile runs again.
TEST_F(TextObject, PrintingShowsTheLastScreenPass)
{
    TTemplText t(engine_.get());
    t.FText = QStringLiteral("перше");
    t.RebuildMetafile();
    t.FText = QStringLiteral("друге");
    const QImage stale = t.RenderToBitmap();
    RecordingPaintDevice printer(2000, 2000);
    {
        // The inner block ends the painter before the device's records are read.
        QPainter p(&printer);
        t.PrintAt(p, 100, 100);
    }
    EXPECT_EQ(printer.Texts(), QStringList{QStringLiteral("перше")});
    EXPECT_EQ(t.GetShownText(), QStringLiteral("перше"));
    t.RebuildMetafile();
    EXPECT_EQ(t.GetShownText(), QStringLiteral("друге"));
    const QImage fresh = t.RenderToBitmap();
    EXPECT_NE(stale, fresh);
    // Bytes are counted, not pixels. Together the two checks demand at least one light and at
    // least one dark byte, so the picture is neither solid black nor empty.
    EXPECT_LT(std::count_if(stale.constBits(), stale.constBits() + stale.sizeInBytes(),
                            [](uchar b) { return b < 128; }),
              stale.sizeInBytes()); // the stale picture is no blank page either
    EXPECT_GT(std::count_if(stale.constBits(), stale.constBits() + stale.sizeInBytes(),
                            [](uchar b) { return b < 128; }),
              0);
}
