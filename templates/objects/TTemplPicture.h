// The picture object of a template page: a raster or vector picture file shown in the object's
// rectangle, stretched or with its proportions kept. The object works on a private copy of the file in
// the Objs folder under a random name (objects/ObjectFiles.h); the template names the stored copy and
// saving copies the working file there (or to a backup name for the editor's snapshots). Class key
// "TPicture", caption "Картинка".
//
// Decisions:
// - Pictures are decoded by Qt's image readers (BMP, JPEG, PNG, GIF, SVG, TIFF, ...); a Windows
//   metafile (WMF, EMF) is turned once into a PNG file beside the working copy by the office's graphic
//   filter (platform/office/OfficeRendering.h) and drawn from that.
// - The screen pass writes the picture as drawn into the cache file "_" + the working name with ".svg"
//   in place of its extension; print and bitmap passes draw the cache file, and build it again from
//   the working copy when it is missing (deleted by "Удалить временные файлы", for one).
// - "File" and "FileBackup" values that leave the Objs folder count as no file: nothing is read from
//   or written to them.
#pragma once

#include "templates/objects/TTemplCustomObject.h"

#include <QString>

class TTemplPicture : public TTemplCustomObject {
public:
    explicit TTemplPicture(TTemplateSheet* Template);
    ~TTemplPicture() override;

    void ReadProperties(TTemplLineReader& F) override;
    bool EditProperties() override;
    bool WriteProperties(TTemplLineWriter& F, bool Backup) override;
    TTemplObjectPtr Clone() const override;
    void Render(QPainter& Canvas) override;

    // Takes the picture FileName (asked for with a file dialog when empty): decodes it, sizes the
    // object to it and copies it to the working name. False with LastMessage when cancelled, when
    // the file cannot be decoded or when it cannot be copied.
    bool LoadPicture(const QString& FileName);

    // The picture of a file as Qt decodes it (a metafile through the office); null with the reason in
    // Error. Converted is where a metafile's picture is kept (empty: a file of the Temp folder that
    // goes afterwards).
    static QImage DecodePicture(const QString& Path, const QString& Converted, QString& Error);
    // The name of the cache file of a working name.
    static QString CacheNameOf(const QString& WorkingName);

    QString FWorkFile;
    QString FFileName;
    QString FBackupFile;
    QString FCacheFile;
    bool FProportion = true;
    int FOriginalWidth = 0, FOriginalHeight = 0; // mm

private:
    // The working copy decoded; null when it is missing or cannot be decoded.
    QImage decodeWorkFile();
    // Draws Image into the pixel rectangle (Left, Top, FPxWidth, FPxHeight) of Canvas, fitted when
    // FProportion.
    void drawFitted(QPainter& Canvas, const QImage& Image, int Left, int Top) const;
    // Writes the cache file from Image at the pixel size; false when it could not be written.
    bool writeCache(const QImage& Image);
    // The metafile conversion of the working copy.
    QString convertedName() const;
};
