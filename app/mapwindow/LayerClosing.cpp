#include "app/mapwindow/LayerClosing.h"

#include "app/mapwindow/TFormMainMap.h"
#include "core/base/Messages.h"

#include <QSet>

bool HasUnsavedChanges(const TMapXLayer* Layer)
{
    return Layer && !Layer->WorkFile.isEmpty() && Layer->Modified;
}

int AskToSaveTable(const TMapXLayer* Layer, bool Simple)
{
    const TMsgDlgButtons buttons = Simple ? mbYesNoCancel : (mbYesNoCancel | mbNoToAll | mbYesToAll);
    return AskConfirmation(QStringLiteral("Таблица \"") + Layer->Name +
                               QStringLiteral("\" была изменена. Сохранить ее?"),
                           buttons);
}

TSaveDecision DecideSave(const TMapXLayer* Layer, bool Simple, bool& NoToAll, bool& YesToAll)
{
    if (NoToAll)
        return TSaveDecision::Keep;
    if (YesToAll)
        return TSaveDecision::Save;
    switch (AskToSaveTable(Layer, Simple)) {
    case mrYes:
        return TSaveDecision::Save;
    case mrNo:
        return TSaveDecision::Keep;
    case mrNoToAll:
        NoToAll = true;
        return TSaveDecision::Keep;
    case mrYesToAll:
        YesToAll = true;
        return TSaveDecision::Save;
    default: // Cancel, or the box closed
        return TSaveDecision::Cancel;
    }
}

bool CloseLayerList(TFormMainMap& Window, const QList<TMapXLayer*>& Layers, bool& NoToAll, bool& YesToAll)
{
    // Every question comes first: a Cancel to any of them leaves every layer of the list open.
    QList<TMapXLayer*> list;
    for (TMapXLayer* rec : Layers)
        if (rec && !list.contains(rec))
            list << rec;
    QSet<const TMapXLayer*> toSave;
    for (TMapXLayer* rec : std::as_const(list)) {
        // A question's own event loop may have let something else close a layer of the list.
        if (!Window.FLayers.contains(rec) || !HasUnsavedChanges(rec))
            continue;
        const TSaveDecision decision = DecideSave(rec, false, NoToAll, YesToAll);
        if (decision == TSaveDecision::Cancel)
            return false;
        if (decision == TSaveDecision::Save)
            toSave.insert(rec);
    }
    // Then the closing, with the answers given: a failed save keeps its layer and the ones after it.
    for (TMapXLayer* rec : std::as_const(list)) {
        if (!Window.FLayers.contains(rec))
            continue;
        bool save = toSave.contains(rec);
        bool discard = !save;
        if (!Window.CloseLayer(rec, discard, save, false))
            return false;
    }
    return true;
}
