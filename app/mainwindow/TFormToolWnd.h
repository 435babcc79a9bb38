// The small stay-on-top tool window of the main window. As the information window it lists the
// attribute fields of one map object as label and editor pairs and writes edited values back
// into the table; as the ruler and construction-message windows it shows lines of text.
//
// Decisions:
// - Saving checks every changed field first. The first value that does not fit its field shows
//   its balloon and nothing at all is written; only when all fit are they written, in one update
//   of the object inside the map window's update bracket, so the table is marked modified and
//   closing it asks to save.
// - A number is written with a point, as the table keeps it: "12,5" is refused with the field's
//   mask, not taken for 12.5.
// - A logical field reads "1" or "0"; a cleared field is saved as the blank value of its type
//   (a blank date is an empty date). A decimal value wider than its field (sign and point
//   counted) is refused with the field's mask before anything is written: the table cannot hold it.
// - The map window and the layer record are looked up again before every use: an object whose
//   window or table is gone is never written.
#pragma once

#include "app/mapwindow/MapWindowHost.h"
#include "engine/Feature.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>

class QAction;
class QLabel;
class QMenu;
class QPushButton;
class TFormMainMap;
class TMapXLayer;

namespace engine {
class Dataset;
class Field;
class Layer;
} // namespace engine

// The width the last closed tool window had; a new information window takes it.
extern int ToolWindowWidth;

class TFormToolWnd : public QWidget {
    Q_OBJECT
public:
    // MainForm receives WM_TOOLWND_CLOSED and WM_TABLE_VALUE_EDITED; Kind is wkInfo, wkRuler or
    // wkMessage. The window frees itself when it closes.
    TFormToolWnd(QWidget* MainForm, TWindowKind Kind, const QString& Caption);
    ~TFormToolWnd() override;

    // Set before fields are added: the map window, the object's layer record, the object and the
    // name of the layer's dataset.
    QPointer<QWidget> FMainForm;
    QPointer<TFormMainMap> FMapWindow;
    TMapXLayer* FLayer = nullptr;
    engine::Feature FFeature;
    // The engine layer of FLayer when it was shown: a record made later at the same address is
    // not taken for it.
    std::weak_ptr<engine::Layer> FLayerRef;
    QString FDatasetName;
    // Called with the window when it closes.
    std::function<void(TFormToolWnd*)> FOnClosed;

    // A line of text at the next row.
    void AddLine(const QString& Text);
    // The navy caption "layer_label" with the copy menu.
    void AddLayerCaption(const QString& Text);
    // Label "LField" + Index and editor "EField" + Index for field Index (1-based) of the dataset:
    // a check box for a logical field (checked for "1"), an edit otherwise; the hint gives the
    // field's type and range.
    void AddField(const QString& Name, const QString& Value, int Index);
    // "Сохранить", disabled, unless the layer is read-only.
    void AddSaveButton();
    bool HasLine(int Index) const { return Index >= 0 && Index < FControls.size(); }
    // Sets the text of row control Index, or appends a line when there is none.
    void SetLine(int Index, const QString& Text);
    // Sets editor "EField" + Index without marking the window modified.
    void SetFieldValue(const QString& Name, const QString& Value, int Index);
    // Reads every field of the object again; the window is then unmodified.
    void RefreshValues();
    // Removes every row and the save button; height 100.
    void Clear();
    // Forgets the object: the window then belongs to no map window.
    void Forget();
    void UpdateSaveButton();
    // Lists Feature of Layer (a record of Map): "Слой: " and its fields with a save button, or
    // "Нет набора данных." when the map has no dataset of the layer's name.
    void ShowObject(TFormMainMap* Map, TMapXLayer* Layer, const engine::Feature& Feature);
    // "Сохранить": checks the changed values, then writes them.
    void SaveBtnClick();

    bool Modified() const { return FModified; }
    // The layer record of the object shown while its map window still holds it, else nullptr.
    TMapXLayer* ShownLayer() const;
    QPushButton* SaveButton() const { return SaveBtn_; }
    // The text of the layer caption after ": " goes to the clipboard.
    QAction* POPUP_COPY = nullptr;
    QMenu* PopupMenuLayer = nullptr;

    // Checks a new value of Field: true with Text normalised for the field, else false with the
    // message that tells the user what the field takes.
    static bool CheckFieldText(const engine::Field& Field, QString& Text, QString& Message);
    // The hint of a field's editor: "Тип: " + type caption and its width, digits or range.
    static QString FieldHint(const engine::Field& Field);
    // A value as the window shows it: logical "1"/"0", decimals with their digits.
    static QString ValueText(const engine::Dataset& Dataset, const engine::Feature& Feature, int Field);

protected:
    void closeEvent(QCloseEvent* Event) override;
    void resizeEvent(QResizeEvent* Event) override;

private:
    // The map window, record and dataset while they all still exist (else all null).
    bool resolve(TFormMainMap*& Map, TMapXLayer*& Layer, engine::Dataset*& Dataset) const;
    bool layerReadOnly() const;
    void markModified();
    void placeRightAnchored();

    QList<QWidget*> FControls;
    int FNextTop = 8;
    bool FModified = false;
    QPushButton* SaveBtn_ = nullptr;
};
