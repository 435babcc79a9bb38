// Server tables through the remote-connection dialog and the map window, against the throwaway
// PostGIS of the test run (scripts/postgis-test-server.sh: role "ivan", databases "cad", "cad2" with
// a MapInfo map catalogue and "nocat" without one), and the dialog's behaviour without a server.
#include "app/MainMapDrawUtil.h"
#include "app/RealMapWindowsTest.h"
#include "app/layerpanel/PresetLayers.h"
#include "app/layerpanel/TFormPresetSettings.h"
#include "app/mainwindow/TFormMain.h"
#include "app/open/TFormRemoteConnection.h"
#include "core/base/GlobalVar.h"
#include "core/base/IniFiles.h"
#include "core/remote/RemoteConnections.h"
#include "core/remote/RemotePasswords.h"
#include "core/settings/MapGlobal.h"
#include "engine/Dataset.h"
#include "engine/Feature.h"
#include "engine/Layer.h"
#include "engine/Map.h"
#include "engine/RowValues.h"
#include "engine/storage/RemoteTestServer.h"
#include "engine/view/EngineDialog.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QTreeWidget>

namespace {

// The apostrophe, space, backslash and Cyrillic letter test quoting and encoding on the way to the
// server. Fresh spells the same password out in escaped form, so the two have to be changed
// together.
const QString IvanPassword = QStringLiteral("p'a ss\\й");

// Answers dialogs from code for as long as the object lives. The destructor sets an empty runner
// and does not bring back an earlier one, so once an inner scope ends, an outer scope no longer
// answers anything.
struct DialogRunnerScope {
    explicit DialogRunnerScope(engine::DialogRunner Runner) { engine::SetDialogRunner(std::move(Runner)); }
    ~DialogRunnerScope() { engine::SetDialogRunner({}); }
};

// The program's PostGIS data source and the passwords of the run, put back after the test.
struct RemoteStateScope {
    // Initialised before the constructor body, so it holds the data source as it was before the
    // test.
    TRemotePostgisSettings Saved = RemotePostgis;
    RemoteStateScope() { remotepasswords::ClearRun(); }
    // Passwords are cleared at both ends: one remembered by an earlier test would suppress the
    // question a test counts, and one from this test would do the same to the next.
    ~RemoteStateScope()
    {
        RemotePostgis = Saved;
        remotepasswords::ClearRun();
    }
};

// Gives the name under which the program stores a server table, built by the program's own
// function so that the tests follow its format. No password is set on the connection; Keep merely
// sets the flag that asks for it to be kept.
QString RemoteName(const QString& Server, const QString& Database, const QString& Table, bool Keep = false)
{
    TRemoteConnection c;
    c.Kind = QStringLiteral("POSTGIS");
    c.Server = Server;
    c.User = QStringLiteral("ivan");
    c.Database = Database;
    c.KeepPassword = Keep;
    QString name;
    RemoteConnectionToFileName(c, Table, false, name);
    return name;
}

// Latin-1 turns each byte into one character, so two results are equal exactly when the bytes are
// equal. A file that cannot be opened gives an empty string, the same as an empty file.
QString ReadAll(const QString& Path)
{
    QFile file(Path);
    return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()) : QString();
}

// Main-window tests against the test server as "ivan".
class RemoteTables : public RealMapWindows {
protected:
    // Prepares the server address and aims the program's own settings at "cad". The base SetUp has
    // to come first, because the INI path used below belongs to the test environment it prepares.
    void SetUp() override
    {
        RealMapWindows::SetUp();
        Host = qEnvironmentVariable("VELDMARK_TEST_PG_HOST");
        Port = qEnvironmentVariable("VELDMARK_TEST_PG_PORT");
        // Host and port are both needed. Normally their absence skips the test, but a run that
        // sets VELDMARK_TEST_PG_REQUIRED to 1 gets a failure, so it cannot pass with the server
        // tests silently left out.
        if (Host.isEmpty() || Port.isEmpty()) {
            if (qEnvironmentVariable("VELDMARK_TEST_PG_REQUIRED") == u"1")
                FAIL() << "no PostgreSQL/PostGIS test server";
            GTEST_SKIP() << "no PostgreSQL/PostGIS test server (run scripts/postgis-test-server.sh start)";
        }
        // Host and port joined by a comma, the form typed into the login dialog and found in
        // stored layer names.
        Server = Host + QLatin1Char(',') + Port;
        // Server layers read the program's PostGIS data source: aimed at "cad" as ivan.
        const QString ini = GlobalVar.Settings.IniFile;
        IniWriteString(ini, QStringLiteral("REMOTE"), QStringLiteral("Server"), Host);
        IniWriteString(ini, QStringLiteral("REMOTE"), QStringLiteral("Port"), Port);
        IniWriteString(ini, QStringLiteral("REMOTE"), QStringLiteral("Database"), QStringLiteral("cad"));
        IniWriteString(ini, QStringLiteral("REMOTE"), QStringLiteral("User"), QStringLiteral("ivan"));
        IniWriteString(ini, QStringLiteral("REMOTE"), QStringLiteral("Password"), IvanPassword);
        // Has to follow the writes above: this call takes the values from the INI file into the
        // settings in memory that server layers use.
        LoadMapSettings();
    }
    // A fresh GDAL connection to a database of the server as ivan.
    remotetest::DatasetPtr Fresh(const char* Database) const
    {
        const QString name =
            QStringLiteral("PG:host='%1' port='%2' dbname='%3' user='ivan' password='p\\'a ss\\\\й'")
                .arg(Host, Port, QLatin1String(Database));
        // The list ends with a null pointer, as GDAL requires, and keeps other drivers from trying
        // the name. A failed open gives a null pointer, which callers have to test before use.
        const char* drivers[] = {"PostgreSQL", nullptr};
        return remotetest::DatasetPtr(GDALDataset::Open(
            name.toUtf8().constData(), GDAL_OF_VECTOR | GDAL_OF_UPDATE, drivers, nullptr, nullptr));
    }
    // Answers the password question with Password (counting the questions).
    engine::DialogRunner PasswordAnswer(const QString& Password)
    {
        // Password is copied because the runner is called after this function has returned. The
        // fixture is held by pointer, so the runner must not outlive the test. A dialog other than
        // the login is cancelled, which keeps an unexpected one from being accepted.
        return [this, Password](QDialog& D) {
            auto* login = dynamic_cast<TFormConnectionLogin*>(&D);
            if (!login)
                return int(mrCancel);
            ++Questions;
            login->EPassword->setText(Password);
            login->BOk->click();
            return D.result();
        };
    }
    // Being members, these two are built before SetUp runs, so State saves the data source before
    // LoadMapSettings replaces it. They are destroyed after TearDown.
    drawtest::SettingsScope Settings;
    RemoteStateScope State;
    QString Host, Port, Server;
    // Counted by the runner from PasswordAnswer alone; logins answered by a test's own runner do
    // not raise it.
    int Questions = 0;
};

} // namespace

// Three attempts at a new connection run through one runner: a wrong password, a database without
// the catalogue, then a good one. The first two have to leave the dialog without a current
// connection, so that the third starts from the same state as a first try.
TEST_F(RemoteTables, TheDialogListsTheCatalogueAndSaysWhyALogonFails)
{
    TFormMain form;
    TFormRemoteConnection& dialog = *FormRemoteConnection;
    // A new PostGis connection, with a wrong password, then the right one.
    QString password = QStringLiteral("wrong p'ass");
    QString database = QStringLiteral("cad");
    // Password and database are captured by reference, so changing the variables between clicks
    // changes what the next login enters. The selection dialog and the login both come here, one
    // after the other, from a single click on BConnNew.
    DialogRunnerScope runner([&](QDialog& D) {
        if (auto* select = dynamic_cast<TFormConnectionSelect*>(&D)) {
            // Entry 2 is PostGis, as the text of the failure below confirms.
            select->ESelect->setCurrentIndex(2);
            select->BOk->click();
        } else if (auto* login = dynamic_cast<TFormConnectionLogin*>(&D)) {
            login->EServer->setEditText(Server);
            login->EUser->setEditText(QStringLiteral("ivan"));
            login->EPassword->setText(password);
            login->EDatabase->setEditText(database);
            login->BOk->click();
        }
        return D.result();
    });
    dialog.BConnNew->click();
    ASSERT_EQ(Messages.OfKind(platform::MessageKind::Error).size(), 1);
    const QString failure = Messages.OfKind(platform::MessageKind::Error)[0].Text;
    // The text after this prefix comes from the failed logon and may vary, so the beginning alone
    // is compared. The whole message is searched for the password, since a driver's error text
    // could repeat the connection string.
    EXPECT_TRUE(failure.startsWith(QStringLiteral("Операция: Подключение к PostGis\rОшибка: ")))
        << failure.toStdString();
    EXPECT_FALSE(failure.contains(password));
    EXPECT_EQ(dialog.ListViewConnections->topLevelItemCount(), 0);
    EXPECT_EQ(dialog.PageControl->currentIndex(), 0);

    // A database without the catalogue.
    Messages.Shown.clear();
    // The logon itself now succeeds and the failure moves one step on, to reading the table list;
    // the operation named in the message changes accordingly.
    password = IvanPassword;
    database = QStringLiteral("nocat");
    dialog.BConnNew->click();
    ASSERT_EQ(Messages.OfKind(platform::MessageKind::Error).size(), 1);
    EXPECT_TRUE(Messages.OfKind(platform::MessageKind::Error)[0].Text.startsWith(QStringLiteral(
        "Операция: Получение данных о таблицах\rОшибка: MAPINFO_MAPCATALOG не существует.\rПодробнее: ")));
    EXPECT_EQ(dialog.CurrentConnection, nullptr);

    // Emptied so that the check after the click proves the good attempt showed no message of any
    // kind.
    Messages.Shown.clear();
    database = QStringLiteral("cad");
    dialog.BConnNew->click();
    EXPECT_TRUE(Messages.Shown.isEmpty());
    ASSERT_NE(dialog.CurrentConnection, nullptr);
    EXPECT_EQ(dialog.TableNames(false),
              (QStringList{QStringLiteral("parcels"), QStringLiteral("parcels_edit")}));
    EXPECT_EQ(dialog.PageControl->currentIndex(), 1);
    EXPECT_EQ(dialog.BNext->text(), QStringLiteral("Открыть"));
    // The button now means "open", and no table is selected yet, so there is nothing to open.
    EXPECT_FALSE(dialog.BNext->isEnabled());
    ASSERT_EQ(dialog.ListViewConnections->topLevelItemCount(), 1);
    EXPECT_EQ(dialog.ListViewConnections->topLevelItem(0)->text(2), QStringLiteral("POSTGIS"));

    // The login dialog's database list comes from the server.
    TFormConnectionLogin& login = *dialog.FormLogin;
    // Prepared for the kind with no saved connection, so the fields are filled here by hand.
    // FillDatabases needs server, user and password in place before it can ask the server.
    login.Prepare(QStringLiteral("POSTGIS"), nullptr);
    login.EServer->setEditText(Server);
    login.EUser->setEditText(QStringLiteral("ivan"));
    login.EPassword->setText(IvanPassword);
    login.FillDatabases();
    QStringList databases;
    for (int i = 0; i < login.EDatabase->count(); ++i)
        databases << login.EDatabase->itemText(i);
    // Tested with contains and not for equality, because the server holds other databases as well,
    // "nocat" among them.
    EXPECT_TRUE(databases.contains(QStringLiteral("cad")) && databases.contains(QStringLiteral("cad2")))
        << databases.join(u' ').toStdString();
}

// Compares the layer the program opened with what an independent GDAL connection reads from the
// same table, by row count and by the values of one text field.
TEST_F(RemoteTables, AServerTableOpensAsTheDatabaseHoldsIt)
{
    TFormMain form;
    // The answer is not ivan's password, so the table has to open with the data source settings
    // written in SetUp and not with what a dialog supplies.
    DialogRunnerScope runner(PasswordAnswer(QStringLiteral("не нужен")));
    const QString name = RemoteName(Server, QStringLiteral("cad"), QStringLiteral("parcels"), true);
    // The parts are joined by backslashes; the two in a row after "ivan" enclose an empty part,
    // and the 1 comes from Keep.
    EXPECT_EQ(name, QStringLiteral("POSTGIS\\%1\\cad\\ivan\\\\1\\0\\parcels.сервер").arg(Server));
    form.OpenFiles({name}, nullptr, 1, false);
    // If no window opened, the first message the program showed is printed, as it usually tells
    // why.
    ASSERT_EQ(form.MapForms().size(), 1)
        << (Messages.Shown.isEmpty() ? "" : Messages.Shown[0].Text.toStdString());
    TFormMainMap* w = form.MapForms()[0];
    TMapXLayer* rec = w->FindRecord(QStringLiteral("parcels"));
    ASSERT_NE(rec, nullptr);
    EXPECT_TRUE(rec->IsServer);
    EXPECT_FALSE(rec->IsReadOnly());
    EXPECT_EQ(rec->FileName, name);
    ASSERT_NE(rec->GetDataset(), nullptr);

    // What a fresh GDAL connection reads of the table.
    remotetest::DatasetPtr fresh = Fresh("cad");
    ASSERT_TRUE(fresh);
    OGRLayer* table = fresh->GetLayerByName("parcels");
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(rec->Layer->FeatureCount(), int(table->GetFeatureCount()));
    const QStringList fields = rec->GetFieldNames();
    // The key column is the objects' key, not a field.
    for (const char* field : {"name", "area"})
        EXPECT_TRUE(fields.contains(QLatin1String(field), Qt::CaseInsensitive)) << field;
    table->ResetReading();
    QStringList expected, got;
    // GetNextFeature hands over ownership of each feature, so it has to be destroyed before the
    // pointer moves on.
    while (OGRFeature* f = table->GetNextFeature()) {
        // Null gets a marker on both sides, because the program's Value returns an empty string
        // for it. The comparison therefore needs test data without names that are empty but not
        // null; such a row would give "" here and the marker there.
        expected << (f->IsFieldSetAndNotNull(f->GetFieldIndex("name"))
                         ? QString::fromUtf8(f->GetFieldAsString("name"))
                         : QStringLiteral("<null>"));
        OGRFeature::DestroyFeature(f);
    }
    engine::Dataset* data = rec->GetDataset();
    for (const engine::Feature& f : rec->Layer->AllFeatures()) {
        const QString v = data->Value(f.FeatureKey(), QStringLiteral("name"));
        got << (v.isEmpty() ? QStringLiteral("<null>") : v);
    }
    // Neither side promises an order of rows, so both lists are sorted before they are compared.
    std::sort(expected.begin(), expected.end());
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, expected);
    // Pins one known Cyrillic value: two lists that were both empty, or garbled in the same way,
    // would still be equal.
    EXPECT_TRUE(expected.contains(QStringLiteral("Ділянка Іванова")));

    // The same table of another connection: its own layer name; neither name carries a password.
    form.OpenFiles({RemoteName(Server, QStringLiteral("cad2"), QStringLiteral("parcels"), true)}, w, 0, true);
    // "parcels" is already taken in window w, so the second layer gets a number added to its name.
    TMapXLayer* second = w->FindRecord(QStringLiteral("parcels_2"));
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(second->IsReadOnly());
    // The last part of the stored name follows the layer's new name: it reads parcels_2 although
    // the table was opened as parcels.
    EXPECT_EQ(second->FileName,
              RemoteName(Server, QStringLiteral("cad2"), QStringLiteral("parcels_2"), true));
    for (const QString& recent : form.Recent().Items())
        EXPECT_FALSE(recent.contains(QStringLiteral("p'a"))) << recent.toStdString();
}

// Changes a field through the program and reads it back over a second connection. The password is
// put into the run's memory beforehand, so the open has to manage without a question.
TEST_F(RemoteTables, AnEditedAttributeReachesTheDatabase)
{
    TFormMain form;
    // The lambda is called on the spot, which builds the connection without leaving a variable
    // that holds the password.
    remotepasswords::Remember([&] {
        TRemoteConnection c;
        c.Kind = QStringLiteral("POSTGIS");
        c.Server = Server;
        c.User = QStringLiteral("ivan");
        c.Database = QStringLiteral("cad");
        c.Password = IvanPassword;
        return c;
    }());
    DialogRunnerScope runner(PasswordAnswer(IvanPassword));
    form.OpenFiles({RemoteName(Server, QStringLiteral("cad"), QStringLiteral("parcels_edit"))}, nullptr, 1,
                   false);
    ASSERT_EQ(form.MapForms().size(), 1);
    // The runner would have answered correctly, so a needless question would go unnoticed without
    // this count.
    EXPECT_EQ(Questions, 0); // the password of the run
    TMapXLayer* rec = form.MapForms()[0]->FindRecord(QStringLiteral("parcels_edit"));
    ASSERT_NE(rec, nullptr);
    engine::Dataset* data = rec->GetDataset();
    ASSERT_NE(data, nullptr);
    const engine::Features all = rec->Layer->AllFeatures();
    ASSERT_GT(all.Count(), 0);
    engine::Feature feature = all.Item(1);
    const int key = feature.FeatureKey();
    // The process number makes the value differ between runs; with a fixed text, a value left in
    // the database by an earlier run could pass for this one.
    const QString value = QStringLiteral("Змінено %1").arg(QCoreApplication::applicationPid());
    // Starts from the row's present values and changes one of them, so the update carries the
    // other fields unchanged.
    engine::RowValues values = data->RowValues(key);
    values.Item(QStringLiteral("name")).SetValue(value);
    feature.Update(values);
    EXPECT_EQ(data->Value(key, QStringLiteral("name")), value);

    // Connected after the update on purpose: a separate session sees committed data alone, so a
    // value that existed just in the program's cache or in an open transaction would fail here.
    remotetest::DatasetPtr fresh = Fresh("cad");
    ASSERT_TRUE(fresh);
    OGRLayer* table = fresh->GetLayerByName("parcels_edit");
    ASSERT_NE(table, nullptr);
    // The layer's feature key serves as the database's feature id, so the same row is fetched
    // directly. The caller owns the result and has to destroy it.
    OGRFeature* f = table->GetFeature(key);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(QString::fromUtf8(f->GetFieldAsString("name")), value);
    OGRFeature::DestroyFeature(f);
}

// The table name closes a quoted identifier and goes on with a second statement. It has to fail as
// the name of a table, with one error and no window.
TEST_F(RemoteTables, ACatalogueEntryWithSqlInItOpensNothing)
{
    TFormMain form;
    DialogRunnerScope runner(PasswordAnswer(IvanPassword));
    form.OpenFiles(
        {RemoteName(Server, QStringLiteral("cad2"), QStringLiteral("parcels\"; DROP TABLE victim; --"))},
        nullptr, 1, false);
    EXPECT_TRUE(form.MapForms().isEmpty());
    ASSERT_EQ(Messages.OfKind(platform::MessageKind::Error).size(), 1);
    EXPECT_TRUE(Messages.OfKind(platform::MessageKind::Error)[0].Text.startsWith(
        QStringLiteral("Операция: Открыть таблицу")));
    remotetest::DatasetPtr fresh = Fresh("cad2");
    ASSERT_TRUE(fresh);
    // This table has to exist in "cad2" before the test. Finding it over a new connection shows
    // that the statement inside the name was not executed.
    EXPECT_NE(fresh->GetLayerByName("victim"), nullptr);
}

// Runs the connect command twice on one saved connection: first to open both tables, then to
// delete the connection and close the dialog. The bytes of the connection file are compared after
// each pass.
TEST_F(RemoteTables, ConnectCommandOpensThePickedTablesReadOnlyInANewMap)
{
    // A saved connection without its password.
    const QString ini = RemoteIniPath();
    TRemoteConnection saved;
    saved.Kind = QStringLiteral("POSTGIS");
    saved.Server = Server;
    saved.User = QStringLiteral("ivan");
    saved.Database = QStringLiteral("cad");
    ASSERT_TRUE(WriteRemoteIni(ini, {saved}));
    // Taken before the main window exists, so whatever the program writes later is measured
    // against it.
    const QString before = ReadAll(ini);
    TFormMain form;
    int shown = 0;
    // The login opens from within the click on BNext, so this runner is entered a second time
    // while the outer call for the connection dialog is still running.
    DialogRunnerScope runner([&](QDialog& D) {
        if (auto* login = dynamic_cast<TFormConnectionLogin*>(&D)) {
            login->EPassword->setText(IvanPassword);
            login->BOk->click();
            return D.result();
        }
        auto* dialog = dynamic_cast<TFormRemoteConnection*>(&D);
        if (!dialog)
            return int(mrCancel);
        ++shown;
        EXPECT_FALSE(dialog->ComboBoxOpenAs->isEnabled()); // no map window yet
        // With no map window to add to, entry 1 is preset and cannot be changed; the tables then
        // open in a new window.
        EXPECT_EQ(dialog->ComboBoxOpenAs->currentIndex(), 1);
        dialog->ListViewConnections->topLevelItem(0)->setSelected(true);
        // The first click logs on and turns to the table page; the second, further down, opens the
        // selected tables and ends the dialog.
        dialog->BNext->click();
        EXPECT_EQ(dialog->PageControl->currentIndex(), 1);
        dialog->ListViewTables->selectAll();
        dialog->CheckBoxReadOnly->setChecked(true);
        dialog->BNext->click();
        return D.result();
    });
    form.Action(QStringLiteral("ACT_TABLE_CONNECT"))->trigger();
    // Counts the connection dialog alone, since the login branch returns before the counter.
    EXPECT_EQ(shown, 1);
    ASSERT_EQ(form.MapForms().size(), 1);
    TFormMainMap* w = form.MapForms()[0];
    for (const char* layer : {"parcels", "parcels_edit"}) {
        SCOPED_TRACE(layer);
        TMapXLayer* rec = w->FindRecord(QLatin1String(layer));
        ASSERT_NE(rec, nullptr);
        EXPECT_TRUE(rec->IsServer);
        EXPECT_TRUE(rec->IsReadOnly());
        // Server tables join the recent files under their stored names, which is why the list is
        // searched for the password next.
        EXPECT_TRUE(form.Recent().Items().contains(rec->FileName));
    }
    for (const QString& recent : form.Recent().Items())
        EXPECT_FALSE(recent.contains(QStringLiteral("p'a")));
    EXPECT_EQ(ReadAll(ini), before); // written again, the same

    // Deleting the connection and closing with "Закрыть" leaves the file as it is.
    Messages.Answer(platform::MessageButton::Ok);
    // Replaces the runner above, which is not used again in this test. The answer given just
    // before is for the question that deleting a connection asks.
    DialogRunnerScope closing([&](QDialog& D) {
        auto* dialog = dynamic_cast<TFormRemoteConnection*>(&D);
        if (!dialog)
            return int(mrCancel);
        // The connection list is on the page before the tables, where the earlier use left the
        // dialog.
        dialog->BPrev->click();
        dialog->ListViewConnections->topLevelItem(0)->setSelected(true);
        dialog->BConnDel->click();
        EXPECT_EQ(dialog->ListViewConnections->topLevelItemCount(), 0);
        dialog->BClose->click();
        return D.result();
    });
    form.Action(QStringLiteral("ACT_TABLE_CONNECT"))->trigger();
    EXPECT_EQ(ReadAll(ini), before);
    EXPECT_EQ(form.MapForms().size(), 1);
}

// Follows a preset layer through its whole life: picked from the server in the settings dialog,
// stored, then opened by the toolbar button of a second main window. The password is typed once
// and has to last for the run without being written down.
TEST_F(RemoteTables, APresetLayerPickedFromTheServerIsStoredWithoutPasswordAndOpensByItsButton)
{
    const QString ini = RemoteIniPath();
    TRemoteConnection saved;
    saved.Kind = QStringLiteral("POSTGIS");
    saved.Server = Server;
    saved.User = QStringLiteral("ivan");
    saved.Database = QStringLiteral("cad");
    ASSERT_TRUE(WriteRemoteIni(ini, {saved}));
    mainmaptest::CacheScope cache;
    {
        // The block destroys the first main window before the second is built, so the second can
        // know the preset from the stored list alone. The run's passwords are not cleared in
        // between.
        TFormMain form;
        int picked = 0;
        // Three dialogs are nested here: the layer settings open the connection dialog, which
        // opens the login. Each passes through this one runner while the outer calls wait.
        DialogRunnerScope runner([&](QDialog& D) {
            if (auto* login = dynamic_cast<TFormConnectionLogin*>(&D)) {
                login->EPassword->setText(IvanPassword);
                login->BOk->click();
                return D.result();
            }
            if (auto* dialog = dynamic_cast<TFormRemoteConnection*>(&D)) {
                ++picked;
                EXPECT_FALSE(dialog->ComboBoxOpenAs->isVisible());
                EXPECT_TRUE(dialog->CheckBoxReadOnly->isChecked()); // the item's flag comes in
                dialog->ListViewConnections->topLevelItem(0)->setSelected(true);
                dialog->BNext->click();
                EXPECT_EQ(dialog->PageControl->currentIndex(), 1);
                // One table only while an item's file is browsed.
                EXPECT_EQ(dialog->ListViewTables->selectionMode(), QAbstractItemView::SingleSelection);
                const auto found =
                    dialog->ListViewTables->findItems(QStringLiteral("parcels"), Qt::MatchExactly);
                EXPECT_EQ(found.size(), 1);
                // The ASSERT macros return without a value, which this lambda cannot do as it
                // returns int. A failed expectation therefore needs this guard before the element
                // is used.
                if (!found.isEmpty())
                    found[0]->setSelected(true);
                dialog->BNext->click();
                return D.result();
            }
            auto* settings = dynamic_cast<TFormMapPreLayersSettings*>(&D);
            if (!settings)
                return int(mrCancel);
            // Added as a local file first, then browsed to the server table.
            settings->AddItem(NewPreLayer(QStringLiteral("/x/parcels.сервер"), true));
            // Browsing applies to the current item, so the new one has to be made current before
            // the button is clicked.
            settings->TreeViewLayers->setCurrentItem(settings->TreeViewLayers->topLevelItem(0));
            settings->BBrowseFile->click();
            settings->BOk->click();
            return D.result();
        });
        form.Action(QStringLiteral("ACT_PRELAYERS"))->trigger();
        EXPECT_EQ(picked, 1);
        ASSERT_EQ(form.FPreLayers.size(), 1);
        EXPECT_EQ(form.FPreLayers[0].FileName,
                  RemoteName(Server, QStringLiteral("cad"), QStringLiteral("parcels")));
        // Added with true and stored as "1": the flag has survived the exchange of the file name.
        EXPECT_EQ(form.FPreLayers[0].ReadOnly, "1");
    }
    // Nothing of the password reached the preset list or remote.ini.
    const QString item =
        IniReadString(GlobalVar.Settings.IniFile, QStringLiteral("PreLayers"), QStringLiteral("Item0"), {});
    // Shows that the item was really found; without it, the password check below would also pass
    // on an empty string.
    EXPECT_TRUE(item.contains(QStringLiteral("parcels")));
    EXPECT_FALSE(item.contains(QStringLiteral("p'a")));
    EXPECT_FALSE(ReadAll(ini).contains(QStringLiteral("p'a")));

    // The next main window's button opens the server table read-only, the password known for the run.
    TFormMain form;
    form.resize(1000, 700);
    form.show();
    auto* button = form.findChild<QToolButton*>(QStringLiteral("TOOL_PRELAYERS_ITEM0"));
    ASSERT_NE(button, nullptr);
    // A dialog of whatever kind is a failure here, because the password typed in the first window
    // is still remembered.
    DialogRunnerScope noQuestion([&](QDialog& D) {
        ADD_FAILURE() << "unexpected dialog " << D.objectName().toStdString();
        return int(mrCancel);
    });
    button->click();
    ASSERT_EQ(form.MapForms().size(), 1);
    TMapXLayer* rec = form.MapForms()[0]->FindRecord(QStringLiteral("parcels"));
    ASSERT_NE(rec, nullptr);
    EXPECT_TRUE(rec->IsServer);
    EXPECT_TRUE(rec->IsReadOnly());
    EXPECT_GT(rec->Layer->FeatureCount(), 0);
}

// Without a server.
class RemoteDialog : public RealMapWindows {
protected:
    // The same saved state as in the server tests, but without their SetUp: nothing is skipped,
    // and no server is written to the settings.
    drawtest::SettingsScope Settings;
    RemoteStateScope State;
};

TEST_F(RemoteDialog, MalformedNamesAndMissingDriversAreSaidInTheProgramsWords)
{
    TFormMain form;
    // Begins with a backslash, so the part for the kind is empty while the others are filled in.
    // The message has to quote the whole name.
    const QString noKind = QStringLiteral("\\gis1\\cad\\ivan\\\\0\\0\\parcels.сервер");
    form.OpenFiles({noKind}, nullptr, 1, false);
    ASSERT_EQ(Messages.OfKind(platform::MessageKind::Error).size(), 1);
    EXPECT_TRUE(Messages.OfKind(platform::MessageKind::Error)[0].Text.contains(
        QStringLiteral("Неправильный формат строки подключения: \"%1\".").arg(noKind)));
    EXPECT_TRUE(form.MapForms().isEmpty());

    // Oracle: no driver here, which is the logon's failure.
    Messages.Shown.clear();
    DialogRunnerScope runner([&](QDialog& D) {
        if (auto* select = dynamic_cast<TFormConnectionSelect*>(&D)) {
            // Entry 0 is Oracle, which has no separate database field; the login hides it.
            select->ESelect->setCurrentIndex(0);
            select->BOk->click();
        } else if (auto* login = dynamic_cast<TFormConnectionLogin*>(&D)) {
            EXPECT_TRUE(login->EDatabase->isHidden());
            login->EServer->setEditText(QStringLiteral("orcl"));
            login->EUser->setEditText(QStringLiteral("scott"));
            login->EPassword->setText(QStringLiteral("tiger"));
            login->BOk->click();
        }
        return D.result();
    });
    FormRemoteConnection->BConnNew->click();
    ASSERT_EQ(Messages.OfKind(platform::MessageKind::Error).size(), 1);
    const QString text = Messages.OfKind(platform::MessageKind::Error)[0].Text;
    EXPECT_TRUE(text.startsWith(QStringLiteral("Операция: Подключение к Oracle\rОшибка: ")))
        << text.toStdString();
    // OCI is the name of GDAL's Oracle driver. The check depends on a GDAL without it: with the
    // driver present, the logon would fail for another reason and with another text.
    EXPECT_TRUE(text.contains(QStringLiteral("OCI")));
    EXPECT_FALSE(text.contains(QStringLiteral("tiger")));
}

// Checks the start state of the dialog and the two refusals: no kind chosen, and no server given.
TEST_F(RemoteDialog, KindAndServerAreRequiredAndTheFocusGoesToTheFirstEmptyField)
{
    TFormMain form;
    TFormRemoteConnection& dialog = *FormRemoteConnection;
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Удаленное подключение"));
    EXPECT_FALSE(dialog.BNext->isEnabled());
    EXPECT_FALSE(dialog.BConnDel->isEnabled());
    // The dialog is not shown here, so isVisible would be false for each button. isHidden is true
    // just for a widget hidden explicitly.
    EXPECT_TRUE(dialog.BPrev->isHidden());

    TFormConnectionSelect& select = *dialog.FormSelect;
    select.ESelect->setCurrentIndex(-1);
    // Set beforehand so that the check after the click means something: an accepted dialog would
    // have changed the result to 1.
    select.setResult(0);
    select.BOk->click();
    EXPECT_EQ(select.result(), 0);
    ASSERT_EQ(Messages.OfKind(platform::MessageKind::Warning).size(), 1);
    EXPECT_EQ(Messages.OfKind(platform::MessageKind::Warning)[0].Text,
              QStringLiteral("Соединение не выбрано."));

    TFormConnectionLogin& login = *dialog.FormLogin;
    login.Prepare(QStringLiteral("MSSQL"), nullptr);
    login.EServer->setEditText(QString());
    login.setResult(0);
    login.BOk->click();
    EXPECT_EQ(login.result(), 0);
    // The warning from the selection dialog is still in the list, so the newest one is taken.
    EXPECT_EQ(Messages.OfKind(platform::MessageKind::Warning).last().Text,
              QStringLiteral("Сервер не указан."));
    login.EServer->setEditText(QStringLiteral("gis1"));
    login.EUser->setEditText(QStringLiteral("ivan"));
    // Server and user are filled, which makes the password the first empty field. Focus may settle
    // only after events have been processed, hence the wait.
    login.show();
    EXPECT_TRUE(drawtest::WaitUntil([&] { return login.focusWidget() == login.EPassword; }));
    login.hide();
}

// Kept passwords. KeyringRemoteTables runs in a D-Bus session of its own with a throwaway keyring
// (scripts/with-test-keyring.sh, chosen by CTest for suites named Keyring*); NoKeyringRemoteTables
// runs where no session bus answers.
namespace {

class KeptPasswords : public RemoteTables {
protected:
    // "Удаленное подключение" with a new PostGis connection to "cad" that keeps its password, and
    // the table "parcels" opened from it; the layer's stored name.
    QString ConnectAndOpen(TFormMain& Form)
    {
        // One trigger leads through all three dialogs: the connection dialog clicks BConnNew,
        // which brings up the selection and then the login, and after that the table is picked
        // from the list.
        DialogRunnerScope runner([&](QDialog& D) {
            if (auto* select = dynamic_cast<TFormConnectionSelect*>(&D)) {
                select->ESelect->setCurrentIndex(2);
                select->BOk->click();
            } else if (auto* login = dynamic_cast<TFormConnectionLogin*>(&D)) {
                login->EServer->setEditText(Server);
                login->EUser->setEditText(QStringLiteral("ivan"));
                login->EPassword->setText(IvanPassword);
                login->EDatabase->setEditText(QStringLiteral("cad"));
                // Keeping the password is the preset choice; the tests rely on it and do not tick
                // the box themselves.
                EXPECT_TRUE(login->CheckBoxKeep->isChecked());
                login->BOk->click();
            } else if (auto* dialog = dynamic_cast<TFormRemoteConnection*>(&D)) {
                dialog->BConnNew->click();
                const QList<QListWidgetItem*> found =
                    dialog->ListViewTables->findItems(QStringLiteral("parcels"), Qt::MatchExactly);
                // After a failed logon the list has no such table. Cancelling leads to an empty
                // result, which the callers check and explain with the first message shown.
                if (found.isEmpty())
                    return int(mrCancel);
                found[0]->setSelected(true);
                dialog->BNext->click();
            }
            return D.result();
        });
        Form.Action(QStringLiteral("ACT_TABLE_CONNECT"))->trigger();
        const QList<TFormMainMap*> maps = Form.MapForms();
        TMapXLayer* rec = maps.isEmpty() ? nullptr : maps[0]->FindRecord(QStringLiteral("parcels"));
        return rec ? rec->FileName : QString();
    }
    // Nothing the program wrote holds the password, in clear or in hexadecimal pairs.
    void ExpectNoPasswordIn(const QString& Text)
    {
        // The connection file holds some of its fields as hexadecimal pairs, so a search for the
        // clear text alone would miss a password written that way. Case is ignored because the
        // digits A to F may be written either way.
        QString hex;
        TextToHexPairs(IvanPassword, hex);
        EXPECT_FALSE(Text.contains(IvanPassword)) << Text.toStdString();
        EXPECT_FALSE(Text.contains(hex, Qt::CaseInsensitive)) << Text.toStdString();
    }
    // Opens Name in a new window of Form, counting the password questions (answered).
    bool OpenCounting(TFormMain& Form, const QString& Name)
    {
        DialogRunnerScope runner(PasswordAnswer(IvanPassword));
        // Compared with the number before the call, so windows that are already open do not
        // disturb the result.
        const qsizetype before = Form.MapForms().size();
        Form.OpenFiles({Name}, nullptr, 1, false);
        return Form.MapForms().size() == before + 1;
    }
};

class KeyringRemoteTables : public KeptPasswords {
protected:
    // The test for the keyring comes first, so without one the server is not contacted and no
    // settings are written.
    void SetUp() override
    {
        if (qEnvironmentVariable("VELDMARK_TEST_KEYRING") != u"1")
            GTEST_SKIP() << "needs the test keyring (run through CTest or scripts/with-test-keyring.sh)";
        KeptPasswords::SetUp();
    }
};

class NoKeyringRemoteTables : public KeptPasswords {
protected:
    void SetUp() override
    {
        // Set before the base SetUp, so whatever looks for the session bus from then on gets a
        // path where none answers.
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/veldmark-no-bus");
        KeptPasswords::SetUp();
    }
    void TearDown() override
    {
        // The base class is torn down first, while the replaced address still applies; the real
        // one returns last.
        KeptPasswords::TearDown();
        // Null means that the variable did not exist. It is then removed again, because setting it
        // to an empty value would not be the same state.
        if (SavedBus.isNull())
            qunsetenv("DBUS_SESSION_BUS_ADDRESS");
        else
            qputenv("DBUS_SESSION_BUS_ADDRESS", SavedBus);
    }
    // Read when the fixture is built, which is before SetUp replaces the variable.
    QByteArray SavedBus = qgetenv("DBUS_SESSION_BUS_ADDRESS");
};

} // namespace

TEST_F(KeyringRemoteTables, AKeptPasswordIsFoundInTheNextRunWithoutAQuestion)
{
    QString stored;
    {
        TFormMain form;
        stored = ConnectAndOpen(form);
        ASSERT_FALSE(stored.isEmpty())
            << (Messages.Shown.isEmpty() ? "" : Messages.Shown[0].Text.toStdString());
    }
    const QString ini = ReadAll(RemoteIniPath());
    // The whole file is pinned: one connection, one line, ended by CR LF. An extra field or a
    // second entry would fail here.
    EXPECT_EQ(ini, QStringLiteral("POSTGIS:%1:6976616E::1:636164\r\n").arg(Server));
    ExpectNoPasswordIn(ini);
    ExpectNoPasswordIn(stored);

    // The next run: nothing in memory; the keyring answers for the layer and the login dialog.
    remotepasswords::ClearRun();
    TFormMain form;
    EXPECT_TRUE(OpenCounting(form, stored));
    EXPECT_EQ(Questions, 0);
    TFormRemoteConnection& dialog = *FormRemoteConnection;
    // This dialog belongs to the new main window, so its one entry has been read back from the
    // connection file.
    ASSERT_EQ(dialog.ListViewConnections->topLevelItemCount(), 1);
    QString offered;
    // Notes what the login offers before accepting it untouched; the logon then succeeds with the
    // password from the keyring alone.
    DialogRunnerScope runner([&](QDialog& D) {
        if (auto* login = dynamic_cast<TFormConnectionLogin*>(&D)) {
            offered = login->EPassword->text();
            login->BOk->click();
        }
        return D.result();
    });
    dialog.ListViewConnections->topLevelItem(0)->setSelected(true);
    dialog.BNext->click();
    EXPECT_EQ(offered, IvanPassword);
    EXPECT_EQ(dialog.PageControl->currentIndex(), 1);
}

// The counterpart without a keyring: opening still works, the password lives in memory until
// ClearRun, and the next open has to ask for it.
TEST_F(NoKeyringRemoteTables, WithoutAKeyringThePasswordIsAskedInTheNextRunAndNothingIsOnDisk)
{
    QString stored;
    {
        TFormMain form;
        stored = ConnectAndOpen(form);
        ASSERT_FALSE(stored.isEmpty())
            << (Messages.Shown.isEmpty() ? "" : Messages.Shown[0].Text.toStdString());
        // Within the run the password is known.
        form.MapForms()[0]->close();
    }
    const QString ini = ReadAll(RemoteIniPath());
    ExpectNoPasswordIn(ini);
    ExpectNoPasswordIn(stored);
    // Looks at the files directly in the program's folder; subfolders are not entered.
    for (const QString& file : QDir(GlobalVar.Settings.AppDir).entryList(QDir::Files))
        ExpectNoPasswordIn(ReadAll(GlobalVar.Settings.AppDir + QLatin1Char('/') + file));

    remotepasswords::ClearRun();
    TFormMain form;
    EXPECT_TRUE(OpenCounting(form, stored));
    // Exactly one question for one table. The login in ConnectAndOpen has a runner of its own and
    // is not counted.
    EXPECT_EQ(Questions, 1);
}
