/*
 * Adapts the main window's map windows to the interface the report templates work through.
 * MapWindows and ActiveMapWindow first drop the entries of destroyed windows, then resolve the
 * main window and look up or make one entry for a map window, so the same pointer comes back while
 * that window lives. Captions and the main window itself are answered directly, without entries.
 */
#include "templates/window/MainWindowReportsHost.h"

#include "app/mainwindow/TFormMain.h"
#include "app/mapwindow/MapWindowHost.h"
#include "app/mapwindow/TFormMainMap.h"
#include "app/mapwindow/WindowLayers.h"

#include <QApplication>

#include <vector>

class TMainWindowReportsHost::Entry : public ReportsMapWindow {
public:
    explicit Entry(TFormMainMap& Window) : Window_(&Window), Layers_(Window) {}

    MapLayersHost& Layers() override { return Layers_; }
    engine::MapView& View() override { return *Window_->Map1; }
    QWidget* Window() override { return Window_; }
    void SuspendRedraw() override { Window_->SuspendRedraw(); }
    void ResumeRedraw() override { Window_->ResumeRedraw(); }
    void RefreshDetached() override { Window_->RefreshDetached(); }
    void SaveLayerVisibility() override { Window_->SaveLayerVisibility(); }
    void ShowOnlyLayer(const QString& Name) override { Window_->ShowOnlyLayer(Name); }
    void RestoreLayerVisibility() override { Window_->RestoreLayerVisibility(); }

    bool Serves(const TFormMainMap* Window) const { return Window_ == Window; }
    bool Gone() const { return Window_.isNull(); }

private:
    // Turns null by itself when the map window is destroyed, which is what Gone reports. The
    // forwarding methods dereference it unchecked, so an entry may only be used while its window
    // lives.
    QPointer<TFormMainMap> Window_;
    TWindowLayers Layers_;
};

TMainWindowReportsHost::TMainWindowReportsHost(TFormMain* Main) : Given_(Main != nullptr), Main_(Main)
{
}

TMainWindowReportsHost::~TMainWindowReportsHost() = default;

void TMainWindowReportsHost::SetMainWindow(TFormMain* Main)
{
    Main_ = Main;
}

TFormMain* TMainWindowReportsHost::main() const
{
    // With Given_ set, a null Main_ means the window is gone, so the search below is skipped and
    // null is returned.
    if (Main_ || Given_)
        return Main_;
    const QWidgetList widgets = QApplication::topLevelWidgets();
    for (QWidget* w : widgets)
        if (auto* main = qobject_cast<TFormMain*>(w))
            return main;
    return nullptr;
}

ReportsMapWindow* TMainWindowReportsHost::entryOf(TFormMainMap* Window)
{
    if (!Window)
        return nullptr;
    for (const auto& e : Entries_)
        if (e->Serves(Window))
            return e.get();
    // Entries are held by unique_ptr, so pointers handed out earlier stay valid when the vector
    // grows.
    Entries_.push_back(std::make_unique<Entry>(*Window));
    return Entries_.back().get();
}

void TMainWindowReportsHost::dropClosed()
{
    // Pointers to the erased entries dangle from here on; callers should ask again rather than
    // keep them.
    std::erase_if(Entries_, [](const std::unique_ptr<Entry>& e) { return e->Gone(); });
}

QList<ReportsMapWindow*> TMainWindowReportsHost::MapWindows()
{
    dropClosed();
    QList<ReportsMapWindow*> windows;
    if (TFormMain* m = main())
        for (TFormMainMap* w : m->MapForms())
            windows << entryOf(w);
    return windows;
}

ReportsMapWindow* TMainWindowReportsHost::ActiveMapWindow()
{
    dropClosed();
    TFormMain* m = main();
    return m ? entryOf(m->ActiveMapForm()) : nullptr;
}

QStringList TMainWindowReportsHost::MapWindowCaptions()
{
    QStringList captions;
    if (TFormMain* m = main())
        for (MapWindowHost* map : m->MapWindows())
            captions << map->Window()->windowTitle();
    return captions;
}

QWidget* TMainWindowReportsHost::MainWindow()
{
    return main();
}
