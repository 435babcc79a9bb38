/*
 * Fills in the region version of the shared grid dialog: it adds the copy and export items to the
 * inherited menu, words the area and perimeter lines, and hands style drawing and picking to the
 * engine. The GeoJSON text is built from the cells of ListXY, not from the feature, so it follows
 * the grid as it stands. An export runs from the menu item through the save dialog to that text
 * and then into the chosen file.
 */
#include "app/objects/TFormMapFeatureRegion.h"
#include "core/base/Messages.h"
#include "core/base/Strings.h"
#include "engine/view/EngineDialog.h"
#include "engine/view/StyleDialogs.h"
#include "engine/view/StyleSamples.h"

#include <QFileDialog>
#include <QMenu>
#include <QSaveFile>
#include <QTableWidget>

namespace {
// The height of the region dialog when it was last closed in this run.
int RegionHeight = 500;
} // namespace

// RegionHeight is handed over by address; as a file-level variable it outlives each dialog, so the
// height can carry over to the next one.
TFormMapFeatureRegion::TFormMapFeatureRegion(QWidget* Parent)
    : TFormMapFeatureParts(Parent, QStringLiteral("Объект - Область"), QStringLiteral("BPickStyleRegion"),
                           &RegionHeight)
{
    setObjectName(QStringLiteral("TFormMapFeatureRegion"));
    addCopyItem(QStringLiteral("Координаты в буфер обмена (№,X,Y)"), "POPUP_COPY_TO_CLIPBOARD2",
                &TFormMapFeatureParts::POPUP_COPY_TO_CLIPBOARD2Click);
    addCopyItem(QStringLiteral("Координаты в буфер обмена (X,Y)"), "POPUP_COPY_TO_CLIPBOARD",
                &TFormMapFeatureParts::POPUP_COPY_TO_CLIPBOARDClick);
    addCopyItem(QStringLiteral("Координаты в буфер обмена (Y,X)"), "POPUP_COPY_TO_CLIPBOARD3",
                &TFormMapFeatureParts::POPUP_COPY_TO_CLIPBOARD3Click);
    // Connected by hand because addCopyItem takes only handlers that are members of
    // TFormMapFeatureParts, and this one belongs to the derived class.
    QAction* z = PopupMenuXY->addAction(QStringLiteral("Координаты в буфер обмена (№ Y X Z)"));
    z->setObjectName(QStringLiteral("POPUP_COPY_TO_CLIPBOARD4"));
    connect(z, &QAction::triggered, this, &TFormMapFeatureRegion::POPUP_COPY_TO_CLIPBOARD4Click);
    QAction* json = PopupMenuXY->addAction(QStringLiteral("Координаты в файл GeoJSON"));
    json->setObjectName(QStringLiteral("JSON1"));
    connect(json, &QAction::triggered, this, &TFormMapFeatureRegion::JSON1Click);

    SaveDialogFile = new QFileDialog(this, QStringLiteral("Сохранить файл"));
    SaveDialogFile->setObjectName(QStringLiteral("SaveDialogFile"));
    SaveDialogFile->setOption(QFileDialog::DontUseNativeDialog);
    SaveDialogFile->setAcceptMode(QFileDialog::AcceptSave);
    SaveDialogFile->setFileMode(QFileDialog::AnyFile);
    SaveDialogFile->setNameFilter(QStringLiteral("Координаты GeoJSON (*.json)"));
    // A name typed without an extension gets one: "plan" becomes "plan.json".
    SaveDialogFile->setDefaultSuffix(QStringLiteral("json"));
}

// The unit texts are only appended and nothing is converted here, so they must match the units of
// Area() and Perimeter().
QStringList TFormMapFeatureRegion::measureLines(const engine::Feature& Feature, const QString& LengthUnitText,
                                                const QString& AreaUnitText) const
{
    return {QStringLiteral("Площадь: ") + FloatToStrGeneral(Feature.Area()) + QStringLiteral(" (") +
                AreaUnitText + QLatin1Char(')'),
            QStringLiteral("Периметр: ") + FloatToStrGeneral(Feature.Perimeter()) + QStringLiteral(" (") +
                LengthUnitText + QLatin1Char(')')};
}

void TFormMapFeatureRegion::drawSample(QPainter& Painter, const QRectF& Rect)
{
    engine::DrawRegionSample(FStyle, Painter, Rect);
}

bool TFormMapFeatureRegion::pickStyle(engine::Style& Style)
{
    return engine::PickRegion(Style, this);
}

void TFormMapFeatureRegion::POPUP_COPY_TO_CLIPBOARD4Click()
{
    copyToClipboard(TCopyLayout::ZNumberYX);
}

// The opening "[[[" starts the polygon list, its one polygon and the first ring. Rows labelled
// 1-1, 1-2, 2-1 give [[[[x,y],[x,y]],[[x,y]]]]. Cell text goes in verbatim.
QString TFormMapFeatureRegion::GeoJsonText() const
{
    QString text = QStringLiteral("{\"type\":\"MultiPolygon\",\"coordinates\":[[[");
    // Row 0 writes no separator and is not compared, so ring has to hold the first part's number
    // beforehand.
    QString ring = QStringLiteral("1");
    for (int row = 0; row < ListXY->rowCount(); ++row) {
        const auto cell = [&](int Column) {
            const QTableWidgetItem* item = ListXY->item(row, Column);
            return item ? item->text() : QString();
        };
        const QString label = cell(0);
        if (row > 0) {
            // A label without a dash gives -1 and stays in the current ring. After "1-4", the
            // label "2-1" yields "2", which differs from "1", so the ring is closed and a new one
            // opened.
            const int dash = label.indexOf(QLatin1Char('-'));
            if (dash >= 0 && label.left(dash) != ring) {
                ring = label.left(dash);
                text += QStringLiteral("],[");
            } else {
                text += QLatin1Char(',');
            }
        }
        text += QLatin1Char('[') + cell(1) + QLatin1Char(',') + cell(2) + QLatin1Char(']');
    }
    return text + QStringLiteral("]]],\"properties\":{\"coordSys\":\"SC63\"}}");
}

void TFormMapFeatureRegion::JSON1Click()
{
    if (engine::RunDialog(*SaveDialogFile) != QDialog::Accepted || SaveDialogFile->selectedFiles().isEmpty())
        return;
    const QString path = SaveDialogFile->selectedFiles().first();
    const QString failure = QStringLiteral("Ошибка доступа к файлу: \"") + path + QLatin1Char('"');
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        ShowError(QString(), failure);
        return;
    }
    // The result needs no check here: QSaveFile remembers a write error and commit() then fails.
    file.write(GeoJsonText().toUtf8());
    if (!file.commit())
        ShowError(QString(), failure);
}
