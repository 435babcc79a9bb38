/*
 * Asks for sheet numbers and for the folder to look in, and lets the user edit the list of folders
 * on the way. The constructor reads the folders into FFolders, and RefreshLocations shows them as
 * aliases in CBAlias, so an index means the same entry in both. The add, change and delete
 * handlers alter FFolders, set LastSheetLocation and call RefreshLocations again. The list is
 * written back only by BOkClick, so cancelling drops the edits. AskSheetNumbers wraps the whole
 * exchange for callers.
 */
#include "webmaps/sheets/TFormOpenPlanshet.h"

#include "app/open/TFormOpenDir.h"
#include "core/base/Files.h"
#include "core/base/GlobalVar.h"
#include "core/base/Messages.h"
#include "core/gui/DialogControls.h"
#include "engine/view/EngineDialog.h"
#include "webmaps/sheets/SheetSets.h"

#include <QAction>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

// An index into FFolders and equally into CBAlias. It outlives the dialog, so the next one opens
// on the same entry; RefreshLocations brings it back into range if the list has become shorter.
int LastSheetLocation = -1;

TFormOpenPlanshet::TFormOpenPlanshet(QWidget* Parent) : QDialog(Parent)
{
    setObjectName(QStringLiteral("FormOpenPlanshet"));
    setWindowTitle(QStringLiteral("Открыть планшет"));
    LabelNums = new QLabel(QStringLiteral("Номера планшетов"), this);
    ENums = new QLineEdit(this);
    ENums->setObjectName(QStringLiteral("ENums"));
    LabelNums->setBuddy(ENums);
    LabelNote = new QLabel(QStringLiteral("Несколько планшетов разделяются запятыми"), this);
    LabelAlias = new QLabel(QStringLiteral("Месторасположение"), this);
    CBAlias = new QComboBox(this);
    CBAlias->setObjectName(QStringLiteral("CBAlias"));
    CBAlias->setMinimumWidth(220);
    LabelAlias->setBuddy(CBAlias);
    BDirAdd = toolButton(this, "BDirAdd", "+", "Добавить путь", "list-add");
    BDirChange = toolButton(this, "BDirChange", "...", "Заменить текущий путь на новый", "document-open");
    BDirDelete = toolButton(this, "BDirDelete", "-", "Удалить текущий путь", "list-remove");
    auto* buttons = okCancelRow(this, QStringLiteral("Открыть"), BOk, BCancel);

    // The list's pop-up menu does what the three folder buttons do.
    PopupMenu = new QMenu(CBAlias);
    PopupMenu->setObjectName(QStringLiteral("PopupMenu"));
    const struct {
        const char* Name;
        const char* Text;
        QKeySequence Key;
        void (TFormOpenPlanshet::*Slot)();
    } items[] = {{"MenuAdd", "Добавить", QKeySequence(Qt::Key_Insert), &TFormOpenPlanshet::BDirAddClick},
                 {"MenuChange", "Изменить путь", QKeySequence(Qt::Key_F2), &TFormOpenPlanshet::BDirChangeClick},
                 {"MenuDelete", "Удалить", QKeySequence(Qt::Key_Delete), &TFormOpenPlanshet::BDirDeleteClick}};
    for (const auto& item : items) {
        QAction* a = PopupMenu->addAction(QString::fromUtf8(item.Text));
        a->setObjectName(QLatin1String(item.Name));
        a->setShortcut(item.Key);
        // The shortcuts work only while the widget owning the action has the focus. The actions
        // are therefore added to CBAlias as well as to the menu, and Insert or Delete pressed in
        // ENums still edits the text there instead of changing the folder list.
        a->setShortcutContext(Qt::WidgetShortcut);
        CBAlias->addAction(a);
        connect(a, &QAction::triggered, this, item.Slot);
    }
    CBAlias->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(CBAlias, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& At) { PopupMenu->popup(CBAlias->mapToGlobal(At)); });

    auto* grid = new QGridLayout;
    grid->addWidget(LabelNums, 0, 0);
    grid->addWidget(ENums, 0, 1, 1, 4);
    grid->addWidget(LabelNote, 1, 1, 1, 4);
    grid->addWidget(LabelAlias, 2, 0);
    grid->addWidget(CBAlias, 2, 1);
    grid->addWidget(BDirAdd, 2, 2);
    grid->addWidget(BDirChange, 2, 3);
    grid->addWidget(BDirDelete, 2, 4);
    auto* box = new QVBoxLayout(this);
    box->addLayout(grid);
    box->addLayout(buttons);

    connect(BOk, &QPushButton::clicked, this, &TFormOpenPlanshet::BOkClick);
    connect(BCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(BDirAdd, &QToolButton::clicked, this, &TFormOpenPlanshet::BDirAddClick);
    connect(BDirChange, &QToolButton::clicked, this, &TFormOpenPlanshet::BDirChangeClick);
    connect(BDirDelete, &QToolButton::clicked, this, &TFormOpenPlanshet::BDirDeleteClick);

    FFolders = ReadSheetFolders(GlobalVar.Settings.IniFile);
    RefreshLocations();
}

// First cuts the remembered index down to the last folder: with index 2 and two folders left it
// becomes 1. A negative index, as at the start, picks the first alias containing "2000", or entry
// 0 if there is none. With no folders the index goes to -1 and then to 0, but 0 is not below a
// count of 0, so nothing is selected and ValidateInput refuses.
void TFormOpenPlanshet::RefreshLocations()
{
    CBAlias->clear();
    for (const QString& folder : std::as_const(FFolders))
        CBAlias->addItem(SheetFolderAlias(folder));
    const int last = int(FFolders.size()) - 1;
    if (LastSheetLocation > last)
        LastSheetLocation = last;
    if (LastSheetLocation < 0) {
        LastSheetLocation = 0;
        for (int i = 0; i < CBAlias->count(); ++i)
            if (CBAlias->itemText(i).contains(QStringLiteral("2000"))) {
                LastSheetLocation = i;
                break;
            }
    }
    CBAlias->setCurrentIndex(LastSheetLocation < CBAlias->count() ? LastSheetLocation : -1);
}

bool TFormOpenPlanshet::ValidateInput()
{
    if (ENums->text().isEmpty()) {
        ENums->setFocus();
        ShowBalloonHint(QStringLiteral("Предупреждение"), QStringLiteral("Номера планшетов не указаны."), 2, ENums);
        return false;
    }
    if (CBAlias->currentIndex() < 0) {
        CBAlias->setFocus();
        ShowBalloonHint(QStringLiteral("Предупреждение"), QStringLiteral("Месторасположение не указано."), 2,
                        CBAlias);
        return false;
    }
    return true;
}

void TFormOpenPlanshet::BOkClick()
{
    if (!ValidateInput())
        return;
    LastSheetLocation = CBAlias->currentIndex();
    // A failed save is reported but does not hold the dialog open: the numbers and the folder
    // chosen are still valid for the caller.
    if (!WriteSheetFolders(GlobalVar.Settings.IniFile, FFolders))
        ShowError(QStringLiteral("Ошибка"), QStringLiteral("Операция: Сохранение путей к планшетам\rОшибка: ") +
                                                LastMessage);
    accept();
}

void TFormOpenPlanshet::BDirAddClick()
{
    QString folder = FFolders.isEmpty() ? QString() : FFolders.last();
    if (!SelectFolder(folder, QString()))
        return;
    FFolders << RemoveTrailingBackslash(folder);
    // The new folder was appended, so it is the last entry and becomes the selected one.
    LastSheetLocation = int(FFolders.size()) - 1;
    RefreshLocations();
}

void TFormOpenPlanshet::BDirChangeClick()
{
    const int i = CBAlias->currentIndex();
    if (i < 0 || i >= FFolders.size())
        return;
    QString folder = FFolders.at(i);
    if (!SelectFolder(folder, QString()))
        return;
    FFolders[i] = RemoveTrailingBackslash(folder);
    LastSheetLocation = i;
    RefreshLocations();
}

void TFormOpenPlanshet::BDirDeleteClick()
{
    const int i = CBAlias->currentIndex();
    if (i < 0 || i >= FFolders.size())
        return;
    FFolders.removeAt(i);
    // The index stays as it was, so the folder that moves up into the gap gets selected. If the
    // last entry was removed, RefreshLocations steps back by one.
    LastSheetLocation = i;
    RefreshLocations();
}

bool AskSheetNumbers(QString& Numbers, QString& Folder)
{
    TFormOpenPlanshet form;
    form.ENums->setText(Numbers);
    // Numbers and Folder are written only after acceptance, so a cancelled dialog leaves the
    // caller's values as they were. Acceptance through BOkClick implies a valid index for the
    // folder lookup.
    if (engine::RunDialog(form) != QDialog::Accepted)
        return false;
    Numbers = form.ENums->text();
    Folder = form.Folders().value(form.CBAlias->currentIndex());
    return true;
}
