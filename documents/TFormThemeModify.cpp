/*
 * Lists the themes of a map and lets the user show, hide, adjust or delete them. Changes go to the
 * engine at once, and FChanged records that the map needs redrawing when the dialog closes. The
 * rows of ListThemes, FThemes and FThemeDatasets match by index, so a theme has to be added to or
 * removed from the three together. ModifyThematicMap fills the dialog, picks the starting row and
 * does the redraw.
 */
#include "documents/TFormThemeModify.h"

#include "core/gui/DialogControls.h"

#include "app/mapwindow/MapWindowContext.h"
#include "core/base/Messages.h"
#include "core/layers/MapXLayer.h"
#include "documents/UnselectedList.h"
#include "engine/Dataset.h"
#include "engine/Layer.h"
#include "engine/Layers.h"
#include "engine/Map.h"
#include "engine/Themes.h"
#include "engine/view/EngineDialog.h"
#include "engine/view/ThemeDialogs.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

void ShowMapXError(const std::exception& E)
{
    ShowError(QStringLiteral("Ошибка \"MapX\""), QString::fromUtf8(E.what()));
}

} // namespace

TFormThemeModify::TFormThemeModify(QWidget* Parent) : QDialog(Parent)
{
    setObjectName(QStringLiteral("FormThemeModify"));
    setWindowTitle(QStringLiteral("Настройки тематической карты"));
    auto* box = new QVBoxLayout(this);
    box->addWidget(new QLabel(QStringLiteral("Выберите тематическую карту:"), this));
    auto* row = new QHBoxLayout;
    ListThemes = new TUnselectedList(this);
    ListThemes->setObjectName(QStringLiteral("ListThemes"));
    row->addWidget(ListThemes);
    auto* buttons = new QVBoxLayout;
    BSettings = Named(new QPushButton(QStringLiteral("Свойства"), this), "BSettings");
    // Enter opens the settings of the current theme; closing the dialog never needs a
    // confirmation.
    BSettings->setDefault(true);
    BLegend = Named(new QPushButton(QStringLiteral("Легенда"), this), "BLegend");
    BDelete = Named(new QPushButton(QStringLiteral("Удалить"), this), "BDelete");
    BCancel = Named(new QPushButton(QStringLiteral("Закрыть"), this), "BCancel");
    for (QPushButton* b : {BSettings, BLegend, BDelete})
        buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(BCancel);
    row->addLayout(buttons);
    box->addLayout(row);

    connect(ListThemes, &QListWidget::currentRowChanged, this, &TFormThemeModify::UpdateButtons);
    // QListWidget has no signal for check clicks alone, so itemChanged is used and the item is
    // turned back into its row.
    connect(ListThemes, &QListWidget::itemChanged, this,
            [this](QListWidgetItem* Item) { ListThemesClickCheck(ListThemes->row(Item)); });
    connect(BSettings, &QPushButton::clicked, this, &TFormThemeModify::BSettingsClick);
    connect(BLegend, &QPushButton::clicked, this, &TFormThemeModify::BLegendClick);
    connect(BDelete, &QPushButton::clicked, this, &TFormThemeModify::BDeleteClick);
    connect(BCancel, &QPushButton::clicked, this, &QDialog::reject);
    UpdateButtons();
}

void TFormThemeModify::AddTheme(engine::Theme& Theme, engine::Dataset& Dataset)
{
    // Setting the flags and the check state emits itemChanged, which must not be taken for a click
    // by the user.
    const QSignalBlocker block(ListThemes);
    auto* item = new QListWidgetItem(Theme.Name(), ListThemes);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(Theme.Visible() ? Qt::Checked : Qt::Unchecked);
    // Only addresses are kept, so the theme and its dataset have to outlive their row in the
    // dialog.
    FThemes << &Theme;
    FThemeDatasets << &Dataset;
}

// Null when no row is current, because value falls back to nullptr for row -1.
engine::Theme* TFormThemeModify::current() const
{
    return FThemes.value(ListThemes->currentRow(), nullptr);
}

void TFormThemeModify::UpdateButtons()
{
    const bool any = current() != nullptr;
    BSettings->setEnabled(any);
    BLegend->setEnabled(any);
    BDelete->setEnabled(any);
}

// Takes the visibility from the item's present check instead of toggling it, so a repeated signal
// just sets the same value again.
void TFormThemeModify::ListThemesClickCheck(int Row)
{
    engine::Theme* theme = FThemes.value(Row, nullptr);
    if (!theme)
        return;
    theme->SetVisible(ListThemes->item(Row)->checkState() == Qt::Checked);
    FChanged = true;
}

void TFormThemeModify::BSettingsClick()
{
    engine::Theme* theme = current();
    if (!theme)
        return;
    try {
        // Counts as a change only when the settings dialog returns true; the legend command works
        // the same way.
        if (engine::ThemeDlg(*theme, this))
            FChanged = true;
    } catch (const std::exception& e) {
        ShowMapXError(e);
    }
}

void TFormThemeModify::BLegendClick()
{
    engine::Theme* theme = current();
    if (!theme)
        return;
    try {
        if (engine::LegendDlg(theme->Legend(), this))
            FChanged = true;
    } catch (const std::exception& e) {
        ShowMapXError(e);
    }
}

// Removes the theme from the engine first and from the lists only once that has worked, so after
// an error the dialog still matches the dataset.
void TFormThemeModify::BDeleteClick()
{
    const int row = ListThemes->currentRow();
    engine::Theme* theme = FThemes.value(row, nullptr);
    if (!theme)
        return;
    // Copied beforehand, because the theme is removed by name and its pointer is not used after
    // that.
    const QString name = theme->Name();
    if (AskConfirmation(QStringLiteral("Удалить тематическую карту: \"%1\"").arg(name), mbOKCancel) != mrOk)
        return;
    try {
        FThemeDatasets.at(row)->Themes().Remove(name);
    } catch (const std::exception& e) {
        ShowMapXError(e);
        return;
    }
    FThemes.removeAt(row);
    FThemeDatasets.removeAt(row);
    {
        // Taking the item can move the current row and emit signals. They are held back, and
        // UpdateButtons runs once when the lists match again: deleting row 1 of 3 leaves rows 0
        // and 1 in each.
        const QSignalBlocker block(ListThemes);
        // takeItem passes ownership to the caller, so the item has to be deleted here.
        delete ListThemes->takeItem(row);
    }
    FChanged = true;
    UpdateButtons();
}

void ModifyThematicMap(MapWindowContext& Map, int ThemeLayer, int Theme)
{
    TFormThemeModify dialog(Map.DialogParent());
    int layerCount = 0, currentRow = -1;
    for (const auto& layer : Map.Map().Layers()) {
        TMapXLayer* rec = Map.FindLayer(layer->Name());
        if (!LayerFitsKind(rec, 8))
            continue;
        // Counted before the dataset test, so a fitting layer without a dataset still takes a
        // number and ThemeLayer keeps its meaning.
        ++layerCount;
        engine::Dataset* ds = rec->GetDataset();
        if (!ds)
            continue;
        for (int i = 1; i <= ds->Themes().Count(); ++i) {
            if (layerCount == ThemeLayer && i == Theme)
                currentRow = int(dialog.FThemes.size());
            dialog.AddTheme(ds->Themes().Item(i), *ds);
        }
    }
    dialog.ListThemes->setCurrentRow(currentRow);
    // Selecting row -1 need not emit a change, so the buttons are brought up to date directly.
    dialog.UpdateButtons();
    engine::RunDialog(dialog);
    // The dialog's result does not matter, since closing it is a reject even after changes; only
    // FChanged decides on the redraw.
    if (dialog.FChanged)
        Map.Map().Refresh();
}
