/*
 * Walks a parsed cadastral XML document and hands its objects to a TXmlObjectBuilder. Points are
 * read first, then the polylines that name them, and only then the zones, the plot and the plot's
 * dependent objects, whose boundaries are assembled from those polylines. FinishObject(true) comes
 * before the fields and outlines of each object, so the order of calls decides which object a
 * write belongs to. Problems found here are not thrown: they are put in the shared LastMessage,
 * which later steps may clear or overwrite.
 */
#include "exchange/xml/CadastralXmlImport.h"

#include "core/base/Messages.h"
#include "exchange/import/ExchangeNumbers.h"
#include "exchange/xml/XmlElementTree.h"
#include "exchange/xml/XmlObjectBuilder.h"
#include "exchange/xml/XmlTextReading.h"

#include <QLocale>

namespace {

using Path = QStringList;

// One file's reading: the document, the builder, the kinds and the remembered cadastral number
// parts.
class Reader {
public:
    // The document, the builder and KeepAlive are kept as references and must outlive the reader;
    // only Kinds is copied.
    Reader(const TXmlElement& Doc, TXmlObjectBuilder& Builder, const TExchangeImportKinds& Kinds,
           const std::function<void()>& KeepAlive)
        : Doc_(Doc), B_(Builder), Kinds_(Kinds), KeepAlive_(KeepAlive)
    {
    }
    void Run();

private:
    QString text(const TXmlElement& Node, const Path& At, const QStringList& Fields, const QString& Block,
                 const QString& Sep = QString(), bool SkipEmpty = false);
    void write(const QString& Field, const QString& Value) { B_.WriteImportField(Value, Field); }
    bool parseNumber(const TXmlElement& Point, const QString& Name, double& Value) const;

    void readPoints();
    void readLines();
    void boundaries(const TXmlElement* Element, bool Outer, const QString& Message);
    void outerAndInner(const TXmlElement* Externals, const QString& Block);

    void zones();
    void plot(const TXmlElement& Plot);
    QString address(const TXmlElement& Plot);
    void owners(const TXmlElement& Plot);
    void ownerDocuments(const TXmlElement& Plot);
    void landUses(const TXmlElement& Plot);
    void adjoiners(const TXmlElement& Plot);
    void restrictions(const TXmlElement& Plot);

    const TXmlElement& Doc_;
    TXmlObjectBuilder& B_;
    TExchangeImportKinds Kinds_;
    const std::function<void()>& KeepAlive_;
    int Reads_ = 0;
};

const QString InfoPart = QStringLiteral("InfoPart");

// Tidies an address joined with commas: separators at both ends go first, then the spaces around
// commas, then doubled commas. The spaces must go before the doubled commas are looked for: "a,
// ,b" becomes "a,,b" and only then "a,b".
QString Cleaned(QString A)
{
    const auto strip = [](QString& S) {
        qsizetype from = 0, to = S.size();
        while (from < to && (S.at(from) == QLatin1Char(' ') || S.at(from) == QLatin1Char(',')))
            ++from;
        while (to > from && (S.at(to - 1) == QLatin1Char(' ') || S.at(to - 1) == QLatin1Char(',')))
            --to;
        S = S.mid(from, to - from);
    };
    strip(A);
    A.replace(QStringLiteral(", "), QStringLiteral(","));
    A.replace(QStringLiteral(" ,"), QStringLiteral(","));
    A.replace(QStringLiteral(",,"), QStringLiteral(","));
    strip(A);
    return A;
}

// A lone "-" counts as no number, just like an empty text, so plot() leaves that part out of both
// its own field and CADNUM.
bool Kept(const QString& Part)
{
    return !Part.isEmpty() && Part != QLatin1String("-");
}

} // namespace

// Reads the named fields found under the path At below Node. The value starts empty and the
// outcome of ReadXmlText is not passed on, so callers recognise a missing field by an empty text.
QString Reader::text(const TXmlElement& Node, const Path& At, const QStringList& Fields, const QString& Block,
                     const QString& Sep, bool SkipEmpty)
{
    // The window answers its events now and then while a long file is read.
    if (KeepAlive_ && (++Reads_ & 63) == 0)
        KeepAlive_();
    QString value;
    ReadXmlText(Node, At, Fields, Sep, SkipEmpty, Block, value);
    return value;
}

// False when the child is missing, its text cannot be read or the text is no number; readPoints()
// then gives up the whole point table.
bool Reader::parseNumber(const TXmlElement& Point, const QString& Name, double& Value) const
{
    const TXmlElement* e = Point.First(Name);
    QString t;
    if (!e || !e->ReadText(t))
        return false;
    return ReadCLocaleNumber(QStringView(t), Value);
}

// Loads the point table all or nothing. A document without the table is no error: the objects are
// then read with their fields but without outlines.
void Reader::readPoints()
{
    const TXmlElement* table =
        FindXmlPath(Doc_, {InfoPart, QStringLiteral("MetricInfo"), QStringLiteral("PointInfo")});
    if (!table)
        return;
    int k = 0;
    for (const TXmlElement* point : table->Children()) {
        // Counts every child, also those that are not a Point, so the number in the message is the
        // position in the table: a Point after one other element is reported as 2.
        ++k;
        if (point->Name() != QLatin1String("Point"))
            continue;
        TMapPoint p;
        const TXmlElement* uidp = point->First(QStringLiteral("UIDP"));
        if (!uidp || !uidp->ReadText(p.Name) || !parseNumber(*point, QStringLiteral("X"), p.X) ||
            !parseNumber(*point, QStringLiteral("Y"), p.Y)) {
            LastMessage = QStringLiteral("Неможливо считування блоку (Блок Координати): Точка № %1").arg(k);
            // With no points left, boundaries() and adjoiners() skip the geometry, while the
            // fields of the objects are still written.
            B_.ClearPoints();
            return;
        }
        B_.AddPoint(p);
    }
}

// Loads the polylines all or nothing, like the points. It has to run after readPoints(), because
// each line takes its coordinates from the builder's points by name.
void Reader::readLines()
{
    const TXmlElement* table =
        FindXmlPath(Doc_, {InfoPart, QStringLiteral("MetricInfo"), QStringLiteral("Polyline")});
    if (!table)
        return;
    int k = 0;
    for (const TXmlElement* pl : table->Children()) {
        ++k;
        if (pl->Name() != QLatin1String("PL"))
            continue;
        TMapPline line;
        const TXmlElement* ulid = pl->First(QStringLiteral("ULID"));
        const TXmlElement* points = pl->First(QStringLiteral("Points"));
        // ULID must have a readable text and Points must exist; a Points element without children
        // still passes and gives a line with no points.
        bool ok = ulid && ulid->ReadText(line.Id) && points;
        if (ok)
            for (const TXmlElement* ref : points->Children()) {
                QString id;
                if (!ref->ReadText(id)) {
                    ok = false;
                    break;
                }
                // Appends whatever the builder finds under this name, in the order of the
                // references, so the vertex order of the line is that of the file.
                line.Points += B_.PointsNamed(id);
            }
        if (!ok) {
            LastMessage = QStringLiteral("Неможливо считування блоку (Блок Ліній): Лінія № %1").arg(k);
            // One unreadable line discards those already added, so no boundary is assembled from a
            // partial set.
            B_.ClearLines();
            return;
        }
        // Taken from the collected points and not from the number of references, since one name
        // need not yield exactly one point.
        line.Count = int(line.Points.size());
        B_.AddLine(line);
    }
}

// Adds an outline to the current object for each Boundary whose lines give a ring. A null Element
// is accepted, so callers can pass the result of a lookup unchecked. Outer tells what a failure
// costs: an outer boundary that cannot be built drops the object, an inner one only leaves its
// message.
void Reader::boundaries(const TXmlElement* Element, bool Outer, const QString& Message)
{
    // Without points or lines nothing can be assembled; the object stays, with its fields only and
    // no message from here.
    if (!Element || B_.Points().isEmpty() || B_.Lines().isEmpty())
        return;
    for (const TXmlElement* boundary : Element->All(QStringLiteral("Boundary"))) {
        const TXmlElement* lines = boundary->First(QStringLiteral("Lines"));
        if (!lines)
            return;
        B_.AssembleBoundary(*lines);
        // Clears whatever text was there before, so after a good ring LastMessage is empty and
        // after an empty one it names the block being read.
        LastMessage.clear();
        if (B_.Ring().Count() > 0) {
            B_.AddOutline(true);
            continue;
        }
        LastMessage = Message;
        if (Outer)
            B_.DropObject();
    }
}

// Internals is looked up inside Externals, so an object without Externals gets neither kind of
// outline. The outer boundaries are added before the inner ones.
void Reader::outerAndInner(const TXmlElement* Externals, const QString& Block)
{
    boundaries(Externals, true, QStringLiteral("Неможливо створити межі (Блок %1)").arg(Block));
    boundaries(Externals ? Externals->First(QStringLiteral("Internals")) : nullptr, false,
               QStringLiteral("Неможливо створити межі внутр. (Блок %1)").arg(Block));
}

// Zones hang directly under InfoPart and not under a plot, so they are read even when the document
// has no ParcelInfo.
void Reader::zones()
{
    const TXmlElement* info = Doc_.First(InfoPart);
    if (!info)
        return;
    // Set once before the loop, so it is already in place when FinishObject(true) is called for
    // each zone.
    B_.Kind = TXmlObjectKind::Zone;
    for (const TXmlElement* zone : info->All(QStringLiteral("TerritorialZoneInfo"))) {
        B_.FinishObject(true);
        write(QStringLiteral("CADNUM"),
              text(*zone, {QStringLiteral("TerritorialZoneNumber")},
                   {QStringLiteral("TerritorialZoneShortNumber"), QStringLiteral("TerritorialZoneCode"),
                    QStringLiteral("TerritorialZoneID")},
                   QStringLiteral("Поле Зона,кад.номер"), QStringLiteral(":")));
        write(QStringLiteral("AD"),
              text(*zone, {}, {QStringLiteral("TerritorialZoneName")}, QStringLiteral("Поле Зона,адрес")));
        // A zone may carry several Externals and each is read; plots, land uses and restrictions
        // take only the first.
        for (const TXmlElement* externals : zone->All(QStringLiteral("Externals")))
            outerAndInner(externals, QStringLiteral("Зона"));
    }
}

// Joins settlement, street, building, block and additional information with commas, whether or not
// a part is empty, and leaves the surplus commas to Cleaned().
QString Reader::address(const TXmlElement& Plot)
{
    const QString location = QStringLiteral("ParcelLocationInfo");
    const Path street{location, QStringLiteral("ParcelAddress")};
    QString a =
        text(Plot, {location}, {QStringLiteral("Settlement")}, QStringLiteral("Поле Населений пункт"));
    a += QLatin1Char(',') + text(Plot, street, {QStringLiteral("StreetType"), QStringLiteral("StreetName")},
                                 QStringLiteral("Поле Вулиця"), QStringLiteral(" "), true);
    a += QLatin1Char(',') + text(Plot, street, {QStringLiteral("Building")}, QStringLiteral("Поле Будинок"));
    a += QLatin1Char(',') + text(Plot, street, {QStringLiteral("Block")}, QStringLiteral("Поле Корпус"));
    a += QLatin1Char(',') + text(Plot, {location, QStringLiteral("AdditionalInfoBlock")},
                                 {QStringLiteral("AdditionalInfo")}, QStringLiteral("Поле Дополнительно"));
    // With settlement "Суми", building "5" and nothing else, the joined text is "Суми,,5,,". The
    // ends are stripped to "Суми,,5" and the doubled comma is reduced, giving "Суми,5".
    return Cleaned(a);
}

// Collects the names of all proprietors in one NM text, separated by "|". The children of
// Proprietors are taken whatever their element name.
void Reader::owners(const TXmlElement& Plot)
{
    const TXmlElement* proprietors = Plot.First(QStringLiteral("Proprietors"));
    if (!proprietors)
        return;
    const Path person{QStringLiteral("Authentication"), QStringLiteral("NaturalPerson"),
                      QStringLiteral("FullName")};
    const Path legal{QStringLiteral("Authentication"), QStringLiteral("LegalEntity")};
    QString names;
    const auto add = [&](const QString& Name) {
        names += (names.isEmpty() ? QString() : QStringLiteral("|")) + Name;
        // Each write carries the whole list so far, so two owners A and B give "A" and then "A|B".
        // The cut at 250 characters applies to the list and can fall inside a name.
        write(QStringLiteral("NM"), names.left(250));
    };
    for (const TXmlElement* owner : proprietors->Children()) {
        // The last name alone decides whether there is a person; a first name without it adds
        // nothing.
        if (!text(*owner, person, {QStringLiteral("LastName")}, QStringLiteral("Поле ПІБ власника"))
                 .isEmpty())
            add(text(*owner, person,
                     {QStringLiteral("LastName"), QStringLiteral("FirstName"), QStringLiteral("-MiddleName")},
                     QStringLiteral("Поле ПІБ власника"), QStringLiteral(" "), true));
        const QString company =
            text(*owner, legal, {QStringLiteral("Name")}, QStringLiteral("Поле ПІБ власника"));
        // Tested independently of the person, so an owner element with both a person and a legal
        // entity adds two names.
        if (!company.isEmpty())
            add(company);
    }
}

// Writes the basis of ownership to PZ, once for each owner that has one. The Document text
// decides: an owner with only a date or a number is skipped.
void Reader::ownerDocuments(const TXmlElement& Plot)
{
    const TXmlElement* proprietors = Plot.First(QStringLiteral("Proprietors"));
    if (!proprietors)
        return;
    const Path basis{QStringLiteral("PropertyAcquisitionJustification")};
    for (const TXmlElement* owner : proprietors->Children()) {
        if (text(*owner, basis, {QStringLiteral("Document")}, QStringLiteral("Поле Підстава")).isEmpty())
            continue;
        const QString document =
            text(*owner, basis, {QStringLiteral("Document")}, QStringLiteral("Поле Підстава,документ"));
        const QString date =
            text(*owner, basis, {QStringLiteral("DocumentDate")}, QStringLiteral("Поле Підстава,дата"));
        const QString number =
            text(*owner, basis, {QStringLiteral("DocumentNumber")}, QStringLiteral("Поле Підстава,номер"));
        // The commas stay when a part is empty, so a document "Договір" with number "15" and no
        // date is written as "Договір,,15".
        write(QStringLiteral("PZ"),
              (document + QLatin1Char(',') + date + QLatin1Char(',') + number).left(250));
    }
}

// Reads one plot, its boundaries first and then its fields. The KOATUU code, zone, quarter and
// executing company are looked up from the document's root, while the parcel number, area,
// address, purpose and owners come from the plot element.
void Reader::plot(const TXmlElement& Plot)
{
    B_.Kind = TXmlObjectKind::Plot;
    B_.FinishObject(true);
    const QString metric = QStringLiteral("ParcelMetricInfo");
    const TXmlElement* metricInfo = Plot.First(metric);
    outerAndInner(metricInfo ? metricInfo->First(QStringLiteral("Externals")) : nullptr,
                  QStringLiteral("Ділянки"));

    const Path zone{InfoPart, QStringLiteral("CadastralZoneInfo")};
    const Path quarter{InfoPart, QStringLiteral("CadastralZoneInfo"), QStringLiteral("CadastralQuarters"),
                       QStringLiteral("CadastralQuarterInfo")};
    // Unlike the three parts below, this one is not tested for "-" and DS is written even when it
    // is empty.
    const QString ds = text(Doc_, zone, {QStringLiteral("KOATUU")}, QStringLiteral("Поле Коатуу")).left(10);
    write(QStringLiteral("DS"), ds);
    QString sd = text(Doc_, zone, {QStringLiteral("CadastralZoneNumber")}, QStringLiteral("Поле Кад.зона"));
    sd = Kept(sd) ? sd.left(2) : QString();
    if (!sd.isEmpty())
        write(QStringLiteral("SD"), sd);
    QString bc =
        text(Doc_, quarter, {QStringLiteral("CadastralQuarterNumber")}, QStringLiteral("Поле Кад.квартал"));
    bc = Kept(bc) ? bc.left(3) : QString();
    if (!bc.isEmpty())
        write(QStringLiteral("BC"), bc);
    QString sc = text(Plot, {metric}, {QStringLiteral("ParcelID")}, QStringLiteral("Поле Кад.ділянка"));
    sc = Kept(sc) ? sc.left(4) : QString();
    if (!sc.isEmpty())
        write(QStringLiteral("SC"), sc);
    // The parts have at most 10, 2, 3 and 4 characters, 19 in all, so the limit of 20 does not
    // cut. "1234567890", "01", "002" and "0003" give "1234567890010020003". A part left out gets
    // no filler: without the quarter the result is "1234567890010003".
    write(QStringLiteral("CADNUM"), (ds + sd + bc + sc).left(20));

    bool numeric = false;
    // The C locale makes the result independent of the user's regional settings. "0.25" is written
    // as "0.2500"; an absent or unreadable size becomes "0.0000", so AS always holds a number.
    const double area =
        QLocale::c().toDouble(text(Plot, {metric, QStringLiteral("Area")}, {QStringLiteral("Size")},
                                   QStringLiteral("Поле Площа ділянки")),
                              &numeric);
    write(QStringLiteral("AS"), numeric ? QString::number(area, 'f', 4) : QStringLiteral("0.0000"));
    write(QStringLiteral("AD"), address(Plot).left(250));
    const Path purpose{QStringLiteral("CategoryPurposeInfo")};
    write(QStringLiteral("KZ"), text(Plot, purpose, {QStringLiteral("Category")},
                                     QStringLiteral("Поле Категорія землекористування"))
                                    .left(50));
    write(QStringLiteral("TX"),
          text(Plot, purpose, {QStringLiteral("Use")}, QStringLiteral("Поле Функц.використання")).left(250));
    write(QStringLiteral("CV"),
          text(Plot, purpose, {QStringLiteral("Purpose")}, QStringLiteral("Поле Цільове використання"))
              .left(50));
    owners(Plot);
    write(QStringLiteral("TD"),
          text(Doc_,
               {QStringLiteral("AdditionalPart"), QStringLiteral("InfoLandWork"), QStringLiteral("Executor")},
               {QStringLiteral("CompanyName")}, QStringLiteral("Поле Організація-виконавець"))
              .left(200));
    ownerDocuments(Plot);
}

// Makes one object for each LandParcelInfo of the plot. It does not depend on plot() having run,
// so land uses can be imported alone.
void Reader::landUses(const TXmlElement& Plot)
{
    const TXmlElement* lands = Plot.First(QStringLiteral("LandsParcel"));
    if (!lands)
        return;
    B_.Kind = TXmlObjectKind::LandUse;
    for (const TXmlElement* land : lands->All(QStringLiteral("LandParcelInfo"))) {
        B_.FinishObject(true);
        write(QStringLiteral("CV"),
              text(*land, {}, {QStringLiteral("LandCode")}, QStringLiteral("Поле Угіддя,код 6-зем")));
        // The area is passed on as the text of the file, cut to 50 characters, without the
        // conversion to four decimals that plot() makes.
        write(QStringLiteral("AS"), text(*land, {QStringLiteral("MetricInfo"), QStringLiteral("Area")},
                                         {QStringLiteral("Size")}, QStringLiteral("Поле Угіддя,Площа"))
                                        .left(50));
        const TXmlElement* metric = land->First(QStringLiteral("MetricInfo"));
        outerAndInner(metric ? metric->First(QStringLiteral("Externals")) : nullptr, QStringLiteral("Угідь"));
    }
}

// Makes one object for each adjoining unit, named by the first source that is not empty: the
// additional information, then the person's full name, then the legal entity.
void Reader::adjoiners(const TXmlElement& Plot)
{
    const TXmlElement* units = Plot.First(QStringLiteral("AdjacentUnits"));
    if (!units)
        return;
    B_.Kind = TXmlObjectKind::Adjoiner;
    const QString failed = QStringLiteral("Неможливо створити межі (Блок суміжників)");
    for (const TXmlElement* unit : units->All(QStringLiteral("AdjacentUnitInfo"))) {
        B_.FinishObject(true);
        QString name = text(*unit, {QStringLiteral("AdditionalInfoBlock")},
                            {QStringLiteral("AdditionalInfo")}, QStringLiteral("Блок Назва суміжник (инфо)"));
        if (name.isEmpty())
            name = text(
                *unit,
                {QStringLiteral("Proprietor"), QStringLiteral("NaturalPerson"), QStringLiteral("FullName")},
                {QStringLiteral("LastName"), QStringLiteral("FirstName"), QStringLiteral("MiddleName")},
                QStringLiteral("Блок Назва суміжник (фіз)"), QStringLiteral(" "), true);
        if (name.isEmpty())
            name = text(*unit, {QStringLiteral("Proprietor"), QStringLiteral("LegalEntity")},
                        {QStringLiteral("Name")}, QStringLiteral("Блок Назва суміжник (юр)"));
        write(QStringLiteral("NM"), name.left(100));
        const TXmlElement* boundary = unit->First(QStringLiteral("AdjacentBoundary"));
        // A unit without a boundary element, or a document without points or lines, keeps the
        // object with its name only.
        if (!boundary || B_.Points().isEmpty() || B_.Lines().isEmpty())
            continue;
        if (const TXmlElement* lines = boundary->First(QStringLiteral("Lines"))) {
            B_.AssembleBoundary(*lines);
            LastMessage.clear();
            if (B_.Ring().Count() > 0) {
                // Passes false where boundaries() passes true: an adjoiner's boundary is added as
                // another sort of outline than the rings of the other objects.
                B_.AddOutline(false);
                continue;
            }
        }
        // Reached when the boundary element has no Lines or its lines give no ring; unlike a unit
        // with no boundary element at all, such an object is dropped.
        LastMessage = failed;
        B_.DropObject();
    }
}

// Makes one object for each RestrictionInfo, with its code in KZ, its name in CV and its outlines
// from the first Externals.
void Reader::restrictions(const TXmlElement& Plot)
{
    const TXmlElement* list = Plot.First(QStringLiteral("Restrictions"));
    if (!list)
        return;
    B_.Kind = TXmlObjectKind::Restriction;
    for (const TXmlElement* r : list->All(QStringLiteral("RestrictionInfo"))) {
        B_.FinishObject(true);
        write(
            QStringLiteral("KZ"),
            text(*r, {}, {QStringLiteral("RestrictionCode")}, QStringLiteral("Поле Обмеження,Код")).left(10));
        QString name =
            text(*r, {}, {QStringLiteral("RestrictionName")}, QStringLiteral("Поле Обмеження,Назва"));
        // Commas in the name become U+201A, a low quotation mark that looks much like a comma, so
        // the stored value contains no real comma.
        name.replace(QLatin1Char(','), QChar(0x201A));
        write(QStringLiteral("CV"), name.left(200));
        outerAndInner(r->First(QStringLiteral("Externals")), QStringLiteral("Обмежень"));
    }
}

// Fixes the order the other methods rely on: points, lines, then objects. Each kind has its own
// switch, and the dependent kinds need the plot's element but not the plot object.
void Reader::Run()
{
    readPoints();
    readLines();
    B_.FinishObject(false);
    if (Kinds_.Zones)
        zones();
    // One ParcelInfo is looked up, and the plot, its land uses, adjoiners and restrictions are all
    // read from it.
    const TXmlElement* plotElement =
        FindXmlPath(Doc_, {InfoPart, QStringLiteral("CadastralZoneInfo"), QStringLiteral("CadastralQuarters"),
                           QStringLiteral("CadastralQuarterInfo"), QStringLiteral("Parcels"),
                           QStringLiteral("ParcelInfo")});
    if (plotElement) {
        if (Kinds_.Plots)
            plot(*plotElement);
        if (Kinds_.LandUses)
            landUses(*plotElement);
        if (Kinds_.Adjoiners)
            adjoiners(*plotElement);
        if (Kinds_.Restrictions)
            restrictions(*plotElement);
    }
    // An object is otherwise followed by the FinishObject(true) of the next one; the last has no
    // successor and is finished here.
    B_.FinishObject(false);
}

// The reader lives only for this call, so the references it holds need to stay valid no longer
// than that; KeepAlive may be empty.
void ImportCadastralXmlDocument(const TXmlElement& Document, TXmlObjectBuilder& Builder,
                                const TExchangeImportKinds& Kinds, const std::function<void()>& KeepAlive)
{
    Reader(Document, Builder, Kinds, KeepAlive).Run();
}
