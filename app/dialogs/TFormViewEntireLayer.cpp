/*
 * Shows a single-selection list of layers and ends with mrYes or mrCancel instead of QDialog's own
 * result codes. The constructor leaves the list empty; the caller fills it, runs the dialog and
 * then asks SelectedLayer. Button, double click, Escape and close box all end in one of those two
 * codes.
 */
#include "app/dialogs/TFormViewEntireLayer.h"

#include "core/gui/DialogControls.h"
#include "core/base/Messages.h"

#include <QBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

TFormViewEntireLayer::TFormViewEntireLayer(QWidget* Parent) : QDialog(Parent)
{
    setObjectName(QStringLiteral("FormViewEntireLayer"));
    // CustomizeWindowHint switches off the default title bar buttons, so just the ones named here
    // appear.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setWindowTitle(QStringLiteral("Показать слой полностью"));

    Label1 = new QLabel(QStringLiteral("Слои"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    ListBoxLayers = new QListWidget(this);
    ListBoxLayers->setObjectName(QStringLiteral("ListBoxLayers"));
    ListBoxLayers->setSelectionMode(QAbstractItemView::SingleSelection);
    ListBoxLayers->setMinimumSize(300, 240);
    Label1->setBuddy(ListBoxLayers);

    auto* layout = new QVBoxLayout(this);
    // The dialog takes its size from the layout and cannot be resized; the list's minimum size
    // therefore decides how large it is.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(Label1);
    layout->addWidget(ListBoxLayers, 1);
    // The row creates both buttons and sets the two fields, so it has to come before the
    // connections below.
    auto* buttons = okCancelRow(this, QStringLiteral("Показать"), BOk, BCancel);
    layout->addLayout(buttons);

    connect(BOk, &QPushButton::clicked, this, &TFormViewEntireLayer::BOkClick);
    connect(BCancel, &QPushButton::clicked, this, &TFormViewEntireLayer::BCancelClick);
    connect(ListBoxLayers, &QListWidget::itemDoubleClicked, this,
            &TFormViewEntireLayer::ListBoxLayersDblClick);
}

QString TFormViewEntireLayer::SelectedLayer() const
{
    const QListWidgetItem* item = ListBoxLayers->currentItem();
    return item ? item->text() : QString();
}

void TFormViewEntireLayer::BOkClick()
{
    done(mrYes);
}

void TFormViewEntireLayer::BCancelClick()
{
    done(mrCancel);
}

void TFormViewEntireLayer::ListBoxLayersDblClick()
{
    // Going through the button keeps one path for accepting, and click() does nothing while the
    // button is disabled.
    BOk->click();
}

void TFormViewEntireLayer::reject()
{
    // QDialog sends Escape and the close box here; the base version would return its own Rejected
    // code instead.
    done(mrCancel);
}
