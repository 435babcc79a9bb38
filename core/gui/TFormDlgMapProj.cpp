/*
 * Lets the user choose a map projection from ProjectionCatalogue and, for entries with defined
 * bounds, edit four whole-number limits. The chosen group fills the list, and the chosen list row
 * decides what the bound fields show and whether they can be edited. PickProjection runs one
 * shared form: ShowProjection loads the caller's projection, and ReadSelection copies the choice
 * back only after the dialog is accepted. BoundsTexts keeps the bounds while the user looks
 * through other entries. The updating_ flag stops the change handlers from reacting while code
 * fills the controls.
 */
#include "core/gui/TFormDlgMapProj.h"

#include "core/base/Messages.h"
#include "core/base/Strings.h"
#include "core/gui/DialogControls.h"
#include "core/gui/EditFilters.h"
#include "core/settings/MapGlobal.h"
#include "engine/view/EngineDialog.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <limits>

namespace {

const QString Warning = QStringLiteral("Предупреждение");
// A set of characters cannot rule out a text such as "5-3"; BoundFromText refuses it when the user
// confirms.
const QString BoundChars = QStringLiteral("-0123456789");

QString boundText(const QVariant& Bound)
{
    return FloatToStrGeneral(Bound.toDouble());
}

} // namespace

// Turns a field's text into a number and returns false if it does not fit. Value may have changed
// even then, so callers that need a valid number must look at the result.
bool BoundFromText(const QString& Text, bool AsDefault, qint64& Value)
{
    if (!IsIntegerText(Text))
        return false;
    bool ok = false;
    Value = Text.toLongLong(&ok);
    // Digits alone are not enough: a number too long for 64 bits fails here.
    if (!ok)
        return false;
    // Default bounds are stored as int, so they have a narrower range: 3000000000 is accepted as a
    // projection's bound but not as a default, where 2147483647 is the highest.
    return !AsDefault ||
           (Value >= std::numeric_limits<int>::min() && Value <= std::numeric_limits<int>::max());
}

TFormDlgMapProj::TFormDlgMapProj(QWidget* Parent)
    : QDialog(Parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("FormDlgMapProj"));
    setWindowTitle(QStringLiteral("Выбор проекции"));
    setFixedSize(442, 318);

    ComboBoxCoordSys = new QComboBox(this);
    ComboBoxCoordSys->setObjectName(QStringLiteral("ComboBoxCoordSys"));
    ComboBoxCoordSys->setEditable(false);
    ListBoxProj = new QListWidget(this);
    ListBoxProj->setObjectName(QStringLiteral("ListBoxProj"));
    ListBoxProj->setSelectionMode(QAbstractItemView::SingleSelection);

    GroupBoxBounds = new QGroupBox(QStringLiteral("Координатная система плана"), this);
    GroupBoxBounds->setObjectName(QStringLiteral("GroupBoxBounds"));
    const char* labelNames[4] = {"LabelMinX", "LabelMinY", "LabelMaxX", "LabelMaxY"};
    const char* labelTexts[4] = {"Min X:", "Y:", "Max X:", "Y:"};
    const char* editNames[4] = {"EditMinX", "EditMinY", "EditMaxX", "EditMaxY"};
    // Pointers to the member pointers let one loop create the controls and fill the named fields.
    // The order Min X, Min Y, Max X, Max Y is the same in edit(), label() and BoundsTexts and must
    // stay so.
    QLabel** labels[4] = {&LabelMinX, &LabelMinY, &LabelMaxX, &LabelMaxY};
    QLineEdit** edits[4] = {&EditMinX, &EditMinY, &EditMaxX, &EditMaxY};
    auto* grid = new QGridLayout(GroupBoxBounds);
    for (int i = 0; i < 4; ++i) {
        *labels[i] = new QLabel(QString::fromLatin1(labelTexts[i]), GroupBoxBounds);
        (*labels[i])->setObjectName(QString::fromLatin1(labelNames[i]));
        *edits[i] = new QLineEdit(GroupBoxBounds);
        (*edits[i])->setObjectName(QString::fromLatin1(editNames[i]));
        (*labels[i])->setBuddy(*edits[i]);
        // Two pairs go in each row: for i = 2 the label is at row 1, column 0 and its field at
        // column 1; for i = 3 they are at columns 2 and 3.
        grid->addWidget(*labels[i], i / 2, (i % 2) * 2);
        grid->addWidget(*edits[i], i / 2, (i % 2) * 2 + 1);
        QLineEdit* e = *edits[i];
        connect(e, &QLineEdit::textChanged, this, [this, e] { EditMinXChange(e); });
    }
    BSetDefault = new QToolButton(GroupBoxBounds);
    BSetDefault->setObjectName(QStringLiteral("BSetDefault"));
    BSetDefault->setAutoRaise(true);
    // Without a focus of its own, the button leaves the cursor in the field being edited when it
    // is clicked.
    BSetDefault->setFocusPolicy(Qt::NoFocus);
    BSetDefault->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    BSetDefault->setToolTip(QStringLiteral("Использовать по умолчанию"));
    grid->addWidget(BSetDefault, 0, 4, 2, 1, Qt::AlignCenter);

    QHBoxLayout* buttons = okCancelRow(this, QStringLiteral("OK"), BSave, BCancel, {.OkName = "BSave"});
    auto* box = new QVBoxLayout(this);
    box->addWidget(ComboBoxCoordSys);
    box->addWidget(ListBoxProj, 1);
    box->addWidget(GroupBoxBounds);
    box->addLayout(buttons);

    setTabOrder(BSave, BCancel);
    setTabOrder(BCancel, EditMinX);
    setTabOrder(EditMinX, EditMinY);
    setTabOrder(EditMinY, EditMaxX);
    setTabOrder(EditMaxX, EditMaxY);
    setTabOrder(EditMaxY, ListBoxProj);
    setTabOrder(ListBoxProj, ComboBoxCoordSys);

    // Setting the index from code sends this signal too, so the flag is what tells a user's choice
    // from a refill.
    connect(ComboBoxCoordSys, &QComboBox::currentIndexChanged, this, [this] {
        if (!updating_)
            ComboBoxCoordSysChange();
    });
    connect(ListBoxProj, &QListWidget::itemSelectionChanged, this, [this] {
        if (!updating_)
            ListBoxProjClick();
    });
    // A double click goes through the same checks as the OK button.
    connect(ListBoxProj, &QListWidget::itemDoubleClicked, this, [this] { BSaveClick(); });
    connect(BSave, &QPushButton::clicked, this, &TFormDlgMapProj::BSaveClick);
    connect(BCancel, &QPushButton::clicked, this, &TFormDlgMapProj::BCancelClick);
    connect(BSetDefault, &QToolButton::clicked, this, &TFormDlgMapProj::BSetDefaultClick);

    // FillGroups leaves no group chosen, so UpdateBounds then starts the form with empty, disabled
    // fields.
    FillGroups();
    UpdateBounds();
}

// Index must be 0 to 3; it is not checked.
QLineEdit* TFormDlgMapProj::edit(int Index) const
{
    QLineEdit* const edits[4] = {EditMinX, EditMinY, EditMaxX, EditMaxY};
    return edits[Index];
}

QLabel* TFormDlgMapProj::label(int Index) const
{
    QLabel* const labels[4] = {LabelMinX, LabelMinY, LabelMaxX, LabelMaxY};
    return labels[Index];
}

void TFormDlgMapProj::FillGroups()
{
    // The old value is restored rather than set to false, so a call made while updating_ is
    // already on, as FillProjections is below, does not switch the guard off too early.
    const bool was = updating_;
    updating_ = true;
    ComboBoxCoordSys->clear();
    for (const mxCoordSys& group : std::as_const(ProjectionCatalogue))
        ComboBoxCoordSys->addItem(group.Name);
    // A combo box selects its first item by itself when items are added to an empty one, so the
    // choice has to be cleared explicitly.
    ComboBoxCoordSys->setCurrentIndex(-1);
    FillProjections();
    updating_ = was;
}

// Compares the groups by position and name and refills only on a difference, so an unchanged list
// keeps its selection. The counts are compared first, which keeps at(i) in range.
void TFormDlgMapProj::FollowCatalogue()
{
    bool same = ComboBoxCoordSys->count() == ProjectionCatalogue.size();
    for (int i = 0; same && i < ComboBoxCoordSys->count(); ++i)
        same = ComboBoxCoordSys->itemText(i) == ProjectionCatalogue.at(i).Name;
    if (!same) {
        FillGroups();
        UpdateBounds();
    }
}

// Rows follow the catalogue's order, and ChosenEntry relies on this to use the row number as an
// index. With no group chosen the list stays empty.
void TFormDlgMapProj::FillProjections()
{
    const bool was = updating_;
    updating_ = true;
    ListBoxProj->clear();
    const int group = ComboBoxCoordSys->currentIndex();
    if (group >= 0 && group < ProjectionCatalogue.size())
        for (const mxProjection& p : ProjectionCatalogue.at(group).Projections)
            ListBoxProj->addItem(p.Name);
    updating_ = was;
}

// Returns null when no group or row is chosen. The pointer leads into the catalogue itself, so it
// must not be kept across a change to the catalogue.
const mxProjection* TFormDlgMapProj::ChosenEntry() const
{
    const int group = ComboBoxCoordSys->currentIndex();
    const QList<QListWidgetItem*> chosen = ListBoxProj->selectedItems();
    if (group < 0 || group >= ProjectionCatalogue.size() || chosen.isEmpty())
        return nullptr;
    const int row = ListBoxProj->row(chosen.first());
    const QList<mxProjection>& entries = ProjectionCatalogue.at(group).Projections;
    return row >= 0 && row < entries.size() ? &entries.at(row) : nullptr;
}

void TFormDlgMapProj::putBoundsTexts(const QString (&Texts)[4])
{
    const bool was = updating_;
    // setText triggers EditMinXChange. Without the guard, the first field set would make it copy
    // all four fields to BoundsTexts while the others still show old values.
    updating_ = true;
    for (int i = 0; i < 4; ++i)
        edit(i)->setText(Texts[i]);
    updating_ = was;
}

// Brings the four fields into line with the chosen entry; with none chosen they are emptied and
// disabled.
void TFormDlgMapProj::UpdateBounds()
{
    QString texts[4];
    bool enabled = false;
    if (const mxProjection* entry = ChosenEntry()) {
        const mxCBounds& bounds = entry->CoordSys.Bounds;
        enabled = bounds.Defined;
        // A plan entry on the default plan bounds shows what was typed or given; any other entry
        // shows the bounds its coordinate system has.
        if (bounds.Defined && !bounds.Explicit)
            for (int i = 0; i < 4; ++i)
                texts[i] = BoundsTexts[i];
        else
            ProjectionBoundsTexts(*entry, texts[0], texts[1], texts[2], texts[3]);
    }
    putBoundsTexts(texts);
    for (int i = 0; i < 4; ++i) {
        // All four fields are switched together, which lets the button handlers test EditMinX
        // alone.
        edit(i)->setEnabled(enabled);
        label(i)->setEnabled(enabled);
    }
    BSetDefault->setEnabled(enabled);
}

// Looks for the first catalogue entry with the same Params. If there is none, nothing is chosen,
// and BSaveClick refuses to close until the user picks an entry.
void TFormDlgMapProj::ShowProjection(const mxProjection& P)
{
    const bool was = updating_;
    // With the handlers active, setting the group would run ComboBoxCoordSysChange, which selects
    // the first row instead of the wanted one.
    updating_ = true;
    ComboBoxCoordSys->setCurrentIndex(-1);
    ListBoxProj->clear();
    for (int g = 0; g < ProjectionCatalogue.size(); ++g) {
        const QList<mxProjection>& entries = ProjectionCatalogue.at(g).Projections;
        for (int e = 0; e < entries.size(); ++e) {
            if (entries.at(e).Params != P.Params)
                continue;
            ComboBoxCoordSys->setCurrentIndex(g);
            // The list must hold the new group's rows before row e can be selected.
            FillProjections();
            ListBoxProj->setCurrentRow(e, QItemSelectionModel::ClearAndSelect);
            // The bounds are taken from P and not from the matching entry, so limits the caller
            // already had come back into the fields.
            const mxCBounds& b = P.CoordSys.Bounds;
            if (b.Defined) {
                BoundsTexts[0] = boundText(b.XMin);
                BoundsTexts[1] = boundText(b.YMin);
                BoundsTexts[2] = boundText(b.XMax);
                BoundsTexts[3] = boundText(b.YMax);
            } else {
                // A projection without bounds still loads the defaults, so they are ready if the
                // user moves on to a plan entry.
                BoundsTexts[0] = QString::number(DefaultPlanBounds.XMin);
                BoundsTexts[1] = QString::number(DefaultPlanBounds.YMin);
                BoundsTexts[2] = QString::number(DefaultPlanBounds.XMax);
                BoundsTexts[3] = QString::number(DefaultPlanBounds.YMax);
            }
            // This reads both the selection and BoundsTexts, so it has to come after both are set.
            UpdateBounds();
            updating_ = was;
            return;
        }
    }
    updating_ = was;
}

// Leaves P as it was when nothing is chosen. Otherwise P becomes a copy of the entry, and its
// bounds are then replaced by the fields' numbers if the entry has bounds.
void TFormDlgMapProj::ReadSelection(mxProjection& P) const
{
    const mxProjection* entry = ChosenEntry();
    if (!entry)
        return;
    P = *entry;
    if (!entry->CoordSys.Bounds.Defined)
        return;
    QVariant* bounds[4] = {&P.CoordSys.Bounds.XMin, &P.CoordSys.Bounds.YMin, &P.CoordSys.Bounds.XMax,
                           &P.CoordSys.Bounds.YMax};
    for (int i = 0; i < 4; ++i) {
        qint64 value = 0;
        // The result is not tested because BSaveClick accepts the dialog only once the enabled
        // fields hold valid numbers.
        BoundFromText(edit(i)->text(), false, value);
        *bounds[i] = double(value);
    }
}

void TFormDlgMapProj::ComboBoxCoordSysChange()
{
    FillProjections();
    if (ListBoxProj->count() > 0) {
        const bool was = updating_;
        // Selecting the first row would call ListBoxProjClick; the guard leaves the fields to the
        // single UpdateBounds at the end.
        updating_ = true;
        ListBoxProj->setCurrentRow(0, QItemSelectionModel::ClearAndSelect);
        updating_ = was;
    }
    UpdateBounds();
}

void TFormDlgMapProj::ListBoxProjClick()
{
    UpdateBounds();
}

// Serves all four fields, each of which passes itself as Edit.
void TFormDlgMapProj::EditMinXChange(QLineEdit* Edit)
{
    if (updating_)
        return;
    FilterEditChars(Edit, BoundChars);
    // Keeping the texts here lets typed bounds return after the user has looked at an entry that
    // shows other ones.
    for (int i = 0; i < 4; ++i)
        BoundsTexts[i] = edit(i)->text();
}

// Returns true when a field is bad. It stops at the first one, gives it the focus and shows the
// hint there, so the user corrects one field at a time.
bool TFormDlgMapProj::refuseBadBound(bool DefaultBounds)
{
    for (int i = 0; i < 4; ++i) {
        qint64 value = 0;
        if (BoundFromText(edit(i)->text(), DefaultBounds, value))
            continue;
        edit(i)->setFocus();
        ShowBalloonHint(Warning, QStringLiteral("Введите число."), 2, edit(i));
        return true;
    }
    return false;
}

void TFormDlgMapProj::BSaveClick()
{
    if (!ChosenEntry()) {
        ListBoxProj->setFocus();
        ShowBalloonHint(Warning, QStringLiteral("Проекция не выбрана."), 2, ListBoxProj);
        return;
    }
    // Disabled fields may be blank, so they are checked only when the chosen entry lets the user
    // edit them.
    if (EditMinX->isEnabled() && refuseBadBound(false))
        return;
    accept();
}

void TFormDlgMapProj::BSetDefaultClick()
{
    // All four fields are checked before the first one is stored, so a bad field leaves every
    // default bound unchanged.
    if (!EditMinX->isEnabled() || refuseBadBound(true))
        return;
    int* bounds[4] = {&DefaultPlanBounds.XMin, &DefaultPlanBounds.YMin, &DefaultPlanBounds.XMax,
                      &DefaultPlanBounds.YMax};
    for (int i = 0; i < 4; ++i) {
        qint64 value = 0;
        BoundFromText(edit(i)->text(), true, value);
        *bounds[i] = int(value);
    }
    // A plan default projection takes the new bounds.
    ParseProjectionParams(DefaultProjection.Params, DefaultProjection.CoordSys);
    // The new defaults are already in use in memory; if saving fails they stay so, and the user
    // sees the error.
    if (!SaveMapSettings())
        ShowError(QString(), LastMessage);
}

void TFormDlgMapProj::BCancelClick()
{
    reject();
}

void TFormDlgMapProj::showEvent(QShowEvent* Event)
{
    QDialog::showEvent(Event);
    // Half the form's size is taken off the owner's centre: for a centre at (500, 400) the 442 by
    // 318 form moves to (279, 241).
    if (CentreOn && CentreOn != this && CentreOn->isVisible())
        move(CentreOn->frameGeometry().center() - QPoint(width() / 2, height() / 2));
}

namespace {
// The QPointer turns null by itself when the form is deleted, so FormDlgMapProj then builds a new
// one instead of using a dead pointer.
QPointer<TFormDlgMapProj>& picker()
{
    static QPointer<TFormDlgMapProj> form;
    return form;
}
} // namespace

// Creates the form at the first call. It has no parent to delete it, so it lives until
// FreeFormDlgMapProj.
TFormDlgMapProj* FormDlgMapProj()
{
    if (!picker())
        picker() = new TFormDlgMapProj;
    picker()->FollowCatalogue();
    return picker();
}

void FreeFormDlgMapProj()
{
    delete picker().data();
    picker() = nullptr;
}

// P gives the starting choice and receives the new one; it is unchanged when the user cancels.
bool PickProjection(mxProjection& P, bool HideBounds)
{
    TFormDlgMapProj* form = FormDlgMapProj();
    // The active window is noted before the form opens, as showEvent needs the window the user
    // came from.
    form->CentreOn = QApplication::activeWindow();
    // This changes only what is seen: the fields are still filled by ShowProjection and read by
    // ReadSelection.
    form->GroupBoxBounds->setVisible(!HideBounds);
    form->ShowProjection(P);
    // The form is used again and again, so it may still carry Accepted from an earlier run.
    form->setResult(QDialog::Rejected);
    if (engine::RunDialog(*form) != QDialog::Accepted)
        return false;
    form->ReadSelection(P);
    return true;
}
