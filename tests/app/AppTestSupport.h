// Shared set-up of the main-window tests: a temporary program folder filled as at start, a
// recording message service, and map windows made by FakeMapWindow.
#pragma once

#include "FakeMapWindow.h"
#include "app/mapwindow/MapWindowHost.h"
#include "app/mainwindow/TFormMain.h"
#include "common/TestSupport.h"
#include "core/base/GlobalVar.h"
#include "platform/RecordingMessageService.h"

#include <QDialog>
#include <gtest/gtest.h>

class AppTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(SetupGlobalVar(Scratch.file("veldmark")));
        FakeMapWindow::Calls.clear();
        FakeMapWindow::WorkspaceWindows = 1;
        FakeMapWindow::OpenResult = true;
        Created = 0;
        ChildWindowFactory factory;
        factory.CreateMapWindow = [this](TFormMain*) -> MapWindowHost* {
            return new FakeMapWindow(QStringLiteral("Map%1").arg(++Created));
        };
        Previous = InstallChildWindowFactory(factory);
        ProposeCalls = 0;
        PreviousPropose = TFormMain::ProposeOpenExec;
        TFormMain::ProposeOpenExec = [this](TFormProposeOpen&) {
            ++ProposeCalls;
            return int(QDialog::Rejected);
        };
    }
    void TearDown() override
    {
        InstallChildWindowFactory(Previous);
        TFormMain::ProposeOpenExec = PreviousPropose;
    }

    // A file in the program folder with the given bytes.
    QString MakeFile(const QString& Name, const QByteArray& Bytes = "x")
    {
        const QString path = GlobalVar.Settings.AppDir + "/" + Name;
        testsupport::writeBytes(path, Bytes);
        return path;
    }

    testsupport::ScratchDir Scratch;
    platform::RecordingMessageService Messages;
    ChildWindowFactory Previous;
    std::function<int(TFormProposeOpen&)> PreviousPropose;
    int Created = 0;
    int ProposeCalls = 0;
};
