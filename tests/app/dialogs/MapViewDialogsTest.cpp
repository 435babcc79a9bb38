// The small dialogs of the map window's view commands: the scale and centre dialog, the whole-layer
// list and the picture export settings, each with its linking, filtering, checks and results.
#include "app/dialogs/TFormExportPict.h"
#include "app/dialogs/TFormViewEntireLayer.h"
#include "app/dialogs/TFormZoomTo.h"
#include "core/base/Messages.h"
#include "core/gui/EditFilters.h"
#include "engine/view/EngineDialog.h"
#include "platform/RecordingMessageService.h"

#include "common/TestSupport.h"
#include "common/WidgetInput.h"

#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

using platform::MessageKind;

// The engine's dialog runner for one test.
struct DialogRunnerScope {
    // Installs the runner for the whole process. The destructor puts back an empty one, not the
    // runner that was there before, so two scopes must follow each other and not nest: the end of
    // an inner one would leave the outer without its runner.
    explicit DialogRunnerScope(engine::DialogRunner Runner) { engine::SetDialogRunner(std::move(Runner)); }
    ~DialogRunnerScope() { engine::SetDialogRunner({}); }
};

// The filters beep on a removed character; tests stay quiet.
struct QuietBeepScope {
    // Installs a callable that does nothing, while the destructor hands back {}, so the silence
    // ends with the fixture.
    QuietBeepScope()
    {
        SetEditFilterBeep([] {});
    }
    ~QuietBeepScope() { SetEditFilterBeep({}); }
};

// Replaces the text as a user would. clear() is already a change of text, so a linked edit first
// sees an empty value and then one value per typed character. The focus stays in Edit, which
// matters to the later checks of where a refusal moves it.
void Retype(QLineEdit* Edit, const QString& Text)
{
    Edit->setFocus();
    Edit->clear();
    testsupport::TypeText(Edit, Text);
}

class MapViewDialogs : public ::testing::Test {
protected:
    // gtest builds the fixture anew for every test, so recorded messages never carry over from one
    // test to the next. Within a test they pile up until Clear().
    platform::RecordingMessageService Messages;
    QuietBeepScope Quiet;
    testsupport::ScratchDir Scratch;
};

} // namespace

// The link is size = scale * paper width. With a width of 20 a scale of 500 gives 10000, and a
// size of 100 gives the scale 5. The edit that is typed in keeps its text as typed; the other one
// is written with 8 decimals.
TEST_F(MapViewDialogs, ZoomToLinksSizeAndScaleThroughThePaperWidth)
{
    TFormZoomTo dialog;
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Задать масштаб"));
    EXPECT_EQ(dialog.BOk->text(), QStringLiteral("Задать"));
    EXPECT_TRUE(dialog.BOk->isDefault());
    EXPECT_EQ(dialog.BCancel->text(), QStringLiteral("Отменить"));
    dialog.BeginFill();
    dialog.SetPaperWidth(20);
    dialog.EditWnd->setText(QStringLiteral("1234.5"));
    dialog.EditZoom->setText(QStringLiteral("abc")); // not filtered nor linked while filling
    dialog.EndFill();
    dialog.show();
    // The two texts contradict each other on purpose: neither EndFill() nor show() may filter or
    // link what was set during the fill.
    EXPECT_EQ(dialog.EditWnd->text(), QStringLiteral("1234.5"));
    EXPECT_EQ(dialog.EditZoom->text(), QStringLiteral("abc"));

    Retype(dialog.EditZoom, QStringLiteral("500"));
    EXPECT_EQ(dialog.EditWnd->text(), QStringLiteral("10000.00000000"));
    // No key is pressed here, so this shows that the link follows any change of the text outside a
    // fill, not just typing.
    dialog.EditZoom->clear();
    EXPECT_EQ(dialog.EditWnd->text(), QString());
    Retype(dialog.EditWnd, QStringLiteral("100"));
    EXPECT_EQ(dialog.EditZoom->text(), QStringLiteral("5.00000000"));
    // A lone minus gets through the filter because it may begin a negative number, but it does not
    // convert to one yet.
    Retype(dialog.EditWnd, QStringLiteral("-"));
    EXPECT_EQ(dialog.EditZoom->text(), QString()) << "a text that is not a number empties the other edit";
    // The ninth decimal is dropped while typing, not rounded, or the text would end in 79. The
    // linked scale is rounded: 0.12345678 / 20 = 0.006172839, shown as 0.00617284.
    Retype(dialog.EditWnd, QStringLiteral("0.123456789"));
    EXPECT_EQ(dialog.EditWnd->text(), QStringLiteral("0.12345678")) << "8 decimals at most";
    EXPECT_EQ(dialog.EditZoom->text(), QStringLiteral("0.00617284"));

    // Letters vanish from every edit; a comma becomes the decimal point.
    for (QLineEdit* edit : {dialog.EditWnd, dialog.EditZoom, dialog.EditCenterX, dialog.EditCenterY}) {
        SCOPED_TRACE(edit->objectName().toStdString());
        // Typed key by key: x, ф and y are dropped and the comma turns into a point, which leaves
        // 12.5.
        Retype(edit, QStringLiteral("1x2ф,5y"));
        EXPECT_EQ(edit->text(), QStringLiteral("12.5"));
    }
    // Of the linked pair the scale was typed last, so it decides: 12.5 * 20 = 250. The two centre
    // edits that followed it in the loop must leave both values alone.
    EXPECT_EQ(dialog.EditZoom->text(), QStringLiteral("12.5"));
    EXPECT_EQ(dialog.EditWnd->text(), QStringLiteral("250.00000000"));
}

TEST_F(MapViewDialogs, ZoomToOkRefusesSizesNotAboveZeroAndFillsTheCentre)
{
    TFormZoomTo dialog;
    dialog.SetPaperWidth(20);
    dialog.show();
    const QString warning = QStringLiteral("Значение не может быть меньше или равным 0.");

    struct Case {
        const char* Size;
        const char* Scale;   // typed after the size
        const char* Refused; // the edit that gets the balloon, nullptr when OK passes
        const char* SizeAfter;
    };
    // OK turns an empty size into 0, then checks the size and after it the scale. A scale of 0
    // links back to a size of 0.00000000 and an empty scale to an empty size, so both of those
    // rows are refused at the size. In the row 0.00000001 the size itself passes, but 0.00000001 /
    // 20 has nothing left within 8 decimals, and the balloon goes to the scale.
    const Case cases[] = {
        {"0", nullptr, "EditWnd", "0"},
        {"", nullptr, "EditWnd", "0"},
        {"-5", nullptr, "EditWnd", "-5"},
        {"100", "0", "EditWnd", "0.00000000"},
        {"100", "", "EditWnd", "0"},
        {"0.00000001", nullptr, "EditZoom", "0.00000001"}, // the scale rounds to 0
        {"100", nullptr, nullptr, "100"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("size '") + c.Size + "' scale '" + (c.Scale ? c.Scale : "-") + "'");
        Messages.Clear();
        // The result of the previous row would otherwise still be there, and a click that did
        // nothing could pass for a refusal or an acceptance.
        dialog.setResult(mrNone);
        Retype(dialog.EditWnd, QString::fromUtf8(c.Size));
        if (c.Scale)
            Retype(dialog.EditZoom, QString::fromUtf8(c.Scale));
        // One centre edit is empty and the other filled, so that an accepted OK shows both sides
        // of the rule: the empty one becomes 0 and 7.5 is kept.
        dialog.EditCenterX->clear();
        dialog.EditCenterY->setText(QStringLiteral("7.5"));
        dialog.BOk->click();
        // Checked for refused rows too, because the empty size is rewritten to 0 even when OK then
        // refuses it.
        EXPECT_EQ(dialog.EditWnd->text(), QString::fromUtf8(c.SizeAfter));
        const QList<platform::ShownMessage> balloons = Messages.OfKind(MessageKind::Balloon);
        if (c.Refused) {
            EXPECT_EQ(dialog.result(), mrNone);
            ASSERT_EQ(balloons.size(), 1);
            EXPECT_EQ(balloons[0].Caption, QStringLiteral("Предупреждение"));
            EXPECT_EQ(balloons[0].Text, warning);
            EXPECT_EQ(balloons[0].Balloon.Icon, platform::BalloonIcon::Warning);
            ASSERT_NE(balloons[0].Balloon.Control, nullptr);
            EXPECT_EQ(balloons[0].Balloon.Control->objectName(), QString::fromUtf8(c.Refused));
            // The focus has to move in some rows: after a typed scale it stands in EditZoom and
            // must go to EditWnd, and in the row 0.00000001 it goes the other way.
            EXPECT_EQ(dialog.focusWidget(), balloons[0].Balloon.Control);
            EXPECT_TRUE(dialog.isVisible());
        } else {
            EXPECT_EQ(dialog.result(), mrYes);
            EXPECT_TRUE(balloons.isEmpty());
            EXPECT_EQ(dialog.EditCenterX->text(), QStringLiteral("0"));
            EXPECT_EQ(dialog.EditCenterY->text(), QStringLiteral("7.5"));
            // The accepted OK has closed the dialog; it is shown again so that Cancel can be
            // clicked after the loop.
            dialog.show();
        }
    }
    dialog.BCancel->click();
    EXPECT_EQ(dialog.result(), mrCancel);
}

TEST_F(MapViewDialogs, EntireLayerReturnsTheEntryChosenByOkOrDoubleClick)
{
    const QStringList names{QStringLiteral("Участки"), QStringLiteral("Дороги"), QStringLiteral("(все)")};
    // Preselects the last of the three rows, so a plain OK has an entry to return and a double
    // click on another row has something to change.
    auto shown = [&](TFormViewEntireLayer& Dialog) {
        Dialog.ListBoxLayers->addItems(names);
        Dialog.ListBoxLayers->setCurrentRow(2);
        Dialog.show();
    };
    {
        TFormViewEntireLayer dialog;
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Показать слой полностью"));
        EXPECT_EQ(dialog.Label1->text(), QStringLiteral("Слои"));
        EXPECT_EQ(dialog.BOk->text(), QStringLiteral("Показать"));
        EXPECT_TRUE(dialog.BOk->isDefault());
        shown(dialog);
        dialog.BOk->click();
        EXPECT_EQ(dialog.result(), mrYes);
        EXPECT_EQ(dialog.SelectedLayer(), QStringLiteral("(все)"));
    }
    {
        TFormViewEntireLayer dialog;
        shown(dialog);
        QListWidget* list = dialog.ListBoxLayers;
        // visualItemRect() is in viewport coordinates, so the click goes to the viewport and not
        // to the list itself. Row 1 is hit while row 2 is current: the double click has to select
        // the entry as well as accept it.
        testsupport::DoubleClick(list->viewport(), list->visualItemRect(list->item(1)).center());
        EXPECT_EQ(dialog.result(), mrYes);
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_EQ(dialog.SelectedLayer(), QStringLiteral("Дороги"));
    }
    {
        TFormViewEntireLayer dialog;
        shown(dialog);
        testsupport::KeyClick(&dialog, Qt::Key_Escape);
        EXPECT_EQ(dialog.result(), mrCancel);
    }
}

TEST_F(MapViewDialogs, ExportBrowseStartsOnTheFilterOfTheNameAndGivesTheFiltersExtension)
{
    TFormExportPict dialog;
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Настройка экспорта окна"));
    EXPECT_TRUE(dialog.EditFileName->isReadOnly());
    EXPECT_EQ(dialog.SaveDialog1->windowTitle(), QStringLiteral("Сохранить файл"));
    const QStringList filters = dialog.SaveDialog1->nameFilters();
    ASSERT_EQ(filters.size(), 7);
    EXPECT_EQ(filters[2], QStringLiteral("Jpeg (*.jpg)"));
    EXPECT_EQ(filters[5], QStringLiteral("Png (*.png)"));
    dialog.show();

    struct Case {
        const char* Start;
        int StartFilter;    // 1-based, as the dialog shows it
        const char* Choose; // the filter picked by the user
        const char* Result;
    };
    // The last extension picks the starting filter without regard to case, so plan.WMF starts on
    // 1; an unknown or absent extension starts on 3, Jpeg. Afterwards the chosen filter's
    // extension replaces the last one only: plan.v2.tif becomes plan.v2.gif, and noext simply
    // gains .psd.
    const Case cases[] = {
        {"map.jpg", 3, "Png (*.png)", "map.png"},
        {"map.xyz", 3, "Bitmap (*.bmp)", "map.bmp"},
        {"plan.WMF", 1, "Windows metafile (*.wmf)", "plan.wmf"},
        {"plan.v2.tif", 4, "Gif (*.gif)", "plan.v2.gif"},
        {"noext", 3, "Adobe Photoshop (*.psd)", "noext.psd"},
        {"a.png", 6, "Tiff (*.tif)", "a.tif"},
        {"a.psd", 7, "Jpeg (*.jpg)", "a.jpg"},
        {"a.gif", 5, "Png (*.png)", "a.png"},
        {"a.bmp", 2, "Png (*.png)", "a.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Start);
        const QString start = Scratch.file(QString::fromUtf8(c.Start));
        int seenFilter = 0;
        QString seenName;
        // Stands in for the user. It first notes how the file dialog was prepared and only then
        // changes the filter, since selecting first would hide the starting one. No new name is
        // entered, so the result must be built from the old name.
        DialogRunnerScope runner([&](QDialog& Dialog) {
            auto* files = qobject_cast<QFileDialog*>(&Dialog);
            // A filter that is not in the list gives -1 + 1 = 0, which no row expects.
            seenFilter = int(files->nameFilters().indexOf(files->selectedNameFilter())) + 1;
            seenName = files->selectedFiles().value(0);
            files->selectNameFilter(QString::fromUtf8(c.Choose));
            return int(QDialog::Accepted);
        });
        dialog.EditFileName->setText(start);
        dialog.BBrowse->click();
        EXPECT_EQ(seenFilter, c.StartFilter);
        EXPECT_EQ(QFileInfo(seenName).fileName(), QString::fromUtf8(c.Start));
        EXPECT_EQ(dialog.EditFileName->text(), Scratch.file(QString::fromUtf8(c.Result)));
    }

    // The Space key in the name opens the same dialog; a cancelled dialog changes nothing.
    int runs = 0;
    // The runners of the loop are gone by now, one per pass, so this one is the only one
    // installed.
    DialogRunnerScope runner([&](QDialog&) {
        ++runs;
        return int(QDialog::Rejected);
    });
    dialog.EditFileName->setText(Scratch.file(QStringLiteral("keep.jpg")));
    testsupport::KeyClick(dialog.EditFileName, Qt::Key_Space);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(dialog.EditFileName->text(), Scratch.file(QStringLiteral("keep.jpg")));
    // Any other key must not open the dialog, so the count stays at 1.
    testsupport::KeyClick(dialog.EditFileName, Qt::Key_A);
    EXPECT_EQ(runs, 1);
}

// The paper of 20 by 10 fixes the ratio at 2 to 1: width 30 gives height 15, and height 4 gives
// width 8. The third decimal of 4.567 is cut off before linking, so the height is 4.56 / 2 = 2.28.
TEST_F(MapViewDialogs, ExportSizeKeepsTheWindowsProportion)
{
    TFormExportPict dialog;
    dialog.BeginFill();
    dialog.SetPaperSize(20, 10);
    dialog.EditWidth->setText(QStringLiteral("20.00"));
    dialog.EditHeight->setText(QStringLiteral("10.00"));
    dialog.EndFill();
    dialog.show();
    Retype(dialog.EditWidth, QStringLiteral("30"));
    EXPECT_EQ(dialog.EditHeight->text(), QStringLiteral("15.00"));
    Retype(dialog.EditHeight, QStringLiteral("4"));
    EXPECT_EQ(dialog.EditWidth->text(), QStringLiteral("8.00"));
    Retype(dialog.EditWidth, QStringLiteral("4.567"));
    EXPECT_EQ(dialog.EditWidth->text(), QStringLiteral("4.56")) << "2 decimals at most";
    EXPECT_EQ(dialog.EditHeight->text(), QStringLiteral("2.28"));
    Retype(dialog.EditHeight, QStringLiteral("x"));
    EXPECT_EQ(dialog.EditHeight->text(), QString());
    EXPECT_EQ(dialog.EditWidth->text(), QString()) << "no number empties the other edit";
}

TEST_F(MapViewDialogs, ExportOkChecksInOrderWithTheMessagesTheUserReads)
{
    TFormExportPict dialog;
    dialog.SetPaperSize(20, 10);
    // No such file exists in the scratch folder, so OK asks nothing about replacing it and goes
    // straight to the sizes.
    dialog.EditFileName->setText(Scratch.file(QStringLiteral("new.png")));
    dialog.show();
    const QString widthLow = QStringLiteral("Ширина не может быть меньше или равной 0.");
    const QString heightLow = QStringLiteral("Высота не может быть меньше или равной 0.");
    const QString widthHigh = QStringLiteral("Ширина не может превышать 100 см.");
    const QString heightHigh = QStringLiteral("Высота не может превышать 100 см.");
    struct Case {
        const char* Width;
        const char* Height;
        QString Message; // empty: OK passes
        const char* Control;
    };
    // Both limits are tested at their edges: 0.01 and 100 pass, 0 and 100.01 do not. Rows with two
    // bad values fix the order: 0 x 0 names the width, 200 x 0 names the height because both lower
    // limits come before the width's upper one, and -1 x 200 names the width.
    const Case cases[] = {
        {"100", "100", {}, nullptr},
        {"0.01", "0.01", {}, nullptr},
        {"100.01", "50", widthHigh, "EditWidth"},
        {"0", "10", widthLow, "EditWidth"},
        {"", "10", widthLow, "EditWidth"},
        {"10", "0", heightLow, "EditHeight"},
        {"10", "", heightLow, "EditHeight"},
        {"10", "100.01", heightHigh, "EditHeight"},
        {"0", "0", widthLow, "EditWidth"},
        {"200", "0", heightLow, "EditHeight"},
        {"-1", "200", widthLow, "EditWidth"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.Width) + " x " + c.Height);
        Messages.Clear();
        dialog.setResult(mrNone);
        // Without the fill the link would spoil the rows. For 100.01 x 50, setting the height to
        // 50 would pull the width back to 100.00, and OK would pass.
        dialog.BeginFill();
        dialog.EditWidth->setText(QString::fromUtf8(c.Width));
        dialog.EditHeight->setText(QString::fromUtf8(c.Height));
        dialog.EndFill();
        dialog.BOk->click();
        const QList<platform::ShownMessage> balloons = Messages.OfKind(MessageKind::Balloon);
        if (c.Message.isEmpty()) {
            EXPECT_EQ(dialog.result(), mrYes);
            EXPECT_TRUE(Messages.Shown.isEmpty());
            EXPECT_EQ(dialog.EditWidth->text(), QString::fromUtf8(c.Width)) << "nothing relinked";
            dialog.show();
            continue;
        }
        EXPECT_EQ(dialog.result(), mrNone);
        ASSERT_EQ(balloons.size(), 1);
        EXPECT_EQ(balloons[0].Caption, QStringLiteral("Предупреждение"));
        EXPECT_EQ(balloons[0].Text, c.Message);
        ASSERT_NE(balloons[0].Balloon.Control, nullptr);
        EXPECT_EQ(balloons[0].Balloon.Control->objectName(), QString::fromUtf8(c.Control));
        EXPECT_EQ(dialog.focusWidget(), balloons[0].Balloon.Control);
    }
}

TEST_F(MapViewDialogs, ExportAsksBeforeAnExistingFileIsReplaced)
{
    const QString file = Scratch.file(QStringLiteral("old.jpg"));
    // The file must exist for the question to come up at all; its content serves the last check of
    // the test.
    testsupport::writeBytes(file, "jpeg");
    TFormExportPict dialog;
    dialog.SetPaperSize(20, 10);
    dialog.EditFileName->setText(file);
    dialog.show();
    const QString question = QStringLiteral("Файл \"%1\" существует.\rПерезаписать?").arg(file);

    // No: back to the dialog at the file name, before any size check.
    dialog.EditWidth->setFocus();
    dialog.BeginFill();
    dialog.EditWidth->setText(QStringLiteral("0"));
    dialog.EditHeight->setText(QStringLiteral("0"));
    dialog.EndFill();
    Messages.Answer(platform::MessageButton::No);
    // Both sizes are 0 and would be refused, so a single recorded message proves that the question
    // comes before the size checks and that No ends OK there.
    dialog.BOk->click();
    ASSERT_EQ(Messages.Shown.size(), 1);
    EXPECT_EQ(Messages.Shown[0].Kind, MessageKind::Question);
    EXPECT_EQ(Messages.Shown[0].Text, question);
    EXPECT_EQ(Messages.Shown[0].Buttons,
              platform::MessageButton::Ok | platform::MessageButton::No | platform::MessageButton::Cancel);
    EXPECT_EQ(dialog.result(), mrNone);
    EXPECT_EQ(dialog.focusWidget(), dialog.EditFileName);

    // Cancel: refused as well, the focus stays where it was.
    Messages.Clear();
    // No has left the focus in the file name; it is moved away so that a Cancel which wrongly went
    // there would be noticed.
    dialog.EditWidth->setFocus();
    Messages.Answer(platform::MessageButton::Cancel);
    dialog.BOk->click();
    EXPECT_EQ(Messages.Shown.size(), 1);
    EXPECT_EQ(dialog.result(), mrNone);
    EXPECT_EQ(dialog.focusWidget(), dialog.EditWidth);

    // OK: on to the size checks, then accepted once the size is right.
    Messages.Clear();
    // The sizes are still 0, so consent alone is not enough: the question is recorded first and
    // the balloon for the width second.
    Messages.Answer(platform::MessageButton::Ok);
    dialog.BOk->click();
    ASSERT_EQ(Messages.Shown.size(), 2);
    EXPECT_EQ(Messages.Shown[1].Text, QStringLiteral("Ширина не может быть меньше или равной 0."));
    EXPECT_EQ(dialog.result(), mrNone);
    Messages.Clear();
    dialog.BeginFill();
    dialog.EditWidth->setText(QStringLiteral("20.00"));
    dialog.EditHeight->setText(QStringLiteral("10.00"));
    dialog.EndFill();
    // The consent given before the refused size is not remembered. Each OK asks again, hence the
    // new answer here and the one message expected below.
    Messages.Answer(platform::MessageButton::Ok);
    dialog.BOk->click();
    EXPECT_EQ(Messages.Shown.size(), 1);
    EXPECT_EQ(dialog.result(), mrYes);

    dialog.show();
    dialog.BCancel->click();
    EXPECT_EQ(dialog.result(), mrCancel);
    EXPECT_EQ(testsupport::readBytes(file), QByteArray("jpeg")) << "the dialog itself writes nothing";
}
