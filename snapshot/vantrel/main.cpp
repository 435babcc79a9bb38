// Vantrel: the public cadastral map's snapshot loader.
#include "snapshot/LoaderProgram.h"
#include "snapshot/TFormPublicSearchMap.h"

int main(int argc, char** argv)
{
    return RunLoaderProgram(argc, argv, TFormPublicSearchMap::Title, [](const QStringList& Arguments) {
        return std::unique_ptr<TFormSnapshotLoader>(std::make_unique<TFormPublicSearchMap>(Arguments));
    });
}
