// "Настройки тематической карты": every theme of the map window's data layers, its visibility as
// the item's check, and its settings, legend settings and removal.
#pragma once

#include <QDialog>
#include <QList>

class QListWidget;
class QPushButton;
class MapWindowContext;

namespace engine {
class Dataset;
class Theme;
} // namespace engine

class TFormThemeModify : public QDialog {
    Q_OBJECT
public:
    explicit TFormThemeModify(QWidget* Parent = nullptr);

    void AddTheme(engine::Theme& Theme, engine::Dataset& Dataset);
    void UpdateButtons();
    void BSettingsClick();
    void BLegendClick();
    void BDeleteClick();
    void ListThemesClickCheck(int Row);

    QListWidget* ListThemes = nullptr;
    QPushButton* BSettings = nullptr;
    QPushButton* BLegend = nullptr;
    QPushButton* BDelete = nullptr;
    QPushButton* BCancel = nullptr;
    QList<engine::Theme*> FThemes;
    QList<engine::Dataset*> FThemeDatasets;

    // Set when a theme changed (the map is redrawn after the dialog).
    bool FChanged = false;

private:
    engine::Theme* current() const;
};

// The map window's theme list; ThemeLayer (counted over the data layers) and Theme (counted over
// that layer's themes) choose the current item, -1 for none.
void ModifyThematicMap(MapWindowContext& Map, int ThemeLayer, int Theme);
