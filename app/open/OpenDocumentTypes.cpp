/*
 * Holds the table of document types behind the open dialog and answers two questions about it. An
 * item's text is matched against the key masks to find the blocks to list, and a block with a file
 * name gives the text of the type column. The table is the only data here; its indexes are the
 * block numbers that both lookups work with.
 */
#include "app/open/OpenDocumentTypes.h"

const QList<TOpenDocumentType>& OpenDocumentTypes()
{
    // An entry's position is its block number and also its row in the dialog's type box, which is
    // filled in this order. OpenDocumentTypeText gives block 0 its own rule and the dialog tests
    // for items 0 and 3, so inserting or moving entries means changing those numbers too.
    static const QList<TOpenDocumentType> types = {
        {QStringLiteral("Таблицы Mapinfo (*.tab)"), QStringLiteral("*.tab"), QStringLiteral("*.tab"),
         QString()},
        {QStringLiteral("Рабочий набор Veldmark (*.gwp)"), QStringLiteral("*.gwp"), QStringLiteral("*.gwp"),
         QStringLiteral("Рабочий набор")},
        {QStringLiteral("Кадастровый каталог Veldmark (cadastre.tab)"), QStringLiteral("cadastre.tab"),
         QStringLiteral("cadastre.tab"), QStringLiteral("Кадастровый каталог")},
        {QStringLiteral("Рабочий набор MapInfo (*.wor)"), QStringLiteral("*.wor"), QStringLiteral("*.wor"),
         QStringLiteral("Набор Mapinfo")},
        {QStringLiteral("3D поверхности (*.mig)"), QStringLiteral("*.mig"), QStringLiteral("*.mig"),
         QStringLiteral("3D поверхности")},
        {QStringLiteral("Пикеты (*.csv)"), QStringLiteral("*.csv"), QStringLiteral("*.csv"),
         QStringLiteral("Пикеты (N,x,y,z)")},
        {QStringLiteral("Пикеты (*.txt)"), QStringLiteral("*.txt"), QStringLiteral("*.txt"),
         QStringLiteral("Пикеты (N y x z)")},
        {QStringLiteral("ESRI Shape (*.shp)"), QStringLiteral("*.shp"), QStringLiteral("*.shp"),
         QStringLiteral("ESRI Shape")},
        {QStringLiteral("GEO Tiff (*.tif,*.tiff)"), QStringLiteral("*.tif;*.tiff"), QStringLiteral("*.tif"),
         QStringLiteral("Растр TIF")},
        {QStringLiteral("ArcGis привязки (*.tfw,*.tifw,*.tfwx,*.sdw)"),
         QStringLiteral("*.tfw;*.tifw;*.tfwx;*.sdw"), QStringLiteral("*.tfw"),
         QStringLiteral("ArcGIS привязка")},
        {QStringLiteral("Сплитер привязки (*.kat)"), QStringLiteral("*.kat"), QStringLiteral("*.kat"),
         QStringLiteral("Сплитер привязка")},
        {QStringLiteral("Защищенная таблица Veldmark (*.geo)"), QStringLiteral("*.geo"),
         QStringLiteral("*.geo"), QStringLiteral("Защищенный файл")},
        {QStringLiteral("Обменный файл XML (*.xml)"), QStringLiteral("*.xml"), QStringLiteral("*.xml"),
         QStringLiteral("Обменный файл XML")},
        {QStringLiteral("Публичные координаты JSON (*.json)"), QStringLiteral("*.json"),
         QStringLiteral("*.json"), QStringLiteral("Координаты JSON")},
    };
    return types;
}

QList<int> OpenDocumentBlocks(const QString& ItemText)
{
    // The text is searched, not split into masks, and case matters. The "*.tfw" item also holds
    // "*.tifw", so it gives blocks 8 and 9; the "cadastre.tab" item has no "*.tab" in it and gives
    // block 2 alone. A text without a key mask gives an empty list.
    QList<int> blocks;
    const QList<TOpenDocumentType>& types = OpenDocumentTypes();
    for (int i = 0; i < types.size(); ++i)
        if (ItemText.contains(types[i].KeyMask))
            blocks << i;
    return blocks;
}

QString OpenDocumentTypeText(int Block, const QString& FileName)
{
    // "Cadastre.TAB" has the title "Cadastre" and is named; "cadastre.old.tab" has the title
    // "cadastre.old" and gets an empty text.
    if (Block == 0) {
        // The title is the name up to its last dot; listed names are real names, never stored ones.
        const qsizetype dot = FileName.lastIndexOf(QLatin1Char('.'));
        const QStringView title = QStringView(FileName).left(dot < 0 ? FileName.size() : dot);
        return title.compare(u"cadastre", Qt::CaseInsensitive) == 0 ? QStringLiteral("Кадастр") : QString();
    }
    // value() returns a default entry for a number outside the table, so an unknown block gives an
    // empty text.
    return OpenDocumentTypes().value(Block).TypeText;
}
