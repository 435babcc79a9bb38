// The symbol picker with real widgets: the grid cell of a style's character, writing back what the
// controls hold, Cancel, the vector grid's end, the checks with their balloons, the arrow keys at the
// grid's edges, the remembered font filter and the custom colours kept in usercolors.dat.
#include "core/base/GlobalVar.h"
#include "core/gui/TColorBox.h"
#include "core/gui/TFormSymbolPick.h"
#include "core/gui/UserColors.h"
#include "engine/Style.h"
#include "platform/RecordingMessageService.h"

#include "common/DialogScripts.h"
#include "common/TestSupport.h"
#include "common/WidgetInput.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFontDatabase>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

using engine::ColorFromRgb;
using engine::Style;
using platform::MessageKind;
using platform::RecordingMessageService;
using testsupport::DialogScripts;
using testsupport::KeyClick;
using testsupport::WaitUntil;

namespace {

// The picker's run-wide state, the custom colours and the program folder, put back afterwards.
class SymbolPickTest : public ::testing::Test {
protected:
    // The custom colours are read from and written to AppDir, so it points to the scratch folder.
    // The font list depends on the filter flag, so the two are reset together.
    void SetUp() override
    {
        GlobalVar.Settings.AppDir = dir_.path();
        SetCurrentUserColors(DefaultUserColors());
        SymbolPickFontNames.clear();
        SymbolPickSymbolFontsOnly = false; // every font, so that the ones installed here are offered
    }
    // Undoes SetUp and whatever the dialogs changed, from the copies that the members took at
    // construction.
    void TearDown() override
    {
        SymbolPickFontNames = fonts_;
        SymbolPickSymbolFontsOnly = symbolOnly_;
        SetCurrentUserColors(colours_);
        GlobalVar = var_;
    }

    static TFormSymbolPick& Form(QDialog& d) { return static_cast<TFormSymbolPick&>(d); }
    // Turns a character into a point in the viewport. The grid has 16 columns and starts at 32, so
    // 65 gives 33, which is row 2, column 1. The character must be 32 or more, as there is no cell
    // before that.
    static QPoint CellCentre(const TFormSymbolPick& f, int Character)
    {
        const int n = Character - 32;
        return f.BoxSymbol->visualRect(f.BoxSymbol->model()->index(n / 16, n % 16)).center();
    }
    // The reverse of CellCentre: row 2, column 1 gives 32 + 32 + 1 = 65. With no current cell both
    // indexes are -1 and the result is 15, so a missing selection is not mistaken for the first
    // cell.
    static int CurrentCellNumber(const TFormSymbolPick& f)
    {
        return 32 + f.BoxSymbol->currentRow() * 16 + f.BoxSymbol->currentColumn();
    }
    // Typed into the combo box's line edit, so that texts outside its list can be entered too.
    static void SetSize(TFormSymbolPick& f, const QString& Text)
    {
        f.BoxSize->lineEdit()->clear();
        testsupport::TypeText(f.BoxSize->lineEdit(), Text);
    }
    // A style of type 0 with a font symbol. What is not set here keeps the default of Style, so
    // two calls with the same character compare equal.
    static Style FontSymbol(int Character)
    {
        Style s;
        s.SetSymbolType(0);
        s.SetSymbolFontName(QStringLiteral("DejaVu Sans"));
        s.SetSymbolFontSize(10);
        s.SetSymbolCharacter(Character);
        return s;
    }
    // A style of type 2 with a vector symbol. The colour is in the engine's form, as ColorFromRgb
    // makes it.
    static Style VectorSymbol(int Character, qint32 Colour)
    {
        Style s;
        s.SetSymbolType(2);
        s.SetSymbolCharacter(Character);
        s.SetSymbolVectorSize(12);
        s.SetSymbolVectorColor(Colour);
        return s;
    }

    testsupport::ScratchDir dir_;
    RecordingMessageService messages_;

private:
    // These initialisers run when the fixture is constructed, before SetUp, so they hold the state
    // from before the test. Setting any of these globals in a constructor body would be too late
    // to be saved.
    QStringList fonts_ = SymbolPickFontNames;
    bool symbolOnly_ = SymbolPickSymbolFontsOnly;
    TUserColors colours_ = CurrentUserColors();
    TGlobalVar var_ = GlobalVar;
};

} // namespace

// The grid starts at 32, so a style with character 20 cannot be shown. The picker marks the first
// cell but must not write 32 into the style unless the user picks a cell.
TEST_F(SymbolPickTest, TheCharacterStaysUntilACellIsChosen)
{
    DialogScripts dialogs;
    dialogs.Then([&](QDialog& d) {
        TFormSymbolPick& f = Form(d);
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Символ"));
        EXPECT_EQ(CurrentCellNumber(f), 32);
        EXPECT_EQ(f.BoxFont->currentText(), QStringLiteral("DejaVu Sans"));
        f.BOk->click();
    });
    Style s = FontSymbol(20);
    ASSERT_TRUE(PickSymbolStyle(s));
    EXPECT_EQ(s.SymbolCharacter(), 20);
    // The comparison of whole styles shows that OK without an edit changes nothing else either.
    EXPECT_TRUE(s == FontSymbol(20));

    dialogs.Then([&](QDialog& d) {
        TFormSymbolPick& f = Form(d);
        // The cells are drawn on the viewport and the centre is in its coordinates, so the click
        // is sent there.
        testsupport::Click(f.BoxSymbol->viewport(), CellCentre(f, 65));
        EXPECT_EQ(CurrentCellNumber(f), 65);
        f.BOk->click();
    });
    ASSERT_TRUE(PickSymbolStyle(s));
    EXPECT_EQ(s.SymbolCharacter(), 65);
}

// The grid selects 32 for anything smaller and 255 for anything larger. For 255 that is 223 cells
// on, row 13, column 15.
TEST_F(SymbolPickTest, CharactersBeyondTheGridSelectItsEnds)
{
    const struct {
        int Character;
        int Cell;
    } cases[] = {{300, 255}, {0, 32}, {-5, 32}, {255, 255}, {33, 33}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Character);
        DialogScripts dialogs;
        dialogs.Then([&](QDialog& d) {
            EXPECT_EQ(CurrentCellNumber(Form(d)), c.Cell);
            Form(d).BCancel->click();
        });
        Style s = FontSymbol(c.Character);
        EXPECT_FALSE(PickSymbolStyle(s));
    }
}

TEST_F(SymbolPickTest, ControlsAreWrittenBackAndCancelLeavesTheCallersStyle)
{
    // Takes any installed family other than DejaVu Sans. The machine needs at least two families
    // for the font change to be visible.
    QString otherFont;
    for (const QString& family : QFontDatabase::families())
        if (family != QStringLiteral("DejaVu Sans"))
            otherFont = family;
    ASSERT_FALSE(otherFont.isEmpty());

    // Used in both dialogs. Its clicks toggle the check boxes, so it gives the same result only if
    // the second dialog starts from the caller's style and not from what the cancelled one left. A
    // failed ASSERT inside leaves just this lambda.
    const auto editEverything = [&](TFormSymbolPick& f) {
        EXPECT_TRUE(f.GroupBoxHalo->isVisibleTo(&f));
        f.BoxFont->setCurrentIndex(f.BoxFont->findText(otherFont));
        // The font choice may reach the edited style only after further events, so the test waits
        // for it before going on.
        ASSERT_TRUE(WaitUntil([&] { return f.EditedStyle().SymbolFontName() == otherFont; }));
        EXPECT_EQ(f.PreviewStyle().SymbolFontName(), otherFont);
        SetSize(f, QStringLiteral("14"));
        KeyClick(f.BoxColor, Qt::Key_Down); // the next standard colour
        f.CheckBold->click();
        f.CheckItalic->click();
        f.CheckShadow->click();
        f.CheckBkOpaque->click();
        KeyClick(f.BoxBkColor, Qt::Key_Down);
        // Character 90 is 58 cells after 32, so this clicks row 3, column 10.
        testsupport::Click(f.BoxSymbol->viewport(), CellCentre(f, 90));
    };
    const Style original = FontSymbol(40);

    DialogScripts dialogs;
    dialogs.Then([&](QDialog& d) {
        TFormSymbolPick& f = Form(d);
        editEverything(f);
        // Refers to the style the form works on, not to the caller's, which must stay untouched
        // until OK.
        const Style& e = f.EditedStyle();
        EXPECT_EQ(e.SymbolFontSize(), 14);
        // Comparing with the box alone would also pass if the key had changed nothing, so the next
        // check demands a colour other than the original.
        EXPECT_EQ(e.SymbolFontColor(), f.BoxColor->Color());
        EXPECT_NE(e.SymbolFontColor(), original.SymbolFontColor());
        EXPECT_TRUE(e.SymbolFontBold() && e.SymbolFontItalic() && e.SymbolFontShadow());
        EXPECT_TRUE(e.SymbolFontOpaque());
        // Choosing an opaque background must not switch on the halo.
        EXPECT_FALSE(e.SymbolFontHalo());
        EXPECT_EQ(e.SymbolFontBackColor(), f.BoxBkColor->Color());
        EXPECT_EQ(e.SymbolCharacter(), 90);
        // The preview draws the grid plainly: size 12, black, no decoration.
        EXPECT_EQ(f.PreviewStyle().SymbolFontSize(), 12);
        // The preview takes over the font, as checked in editEverything, but not the size, colour
        // or decoration.
        EXPECT_EQ(f.PreviewStyle().SymbolFontColor(), 0);
        EXPECT_FALSE(f.PreviewStyle().SymbolFontBold() || f.PreviewStyle().SymbolFontOpaque());
        // Switching to a vector symbol hides the font controls and keeps size and colour.
        KeyClick(f.BoxType, Qt::Key_Down);
        KeyClick(f.BoxType, Qt::Key_Down);
        // Two steps down from type 0 reach type 2; the style's type is checked below.
        EXPECT_EQ(f.BoxType->currentText(), QStringLiteral("Векторный"));
        EXPECT_FALSE(f.GroupBoxFont->isVisibleTo(&f) || f.GroupBoxHalo->isVisibleTo(&f) ||
                     f.CheckBold->isVisibleTo(&f));
        EXPECT_TRUE(f.BoxSize->isVisibleTo(&f) && f.BoxColor->isVisibleTo(&f));
        EXPECT_EQ(f.EditedStyle().SymbolType(), 2);
        f.BCancel->click();
    });
    Style s = original;
    EXPECT_FALSE(PickSymbolStyle(s));
    // The changes went into the form's own style, so after Cancel the caller's is equal to the
    // original in every respect.
    EXPECT_TRUE(s == original);

    // The same edits confirmed reach the caller.
    dialogs.Then([&](QDialog& d) {
        editEverything(Form(d));
        Form(d).BOk->click();
    });
    ASSERT_TRUE(PickSymbolStyle(s));
    EXPECT_EQ(s.SymbolFontName(), otherFont);
    EXPECT_EQ(s.SymbolFontSize(), 14);
    EXPECT_TRUE(s.SymbolFontBold() && s.SymbolFontOpaque());
    EXPECT_EQ(s.SymbolCharacter(), 90);
}

// Vector symbols end at 67, so the grid has cells without a character. The test checks their
// numbers, their drawing and what a click on one yields.
TEST_F(SymbolPickTest, AVectorGridEndsAtTheLastVectorSymbolAndTheSampleShowsTheStyle)
{
    DialogScripts dialogs;
    dialogs.Then([&](QDialog& d) {
        TFormSymbolPick& f = Form(d);
        EXPECT_EQ(f.BoxSymbol->item(2, 3)->text(), QStringLiteral("67")); // 32 + 35
        // Row 2, column 4 would be 68, one past the last vector symbol, so it stays blank.
        EXPECT_EQ(f.BoxSymbol->item(2, 4)->text(), QString());
        EXPECT_EQ(f.BoxSymbol->item(0, 0)->text(), QString()); // the cell of 32 shows no number
        EXPECT_EQ(f.BoxSymbol->item(0, 1)->text(), QStringLiteral("33"));
        // CellCharacter gives 0 for a cell past the end, and a click on such a cell stores the
        // same 0.
        EXPECT_EQ(f.CellCharacter(2, 4), 0);
        EXPECT_EQ(f.BoxSize->currentText(), QStringLiteral("12"));
        EXPECT_FALSE(f.GroupBoxFont->isVisibleTo(&f));

        // The sample holds the style's red; the grid draws symbols in black up to 67 only.
        const QImage sample = f.SampleImage();
        bool red = false;
        // Both loops stop at the first pure red pixel; one is enough to show that the sample uses
        // the style's colour.
        for (int y = 0; y < sample.height() && !red; ++y)
            for (int x = 0; x < sample.width() && !red; ++x)
                red = sample.pixelColor(x, y) == QColor(255, 0, 0);
        EXPECT_TRUE(red);
        const QImage grid = f.BoxSymbol->viewport()->grab().toImage();
        // Counts the dark pixels in one cell. Two pixels are left out on each side so that grid
        // lines do not count: in a cell from 0 to 19 it looks at 2 to 17. The cell's rectangle is
        // used directly as image coordinates, which needs a device pixel ratio of 1.
        const auto ink = [&](int Row, int Column) {
            const QRect r = f.BoxSymbol->visualRect(f.BoxSymbol->model()->index(Row, Column));
            int dark = 0;
            for (int y = r.top() + 2; y < r.bottom() - 1; ++y)
                for (int x = r.left() + 2; x < r.right() - 1; ++x)
                    dark += qGray(grid.pixel(x, y)) < 100 ? 1 : 0;
            return dark;
        };
        EXPECT_GT(ink(0, 2), 10); // 34: a filled circle
        EXPECT_EQ(ink(2, 4), 0);  // 68: after the last vector symbol
        // Row 5, column 0 would be 112, far past the end, so it must be blank as well.
        EXPECT_EQ(ink(5, 0), 0);
        // The current cell is that of character 34. A pixel close to its corner lies outside the
        // symbol and shows the highlight.
        const QRect current = f.BoxSymbol->visualRect(f.BoxSymbol->currentIndex());
        EXPECT_EQ(grid.pixelColor(current.left() + 1, current.top() + 1), QColor(210, 240, 255));

        // A cell after the last filled one gives the character 0.
        testsupport::Click(f.BoxSymbol->viewport(), CellCentre(f, 70));
        // The click on the place of 70 does not keep 34; the style gets a character without a
        // symbol.
        EXPECT_EQ(f.EditedStyle().SymbolCharacter(), 0);
        f.BCancel->click();
    });
    Style s = VectorSymbol(34, ColorFromRgb(255, 0, 0));
    EXPECT_FALSE(PickSymbolStyle(s));
}

TEST_F(SymbolPickTest, MissingFontAndBadSizesAreRefusedWithBalloons)
{
    DialogScripts dialogs;
    dialogs.Then([&](QDialog& d) {
        TFormSymbolPick& f = Form(d);
        // The style names a font that is not installed, so the font box starts with nothing
        // selected.
        EXPECT_EQ(f.BoxFont->currentIndex(), -1);
        const struct {
            const char* Size;
            bool ChooseFont;
            // The widget the balloon must point at.
            QWidget* At;
            QString Text;
        } refused[] = {
            {"10", false, f.BoxFont, QStringLiteral("Не введено значение.")},
            {"1x", true, f.BoxSize, QStringLiteral("Значение должно быть числом.")},
            {"", true, f.BoxSize, QStringLiteral("Значение должно быть числом.")},
            {"0", true, f.BoxSize, QStringLiteral("Недопустимое значение размера шрифта символа стиля: 0")},
        };
        // The rounds build on each other. The first has a valid size, so only the missing font can
        // be refused. From the second on a font is chosen, and just the size is wrong: not a
        // number, empty, or a number out of range that the message repeats.
        for (const auto& r : refused) {
            SCOPED_TRACE(r.Size);
            // Chosen once; the later rounds find the font already selected.
            if (r.ChooseFont && f.BoxFont->currentIndex() < 0)
                f.BoxFont->setCurrentIndex(f.BoxFont->findText(QStringLiteral("DejaVu Sans")));
            SetSize(f, QString::fromLatin1(r.Size));
            messages_.Clear();
            f.BOk->click();
            EXPECT_TRUE(d.isVisible());
            const QList<platform::ShownMessage> balloons = messages_.OfKind(MessageKind::Balloon);
            ASSERT_EQ(balloons.size(), 1);
            EXPECT_EQ(balloons[0].Caption, QStringLiteral("Ошибка"));
            EXPECT_EQ(balloons[0].Text, r.Text);
            EXPECT_EQ(balloons[0].Balloon.Control, r.At);
        }
        // After four refusals the same dialog must still accept valid values.
        SetSize(f, QStringLiteral("16"));
        f.BOk->click();
        EXPECT_FALSE(d.isVisible());
    });
    Style s = FontSymbol(50);
    s.SetSymbolFontName(QStringLiteral("Шрифт, которого нет"));
    ASSERT_TRUE(PickSymbolStyle(s));
    EXPECT_EQ(s.SymbolFontName(), QStringLiteral("DejaVu Sans"));
    EXPECT_EQ(s.SymbolFontSize(), 16);
}

TEST_F(SymbolPickTest, ArrowKeysWrapAtTheGridsEdges)
{
    DialogScripts dialogs;
    dialogs.Then([&](QDialog& d) {
        TFormSymbolPick& f = Form(d);
        QTableWidget* g = f.BoxSymbol;
        const struct {
            // The cell to start from, then the key, then the cell it must lead to.
            int Row, Column;
            Qt::Key Key;
            int ToRow, ToColumn;
        } moves[] = {
            {3, 0, Qt::Key_Left, 2, 15},   // first column: last column of the row above
            {0, 0, Qt::Key_Left, 0, 0},    // ... but not from the first row
            {3, 15, Qt::Key_Right, 4, 0},  // last column: first column of the next row
            {16, 15, Qt::Key_Right, 0, 0}, // last row: back to the first
            {3, 5, Qt::Key_Left, 3, 4},    // inside the grid the keys move as usual
            {3, 5, Qt::Key_Right, 3, 6},
        };
        for (const auto& m : moves) {
            SCOPED_TRACE(testing::Message() << m.Row << "," << m.Column << " key " << m.Key);
            // Each move starts from its own cell and does not depend on the one before.
            g->setCurrentCell(m.Row, m.Column);
            KeyClick(g, m.Key);
            EXPECT_EQ(g->currentRow(), m.ToRow);
            EXPECT_EQ(g->currentColumn(), m.ToColumn);
        }
        g->setCurrentCell(3, 0);
        KeyClick(g, Qt::Key_Left);
        // From row 3, column 0 the key leads to row 2, column 15, which is 79. A wrapped move must
        // update the style just as a click does.
        EXPECT_EQ(f.EditedStyle().SymbolCharacter(), 32 + 2 * 16 + 15); // written back
        KeyClick(g, Qt::Key_Escape);
    });
    Style s = FontSymbol(100);
    EXPECT_FALSE(PickSymbolStyle(s));
    // The key moves changed only the form's style, and Escape discards it.
    EXPECT_EQ(s.SymbolCharacter(), 100);
}

TEST_F(SymbolPickTest, TheSymbolFontFilterIsRememberedForTheNextDialog)
{
    // Set before the dialog is built, since the first script expects the box to be ticked from the
    // start.
    SymbolPickSymbolFontsOnly = true;
    QStringList symbolFonts;
    DialogScripts dialogs;
    dialogs.Then([&](QDialog& d) {
        TFormSymbolPick& f = Form(d);
        EXPECT_TRUE(f.CheckBoxSymbolFont->isChecked());
        for (int i = 0; i < f.BoxFont->count(); ++i) {
            const QString name = f.BoxFont->itemText(i);
            symbolFonts << name;
            // With the filter on, the list may offer only families that Qt reports as having the
            // symbol writing system.
            EXPECT_TRUE(QFontDatabase::writingSystems(name).contains(QFontDatabase::Symbol))
                << name.toStdString();
            EXPECT_FALSE(name.startsWith(QStringLiteral("WST_")));
        }
        f.CheckBoxSymbolFont->click();
        // Unticking the box refills the run-wide font list at once, while the dialog is still
        // open.
        EXPECT_EQ(SymbolPickFontNames, QFontDatabase::families());
        f.BCancel->click();
    });
    Style s = FontSymbol(60);
    EXPECT_FALSE(PickSymbolStyle(s));
    // The filter belongs to the picker and not to the style, so it is remembered even after
    // Cancel.
    EXPECT_FALSE(SymbolPickSymbolFontsOnly);
    // Shows that the filter did leave fonts out; otherwise the comparison of the two lists would
    // mean nothing.
    EXPECT_LT(symbolFonts.size(), QFontDatabase::families().size());

    dialogs.Then([&](QDialog& d) {
        TFormSymbolPick& f = Form(d);
        EXPECT_FALSE(f.CheckBoxSymbolFont->isChecked());
        EXPECT_EQ(f.BoxFont->count(), QFontDatabase::families().size());
        // DejaVu Sans is the style's own font and is found again in the full list.
        EXPECT_EQ(f.BoxFont->currentText(), QStringLiteral("DejaVu Sans"));
        f.BCancel->click();
    });
    EXPECT_FALSE(PickSymbolStyle(s));
}

TEST_F(SymbolPickTest, APickedColourIsKeptInUsercolorsAndOfferedNextTime)
{
    const QColor chosen(20, 140, 60);
    DialogScripts dialogs;
    // The scripts run in the order in which dialogs open. Clicking BColorPick opens the colour
    // dialog inside this script, the next script serves it, and click() returns only when it is
    // closed. The checks after the click therefore see the chosen colour.
    dialogs.Then([&](QDialog& d) {
        TFormSymbolPick& f = Form(d);
        f.BColorPick->click();
        EXPECT_EQ(f.BoxColor->Color(), engine::ColorFromQColor(chosen));
        EXPECT_EQ(f.EditedStyle().SymbolVectorColor(), engine::ColorFromQColor(chosen));
        f.BOk->click();
    });
    dialogs.Then([&](QDialog& d) {
        // The cast and the search for buttons need Qt's own colour dialog, built from widgets.
        auto& c = static_cast<QColorDialog&>(d);
        c.setCurrentColor(chosen);
        // Finds the button that stores the current colour as a custom one by its English text, so
        // the test relies on untranslated Qt strings.
        for (QPushButton* b : d.findChildren<QPushButton*>())
            if (b->text().contains(QStringLiteral("Custom")))
                b->click();
        d.accept();
    });
    Style s = VectorSymbol(40, 0);
    ASSERT_TRUE(PickSymbolStyle(s));
    EXPECT_EQ(s.SymbolVectorColor(), engine::ColorFromQColor(chosen));
    // Read from the scratch folder that SetUp made the program folder.
    const TUserColors saved =
        ReadUserColorsText(testsupport::readBytes(dir_.file(QStringLiteral("usercolors.dat"))));
    EXPECT_EQ(saved[0], engine::ColorFromQColor(chosen));

    // A new run starts with white custom colours; the next dialog offers the saved one again.
    SetCurrentUserColors(DefaultUserColors());
    // The second round presses the same button but only looks at what is offered; both dialogs are
    // cancelled.
    dialogs.Then([&](QDialog& d) {
        Form(d).BColorPick->click();
        Form(d).BCancel->click();
    });
    dialogs.Then([&](QDialog& d) {
        // The colours in memory were just reset, so this one can only have come from
        // usercolors.dat.
        EXPECT_EQ(QColorDialog::customColor(0), chosen);
        // The starting colour comes from the style, which kept the colour chosen in the first
        // round.
        EXPECT_EQ(static_cast<QColorDialog&>(d).currentColor(), chosen);
        d.reject();
    });
    EXPECT_FALSE(PickSymbolStyle(s));
    // The order of names confirms that each colour dialog opened from within its picker.
    EXPECT_EQ(dialogs.Shown,
              QStringList({"FormSymbolPick", "ColorDialog1", "FormSymbolPick", "ColorDialog1"}));
}
