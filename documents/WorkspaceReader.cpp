/*
 * Fills one map window from the lines of a workspace file. A single pass skips the lines of
 * earlier windows, then hands each line of the wanted one to the handler of its section until the
 * next window begins. The order of lines matters: a line that opens a layer makes it current, the
 * layer and label keys after it change that layer, and the catalogue lines need the layers already
 * open. The view is only noted on the way and set at the end. The outermost function adds the
 * window's update bracket, its finishing steps and its closing on failure.
 */
#include "documents/WorkspaceReader.h"

#include "app/mapwindow/MapWindowContext.h"
#include "app/mapwindow/ObjectProcessHooks.h"
#include "core/base/Files.h"
#include "core/base/GlobalVar.h"
#include "core/base/Messages.h"
#include "core/base/Strings.h"
#include "core/coords/Projections.h"
#include "core/layers/LayerLookup.h"
#include "core/layers/WindowCaptions.h"
#include "core/layers/WorkLayers.h"
#include "core/remote/RemoteNames.h"
#include "core/settings/MapGlobal.h"
#include "core/settings/StyleText.h"
#include "documents/MapWindowWorkspace.h"
#include "documents/WorkspaceFormat.h"
#include "engine/Dataset.h"
#include "engine/Layer.h"
#include "engine/Map.h"
#include "engine/MapEngineError.h"
#include "engine/support/FileNoCase.h"
#include "engine/support/NativeFileName.h"
#include "engine/view/Labels.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <memory>
#include <optional>

namespace {

const QString OpenOperation = QStringLiteral("Открыть рабочий набор");

// The program's own temporary and cache folders: only there is a "CC" workspace its own.
bool IsProgramScratchFile(const QString& File)
{
    // The folder must be the same one, not a parent: a file in a subfolder of the temporary folder
    // does not match. Both sides are made absolute and cleaned before the comparison, which
    // ignores letter case.
    const QString folder = QDir::cleanPath(QFileInfo(File).absolutePath());
    for (const QString& own :
         {GlobalVar.Settings.TmpDir, GlobalVar.Settings.ObjsDir + QStringLiteral("/Temp"),
          GlobalVar.Settings.CacheDir})
        if (!own.isEmpty() &&
            folder.compare(QDir::cleanPath(QFileInfo(own).absoluteFilePath()), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// One reading of one window, made for a single Run or Read and then dropped. Between lines it
// keeps the current layer and label, the folders learnt from files that moved and the view still
// to be set. It does not own the records and labels it points to, and WindowNumber_ is the
// caller's variable, changed in place.
class WorkspaceReading {
public:
    WorkspaceReading(TWorkspaceWindow& Window, const QString& File, int& WindowNumber)
        : W_(Window), File_(File), WindowNumber_(WindowNumber)
    {
        // Missing files are first tried beside the workspace; once the user has located one, its
        // folder takes over (see openLayerFile).
        SearchFolder_ = RemoveTrailingBackslash(QFileInfo(File).absolutePath());
    }

    // Takes the whole file into memory and closes it before any line is handled, so it is not held
    // open while layers open or the user is asked, and can be deleted at the end.
    void Run()
    {
        QFile file(File_);
        if (!NativeOpen(file, File_, QIODevice::ReadOnly))
            throw engine::MapEngineError(QStringLiteral("Файл не найден: \"") + File_ +
                                         QStringLiteral("\"."));
        const QByteArray bytes = file.readAll();
        file.close();
        // Deleted however the reading ends.
        struct DeleteAfter {
            // Empty for a file that stays. The object is made before Read, so its destructor runs
            // on a normal end, on a stop by the user and on an exception; a file that could not be
            // opened does not get this far.
            QString File;
            ~DeleteAfter()
            {
                if (!File.isEmpty())
                    QFile::remove(File);
            }
        } deleteAfter{QFileInfo(File_).fileName().startsWith(QStringLiteral("CC")) &&
                              IsProgramScratchFile(File_)
                          ? File_
                          : QString()};
        Read(bytes);
    }

    // Windows are counted by the "/WINDOW" lines, the first part being window 1. Asked for window
    // 1 of two, lines are handled with counter 1 until a "/WINDOW" line makes it 2; WindowNumber_
    // then becomes 2 and the pass ends. Asked for window 2, that same line makes the numbers equal
    // and the lines after it are handled. With no further "/WINDOW", or after a stop by the user,
    // the number stays as it was.
    void Read(const QByteArray& Bytes)
    {
        const QStringList lines = ReadWorkspaceLines(Bytes);
        W_.SetCoordPrecision(2);
        int counter = 1;
        for (const QString& line : lines) {
            TWorkspaceCommand c;
            if (!ParseWorkspaceLine(line, c))
                continue;
            if (c.Section == QStringLiteral("/WINDOW"))
                ++counter;
            if (WindowNumber_ > counter)
                continue;
            if (WindowNumber_ < counter) {
                WindowNumber_ = counter;
                break;
            }
            if (c.Section == QStringLiteral("/LAYER")) {
                if (!layerLine(c))
                    break; // the user stopped the reading
            } else if (c.Section == QStringLiteral("/LABEL")) {
                labelLine(c);
            } else if (c.Section == QStringLiteral("/MAP")) {
                mapLine(c);
            } else if (c.Section == QStringLiteral("/CADASTRE")) {
                cadastreLine(c);
            } else if (c.Section == QStringLiteral("/DMF")) {
                dmfLine(c);
            }
        }
        // Reached after each way out of the loop, so a view noted before a stop is still set.
        applyView();
    }

private:
    // A "Zoom" line holds the zoom per unit of paper width, so it is multiplied by the paper width
    // of this window: 0.5 on a paper 20 wide gives a zoom of 10. A "ZoomCenter" zoom is taken as
    // it is. The width is asked here, once the map unit has been set.
    void applyView()
    {
        if (!PendingView_)
            return;
        engine::Map& map = W_.Map();
        const PendingView v = *PendingView_;
        PendingView_.reset();
        map.ZoomTo(v.Relative ? v.Zoom * map.PaperWidth() : v.Zoom, v.X, v.Y);
    }

    // ---- /LAYER ----

    // False when the user stopped the reading.
    bool layerLine(const TWorkspaceCommand& C)
    {
        // Each line that starts a layer clears the current layer and label first. When the layer
        // then does not open or is skipped, the keys that follow find no current layer and are
        // dropped instead of changing the layer before it.
        if (C.Key == QStringLiteral("File")) {
            Current_ = nullptr;
            Label_ = nullptr;
            return openLayerFile(C.Value);
        }
        if (C.Key == QStringLiteral("Query")) {
            Current_ = nullptr;
            Label_ = nullptr;
            TMapXLayer* rec = nullptr;
            if (W_.OpenQueryLayer(C.Value, rec))
                Current_ = rec;
            // A query that gives no layer is no reason to stop; only a stop in the locate dialog
            // returns false.
            return true;
        }
        if (C.Key == QStringLiteral("Empty")) {
            Current_ = nullptr;
            Label_ = nullptr;
            return true;
        }
        if (Current_ && Current_->Layer)
            applyLayerKey(*Current_, C.Key, C.Value);
        return true;
    }

    // Files of these kinds are looked for when missing; a name with another extension goes on to
    // the opener without a search. The comparison is exact, so Ext must be lower case and have its
    // dot.
    static bool isSearchedExtension(const QString& Ext)
    {
        static const QStringList exts{".tab", ".shp", ".tif", ".tiff", ".sid", ".geo", ".xml", ".json"};
        return exts.contains(Ext);
    }

    // The file, when a name without folder, in the workspace's folder.
    QString placed(const QString& Name) const
    {
        // A name that starts with "*" and an absolute path are passed on as they are; "roads.tab"
        // or "sub/roads.tab" becomes a path under the workspace's folder.
        if (Name.startsWith(QChar('*')) || QDir::isAbsolutePath(Name))
            return Name;
        return QDir::cleanPath(SearchFolderOfFile_() + QLatin1Char('/') + Name);
    }
    QString SearchFolderOfFile_() const { return RemoveTrailingBackslash(QFileInfo(File_).absolutePath()); }

    // Turns the value of a "File" line into an open layer: takes off the read-only mark, finds
    // where the file lies now, then reuses a layer already open on it or opens a new one at the
    // top. Returns false only for a stop by the user; an empty name, a skipped file and an opener
    // that gives false all return true with no current layer.
    bool openLayerFile(QString Value)
    {
        // The writer ends the name with " [readonly]". The mark goes together with its space, so
        // "a.tab [readonly]" leaves "a.tab" for the tests below.
        const bool readOnly = Value.contains(QStringLiteral("[readonly]"));
        Value.remove(QStringLiteral(" [readonly]"));
        if (IsRemoteFileName(Value)) {
            // A server table's name is a connection, not a path: it is neither placed nor located.
            if (TMapXLayer* open = findOpenLayer(Value)) {
                Current_ = open;
                return true;
            }
            TMapXLayer* rec = nullptr;
            if (W_.OpenLayerFile(Value, RemoteFileExt, readOnly, true, rec))
                Current_ = rec;
            return true;
        }
        QString name = WorkspacePathValue(Value);
        if (name.isEmpty())
            return true;
        const QString ext = FileExtLower(DecodeFileName(name));
        // Only a file that is not where the workspace puts it is looked for, in three steps: the
        // folder the catalogue was found in, the search folder, the user.
        if (isSearchedExtension(ext) && !FileExistsQuiet(DecodeFileName(placed(name)))) {
            const QString written = name;
            const QString fileName = QFileInfo(DecodeFileName(written)).fileName();
            const QString folder = QFileInfo(DecodeFileName(written)).path();
            // Noted before it is known where the catalogue went; the rule below needs both the
            // written and the found folder.
            if (ExtractFileTitle(written, false) == QStringLiteral("cadastre"))
                WrittenCadastreFolder_ = folder;
            // If "D:/a/cadastre.tab" was located by the user in "E:/b", a missing catalogue table
            // written in "D:/a" is taken from "E:/b" without a question. The new path is not
            // checked here but left to the opener. Tables written in another folder do not follow
            // this rule.
            if (IsCatalogueTableFile(written) && folder == WrittenCadastreFolder_ &&
                !FoundCadastreFolder_.isEmpty()) {
                name = FoundCadastreFolder_ + QLatin1Char('/') + fileName;
            } else if (!SearchFolder_.isEmpty() &&
                       FileExistsQuiet(engine::FindFileNoCase(SearchFolder_, fileName))) {
                name = engine::FindFileNoCase(SearchFolder_, fileName);
            } else {
                // The question is made at the first file that needs it and kept for the whole
                // reading, so a tick to skip all that follow holds for later files too.
                if (!Locate_)
                    Locate_ = W_.NewMissingFileQuestion(SearchFolderOfFile_());
                if (Locate_->SkipAll())
                    return true;
                QString found;
                const int answer = Locate_->Ask(written, found);
                if (answer == mrIgnore)
                    return true;
                // Any answer but yes or skip ends the reading of this window; the layers opened so
                // far stay.
                if (answer != mrYes)
                    return false;
                name = found;
                const QString folder = QFileInfo(name).absolutePath();
                if (ExtractFileTitle(name, false) == QStringLiteral("cadastre"))
                    FoundCadastreFolder_ = folder;
                // The next missing file is tried in this folder before the user is asked again, so
                // one answer can serve a whole set of files moved together.
                SearchFolder_ = folder;
            }
        } else {
            name = placed(name);
        }
        // A file listed twice, or already open in the window, gives no second layer: the keys
        // after this line change the open one.
        if (TMapXLayer* open = findOpenLayer(name)) {
            Current_ = open;
            return true;
        }
        TMapXLayer* rec = nullptr;
        if (W_.OpenLayerFile(name, ext, readOnly, true, rec))
            Current_ = rec;
        return true;
    }

    // The lookup by file comes first. The loop then compares the names as plain text in any letter
    // case, which also serves names that are not paths, such as those of server tables. Null when
    // no record matches.
    TMapXLayer* findOpenLayer(const QString& Name) const
    {
        if (TMapXLayer* rec = FindLayerByFile(W_.Layers(), Name))
            return rec;
        for (TMapXLayer* rec : W_.Layers())
            if (rec && !rec->FileName.isEmpty() && rec->FileName.compare(Name, Qt::CaseInsensitive) == 0)
                return rec;
        return nullptr;
    }

    static engine::Style styleOf(const QString& Value) { return TextToStyle(Value, CurrentStyle); }

    // The value is converted once to a yes/no, a whole number and a real, and the key picks the
    // form it needs. A number that does not parse leaves the property as it was, and a key not
    // listed here is passed over.
    void applyLayerKey(TMapXLayer& Rec, const QString& Key, const QString& Value)
    {
        engine::Layer& l = *Rec.Layer;
        engine::LabelProperties& lp = l.LabelProperties();
        const bool b = WorkspaceBoolValue(Value);
        const auto i = WorkspaceIntValue(Value);
        const auto r = WorkspaceRealValue(Value);
        if (Key == QStringLiteral("Visible"))
            l.SetVisible(b);
        else if (Key == QStringLiteral("Selectable"))
            l.SetSelectable(b);
        else if (Key == QStringLiteral("AutoLabel"))
            l.SetAutoLabel(b);
        else if (Key == QStringLiteral("LabelProperties.Style"))
            lp.SetStyle(styleOf(Value));
        else if (Key == QStringLiteral("LabelProperties.Visible"))
            lp.SetVisible(b);
        else if (Key == QStringLiteral("LabelProperties.LabelZoom"))
            lp.SetLabelZoom(b);
        else if (Key == QStringLiteral("LabelProperties.LabelZoomMin")) {
            // The limits are taken only while label zoom is on, so the "LabelZoom" line must come
            // before them; the writer keeps that order.
            if (r && lp.LabelZoom())
                lp.SetLabelZoomMin(*r);
        } else if (Key == QStringLiteral("LabelProperties.LabelZoomMax")) {
            if (r && lp.LabelZoom())
                lp.SetLabelZoomMax(*r);
        } else if (Key == QStringLiteral("LabelProperties.LineType")) {
            if (i)
                lp.SetLineType(*i);
        } else if (Key == QStringLiteral("LabelProperties.Offset")) {
            if (i)
                lp.SetOffset(qint16(*i));
        } else if (Key == QStringLiteral("LabelProperties.Parallel"))
            lp.SetParallel(b);
        else if (Key == QStringLiteral("LabelProperties.Duplicate"))
            lp.SetDuplicate(b);
        else if (Key == QStringLiteral("LabelProperties.Overlap"))
            lp.SetOverlap(b);
        else if (Key == QStringLiteral("LabelProperties.LabelMax")) {
            if (i)
                lp.SetLabelMax(qint16(*i));
        } else if (Key == QStringLiteral("LabelProperties.DataField"))
            SetLabelField(Rec, Value);
        else if (Key == QStringLiteral("LabelProperties.Position")) {
            if (i)
                lp.SetPosition(*i);
        } else if (Key == QStringLiteral("LabelProperties.LabelPartialObjects"))
            lp.SetLabelPartialObjects(b);
        else if (Key == QStringLiteral("ZoomLayer"))
            l.SetZoomLayer(b);
        else if (Key == QStringLiteral("ZoomMin")) {
            if (r)
                l.SetZoomMin(*r);
        } else if (Key == QStringLiteral("ZoomMax")) {
            if (r)
                l.SetZoomMax(*r);
        } else if (Key == QStringLiteral("OverrideStyle"))
            l.SetOverrideStyle(b);
        else if (Key == QStringLiteral("Style"))
            l.SetStyle(styleOf(Value));
        else if (Key == QStringLiteral("ShowLineDirection"))
            l.SetShowLineDirection(b);
        else if (Key == QStringLiteral("ShowCentroids"))
            l.SetShowCentroids(b);
        else if (Key == QStringLiteral("ShowNodes"))
            l.SetShowNodes(b);
        else if (Key == QStringLiteral("Cadastre"))
            Rec.IsCatalogue = b;
        else if (Key == QStringLiteral("Hidden"))
            Rec.Hidden = b;
    }

public:
    // The labels of Rec take their text from Field of the layer's dataset; a name that is not a
    // field becomes a computed field with the same expression. Any failure leaves the labels
    // without a field.
    static void SetLabelField(TMapXLayer& Rec, const QString& Field)
    {
        engine::LabelProperties& lp = Rec.Layer->LabelProperties();
        // Cleared first, so that the early returns and a failed AddField leave no field of an
        // earlier setting behind.
        lp.SetDataField(QString());
        if (Field.isEmpty())
            return;
        engine::Dataset* data = Rec.GetDataset();
        if (!data)
            return;
        try {
            // For "Area/10000", when no field has that name, a field is added whose name and
            // expression are both that text; SetDataField can then name it like a stored one.
            if (!DatasetHasField(*data, Field))
                data->AddField(Field, Field);
            lp.SetDataset(data->Name());
            lp.SetDataField(Field);
        } catch (const std::exception&) {
            // An expression that does not parse: no label text.
        }
    }

private:
    // ---- /LABEL ----

    void labelLine(const TWorkspaceCommand& C)
    {
        // Label keys belong to the layer opened last; without one they are dropped.
        if (!Current_ || !Current_->Layer)
            return;
        engine::Layer& layer = *Current_->Layer;
        if (C.Key == QStringLiteral("Index")) {
            // Cleared before the search: if the feature or its label is not found, the keys that
            // follow must not reach the label before it.
            Label_ = nullptr;
            try {
                const engine::Feature f = layer.GetFeatureByKey(C.Value);
                engine::Labels& labels = layer.Labels();
                // A feature without a label gets one asked for at its own label point, so that
                // there is something to change. The loop then takes the label's address from the
                // list, comparing the keys as text, the form the file holds them in.
                if (!labels.ForFeature(f.FeatureKey())) {
                    const engine::Point at = f.LabelPoint();
                    layer.LabelAtPoint(at.X, at.Y);
                }
                for (int i = 1; i <= labels.Count(); ++i)
                    if (QString::number(labels.Item(i).FeatureKey()) == C.Value) {
                        Label_ = &labels.Item(i);
                        break;
                    }
            } catch (const std::exception&) {
                // A label that cannot be found: its keys are passed over.
            }
            return;
        }
        if (!Label_)
            return;
        engine::Label& l = *Label_;
        const auto i = WorkspaceIntValue(C.Value);
        const auto r = WorkspaceRealValue(C.Value);
        try {
            if (C.Key == QStringLiteral("AnchorX")) {
                // The coordinates come on separate lines; each line sets its own and keeps the
                // other as it stands.
                if (r)
                    l.SetAnchor(*r, l.AnchorY());
            } else if (C.Key == QStringLiteral("AnchorY")) {
                if (r)
                    l.SetAnchor(l.AnchorX(), *r);
            } else if (C.Key == QStringLiteral("Angle")) {
                if (i)
                    l.SetAngle(qint16(*i));
            } else if (C.Key == QStringLiteral("Caption"))
                l.SetCaption(WorkspaceCaptionValue(C.Value));
            else if (C.Key == QStringLiteral("LineType")) {
                if (i)
                    l.SetLineType(*i);
            } else if (C.Key == QStringLiteral("MultiSegment"))
                l.SetMultiSegment(WorkspaceBoolValue(C.Value));
            else if (C.Key == QStringLiteral("Offset")) {
                if (i)
                    l.SetOffset(*i);
            } else if (C.Key == QStringLiteral("Position")) {
                if (i)
                    l.SetPosition(*i);
            } else if (C.Key == QStringLiteral("Style"))
                l.SetStyle(styleOf(C.Value));
            else if (C.Key == QStringLiteral("Visible"))
                l.SetVisible(WorkspaceBoolValue(C.Value));
        } catch (const std::exception&) {
            // A value the label refuses is ignored like one that does not parse.
        }
    }

    // ---- /MAP ----

    void mapLine(const TWorkspaceCommand& C)
    {
        engine::Map& map = W_.Map();
        // A map that still has no layer at its first "/MAP" line gets the cosmetic layer before
        // its keys are applied.
        if (map.Layers().Count() == 0)
            W_.AddCosmeticLayer();
        if (C.Key == QStringLiteral("Zoom") || C.Key == QStringLiteral("ZoomCenter")) {
            // "0.5,100,200" gives zoom 0.5 and centre 100, 200. A missing field counts as 0, while
            // one that does not parse keeps the value of an earlier line, or 0 if there was none.
            // A zoom of 0, which the writer puts when the paper has no width, notes no view.
            double* last[3] = {&Zoom_, &X_, &Y_};
            for (int k = 0; k < 3; ++k) {
                const QString field =
                    ExtractField(C.Value, QStringLiteral(","), QStringLiteral("0"), k + 1, false);
                if (const auto v = WorkspaceRealValue(field.isEmpty() ? QStringLiteral("0") : field))
                    *last[k] = *v;
            }
            // Applied when the window's part is read, in the map unit the part sets (it follows
            // the view in the file).
            if (Zoom_ > 0)
                PendingView_ = {C.Key == QStringLiteral("Zoom"), Zoom_, X_, Y_};
        } else if (C.Key == QStringLiteral("Rotation")) {
            if (const auto v = WorkspaceRealValue(C.Value))
                map.SetRotation(*v);
        } else if (C.Key == QStringLiteral("DisplayCoordSys")) {
            // The display system changes only when the clause parses and a coordinate system can
            // be made from it; otherwise the map keeps the one it has.
            mxProjection projection;
            engine::CoordSys cs;
            if (ProjectionFromClause(C.Value, projection) && ProjectionToCoordSys(projection, cs))
                map.SetDisplayCoordSys(cs);
        } else if (C.Key == QStringLiteral("MapUnit")) {
            if (const auto v = WorkspaceIntValue(C.Value))
                map.SetMapUnit(*v);
        } else if (C.Key == QStringLiteral("AreaUnit")) {
            if (const auto v = WorkspaceIntValue(C.Value))
                map.SetAreaUnit(*v);
        }
    }

    // ---- /CADASTRE, /DMF ----

    void cadastreLine(const TWorkspaceCommand& C)
    {
        // The catalogue layer must be open by now, so these lines have to follow the layer lines;
        // without it they are dropped, the coordinate precision too.
        if (!W_.HasCatalogue())
            return;
        if (C.Key == QStringLiteral("Params")) {
            W_.RestoreWorkSet(C.Value);
        } else if (C.Key == QStringLiteral("Query")) {
            // Only the first two lists of this form are used: "3;5,7;x" restores "3;5,7".
            W_.RestoreWorkSet(ExtractField(C.Value, QStringLiteral(";"), QString(), 1, false) +
                              QLatin1Char(';') +
                              ExtractField(C.Value, QStringLiteral(";"), QString(), 2, false));
        } else if (C.Key == QStringLiteral("CoordPre")) {
            int digits = 0, k = 0;
            // The leading digits are read until another character comes or the number reaches 100,
            // so a long row of digits cannot overflow. "3" gives 3; "12345" stops at 123, lies
            // outside 2 to 4 and gives 2, as does text without digits.
            while (k < C.Value.size() && C.Value[k].isDigit() && digits < 100)
                digits = digits * 10 + C.Value[k++].digitValue();
            W_.SetCoordPrecision(digits >= 2 && digits <= 4 ? digits : 2);
        }
    }

    void dmfLine(const TWorkspaceCommand& C)
    {
        if (C.Key != QStringLiteral("Catalog"))
            return;
        // A reference to the window's own setting: it is written at once and cleared again when
        // the DMF file is missing or does not load, so the name of a catalogue that failed is not
        // kept.
        QString& catalogue = W_.DmfCatalogue();
        catalogue = WorkspacePathValue(C.Value);
        if (catalogue.isEmpty())
            return;
        // The DMF file is the catalogue folder's name + ".dmf" in any case ("plan" of "Plan.dmf").
        const QFileInfo folder(catalogue);
        const QString dmf = engine::FindFileNoCase(folder.path(), folder.fileName() + QStringLiteral(".dmf"));
        if (!FileExistsQuiet(dmf)) {
            ShowWarning(QStringLiteral("Не найден связанный файл DMF. Работать с каталогом невозможно."));
            catalogue.clear();
            return;
        }
        if (!W_.LoadLinkedDmf(dmf)) {
            ShowError(QString(), LastMessage);
            catalogue.clear();
        }
    }

    TWorkspaceWindow& W_;
    QString File_;
    int& WindowNumber_;
    TMapXLayer* Current_ = nullptr;
    engine::Label* Label_ = nullptr;
    // The search folder is tried before the user is asked; the other two are the catalogue's
    // folder as the workspace writes it and as the user found it.
    QString SearchFolder_, WrittenCadastreFolder_, FoundCadastreFolder_;
    // The last numbers of the view lines, kept between lines for fields that do not parse.
    double Zoom_ = 0, X_ = 0, Y_ = 0;
    struct PendingView {
        bool Relative = false; // zoom per paper unit
        double Zoom = 0, X = 0, Y = 0;
    };
    std::optional<PendingView> PendingView_;
    std::unique_ptr<TMissingFileQuestion> Locate_;
};

} // namespace

void ReadWorkspace(TWorkspaceWindow& Window, const QString& File, int& WindowNumber)
{
    WorkspaceReading(Window, File, WindowNumber).Run();
}

void ReadWorkspaceBytes(TWorkspaceWindow& Window, const QByteArray& Bytes, const QString& File,
                        int& WindowNumber)
{
    WorkspaceReading(Window, File, WindowNumber).Read(Bytes);
}

bool OpenWorkspace(MapWindowContext& Window, const QString& File, int& WindowNumber)
{
    {
        TLayersUpdateGuard update(Window);
        try {
            MapWindowWorkspace target(Window);
            ReadWorkspace(target, File, WindowNumber);
            // The finishing steps run inside the update bracket, after the lines are applied.
            // Finish is called by hand within the try, so an error it raises is reported like one
            // of the reading.
            Window.InitAfterOpen();
            Window.SetNew(false);
            Window.FitCoordSysBounds();
            update.Finish();
        } catch (const std::exception& e) {
            LastMessage.clear();
            QApplication::restoreOverrideCursor();
            ShowError(QStringLiteral("Ошибка"),
                      OperationErrorText(OpenOperation, QString::fromUtf8(e.what())));
            // The bracket ends before the window goes, so that the file watch runs again.
            const QString message = LastMessage;
            try {
                update.Finish();
            } catch (const std::exception&) {
                // The window goes in any case.
            }
            Window.CloseWindow();
            // Whatever closing the window does to LastMessage, the caller finds the text from the
            // error there.
            LastMessage = message;
            return false;
        }
    }
    Window.SetTitle(MapWindowCaption(Window.Map()));
    // Turned on only after the reading, which itself moves the view.
    Window.SetReportViewChanges(true);
    return true;
}
