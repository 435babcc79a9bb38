// The open-WMS dialog's files: the WMS table and its definition written, a server's defaults kept
// in its list and put back, its description and the image settings of a definition read.
#include "webmaps/wms/TFormOpenWMS.h"

#include "core/base/Messages.h"
#include "core/templates/TemplateColors.h"
#include "engine/view/EngineDialog.h"
#include "platform/WaitCursor.h"
#include "webmaps/wms/TFormWMSServerDescr.h"
#include "webmaps/wms/TFormWMSServerInfo.h"
#include "webmaps/wms/TFormWMSServerList.h"
#include "webmaps/wms/TWMSEngine.h"
#include "webmaps/wms/WmsDefinition.h"
#include "webmaps/wms/WmsXml.h"

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDomDocument>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QTextEdit>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Moves the dialog's choice between its controls, the WMS table with its definition, and the
// server list. The two write methods pass the choice to the free functions of the same names.
// SaveServerDefaults and ApplyServerDefaults work on one DefaultValues element, whose server
// loadServer finds for both, so element names and texts must agree between them. Applying looks
// the saved names up in the layer tree and combo boxes, which therefore have to be filled first.
// The remaining methods read a capabilities or definition file and leave this dialog's controls
// alone.
const char* const WmsCaption = "MapX WMS";

// The first Server child of Root (exact name) whose HTTP and Description texts are Url and
// Description without regard to case; null when none.
QDomElement findServer(const QDomElement& Root, const QString& Url, const QString& Description)
{
    for (const QDomElement& s : ChildElements(Root, QStringLiteral("Server"))) {
        const QString http = ChildText(s, QStringLiteral("HTTP"));
        const QString description = ChildText(s, QStringLiteral("Description"));
        // Both texts have to match, so two entries with one address but different descriptions
        // stay apart. An entry lacking either text is passed over, which means empty arguments
        // find nothing.
        if (!http.isEmpty() && !description.isEmpty() && http.compare(Url, Qt::CaseInsensitive) == 0 &&
            description.compare(Description, Qt::CaseInsensitive) == 0)
            return s;
    }
    return {};
}

// The server list read into Doc and the element of the server Url / Description in it; a null
// element when there is no list, when it cannot be read (said to the user) or holds no such server.
QDomElement loadServer(QDomDocument& Doc, const QString& Url, const QString& Description)
{
    if (!WmsEngine)
        return {};
    QString error;
    if (!LoadXmlFile(WmsEngine->FServerListFile, Doc, error)) {
        ShowError(QString::fromUtf8(WmsCaption), error);
        return {};
    }
    // The element is a handle into Doc, not a copy: what a caller changes through it is what
    // saving Doc writes. The caller therefore keeps Doc alive as long as it uses the element.
    return findServer(Doc.documentElement(), Url, Description);
}

} // namespace

bool TFormOpenWMS::WriteWmsTable(const QString& TableFile)
{
    QString error;
    // The leading :: picks the free function; without it the name would resolve to this member,
    // which takes one argument.
    if (::WriteWmsTable(TableFile, error))
        return true;
    ShowError(QString::fromUtf8(WmsCaption), error);
    return false;
}

bool TFormOpenWMS::WriteWmsDefinition(const QString& TableFile)
{
    TWmsDefinition definition;
    // FCapabilities is null until a document has been loaded; the version and the GetMap address
    // are then written empty.
    definition.WmsVersion = FCapabilities ? FCapabilities->Version : QString();
    definition.GetCapabilities = TWMSEngine::CapabilitiesUrl(EServerURL->text());
    definition.GetMap = FCapabilities ? FCapabilities->GetMapUrl : QString();
    definition.Srs = CCoordSys->currentText();
    // Keeps the three colour bytes and drops the top one. With red in the low byte, pure red is
    // 0x0000FF.
    definition.BgColor = FColor & 0xFFFFFF;
    definition.Transparent = ChRastrTransp->isChecked() ? QStringLiteral("True") : QStringLiteral("False");
    definition.Format = CImgFormat->currentText();
    definition.Layers = ChosenLayers();
    QString error;
    if (::WriteWmsDefinition(WmsDefinitionFile(TableFile), definition, error))
        return true;
    ShowError(QString::fromUtf8(WmsCaption), error);
    return false;
}

bool TFormOpenWMS::SaveServerDefaults(const QString& Url, const QString& Description)
{
    QDomDocument doc;
    QDomElement server = loadServer(doc, Url, Description);
    if (server.isNull())
        return false;
    QDomElement values = ChildElement(server, QStringLiteral("DefaultValues"));
    if (values.isNull())
        values = server.appendChild(doc.createElement(QStringLiteral("DefaultValues"))).toElement();
    // Old values go first, so saving again replaces them. The first child is fetched anew each
    // time because a removed node no longer leads to its siblings.
    while (!values.firstChild().isNull())
        values.removeChild(values.firstChild());
    const auto text = [&doc](QDomElement Parent, const QString& Name, const QString& Value) {
        QDomElement e = doc.createElement(Name);
        e.appendChild(doc.createTextNode(Value));
        Parent.appendChild(e);
    };
    QDomElement selected =
        values.appendChild(doc.createElement(QStringLiteral("SelectedLayers"))).toElement();
    // Column 1 holds the layer name. Writing in row order lets ApplyServerDefaults rebuild the
    // same order; only names are kept, so the rest of a row comes from the tree again.
    for (int i = 0; i < ListLayers->topLevelItemCount(); ++i)
        text(selected, QStringLiteral("LayerName"), ListLayers->topLevelItem(i)->text(1));
    text(values, QStringLiteral("ImageFormat"), CImgFormat->currentText());
    text(values, QStringLiteral("Projection"), CCoordSys->currentText());
    text(values, QStringLiteral("Color"), ColorValueText(FColor));
    text(values, QStringLiteral("Transparent"),
         ChRastrTransp->isChecked() ? QStringLiteral("True") : QStringLiteral("False"));
    QString error;
    // WmsEngine is set here: without it loadServer gives a null element and the method has already
    // returned.
    if (!SaveXmlFile(WmsEngine->FServerListFile, doc, error)) {
        ShowError(QString::fromUtf8(WmsCaption), error);
        return false;
    }
    return true;
}

bool TFormOpenWMS::ApplyServerDefaults(const QString& Url, const QString& Description)
{
    QDomDocument doc;
    const QDomElement server = loadServer(doc, Url, Description);
    if (server.isNull())
        return false;
    // A server without DefaultValues gives a null element, the loop has nothing to visit, and the
    // result is still true. False means that the server itself was not obtained.
    const QDomElement values = ChildElement(server, QStringLiteral("DefaultValues"));
    for (QDomElement c = values.firstChildElement(); !c.isNull(); c = c.nextSiblingElement()) {
        const QString name = ElementName(c);
        if (name == QStringLiteral("SelectedLayers")) {
            // The outer loop follows the saved names, so the rows get the saved order and not the
            // tree's. A name the tree lacks is skipped, and of several nodes with one name the
            // first is taken. Rows are added after those already listed.
            const QList<const TWmsLayerNode*> nodes = namedNodes();
            for (const QDomElement& layer : ChildElements(c, QStringLiteral("LayerName"))) {
                for (const TWmsLayerNode* node : nodes)
                    if (node->Name == layer.text()) {
                        appendRow(*node);
                        break;
                    }
            }
        } else if (name == QStringLiteral("ImageFormat")) {
            // findText gives -1 for a format the current server does not offer; the combo box then
            // keeps its selection. The projection below is handled the same way.
            const int i = CImgFormat->findText(c.text(), Qt::MatchExactly);
            if (i >= 0)
                CImgFormat->setCurrentIndex(i);
        } else if (name == QStringLiteral("Projection")) {
            const int i = CCoordSys->findText(c.text(), Qt::MatchExactly);
            if (i >= 0)
                CCoordSys->setCurrentIndex(i);
        } else if (name == QStringLiteral("Color")) {
            SetColor(ReadColorValue(c.text(), FColor));
        } else if (name == QStringLiteral("Transparent")) {
            // Only the exact text "True", as SaveServerDefaults writes it, ticks the box; another
            // text clears it.
            ChRastrTransp->setChecked(c.text() == QStringLiteral("True"));
        }
    }
    return true;
}

QString TFormOpenWMS::GetServiceTitle(const QString& CapabilitiesFile)
{
    QDomDocument doc;
    QString error;
    // A file that cannot be read gives an empty title without a message, so the caller cannot tell
    // it from a missing title.
    if (!LoadXmlFile(CapabilitiesFile, doc, error))
        return {};
    return ChildText(ChildElement(doc.documentElement(), QStringLiteral("Service")), QStringLiteral("Title"));
}

void TFormOpenWMS::ShowServerDescription(const QString& Url, const QString& CapabilitiesFile)
{
    // The dialog is made on demand and kept in the global pointer, so later calls fill the same
    // object again.
    if (!FormWMSServerDescr)
        FormWMSServerDescr = std::make_unique<TFormWMSServerDescr>();
    QDomDocument doc;
    QString error;
    // The result is not tested and the error is not shown: the dialog opens in either case, with
    // at least the address filled in.
    LoadXmlFile(CapabilitiesFile, doc, error);
    const QDomElement root = doc.documentElement();
    const QDomElement service = ChildElement(root, QStringLiteral("Service"));
    TFormWMSServerDescr& form = *FormWMSServerDescr;
    form.clearform();
    form.EUrl->setText(Url);
    form.EName->setText(ChildText(service, QStringLiteral("Title")));
    form.EVersion->setText(root.attribute(QStringLiteral("version")));
    form.RDescription->setPlainText(ChildText(service, QStringLiteral("Abstract")));
    engine::RunDialog(form);
}

void TFormOpenWMS::ReadImageSettings(const QString& DefinitionFile, qint64& BgColor, bool& Transparent)
{
    TWmsRequestParts parts;
    QString error;
    // Both references are in-out: the caller sets them to its defaults beforehand, and a failed
    // read leaves them as they were.
    if (!ReadWmsRequestPartsFile(DefinitionFile, parts, error))
        return;
    // Each value has its own flag, so a definition giving only the transparency changes
    // Transparent and leaves BgColor.
    if (parts.HasBgColor)
        BgColor = parts.BgColor;
    if (parts.HasTransparent)
        Transparent = parts.Transparent;
}
