/*
 * Keeps one counted reference to a UNO object behind an untyped pointer, together with a cache of
 * its interfaces. Copies share the cache, while each handle counts its own reference to the
 * object. Binding to an object through Reset starts a new cache, so other handles keep theirs.
 */
#include "platform/office/UnoHandle.h"

#include <com/sun/star/uno/XInterface.hpp>

#include <utility>
#include <vector>

namespace platform::office {

namespace {
css::uno::XInterface* asInterface(void* p)
{
    return static_cast<css::uno::XInterface*>(p);
}
} // namespace

// The interfaces asked for, each acquired until the last handle sharing them lets go.
struct UnoHandle::Kept {
    // Pairs of type key and interface; a null interface records that the object lacks it.
    std::vector<std::pair<const void*, void*>> Interfaces;
    Kept() = default;
    Kept(const Kept&) = delete;
    Kept& operator=(const Kept&) = delete;
    ~Kept()
    {
        for (const auto& [key, p] : Interfaces)
            if (p)
                asInterface(p)->release();
    }
};

UnoHandle::~UnoHandle()
{
    Clear();
}

UnoHandle::UnoHandle(const UnoHandle& Other) : Interface_(Other.Interface_), Kept_(Other.Kept_)
{
    if (Interface_)
        asInterface(Interface_)->acquire();
}

UnoHandle& UnoHandle::operator=(const UnoHandle& Other)
{
    if (this != &Other) {
        // The copy acquires before the move releases the old object.
        UnoHandle copy(Other);
        *this = std::move(copy);
    }
    return *this;
}

UnoHandle::UnoHandle(UnoHandle&& Other) noexcept : Interface_(Other.Interface_), Kept_(std::move(Other.Kept_))
{
    // The source must give up its pointer, or the one reference would be released twice.
    Other.Interface_ = nullptr;
}

UnoHandle& UnoHandle::operator=(UnoHandle&& Other) noexcept
{
    if (this != &Other) {
        Clear();
        Interface_ = Other.Interface_;
        Kept_ = std::move(Other.Kept_);
        Other.Interface_ = nullptr;
    }
    return *this;
}

void UnoHandle::Clear()
{
    Kept_.reset();
    if (Interface_) {
        // A dead office makes release a remote call that may fail; the local proxy goes anyway.
        asInterface(Interface_)->release();
        Interface_ = nullptr;
    }
}

void UnoHandle::Reset(void* Interface)
{
    // Acquired before Clear, so resetting to the object already held cannot destroy it in between.
    if (Interface)
        asInterface(Interface)->acquire();
    Clear();
    Interface_ = Interface;
    if (Interface_)
        Kept_ = std::make_shared<Kept>();
}

void* UnoHandle::KeptInterface(const void* Key, bool* Missing) const
{
    if (Kept_)
        for (const auto& [key, p] : Kept_->Interfaces)
            if (key == Key) {
                // A null result with Missing false means the interface was not asked for yet.
                if (Missing)
                    *Missing = p == nullptr;
                return p;
            }
    if (Missing)
        *Missing = false;
    return nullptr;
}

void UnoHandle::KeepInterface(const void* Key, void* Interface) const
{
    if (!Kept_)
        return;
    // The first entry for a key stays; a repeat takes no second reference.
    for (const auto& [key, p] : Kept_->Interfaces)
        if (key == Key)
            return;
    if (Interface)
        asInterface(Interface)->acquire();
    Kept_->Interfaces.emplace_back(Key, Interface);
}

} // namespace platform::office
