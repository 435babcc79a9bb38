/*
 * Runs one import on a temporary OldImportRun and proposes table aliases by their prefix.
 */
#include "exchange/oldproject/OldProjectImport.h"

#include "exchange/oldproject/OldImportRun.h"

QString ImportOldProject(MapLayersHost& Layers, const QString& WorkspaceFile,
                         const TOldImportQuestions& Questions, MapViewControl* View)
{
    return oldproject::OldImportRun(Layers, Questions, View).Run(WorkspaceFile);
}

QString ProposedOldTable(const QStringList& Aliases, const QString& Prefix)
{
    // List order decides between several matches; the alias is returned in its own case.
    for (const QString& a : Aliases)
        if (a.toLower().startsWith(Prefix.toLower()))
            return a;
    return QString();
}
