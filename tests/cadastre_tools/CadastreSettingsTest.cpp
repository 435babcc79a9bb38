// "Настройки кадастровых утилит" on a settings file of the scratch program folder: what it shows, what
// "Сохранить" writes and reads back, the checks in their order, cancelled picks, a file that cannot be
// written, the IN4 field table's editor, and the main window's "Кадастровые настройки".
#include "CadastreToolsTestSupport.h"
#include "app/mainwindow/TFormMain.h"
#include "cadastre_tools/TFormCadSettings.h"
#include "cadastre_tools/TFormSettIN4.h"
#include "common/WidgetInput.h"
#include "core/base/IniFiles.h"
#include "core/gui/TFormSymbolPick.h"
#include "core/settings/StyleText.h"
#include "documents/DocumentSettings.h"
#include "engine/support/Cp1251.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>

using platform::MessageKind;

namespace {

// Runs the cadastral settings dialog and its IN4 field editor through scripts queued before the
// call that opens them. Values travel from the settings file through LoadMapSettings into global
// settings, from there into the dialog's own controls and style copies, and on saving back to the
// globals and the file; the tests check that path at both ends. The globals outlive a test, so the
// fixture resets them around each one. The IN4 field table is a separate file with its own save,
// independent of the dialog's result. ZoneCodes names the zone rows from top to bottom and labels
// failures.
const char* const ZoneCodes[] = {"LEP", "LEP2", "KAN", "TEL", "TEPLO", "VODA", "GAZ", "VODOOHR", "KUL"};

class CadastreSettingsTest : public CadastreToolsWindowTest {
protected:
    // The Keep key of the foreign section lets a later test check that saving leaves the rest of
    // the file alone.
    void SetUp() override
    {
        CadastreToolsWindowTest::SetUp();
        // A settings file with another section only: the cadastral keys are at their start values.
        WriteSettings("[OBJECTS]\r\nKeep=7\r\n");
    }
    // The settings are globals shared by the tests of the process; without this reset a changed
    // width or style would leak into the next test.
    void TearDown() override
    {
        SetDefaultMapSettings();
        SetDefaultCadastreSettings();
        CadastreToolsWindowTest::TearDown();
    }
    // The order matters: the file is replaced, the globals go back to their defaults, and only
    // then is the file loaded. Without the reset a key missing from the new file could keep the
    // value of an earlier load.
    static void WriteSettings(const QByteArray& Bytes)
    {
        ASSERT_TRUE(testsupport::writeBytes(GlobalVar.Settings.IniFile, Bytes));
        SetDefaultMapSettings();
        SetDefaultCadastreSettings();
        LoadMapSettings();
    }
    static QString Stored(const char* Key)
    {
        return IniReadString(GlobalVar.Settings.IniFile, QStringLiteral("CADASTRE"), QString::fromLatin1(Key),
                             QStringLiteral("<none>"));
    }
    // Every style the dialog edits, as text, OTHER's included.
    static QStringList LiveStyles()
    {
        // The order is fixed: six single styles first, then the zone styles with OTHER last, at
        // index 15. The style picker test collects the dialog's copies in the same order and
        // compares by index.
        QStringList texts;
        for (const engine::Style* s :
             {&CadastreSettings.NumericFontStyle, &CadastreSettings.AdjoinBorderStyle,
              &CadastreSettings.NodeStyle, &CadastreSettings.GetLenStyle, &CadastreSettings.GetSqStyle,
              &CadastreSettings.ExtractUgodieStyle}) {
            QString t;
            EXPECT_TRUE(StyleToText(*s, -1, t));
            texts << t;
        }
        for (const engine::Style& s : OgranichenieStyles) {
            QString t;
            EXPECT_TRUE(StyleToText(s, -1, t));
            texts << t;
        }
        return texts;
    }
    // The object name of the control the last balloon points at, read while the dialog is open.
    QString LastBalloonAt() const
    {
        // Gives an empty name when there is no balloon or its control is gone, so a comparison
        // with the expected name fails instead of following a null pointer.
        const QList<platform::ShownMessage> balloons = Messages.OfKind(MessageKind::Balloon);
        return balloons.isEmpty() || !balloons.last().Balloon.Control
                   ? QString()
                   : balloons.last().Balloon.Control->objectName();
    }
};

TEST_F(CadastreSettingsTest, WithoutSectionCadastreTheDefaultsAreShownAndSaved)
{
    // The script is queued before EditCadastreSettings, which returns only when the script has
    // closed the dialog.
    Dialogs.Then([](QDialog& D) {
        auto& d = dynamic_cast<TFormCadSettings&>(D);
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Настройки кадастровых утилит"));
        // Joined into one text, so the number, the titles and the order of the pages are checked
        // together.
        QStringList pages;
        for (int i = 0; i < d.PageControl->count(); ++i)
            pages << d.PageControl->tabText(i);
        EXPECT_EQ(pages.join(QLatin1Char('|')),
                  QStringLiteral("Нумерация|Смежники|Ограничения|Экспорт IN4|Утилиты|Разное"));
        // Eight single buttons and two for each of the nine zone rows: 8 + 2 * 9 = 26.
        EXPECT_EQ(d.StyleButtonCount(), 26);
        EXPECT_EQ(d.findChildren<QPushButton*>().size(), 26 + 3); // the styles, the IN4 fields, save, cancel
        // Default widths in the order of ZoneCodes; for instance the fourth, 0.6, belongs to TEL
        // and the eighth, 50, to VODOOHR.
        const char* const widths[] = {"2", "10", "5", "0.6", "5", "5", "2", "50", "1"};
        for (int k = 0; k < CadSettingsZoneRows; ++k) {
            EXPECT_EQ(d.EditZoneHeight[size_t(k)]->text(), QString::fromLatin1(widths[k])) << ZoneCodes[k];
            EXPECT_FALSE(d.BZoneRegion[size_t(k)]->icon().isNull());
            EXPECT_FALSE(d.BZoneLine[size_t(k)]->icon().isNull());
        }
        EXPECT_EQ(d.EditGetSqStrBefore->text(), QStringLiteral("P="));
        EXPECT_EQ(d.EditGetSqStrAfter->text(), QStringLiteral("га."));
        // The precision is a text of zeros, not a number, so it is compared and stored with its
        // length intact.
        EXPECT_EQ(d.ComboBoxExportPrecision->currentText(), QStringLiteral("00"));
        EXPECT_EQ(d.EditAdjoinBorderHeight->text(), QStringLiteral("1"));
        EXPECT_EQ(d.ComboBoxAdjoinBorderType->currentText(), QStringLiteral("Слева"));
        // Leaders are on by default, and that is why the leader length below can be edited.
        EXPECT_TRUE(d.CheckBoxAdjoinBorderUseDirection->isChecked());
        EXPECT_TRUE(d.EditAdjoinBorderDirectionLength->isEnabled());
        EXPECT_EQ(d.ComboBoxAdjoinBorderDirectionType->currentText(), QStringLiteral("Рисовать первую"));
        EXPECT_EQ(d.EditNumericLengthToLetter->text(), QStringLiteral("2"));
        EXPECT_EQ(d.EditFindDublicatesRadius->text(), QStringLiteral("0.1"));
        EXPECT_EQ(d.ComboBoxGetLenRelative->currentText(), QStringLiteral("Параллельно"));
        EXPECT_TRUE(d.CheckBoxNoSaveWork->isChecked());
        EXPECT_FALSE(d.CheckBoxCorrectFontSize->isChecked());
        // Saved without a change, so the file must now hold the defaults themselves.
        d.BOk->click();
    });
    ASSERT_TRUE(EditCadastreSettings(nullptr));
    // How the kinds of value look in the file: a check box is -1 or 0, a list is the index of its
    // item ("Слева" is 0, "Рисовать первую" is 1), but the precision is stored as its text.
    // Fractions use a point whatever was typed.
    const struct {
        const char* Key;
        const char* Value;
    } expected[] = {
        {"AdjoinBorderHeight", "1"},
        {"AdjoinBorderType", "0"},
        {"AdjoinBorderUseDirection", "-1"},
        {"AdjoinBorderDirectionLength", "3"},
        {"AdjoinBorderDirectionType", "1"},
        {"AdjoinBorderWriteName", "0"},
        {"ExportPrecision", "00"},
        {"GetSqStrBefore", "P="},
        {"GetSqStrAfter", "га."},
        {"GetLenDigital", "2"},
        {"GetSqDigital", "4"},
        {"OgranichenieBorderHeightTEL", "0.6"},
        {"OgranichenieBorderHeightVODOOHR", "50"},
        {"CadastreFindDublicatesRadius", "0.1"},
        {"CadastreNoSaveWork", "-1"},
    };
    for (const auto& e : expected)
        EXPECT_EQ(Stored(e.Key), QString::fromUtf8(e.Value)) << e.Key;
    // Saving the defaults must pass the dialog's own checks and the writing without any message.
    EXPECT_TRUE(Texts(MessageKind::Error).isEmpty());
    EXPECT_TRUE(Texts(MessageKind::Balloon).isEmpty());
}

// Values changed on every page are saved, read back by the next start, and shown by the dialog again;
// OTHER, which has no row, is written as the run has it.
TEST_F(CadastreSettingsTest, ChangedValuesAreSavedAndReadBack)
{
    // Set directly in the globals, since the dialog has no row for OTHER. Saving must carry both
    // values through and not put the defaults back.
    OgranichenieBorderHeights[okOTHER] = 7.5;
    OgranichenieStyles[okOTHER].SetRegionPattern(12);
    QString otherStyle;
    // Taken before the dialog opens, so the stored text is compared with what was set here and not
    // with what the save left behind.
    ASSERT_TRUE(StyleToText(OgranichenieStyles[okOTHER], -1, otherStyle));

    // One entry serves three steps: Set types the value in the first dialog, Stored is the text
    // expected in the file, and Shown checks the second dialog after a reload. Key also names the
    // entry in a failure.
    struct Change {
        const char* Key;
        const char* Stored;
        std::function<void(TFormCadSettings&)> Set;
        std::function<bool(TFormCadSettings&)> Shown;
    };
    // Several entries are typed in one form and stored in another: "2,5" becomes 2.5, ".5" becomes
    // 0.5, a checked box becomes -1, and item 2 of the precision list becomes "0000". The emptied
    // GetSqStrAfter must be stored as empty and must not bring its default back.
    const Change changes[] = {
        {"NumericLengthToLetter", "2.5",
         [](TFormCadSettings& d) { d.EditNumericLengthToLetter->setText("2,5"); },
         [](TFormCadSettings& d) { return d.EditNumericLengthToLetter->text() == "2.5"; }},
        {"AdjoinBorderHeight", "1.25", [](TFormCadSettings& d) { d.EditAdjoinBorderHeight->setText("1.25"); },
         [](TFormCadSettings& d) { return d.EditAdjoinBorderHeight->text() == "1.25"; }},
        {"AdjoinBorderType", "2", [](TFormCadSettings& d) { d.ComboBoxAdjoinBorderType->setCurrentIndex(2); },
         [](TFormCadSettings& d) { return d.ComboBoxAdjoinBorderType->currentIndex() == 2; }},
        {"AdjoinBorderDirectionLength", "4",
         [](TFormCadSettings& d) { d.EditAdjoinBorderDirectionLength->setText("4"); },
         [](TFormCadSettings& d) { return d.EditAdjoinBorderDirectionLength->text() == "4"; }},
        {"AdjoinBorderDirectionType", "3",
         [](TFormCadSettings& d) { d.ComboBoxAdjoinBorderDirectionType->setCurrentIndex(3); },
         [](TFormCadSettings& d) { return d.ComboBoxAdjoinBorderDirectionType->currentIndex() == 3; }},
        {"AdjoinBorderWriteName", "-1",
         [](TFormCadSettings& d) { d.CheckBoxAdjoinBorderWriteName->setChecked(true); },
         [](TFormCadSettings& d) { return d.CheckBoxAdjoinBorderWriteName->isChecked(); }},
        {"OgranichenieBorderHeightKAN", "12.75",
         [](TFormCadSettings& d) { d.EditZoneHeight[okKAN]->setText("12.75"); },
         [](TFormCadSettings& d) { return d.EditZoneHeight[okKAN]->text() == "12.75"; }},
        {"OgranichenieBorderHeightKUL", "3",
         [](TFormCadSettings& d) { d.EditZoneHeight[okKUL]->setText("3"); },
         [](TFormCadSettings& d) { return d.EditZoneHeight[okKUL]->text() == "3"; }},
        {"ExportOrganizacia", "ТОВ \"Обрій\"",
         [](TFormCadSettings& d) { d.EditExportOrganizacia->setText(QStringLiteral("ТОВ \"Обрій\"")); },
         [](TFormCadSettings& d) {
             // Quotes inside the name must survive the trip through the file unchanged.
             return d.EditExportOrganizacia->text() == QStringLiteral("ТОВ \"Обрій\"");
         }},
        {"ExportPrecision", "0000",
         [](TFormCadSettings& d) { d.ComboBoxExportPrecision->setCurrentIndex(2); },
         [](TFormCadSettings& d) { return d.ComboBoxExportPrecision->currentText() == "0000"; }},
        {"GetLenDist", "0.5", [](TFormCadSettings& d) { d.EditGetLenDist->setText(".5"); },
         [](TFormCadSettings& d) { return d.EditGetLenDist->text() == "0.5"; }},
        {"GetLenStrAfter", "м",
         [](TFormCadSettings& d) { d.EditGetLenStrAfter->setText(QStringLiteral("м")); },
         [](TFormCadSettings& d) { return d.EditGetLenStrAfter->text() == QStringLiteral("м"); }},
        {"GetLenDigital", "3", [](TFormCadSettings& d) { d.ComboBoxGetLenDigital->setCurrentIndex(3); },
         [](TFormCadSettings& d) { return d.ComboBoxGetLenDigital->currentIndex() == 3; }},
        {"GetLenRelative", "0", [](TFormCadSettings& d) { d.ComboBoxGetLenRelative->setCurrentIndex(0); },
         [](TFormCadSettings& d) { return d.ComboBoxGetLenRelative->currentIndex() == 0; }},
        {"GetSqStrBefore", "S=", [](TFormCadSettings& d) { d.EditGetSqStrBefore->setText("S="); },
         [](TFormCadSettings& d) { return d.EditGetSqStrBefore->text() == "S="; }},
        {"GetSqStrAfter", "", [](TFormCadSettings& d) { d.EditGetSqStrAfter->clear(); },
         [](TFormCadSettings& d) { return d.EditGetSqStrAfter->text().isEmpty(); }},
        {"GetSqDigital", "0", [](TFormCadSettings& d) { d.ComboBoxGetSqDigital->setCurrentIndex(0); },
         [](TFormCadSettings& d) { return d.ComboBoxGetSqDigital->currentIndex() == 0; }},
        {"CadastreCorrectUgodieGeometry", "0",
         [](TFormCadSettings& d) { d.CheckBoxCorrectUgodieGeometry->setChecked(false); },
         [](TFormCadSettings& d) { return !d.CheckBoxCorrectUgodieGeometry->isChecked(); }},
        {"CadastreWarnOnNoRoundPts", "0",
         [](TFormCadSettings& d) { d.CheckBoxWarnOnNoRoundPts->setChecked(false); },
         [](TFormCadSettings& d) { return !d.CheckBoxWarnOnNoRoundPts->isChecked(); }},
        {"CadastreFindDublicates", "0",
         [](TFormCadSettings& d) { d.CheckBoxFindDublicates->setChecked(false); },
         [](TFormCadSettings& d) { return !d.CheckBoxFindDublicates->isChecked(); }},
        {"CadastreFindDublicatesRadius", "0",
         [](TFormCadSettings& d) { d.EditFindDublicatesRadius->setText("0"); },
         [](TFormCadSettings& d) { return d.EditFindDublicatesRadius->text() == "0"; }},
        {"CadastreCorrectFontSize", "-1",
         [](TFormCadSettings& d) { d.CheckBoxCorrectFontSize->setChecked(true); },
         [](TFormCadSettings& d) { return d.CheckBoxCorrectFontSize->isChecked(); }},
        {"CadastreHideDBAtStart", "-1",
         [](TFormCadSettings& d) { d.CheckBoxHideDBAtStart->setChecked(true); },
         [](TFormCadSettings& d) { return d.CheckBoxHideDBAtStart->isChecked(); }},
        {"CadastreNoSaveWork", "0", [](TFormCadSettings& d) { d.CheckBoxNoSaveWork->setChecked(false); },
         [](TFormCadSettings& d) { return !d.CheckBoxNoSaveWork->isChecked(); }},
    };
    // The changes are made in one dialog and saved together, so each typed value has to pass the
    // dialog's checks: one refused value would keep the dialog open and nothing would be saved.
    Dialogs.Then([&](QDialog& D) {
        auto& d = dynamic_cast<TFormCadSettings&>(D);
        for (const Change& c : changes)
            c.Set(d);
        d.BOk->click();
    });
    ASSERT_TRUE(EditCadastreSettings(nullptr));
    for (const Change& c : changes)
        EXPECT_EQ(Stored(c.Key), QString::fromUtf8(c.Stored)) << c.Key;
    // The two values without a row are written beside the edited ones, under their own keys.
    EXPECT_EQ(Stored("OgranichenieBorderHeightOTHER"), QStringLiteral("7.5"));
    EXPECT_EQ(Stored("OgranichenieStyleOTHER"), otherStyle);
    EXPECT_EQ(OgranichenieBorderHeights[okOTHER], 7.5);
    // Saving also updates the globals at once; these checks run before anything is loaded again.
    EXPECT_DOUBLE_EQ(CadastreSettings.AdjoinBorderHeight, 1.25);
    EXPECT_FALSE(CadastreNoSaveWork);
    EXPECT_TRUE(CadastreCorrectFontSize);

    // The next start reads them, and the dialog shows them.
    SetDefaultMapSettings();
    // Going back to the defaults first proves that the values seen afterwards come from the file
    // and were not simply left in memory. The ASSERT below makes sure the reset took effect before
    // the load.
    SetDefaultCadastreSettings();
    ASSERT_EQ(CadastreSettings.AdjoinBorderHeight, 1.0);
    LoadMapSettings();
    // This dialog is opened just to look at the values; it is cancelled, so the call returns
    // false.
    Dialogs.Then([&](QDialog& D) {
        auto& d = dynamic_cast<TFormCadSettings&>(D);
        for (const Change& c : changes)
            EXPECT_TRUE(c.Shown(d)) << c.Key;
        d.BCancel->click();
    });
    EXPECT_FALSE(EditCadastreSettings(nullptr));
    // The defaults had replaced the 7.5 in memory, so finding it here means it was loaded from the
    // file.
    EXPECT_EQ(OgranichenieBorderHeights[okOTHER], 7.5);
    EXPECT_EQ(Dialogs.Pending(), 0);
}

TEST_F(CadastreSettingsTest, APrecisionNotInTheListShowsNoneAndIsRefusedOnExportPage)
{
    // Six zeros is a text the list does not offer. Loading accepts it all the same, so it is the
    // dialog that has to deal with it.
    WriteSettings("[CADASTRE]\r\nExportPrecision=000000\r\n");
    // The whole file is kept as bytes, because a refused save must not touch it at all.
    const QByteArray before = testsupport::readBytes(GlobalVar.Settings.IniFile);
    bool open = false;
    int page = -1;
    QString at;
    Dialogs.Then([&](QDialog& D) {
        auto& d = dynamic_cast<TFormCadSettings&>(D);
        EXPECT_EQ(d.ComboBoxExportPrecision->currentIndex(), -1);
        // Nothing is selected in the list, so the save is refused and the dialog stays open.
        d.BOk->click();
        // What the refusal left behind is read between the two clicks: after the cancel the dialog
        // is closed and the balloon's control may be gone.
        open = d.isVisible();
        page = d.PageControl->currentIndex();
        at = LastBalloonAt();
        d.BCancel->click();
    });
    EXPECT_FALSE(EditCadastreSettings(nullptr));
    EXPECT_TRUE(open);
    // Pages count from 0, so 3 is "Экспорт IN4". The refused control is brought into view even
    // though the dialog was on another page.
    EXPECT_EQ(page, 3);
    const QList<platform::ShownMessage> balloons = Messages.OfKind(MessageKind::Balloon);
    ASSERT_EQ(balloons.size(), 1);
    EXPECT_EQ(balloons[0].Caption, QStringLiteral("Предупреждение"));
    EXPECT_EQ(balloons[0].Text, QStringLiteral("Значение не выбрано."));
    EXPECT_EQ(at, QStringLiteral("ComboBoxExportPrecision"));
    EXPECT_EQ(testsupport::readBytes(GlobalVar.Settings.IniFile), before);
    // The refused and cancelled dialog leaves the loaded text as it was; it is not replaced by a
    // value from the list.
    EXPECT_EQ(CadastreSettings.ExportPrecision, QStringLiteral("000000"));
}

// The checks in their order: the first failing one names its page and edit, and nothing is saved.
TEST_F(CadastreSettingsTest, ChecksRunInTheirOrderAndKeepTheDialogOpen)
{
    // Two limits: the label distance and the search radius may be 0, while the widths and lengths
    // in the cases below must be greater than 0.
    const QString below0 = QStringLiteral("Значение не может быть меньше 0.");
    const QString atMost0 = QStringLiteral("Значение не может быть меньше или равным 0.");
    // Two cases hold two wrong values each and expect only the one checked first, which fixes the
    // order. A lone minus, a lone point and an empty text get the same answer as 0. Page counts
    // from 0, and At is the object name of the edit the balloon must point at.
    const struct {
        const char* Name;
        std::function<void(TFormCadSettings&)> Set;
        int Page;
        const char* At;
        QString Text;
    } cases[] = {
        {"negative label distance before a zero zone width",
         [](TFormCadSettings& d) {
             // The zero width sits on page 2 and the negative distance on page 0; the balloon must
             // name the distance, although it was typed second.
             d.EditZoneHeight[okLEP]->setText("0");
             d.EditNumericLengthToLetter->setText("-1");
         },
         0, "EditNumericLengthToLetter", below0},
        {"lone minus as strip width", [](TFormCadSettings& d) { d.EditAdjoinBorderHeight->setText("-"); }, 1,
         "EditAdjoinBorderHeight", atMost0},
        {"zero strip width", [](TFormCadSettings& d) { d.EditAdjoinBorderHeight->setText("0"); }, 1,
         "EditAdjoinBorderHeight", atMost0},
        {"lone point as leader length",
         [](TFormCadSettings& d) { d.EditAdjoinBorderDirectionLength->setText("."); }, 1,
         "EditAdjoinBorderDirectionLength", atMost0},
        {"zero TEL width", [](TFormCadSettings& d) { d.EditZoneHeight[okTEL]->setText("0"); }, 2,
         "EditZoneHeightTEL", atMost0},
        {"negative KUL width before a negative radius",
         [](TFormCadSettings& d) {
             // Both values are wrong; the zone width on page 2 is reported before the radius on
             // page 5.
             d.EditZoneHeight[okKUL]->setText("-1");
             d.EditFindDublicatesRadius->setText("-1");
         },
         2, "EditZoneHeightKUL", atMost0},
        {"empty length-label distance", [](TFormCadSettings& d) { d.EditGetLenDist->clear(); }, 4,
         "EditGetLenDist", atMost0},
        {"negative radius", [](TFormCadSettings& d) { d.EditFindDublicatesRadius->setText("-1"); }, 5,
         "EditFindDublicatesRadius", below0},
    };
    // Read once before the loop: none of the refused saves may change the file, so one comparison
    // after the last case covers them together.
    const QByteArray before = testsupport::readBytes(GlobalVar.Settings.IniFile);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // Balloons of the previous case are dropped, so the count of one below belongs to this
        // case alone.
        Messages.Clear();
        bool open = false;
        int page = -1;
        QString at;
        // Each pass opens a new dialog on the same unchanged settings, so the wrong value of one
        // case does not reach the next.
        Dialogs.Then([&](QDialog& D) {
            auto& d = dynamic_cast<TFormCadSettings&>(D);
            c.Set(d);
            d.BOk->click();
            open = d.isVisible();
            page = d.PageControl->currentIndex();
            at = LastBalloonAt();
            // The refused save leaves the dialog open, so without this click EditCadastreSettings
            // would not return.
            d.BCancel->click();
        });
        EXPECT_FALSE(EditCadastreSettings(nullptr));
        EXPECT_TRUE(open);
        EXPECT_EQ(page, c.Page);
        const QList<platform::ShownMessage> balloons = Messages.OfKind(MessageKind::Balloon);
        ASSERT_EQ(balloons.size(), 1);
        EXPECT_EQ(balloons[0].Caption, QStringLiteral("Предупреждение"));
        EXPECT_EQ(balloons[0].Text, c.Text);
        EXPECT_EQ(at, QString::fromLatin1(c.At));
        EXPECT_TRUE(Texts(MessageKind::Error).isEmpty());
    }
    EXPECT_EQ(testsupport::readBytes(GlobalVar.Settings.IniFile), before);
    // The globals keep their values as well: 2 and 0.6 are the defaults, not the -1 and 0 typed in
    // the cases.
    EXPECT_EQ(CadastreSettings.NumericLengthToLetter, 2.0);
    EXPECT_EQ(OgranichenieBorderHeights[okTEL], 0.6);
}

TEST_F(CadastreSettingsTest, WithoutLeadersAnEmptyLengthIsSavedAsZero)
{
    // The counterpart of the refused leader length: with leaders switched off the field is
    // disabled and no longer checked, so even an empty text passes.
    Dialogs.Then([](QDialog& D) {
        auto& d = dynamic_cast<TFormCadSettings&>(D);
        // The box starts checked, so one click switches the leaders off and must disable the two
        // controls and the label that depend on them.
        d.CheckBoxAdjoinBorderUseDirection->click();
        EXPECT_FALSE(d.EditAdjoinBorderDirectionLength->isEnabled());
        EXPECT_FALSE(d.ComboBoxAdjoinBorderDirectionType->isEnabled());
        EXPECT_FALSE(d.LabelDirectionLength->isEnabled());
        d.EditAdjoinBorderDirectionLength->clear();
        d.BOk->click();
    });
    ASSERT_TRUE(EditCadastreSettings(nullptr));
    EXPECT_TRUE(Texts(MessageKind::Balloon).isEmpty());
    // An empty length is stored as 0, not as an empty text, and the global below gets the same 0.
    EXPECT_EQ(Stored("AdjoinBorderDirectionLength"), QStringLiteral("0"));
    EXPECT_EQ(Stored("AdjoinBorderUseDirection"), QStringLiteral("0"));
    EXPECT_FALSE(AdjoinBorderUseDirection);
    EXPECT_EQ(CadastreSettings.AdjoinBorderDirectionLength, 0.0);
}

// Each of the 26 buttons opens its picker on the form's copy: "Отменить" leaves every live style as it
// was; "Сохранить" makes the picked styles the settings.
TEST_F(CadastreSettingsTest, PickedStylesChangeTheSettingsOnlyWhenSaved)
{
    // The same picks are made twice, first cancelled and then saved, so the button that ends the
    // dialog is the one difference between the passes.
    for (const bool save : {false, true}) {
        SCOPED_TRACE(save ? "saved" : "cancelled");
        // Gives both passes the same starting styles, whatever the pass before has left.
        SetDefaultCadastreSettings();
        const QStringList before = LiveStyles();
        QStringList picked;
        Dialogs.Then([&](QDialog& D) {
            auto& d = dynamic_cast<TFormCadSettings&>(D);
            // The eight single buttons; the loop below adds the region and the line button of each
            // zone row, which makes the 26 checked before the picking starts.
            std::vector<QPushButton*> buttons{d.BNumericFontStyle, d.BAdjoinStyleRegion, d.BAdjoinStyleLine,
                                              d.BAdjoinStyleText,  d.BNodeStyle,         d.BGetLenStyle,
                                              d.BGetSqStyle,       d.BExtractUgodieStyle};
            for (int k = 0; k < CadSettingsZoneRows; ++k) {
                buttons.push_back(d.BZoneRegion[size_t(k)]);
                buttons.push_back(d.BZoneLine[size_t(k)]);
            }
            ASSERT_EQ(int(buttons.size()), 26);
            for (QPushButton* b : buttons) {
                // The picture of the button before the pick; it is compared with the one after, to
                // show that the button is redrawn from the new style.
                const QImage glyph = b->icon().pixmap(20, 20).toImage();
                // A script inside a script: it is queued right before the click that opens the
                // picker, so it is the next one to be used.
                Dialogs.Then([](QDialog& P) {
                    // Another pattern: solid, or a hatch where it is solid already.
                    const auto repattern = [&P] {
                        // The pickers are reached through the object names of their widgets, so
                        // renaming a widget there breaks this step.
                        auto* pattern = P.findChild<QComboBox*>(QStringLiteral("Pattern"));
                        ASSERT_NE(pattern, nullptr);
                        // findData turns the pattern number into the position in the list, since
                        // the two need not agree.
                        pattern->setCurrentIndex(
                            pattern->findData(pattern->currentData().toInt() == 2 ? 3 : 2));
                    };
                    // The 26 buttons open four kinds of picker, told apart by the object name of
                    // the dialog. An unknown name is recorded as a failure, but the dialog is
                    // still accepted so that the click returns.
                    const QString name = P.objectName();
                    if (name == QStringLiteral("RegionStyleDlg")) {
                        repattern();
                        P.findChild<QCheckBox*>(QStringLiteral("Transparent"))->setChecked(true);
                    } else if (name == QStringLiteral("LineStyleDlg"))
                        repattern();
                    else if (name == QStringLiteral("TextStyleDlg"))
                        P.findChild<QCheckBox*>(QStringLiteral("Bold"))->click();
                    else if (name == QStringLiteral("FormSymbolPick")) {
                        // The name has just been checked, which is what the static cast relies on.
                        // This picker is closed with its own button, so the script returns before
                        // the common accept below.
                        auto& f = static_cast<TFormSymbolPick&>(P);
                        f.BoxSize->setCurrentText(QStringLiteral("20"));
                        f.BOk->click();
                        return;
                    } else
                        ADD_FAILURE() << "picker " << name.toStdString();
                    P.accept();
                });
                // Returns after the picker has closed, so the new style is already in the form's
                // copy when the picture is compared.
                b->click();
                EXPECT_NE(b->icon().pixmap(20, 20).toImage(), glyph) << b->objectName().toStdString();
            }
            // Read from the form's copies while the dialog is still open, in the same order as
            // LiveStyles.
            for (const engine::Style* s : {&d.FNumericFontStyle, &d.FAdjoinBorderStyle, &d.FNodeStyle,
                                           &d.FGetLenStyle, &d.FGetSqStyle, &d.FExtractUgodieStyle}) {
                QString t;
                StyleToText(*s, -1, t);
                picked << t;
            }
            // Adds the nine zone styles that have rows, which makes 6 + 9 = 15 texts; OTHER is not
            // among them.
            for (const engine::Style& s : d.FZoneStyles) {
                QString t;
                StyleToText(s, -1, t);
                picked << t;
            }
            (save ? d.BOk : d.BCancel)->click();
        });
        EXPECT_EQ(EditCadastreSettings(nullptr), save);
        // An ASSERT, because the loop below uses the size to index the texts taken before.
        ASSERT_EQ(picked.size(), 15);
        // Every pick must have changed its style; otherwise the comparison after the cancel could
        // pass without proving anything.
        for (int i = 0; i < picked.size(); ++i)
            EXPECT_NE(picked[i], before[i]) << i;
        // Read again from the globals after the dialog has closed, to see what the save or the
        // cancel did to them.
        const QStringList after = LiveStyles();
        if (save) {
            EXPECT_EQ(after.mid(0, 15), picked);
            EXPECT_EQ(after[15], before[15]); // OTHER
            // Six single styles come first, so the zone with index k is at 6 + k in the list.
            EXPECT_EQ(Stored("OgranichenieStyleGAZ"), picked[6 + okGAZ]);
        } else {
            // The picked copies are dropped with the dialog; the globals still give the texts they
            // gave before it opened.
            EXPECT_EQ(after, before);
        }
    }
    EXPECT_EQ(Dialogs.Pending(), 0);
}

TEST_F(CadastreSettingsTest, ASettingsFileThatCannotBeWrittenIsReportedAndTheValuesStay)
{
    // A folder in the file's place (the tests run as root: permission bits prove nothing).
    ASSERT_TRUE(QFile::remove(GlobalVar.Settings.IniFile));
    ASSERT_TRUE(QDir().mkpath(GlobalVar.Settings.IniFile));
    Dialogs.Then([](QDialog& D) {
        auto& d = dynamic_cast<TFormCadSettings&>(D);
        d.EditAdjoinBorderHeight->setText("4");
        d.BOk->click();
    });
    // The result is true although the writing failed: the dialog was confirmed, and the failure is
    // reported by its own message.
    EXPECT_TRUE(EditCadastreSettings(nullptr));
    const QList<platform::ShownMessage> errors = Messages.OfKind(MessageKind::Error);
    ASSERT_EQ(errors.size(), 1);
    // The message names the operation and then the error, parted by a carriage return.
    EXPECT_TRUE(errors[0].Text.startsWith(QStringLiteral("Операция: Сохранение настроек\rОшибка: ")))
        << errors[0].Text.toStdString();
    // Longer than the bare frame, so some reason must follow the word "Ошибка".
    EXPECT_GT(errors[0].Text.size(), QStringLiteral("Операция: Сохранение настроек\rОшибка: ").size());
    // The new width holds for this run even though the file could not take it.
    EXPECT_EQ(CadastreSettings.AdjoinBorderHeight, 4.0);
    EXPECT_TRUE(QFileInfo(GlobalVar.Settings.IniFile).isDir());
}

// ---- the IN4 field table ----

class In4FieldsTest : public CadastreSettingsTest {
protected:
    // Puts the table from the source tree where the editor looks for it and keeps the bytes as the
    // reference for later comparisons. An empty read is refused here, so a missing resource does
    // not show up later as a puzzling difference.
    void ShipFieldList()
    {
        Shipped = testsupport::readBytes(testsupport::sourcePath(QStringLiteral("resources/in4fields.dat")));
        ASSERT_FALSE(Shipped.isEmpty());
        ASSERT_TRUE(testsupport::writeBytes(TFormSettIN4::FieldListFile(), Shipped));
    }
    static QByteArray FileBytes() { return testsupport::readBytes(TFormSettIN4::FieldListFile()); }
    // The shipped file with line Row (from 0) replaced.
    QByteArray ShippedWith(int Row, const QString& Line) const
    {
        // Splitting at the line feed leaves the carriage return at the end of each line, so the
        // replacement gets one too. The other lines are joined back byte for byte, which lets a
        // test prove that only line Row has changed.
        QList<QByteArray> lines = Shipped.split('\n');
        lines[Row] = engine::Cp1251Encode(Line) + '\r';
        return lines.join('\n');
    }
    // Filled by ShipFieldList, which must run before ShippedWith is called.
    QByteArray Shipped;
};

TEST_F(In4FieldsTest, TheShippedTableIsShownWithItsSigns)
{
    ShipFieldList();
    // Each line of the table becomes one row, so the count of line ends must agree with the 57
    // rows checked below.
    EXPECT_EQ(Shipped.count("\r\n"), 57);
    // The shape of a line: a sign, the name, an equals sign and the identifier. Plus marks a used
    // field and minus an unused one.
    EXPECT_TRUE(
        Shipped.startsWith(engine::Cp1251Encode(QStringLiteral("+Индентификатор_блоку_Квартал=BL\r\n"))));
    TFormSettIN4 editor;
    ASSERT_TRUE(editor.LoadFieldList()) << LastMessage.toStdString();
    EXPECT_EQ(editor.windowTitle(), QStringLiteral("Настройка полей файла *.in4"));
    ASSERT_EQ(editor.ValueList->rowCount(), 57);
    EXPECT_EQ(editor.ValueList->horizontalHeaderItem(0)->text(), QStringLiteral("Название поля"));
    EXPECT_EQ(editor.ValueList->horizontalHeaderItem(1)->text(), QStringLiteral("ID"));
    // Samples with the first and the last row (0 and 56), so a row lost or moved in loading shows
    // at the ends too, and with both signs.
    const struct {
        int Row;
        const char* Name;
        const char* Id;
        bool Used;
    } rows[] = {
        {0, "Индентификатор_блоку_Квартал", "BL", true},
        {11, "Пихибка_обчислення_кварталу", "MB", false},
        {35, "Договир_оренди", "LE", false},
        {56, "Середня_пихибка_по_оси_у", "MY", true},
    };
    for (const auto& r : rows) {
        EXPECT_EQ(editor.ValueList->item(r.Row, 0)->text(), QString::fromUtf8(r.Name));
        EXPECT_EQ(editor.ValueList->item(r.Row, 1)->text(), QString::fromLatin1(r.Id));
        EXPECT_EQ(editor.ValueList->item(r.Row, 0)->checkState(), r.Used ? Qt::Checked : Qt::Unchecked)
            << r.Row;
        // The method must agree with the check box the user sees.
        EXPECT_EQ(editor.FieldUsed(r.Row), r.Used);
    }
    // Saved untouched: the same bytes.
    ASSERT_TRUE(editor.SaveFieldList()) << LastMessage.toStdString();
    EXPECT_EQ(FileBytes(), Shipped);
}

// A press on the check box and the click that follows toggle the sign, as "Использовать" does; a
// click on the name does not. Only that line's sign changes in the file.
TEST_F(In4FieldsTest, TogglingARowChangesOnlyItsSign)
{
    ShipFieldList();
    // Covers the ways to toggle a row: its check box for an unused and a used row, the button, and
    // the popup menu. The last case clicks beside the box and expects no change.
    const struct {
        const char* Name;
        int Row;
        bool OnBox; // a click within the row height at the left
        bool Button;
        const char* Line; // expected line; nullptr: the file unchanged
    } cases[] = {
        {"box of an unused row", 11, true, false, "+Пихибка_обчислення_кварталу=MB"},
        {"box of a used row", 3, true, false, "-Код_кадастрового_кварталу=BC"},
        {"button", 0, false, true, "-Индентификатор_блоку_Квартал=BL"},
        {"popup item", 22, false, true, "-Коментар=CM"},
        {"name, not the box", 5, false, false, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // The previous case saved its own change, so the table is put back before each one.
        ASSERT_TRUE(testsupport::writeBytes(TFormSettIN4::FieldListFile(), Shipped));
        TFormSettIN4 editor;
        // The window is given a size and shown, because the clicks need real positions of the
        // cells.
        editor.resize(500, 600);
        editor.show();
        ASSERT_TRUE(editor.LoadFieldList());
        QTableWidget* list = editor.ValueList;
        // The row is brought into view before its rectangle is taken: the position is relative to
        // the visible part of the table, and a click outside that part would miss the row.
        list->scrollToItem(list->item(c.Row, 0));
        const QRect cell = list->visualItemRect(list->item(c.Row, 0));
        if (c.Button) {
            // The button and the popup item act on the selected row, so the selection comes first.
            list->selectRow(c.Row);
            // Row 22 is the one case that goes through the popup menu, whose first item must do
            // the same as the button.
            if (c.Row == 22)
                editor.PopupMenu->actions().value(0)->trigger();
            else
                editor.BUse->click();
        } else {
            // Three pixels from the left edge hits the box. The other point lies 40 pixels beyond
            // a square of the row's height: with a row 30 pixels high that is 70 pixels in, well
            // into the name.
            const int x = c.OnBox ? cell.left() + 3 : cell.left() + list->rowHeight(c.Row) + 40;
            testsupport::Click(list->viewport(), QPoint(x, cell.center().y()));
        }
        ASSERT_TRUE(editor.SaveFieldList()) << LastMessage.toStdString();
        // The complete file is compared, so a toggle that touched another line or the identifier
        // would fail as well.
        EXPECT_EQ(FileBytes(), c.Line ? ShippedWith(c.Row, QString::fromUtf8(c.Line)) : Shipped);
    }
}

TEST_F(In4FieldsTest, EditingAnIdentifierReplacesItAndItsSign)
{
    ShipFieldList();
    TFormSettIN4 editor;
    ASSERT_TRUE(editor.LoadFieldList());
    // Row 13 is the plot number with the identifier SC and the sign plus, as the dialog below must
    // show it.
    editor.ValueList->selectRow(13);
    Dialogs.Then([](QDialog& D) {
        EXPECT_EQ(D.windowTitle(), QStringLiteral("Редактирование идентификатора поля"));
        // The edit dialog is reached through the global FormDialog; its fields are B0 for the
        // name, B1 for the identifier and B2 for the use. A control of another class gives null
        // and is caught by the ASSERT below.
        auto* name = qobject_cast<QLineEdit*>(FormDialog->FieldControl(QStringLiteral("B0")));
        auto* id = qobject_cast<QLineEdit*>(FormDialog->FieldControl(QStringLiteral("B1")));
        auto* used = qobject_cast<QCheckBox*>(FormDialog->FieldControl(QStringLiteral("B2")));
        ASSERT_TRUE(name && id && used);
        EXPECT_EQ(name->text(), QStringLiteral("Номер_дилянки"));
        EXPECT_TRUE(name->isReadOnly());
        EXPECT_EQ(id->text(), QStringLiteral("SC"));
        EXPECT_TRUE(used->isChecked());
        // The identifier is required.
        id->clear();
        // The first save is tried with an empty identifier and must leave the dialog open; the
        // second, with XX, closes it.
        FormDialog->BSave->click();
        EXPECT_TRUE(D.isVisible());
        id->setText(QStringLiteral("XX"));
        FormDialog->BSave->click();
    });
    editor.BEdit->click();
    // The table shows the new identifier at once, although nothing has been written to the file
    // yet.
    EXPECT_EQ(editor.ValueList->item(13, 1)->text(), QStringLiteral("XX"));
    // Cancelled (opened by a double click on the identifier): nothing changes.
    Dialogs.Then([](QDialog& D) {
        // The second dialog starts from the identifier now in the table, not from the one in the
        // file.
        EXPECT_EQ(qobject_cast<QLineEdit*>(FormDialog->FieldControl(QStringLiteral("B1")))->text(),
                  QStringLiteral("XX"));
        qobject_cast<QLineEdit*>(FormDialog->FieldControl(QStringLiteral("B1")))
            ->setText(QStringLiteral("YY"));
        // Both the identifier and the sign are changed before the reject, so either one leaking
        // through would show in the saved line.
        qobject_cast<QCheckBox*>(FormDialog->FieldControl(QStringLiteral("B2")))->setChecked(false);
        D.reject();
    });
    editor.resize(500, 600);
    editor.show();
    // Scrolled into view first, as the double click goes to a point of the visible part of the
    // table.
    editor.ValueList->scrollToItem(editor.ValueList->item(13, 1));
    testsupport::DoubleClick(editor.ValueList->viewport(),
                             editor.ValueList->visualItemRect(editor.ValueList->item(13, 1)).center());
    ASSERT_TRUE(editor.SaveFieldList());
    // The saved line has the XX of the confirmed edit and still the plus: YY and the cleared box
    // went with the cancelled dialog.
    EXPECT_EQ(FileBytes(), ShippedWith(13, QStringLiteral("+Номер_дилянки=XX")));
    EXPECT_EQ(Dialogs.Pending(), 0);
}

TEST_F(In4FieldsTest, AMissingTableFailsToLoadWithTheReason)
{
    // The result is not checked, since it does not matter whether a table was there before.
    QFile::remove(TFormSettIN4::FieldListFile());
    TFormSettIN4 editor;
    // An old text is put in first, so the check below shows that the failed load has set its own
    // reason, with the path of the file.
    LastMessage = QStringLiteral("old");
    EXPECT_FALSE(editor.LoadFieldList());
    EXPECT_TRUE(LastMessage.contains(TFormSettIN4::FieldListFile())) << LastMessage.toStdString();
    // A failed load leaves the table empty rather than partly filled.
    EXPECT_EQ(editor.ValueList->rowCount(), 0);

    // From the settings dialog: the error box and no editor.
    Dialogs.Then([](QDialog& D) {
        auto& d = dynamic_cast<TFormCadSettings&>(D);
        // No script is queued for an editor, because none may open: the load fails first, and the
        // click returns after the error message.
        d.BIn4Fields->click();
        d.BCancel->click();
    });
    EXPECT_FALSE(EditCadastreSettings(nullptr));
    // One dialog in the list proves that the editor was never shown.
    EXPECT_EQ(Dialogs.Shown, QStringList{QStringLiteral("FormCadSettings")});
    const QList<platform::ShownMessage> errors = Messages.OfKind(MessageKind::Error);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors[0].Caption, QStringLiteral("Загрузка файла настроек in4"));
    EXPECT_TRUE(errors[0].Text.contains(QStringLiteral("in4fields.dat")));
}

// From the settings dialog: the table is saved on its own "Сохранить" at once, even when the settings
// dialog is then cancelled; a table that cannot be written is reported.
TEST_F(In4FieldsTest, TheSettingsDialogSavesTheTableAtOnce)
{
    ShipFieldList();
    // Kept to show that saving the field table does not touch the settings file.
    const QByteArray settings = testsupport::readBytes(GlobalVar.Settings.IniFile);
    Dialogs.Then([&](QDialog& D) {
        auto& d = dynamic_cast<TFormCadSettings&>(D);
        // Queued right before the click on the fields button, so this script gets the editor and
        // not the settings dialog.
        Dialogs.Then([](QDialog& E) {
            auto& editor = dynamic_cast<TFormSettIN4&>(E);
            // Row 11 is unused in the shipped table, so the button turns its sign from minus to
            // plus.
            editor.ValueList->selectRow(11);
            editor.BUse->click();
            editor.BOk->click();
        });
        d.BIn4Fields->click();
        // Then one whose file has become a folder.
        Dialogs.Then([&](QDialog& E) {
            auto& editor = dynamic_cast<TFormSettIN4&>(E);
            // The first editor's change is already in the file while the settings dialog is still
            // open, and the new editor has loaded it.
            EXPECT_EQ(FileBytes(), ShippedWith(11, QStringLiteral("+Пихибка_обчислення_кварталу=MB")));
            EXPECT_TRUE(editor.FieldUsed(11));
            editor.BUse->click();
            // The file is swapped for a folder only now, after the editor has loaded it; done
            // earlier, the load would fail and the save would not be reached.
            ASSERT_TRUE(QFile::remove(TFormSettIN4::FieldListFile()));
            ASSERT_TRUE(QDir().mkpath(TFormSettIN4::FieldListFile()));
            editor.BOk->click();
        });
        d.BIn4Fields->click();
        // Cancelling the settings comes last and must not take back the table saved by the first
        // editor.
        d.BCancel->click();
    });
    EXPECT_FALSE(EditCadastreSettings(nullptr));
    EXPECT_EQ(Dialogs.Shown, (QStringList{QStringLiteral("FormCadSettings"), QStringLiteral("FormSettIN4"),
                                          QStringLiteral("FormSettIN4")}));
    const QList<platform::ShownMessage> errors = Messages.OfKind(MessageKind::Error);
    // One error for two saves: the first went through in silence, and the second is reported under
    // the caption of the field table.
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors[0].Caption, QStringLiteral("Сохранение файла настроек in4"));
    EXPECT_EQ(testsupport::readBytes(GlobalVar.Settings.IniFile), settings);
}

// ---- the main window's command ----

TEST_F(CadastreSettingsTest, TheMainWindowCommandSavesOnlyOnSave)
{
    // The window is made on the settings prepared by the fixture, so the strip width starts at its
    // default of 1.
    TFormMain form;
    // Looked up by name; the ASSERT stops the test before a missing command is used.
    QAction* action = form.Action(QStringLiteral("ACT_SETTINGS_CAD"));
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->text(), QStringLiteral("Кадастровые настройки"));
    const QByteArray before = testsupport::readBytes(GlobalVar.Settings.IniFile);

    Dialogs.Then([](QDialog& D) {
        auto& d = dynamic_cast<TFormCadSettings&>(D);
        d.EditAdjoinBorderHeight->setText("5");
        d.BCancel->click();
    });
    // The command returns after the script has cancelled the dialog, so the file and the global
    // can be checked right away.
    action->trigger();
    EXPECT_EQ(testsupport::readBytes(GlobalVar.Settings.IniFile), before);
    EXPECT_EQ(CadastreSettings.AdjoinBorderHeight, 1.0);

    // The same command again with another width, 2 instead of the cancelled 5, so a value left
    // over from the first dialog could not pass for this one.
    Dialogs.Then([](QDialog& D) {
        auto& d = dynamic_cast<TFormCadSettings&>(D);
        d.EditAdjoinBorderHeight->setText("2");
        d.BOk->click();
    });
    action->trigger();
    EXPECT_EQ(Dialogs.Shown,
              (QStringList{QStringLiteral("FormCadSettings"), QStringLiteral("FormCadSettings")}));
    // The new width must be both in the file and in the running settings.
    EXPECT_EQ(Stored("AdjoinBorderHeight"), QStringLiteral("2"));
    EXPECT_EQ(CadastreSettings.AdjoinBorderHeight, 2.0);
    // The rest of the file is kept.
    EXPECT_EQ(
        IniReadString(GlobalVar.Settings.IniFile, QStringLiteral("OBJECTS"), QStringLiteral("Keep"), {}),
        QStringLiteral("7"));
}

} // namespace
