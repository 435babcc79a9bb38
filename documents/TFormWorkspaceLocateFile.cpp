/*
 * Asks the user to find a missing file or to skip it. The caller sets FFileNameIn and calls
 * Execute, which prepares the texts and the filter through FormShow and runs the dialog. It ends
 * with mrYes and the found path in FFileNameOut, or with mrIgnore and that field empty.
 */
#include "documents/TFormWorkspaceLocateFile.h"

#include "core/base/Files.h"
#include "core/base/Messages.h"
#include "engine/view/EngineDialog.h"

#include <QApplication>
#include <QBoxLayout>
#include <QCheckBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>

TFormWorkspaceLocateFile::TFormWorkspaceLocateFile(QWidget* Parent) : QDialog(Parent)
{
    setObjectName(QStringLiteral("FormWorkspaceLocateFile"));
    setWindowTitle(QStringLiteral("Рабочий набор"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint);
    setFixedSize(392, 173);

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(32, 32));
    Label1 = new QLabel(QStringLiteral("Файл не найден:"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setStyleSheet(QStringLiteral("color: red"));
    MemoFileNameIn = new QPlainTextEdit(this);
    MemoFileNameIn->setObjectName(QStringLiteral("MemoFileNameIn"));
    MemoFileNameIn->setReadOnly(true);
    MemoFileNameIn->setFrameShape(QFrame::NoFrame);
    MemoFileNameIn->setStyleSheet(QStringLiteral("color: red"));
    BBrowse = new QPushButton(QStringLiteral("Найти файл..."), this);
    BBrowse->setObjectName(QStringLiteral("BBrowse"));
    BBrowse->setDefault(true);
    BSkip = new QPushButton(QStringLiteral("Пропустить"), this);
    BSkip->setObjectName(QStringLiteral("BSkip"));
    CheckBoxSkipAll = new QCheckBox(QStringLiteral("Пропустить с ошибками все следующие"), this);
    CheckBoxSkipAll->setObjectName(QStringLiteral("CheckBoxSkipAll"));

    auto* text = new QVBoxLayout;
    text->addWidget(Label1);
    text->addWidget(MemoFileNameIn);
    auto* top = new QHBoxLayout;
    top->addWidget(Image1, 0, Qt::AlignTop);
    top->addLayout(text, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(CheckBoxSkipAll, 1);
    buttons->addWidget(BBrowse);
    buttons->addWidget(BSkip);
    auto* box = new QVBoxLayout(this);
    box->addLayout(top, 1);
    box->addLayout(buttons);

    connect(BBrowse, &QPushButton::clicked, this, &TFormWorkspaceLocateFile::BBrowseClick);
    connect(BSkip, &QPushButton::clicked, this, &TFormWorkspaceLocateFile::BSkipClick);
}

void TFormWorkspaceLocateFile::FormShow()
{
    FFileNameOut.clear();
    MemoFileNameIn->setPlainText(FFileNameIn);
    const QString path = DecodeFileName(FFileNameIn);
    OpenTitle = QStringLiteral("Найти файл: ") + FFileNameIn;
    // The extension keeps its dot: a name ending in ".TAB" gives ".tab", and the filter becomes
    // "Файлы  *.tab|*.tab|Все файлы|*.*".
    OpenDefaultExt = FileExtLower(path);
    // Two blanks after "Файлы", as the users know the filter.
    OpenFilter = QStringLiteral("Файлы  *") + OpenDefaultExt + QStringLiteral("|*") + OpenDefaultExt +
                 QStringLiteral("|Все файлы|*.*");
}

int TFormWorkspaceLocateFile::Execute()
{
    FormShow();
    // Drops the mrYes or mrIgnore of an earlier run.
    setResult(0);
    return engine::RunDialog(*this);
}

void TFormWorkspaceLocateFile::BBrowseClick()
{
    QFileDialog dialog(this, OpenTitle);
    dialog.setObjectName(QStringLiteral("OpenDialogTable"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    // The "caption|mask" pairs in the form Qt shows.
    const QStringList parts = OpenFilter.split(QLatin1Char('|'));
    QStringList filters;
    // Caption and mask alternate, so the step is 2: "Все файлы|*.*" turns into "Все файлы (*.*)".
    // A last part without a mask is left out.
    for (int i = 0; i + 1 < parts.size(); i += 2)
        filters << parts[i] + QStringLiteral(" (") + parts[i + 1] + QLatin1Char(')');
    dialog.setNameFilters(filters);
    // Passed without the dot; an extension that is empty or a lone dot sets no suffix.
    if (OpenDefaultExt.size() > 1)
        dialog.setDefaultSuffix(OpenDefaultExt.mid(1));
    if (!InitialDir.isEmpty())
        dialog.setDirectory(InitialDir);
    // Proposes the bare name. Backslashes are turned first, as QFileInfo does not split at them on
    // every platform.
    dialog.selectFile(
        QFileInfo(DecodeFileName(FFileNameIn).replace(QLatin1Char('\\'), QLatin1Char('/'))).fileName());
    // Points to a local object, so it is set just while that dialog runs.
    OpenDialogTable = &dialog;
    const int result = engine::RunDialog(dialog);
    OpenDialogTable = nullptr;
    // A cancelled search returns to this dialog, where the user can try again or skip.
    if (result != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    // Set before done, so the path is there when Execute returns.
    FFileNameOut = dialog.selectedFiles().first();
    done(int(mrYes));
}

void TFormWorkspaceLocateFile::BSkipClick()
{
    done(int(mrIgnore));
}

void TFormWorkspaceLocateFile::keyPressEvent(QKeyEvent* Event)
{
    // QDialog would answer Esc with reject and a result of 0; here it counts as a skip, so the
    // caller gets mrIgnore.
    if (Event->key() == Qt::Key_Escape && Event->modifiers() == Qt::NoModifier) {
        BSkipClick();
        return;
    }
    QDialog::keyPressEvent(Event);
}
