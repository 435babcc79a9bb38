/*
 * Reads one window of a MapInfo workspace and applies its clauses to the map as they come.
 * MapInfoReading first collects the tables, then walks the lines again and dispatches each on its
 * leading words. The order of clauses matters: MAP FROM fills the list of layers, LAYER picks one
 * by number, LABEL resets that layer's labels, and the label clauses after it build on that state.
 * OpenMapInfoWorkspace wraps this for a real map window and closes it when the reading throws or
 * leaves the map without layers.
 */
#include "documents/MapInfoWorkspaceReader.h"

#include "app/mapwindow/MapWindowContext.h"
#include "core/base/Files.h"
#include "core/base/Messages.h"
#include "core/base/Strings.h"
#include "core/coords/Projections.h"
#include "core/layers/LayerLookup.h"
#include "core/layers/WindowCaptions.h"
#include "core/layers/WorkLayers.h"
#include "core/settings/MapGlobal.h"
#include "documents/MapInfoTables.h"
#include "documents/MapWindowWorkspace.h"
#include "documents/WorkspaceFormat.h"
#include "engine/Dataset.h"
#include "engine/Layer.h"
#include "engine/Map.h"
#include "engine/MapEngineError.h"
#include "engine/support/NativeFileName.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <memory>

namespace {

const QString MapInfoOperation = QStringLiteral("Открыть рабочий набор Mapinfo");

void showMapInfoError(const QString& Text)
{
    ShowError(QStringLiteral("Ошибка"),
              QStringLiteral("Операция: ") + MapInfoOperation + QLatin1Char('\r') + Text);
}

// The tokens of one statement line and the reader's access to them (positions from 1).
class Tokens {
public:
    explicit Tokens(const QString& Line) : Line_(Line)
    {
        int count = 0;
        TokenizeQuoted(Line, Words_, count);
    }
    // A position past the end gives an empty string, so callers may ask for the word after a
    // keyword without checking that there is one.
    QString Raw(int N) const { return N >= 1 && N <= Words_.size() ? Words_[N - 1] : QString(); }
    QString Upper(int N) const { return Raw(N).toUpper(); }
    // The token cut from its first "-" or digit to its last digit; empty when it holds neither.
    QString Number(int N) const
    {
        // Drops the punctuation left around a number: "0," gives "0", "-12.5)" gives "-12.5", and
        // a lone "," or "-" gives an empty string.
        const QString t = Raw(N);
        qsizetype first = -1, last = -1;
        for (qsizetype i = 0; i < t.size(); ++i) {
            if (first < 0 && (t[i] == u'-' || t[i].isDigit()))
                first = i;
            if (t[i].isDigit())
                last = i;
        }
        if (first < 0 || last < first)
            return {};
        return t.mid(first, last - first + 1);
    }
    int Index(const QString& Word) const
    {
        // The first match wins, in any case. A miss is -1, so callers test for a position above 0
        // before reading the next word.
        for (int i = 0; i < Words_.size(); ++i)
            if (Words_[i].compare(Word, Qt::CaseInsensitive) == 0)
                return i + 1;
        return -1;
    }
    int Count() const { return int(Words_.size()); }
    const QString& Line() const { return Line_; }

private:
    QString Line_;
    QStringList Words_;
};

class MapInfoReading {
public:
    MapInfoReading(TWorkspaceWindow& Window, const QString& File, int& WindowNumber)
        : W_(Window), File_(File), WindowNumber_(WindowNumber),
          Folder_(RemoveTrailingBackslash(QFileInfo(File).absolutePath()))
    {
    }

    void Run()
    {
        QFile file(File_);
        if (!NativeOpen(file, File_, QIODevice::ReadOnly)) {
            // A file that cannot be opened is reported and ends the reading without an exception;
            // OpenMapInfoWorkspace notices it by the map having no layers.
            showMapInfoError(QStringLiteral("Ошибка: Ошибка открытия файла \"") + File_ +
                             QStringLiteral("\"."));
            return;
        }
        const QByteArray bytes = file.readAll();
        file.close();
        Read(bytes);
    }

    void Read(const QByteArray& Bytes)
    {
        const QStringList lines = ReadWorkspaceLines(Bytes);
        // The tables declared up to the end of the window read (the next MAP FROM after its own).
        qsizetype end = lines.size();
        // With WindowNumber_ 1 and two MAP FROM lines, the second one raises maps to 2, which is
        // above 1, and end becomes its index. If no later window follows, end stays at the line
        // count and the whole file is searched.
        for (qsizetype i = 0, maps = 0; i < lines.size(); ++i)
            if (isMapFrom(Tokens(lines[i].trimmed())) && ++maps > WindowNumber_) {
                end = i;
                break;
            }
        // Runs before any clause is applied, so a table may be declared after the MAP FROM that
        // names it, and a stop by the user leaves the map untouched.
        if (!ReadMapInfoTables(
                lines.mid(0, end), Folder_, Tables_,
                [this](const QString& Missing, QString& Found) { return askMissing(Missing, Found); }))
            return; // the user stopped the reading
        int counter = 0;
        for (const QString& raw : lines) {
            const QString line = raw.trimmed();
            if (line.isEmpty() || line.startsWith(QChar('!')))
                continue;
            const Tokens t(line);
            const QString first = t.Upper(1);
            const QString two = first + QLatin1Char(' ') + t.Upper(2);
            if (two == QStringLiteral("OPEN TABLE"))
                continue; // read above
            const bool mapFrom = isMapFrom(t);
            if (mapFrom)
                ++counter;
            if (counter < WindowNumber_)
                continue;
            // The next window's MAP FROM ends the reading and hands its number back: after window
            // 1 the caller gets 2. When there is none the number stays as it was, which tells the
            // caller that this was the last window.
            if (counter > WindowNumber_) {
                WindowNumber_ = counter;
                return;
            }
            // The local flag mapFrom hides the method of the same name, hence this->. SET MAP
            // clears the current layer, so a ZOOM before the first LAYER line goes to the map and
            // one after it to that layer.
            if (mapFrom)
                this->mapFrom(line);
            else if (two == QStringLiteral("SET MAP"))
                Current_ = LabelLayer_ = -1;
            else if (first == QStringLiteral("CENTER"))
                center(line);
            else if (first == QStringLiteral("ZOOM"))
                zoom(t);
            else if (first == QStringLiteral("LAYER"))
                Current_ = WorkspaceIntValue(t.Raw(2)).value_or(-1);
            else if (first == QStringLiteral("DISPLAY"))
                display(t);
            else if (first == QStringLiteral("ARROWS") || first == QStringLiteral("CENTROIDS") ||
                     first == QStringLiteral("NODES"))
                showSwitch(t);
            else if (first == QStringLiteral("LABEL"))
                label(t);
            else if (first == QStringLiteral("PARALLEL"))
                labelSwitches(t);
            else if (first == QStringLiteral("WITH"))
                labelExpression(line);
            else if (first == QStringLiteral("VISIBILITY"))
                labelVisibility(t);
        }
    }

private:
    // ---- tables ----

    static bool isMapFrom(const Tokens& T)
    {
        return T.Upper(1) == QStringLiteral("MAP") && T.Upper(2) == QStringLiteral("FROM");
    }

    int askMissing(const QString& Missing, QString& Found)
    {
        // Made at the first missing table and kept for the whole reading, so that a skip-all
        // choice made in one question holds for the tables after it.
        if (!Locate_)
            Locate_ = W_.NewMissingFileQuestion(Folder_);
        if (Locate_->SkipAll())
            return mrIgnore;
        return Locate_->Ask(Missing, Found);
    }

    void mapFrom(const QString& Line)
    {
        static const QRegularExpression head(QStringLiteral("^map\\s+from\\s*"),
                                             QRegularExpression::CaseInsensitiveOption);
        const QRegularExpressionMatch m = head.match(Line);
        const QString rest = Line.mid(m.capturedLength());
        QStringList aliases = rest.split(QChar(','));
        for (QString& a : aliases) {
            a = a.trimmed();
            if (a.size() >= 2 && a.startsWith(QChar('"')) && a.endsWith(QChar('"')))
                a = a.mid(1, a.size() - 2);
        }
        // One slot for each alias, in list order, so that LAYER 1 means the first alias. A slot
        // stays null when its alias is unknown or its file does not open, and the numbers of the
        // other layers do not shift.
        Layers_ = QList<TMapXLayer*>(aliases.size(), nullptr);
        for (int i = int(aliases.size()) - 1; i >= 0; --i) {
            const MapInfoTableFile* entry = nullptr;
            for (const MapInfoTableFile& e : std::as_const(Tables_))
                if (e.Alias == aliases[i]) {
                    entry = &e;
                    break;
                }
            if (!entry) {
                showMapInfoError(QStringLiteral("Не найден по псевдониму: \"") + aliases[i] +
                                 QStringLiteral("\" файл таблицы."));
                continue;
            }
            // A file that already has a layer in the window is not opened again; its record is
            // shared.
            TMapXLayer* rec = FindLayerByFile(W_.Layers(), entry->File);
            if (!rec) {
                TMapXLayer* opened = nullptr;
                if (W_.OpenLayerFile(entry->File, QStringLiteral(".tab"), false, false, opened))
                    rec = opened;
            }
            Layers_[i] = rec;
        }
    }

    // ---- view ----

    void ensureLayer()
    {
        if (W_.Map().Layers().Count() == 0)
            W_.AddCosmeticLayer();
    }

    void center(const QString& Line)
    {
        // "Center (x,y)", blanks allowed anywhere between the numbers.
        QString rest = Line.mid(6);
        // Works on the text of the line, because a blank inside the brackets would split the pair
        // into separate words. "Center (37.5, 55.25)" becomes "37.5,55.25", which gives x 37.5 and
        // y 55.25.
        rest.remove(QChar('(')).remove(QChar(')')).remove(QChar(' '));
        const auto x = WorkspaceRealValue(rest.section(QChar(','), 0, 0));
        const auto y = WorkspaceRealValue(rest.section(QChar(','), 1, 1));
        if (!x || !y)
            return;
        try {
            ensureLayer();
            W_.Map().SetCenterX(*x);
            W_.Map().SetCenterY(*y);
        } catch (const std::exception&) {
            showMapInfoError(QStringLiteral("Установление центра карты."));
        }
    }

    void zoom(const Tokens& T)
    {
        // The same word serves two clauses: without a current layer it sets the zoom of the map,
        // with one it sets the zoom range of that layer.
        if (Current_ == -1) {
            const auto z = WorkspaceRealValue(T.Raw(2));
            if (!z)
                return;
            engine::Map& map = W_.Map();
            const int before = map.MapUnit();
            try {
                ensureLayer();
                // Word 4 is the unit, as in Zoom 5 Units "km". The map is switched to it only
                // while the zoom is set; without a unit the number is taken in the map's own unit.
                map.SetMapUnit(T.Count() >= 4 ? UnitCodeFromText(T.Raw(4)) : before);
                map.SetZoom(*z);
                map.SetMapUnit(before);
            } catch (const std::exception&) {
                // An exception may come between the two switches, so the old unit is put back here
                // as well.
                map.SetMapUnit(before);
                showMapInfoError(QStringLiteral("Установление масштаба карты."));
            }
            return;
        }
        engine::Layer* l = layer();
        const auto min = WorkspaceRealValue(T.Number(2));
        const auto max = WorkspaceRealValue(T.Number(3));
        if (!l || !min || !max)
            return;
        l->SetZoomLayer(true);
        l->SetZoomMin(*min);
        l->SetZoomMax(*max);
    }

    // ---- layers ----

    TMapXLayer* record() const
    {
        // Current_ counts from 1 as LAYER does, so 1 is Layers_[0]. Null covers no current layer,
        // a number outside the list and a table that did not open; the clause methods then do
        // nothing.
        if (Current_ < 1 || Current_ > Layers_.size())
            return nullptr;
        TMapXLayer* rec = Layers_[Current_ - 1];
        return rec && rec->Layer ? rec : nullptr;
    }
    engine::Layer* layer() const
    {
        TMapXLayer* rec = record();
        return rec ? rec->Layer.get() : nullptr;
    }
    engine::Layer* labelLayer() const { return LabelLayer_ != -1 ? layer() : nullptr; }

    void display(const Tokens& T)
    {
        engine::Layer* l = layer();
        if (!l)
            return;
        if (T.Upper(2) == QStringLiteral("OFF"))
            l->SetVisible(false);
        else if (T.Upper(2) == QStringLiteral("GLOBAL"))
            l->SetOverrideStyle(true);
    }

    void showSwitch(const Tokens& T)
    {
        engine::Layer* l = layer();
        if (!l || T.Upper(2) != QStringLiteral("ON"))
            return;
        // Read sends only ARROWS, CENTROIDS and NODES here, so the last branch stands for NODES.
        if (T.Upper(1) == QStringLiteral("ARROWS"))
            l->SetShowLineDirection(true);
        else if (T.Upper(1) == QStringLiteral("CENTROIDS"))
            l->SetShowCentroids(true);
        else
            l->SetShowNodes(true);
    }

    // ---- labels ----

    void label(const Tokens& T)
    {
        // Cleared first: if the layer is missing, the label clauses that follow find no label
        // layer and do nothing.
        LabelLayer_ = -1;
        TMapXLayer* rec = record();
        if (!rec)
            return;
        LabelLayer_ = Current_;
        engine::LabelProperties& lp = rec->Layer->LabelProperties();
        // The labels go back to a plain, hidden state, because labelSwitches only switches things
        // on and would otherwise leave earlier settings in force.
        lp.SetVisible(false);
        lp.SetLabelZoom(false);
        lp.SetLabelZoomMin(0);
        lp.SetLabelZoomMax(0);
        lp.SetLineType(0);
        lp.SetOffset(0);
        lp.SetParallel(false);
        engine::Dataset* data = rec->GetDataset();
        lp.SetDataset(data ? data->Name() : QString());
        lp.SetDuplicate(false);
        lp.SetOverlap(false);
        try {
            lp.SetLabelMax(0);
        } catch (const std::exception&) {
        }
        lp.SetDataField(QString());
        lp.SetPosition(0);
        lp.SetLabelPartialObjects(false);
        const int line = T.Index(QStringLiteral("Line"));
        if (line > 0) {
            const QString kind = T.Upper(line + 1);
            if (kind == QStringLiteral("NONE"))
                lp.SetLineType(0);
            else if (kind == QStringLiteral("SIMPLE"))
                lp.SetLineType(1);
            else if (kind == QStringLiteral("ARROW"))
                lp.SetLineType(2);
        }
        const int position = T.Index(QStringLiteral("Position"));
        if (position > 0) {
            // One or two words give the place: "Position Below Right" gives 8 and "Position Above"
            // gives 2, the middle of its row. An unknown word keeps the 0 set above.
            const QString p = T.Upper(position + 1);
            const QString q = T.Upper(position + 2);
            if (p == QStringLiteral("ABOVE"))
                lp.SetPosition(q == QStringLiteral("LEFT") ? 1 : q == QStringLiteral("RIGHT") ? 3 : 2);
            else if (p == QStringLiteral("BELOW"))
                lp.SetPosition(q == QStringLiteral("LEFT") ? 6 : q == QStringLiteral("RIGHT") ? 8 : 7);
            else if (p == QStringLiteral("LEFT"))
                lp.SetPosition(4);
            else if (p == QStringLiteral("CENTER"))
                lp.SetPosition(0);
            else if (p == QStringLiteral("RIGHT"))
                lp.SetPosition(5);
        }
    }

    void labelSwitches(const Tokens& T)
    {
        engine::Layer* l = labelLayer();
        if (!l)
            return;
        engine::LabelProperties& lp = l->LabelProperties();
        // True only when the word after the name is ON. "Parallel On Auto Off" sets Parallel and
        // leaves Auto alone; nothing in this method switches a setting off.
        auto on = [&T](const char* Word) {
            const int at = T.Index(QLatin1String(Word));
            return at > 0 && T.Upper(at + 1) == QStringLiteral("ON");
        };
        auto number = [&T](const char* Word) -> std::optional<int> {
            const int at = T.Index(QLatin1String(Word));
            return at > 0 ? WorkspaceIntValue(T.Raw(at + 1)) : std::nullopt;
        };
        if (on("Auto"))
            l->SetAutoLabel(true);
        if (on("Parallel"))
            lp.SetParallel(true);
        if (on("Overlap"))
            lp.SetOverlap(true);
        if (on("Duplicates"))
            lp.SetDuplicate(true);
        if (on("PartialSegments"))
            lp.SetLabelPartialObjects(true);
        try {
            if (const auto v = number("Offset"))
                lp.SetOffset(*v);
            if (const auto v = number("Max"))
                lp.SetLabelMax(*v);
        } catch (const std::exception&) {
            // A value the labels refuse changes nothing.
        }
    }

    void labelExpression(const QString& Line)
    {
        TMapXLayer* rec = LabelLayer_ != -1 ? record() : nullptr;
        if (!rec)
            return;
        static const QRegularExpression object(QStringLiteral("object"),
                                               QRegularExpression::CaseInsensitiveOption);
        // Taken from the line and not from the words, whose splitting drops brackets and quotes.
        // With Area(Object, "ha") becomes Area(Obj, "ha").
        const QString expression = Line.mid(4).trimmed().replace(object, QStringLiteral("Obj"));
        engine::LabelProperties& lp = rec->Layer->LabelProperties();
        try {
            engine::Dataset* data = nullptr;
            if (!lp.Dataset().isEmpty())
                for (engine::Dataset* d : rec->Layer->Datasets())
                    if (d->Name().compare(lp.Dataset(), Qt::CaseInsensitive) == 0)
                        data = d;
            if (!data)
                data = rec->GetDataset();
            if (!data)
                return;
            // The expression serves both as field name and as formula, so meeting the same
            // expression again finds the field and adds no second one.
            if (!DatasetHasField(*data, expression))
                data->AddField(expression, expression);
            // Set last: when AddField throws, the data field stays empty as label() left it.
            lp.SetDataset(data->Name());
            lp.SetDataField(expression);
        } catch (const std::exception&) {
            // An expression the parser refuses: no label text.
        }
    }

    void labelVisibility(const Tokens& T)
    {
        engine::Layer* l = labelLayer();
        if (!l)
            return;
        engine::LabelProperties& lp = l->LabelProperties();
        const QString what = T.Upper(2);
        if (what == QStringLiteral("ON"))
            lp.SetVisible(true);
        else if (what == QStringLiteral("OFF"))
            lp.SetVisible(false);
        else if (what == QStringLiteral("ZOOM")) {
            // Both limits are read before anything is set, so an unreadable one leaves the labels
            // as they were, which is hidden right after LABEL.
            const auto min = WorkspaceRealValue(T.Number(3));
            const auto max = WorkspaceRealValue(T.Number(4));
            if (!min || !max)
                return;
            lp.SetVisible(true);
            lp.SetLabelZoom(true);
            lp.SetLabelZoomMin(*min);
            lp.SetLabelZoomMax(*max);
        }
    }

    TWorkspaceWindow& W_;
    QString File_;
    int& WindowNumber_;
    QString Folder_;
    QList<MapInfoTableFile> Tables_;
    QList<TMapXLayer*> Layers_;
    int Current_ = -1;
    int LabelLayer_ = -1;
    std::unique_ptr<TMissingFileQuestion> Locate_;
};

} // namespace

void ReadMapInfoWorkspace(TWorkspaceWindow& Window, const QString& File, int& WindowNumber)
{
    MapInfoReading(Window, File, WindowNumber).Run();
}

void ReadMapInfoWorkspaceBytes(TWorkspaceWindow& Window, const QByteArray& Bytes, const QString& File,
                               int& WindowNumber)
{
    MapInfoReading(Window, File, WindowNumber).Read(Bytes);
}

bool OpenMapInfoWorkspace(MapWindowContext& Window, const QString& File, int& WindowNumber)
{
    auto fail = [&Window] {
        QApplication::restoreOverrideCursor();
        Window.CloseWindow();
        return false;
    };
    {
        TLayersUpdateGuard update(Window);
        try {
            MapWindowWorkspace target(Window);
            ReadMapInfoWorkspace(target, File, WindowNumber);
        } catch (const std::exception& e) {
            showMapInfoError(QStringLiteral("Ошибка: ") + QString::fromUtf8(e.what()));
            // Kept because finishing the update or closing the window may replace the last
            // message, and the caller should find the reason of the failure there.
            const QString message = LastMessage;
            try {
                // Finished by hand while the window is still open; by the end of the block fail()
                // would already have closed it. A second error is swallowed so that the first
                // reason stands.
                update.Finish();
            } catch (const std::exception&) {
            }
            fail();
            LastMessage = message;
            return false;
        }
        // Catches the endings that throw nothing, such as a file that could not be opened or a
        // reading the user stopped.
        if (Window.Map().Layers().Count() == 0) {
            try {
                update.Finish();
            } catch (const std::exception&) {
            }
            return fail();
        }
        Window.InitAfterOpen();
        Window.SetNew(false);
        Window.FitCoordSysBounds();
    }
    Window.SetTitle(MapWindowCaption(Window.Map()));
    Window.SetReportViewChanges(true);
    return true;
}
