// A server table in a workspace: written by its name without password, and opened again from the
// workspace against the throwaway PostGIS of the test run (scripts/postgis-test-server.sh).
#include "WorkspaceTestSupport.h"

#include "core/remote/RemoteConnections.h"
#include "core/remote/RemoteNames.h"
#include "core/remote/RemotePasswords.h"
#include "engine/storage/RemoteTestServer.h"

namespace {

const QString IvanPassword = QStringLiteral("p'a ss\\й");

// The passwords of the run and the program's PostGIS data source, put back after the test.
struct RemoteStateScope {
    TRemotePostgisSettings Saved = RemotePostgis;
    RemoteStateScope() { remotepasswords::ClearRun(); }
    ~RemoteStateScope()
    {
        RemotePostgis = Saved;
        remotepasswords::ClearRun();
    }
};

class WorkspaceServerTest : public WorkspaceTest {
protected:
    void SetUp() override
    {
        WorkspaceTest::SetUp();
        Host = qEnvironmentVariable("VELDMARK_TEST_PG_HOST");
        Port = qEnvironmentVariable("VELDMARK_TEST_PG_PORT");
        if (Host.isEmpty() || Port.isEmpty()) {
            if (qEnvironmentVariable("VELDMARK_TEST_PG_REQUIRED") == u"1")
                FAIL() << "no PostgreSQL/PostGIS test server";
            GTEST_SKIP() << "no PostgreSQL/PostGIS test server (run scripts/postgis-test-server.sh start)";
        }
        // Server layers of the PostGIS kind read the program's own data source: "cad" as ivan.
        RemotePostgis.Server = Host;
        RemotePostgis.Port = Port.toInt();
        RemotePostgis.Database = QStringLiteral("cad");
        RemotePostgis.User = QStringLiteral("ivan");
        RemotePostgis.Password = IvanPassword;
    }
    TRemoteConnection Connection() const
    {
        TRemoteConnection c;
        c.Kind = QStringLiteral("POSTGIS");
        c.Server = Host + QLatin1Char(',') + Port;
        c.User = QStringLiteral("ivan");
        c.Database = QStringLiteral("cad");
        return c;
    }
    QString ServerName(const QString& Table) const
    {
        QString name;
        RemoteConnectionToFileName(Connection(), Table, false, name);
        return name;
    }
    // The password known for the rest of the run, as after a logon.
    void LogOn() const
    {
        TRemoteConnection c = Connection();
        c.Password = IvanPassword;
        remotepasswords::Remember(c);
    }
    QString Host, Port;
    RemoteStateScope State;
};

} // namespace

TEST_F(WorkspaceServerTest, AServerTableIsWrittenWithoutPasswordAndOpensAgainFromTheWorkspace)
{
    const QString plots = Table(QStringLiteral("plots.tab"), 0, 0, 10);
    const QString name = ServerName(QStringLiteral("parcels"));
    const QString file = Scratch.file(QStringLiteral("сервер.gwp"));
    int count = 0;
    {
        auto w = NewWindow();
        Open(*w, plots);
        LogOn();
        TMapXLayer* rec = nullptr;
        ASSERT_TRUE(w->OpenRemoteLayer(name, true, rec)) << ErrorTexts().join("\n").toStdString();
        ASSERT_NE(rec, nullptr);
        count = rec->Layer->FeatureCount();
        ASSERT_GT(count, 0);
        testsupport::writeBytes(file, "!version 1\r\n");
        ASSERT_TRUE(w->WriteWorkspace(file)) << LastMessage.toStdString();
    }
    const QString text = engine::Cp1251Decode(testsupport::readBytes(file));
    EXPECT_TRUE(text.contains(QStringLiteral("/LAYER File=") + name + QStringLiteral(" [readonly]\r\n")))
        << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("p'a"))) << "a password in the workspace";

    // The next run, once logged on, gets the table back read-only, with its objects, above the
    // local table as it was.
    remotepasswords::ClearRun();
    LogOn();
    int number = 1;
    bool ok = false;
    auto w = Read(file, number, &ok);
    ASSERT_TRUE(ok) << ErrorTexts().join("\n").toStdString();
    EXPECT_EQ(DataLayerNames(w->Map()), (QStringList{QStringLiteral("parcels"), QStringLiteral("plots")}));
    TMapXLayer* back = w->FindRecord(QStringLiteral("parcels"));
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(back->IsServer);
    EXPECT_TRUE(back->IsReadOnly());
    EXPECT_EQ(back->FileName, name);
    EXPECT_EQ(back->Layer->FeatureCount(), count);
}

TEST_F(WorkspaceServerTest, AServerTableTheDatabaseDoesNotHoldIsSaidAndLeavesNoWindow)
{
    const QString file =
        Workspace(QStringLiteral("нет.gwp"),
                  {QStringLiteral("!version 1"), QStringLiteral("!LAYER 1"),
                   QStringLiteral("/LAYER File=") + ServerName(QStringLiteral("нет_такой"))});
    LogOn();
    int number = 1;
    bool ok = true;
    auto w = Read(file, number, &ok);
    EXPECT_FALSE(ok);
    ASSERT_FALSE(ErrorTexts().isEmpty());
}
