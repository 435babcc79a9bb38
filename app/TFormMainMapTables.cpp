// Table layers of a map window: opening a table through a private working copy in the run's
// cache folder (or in place), closing with the save question, saving the copy over the shared
// table, saving as an archive and reverting.
#include "app/TFormMainMap.h"
#include "core/Files.h"
#include "core/LayerLookup.h"
#include "core/Messages.h"
#include "core/TableFiles.h"
#include "core/WorkLayers.h"
#include "engine/Map.h"

bool TFormMainMap::CloseLayer(TMapXLayer* Layer, bool& NoToAll, bool& YesToAll, bool Simple)
{
    if (!Layer)
        return true;
    if (Layer->Modified && !Layer->WorkFile.isEmpty() && !Layer->IsReadOnly()) {
        bool save = YesToAll;
        if (!YesToAll && !NoToAll) {
            const int answer =
                AskConfirmation(QStringLiteral("Таблица \"") + Layer->Name +
                                    QStringLiteral("\" изменена. Сохранить изменения?"),
                                Simple ? mbYesNoCancel : (mbYesNoCancel | mbYesToAll | mbNoToAll));
            if (answer == mrCancel || answer == mrNone)
                return false;
            YesToAll = answer == mrYesToAll;
            NoToAll = answer == mrNoToAll;
            save = answer == mrYes || answer == mrYesToAll;
        }
        if (save && !CopyTableFiles(Layer->WorkFile, DecodeFileName(Layer->FileName), false, false, true))
            return false;
    }
    MapRemoveLayer(Map(), Layer->Name);
    FLayers.removeOne(Layer);
    if (FInfoLayer == Layer)
        FInfoLayer = nullptr;
    delete Layer;
    return true;
}
