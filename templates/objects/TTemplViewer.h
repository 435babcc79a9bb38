// The document object of a template page: an embedded RTF document shown in the object's rectangle.
// It keeps the same file scheme as the picture object (a private working copy in the Objs folder,
// the stored copy the template names, a backup copy per editor snapshot) and is edited as a document
// job of the office through the parameter dialog's document field ("_tmp.rtf"). Class key "TViewer",
// caption "Файл".
//
// Decisions:
// - Without OLE the document is drawn by the office: it lays the working copy out and stores it as
//   PDF, whose first page becomes a picture (GDAL's PDF driver) stretched into the object. The picture
//   is kept until the working copy changes. A failure shows "Загрузка OLE объекта" with the reason and
//   draws nothing.
// - Each editor snapshot writes its backup under a new "Temp/" name, so that undo restores the
//   document of that moment.
#pragma once

#include "templates/objects/TTemplCustomObject.h"

#include <QDateTime>
#include <QImage>
#include <QString>

class TTemplViewer : public TTemplCustomObject {
public:
    explicit TTemplViewer(TTemplateSheet* Template);
    ~TTemplViewer() override;

    void ReadProperties(TTemplLineReader& F) override;
    bool EditProperties() override;
    bool WriteProperties(TTemplLineWriter& F, bool Backup) override;
    TTemplObjectPtr Clone() const override;
    void Render(QPainter& Canvas) override;

    // The first page of the working copy as a picture (made by the office on first use and when the
    // copy changed); null with the reason in Error.
    QImage PageImage(QString& Error);

    QString FWorkFile;
    QString FFileName;
    QString FBackupFile;

private:
    QImage FPage;
    QDateTime FPageStamp;
    qint64 FPageSize = -1;
};
