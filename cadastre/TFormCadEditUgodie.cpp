/*
 * Edits the attributes of a land use, moves its label in step with a check box, and turns its
 * outline against that of its parent plot. ReadFields and WriteFields pair table fields with
 * boxes, and both go through InfoField, which packs three boxes into one stored text. The static
 * Remembered values are filled by RememberValues and offered again by PrepareNew, so they pass
 * from one dialog to the next. ReadCodeLabel, WriteCodeLabel and FixTraversalDirection work on the
 * objects handed to them and answer with a bool. The plot layer must be set before the traversal
 * correction can find a plot.
 */
#include "cadastre/TFormCadEditUgodie.h"

#include "cadastre/CadastreSettings.h"
#include "cadastre/CatalogueQueries.h"
#include "cadastre/Codebooks.h"
#include "cadastre/LandUseCode1051.h"
#include "core/base/Files.h"
#include "core/base/Strings.h"
#include "core/geometry/FeatureGeometry.h"
#include "core/layers/MapXLayer.h"
#include "core/settings/MapGlobal.h"
#include "engine/Dataset.h"
#include "engine/Feature.h"
#include "engine/Features.h"
#include "engine/Layer.h"
#include "engine/Map.h"
#include "engine/MapEngineError.h"
#include "engine/view/Labels.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>

// These are shared by all dialogs of this class and live as long as the program; a new land use
// starts with them, and they are empty until RememberValues first runs.
QString TFormCadEditUgodie::RememberedCode;
QString TFormCadEditUgodie::RememberedBudLit;
QString TFormCadEditUgodie::RememberedBudTip;
QString TFormCadEditUgodie::Remembered6zem;

namespace {

const QString CodeFile = QStringLiteral("code_6zem.txt");
const QString CodeCaption = QStringLiteral("код угодья (см. по 1051):");
const QString ZemCaption = QStringLiteral("6-зем (см. по старому):");
const QString InfoSep = QStringLiteral("|");

// The first edited label of the layer that belongs to the object.
engine::Label* ObjectLabel(engine::Layer& Layer, const engine::Feature& Feature)
{
    // The collection counts from 1, hence the loop bounds. The returned pointer refers to an
    // element of the layer's own collection, so the caller must not delete it; nullptr means the
    // object has no label there.
    engine::Labels& labels = Layer.Labels();
    for (int i = 1; i <= labels.Count(); ++i)
        if (labels.Item(i).FeatureKey() == Feature.FeatureKey())
            return &labels.Item(i);
    return nullptr;
}

} // namespace

TFormCadEditUgodie::TFormCadEditUgodie(QWidget* Owner) : TFormCadEditBase(QStringLiteral(":: Угодье"), Owner)
{
    setObjectName(QStringLiteral("TFormCadEditUgodie"));
    EditParentID = NewEdit(QStringLiteral("EditParentID"), 0);
    BShowParentInfo = NewButton(QStringLiteral("BShowParentInfo"), QStringLiteral("?"),
                                QStringLiteral("Показать информацию"));
    BShowParentInfo->setFlat(true);
    EditCode = NewEdit(QStringLiteral("EditCode"), 10);
    BBrowseCode = NewButton(QStringLiteral("BBrowseCode"), QStringLiteral("..."), QString());
    BFind1051 = NewButton(QStringLiteral("BFind1051"), QStringLiteral("Найти 1051"),
                          QStringLiteral("Найти новый код"));
    BEdit1051 = NewButton(QStringLiteral("BEdit1051"), QStringLiteral("Соотв."),
                          QStringLiteral("Редактировать файл сопоставления старого кода и нового"));
    EditBudLit = NewEdit(QStringLiteral("EditBudLit"), 100);
    EditBudTip = new QComboBox(this);
    EditBudTip->setObjectName(QStringLiteral("EditBudTip"));
    EditBudTip->setEditable(true);
    EditBudTip->addItems({QStringLiteral("Капітальна"), QStringLiteral("Тимчасова"),
                          QStringLiteral("Капітальна одноповерхова"),
                          QStringLiteral("Капітальна двоповерхова")});
    // Qt selects the first entry when items are added to an empty combo box. Without this reset
    // and the cleared text a land use with no stored type would show "Капітальна".
    EditBudTip->setCurrentIndex(-1);
    EditBudTip->setEditText(QString());
    Edit6zem = NewEdit(QStringLiteral("Edit6zem"), 10);
    BBrowse6zem = NewButton(QStringLiteral("BBrowse6zem"), QStringLiteral("..."), QString());
    CheckBoxShowCode = new QCheckBox(QStringLiteral("Отображать код в центре угодья"), this);
    CheckBoxShowCode->setObjectName(QStringLiteral("CheckBoxShowCode"));

    AddRow(QStringLiteral("id участка:"), EditParentID, {BShowParentInfo});
    AddObjIdRow(QStringLiteral("id угодья:"));
    AddNote(QStringLiteral("Заполняются автоматически, не редактируются"));
    AddRow(QStringLiteral("Код угодья:"), EditCode, {BBrowseCode, BFind1051, BEdit1051});
    AddRow(QStringLiteral("Литера недвиж.:"), EditBudLit);
    AddRow(QStringLiteral("Тип недвиж.:"), EditBudTip);
    AddRow(QStringLiteral("Код по 6зем:"), Edit6zem, {BBrowse6zem});
    AddNote(QStringLiteral("Необяз-ные для ХМЛ. Используются в отчетах"));
    // The check box takes the next free grid row, so its place follows from the order of the calls
    // around it: after the note, before the area rows.
    Grid->addWidget(CheckBoxShowCode, Grid->rowCount(), 1, 1, 2);
    AddAreaRows();

    connect(BShowParentInfo, &QPushButton::clicked, this, &TFormCadEditUgodie::BShowParentInfoClick);
    connect(BFind1051, &QPushButton::clicked, this, &TFormCadEditUgodie::BFind1051Click);
    connect(BEdit1051, &QPushButton::clicked, this, &TFormCadEditUgodie::BEdit1051Click);
    BindCodeBox(EditCode, BBrowseCode, [this] { BBrowseCodeClick(); });
    BindCodeBox(Edit6zem, BBrowse6zem, [this] { BBrowse6zemClick(); });
}

void TFormCadEditUgodie::PrepareNew(const QString& ParentId)
{
    PrepareNewBoxes();
    EditParentID->setText(ParentId);
    EditCode->setText(RememberedCode);
    EditBudLit->setText(RememberedBudLit);
    EditBudTip->setEditText(RememberedBudTip);
    Edit6zem->setText(Remembered6zem);
}

TEditorField TFormCadEditUgodie::InfoField()
{
    // The first function builds the stored text from the boxes, the second spreads a stored text
    // back over them. Both capture this, so the returned field must not be used after the dialog
    // is gone.
    return {QStringLiteral("info"),
            [this] {
                const QString letter = EditBudLit->text(), type = EditBudTip->currentText(),
                              zem = Edit6zem->text();
                if (letter.isEmpty() && type.isEmpty() && zem.isEmpty())
                    return QString(); // written as the field's blank, not "||"
                // Separators stay even around an empty item, because reading goes by position:
                // letter "А", no type and code "12" give "А||12", which reads back as items 1, 2
                // and 3.
                return letter + InfoSep + type + InfoSep + zem;
            },
            [this](const QString& Info) {
                EditBudLit->setText(ExtractField(Info, InfoSep, QString(), 1, false));
                EditBudTip->setEditText(ExtractField(Info, InfoSep, QString(), 2, false));
                Edit6zem->setText(ExtractField(Info, InfoSep, QString(), 3, false));
            }};
}

QList<TEditorField> TFormCadEditUgodie::ReadFields()
{
    // Mind the names: the field code_6zem belongs to EditCode, while the text of Edit6zem is
    // stored as the third item of info.
    return {BoxField(QStringLiteral("parent_id"), EditParentID),
            BoxField(QStringLiteral("obj_id"), EditObjID),
            BoxField(QStringLiteral("code_6zem"), EditCode),
            InfoField(),
            BoxField(QStringLiteral("obj_sq"), EditSq),
            BoxField(QStringLiteral("obj_perim"), EditPerim)};
}

QList<TEditorField> TFormCadEditUgodie::WriteFields()
{
    return {BoxField(QStringLiteral("parent_id"), EditParentID),
            BoxField(QStringLiteral("obj_id"), EditObjID),
            InfoField(),
            BoxField(QStringLiteral("code_6zem"), EditCode),
            BoxField(QStringLiteral("obj_sq"), EditSq),
            BoxField(QStringLiteral("obj_perim"), EditPerim)};
}

void TFormCadEditUgodie::RememberValues()
{
    RememberedCode = EditCode->text();
    RememberedBudLit = EditBudLit->text();
    RememberedBudTip = EditBudTip->currentText();
    Remembered6zem = Edit6zem->text();
}

QString TFormCadEditUgodie::TraversalCaption() const
{
    return QStringLiteral("MapX \"Изменение направления обхода угодья\"");
}

bool TFormCadEditUgodie::ReadCodeLabel(const engine::Feature& Feature, engine::Layer& Layer)
{
    try {
        // An object without a label leaves the check box as it was and still counts as a
        // successful read.
        if (const engine::Label* label = ObjectLabel(Layer, Feature))
            CheckBoxShowCode->setChecked(label->Visible());
        return true;
    } catch (const std::exception& e) {
        ShowError(QStringLiteral("MapX \"Чтение свойств подписи объекта\""), EditorErrorText(e));
        return false;
    }
}

bool TFormCadEditUgodie::WriteCodeLabel(const engine::Feature& Feature, engine::Layer& Layer)
{
    try {
        engine::Dataset* dataset = nullptr;
        // The dataset to label from is the one named like the layer, case ignored. When there is
        // none, the method reports success and leaves the labels untouched.
        for (engine::Dataset* d : Layer.Datasets())
            if (d->Name().compare(Layer.Name(), Qt::CaseInsensitive) == 0) {
                dataset = d;
                break;
            }
        if (!dataset)
            return true;
        // The label source is set before LabelAtPoint can run, so that a newly made label takes
        // its text from code_6zem.
        Layer.LabelProperties().SetDataset(dataset->Name());
        Layer.LabelProperties().SetDataField(QStringLiteral("code_6zem"));
        engine::Label* label = ObjectLabel(Layer, Feature);
        // An existing label is reused by switching its visibility; only a checked box with no
        // label yet creates one, at the object's centre.
        if (CheckBoxShowCode->isChecked()) {
            if (label)
                label->SetVisible(true);
            else
                Layer.LabelAtPoint(Feature.CenterX(), Feature.CenterY());
        } else if (label) {
            label->SetVisible(false);
        }
        return true;
    } catch (const std::exception& e) {
        ShowError(QStringLiteral("MapX \"Изменение подписи объекта\""), EditorErrorText(e));
        return false;
    }
}

bool TFormCadEditUgodie::FixTraversalDirection(engine::Feature& Feature, engine::Map& Map)
{
    // With the correction switched off the outline is left alone, and true lets the caller go on.
    if (!CadastreSettings.CadastreCorrectUgodieGeometry)
        return true;
    const QString id = EditParentID->text();
    const QString prefix = QStringLiteral("Направление обхода угодья не исправлено: ");
    engine::Features found;
    // An empty id, the id "0" or an unset layer skips the search, so found stays empty and these
    // cases end in the same warning as an unknown plot.
    if (!id.isEmpty() && id != QStringLiteral("0") && FDilankaLayer && FDilankaLayer->Layer) {
        try {
            TIdCondition condition;
            BuildOrCondition({id}, QStringLiteral("obj_id"), condition);
            if (!condition.IsEmpty())
                found = SearchIdCondition(*FDilankaLayer, condition);
        } catch (const std::exception&) {
            // A failed search finds no plot.
        }
    }
    if (found.Count() == 0) {
        ShowWarning(prefix + QStringLiteral("участок с кодом \"") + id + QStringLiteral("\" не найден."));
        return false;
    }
    // Only the first plot found and its first part set the direction. A part is kept when the
    // opposite of its side equals plotSide; one running the same way as the plot fails that test
    // and is reversed.
    const TTurnSide plotSide = PartOrientation(found.Item(1), 1);
    if (plotSide == tsNone) {
        ShowWarning(prefix + QStringLiteral("не определено направление обхода участка с кодом \"") + id +
                    QStringLiteral("\"."));
        return false;
    }
    // A part of undetermined direction (0) never equals the plot's and is reversed.
    return ReverseParts(Feature, Map,
                        [&](int Part) { return OppositeSide(PartOrientation(Feature, Part)) == plotSide; });
}

void TFormCadEditUgodie::BShowParentInfoClick()
{
    ShowParentInfo(EditParentID->text(), FDilankaLayer, TParentKind::Dilanka);
}

void TFormCadEditUgodie::BBrowseCodeClick()
{
    // Both code choosers read the same list file; they differ in the caption and in the box that
    // receives the choice.
    PickCode(EditCode, CodeFile, CodeCaption, false);
}

void TFormCadEditUgodie::BBrowse6zemClick()
{
    PickCode(Edit6zem, CodeFile, ZemCaption, false);
}

void TFormCadEditUgodie::BFind1051Click()
{
    const QString file = Code1051File();
    QString newCode;
    const QString code = EditCode->text();
    // An empty box ends the search without a message.
    if (code.isEmpty())
        return;
    // The form check comes before the file is read: it needs no mapping.
    if (LookupCode1051(code, {}, newCode) == TCode1051Lookup::AlreadyNew) {
        ShowBalloonHint(QStringLiteral("Предупреждение"),
                        QStringLiteral("Введенный код уже соответствует 1051."), 2, EditCode);
        return;
    }
    // A mapping that cannot be read ends the search silently.
    if (!QFileInfo(file).isFile() || !QFileInfo(file).isReadable())
        return;
    // The second lookup uses the lines of the mapping file. The box changes only on Found; other
    // results leave the typed code in place and show the hint.
    if (LookupCode1051(code, ReadCodebookLines(file), newCode) == TCode1051Lookup::Found)
        EditCode->setText(newCode);
    else
        ShowBalloonHint(QStringLiteral("Предупреждение"), QStringLiteral("Не найдено совпадения."), 2,
                        EditCode);
}

void TFormCadEditUgodie::BEdit1051Click()
{
    // This is the same file BFind1051Click looks codes up in; that method asks for its lines at
    // each search and keeps no copy in the dialog.
    OpenInTextEditor(this, Code1051File());
}
