// The PostgreSQL/PostGIS server the remote layer tests run against (scripts/postgis-test-server.sh
// starts one and exports VELDMARK_TEST_PG_*), and a fixture that skips without one (fails
// instead when VELDMARK_TEST_PG_REQUIRED=1) and drops the tables its test made.
#pragma once

#include "engine/support/GdalDrivers.h"
#include "engine/support/QuietGdalErrors.h"

#include <cpl_error.h>
#include <gdal_priv.h>
#include <ogrsf_frmts.h>

#include <QCoreApplication>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

#include <atomic>
#include <memory>

namespace remotetest {

struct Server {
    QString Host, Port, Db, User, Password;

    // The program's PostGIS connect string, aimed at this server.
    QString ConnectString(const QString& password) const
    {
        return QStringLiteral("DSN=geo;DATABASE=%1;SERVER=%2;PORT=%3;UID=%4;PWD=%5")
            .arg(Db, Host, Port, User, password);
    }
    QString ConnectString() const { return ConnectString(Password); }
};

struct DatasetCloser {
    void operator()(GDALDataset* ds) const { GDALClose(ds); }
};
using DatasetPtr = std::unique_ptr<GDALDataset, DatasetCloser>;

class ServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* names[] = {"VELDMARK_TEST_PG_HOST", "VELDMARK_TEST_PG_PORT", "VELDMARK_TEST_PG_DB",
                               "VELDMARK_TEST_PG_USER", "VELDMARK_TEST_PG_PASSWORD"};
        QStringList values, missing;
        for (const char* n : names) {
            values << qEnvironmentVariable(n);
            if (values.last().isEmpty())
                missing << QString::fromLatin1(n);
        }
        if (!missing.isEmpty()) {
            const std::string why =
                "no PostgreSQL/PostGIS test server: " + missing.join(u", ").toStdString() +
                " not set (run `eval \"$(scripts/postgis-test-server.sh start)\"`)";
            if (qEnvironmentVariable("VELDMARK_TEST_PG_REQUIRED") == u"1")
                FAIL() << why;
            GTEST_SKIP() << why;
        }
        server_ = Server{values[0], values[1], values[2], values[3], values[4]};
        engine::RegisterGdalDrivers();
        admin_ = Connect();
        ASSERT_TRUE(admin_) << "cannot log on to the test server: " << CPLGetLastErrorMsg();
    }

    void TearDown() override
    {
        if (admin_)
            for (auto it = cleanup_.rbegin(); it != cleanup_.rend(); ++it)
                Exec(*it);
        admin_.reset();
    }

    // A fresh connection of its own (reads back what the layer wrote).
    DatasetPtr Connect() const
    {
        const QString name = QStringLiteral("PG:host='%1' port='%2' dbname='%3' user='%4' password='%5'")
                                 .arg(server_.Host, server_.Port, server_.Db, server_.User, server_.Password);
        const char* drivers[] = {"PostgreSQL", nullptr};
        const engine::QuietGdalErrors quiet;
        return DatasetPtr(GDALDataset::Open(name.toUtf8().constData(), GDAL_OF_VECTOR | GDAL_OF_UPDATE,
                                            drivers, nullptr, nullptr));
    }

    // Runs a statement of the test's own through the admin connection; false (with GDAL's
    // message recorded as a failure) when the server refuses it.
    bool Exec(const QString& sql)
    {
        const engine::QuietGdalErrors quiet;
        if (OGRLayer* r = admin_->ExecuteSQL(sql.toUtf8().constData(), nullptr, nullptr))
            admin_->ReleaseResultSet(r);
        const bool ok = CPLGetLastErrorType() != CE_Failure;
        EXPECT_TRUE(ok) << sql.toStdString() << ": " << quiet.Message().toStdString();
        return ok;
    }

    // A name no other test process uses ("vm_<tag>_<pid>_<n>"); a table of that name in the
    // public schema is dropped when the test ends.
    QString NewTableName(const QString& tag)
    {
        const QString n = UniqueName(tag);
        CleanupLater(QStringLiteral("DROP TABLE IF EXISTS %1 CASCADE").arg(n));
        return n;
    }
    static QString UniqueName(const QString& tag)
    {
        static std::atomic<int> serial{0};
        return QStringLiteral("vm_%1_%2_%3").arg(tag).arg(QCoreApplication::applicationPid()).arg(++serial);
    }
    // A statement run when the test ends (the last given first).
    void CleanupLater(const QString& sql) { cleanup_ << sql; }

    Server server_;
    DatasetPtr admin_;
    QStringList cleanup_;
};

} // namespace remotetest
