// Shared set-up of the loader tests: a program folder with its dcef3 folder as a loader's start
// makes it (run settings, web-map settings, FormCK63), message boxes recorded, and the browser
// helpers (waiting for a page, asking it a script's value).
#pragma once

#include "common/StandInHttpServer.h"
#include "common/TestSupport.h"
#include "core/base/GlobalVar.h"
#include "core/base/IniFiles.h"
#include "platform/RecordingMessageService.h"
#include "snapshot/TFormSnapshotLoader.h"
#include "webmaps/ck63/TFormCK63.h"
#include "webmaps/ck63/WebMapSettings.h"

#include <QColor>
#include <QDir>
#include <QImage>
#include <QProcess>
#include <QProgressBar>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QTimer>
#include <QToolButton>
#include <QVariant>
#include <QWebEngineView>
#include <gtest/gtest.h>

namespace loadertest {

// Runs Script in the page and gives its value (an invalid value when none came in time).
inline QVariant Js(QWebEnginePage* Page, const QString& Script)
{
    QVariant value;
    bool answered = false;
    Page->runJavaScript(Script, [&](const QVariant& V) {
        value = V;
        answered = true;
    });
    testsupport::WaitUntil([&] { return answered; }, 30000);
    return value;
}

// Waits until the page shows Url (its address starts so) and has finished loading.
inline bool WaitForPage(TFormSnapshotLoader& W, const QString& UrlStart)
{
    return testsupport::WaitUntil(
        [&] {
            return W.Page->url().toString().startsWith(UrlStart) && W.ProgressBar1->value() == 100 &&
                   Js(W.Page, "document.readyState").toString() == "complete";
        },
        30000);
}

// Waits until the browser area shows Colour at its centre (the page is painted).
inline bool ShowsColour(TFormSnapshotLoader& W, const QColor& Colour)
{
    return testsupport::WaitUntil(
        [&] {
            const QImage picture = W.ChromiumWindow1->grab().toImage();
            return !picture.isNull() &&
                   QColor(picture.pixel(picture.width() / 2, picture.height() / 2)) == Colour;
        },
        30000);
}

// A throwaway self-signed certificate for 127.0.0.1, made by openssl.
inline QSslConfiguration SelfSignedTls(const QString& Folder)
{
    const QString key = Folder + "/standin.key", cert = Folder + "/standin.crt";
    QProcess openssl;
    openssl.start("openssl", {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", cert,
                              "-days", "2", "-subj", "/CN=127.0.0.1"});
    openssl.waitForFinished(60000);
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setLocalCertificate(QSslCertificate(testsupport::readBytes(cert)));
    tls.setPrivateKey(QSslKey(testsupport::readBytes(key), QSsl::Rsa));
    return tls;
}

class LoaderTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Chromium refuses to start as root with its sandbox.
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--no-sandbox");
    }
    void SetUp() override
    {
        SavedGlobal = GlobalVar;
        SavedSettings = WebMapSettings;
        Dcef3 = Scratch.file("dcef3");
        ASSERT_TRUE(QDir().mkpath(Dcef3));
        ASSERT_TRUE(QDir().mkpath(Scratch.file("Cashe/run")));
        StartLoaderRun(Dcef3);
        ASSERT_EQ(GlobalVar.Settings.AppDir, QDir::cleanPath(Scratch.path()));
        delete FormCK63;
        FormCK63 = new TFormCK63();
    }
    void TearDown() override
    {
        delete FormCK63;
        FormCK63 = nullptr;
        WebMapSettings = SavedSettings;
        GlobalVar = SavedGlobal;
    }
    // A request file of the given INPUT lines (key=value), in the code page.
    QString Request(const QStringList& Lines, const QString& Name = "def123456.ini")
    {
        const QString file = Dcef3 + "/" + Name;
        testsupport::writeBytes(file, ("[INPUT]\r\n" + Lines.join("\r\n") + "\r\n").toUtf8());
        return file;
    }
    QStringList Arguments(const QString& RequestFile) const
    {
        return {RequestFile, Dcef3 + "/out123456.ini", Scratch.file("Cashe/run/snapshot.bmp")};
    }
    QString Result(const char* Key) const
    {
        return IniReadString(Dcef3 + "/out123456.ini", "RESULT", Key, "<none>");
    }
    QString ResultFile() const { return Dcef3 + "/out123456.ini"; }
    // Shows the window and waits for its first page (the timer's refresh).
    void Show(TFormSnapshotLoader& W)
    {
        W.show();
        ASSERT_TRUE(testsupport::WaitUntil([&] { return !W.TimerRefresh->isActive(); }));
    }

    testsupport::ScratchDir Scratch;
    platform::RecordingMessageService Messages;
    TGlobalVar SavedGlobal;
    TWebMapSettings SavedSettings;
    QString Dcef3;
};

} // namespace loadertest
