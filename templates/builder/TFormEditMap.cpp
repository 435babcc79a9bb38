/*
 * Lets the user pick objects of one layer on a borrowed map view and turns the selection into row
 * numbers. The constructor builds the tool buttons, an empty PanelBody and the Ok and Cancel
 * buttons; Setup then supplies the view and the layer, and without them the tools do nothing and
 * Ok finds no objects. The picked objects are held by the layer's own selection, not by the
 * dialog: BOkClick only counts them, and GetSelectedRowNumbers reads them from the layer when
 * called.
 */
#include "templates/builder/TFormEditMap.h"

#include "core/base/Messages.h"
#include "core/gui/DialogControls.h"
#include "core/layers/MapXLayer.h"
#include "core/layers/WindowCaptions.h"
#include "engine/Layer.h"
#include "engine/Map.h"
#include "engine/Selection.h"
#include "engine/view/MapView.h"
#include "engine/view/ViewTools.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Ok asks for confirmation above this count: 20 objects pass silently, 21 bring up the question.
// The message text spells out the same number, so change both together.
constexpr int ManyObjects = 20;

} // namespace

TFormEditMap::TFormEditMap(QWidget* Parent) : QDialog(Parent)
{
    setObjectName(QStringLiteral("FormEditMap"));
    setWindowTitle(QStringLiteral("Карта"));
    resize(350, 350);
    auto* box = new QVBoxLayout(this);
    auto* tools = new QHBoxLayout;
    auto* group = new QButtonGroup(this);
    group->setExclusive(true);
    auto tool = [&](const char* Name, const char* Caption, int Tool) {
        auto* b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(Name));
        b->setText(QString::fromUtf8(Caption));
        b->setCheckable(true);
        group->addButton(b);
        tools->addWidget(b);
        // Tool is captured by value because the click comes long after the constructor's locals
        // are gone. FMap is read at click time, so the buttons may be made before Setup.
        connect(b, &QToolButton::clicked, this, [this, Tool] {
            if (FMap)
                FMap->SetCurrentTool(Tool);
        });
        return b;
    };
    TOOL_SELECT = tool("TOOL_SELECT", "Выделение", engine::tool::Select);
    TOOL_ZOOMIN = tool("TOOL_ZOOMIN", "Увеличить", engine::tool::ZoomIn);
    TOOL_ZOOMOUT = tool("TOOL_ZOOMOUT", "Уменьшить", engine::tool::ZoomOut);
    TOOL_PAN = tool("TOOL_PAN", "Ладошка", engine::tool::Pan);
    // setChecked does not emit clicked, so this only marks the button; Setup selects the matching
    // tool on the view.
    TOOL_SELECT->setChecked(true);
    tools->addStretch(1);
    box->addLayout(tools);
    PanelBody = new QWidget(this);
    PanelBody->setObjectName(QStringLiteral("PanelBody"));
    PanelBody->setMinimumSize(100, 100);
    auto* body = new QVBoxLayout(PanelBody);
    body->setContentsMargins(0, 0, 0, 0);
    box->addWidget(PanelBody, 1);
    LabelInfo = new QLabel(this);
    LabelInfo->setObjectName(QStringLiteral("LabelInfo"));
    LabelInfo->setWordWrap(true);
    LabelInfo->hide();
    box->addWidget(LabelInfo);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    okCancelButtons(this, QStringLiteral("Ok"), BOk, BCancel, {.CancelAutoDefault = false});
    BOk->setToolTip(QStringLiteral("Сохранить (Ctrl+S)"));
    row->addWidget(BOk);
    row->addWidget(BCancel);
    box->addLayout(row);
    connect(BOk, &QPushButton::clicked, this, [this] { BOkClick(); });
    connect(BCancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Keeps the pointers as given, so the view and the layer must outlive their use here. Either may
// be null: the steps that need it are skipped.
bool TFormEditMap::Setup(engine::MapView* Map, TMapXLayer* Layer)
{
    FMap = Map;
    FLayer = Layer;
    if (FLayer && FLayer->Layer)
        FLayer->Layer->SetSelectable(true);
    if (FMap) {
        FMap->SetCurrentTool(engine::tool::Select);
        setWindowTitle(MapWindowCaption(FMap->Map()));
    }
    LabelInfo->setText(
        QStringLiteral("Выделите объект на карте, чтобы сохранить его в шаблоне, или отмену для "
                       "использования текущего выделенного объекта на основной карте."));
    LabelInfo->show();
    return true;
}

void TFormEditMap::BOkClick()
{
    const int selected = FLayer && FLayer->Layer ? FLayer->Layer->Selection().Count() : 0;
    if (selected == 0) {
        ShowBalloonHint(QStringLiteral("Предупреждение"), QStringLiteral("Выделите объект."), 3, PanelBody);
        return;
    }
    if (selected > ManyObjects &&
        AskConfirmation(QStringLiteral("Выделено много объектов (>20).\rИзвлечение данных может занять "
                                       "продолжительное время, особенно при больших объемах базы данных.\r"
                                       "Продолжить?"),
                        mbOKCancel) == mrCancel)
        return;
    accept();
}

// Positions come out in layer order, whatever order the objects were selected in: with feature
// keys 7, 9, 4 and a selection of 4 and 7 the result is "1,3". No layer or no selection gives an
// empty string.
QString TFormEditMap::GetSelectedRowNumbers() const
{
    if (!FLayer || !FLayer->Layer)
        return {};
    const engine::Selection& selection = FLayer->Layer->Selection();
    QSet<int> unmatched;
    for (int i = 1; i <= selection.Count(); ++i)
        unmatched.insert(selection.Item(i).FeatureKey());
    QStringList rows;
    const engine::Features all = FLayer->Layer->AllFeatures();
    // Each key leaves the set when it is found, so the walk over a long layer stops at the last
    // selected feature.
    for (int p = 1; p <= all.Count() && !unmatched.isEmpty(); ++p) {
        const int key = all.Item(p).FeatureKey();
        if (unmatched.remove(key))
            rows << QString::number(p);
    }
    return rows.join(QLatin1Char(','));
}
