// Ostrawn: the Google Maps snapshot loader.
#include "snapshot/LoaderProgram.h"
#include "snapshot/TFormGoogleSearchMap.h"

int main(int argc, char** argv)
{
    // The lambda names the base pointer outright, which makes that its return type instead of the
    // derived one.
    return RunLoaderProgram(argc, argv, TFormGoogleSearchMap::Title, [](const QStringList& Arguments) {
        return std::unique_ptr<TFormSnapshotLoader>(std::make_unique<TFormGoogleSearchMap>(Arguments));
    });
}
