// The style palette "Стили" as the surveyor uses it from the main window: the empty palette, the
// whole file written on the first change, captions, styles taken from the selection or picked,
// applying an entry to the current style, the label styles and the selected objects (read back
// through GDAL), and the failures the user is told about.
#include "FinishingTestSupport.h"

#include "app/mapwindow/MapWindowHost.h"
#include "core/base/IniFiles.h"
#include "core/settings/StyleText.h"
#include "documents/TFormStylesWnd.h"

#include <QComboBox>
#include <QFile>
#include <QToolButton>

namespace {

// Drives the style palette the way a user does, by main window action, hover, click and popup
// command, and checks the outcome in the ini file, on the buttons and in CurrentStyle. An entry is
// stored as kind|style|caption under ITEM0 to ITEM99 of the STYLES section. The popup commands
// take no button number, so Hover has to come before a command meant for another button.
// WholeStyle and Item give both sides of a comparison as text, while CentreColour and Blank judge
// the drawn icon.
class StylePalette : public FinishingTest {
protected:
    // Returns null when the action left no window or one of another type, so callers assert the
    // result before using it.
    TFormStylesWnd* ShowPalette()
    {
        Trigger("ACT_STYLES_WND");
        return dynamic_cast<TFormStylesWnd*>(Form->FStylesWindow.data());
    }
    // Buttons are found by object name, Btn0 to Btn99; a number without a button gives null.
    static QToolButton* Button(TFormStylesWnd& P, int N)
    {
        return P.findChild<QToolButton*>(QStringLiteral("Btn%1").arg(N));
    }
    // The mouse moves over button N: every command then works on it.
    static void Hover(TFormStylesWnd& P, int N) { testsupport::MoveTo(Button(P, N), QPoint(15, 15)); }
    // Reads the file rather than the window, so it proves what was really written. The default
    // "<missing>" tells an absent key from one stored with an empty value.
    static QString Item(int N)
    {
        return IniReadString(TFormStylesWnd::StylesFile(), QStringLiteral("STYLES"),
                             QStringLiteral("ITEM%1").arg(N), QStringLiteral("<missing>"));
    }
    // Takes all style parts, so two equal texts mean that nothing the text form carries has
    // changed. A failed conversion marks the test as failed but still returns.
    static QString WholeStyle(const engine::Style& S)
    {
        QString text;
        EXPECT_TRUE(StyleToText(S, StylePartAll, text));
        return text;
    }
    static QColor CentreColour(QToolButton* B)
    {
        return B->icon().pixmap(28, 28).toImage().pixelColor(14, 14);
    }
    // One pixel that is not pure white is enough to return false. A button without an icon gives
    // an image of height zero, so it counts as blank too.
    static bool Blank(QToolButton* B)
    {
        const QImage image = B->icon().pixmap(28, 28).toImage();
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixelColor(x, y) != QColor(Qt::white))
                    return false;
        return true;
    }
};

// Restores the style pickers of the main window.
struct PickerScope {
    // Copied when the scope is created, so a test must declare the scope before it replaces
    // PickStyleExec.
    decltype(PickStyleExec) Saved = PickStyleExec;
    // Runs on an early return from a failed ASSERT as well, so a lambda holding references to a
    // test's locals is not left behind for the next test.
    ~PickerScope() { PickStyleExec = Saved; }
};

} // namespace

TEST_F(StylePalette, StartsEmptyAndEveryChangeWritesTheWholePalette)
{
    engine::Features plots;
    plots.Add(Square(0, 0, 50, 0x00FF00));
    plots.Add(Square(100, 0, 50, 0x0000FF));
    ASSERT_NE(Open({Write(QStringLiteral("plots"), plots)}), nullptr);
    const QString file = TFormStylesWnd::StylesFile();
    // The later checks that a change creates the file mean something only if it is absent at the
    // start.
    ASSERT_FALSE(QFile::exists(file));

    TFormStylesWnd* palette = ShowPalette();
    ASSERT_NE(palette, nullptr);
    EXPECT_TRUE(palette->isVisible());
    EXPECT_EQ(palette->windowTitle(), QStringLiteral("Стили"));
    EXPECT_EQ(palette->size(), QSize(340, 370));
    EXPECT_EQ(WindowKindOf(palette), wkStyles);
    EXPECT_EQ(palette->findChildren<QToolButton*>().size(), 100);
    for (int n = 0; n < 100; ++n) {
        SCOPED_TRACE(n);
        QToolButton* b = Button(*palette, n);
        ASSERT_NE(b, nullptr);
        // Ten buttons to a row with a step of 32 pixels: button 37 is in column 7 of row 3, at x =
        // 10 + 224 = 234 and y = 10 + 96 = 106.
        EXPECT_EQ(b->geometry(), QRect(10 + n % 10 * 32, 10 + n / 10 * 32, 30, 30));
        EXPECT_TRUE(b->toolTip().isEmpty());
    }
    Trigger("ACT_STYLES_WND");
    EXPECT_EQ(Form->FStylesWindow.data(), palette) << "made once";

    // A click on an empty button changes nothing.
    const QString styleBefore = WholeStyle(CurrentStyle);
    testsupport::Click(Button(*palette, 5), QPoint(15, 15));
    EXPECT_EQ(WholeStyle(CurrentStyle), styleBefore);
    // Neither showing the palette nor clicking an empty button may create the file; only a change
    // does.
    EXPECT_FALSE(QFile::exists(file));

    // A caption on an empty button: stored with empty kind and style, shown as the hint.
    Hover(*palette, 3);
    // The answer is prepared first because the trigger itself runs the caption dialog.
    AnswerFormDialog(QStringLiteral("Граница"));
    palette->POPUP_STYLE_CAPTION->trigger();
    EXPECT_EQ(Item(3), QStringLiteral("||Граница"));
    EXPECT_EQ(Button(*palette, 3)->toolTip(), QStringLiteral("Граница"));
    QFile raw(file);
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    const QByteArray bytes = raw.readAll();
    // Counting in the raw bytes shows one key per button, although only entry 3 was changed. It
    // would also reveal a duplicate key, which reading by name hides.
    EXPECT_EQ(bytes.count("ITEM"), 100);
    for (int n = 0; n < 100; ++n)
        EXPECT_NE(Item(n), QStringLiteral("<missing>")) << n;

    // "Сохранить кнопке" with nothing selected leaves the entry empty.
    Hover(*palette, 7);
    palette->POPUP_STYLE_ASSIGN->trigger();
    // An entry with no kind, style or caption is stored as an empty value, not as "||".
    EXPECT_EQ(Item(7), QString());
    // With the second region selected: its whole style, kind "3"; the button shows its fill.
    Select(QStringLiteral("plots"), {2});
    Hover(*palette, 7);
    palette->POPUP_STYLE_ASSIGN->trigger();
    const engine::Style second = Layer(QStringLiteral("plots")).GetFeatureByID(2).Style();
    // The caption is empty, but its separator stays, so the text ends with a bar.
    EXPECT_EQ(Item(7), QStringLiteral("3|") + WholeStyle(second) + QStringLiteral("|"));
    // Style colours keep red in the low byte: 0x0000FF of the second square is QColor(255, 0, 0).
    EXPECT_EQ(CentreColour(Button(*palette, 7)), QColor(255, 0, 0));
    EXPECT_EQ(Item(3), QStringLiteral("||Граница")) << "other entries stay";

    // "Сохранить кнопке" while a table window is active changes nothing.
    Trigger("ACT_WND_NEW_TABLE");
    // The new table window is now the active one, so there is no active map whose selection could
    // supply a style.
    ASSERT_EQ(Form->ActiveMapForm(), nullptr);
    Hover(*palette, 8);
    palette->POPUP_STYLE_ASSIGN->trigger();
    EXPECT_EQ(Item(8), QString());

    // "Очистить стиль".
    Hover(*palette, 7);
    palette->POPUP_STYLE_CLEAR->trigger();
    // Entry 7 had no caption, so nothing remains once its style is cleared and the value is empty
    // again.
    EXPECT_EQ(Item(7), QString());
    EXPECT_TRUE(Blank(Button(*palette, 7)));
    EXPECT_TRUE(Texts(platform::MessageKind::Error).isEmpty());
}

TEST_F(StylePalette, ApplyingAnEntryChangesOnlyItsPartOfTheStyleAndTheSelection)
{
    engine::Style text;
    text.SetTextFontName(QStringLiteral("Times New Roman"));
    text.SetTextFontSize(14);
    text.SetTextFontColor(0x0000FF);
    // A text entry also carries a line colour. It is set here so that the test can see it being
    // left out when the entry is applied.
    text.SetLineColor(0x00FF00);
    engine::Style line;
    line.SetLineColor(0xFF0000);
    line.SetLineWidth(3);
    line.SetTextFontName(QStringLiteral("Courier New"));
    const QString ini = TFormStylesWnd::StylesFile();
    // The entries are written before the palette is first shown, so that it finds them in the
    // file.
    ASSERT_TRUE(IniWriteString(ini, QStringLiteral("STYLES"), QStringLiteral("ITEM0"),
                               QStringLiteral("4|") + WholeStyle(text) + QStringLiteral("|Подпись")));
    ASSERT_TRUE(IniWriteString(ini, QStringLiteral("STYLES"), QStringLiteral("ITEM1"),
                               QStringLiteral("2|") + WholeStyle(line) + QStringLiteral("|")));
    ASSERT_TRUE(IniWriteString(ini, QStringLiteral("STYLES"), QStringLiteral("ITEM2"),
                               QStringLiteral("3|x,y,z|Битый")));

    engine::Features labels;
    labels.Add(Text({10, 10}, QStringLiteral("A-1")));
    labels.Add(Text({100, 10}, QStringLiteral("A-2")));
    ASSERT_NE(Open({Write(QStringLiteral("labels"), labels)}), nullptr);
    W->MakeLayerEditable(QStringLiteral("labels"));
    // Only the first label is selected; the second serves as the control that must keep its own
    // font.
    Select(QStringLiteral("labels"), {1});
    const qint32 lineColourBefore = CurrentStyle.LineColor();

    TFormStylesWnd* palette = ShowPalette();
    ASSERT_NE(palette, nullptr);
    EXPECT_EQ(Button(*palette, 0)->toolTip(), QStringLiteral("Подпись"));
    EXPECT_FALSE(Blank(Button(*palette, 0))) << "the text sample is drawn";
    EXPECT_TRUE(Blank(Button(*palette, 2))) << "an unreadable entry stays blank";

    // The text entry: the text part of the current style and of the three label styles, and the
    // selected text of the editable layer; the line part stays.
    testsupport::Click(Button(*palette, 0), QPoint(15, 15));
    EXPECT_EQ(CurrentStyle.TextFontName(), QStringLiteral("Times New Roman"));
    EXPECT_EQ(CurrentStyle.TextFontSize(), 14);
    EXPECT_EQ(CurrentStyle.LineColor(), lineColourBefore);
    for (const engine::Style* s :
         {&RememberedParams.AreaLabelTextStyle, &RememberedParams.DistanceLabelTextStyle,
          &RememberedParams.VertexNumberTextStyle}) {
        EXPECT_EQ(s->TextFontName(), QStringLiteral("Times New Roman"));
        EXPECT_EQ(s->TextFontColor(), 0x0000FF);
    }
    const auto objects = Objects(QStringLiteral("labels"));
    ASSERT_EQ(objects.size(), 2u);
    EXPECT_TRUE(objects[0].Style.contains(QStringLiteral("Times New Roman")))
        << objects[0].Style.toStdString();
    // The style string read through GDAL writes colours as #RRGGBB, so 0x0000FF comes back as
    // #ff0000. Lower case makes the check independent of how the hex digits are written.
    EXPECT_TRUE(objects[0].Style.toLower().contains(QStringLiteral("c:#ff0000")))
        << objects[0].Style.toStdString();
    EXPECT_FALSE(objects[1].Style.contains(QStringLiteral("Times New Roman"))) << "not selected";

    // The line entry: only the line part.
    testsupport::Click(Button(*palette, 1), QPoint(15, 15));
    EXPECT_EQ(CurrentStyle.LineColor(), 0xFF0000);
    EXPECT_EQ(CurrentStyle.LineWidth(), 3);
    // The font is still the one from the first click, not the Courier New that the line entry
    // carries.
    EXPECT_EQ(CurrentStyle.TextFontName(), QStringLiteral("Times New Roman"));
    EXPECT_TRUE(Texts(platform::MessageKind::Error).isEmpty());

    // An entry whose style does not read.
    testsupport::Click(Button(*palette, 2), QPoint(15, 15));
    const QStringList errors = Texts(platform::MessageKind::Error);
    ASSERT_EQ(errors.size(), 1);
    // Only the start and the end are compared, because the reader's own message stands between
    // them.
    EXPECT_TRUE(errors[0].startsWith(QStringLiteral("Операция: Применить стиль. Ошибка чтения стиля: ")))
        << errors[0].toStdString();
    EXPECT_TRUE(errors[0].endsWith(QStringLiteral("\r\rПереприсвойте его"))) << errors[0].toStdString();
    // The failed entry leaves the line colour set by the previous click.
    EXPECT_EQ(CurrentStyle.LineColor(), 0xFF0000);
}

TEST_F(StylePalette, PickingAStyleForAnEmptyButtonAsksItsKindFirst)
{
    ASSERT_NE(Open({Write(QStringLiteral("plots"), engine::Features())}), nullptr);
    TFormStylesWnd* palette = ShowPalette();
    ASSERT_NE(palette, nullptr);
    PickerScope pickers;
    QList<int> kinds;
    // Replaces the picker dialog: it notes the kind it was asked for, changes one colour and
    // returns true, which means accepted.
    PickStyleExec = [&kinds](int Kind, engine::Style& Style, QWidget*) {
        kinds << Kind;
        Style.SetLineColor(0x00FFFF);
        return true;
    };
    QString offered;
    Dialogs.Then([&offered](QDialog& D) {
        auto& d = dynamic_cast<TFormDialog&>(D);
        auto* combo = qobject_cast<QComboBox*>(d.FieldControl(QStringLiteral("B0")));
        ASSERT_NE(combo, nullptr);
        offered = combo->currentText();
        combo->setCurrentIndex(1);
        d.BSave->click();
    });
    Hover(*palette, 10);
    palette->POPUP_STYLE_PICK->trigger();
    EXPECT_EQ(offered, QStringLiteral("Многоугольник"));
    // The second item of the list, index 1, reaches the picker as 1, while the entry below stores
    // the kind as "2".
    EXPECT_EQ(kinds, QList<int>{1});
    const TStylePaletteEntry entry = TStylePaletteEntry::FromText(Item(10));
    EXPECT_EQ(entry.Kind, QStringLiteral("2"));
    // The base style passed in is a default one, so this colour can only come from the stored
    // entry.
    EXPECT_EQ(entry.BuildStyle(engine::Style()).LineColor(), 0x00FFFF);

    // A cancelled picker changes nothing.
    PickStyleExec = [](int, engine::Style& Style, QWidget*) {
        // The style is changed before the refusal, so a palette that ignored the false result
        // would store 0x123456 and fail the comparison.
        Style.SetLineColor(0x123456);
        return false;
    };
    const QString before = Item(10);
    // Button 10 is still the hovered one. Its entry already has a kind, so no answer for the kind
    // dialog is prepared this time.
    palette->POPUP_STYLE_PICK->trigger();
    EXPECT_EQ(Item(10), before);
}

TEST_F(StylePalette, AFailedWriteIsShownAndKeepsTheEntries)
{
    ASSERT_NE(Open({Write(QStringLiteral("plots"), engine::Features())}), nullptr);
    // A folder where the file should be: it cannot be replaced.
    ASSERT_TRUE(QDir().mkpath(TFormStylesWnd::StylesFile()));
    TFormStylesWnd* palette = ShowPalette();
    ASSERT_NE(palette, nullptr);
    Hover(*palette, 0);
    AnswerFormDialog(QStringLiteral("Участки"));
    palette->POPUP_STYLE_CAPTION->trigger();
    const QStringList errors = Texts(platform::MessageKind::Error);
    ASSERT_EQ(errors.size(), 1);
    // The path in the middle of the message depends on the test run, so the text is checked from
    // both ends.
    EXPECT_TRUE(
        errors[0].startsWith(QStringLiteral("Операция: Сохранение стилей\rОшибка: Ошибка открытия файла \"")))
        << errors[0].toStdString();
    EXPECT_TRUE(errors[0].endsWith(QStringLiteral("\" для записи."))) << errors[0].toStdString();
    // The entry is looked up in the window's own list, since there is no file to read it from.
    EXPECT_EQ(palette->FItems.value(0), QStringLiteral("||Участки")) << "the palette keeps the entry";
}
