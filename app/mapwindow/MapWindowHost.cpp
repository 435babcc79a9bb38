/*
 * Marks child windows by an integer in the widget's "Tag" property and holds the one factory that
 * makes them. The three lookups test the tag before the cast, so a widget passes only with both
 * the right tag and the matching interface.
 */
#include "app/mapwindow/MapWindowHost.h"

#include <QVariant>
#include <QWidget>

namespace {
ChildWindowFactory& Factory()
{
    // Built on the first call, so installing a factory works even during static initialisation;
    // its entries stay empty functions until then.
    static ChildWindowFactory factory;
    return factory;
}
} // namespace

TWindowKind WindowKindOf(const QWidget* Window)
{
    if (!Window)
        return wkNone;
    bool ok = false;
    // A widget without the property yields an invalid QVariant, which leaves ok false.
    const int tag = Window->property("Tag").toInt(&ok);
    return ok ? static_cast<TWindowKind>(tag) : wkNone;
}

void SetWindowKind(QWidget* Window, TWindowKind Kind)
{
    if (Window)
        Window->setProperty("Tag", static_cast<int>(Kind));
}

ChildWindowFactory InstallChildWindowFactory(ChildWindowFactory Factory_)
{
    ChildWindowFactory previous = Factory();
    Factory() = std::move(Factory_);
    return previous;
}

const ChildWindowFactory& CurrentChildWindowFactory()
{
    return Factory();
}

MapWindowHost* MapWindowOf(QWidget* Window)
{
    if (WindowKindOf(Window) != wkMap)
        return nullptr;
    return dynamic_cast<MapWindowHost*>(Window);
}

TableWindowHost* TableWindowOf(QWidget* Window)
{
    if (WindowKindOf(Window) != wkTable)
        return nullptr;
    return dynamic_cast<TableWindowHost*>(Window);
}

SurfaceWindowHost* SurfaceWindowOf(QWidget* Window)
{
    if (WindowKindOf(Window) != wkSurface3D)
        return nullptr;
    return dynamic_cast<SurfaceWindowHost*>(Window);
}
