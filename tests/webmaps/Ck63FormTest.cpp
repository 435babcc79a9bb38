// "СК63-WGS84" and "Перерасчет СК63 <-> WGS84": the profiles in "googleprofile.dat", the fields in
// force for every conversion, the form made by the program's start and opened from the main window,
// the recalculation dialog from its action; and the web-map settings of the settings file.
#include "app/mainwindow/MainWindowHooks.h"
#include "app/mainwindow/ProgramMain.h"
#include "app/mainwindow/TFormMain.h"
#include "app/mapwindow/ObjectProcessHooks.h"
#include "common/DialogScripts.h"
#include "common/TestSupport.h"
#include "common/WidgetInput.h"
#include "core/base/GlobalVar.h"
#include "core/base/IniDocument.h"
#include "core/base/IniFiles.h"
#include "core/base/Strings.h"
#include "core/gui/TFormDialog.h"
#include "platform/RecordingMessageService.h"
#include "webmaps/InstallWebMaps.h"
#include "webmaps/TFormCK63FrmRecalc.h"
#include "webmaps/ck63/TFormCK63.h"
#include "webmaps/ck63/WebMapSettings.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <gtest/gtest.h>

using platform::MessageKind;

namespace {

// The profile loaded at the start and the one OK writes to, whichever profile is chosen in the
// list.
const QString Saved = QStringLiteral("сохраненный профиль");
const QString Default = QStringLiteral("по умолчанию");

class Ck63Form : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(SetupGlobalVar(Scratch.file("veldmark")));
        // WebMapSettings is global, so a copy is kept and put back in TearDown.
        SavedSettings = WebMapSettings;
    }
    void TearDown() override { WebMapSettings = SavedSettings; }
    QString Profile(const QString& Section, const char* Key) const
    {
        return IniReadString(TFormCK63::ProfileFile(), Section, QString::fromLatin1(Key), "<none>");
    }
    // Whole-file bytes, so that "not written" also covers the order of keys and the spacing.
    QByteArray ProfileBytes() const { return testsupport::readBytes(TFormCK63::ProfileFile()); }
    static QStringList Items(const QComboBox* Combo)
    {
        QStringList items;
        for (int i = 0; i < Combo->count(); ++i)
            items << Combo->itemText(i);
        return items;
    }
    // A profile chosen in the list as the user chooses it.
    static void Choose(TFormCK63& F, const QString& Name)
    {
        // findText matches the whole name with its case. In a static helper a failed ASSERT leaves
        // only the helper, not the test that called it.
        const int index = F.CBParams->findText(Name);
        ASSERT_GE(index, 0) << Name.toStdString();
        F.CBParams->setCurrentIndex(index);
        // Qt emits activated() only for a user's choice, not for setCurrentIndex(), so it is sent
        // by hand.
        emit F.CBParams->activated(index);
    }

    testsupport::ScratchDir Scratch;
    platform::RecordingMessageService Messages;
    TWebMapSettings SavedSettings;
};

} // namespace

TEST_F(Ck63Form, TheFirstStartWritesBothReservedProfilesWithTheDefaults)
{
    // The constructor alone creates the profile file; no dialog is shown.
    TFormCK63 form;
    const char* const keys[][2] = {
        {"DX", "-10"},  {"DY", "-92"},  {"DZ", "-76.3"}, {"WX", "-0.22"},
        {"WY", "-0.4"}, {"WZ", "-0.9"}, {"MS", "0"},     {"Interface_Zona", "5-я зона"}};
    for (const QString& section : {Saved, Default})
        for (const auto& [key, value] : keys)
            EXPECT_EQ(Profile(section, key), QString::fromUtf8(value)) << section.toStdString() << " " << key;
    // The exact list also fixes the order of the sections and rules out any others.
    EXPECT_EQ(IniDocument::fromBytes(ProfileBytes()).sectionNames(), (QStringList{Saved, Default}));
    EXPECT_EQ(Items(form.CBParams), (QStringList{Saved, Default}));
    EXPECT_EQ(form.CBParams->currentText(), Saved);
    EXPECT_EQ(form.FZone, 5);
    EXPECT_EQ(form.windowTitle(), "СК63-WGS84");
    // Northing first, then easting. The digits match the worked point only if the default
    // parameters and zone 5 are both in force.
    const TCk63Pair geo = form.Sk63ToWgs84(5306079.19455946, 5313463.82814775);
    EXPECT_EQ(FloatToStrGeneral(geo.First), "47.9707126963226");
    // A second start reads the saved profile and leaves the file as it was.
    const QByteArray before = ProfileBytes();
    // Made while the first form still lives; the file now has both profiles, so the defaults must
    // not be written again.
    TFormCK63 again;
    EXPECT_EQ(ProfileBytes(), before);
}

TEST_F(Ck63Form, ProfilesAreSavedChosenAndUpdatedOnlyWhenConfirmed)
{
    TFormCK63 form;
    // A new name: the fields and the zone under it, the item added and chosen.
    form.EDX->setText("-12.5");
    // The list counts from 0, so index 5 is "6-я зона" and FZone becomes 6.
    form.CBCKZona->setCurrentIndex(5);
    emit form.CBCKZona->activated(5);
    EXPECT_EQ(form.FZone, 6);
    // A zone typed by the user is in force as it is typed.
    form.CBCKZona->lineEdit()->selectAll();
    // The zone changes at the digit itself, before the rest of "7-я зона" is typed.
    testsupport::TypeText(form.CBCKZona->lineEdit(), "7");
    EXPECT_EQ(form.FZone, 7);
    testsupport::TypeText(form.CBCKZona->lineEdit(), "-я зона");
    // Back to zone 6, which the new profile is expected to store.
    form.CBCKZona->setCurrentIndex(5);
    emit form.CBCKZona->activated(5);
    // Answers are queued before the click and used in order: the blank name is refused and asked
    // for again, the second is trimmed to "Запорожье".
    Messages.AnswerText("  ");
    Messages.AnswerText("  Запорожье ");
    form.BParamsAdd->click();
    EXPECT_EQ(Messages.TextQuestions.size(), 2) << "an empty name asks again";
    EXPECT_EQ(Messages.TextQuestions[0].Caption, "Сохранить профиль");
    EXPECT_EQ(Messages.TextQuestions[0].Prompt, "Введите название");
    EXPECT_EQ(Messages.TextQuestions[0].Value, Saved);
    EXPECT_EQ(Items(form.CBParams), (QStringList{Saved, Default, "Запорожье"}));
    EXPECT_EQ(form.CBParams->currentText(), "Запорожье");
    EXPECT_EQ(Profile("Запорожье", "DX"), "-12.5");
    EXPECT_EQ(Profile("Запорожье", "Interface_Zona"), "6-я зона");
    EXPECT_EQ(Profile(Saved, "DX"), "-10") << "only OK writes the saved profile";

    // The same name again: asked, and Cancel leaves the file untouched.
    const QByteArray before = ProfileBytes();
    // Differs from the stored "-12.5", so a write despite Cancel would change the file.
    form.EDX->setText("-99");
    // Lower case on purpose: names are compared without regard to case, so this meets the existing
    // profile instead of adding a fourth.
    Messages.AnswerText("запорожье");
    Messages.Answer(platform::MessageButton::Cancel);
    form.BParamsAdd->click();
    ASSERT_EQ(Messages.OfKind(MessageKind::Question).size(), 1);
    EXPECT_EQ(Messages.OfKind(MessageKind::Question)[0].Text, "Обновить сохраненный профиль?");
    EXPECT_EQ(ProfileBytes(), before);
    // Yes updates it.
    Messages.AnswerText("Запорожье");
    Messages.Answer(platform::MessageButton::Yes);
    form.BParamsAdd->click();
    EXPECT_EQ(Profile("Запорожье", "DX"), "-99");
    // Still the two reserved profiles and one own: an update adds no second item.
    EXPECT_EQ(form.CBParams->count(), 3);
    // Cancel in the name box writes nothing.
    const QByteArray updated = ProfileBytes();
    Messages.AnswerTextCancel();
    form.BParamsAdd->click();
    EXPECT_EQ(ProfileBytes(), updated);

    // Choosing a profile puts its values and zone in force at once.
    Choose(form, Default);
    // The unsaved or earlier text of the field is replaced by the profile's value, with no OK
    // needed.
    EXPECT_EQ(form.EDX->text(), "-10");
    EXPECT_EQ(form.FZone, 5);
    Choose(form, "Запорожье");
    EXPECT_EQ(form.EDX->text(), "-99");
    EXPECT_EQ(form.FZone, 6);
    EXPECT_EQ(form.Params().DX, -99);
}

TEST_F(Ck63Form, FieldsInForceAreTheTypedOnesAndOkMakesNonNumbersZero)
{
    TFormCK63 form;
    testsupport::DialogScripts dialogs;
    const TCk63Pair before = form.Sk63ToWgs84(5306079.19455946, 5313463.82814775);
    // Typed as a user types: the filter keeps a number ("," becomes ".", letters go).
    dialogs.Then([&](QDialog&) {
        // Runs while the dialog is shown. It has to be queued before RunDialog, which does not
        // return until the dialog closes.
        form.EDX->clear();
        // The "x" is dropped and the "," becomes ".", so "-2x0,5" ends as "-20.5".
        testsupport::TypeText(form.EDX, "-2x0,5");
        form.BCancel->click();
    });
    const QByteArray file = ProfileBytes();
    EXPECT_EQ(engine::RunDialog(form), int(mrCancel));
    EXPECT_EQ(form.EDX->text(), "-20.5");
    EXPECT_EQ(ProfileBytes(), file) << "Cancel writes nothing";
    // Cancel keeps the file as it was but does not undo the fields: the typed shift still acts on
    // conversions.
    EXPECT_NE(form.Sk63ToWgs84(5306079.19455946, 5313463.82814775).First, before.First);
    EXPECT_EQ(form.Params().DX, -20.5);

    // A profile of the file may hold anything: a field without a number stops conversions...
    ASSERT_TRUE(IniWriteString(TFormCK63::ProfileFile(), "Плохой", "DX", "abc"));
    // The list was filled before this section existed; without a reload Choose would not find the
    // name.
    form.LoadProfiles();
    Choose(form, "Плохой");
    // A loaded value does not pass through the typing filter, so the letters stay in the field.
    EXPECT_EQ(form.EDX->text(), "abc");
    EXPECT_EQ(form.EMS->text(), "");
    EXPECT_THROW(form.Sk63ToWgs84(5306079.19455946, 5313463.82814775), std::runtime_error);
    // ... until OK makes it "0", and saves what is in force.
    dialogs.Then([&](QDialog&) { form.BOk->click(); });
    EXPECT_EQ(engine::RunDialog(form), int(mrYes));
    EXPECT_EQ(form.EDX->text(), "0");
    EXPECT_EQ(form.EMS->text(), "0");
    // OK writes under the reserved name although "Плохой" is the profile chosen in the list.
    EXPECT_EQ(Profile(Saved, "DX"), "0");
    EXPECT_NO_THROW(form.Sk63ToWgs84(5306079.19455946, 5313463.82814775));
    // The zone of the profile's empty zone text stays the one in force.
    EXPECT_EQ(form.CBCKZona->currentText(), "5-я зона");
}

TEST_F(Ck63Form, TheStartMakesTheFormAndTheMainWindowOpensIt)
{
    // Put back in the last line, so a folder changed during the run does not reach later tests.
    const QString savedFolder = QDir::currentPath();
    {
        // Both scopes are declared before the program and so outlive it.
        TMainWindowHooksScope hooks;
        TMapWindowHooksScope mapHooks;
        // Must be registered before Start, which runs the routine that makes FormCK63.
        ProgramMain::AddStartRoutine(&InstallWebMaps);
        testsupport::DialogScripts dialogs;
        ProgramMain program;
        ASSERT_TRUE(program.Start(Scratch.file("veldmark"), {}));
        ASSERT_NE(FormCK63, nullptr);
        // A QPointer turns null when its object is deleted, which is how the deletion by Finish is
        // seen at the end.
        QPointer<TFormCK63> made = FormCK63;
        EXPECT_EQ(made->parent(), program.MainWindow());
        EXPECT_TRUE(QFileInfo::exists(TFormCK63::ProfileFile()));
        // A check page of this run.
        const QString page = made->FCheckPageFile;
        ASSERT_TRUE(testsupport::writeBytes(page, "<html></html>"));

        auto* tool = program.MainWindow()->findChild<QToolButton*>("TOOL_SK63_PARAMS");
        ASSERT_NE(tool, nullptr);
        // Queued before the click, which returns only after the dialog has been closed.
        dialogs.Then([&](QDialog& D) {
            EXPECT_EQ(&D, made.data());
            made->EDY->setText("-90");
            made->BOk->click();
        });
        tool->click();
        EXPECT_EQ(dialogs.Shown, QStringList{"FormCK63"});
        EXPECT_EQ(Profile(Saved, "DY"), "-90");
        EXPECT_EQ(FormCK63, made.data()) << "one form for the run";

        // The recalculation: made on first use, kept with its texts.
        QAction* recalc = program.MainWindow()->Action("ACT_RECALC_63_84");
        QPointer<TFormCK63FrmRecalc> first;
        // The OK above left DY at -90. The expected digits below belong to the default -92, and
        // the recalculation uses the form's fields, saved or not.
        made->EDY->setText("-92");
        dialogs.Then([&](QDialog& D) {
            first = dynamic_cast<TFormCK63FrmRecalc*>(&D);
            ASSERT_NE(first, nullptr);
            EXPECT_EQ(first->parent(), program.MainWindow());
            EXPECT_EQ(first->Edit63X[0]->text(), "5313463.82814775");
            EXPECT_EQ(first->Edit63Y[0]->text(), "5306079.19455946");
            EXPECT_EQ(first->Edit84X[3]->text(), "47.97071");
            EXPECT_EQ(first->Edit84Y[3]->text(), "35.67875");
            // Converts the rows with SK-63 values. Point 4 has only its WGS84 pair filled, so it
            // is passed over without a message and keeps that pair for the way back.
            first->BTo84->click();
            EXPECT_EQ(first->Edit84X[0]->text(), "47.9707126963226");
            EXPECT_EQ(first->Edit84Y[0]->text(), "35.6787519870388");
            EXPECT_EQ(first->Edit63X[3]->text(), "") << "point 4 was skipped";
            first->BTo63->click();
            // The round trip is not exact: the easting returns 0.67 mm and the northing 0.89 mm
            // off, so the digits differ from those entered.
            EXPECT_EQ(first->Edit63X[0]->text(), "5313463.82881542");
            EXPECT_EQ(first->Edit63Y[0]->text(), "5306079.19544914");
            EXPECT_EQ(first->Edit63X[3]->text(), "5313463.68114124");
            // Five decimals of a degree cut about 0.0000027 degrees off the latitude, which is the
            // 0.30 m missing from point 1's northing.
            EXPECT_EQ(first->Edit63Y[3]->text(), "5306078.89530215");
            first->reject();
        });
        recalc->trigger();
        dialogs.Then([&](QDialog& D) {
            EXPECT_EQ(&D, first.data()) << "the same dialog";
            auto* d = dynamic_cast<TFormCK63FrmRecalc*>(&D);
            EXPECT_EQ(d->Edit84X[0]->text(), "47.9707126963226") << "its texts kept";
            // Kept to show that a stop at point 2 leaves the later points alone.
            const QString point3 = d->Edit63X[2]->text();
            d->Edit63X[1]->setText("abc");
            d->Edit63Y[1]->setText("1");
            // Marker values: had the conversion gone on to point 3, its result would have replaced
            // them.
            d->Edit84X[2]->setText("48");
            d->Edit84Y[2]->setText("35");
            d->BTo84->click();
            // The message counts points from 1, so index 1 is "X2". There is just one message,
            // because the conversion stops at the first bad field.
            EXPECT_EQ(Messages.TextsOfKind(MessageKind::Information),
                      QStringList{"В поле X2 не содержится число"});
            EXPECT_EQ(d->Edit84X[2]->text(), "48") << "points 3 and 4 untouched";
            EXPECT_EQ(d->Edit63X[2]->text(), point3);
            d->reject();
        });
        recalc->trigger();
        // Ends the run while the scopes and the scratch folder still exist, so the checks below
        // see only what Finish itself cleaned up.
        program.Finish();
        EXPECT_EQ(made, nullptr) << "the end of the run deletes the form";
        EXPECT_EQ(FormCK63, nullptr);
        EXPECT_FALSE(QFileInfo::exists(page)) << "and its check page";
    }
    QDir::setCurrent(savedFolder);
}

TEST_F(Ck63Form, TheWebMapSettingsAreReadAndAMissingKeyIsWrittenWithItsDefault)
{
    const QString ini = GlobalVar.Settings.IniFile;
    // Starts from the built-in defaults, so values left by an earlier test cannot end up in the
    // file.
    WebMapSettings = TWebMapSettings();
    TMainWindowHooksScope hooks;
    TMapWindowHooksScope mapHooks;
    InstallWebMaps();
    EXPECT_EQ(IniReadString(ini, "WEBMAPS", "GoogleMapsApi", "<none>"), "https://maps.googleapis.com");
    EXPECT_EQ(IniReadString(ini, "WEBMAPS", "GoogleMapsKey", "<none>"), "");
    EXPECT_EQ(IniReadString(ini, "WEBMAPS", "PublicMapWms", "<none>"), "");
    EXPECT_EQ(IniReadString(ini, "WEBMAPS", "PublicMapPage", "<none>"), "");
    EXPECT_EQ(IniReadString(ini, "WEBMAPS", "SnapshotTimeLimit", "<none>"), "1800");

    ASSERT_TRUE(IniWriteString(ini, "WEBMAPS", "GoogleMapsKey", "abc123"));
    ASSERT_TRUE(IniWriteString(ini, "WEBMAPS", "PublicMapPage", "http://map.example.test"));
    // Text where a number is expected; the setting falls back to 1800, but the file keeps "abc".
    ASSERT_TRUE(IniWriteString(ini, "WEBMAPS", "SnapshotTimeLimit", "abc"));
    // Taken after the three edits, so any difference later comes from the second InstallWebMaps.
    const QByteArray before = testsupport::readBytes(ini);
    InstallWebMaps();
    EXPECT_EQ(WebMapSettings.GoogleMapsKey, "abc123");
    EXPECT_EQ(WebMapSettings.PublicMapPage, "http://map.example.test");
    EXPECT_EQ(WebMapSettings.SnapshotTimeLimit, 1800) << "a value that does not read keeps the default";
    EXPECT_EQ(testsupport::readBytes(ini), before) << "a complete section is not written";

    // The loaders get the three values they read, and no more; the zone Vantrel keeps there stays.
    const QString loaders = GlobalVar.Settings.AppDir + "/dcef3/settings.ini";
    ASSERT_TRUE(QDir().mkpath(GlobalVar.Settings.AppDir + "/dcef3"));
    // Written beforehand to show that saving merges into the section rather than replacing it.
    ASSERT_TRUE(IniWriteString(loaders, "SETTINGS", "Interface_Zona", "3-я зона"));
    ASSERT_TRUE(SaveWebMapSettings(loaders, "SETTINGS", true));
    const IniDocument doc = IniDocument::fromBytes(testsupport::readBytes(loaders));
    // The key already there stays first and the new ones follow it. PublicMapWms and
    // SnapshotTimeLimit must not appear in this file.
    EXPECT_EQ(doc.keys("SETTINGS"),
              (QStringList{"Interface_Zona", "PublicMapPage", "GoogleMapsApi", "GoogleMapsKey"}));
    EXPECT_EQ(doc.value("SETTINGS", "GoogleMapsKey", ""), "abc123");
}
