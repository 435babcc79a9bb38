/*
 * Lets the user rearrange a tool bar through two lists and refills the bar only after OK, so
 * Cancel leaves it as it was. The offered actions are filtered and sorted first, and both lists
 * are filled from them. A list item carries only the action's objectName, which byName turns back
 * into the action, so the offered names should differ from one another.
 */
#include "app/commands/CustomizeToolBar.h"

#include "core/gui/DialogControls.h"
#include "engine/view/EngineDialog.h"

#include <QAction>
#include <QDialog>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>

bool CustomizeToolBar(QWidget* Parent, QToolBar* Bar, const QList<QAction*>& Offered,
                      const QString& DialogName, const QString& Title)
{
    if (!Bar)
        return false;
    QList<QAction*> offered;
    for (QAction* a : Offered)
        if (a && !a->text().isEmpty() && !offered.contains(a))
            offered << a;
    // The sort is stable, so actions with equal names keep the caller's order and byName finds the
    // one offered first.
    std::stable_sort(offered.begin(), offered.end(),
                     [](const QAction* A, const QAction* B) { return A->objectName() < B->objectName(); });
    auto byName = [&offered](const QString& Name) -> QAction* {
        for (QAction* a : offered)
            if (a->objectName() == Name)
                return a;
        return nullptr;
    };

    QDialog dialog(Parent);
    dialog.setObjectName(DialogName);
    dialog.setWindowTitle(Title);
    auto* box = new QVBoxLayout(&dialog);
    auto* lists = new QHBoxLayout;
    auto* all = new QListWidget(&dialog);
    all->setObjectName(QStringLiteral("ListActions"));
    auto* bar = new QListWidget(&dialog);
    bar->setObjectName(QStringLiteral("ListToolBar"));
    auto addItem = [](QListWidget* List, QAction* Action) {
        // Giving the list to the item's constructor appends the item and makes the list its owner.
        auto* item = new QListWidgetItem(Action->icon(), Action->text(), List);
        item->setData(Qt::UserRole, Action->objectName());
    };
    for (QAction* a : offered)
        addItem(all, a);
    for (QAction* a : Bar->actions())
        if (offered.contains(a))
            addItem(bar, a);
    auto* buttons = new QVBoxLayout;
    auto* add = new QPushButton(QStringLiteral("Добавить >"), &dialog);
    add->setObjectName(QStringLiteral("BAdd"));
    auto* remove = new QPushButton(QStringLiteral("< Удалить"), &dialog);
    remove->setObjectName(QStringLiteral("BRemove"));
    buttons->addWidget(add);
    buttons->addWidget(remove);
    buttons->addStretch();
    lists->addWidget(all);
    lists->addLayout(buttons);
    lists->addWidget(bar);
    box->addLayout(lists);
    QPushButton *ok = nullptr, *cancel = nullptr;
    box->addLayout(okCancelRow(&dialog, QStringLiteral("OK"), ok, cancel));
    QObject::connect(add, &QPushButton::clicked, &dialog, [&] {
        // Nothing happens without a selected action, or when the right list already has an item
        // with the same caption.
        if (QListWidgetItem* item = all->currentItem())
            if (bar->findItems(item->text(), Qt::MatchExactly).isEmpty())
                if (QAction* a = byName(item->data(Qt::UserRole).toString()))
                    addItem(bar, a);
    });
    // takeItem hands the item over to the caller, hence the delete. With no row selected
    // currentRow is -1, takeItem returns null and the delete does nothing.
    QObject::connect(remove, &QPushButton::clicked, &dialog,
                     [&] { delete bar->takeItem(bar->currentRow()); });
    QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    if (engine::RunDialog(dialog) != QDialog::Accepted)
        return false;
    // Clearing only detaches the actions from the bar and deletes none, so the pointers in offered
    // can be added again. The list widgets belong to the dialog object and can still be read after
    // it has closed.
    Bar->clear();
    for (int i = 0; i < bar->count(); ++i)
        if (QAction* a = byName(bar->item(i)->data(Qt::UserRole).toString()))
            Bar->addAction(a);
    return true;
}
