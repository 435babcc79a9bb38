// What is being drawn or picked in one map window, as the constructions, operations and tools of
// the upper folders share it with the window's mouse handlers: the operation waiting for a click
// or a selection, the object its first step chose, the points clicked, the previews on the
// creation layer, a constructed object waiting to be saved, and the window's drawing styles.
#pragma once

#include "core/base/Types.h"
#include "engine/Feature.h"
#include "engine/Style.h"

#include <QString>
#include <optional>

namespace engine {
class Layer;
}

class MapDrawing {
public:
    virtual ~MapDrawing() = default;

    // The pick protocol: a routine sets the operation code and the wait; the window's next click
    // (tool "click wait") or selection (select tool) runs the operation's second step.
    virtual int PendingOperation() const = 0;
    virtual void SetPendingOperation(int Code) = 0;
    virtual bool WaitingForClick() const = 0;
    virtual void SetWaitingForClick(bool On) = 0;
    virtual bool WaitingForSelection() const = 0;
    virtual void SetWaitingForSelection(bool On) = 0;
    // The pending operation is OpCode and waits for a click / a selection.
    virtual bool WaitsForClick(int OpCode) const = 0;
    virtual bool WaitsForSelection(int OpCode) const = 0;
    // The object the first step of a two-step operation or construction chose.
    virtual std::optional<engine::Feature>& OperationTarget() = 0;

    // The object being drawn: whether a drawing is in progress, its clicked points and the last
    // of them.
    virtual bool Drawing() const = 0;
    virtual void SetDrawing(bool On) = 0;
    virtual TDinArrayOfPoints& DrawnPoints() = 0;
    virtual double LastPointX() const = 0;
    virtual double LastPointY() const = 0;
    // A constructed object awaiting save: its preview on the creation layer and its detached
    // original.
    virtual std::optional<engine::Feature>& PendingObject() = 0;
    virtual std::optional<engine::Feature>& PendingFeature() = 0;
    // The message of the construction window (WM_MAP_BUILD_MESSAGE shows it).
    virtual QString GetBuildMessage() const = 0;
    virtual void SetBuildMessage(const QString& Text) = 0;

    // The creation service layer, nullptr when the window has none; previews kept in a slot.
    virtual engine::Layer* CreationLayer() const = 0;
    virtual bool AddPreview(std::optional<engine::Feature>& Slot, const engine::Feature& Feature) = 0;
    virtual void UpdatePreview(std::optional<engine::Feature>& Slot, const engine::Feature& Source) = 0;
    virtual void RemovePreview(std::optional<engine::Feature>& Slot) = 0;

    // The window's drawing styles: the object being drawn, a construction's previews, node markers
    // and the red fill of marks.
    virtual engine::Style DraftStyle() const = 0;
    virtual engine::Style ConstructionStyle() const = 0;
    virtual engine::Style NodeStyle() const = 0;
    virtual engine::Style RedFillStyle() const = 0;
};
