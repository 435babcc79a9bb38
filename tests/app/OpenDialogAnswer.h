// Answers the program's open dialog for one test as a user would: the folder typed into the path
// edit, the files selected in the list, then "Открыть" (or "Отменить" with no files).
#pragma once

#include "app/open/FolderFilesModel.h"
#include "app/open/TFormOpenDialog.h"

#include <QFileInfo>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeView>
#include <functional>
#include <gtest/gtest.h>

#include "common/WidgetInput.h"

class OpenDialogAnswer {
public:
    // Before: looks at the prepared dialog before it is answered (may be empty).
    explicit OpenDialogAnswer(std::function<void(TFormOpenDialog&)> Before = {})
        : Saved_(OpenDialogExec), Before_(std::move(Before))
    {
        OpenDialogExec = [this](TFormOpenDialog& D) { return Answer(D); };
    }
    ~OpenDialogAnswer() { OpenDialogExec = Saved_; }
    OpenDialogAnswer(const OpenDialogAnswer&) = delete;
    OpenDialogAnswer& operator=(const OpenDialogAnswer&) = delete;

    // The files of one folder chosen at the next showing; none: cancel.
    QStringList Files;
    int Shown = 0;

private:
    int Answer(TFormOpenDialog& D)
    {
        ++Shown;
        D.show();
        if (Before_)
            Before_(D);
        if (Files.isEmpty()) {
            D.BCancel->click();
            return D.result();
        }
        D.EPath->setText(QFileInfo(Files.first()).absolutePath());
        testsupport::KeyClick(D.EPath, Qt::Key_Return);
        D.ListViewFiles->clearSelection();
        for (const QString& file : Files) {
            const int row = D.ListedNames().indexOf(QFileInfo(file).fileName());
            EXPECT_GE(row, 0) << file.toStdString() << " not listed";
            if (row >= 0)
                D.ListViewFiles->selectionModel()->select(
                    D.FilesModel()->index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
        D.BOpen->click();
        return D.result();
    }

    std::function<int(TFormOpenDialog&)> Saved_;
    std::function<void(TFormOpenDialog&)> Before_;
};
