/*
 * Holds the SK-63 parameter dialog, which is also the converter other code calls, and writes a web
 * page that draws converted vertices on a map. Edits flow one way: a changed field runs EDXChange,
 * parseFields copies the texts into FParams, and conversions read FParams and FZone. Profiles are
 * sections of one ini file, moved to and from the fields by readProfile and writeProfile, with
 * FUpdating set while profiles are loaded. A field without a number is only remembered at first
 * and becomes an exception when a conversion asks for the parameters.
 */
#include "webmaps/ck63/TFormCK63.h"

#include "core/base/GlobalVar.h"
#include "core/base/IniDocument.h"
#include "core/base/IniFiles.h"
#include "core/base/Messages.h"
#include "core/base/Strings.h"
#include "core/gui/DialogControls.h"
#include "core/gui/EditFilters.h"
#include "core/settings/StyleText.h"
#include "engine/support/Cp1251.h"
#include "platform/MessageService.h"
#include "platform/Shell.h"
#include "webmaps/ck63/ScriptText.h"
#include "webmaps/ck63/WebMapSettings.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPushButton>
#include <QSaveFile>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <stdexcept>

// Set by Ck63Form() and cleared by the destructor, so it is null before the first use and after
// the application has ended.
TFormCK63* FormCK63 = nullptr;

namespace {

// These names are section names in the profile file as well as entries of the list; with a changed
// text, profiles already stored under the old one would not be found.
const QString SavedProfile = QStringLiteral("сохраненный профиль");
const QString DefaultProfile = QStringLiteral("по умолчанию");
const QString ZoneKey = QStringLiteral("Interface_Zona");
// Paired by index with ParamFields(), whose order must therefore stay the same, or a profile would
// load DX into another field.
const char* const ParamKeys[] = {"DX", "DY", "DZ", "WX", "WY", "WZ", "MS"};

// Restores a flag however the scope is left.
class FlagScope {
public:
    // The end of the scope sets the flag to false, not to its earlier value. A scope opened inside
    // another would thus end the outer one's effect too early.
    FlagScope(bool& Flag, bool Value) : Flag_(Flag) { Flag_ = Value; }
    ~FlagScope() { Flag_ = false; }
    FlagScope(const FlagScope&) = delete;
    FlagScope& operator=(const FlagScope&) = delete;

private:
    bool& Flag_;
};

// The text travels as UTF-8 in the exception, and the handlers have to decode it as UTF-8 for the
// Russian words to survive.
[[noreturn]] void notANumber(const QString& Text)
{
    throw std::runtime_error(QStringLiteral("\"%1\" не является числом.").arg(Text).toStdString());
}

double numberOf(const QString& Text)
{
    double value = 0;
    if (!ReadTypedNumber(Text, value))
        notANumber(Text);
    return value;
}

QLineEdit* paramEdit(QWidget* Parent, const char* Name, const char* Text)
{
    auto* edit = new QLineEdit(QString::fromLatin1(Text), Parent);
    edit->setObjectName(QString::fromLatin1(Name));
    edit->setFixedWidth(90);
    return edit;
}

void arrow(QPainter& P, QPointF From, QPointF To, const QString& Caption, QPointF TextAt)
{
    P.drawLine(From, To);
    // The line runs from the tip back to the tail, and setLength and setAngle keep its first
    // point. Each wing therefore starts at the tip, 9 pixels long and 25 degrees off the shaft.
    const QLineF back(To, From);
    for (double turn : {25.0, -25.0}) {
        QLineF wing = back;
        wing.setLength(9);
        wing.setAngle(back.angle() + turn);
        P.drawLine(wing);
    }
    P.drawText(TextAt, Caption);
}

// Which way a change of dx or dy moves the result: four red arrows over a map fragment.
QPixmap ShiftPicture()
{
    QPixmap picture(200, 150);
    picture.fill(QColor(232, 238, 220));
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    // The fragment: a road, two plots and a stream.
    p.setPen(QPen(QColor(190, 190, 190), 9));
    p.drawLine(QPointF(0, 118), QPointF(200, 96));
    p.setPen(QPen(QColor(120, 120, 120), 1));
    p.setBrush(QColor(214, 226, 190));
    p.drawPolygon(QPolygonF({QPointF(22, 18), QPointF(88, 12), QPointF(94, 70), QPointF(28, 78)}));
    p.drawPolygon(QPolygonF({QPointF(110, 16), QPointF(176, 24), QPointF(170, 82), QPointF(104, 74)}));
    QPainterPath stream(QPointF(0, 140));
    stream.cubicTo(QPointF(60, 128), QPointF(120, 150), QPointF(200, 134));
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(110, 150, 220), 3));
    p.drawPath(stream);
    // The arrows from the centre.
    const QPointF c(100, 75);
    p.setPen(QPen(QColor(220, 0, 0), 2));
    QFont font = p.font();
    font.setBold(true);
    font.setPixelSize(12);
    p.setFont(font);
    // Opposite signs point in opposite directions from the centre: +dx runs by (48, -45) and -dx
    // by (-48, 45), with y growing downwards.
    arrow(p, c, QPointF(52, 30), QStringLiteral("+dy"), QPointF(26, 28));
    arrow(p, c, QPointF(148, 30), QStringLiteral("+dx"), QPointF(152, 28));
    arrow(p, c, QPointF(52, 120), QStringLiteral("−dx"), QPointF(24, 134));
    arrow(p, c, QPointF(148, 120), QStringLiteral("−dy"), QPointF(152, 134));
    return picture;
}

} // namespace

TFormCK63& Ck63Form()
{
    if (!FormCK63) {
        // FormCK63 is set only once the constructor has returned. Nothing the constructor calls
        // may go through Ck63Form(), which would find null and start building another form.
        FormCK63 = new TFormCK63();
        // The static initialiser registers the clean-up once, however often the form is made. Qt
        // calls it from the application's destructor, so the widget does not outlive the
        // application.
        static const bool routine = (qAddPostRoutine([] {
                                         delete FormCK63;
                                         FormCK63 = nullptr;
                                     }),
                                     true);
        Q_UNUSED(routine);
    }
    return *FormCK63;
}

TFormCK63::TFormCK63(QWidget* Parent) : QDialog(Parent)
{
    setObjectName(QStringLiteral("FormCK63"));
    setWindowTitle(QStringLiteral("СК63-WGS84"));
    auto* top = new QHBoxLayout(this);

    PanelSett = new QWidget(this);
    PanelSett->setObjectName(QStringLiteral("PanelSett"));
    auto* sett = new QVBoxLayout(PanelSett);
    Label2 = captionLabel(PanelSett, "Label2",
                          QStringLiteral("Расчетные коэффициенты преобразования СК63-WGS84:"));
    sett->addWidget(Label2);
    auto* profiles = new QHBoxLayout;
    CBParams = new QComboBox(PanelSett);
    CBParams->setObjectName(QStringLiteral("CBParams"));
    CBParams->setEditable(false);
    BParamsAdd = new QToolButton(PanelSett);
    BParamsAdd->setObjectName(QStringLiteral("BParamsAdd"));
    BParamsAdd->setToolTip(QStringLiteral("Сохранить профиль"));
    BParamsAdd->setText(QStringLiteral("+"));
    profiles->addWidget(CBParams, 1);
    profiles->addWidget(BParamsAdd);
    sett->addLayout(profiles);

    // The starting texts match the defaults of TCk63Params. When the profile file has neither
    // fixed profile yet, LoadProfiles stores these texts as both.
    EDY = paramEdit(PanelSett, "EDY", "-92");
    EDX = paramEdit(PanelSett, "EDX", "-10");
    EDZ = paramEdit(PanelSett, "EDZ", "-76.3");
    EWX = paramEdit(PanelSett, "EWX", "-0.22");
    EWY = paramEdit(PanelSett, "EWY", "-0.4");
    EWZ = paramEdit(PanelSett, "EWZ", "-0.9");
    EMS = paramEdit(PanelSett, "EMS", "0");
    const auto group = [this, sett](const QString& Caption,
                                    QList<std::pair<const char*, QLineEdit*>> Fields) {
        auto* box = new QGroupBox(Caption, PanelSett);
        auto* grid = new QGridLayout(box);
        int row = 0;
        for (const auto& [caption, edit] : Fields) {
            grid->addWidget(captionLabel(box, nullptr, QString::fromLatin1(caption)), row, 0);
            // Adding an edit to the grid also moves it from PanelSett, its first parent, into the
            // group box.
            grid->addWidget(edit, row++, 1);
        }
        sett->addWidget(box);
    };
    group(QStringLiteral("Линейные элементы трансфор- мирования, в метрах:"),
          {{"dx", EDX}, {"dy", EDY}, {"dz", EDZ}});
    group(QStringLiteral("Угловые элементы трансфор- мирования, в секундах:"),
          {{"wx", EWX}, {"wy", EWY}, {"wz", EWZ}});
    group(QStringLiteral("Дифференциальное различие масштабов:"), {{"ms", EMS}});
    sett->addStretch();
    // Has to come before the connects below, which use BOk and BCancel.
    sett->addLayout(okCancelRow(PanelSett, QStringLiteral("Ок"), BOk, BCancel, {.CancelCaption = "Отмена"}));
    top->addWidget(PanelSett);

    auto* right = new QVBoxLayout;
    Label1 = captionLabel(this, "Label1", QStringLiteral("Примечание к корректировке параметров:"));
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(ShiftPicture());
    PanelZona = new QWidget(this);
    PanelZona->setObjectName(QStringLiteral("PanelZona"));
    auto* zone = new QHBoxLayout(PanelZona);
    Label3 = captionLabel(PanelZona, "Label3", QStringLiteral("Зона СК-63:"));
    CBCKZona = new QComboBox(PanelZona);
    CBCKZona->setObjectName(QStringLiteral("CBCKZona"));
    CBCKZona->setEditable(true);
    // Each entry begins with its zone number because zoneOfText reads just the first character of
    // the text.
    for (int z = 1; z <= 7; ++z)
        CBCKZona->addItem(QStringLiteral("%1-я зона").arg(z));
    // Index 4 is "5-я зона", in step with the FZone = 5 set at the end of the constructor.
    CBCKZona->setCurrentIndex(4);
    zone->addWidget(Label3);
    zone->addWidget(CBCKZona, 1);
    right->addWidget(Label1);
    right->addWidget(Image1);
    right->addWidget(PanelZona);
    right->addStretch();
    top->addLayout(right);

    // textChanged also reports texts set by the program, unlike textEdited, so loading a profile
    // or the zeros put in by BOkClick reach FParams without a further call.
    for (QLineEdit* edit : ParamFields())
        connect(edit, &QLineEdit::textChanged, this, [this, edit] { EDXChange(edit); });
    // As the user changes the zone (typed or chosen); the program's own changes set FZone themselves.
    connect(CBCKZona->lineEdit(), &QLineEdit::textEdited, this, &TFormCK63::CBCKZonaChange);
    connect(CBCKZona, &QComboBox::activated, this, &TFormCK63::CBCKZonaChange);
    // activated comes only from a choice by the user. LoadProfiles and BParamsAddClick can thus
    // select an entry with setCurrentIndex without setting off a reload of that profile.
    connect(CBParams, &QComboBox::activated, this, &TFormCK63::CBParamsChange);
    connect(BParamsAdd, &QToolButton::clicked, this, &TFormCK63::BParamsAddClick);
    connect(BOk, &QPushButton::clicked, this, &TFormCK63::BOkClick);
    connect(BCancel, &QPushButton::clicked, this, &TFormCK63::BCancelClick);

    // FormCreate.
    FZone = 5;
    // The edits got their texts before their signals were connected, so the first reading has to
    // be asked for here. LoadProfiles needs FZone set as well, for a profile without a zone.
    parseFields();
    LoadProfiles();
    // The name is fixed for the life of the form: each check replaces the same file, and the
    // destructor removes it. It lies in the proj4 folder because the page loads its Proj4js
    // scripts by relative paths.
    FCheckPageFile =
        GlobalVar.Settings.AppDir + QStringLiteral("/proj4/map") + RandomDigits(6) + QStringLiteral(".html");
}

TFormCK63::~TFormCK63()
{
    if (QFileInfo::exists(FCheckPageFile))
        QFile::remove(FCheckPageFile);
    // Only the shared form clears the pointer; destroying another instance leaves it alone.
    if (FormCK63 == this)
        FormCK63 = nullptr;
}

QList<QLineEdit*> TFormCK63::ParamFields() const
{
    return {EDX, EDY, EDZ, EWX, EWY, EWZ, EMS};
}

QString TFormCK63::ProfileFile()
{
    return GlobalVar.Settings.AppDir + QStringLiteral("/googleprofile.dat");
}

void TFormCK63::parseFields()
{
    // The same order as ParamFields(), since text i is read into value i.
    double* const values[] = {&FParams.DX, &FParams.DY, &FParams.DZ, &FParams.WX,
                              &FParams.WY, &FParams.WZ, &FParams.MS};
    FBadField = false;
    FBadText.clear();
    const QList<QLineEdit*> fields = ParamFields();
    for (int i = 0; i < fields.size(); ++i) {
        // The read stands before the flag test so that fields after a bad one are still read. Only
        // the first bad text is kept for the message, and a corrected field clears it at the next
        // reading.
        if (!ReadTypedNumber(fields[i], *values[i]) && !FBadField) {
            FBadField = true;
            FBadText = fields[i]->text();
        }
    }
}

// Reporting a bad field is put off until here, so a half-typed "-" raises no message while the
// user is still typing. Callers have to be ready for the exception.
TCk63Params TFormCK63::Params() const
{
    if (FBadField)
        notANumber(FBadText);
    return FParams;
}

TCk63Pair TFormCK63::Sk63ToWgs84(double North, double East) const
{
    // The leading :: is needed because the member of the same name hides the free function that
    // does the work.
    return ::Sk63ToWgs84(Params(), FZone, North, East);
}

TCk63Pair TFormCK63::Wgs84ToSk63(double Lat, double Lon) const
{
    return ::Wgs84ToSk63(Params(), FZone, Lat, Lon);
}

// Only the first character counts: "5-я зона" gives 5, "12" gives 1, and an empty text or one
// starting with a letter gives 0.
int TFormCK63::zoneOfText() const
{
    const QString text = CBCKZona->currentText();
    return !text.isEmpty() && text.at(0).isDigit() ? text.at(0).digitValue() : 0;
}

// A key missing from the section empties its field. setEditText does not send textEdited, so the
// zone text changes while FZone stays; the caller has to set FZone afterwards, and has to hold
// FUpdating so that the stored texts are not filtered.
void TFormCK63::readProfile(const QString& Section)
{
    const QString file = ProfileFile();
    const QList<QLineEdit*> fields = ParamFields();
    for (int i = 0; i < fields.size(); ++i)
        fields[i]->setText(IniReadString(file, Section, QString::fromLatin1(ParamKeys[i]), QString()));
    CBCKZona->setEditText(IniReadString(file, Section, ZoneKey, QString()));
}

// Stores the texts as they stand in the fields, not the parsed numbers, so they come back exactly
// as they were typed.
bool TFormCK63::writeProfile(const QString& Section)
{
    QList<QPair<QString, QString>> values;
    const QList<QLineEdit*> fields = ParamFields();
    for (int i = 0; i < fields.size(); ++i)
        values.append({QString::fromLatin1(ParamKeys[i]), fields[i]->text()});
    values.append({ZoneKey, CBCKZona->currentText()});
    return IniWriteValues(ProfileFile(), Section, values);
}

void TFormCK63::LoadProfiles()
{
    const QString file = ProfileFile();
    const QString star = QStringLiteral("*");
    {
        FlagScope updating(FUpdating, true);
        // "*" serves as the default that marks an absent key. An empty default would not tell a
        // missing profile from one whose DX was saved empty.
        if (IniReadString(file, SavedProfile, QStringLiteral("DX"), star) != star)
            readProfile(SavedProfile);
        else
            writeProfile(SavedProfile);
        if (IniReadString(file, DefaultProfile, QStringLiteral("DX"), star) == star)
            writeProfile(DefaultProfile);
        // A profile without a zone takes the zone in force: with FZone at 5 the text becomes "5-я
        // зона". This must come before zoneOfText, which would read the empty text as 0.
        if (CBCKZona->currentText().isEmpty())
            CBCKZona->setEditText(QStringLiteral("%1-я зона").arg(FZone));
        FZone = zoneOfText();

        CBParams->clear();
        QFile f(file);
        // Read after the writes above, so the list includes the fixed profiles just stored. A file
        // that cannot be opened gives an empty list.
        const IniDocument doc =
            f.open(QIODevice::ReadOnly) ? IniDocument::fromBytes(f.readAll()) : IniDocument();
        for (QString line : doc.lines()) {
            if (!line.startsWith(QLatin1Char('[')))
                continue;
            // Takes the brackets off both ends, so "[по умолчанию]" is listed as "по умолчанию",
            // the name under which readProfile finds the section.
            while (!line.isEmpty() && (line.front() == u'[' || line.front() == u']'))
                line.remove(0, 1);
            while (!line.isEmpty() && (line.back() == u'[' || line.back() == u']'))
                line.chop(1);
            CBParams->addItem(line);
        }
    }
    // findText gives -1 when the saved profile is not in the list, which leaves no entry selected;
    // BParamsAddClick and CBParamsChange allow for that.
    CBParams->setCurrentIndex(CBParams->findText(SavedProfile, Qt::MatchExactly));
}

void TFormCK63::SaveCurrentProfile()
{
    // Goes to the fixed saved profile whichever entry is selected, so the next start takes up
    // these values and named profiles change only through BParamsAddClick.
    if (!writeProfile(SavedProfile))
        ShowError(QString(), LastMessage);
}

void TFormCK63::BOkClick()
{
    // Fields without a number become "0" before saving. Each setText runs parseFields through
    // textChanged, so a bad field remembered earlier is cleared by the time the dialog closes.
    for (QLineEdit* edit : ParamFields()) {
        double value = 0;
        if (!ReadTypedNumber(edit, value))
            edit->setText(QStringLiteral("0"));
    }
    // A failed save shows its error, but the dialog still closes with mrYes and the parameters
    // stay in force for this run.
    SaveCurrentProfile();
    done(mrYes);
}

void TFormCK63::BCancelClick()
{
    // Closes without writing a profile. The texts, and the parameters already read from them, stay
    // as they are.
    done(mrCancel);
}

void TFormCK63::BParamsAddClick()
{
    const QString proposed = CBParams->currentIndex() >= 0 ? CBParams->currentText() : QString();
    QString name;
    // Asks again while the name is empty after trimming; dismissing the question leaves the list
    // and the file as they were.
    while (name.isEmpty()) {
        platform::TextQuestionRequest ask;
        ask.Caption = QStringLiteral("Сохранить профиль");
        ask.Prompt = QStringLiteral("Введите название");
        ask.Value = proposed;
        const std::optional<QString> answer = platform::CurrentMessageService().AskText(ask);
        if (!answer)
            return;
        name = answer->trimmed();
    }
    FlagScope updating(FUpdating, true);
    // MatchFixedString ignores case, so typing "Base" when "base" is in the list counts as the
    // same profile and asks before it is overwritten.
    const int existing = CBParams->findText(name, Qt::MatchFixedString);
    if (existing >= 0) {
        if (AskConfirmation(QStringLiteral("Обновить сохраненный профиль?"), mbYes | mbCancel) != mrYes)
            return;
        CBParams->setCurrentIndex(existing);
    } else {
        CBParams->addItem(name);
        CBParams->setCurrentIndex(CBParams->count() - 1);
    }
    if (!writeProfile(name))
        ShowError(QString(), LastMessage);
}

void TFormCK63::CBParamsChange()
{
    // With no entry selected there is no section to read, and reading one anyway would empty the
    // fields.
    if (FUpdating || CBParams->currentIndex() < 0)
        return;
    FlagScope updating(FUpdating, true);
    readProfile(CBParams->currentText());
    // FZone still holds the earlier zone here, so a profile without a zone keeps it. Setting FZone
    // before this step would lose it.
    if (CBCKZona->currentText().isEmpty())
        CBCKZona->setEditText(QStringLiteral("%1-я зона").arg(FZone));
    FZone = zoneOfText();
}

void TFormCK63::EDXChange(QLineEdit* Edit)
{
    // Texts from a profile are taken as stored; only typing is filtered. The filter comes before
    // parseFields so that the parameters are read from the text that remains.
    if (!FUpdating)
        FilterNumericEdit(Edit, 15, 4);
    parseFields();
}

void TFormCK63::CBCKZonaChange()
{
    FZone = zoneOfText();
}

// Takes lines of "east,north" and appends "[latitude,longitude]" for each to Result, separated by
// commas. The comma divides the two numbers, so a decimal comma makes more than two parts and the
// line is refused. A bad line throws, leaving the vertices before it in Result.
void ConvertVertexList(const TFormCK63& Form, const QString& Text, QString& Result)
{
    QString text = Text;
    // With both line ends made the same, CR, LF and CR LF all split alike; the empty part that CR
    // LF gives is dropped.
    text.replace(QLatin1Char('\n'), QLatin1Char('\r'));
    for (const QString& line : text.split(QLatin1Char('\r'), Qt::SkipEmptyParts)) {
        const QStringList xy = line.split(QLatin1Char(','));
        if (xy.size() != 2)
            notANumber(line);
        const double east = numberOf(xy[0]);
        const double north = numberOf(xy[1]);
        const TCk63Pair geo = Form.Sk63ToWgs84(north, east);
        if (!Result.isEmpty())
            Result += QLatin1Char(',');
        Result += QLatin1Char('[') + FloatToStrGeneral(geo.First) + QLatin1Char(',') +
                  FloatToStrGeneral(geo.Second) + QLatin1Char(']');
    }
}

QStringList TFormCK63::CheckPageLines(const QString& Vertices) const
{
    QString list;
    ConvertVertexList(*this, Vertices, list);
    // The map is centred on the first vertex: from "[48.1,35.2],[48.2,35.3]" this keeps
    // "[48.1,35.2", and the loop below takes off the bracket.
    QString centre = list.left(list.indexOf(QLatin1Char(']')));
    while (centre.startsWith(QLatin1Char('[')))
        centre.remove(0, 1);
    const QString polygon = VertexListToScript(list);
    // Two escapes for two layers: the key is percent-encoded as part of a URL, then the whole
    // address is HTML-escaped as an attribute value, which turns its "&" into "&amp;".
    const QString api = (WebMapSettings.GoogleMapsApi + QStringLiteral("/maps/api/js?v=3&key=") +
                         QString::fromLatin1(QUrl::toPercentEncoding(WebMapSettings.GoogleMapsKey)) +
                         QStringLiteral("&sensor=false&libraries=geometry"))
                            .toHtmlEscaped();
    QStringList page = {
        QStringLiteral("<!DOCTYPE html>"),
        QStringLiteral("<html>"),
        QStringLiteral("<head>"),
        QStringLiteral("<meta name=\"viewport\" content=\"initial-scale=1.0, user-scalable=no\">"),
        QStringLiteral("<meta charset=\"windows-1251\">"),
        QStringLiteral("<style>html, body, #map-canvas {margin: 0;padding: 0;height: 100%;}</style>"),
        QStringLiteral("<script src=\"") + api + QStringLiteral("\"></script>"),
        QStringLiteral("<script src=\"proj4js-combined.js\"></script>"),
        QStringLiteral("<script src=\"defs/GOOGLE.js\"></script>"),
        QStringLiteral("<script>"),
        QStringLiteral("var map;"),
        QStringLiteral("function initialize() {"),
        QStringLiteral("  var mapOptions = {"),
        QStringLiteral("    panControl: true,"),
        QStringLiteral("    zoomControl: true,"),
        QStringLiteral("    mapTypeControl: true,"),
        QStringLiteral("    scaleControl: true,"),
        QStringLiteral("    streetViewControl: false,"),
        QStringLiteral("    zoom: 16,"),
        QStringLiteral("    center: new google.maps.LatLng(") + centre + QStringLiteral("),"),
        QStringLiteral("    mapTypeId: google.maps.MapTypeId.SATELLITE,"),
        QStringLiteral("    mapTypeControlOptions: {style: google.maps.MapTypeControlStyle.DROPDOWN_MENU},"),
        QStringLiteral("    zoomControlOptions: {position: google.maps.ControlPosition.TOP_RIGHT}"),
        QStringLiteral("  };"),
        QStringLiteral("  map = new google.maps.Map(document.getElementById('map-canvas'), mapOptions);"),
    };
    // Without a WMS address the page shows the satellite map and the polygon only. With one, each
    // 256-pixel tile becomes a bounding box in EPSG:900913. Tile rows count southwards, so the
    // lower left corner uses coord.y + 1: tile (1, 0) at zoom 1 spans world points (128, 128) to
    // (256, 0).
    if (!WebMapSettings.PublicMapWms.isEmpty())
        page << QStringLiteral("  var wms = ") + JsonStringLiteral(WebMapSettings.PublicMapWms) +
                    QLatin1Char(';')
             << QStringLiteral("  var PublicUKR = new google.maps.ImageMapType({")
             << QStringLiteral("    getTileUrl: function(coord, zoom) {")
             << QStringLiteral("      var proj = map.getProjection();")
             << QStringLiteral("      var zfactor = Math.pow(2, zoom);")
             << QStringLiteral("      var ll = proj.fromPointToLatLng(new google.maps.Point(coord.x * 256 / "
                               "zfactor, (coord.y + 1) * 256 / zfactor));")
             << QStringLiteral(
                    "      var ur = proj.fromPointToLatLng(new google.maps.Point((coord.x + 1) * 256 "
                    "/ zfactor, coord.y * 256 / zfactor));")
             << QStringLiteral("      var src = new Proj4js.Proj('WGS84');")
             << QStringLiteral("      var dst = new Proj4js.Proj('GOOGLE');")
             << QStringLiteral(
                    "      var p1 = Proj4js.transform(src, dst, new Proj4js.Point(ll.lng(), ll.lat()));")
             << QStringLiteral(
                    "      var p2 = Proj4js.transform(src, dst, new Proj4js.Point(ur.lng(), ur.lat()));")
             << QStringLiteral(
                    "      return wms + \"/geowebcache/service/wms?tiled=true\" + \"&version=1.1.1\" + "
                    "\"&request=GetMap\" + \"&layers=kadastr\" + \"&styles=\" + "
                    "\"&format=image/png\" + \"&TRANSPARENT=TRUE\" + \"&srs=EPSG:900913\" + "
                    "\"&bbox=\" + [p1.x, p1.y, p2.x, p2.y].join(\",\") + \"&width=256\" + "
                    "\"&height=256\";")
             << QStringLiteral("    },") << QStringLiteral("    tileSize: new google.maps.Size(256, 256),")
             << QStringLiteral("    opacity: 0.85,") << QStringLiteral("    isPng: true,")
             << QStringLiteral("    name: \"PublicUKR\",") << QStringLiteral("    alt: \"Публична карта\"")
             << QStringLiteral("  });") << QStringLiteral("  map.overlayMapTypes.push(PublicUKR);");
    // A Google Maps polygon closes itself, so the vertex list need not repeat its first point.
    page << QStringLiteral("  var RgnLatlng = [") + polygon + QStringLiteral("];")
         << QStringLiteral("  var Rgn = new google.maps.Polygon({") << QStringLiteral("    paths: RgnLatlng,")
         << QStringLiteral("    strokeColor: \"#0000FF\",") << QStringLiteral("    strokeOpacity: 0.8,")
         << QStringLiteral("    strokeWeight: 2,") << QStringLiteral("    fillColor: \"#0000FF\",")
         << QStringLiteral("    fillOpacity: 0.35") << QStringLiteral("  });")
         << QStringLiteral("  Rgn.setMap(map);") << QStringLiteral("}")
         << QStringLiteral("window.addEventListener('load', initialize);") << QStringLiteral("</script>")
         << QStringLiteral("</head>") << QStringLiteral("<body>")
         << QStringLiteral("<div id=\"map-canvas\"></div>") << QStringLiteral("</body>")
         << QStringLiteral("</html>");
    return page;
}

bool TFormCK63::WriteCheckPage(const QString& Vertices)
{
    LastMessage.clear();
    QStringList lines;
    try {
        // All converting is done before the file is touched, so a bad vertex or parameter leaves
        // an earlier page as it was and its text goes to LastMessage.
        lines = CheckPageLines(Vertices);
    } catch (const std::exception& e) {
        LastMessage = QString::fromStdString(e.what());
        return false;
    }
    QByteArray bytes;
    // The bytes have to be Windows-1251 because the page's meta tag declares that charset;
    // otherwise the Cyrillic layer title would come out garbled.
    for (const QString& line : std::as_const(lines))
        bytes += engine::Cp1251Encode(line + QStringLiteral(" \r\n"));
    QDir().mkpath(QFileInfo(FCheckPageFile).absolutePath());
    QSaveFile out(FCheckPageFile);
    // QSaveFile writes to a temporary file and replaces the page only in commit, which is reached
    // after a complete write. On a failure before that, the earlier page stays.
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit()) {
        LastMessage =
            QStringLiteral("Ошибка записи файла: \"%1\".").arg(QDir::toNativeSeparators(FCheckPageFile));
        return false;
    }
    // Comes after the commit, since the page does not exist under its final name until then.
    ShellOpenFile(this, FCheckPageFile);
    return true;
}
