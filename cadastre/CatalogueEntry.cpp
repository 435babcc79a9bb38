/*
 * Carries drawn polygons into the catalogue tables and gives catalogue objects their numbers and
 * attribute values through a modal editor. AddObjectToCatalogue checks the selection, copies it
 * into the chosen table and passes the copies to DefineCatalogueObject, which also runs alone on
 * selected objects whose obj_id is still 0. The steps share the window's TCatalogueParents:
 * entering a quarter, plot or land use stores its number there, and later editors are prepared
 * with it, so a quarter has to be entered or saved before its plots, and a plot before its land
 * uses and restrictions. SaveCurrentParent sets such a parent from an existing object, and
 * SelectWorkPlot finds the current plot again on the map.
 */
#include "cadastre/CatalogueEntry.h"

#include "app/commands/WindowMessages.h"
#include "app/mapwindow/MapWindowContext.h"
#include "cadastre/CadastreSettings.h"
#include "cadastre/CatalogueQueries.h"
#include "cadastre/CatalogueSchema.h"
#include "cadastre/GeometryCompare.h"
#include "cadastre/ObjectCounter.h"
#include "cadastre/TFormCadEditDilanka.h"
#include "cadastre/TFormCadEditDilankaUmovna.h"
#include "cadastre/TFormCadEditGetType.h"
#include "cadastre/TFormCadEditKvartal.h"
#include "cadastre/TFormCadEditOgranichenie.h"
#include "cadastre/TFormCadEditUgodie.h"
#include "cadastre/VertexChecks.h"
#include "core/base/Messages.h"
#include "core/base/Strings.h"
#include "core/geometry/CoordRounding.h"
#include "core/geometry/FeatureGeometry.h"
#include "core/geometry/FeatureSnapshots.h"
#include "core/geometry/MathOp.h"
#include "core/layers/LayerLookup.h"
#include "core/layers/NoLayer.h"
#include "core/settings/MapGlobal.h"
#include "engine/Dataset.h"
#include "engine/Feature.h"
#include "engine/Features.h"
#include "engine/Layer.h"
#include "engine/Map.h"
#include "engine/Parts.h"
#include "engine/Points.h"
#include "engine/Style.h"
#include "engine/condition/Variables.h"

#include <functional>
#include <memory>

namespace {

// The key column of the catalogue tables. A value read back as "0" marks an object that has no
// number yet; such objects can be defined but cannot become a parent.
const QString ObjId = QStringLiteral("obj_id");
// Shown when a plot is to be entered while the window has no current quarter. The menu command it
// names ends in SaveCurrentParent, which fills that gap.
const QString LostKvartal =
    QStringLiteral("В процессе оформления потерян код квартала.\r\rРешение: выделите его в "
                   "кадастровом каталоге и выполните меню:\rКадастр/Сохранить квартал");
const QString LostDilanka =
    QStringLiteral("В процессе оформления потерян код участка.\r\rРешение: выделите его в "
                   "кадастровом каталоге и выполните меню:\rКадастр/Сохранить участок");

// The catalogue table of each index of the kind dialog.
struct TTargetChoice {
    // The title without its suffix; AddObjectToCatalogue appends "_cdb", so "ugodie" leads to the
    // layer "ugodie_cdb".
    const char* Table;
    TCatalogueKind Kind;
};
// The position is the dialog's item index, so the order here must match the order of the dialog's
// items. Index 1 and index 4 both lead to the dilanka table and differ only in the kind, which
// later picks the editor.
const TTargetChoice TargetChoices[] = {{"kvartal", TCatalogueKind::Kvartal},
                                       {"dilanka", TCatalogueKind::Dilanka},
                                       {"ugodie", TCatalogueKind::Ugodie},
                                       {"ogranichenie", TCatalogueKind::Ogranichenie},
                                       {"dilanka", TCatalogueKind::DilankaUmovna}};

QString LayerNotLoadedText(const QString& Name)
{
    return QStringLiteral("Слой \"") + Name + QStringLiteral("\" не загружен.");
}
QString LayerReadOnlyText(const QString& Name)
{
    return QStringLiteral("Слой \"") + Name + QStringLiteral("\" открыт для чтения.");
}

// The result may be null, and a record that is found may still have a null Layer, so callers that
// touch the table test both.
TMapXLayer* Record(MapWindowContext& Window, const QString& Name)
{
    return FindLayerByName(Window.LayerRecords(), Name);
}

// False when no single usable layer name stands behind the selection; every action that starts
// from the selection asks this before looking up a record.
bool IsSelectionLayer(const QString& Name)
{
    return !IsNoLayer(Name);
}

// The objects in a plain list (the editors write through non-const objects).
QList<engine::Feature> FeatureList(const engine::Features& Features)
{
    QList<engine::Feature> list;
    for (const engine::Feature& f : Features)
        list << f;
    return list;
}

// Deletes copies just made (errors ignored: what stays is still unnumbered and can be deleted by
// hand), with the layer's selection cleared first.
void UndoCopiedObjects(MapWindowContext& Window, TMapXLayer& Layer, const QList<engine::Feature>& Objects)
{
    // The deletions run as one bracketed layer update. Exceptions are swallowed inside the
    // bracket, so Finish is reached whatever fails.
    TLayersUpdateGuard bracket(Window);
    try {
        Layer.Layer->Selection().ClearSelection();
    } catch (const std::exception&) {
    }
    for (const engine::Feature& f : Objects) {
        // Each deletion has its own try, so one object that cannot be deleted does not keep the
        // rest in the table.
        try {
            Layer.Layer->DeleteFeature(f);
        } catch (const std::exception&) {
        }
    }
    bracket.Finish();
}

// The same-object check: Abort ends the action (false); Ignore ends the check.
bool PassesSameObjectCheck(TMapXLayer& Target, const QList<engine::Feature>& Objects)
{
    // At most one question is asked for the whole list. If the second of three objects matches and
    // the user ignores it, the third is not compared at all.
    for (const engine::Feature& object : Objects) {
        try {
            engine::Variables variables;
            variables.Add(QStringLiteral("objRegion"), object);
            // The search only narrows the candidates to objects that touch the polygon, as
            // neighbours do; CompareRegionGeometry then decides whether one is the same object.
            // The polygon is bound as the variable objRegion.
            const engine::Features found =
                Target.Layer->Search(QStringLiteral("obj Intersects objRegion"), variables);
            for (const engine::Feature& existing : found) {
                QString message;
                // The text that the comparison returns in message is not shown; only the yes or no
                // counts here.
                if (!CompareRegionGeometry(&object, &existing, message))
                    continue;
                return AskConfirmation(QStringLiteral("Объект уже существуют в базе кадастра."),
                                       mbAbort | mbIgnore) != mrAbort;
            }
        } catch (const std::exception&) {
            // An object the engine cannot search for is not compared.
        }
    }
    return true;
}

// The question is asked when some object fails Suspect; Abort ends the action (false), Ignore ends
// the check.
bool PassesVertexCheck(const QList<engine::Feature>& Objects, const QString& Question,
                       const std::function<bool(const engine::Feature&)>& Suspect)
{
    // The first suspect object settles the answer for the whole list, so several bad objects still
    // give one question.
    for (const engine::Feature& object : Objects)
        if (Suspect(object))
            return AskConfirmation(Question, mbAbort | mbIgnore) != mrAbort;
    return true;
}

bool PassesDuplicateCheck(MapWindowContext& Window, const QList<engine::Feature>& Objects)
{
    // With the setting off the check counts as passed and no geometry is examined.
    if (!CadastreSettings.CadastreFindDublicates)
        return true;
    // The lambda holds the map by reference; that is sound because PassesVertexCheck calls it only
    // before returning.
    engine::Map& map = Window.Map();
    return PassesVertexCheck(Objects, QStringLiteral("Один из объектов содержит дубликаты точек."),
                             [&map](const engine::Feature& Object) {
                                 return HasCloseVertices(Object, map,
                                                         CadastreSettings.CadastreFindDublicatesRadius);
                             });
}

bool PassesRoundingCheck(const QList<engine::Feature>& Objects)
{
    // As with the duplicate check, a disabled setting means passed.
    if (!CadastreSettings.CadastreWarnOnNoRoundPts)
        return true;
    return PassesVertexCheck(
        Objects, QStringLiteral("Участок имеет неокругленные точки."),
        [](const engine::Feature& Object) { return HasUnroundedVertices(Object, CoordPrecision); });
}

bool ConfirmQuarterArea(MapWindowContext& Window, const engine::Feature& First)
{
    // The same area is shown twice: with up to 15 significant digits and through a mask of four
    // decimals, so the user can see what rounding does to it.
    const double area = FeatureArea(First, Window.Map(), 29);
    const QString text = QStringLiteral("Занести участок в базу площадью:\rОригинальной  ") +
                         QString::number(area, 'g', 15) + QStringLiteral(" га\rРасчетной  ") +
                         FormatFloatMask(QStringLiteral("0.0000"), area) + QStringLiteral(" га\r?");
    return AskConfirmation(text, mbOK | mbCancel) != mrCancel;
}

// The styles of fresh copies: a solid black outline; no fill but for land uses; restrictions
// outlined in pattern 4.
void StyleCopies(QList<engine::Feature>& Copies, TCatalogueKind Kind)
{
    // Styling is cosmetic, so a failure only warns and the entry goes on. The try surrounds the
    // whole loop: if the second of three copies fails, the first keeps its new style and the third
    // is not styled.
    try {
        for (engine::Feature& copy : Copies) {
            engine::Style style = copy.Style();
            style.SetRegionBorderStyle(1);
            style.SetRegionBorderColor(0);
            if (Kind != TCatalogueKind::Ugodie)
                style.SetRegionPattern(0);
            // Must follow the general border setting above, because it replaces border style 1
            // with 4 for restrictions.
            if (Kind == TCatalogueKind::Ogranichenie)
                style.SetRegionBorderStyle(4);
            copy.SetStyle(style);
            copy.Update();
        }
    } catch (const std::exception& e) {
        ShowWarning(QStringLiteral("Не удалось обновить заливки кадастровых объектов\r") +
                    EditorErrorText(e));
    }
}

// One editor of DefineCatalogueObject: the dialog prepared for new objects and what follows the
// write of each object (false stops the run).
struct TEntryEditor {
    // Owns the dialog. AfterWrite keeps a raw pointer to the same dialog, so the function must not
    // be called once Dialog is reset or destroyed.
    std::unique_ptr<TFormCadEditBase> Dialog;
    // Called after WriteFeature has succeeded for the object, with the number just issued to it.
    std::function<bool(engine::Feature&, int Number)> AfterWrite;
};

// The table's name picks the editor; Kind matters only for dilanka_cdb, where it separates
// conditional plots from ordinary ones. For any other table Dialog stays null and the caller must
// test it. The result points to Window and Layer, so both must outlive it.
TEntryEditor MakeEntryEditor(MapWindowContext& Window, TMapXLayer& Layer, int Kind)
{
    TEntryEditor entry;
    const QString name = Layer.GetLowerName();
    // The AfterWrite functions run after this one has returned, so they capture these pointers by
    // value; capturing local variables by reference would leave them dangling.
    MapWindowContext* window = &Window;
    TCatalogueParents* parents = &CatalogueParents(Window);
    if (name == QStringLiteral("kvartal_cdb")) {
        auto* dialog = new TFormCadEditKvartal(Window.DialogParent());
        entry.Dialog.reset(dialog);
        dialog->PrepareNew();
        entry.AfterWrite = [window, parents, dialog](engine::Feature& Object, int Number) {
            // The new quarter becomes the parent of the plots entered next. With several objects
            // in one run the last one wins: numbers 41 and 42 leave "42".
            parents->FParentKvartalId = QString::number(Number);
            return dialog->FixTraversalDirection(Object, window->Map());
        };
    } else if (name == QStringLiteral("dilanka_cdb") && Kind != int(TCatalogueKind::DilankaUmovna)) {
        auto* dialog = new TFormCadEditDilanka(Window.DialogParent());
        entry.Dialog.reset(dialog);
        // The parent is read now, when the dialog is prepared, so every object of the run gets the
        // same quarter.
        dialog->PrepareNew(parents->FParentKvartalId);
        dialog->FKvartalLayer = Record(Window, QStringLiteral("kvartal_cdb"));
        entry.AfterWrite = [window, parents, dialog](engine::Feature& Object, int Number) {
            parents->FParentDilankaId = QString::number(Number);
            // An ordinary plot is recorded twice: as the current plot and as the owner of later
            // conditional plots. Without this second copy the owner would be lost as soon as a
            // conditional plot became the current one.
            parents->FParentEraseId = QString::number(Number);
            return dialog->FixTraversalDirection(Object, window->Map());
        };
    } else if (name == QStringLiteral("dilanka_cdb")) {
        auto* dialog = new TFormCadEditDilankaUmovna(Window.DialogParent());
        entry.Dialog.reset(dialog);
        dialog->PrepareNew(parents->FParentKvartalId, parents->FParentEraseId);
        dialog->FKvartalLayer = Record(Window, QStringLiteral("kvartal_cdb"));
        dialog->FDilankaLayer = Record(Window, QStringLiteral("dilanka_cdb"));
        entry.AfterWrite = [window, parents, dialog](engine::Feature& Object, int Number) {
            // FParentEraseId is left alone here. After ordinary plot 57 and conditional plot 58
            // the current plot is 58 but the owner is still 57, so the next conditional plot is
            // again prepared with 57.
            parents->FParentDilankaId = QString::number(Number);
            return dialog->FixTraversalDirection(Object, window->Map());
        };
    } else if (name == QStringLiteral("ugodie_cdb")) {
        auto* dialog = new TFormCadEditUgodie(Window.DialogParent());
        entry.Dialog.reset(dialog);
        dialog->PrepareNew(parents->FParentDilankaId);
        dialog->FDilankaLayer = Record(Window, QStringLiteral("dilanka_cdb"));
        TMapXLayer* record = &Layer;
        entry.AfterWrite = [window, parents, dialog, record](engine::Feature& Object, int Number) {
            parents->FParentUgodieId = QString::number(Number);
            // The label is written first; if that fails, the direction fix is skipped and the run
            // stops.
            return dialog->WriteCodeLabel(Object, *record->Layer) &&
                   dialog->FixTraversalDirection(Object, window->Map());
        };
    } else if (name == QStringLiteral("ogranichenie_cdb")) {
        auto* dialog = new TFormCadEditOgranichenie(Window.DialogParent());
        entry.Dialog.reset(dialog);
        dialog->PrepareNew(parents->FParentDilankaId);
        dialog->FDilankaLayer = Record(Window, QStringLiteral("dilanka_cdb"));
        dialog->FOwnLayer = &Layer;
        // A restriction is never a parent of other objects, so no number is remembered and the run
        // goes on.
        entry.AfterWrite = [](engine::Feature&, int) { return true; };
    }
    return entry;
}

// The objects of the "Определить ..." actions; false after the warning.
bool SelectedUndefinedObjects(MapWindowContext& Window, int Kind, TMapXLayer*& Layer,
                              QList<engine::Feature>& Objects)
{
    const QString selection = Window.SelectionLayerName();
    if (!IsSelectionLayer(selection)) {
        ShowWarning(QStringLiteral("Выделите объект из кадастрового каталога."));
        return false;
    }
    // Layer is an output that the caller uses after success. It may already be set when a later
    // test fails, so it means nothing when the result is false.
    Layer = Record(Window, selection);
    if (!Layer || !Layer->Layer)
        return false;
    QString required;
    switch (TCatalogueKind(Kind)) {
    case TCatalogueKind::Kvartal:
        required = QStringLiteral("kvartal_cdb");
        break;
    case TCatalogueKind::Dilanka:
    case TCatalogueKind::DilankaUmovna:
        required = QStringLiteral("dilanka_cdb");
        break;
    case TCatalogueKind::Ugodie:
        required = QStringLiteral("ugodie_cdb");
        break;
    case TCatalogueKind::Ogranichenie:
        required = QStringLiteral("ogranichenie_cdb");
        break;
    // A kind without a table of its own, such as Other, leaves required empty, and the name test
    // below is then skipped.
    default:
        break;
    }
    if (!required.isEmpty() && Layer->GetLowerName() != required) {
        ShowWarning(QStringLiteral("Выделите объект(ы) на слое \"") + required + QStringLiteral("\"."));
        return false;
    }
    if (Layer->ReadOnly) {
        ShowWarning(LayerReadOnlyText(Layer->Name));
        return false;
    }
    // Works on a clone of the selection. Objects that are not polygons are passed over here,
    // whereas AddObjectToCatalogue refuses the whole selection because of one.
    for (const engine::Feature& f : Layer->Layer->Selection().Clone()) {
        if (f.Type() != engine::FeatureType::Region)
            continue;
        QString id;
        ReadFeatureIdField(*Layer, f, id, ObjId);
        // Objects that already have a number are left out, so defining never renumbers them: a
        // selection with ids 0, 17 and 0 yields two objects.
        if (id == QStringLiteral("0"))
            Objects << f;
    }
    if (Objects.isEmpty()) {
        ShowWarning(
            QStringLiteral("Среди выделенных нет многоугольников или неопределенных кадастровых объектов."));
        return false;
    }
    return true;
}

} // namespace

// Every test and question comes before the first write to the target, so a return up to that point
// leaves the table as it was. After the copying there are two ways back: a failed copy is undone
// here, a cancelled editor in DefineCatalogueObject.
void AddObjectToCatalogue(MapWindowContext& Window)
{
    // 1. The source.
    const QString selection = Window.SelectionLayerName();
    if (!IsSelectionLayer(selection)) {
        ShowWarning(QStringLiteral("Выделите многоугольник."));
        return;
    }
    CatalogueSuffix = QStringLiteral("_cdb");
    TMapXLayer* source = Record(Window, selection);
    if (!source || !source->Layer)
        return;
    // 2. Polygons only.
    QList<engine::Feature> objects;
    // The same objects are gathered twice: the list serves the checks, the engine collection is
    // what the snapshots are read from.
    engine::Features collection;
    for (const engine::Feature& f : source->Layer->Selection().Clone()) {
        if (f.Type() != engine::FeatureType::Region) {
            ShowWarning(QStringLiteral("Добавлять можно только многоугольники."));
            return;
        }
        objects << f;
        collection.Add(f);
    }
    if (objects.isEmpty())
        return;
    // 3. The kind.
    int index = -1;
    {
        TFormCadEditGetType dialog(Window.DialogParent());
        if (dialog.ShowModal() == mrCancel)
            return;
        // Only the index leaves this block; the dialog is destroyed before the warnings and
        // questions that follow.
        index = dialog.ItemIndex();
    }
    // Guards the array access below; a dialog closed without a choice in range ends the action
    // silently.
    if (index < 0 || index >= int(std::size(TargetChoices)))
        return;
    const TTargetChoice& choice = TargetChoices[index];
    // 4. The target.
    const QString targetName = QString::fromLatin1(choice.Table) + QStringLiteral("_cdb");
    TMapXLayer* target = Record(Window, targetName);
    if (!target || !target->Layer) {
        ShowWarning(LayerNotLoadedText(targetName));
        return;
    }
    if (target->ReadOnly) {
        ShowWarning(LayerReadOnlyText(target->Name));
        return;
    }
    // 5. The current parents.
    const TCatalogueKind kind = choice.Kind;
    // Parents needed by kind: none for a quarter, a quarter for an ordinary plot, a quarter and a
    // plot for a conditional one, and a plot for a land use or restriction.
    if ((kind == TCatalogueKind::Dilanka || kind == TCatalogueKind::DilankaUmovna) &&
        CatalogueParents(Window).FParentKvartalId.isEmpty()) {
        ShowWarning(LostKvartal);
        return;
    }
    if ((kind == TCatalogueKind::DilankaUmovna || kind == TCatalogueKind::Ugodie ||
         kind == TCatalogueKind::Ogranichenie) &&
        CatalogueParents(Window).FParentDilankaId.isEmpty()) {
        ShowWarning(LostDilanka);
        return;
    }
    // 6. Notes; the action goes on.
    if (objects.size() > 1 && kind == TCatalogueKind::Kvartal)
        ShowWarning(QStringLiteral("Кварталы заносятся по одному."));
    if (objects.size() > 1 && kind == TCatalogueKind::Dilanka)
        ShowWarning(QStringLiteral("Участки заносятся по одному."));
    // 7.-10. The checks.
    if (!PassesSameObjectCheck(*target, objects) || !PassesDuplicateCheck(Window, objects) ||
        !PassesRoundingCheck(objects))
        return;
    // Asked only for the quarter table, and only about the first object, even when several are
    // selected. The list is known not to be empty here.
    if (target->GetLowerName() == QStringLiteral("kvartal_cdb") &&
        !ConfirmQuarterArea(Window, objects.first()))
        return;
    // 11.-13. The copies, without attribute values.
    engine::Features copies = target->Layer->NoFeatures();
    bool madeVisible = false;
    QString copyError;
    bool copyFailed = false;
    {
        TLayersUpdateGuard bracket(Window);
        // The exception is held as a flag and a text, so that the bracket is finished before the
        // copies are undone and the error box opens.
        try {
            TMapXFeatures snapshots;
            snapshots.ReadFeatures(collection, nullptr);
            snapshots.AddToLayer(*target, Window.Map(), copies);
        } catch (const std::exception& e) {
            copyFailed = true;
            copyError = EditorErrorText(e);
        }
        if (!copyFailed && copies.Count() > 0) {
            QList<engine::Feature> styled = FeatureList(copies);
            StyleCopies(styled, kind);
            // The collection is rebuilt from the restyled objects, so the editor later works on
            // those and not on the objects as they were first copied.
            copies = target->Layer->NoFeatures();
            for (const engine::Feature& f : styled)
                copies.Add(f);
            // A hidden target is switched on so the user can see the new copies; the layer tree is
            // told only after the bracket is finished.
            if (!target->Layer->Visible()) {
                target->Layer->SetVisible(true);
                madeVisible = true;
            }
        }
        bracket.Finish();
    }
    // Runs outside the block above because UndoCopiedObjects opens an update bracket of its own.
    if (copyFailed) {
        // Nothing half-copied stays behind.
        UndoCopiedObjects(Window, *target, FeatureList(copies));
        ShowError(QStringLiteral("Ошибка"), QStringLiteral("Операция: Копирование объектов в слой: \"") +
                                                target->Name + QStringLiteral("\"\r") + copyError);
        return;
    }
    if (copies.Count() == 0) {
        ShowWarning(QStringLiteral("Объекты не скопированны."));
        return;
    }
    if (madeVisible)
        Window.SendToMain(WM_LAYER_TREE_REPAINT, 0);
    // 14.
    const int defineKind =
        kind == TCatalogueKind::DilankaUmovna ? int(TCatalogueKind::DilankaUmovna) : int(choice.Kind);
    // Passing the target layer is what marks the objects as fresh copies, which
    // DefineCatalogueObject may delete if the user cancels.
    DefineCatalogueObject(Window, defineKind, target, &copies);
}

void DefineCatalogueObject(MapWindowContext& Window, int Kind, TMapXLayer* Layer,
                           const engine::Features* Objects)
{
    // Must be taken before SelectedUndefinedObjects, which fills Layer through a reference;
    // afterwards the two cases could no longer be told apart.
    const bool copied = Layer != nullptr;
    QList<engine::Feature> objects;
    if (copied) {
        if (Objects)
            objects = FeatureList(*Objects);
    } else if (!SelectedUndefinedObjects(Window, Kind, Layer, objects)) {
        return;
    }
    if (!Layer->Layer)
        return;
    engine::Dataset* dataset = Layer->GetDataset();
    TEntryEditor editor = MakeEntryEditor(Window, *Layer, Kind);
    if (!editor.Dialog || !dataset) {
        ShowWarning(QStringLiteral("Объект не имеет диалоговых свойств."));
        return;
    }
    // The dialog is shown once and its values serve all the objects. On cancel only fresh copies
    // are deleted; objects that were already in the catalogue stay untouched.
    if (editor.Dialog->ShowModal() == mrCancel) {
        if (copied)
            UndoCopiedObjects(Window, *Layer, objects);
        return;
    }
    TLayersUpdateGuard bracket(Window);
    // The first failing step ends the run and earlier objects keep what was written. With three
    // objects and numbers 10 and 11 issued, a failure in writing the second leaves the first as
    // 10, uses up 11 and never reaches the third.
    for (engine::Feature& object : objects) {
        int number = 0;
        if (!IssueObjectNumber(Window, number))
            break;
        if (!editor.Dialog->WriteFeature(object, *dataset, Window.Map(), number))
            break;
        // By now the row has been written with its number, so a failure here stops the later
        // objects but does not take this one back.
        if (!editor.AfterWrite(object, number))
            break;
    }
    bracket.Finish();
}

void SaveCurrentParent(MapWindowContext& Window, int Kind)
{
    const QString selection = Window.SelectionLayerName();
    if (!IsSelectionLayer(selection)) {
        ShowWarning(QStringLiteral("Выделите объект из кадастрового каталога."));
        return;
    }
    struct TSave {
        TCatalogueKind Kind;
        const char* Table;
        const char* Warning;
        // A pointer to member, so one table row names the field to fill and a single assignment at
        // the end serves all three kinds.
        QString TCatalogueParents::*Parent;
    };
    static const TSave Saves[] = {
        {TCatalogueKind::SaveKvartal, "kvartal_cdb", "Выделите квартал на слое \"kvartal_cdb\".",
         &TCatalogueParents::FParentKvartalId},
        {TCatalogueKind::SaveDilanka, "dilanka_cdb", "Выделите участок на слое \"dilanka_cdb\".",
         &TCatalogueParents::FParentDilankaId},
        {TCatalogueKind::SaveUgodie, "ugodie_cdb", "Выделите участок на слое \"ugodie_cdb\".",
         &TCatalogueParents::FParentUgodieId},
    };
    const TSave* save = nullptr;
    for (const TSave& s : Saves)
        if (int(s.Kind) == Kind)
            save = &s;
    // Any kind other than the three save kinds does nothing and shows no message.
    if (!save)
        return;
    TMapXLayer* layer = Record(Window, selection);
    // The layer must match the kind; otherwise the id of, say, a plot could be stored as the
    // current quarter.
    if (!layer || layer->GetLowerName() != QLatin1String(save->Table)) {
        // The warnings are Cyrillic text in plain char literals and need UTF-8 decoding, while the
        // table names are pure ASCII and can be compared as Latin-1.
        ShowWarning(QString::fromUtf8(save->Warning));
        return;
    }
    QString id;
    ReadFeatureIdField(*layer, Window.SelectedFeature(), id, ObjId);
    // An unnumbered object cannot be linked to, so the previous parent stays in force.
    if (id == QStringLiteral("0")) {
        ShowWarning(QStringLiteral("Выделенный объект не содержит кадастровой информации."));
        return;
    }
    // Only the chosen field changes; saving a plot leaves FParentEraseId as it was.
    CatalogueParents(Window).*(save->Parent) = id;
}

TCatalogueParents& CatalogueParents(MapWindowContext& Window)
{
    // The state belongs to the window, so two map windows keep separate parents. The result is a
    // reference, and assignments through it are what later entries read.
    return Window.State<TCatalogueParents>();
}

void SelectWorkPlot(MapWindowContext& Window)
{
    const QString id = CatalogueParents(Window).FParentDilankaId;
    if (id.isEmpty()) {
        ShowWarning(QStringLiteral("Рабочий участок не указан."));
        return;
    }
    const QString table = QStringLiteral("dilanka_cdb");
    TMapXLayer* layer = Record(Window, table);
    if (!layer || !layer->Layer) {
        ShowWarning(LayerNotLoadedText(table));
        return;
    }
    // Starts as an empty collection of this layer, so an empty condition ends in the "not found"
    // warning.
    engine::Features found = layer->Layer->NoFeatures();
    try {
        TIdCondition condition;
        BuildOrCondition({id}, ObjId, condition);
        if (!condition.IsEmpty())
            found = SearchIdCondition(*layer, condition);
    } catch (const std::exception& e) {
        ShowError(QStringLiteral("Ошибка"), QStringLiteral("Операция: Запрос рабочего участка c ID: ") + id +
                                                QStringLiteral(" из кадастровой базы, слой: \"") + table +
                                                QStringLiteral("\".\r") + EditorErrorText(e));
        return;
    }
    // There is no return after this warning: the empty result is still applied below, so a missing
    // plot leaves the map with nothing selected.
    if (found.Count() == 0)
        ShowWarning(QStringLiteral("Рабочий участок с ID ") + id + QStringLiteral(" на слое не найден."));
    {
        TLayersUpdateGuard bracket(Window);
        try {
            // Clears the selection on all layers first; otherwise objects selected elsewhere would
            // remain selected beside the plot.
            Window.Map().Layers().ClearSelection();
            layer->Layer->Selection().Replace(found);
        } catch (const std::exception& e) {
            ShowError(QStringLiteral("Ошибка"),
                      QStringLiteral("Операция: Выделение рабочего участка.\r") + EditorErrorText(e));
        }
        bracket.Finish();
    }
    // Runs after the bracket is finished, also when selecting failed, since the old selection may
    // already be gone by then.
    Window.UpdateSelectionInfo(false);
}
