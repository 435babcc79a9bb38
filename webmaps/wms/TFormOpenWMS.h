// "Открыть таблицу WMS": the user chooses a server of the list, its capabilities are fetched and
// shown as a layer tree, layers are picked into an ordered list, the image format, background
// colour, transparency and reference system are set, and "Открыть" writes the WMS table with its
// map definition and keeps the choice for the server in the server list (DefaultValues).
// One dialog for the run (FormOpenWMS), made on the first use of the WMS command and kept, so a
// later use shows the state the previous one left.
//
// Decisions:
// - The reference-system list is never emptied while the dialog lives: it starts with its five
//   items and grows by the codes of every document loaded, repeats included.
// - The table is always the engine's FTableFile: the file name controls stay hidden.
// - The server list is written whole under a temporary name and renamed (SaveServerDefaults).
#pragma once

#include "webmaps/wms/WmsCapabilities.h"

#include <QDialog>
#include <QString>
#include <memory>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTextEdit;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;
class TFormWMSServerDescr;
class TFormWMSServerInfo;
class TFormWMSServerList;

// The document of the server loaded last.
struct TWMS {
    QString Version;
    QString GetMapUrl;
};

class TFormOpenWMS : public QDialog {
    Q_OBJECT
public:
    explicit TFormOpenWMS(QWidget* Parent = nullptr);
    ~TFormOpenWMS() override;

    QLabel* Label1 = nullptr;
    QComboBox* ComboBoxServers = nullptr;
    QPushButton* BServers = nullptr;
    QLabel* Label2 = nullptr;
    QLineEdit* EServerURL = nullptr;
    QPushButton* BDetails = nullptr;
    QGroupBox* GroupBoxLayers = nullptr;
    QTreeWidget* ServerLayers = nullptr;
    QPushButton* BAddOne = nullptr;
    QPushButton* BAddAll = nullptr;
    QPushButton* BDelAll = nullptr;
    QPushButton* BDelOne = nullptr;
    QPushButton* BUp = nullptr;
    QPushButton* BDown = nullptr;
    QTreeWidget* ListLayers = nullptr;
    QGroupBox* GroupBoxSett = nullptr;
    QLabel* Label3 = nullptr;
    QComboBox* CStyles = nullptr;
    QGroupBox* GroupBoxRastr = nullptr;
    QLabel* Label4 = nullptr;
    QComboBox* CImgFormat = nullptr;
    QCheckBox* ChRastrTransp = nullptr;
    QPushButton* BColorBrowse = nullptr;
    QLineEdit* EColor = nullptr;
    QGroupBox* GroupBoxCoord = nullptr;
    QComboBox* CCoordSys = nullptr;
    QGroupBox* GroupBoxDesc = nullptr;
    QTextEdit* RichEdit1 = nullptr;
    QLabel* Label7 = nullptr;
    QLineEdit* ETabFileName = nullptr;
    QPushButton* BTabBrowse = nullptr;
    QPushButton* BOk = nullptr;
    QPushButton* BCancel = nullptr;
    QTimer* Timer1 = nullptr;

    // The background colour (red in the low byte), shown as EColor's colour.
    qint32 Color() const { return FColor; }
    void SetColor(qint32 Colour);
    // The document of the server loaded last (null before the first).
    const TWMS* Capabilities() const { return FCapabilities.get(); }

    void ResetForm();
    void ResetLayers();
    void EnableAfterLoad();
    void FillServerCombo();
    void SelectServer(const QString& Description);
    void ComboBoxServersChange();
    // Fills the formats and appends the document's systems; false with LastMessage.
    bool FillFormatsAndCrs(const TWmsCapabilities& Document);
    void AddLayerNode(const TWmsLayerNode& Node, QTreeWidgetItem* Parent);

    void ServerLayersClick();
    // Appends the selected named layer unless listed; FromButton walks on to the next node.
    void ServerLayersDblClick(bool FromButton = false);
    void BAddOneClick() { ServerLayersDblClick(true); }
    void BAddAllClick();
    void BDelAllClick();
    void BDelOneClick();
    void BUpClick();
    void BDownClick();
    void ListLayersSelectItem();
    void ListLayersClick();
    void Timer1Timer();
    void BColorBrowseClick();
    void BDetailsClick();
    // "Серверы...": the server list dialog; after "Сохранить" the list is read again and the server
    // shown before is chosen again.
    void BServersClick();
    void BOkClick();

    bool ValidateChoice();
    bool WriteWmsTable(const QString& TableFile);
    bool WriteWmsDefinition(const QString& TableFile);
    bool SaveServerDefaults(const QString& Url, const QString& Description);
    bool ApplyServerDefaults(const QString& Url, const QString& Description);
    // The chosen layers in row order.
    QList<WMSLayer> ChosenLayers() const;

    QString GetServiceTitle(const QString& CapabilitiesFile);
    void ShowServerDescription(const QString& Url, const QString& CapabilitiesFile);
    // Background colour and transparency of a map definition; absent values leave them unchanged.
    static void ReadImageSettings(const QString& DefinitionFile, qint64& BgColor, bool& Transparent);

private:
    // A named tree node's row appended (no test for a listed one).
    void appendRow(const TWmsLayerNode& Node);
    const TWmsLayerNode* nodeOf(const QTreeWidgetItem* Item) const;
    bool isListed(const QString& Name) const;
    void setRow(QTreeWidgetItem* Row, const WMSLayer& Layer);
    WMSLayer rowLayer(const QTreeWidgetItem* Row) const;
    void moveRow(int Step);
    QList<const TWmsLayerNode*> namedNodes() const;

    std::unique_ptr<TWMS> FCapabilities;
    TWmsCapabilities FDocument; // the tree's nodes point into it
    qint32 FColor = 0xFFFFFF;
};

// The WMS dialogs of the run (null until the first use of the WMS command).
extern std::unique_ptr<TFormOpenWMS> FormOpenWMS;
extern std::unique_ptr<TFormWMSServerDescr> FormWMSServerDescr;
extern std::unique_ptr<TFormWMSServerList> FormWMSServerList;
extern std::unique_ptr<TFormWMSServerInfo> FormWMSServerInfo;
// Makes the dialogs when the run has none; they go with the application.
void CreateWmsDialogs();
// Deletes them (a new engine of the run starts without them).
void DeleteWmsDialogs();
