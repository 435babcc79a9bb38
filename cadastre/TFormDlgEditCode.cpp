/*
 * Lets the user pick one code from a tree and hands it back through PickCodeFromList, which
 * creates the dialog, loads the tree, preselects a node, runs the dialog and reads the current
 * node. The form itself only builds its controls and turns the buttons, a double click and Esc
 * into a result. The caller's variables are written only after a confirmed choice.
 */
#include "cadastre/TFormDlgEditCode.h"

#include "cadastre/Codebooks.h"
#include "core/base/GlobalVar.h"
#include "core/base/Messages.h"
#include "core/gui/DialogControls.h"
#include "engine/view/EngineDialog.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

namespace {

// PickCodeFromList turns a chosen node with this code into an empty string, so the text must match
// the one in the tree exactly.
const QString NoCode = QStringLiteral("(нет)");

} // namespace

TFormDlgEditCode::TFormDlgEditCode(QWidget* Owner) : QDialog(Owner)
{
    setObjectName(QStringLiteral("TFormDlgEditCode"));
    setWindowTitle(QStringLiteral("Выбрать код"));
    setSizeGripEnabled(true);
    resize(458, 350);

    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);

    LabelCaption = new QLabel(this);
    LabelCaption->setObjectName(QStringLiteral("LabelCaption"));
    QFont bold = LabelCaption->font();
    bold.setBold(true);
    LabelCaption->setFont(bold);
    LabelCaption->setFixedHeight(21);
    box->addWidget(LabelCaption);

    TreeView1 = new QTreeWidget(this);
    TreeView1->setObjectName(QStringLiteral("TreeView1"));
    TreeView1->setHeaderHidden(true);
    TreeView1->setColumnCount(1);
    TreeView1->setSelectionBehavior(QAbstractItemView::SelectRows);
    TreeView1->setSelectionMode(QAbstractItemView::SingleSelection);
    TreeView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TreeView1->setAllColumnsShowFocus(true);
    box->addWidget(TreeView1, 1);

    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFixedHeight(41);
    box->addWidget(Panel1);

    // BSave and BCancel are filled in by this call. Both the connections and FormCreate, which
    // puts the buttons into a layout, must therefore come after it.
    okCancelButtons(Panel1, QStringLiteral("OK"), BSave, BCancel, {.OkName = "BSave"});
    connect(BSave, &QPushButton::clicked, this, &TFormDlgEditCode::BSaveClick);
    connect(BCancel, &QPushButton::clicked, this, &TFormDlgEditCode::BCancelClick);
    // A double click on a node confirms it, as the default button would.
    connect(TreeView1, &QTreeWidget::itemDoubleClicked, this, [this] { BSaveClick(); });
    FormCreate();
}

void TFormDlgEditCode::FormCreate()
{
    // "Отменить" 10 pixels from the panel's right edge, "OK" 10 pixels left of it.
    auto* row = new QHBoxLayout(Panel1);
    row->setContentsMargins(0, 0, 10, 0);
    row->setSpacing(10);
    row->addStretch(1);
    row->addWidget(BSave);
    row->addWidget(BCancel);
}

void TFormDlgEditCode::BSaveClick()
{
    done(mrYes);
}

void TFormDlgEditCode::BCancelClick()
{
    done(mrCancel);
}

void TFormDlgEditCode::reject()
{
    BCancelClick();
}

QString CodeOfNodeText(const QString& Text)
{
    // "12=a=b" gives "12" and "=a" gives an empty code, since only the first sign separates.
    const qsizetype eq = Text.indexOf(QLatin1Char('='));
    return eq < 0 ? Text : Text.left(eq);
}

QString ProgramFolderFile(const QString& FileName)
{
    QString name = FileName;
    // Backslashes are unified first, so one test for "/" recognises a folder written either way.
    // "lists\a.txt" comes back as "lists/a.txt", while "a.txt" gets the program folder in front.
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (name.contains(QLatin1Char('/')))
        return name;
    return GlobalVar.Settings.AppDir + QLatin1Char('/') + name;
}

bool PickCodeFromList(const QString& FileName, const QString& Caption, bool Flat, QString& Code,
                      QWidget* Owner, QString* NodeText)
{
    TFormDlgEditCode form(Owner);
    LoadCodebookTree(ProgramFolderFile(FileName), form.TreeView1, Flat);
    form.TreeView1->expandAll();
    form.LabelCaption->setText(Caption);

    // This is null for an empty tree; nothing is then preselected, and confirming without a
    // current node returns false.
    QTreeWidgetItem* chosen = form.TreeView1->topLevelItem(0);
    if (!Code.isEmpty()) {
        QTreeWidgetItem* match = nullptr;
        // The iterator visits a parent before its children, so with duplicate codes the first one
        // from the top wins.
        for (QTreeWidgetItemIterator it(form.TreeView1); *it; ++it)
            if (CodeOfNodeText((*it)->text(0)) == Code) {
                match = *it;
                break;
            }
        if (match)
            chosen = match;
        else
            ShowWarning(QStringLiteral("Код \"") + Code + QStringLiteral("\" не найден."));
    }
    if (chosen) {
        form.TreeView1->setCurrentItem(chosen);
        form.TreeView1->scrollToItem(chosen);
    }

    if (engine::RunDialog(form) != mrYes)
        return false;
    QTreeWidgetItem* selected = form.TreeView1->currentItem();
    if (!selected)
        return false;
    const QString code = CodeOfNodeText(selected->text(0));
    // The code is taken from a local copy and the caller's strings are set only here, past every
    // return of false.
    Code = code == NoCode ? QString() : code;
    if (NodeText)
        *NodeText = code == NoCode ? QString() : selected->text(0);
    return true;
}
