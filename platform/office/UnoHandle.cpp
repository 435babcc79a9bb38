#include "platform/office/UnoHandle.h"

#include <com/sun/star/uno/XInterface.hpp>

namespace platform::office {

namespace {
css::uno::XInterface* asInterface(void* p)
{
    return static_cast<css::uno::XInterface*>(p);
}
} // namespace

UnoHandle::~UnoHandle()
{
    Clear();
}

UnoHandle::UnoHandle(const UnoHandle& Other)
{
    Reset(Other.Interface_);
}

UnoHandle& UnoHandle::operator=(const UnoHandle& Other)
{
    if (this != &Other)
        Reset(Other.Interface_);
    return *this;
}

UnoHandle::UnoHandle(UnoHandle&& Other) noexcept : Interface_(Other.Interface_)
{
    Other.Interface_ = nullptr;
}

UnoHandle& UnoHandle::operator=(UnoHandle&& Other) noexcept
{
    if (this != &Other) {
        Clear();
        Interface_ = Other.Interface_;
        Other.Interface_ = nullptr;
    }
    return *this;
}

void UnoHandle::Clear()
{
    if (Interface_) {
        // A dead office makes release a remote call that may fail; the local proxy goes anyway.
        asInterface(Interface_)->release();
        Interface_ = nullptr;
    }
}

void UnoHandle::Reset(void* Interface)
{
    if (Interface)
        asInterface(Interface)->acquire();
    Clear();
    Interface_ = Interface;
}

} // namespace platform::office
