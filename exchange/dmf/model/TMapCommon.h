// The base of every item of a DMF map: a name, an id and the four operations each item kind
// answers (copy, place in its owner's list, recompute, tell the owner it changed).
#pragma once

#include <QString>
#include <cstdint>

class TMapCommon {
public:
    TMapCommon() = default;
    TMapCommon(const TMapCommon&) = delete;
    TMapCommon& operator=(const TMapCommon&) = delete;
    virtual ~TMapCommon() = default;

    // Copies Name and Id; a subclass copies its own fields first when Source is of its class.
    virtual void Assign(const TMapCommon& Source);
    // The index in the owner's list, -1 without owner.
    virtual int GetIndex() const = 0;
    // Recomputes derived data (nothing in the base).
    virtual void Update() {}
    // Tells the owner that the item changed.
    virtual void Changed() = 0;

    QString Name;
    std::int32_t Id = 0;
};
