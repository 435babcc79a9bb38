// A counted reference to one UNO object, held without showing UNO types to the program: the office
// wrappers keep their document, cursors and frames in these.
#pragma once

#include <memory>

namespace platform::office {

class UnoHandle {
public:
    UnoHandle() = default;
    ~UnoHandle();
    UnoHandle(const UnoHandle& Other);
    UnoHandle& operator=(const UnoHandle& Other);
    UnoHandle(UnoHandle&& Other) noexcept;
    UnoHandle& operator=(UnoHandle&& Other) noexcept;

    // True while it refers to an object.
    bool IsBound() const { return Interface_ != nullptr; }
    // Drops the reference.
    void Clear();
    // The same object as Other (compared by identity, not by value).
    bool SameAs(const UnoHandle& Other) const { return Interface_ == Other.Interface_; }

    // The referenced com::sun::star::uno::XInterface (acquired by this handle); see UnoSupport.h.
    void* Raw() const { return Interface_; }
    // Takes a new reference to Interface (an XInterface pointer or nullptr).
    void Reset(void* Interface);

    // The interfaces of the object asked for through this handle or its copies, kept while any of
    // them refers to the object: asking for one again needs no call to the office (every call is a
    // round trip through the pipe). Key names the interface type; Interface is the pointer to that
    // interface of the object (UNO interfaces all start as XInterface, which acquires and releases
    // it), or nullptr for one the object does not have (then Missing is set). Used by Query and
    // QueryThrow of UnoSupport.h.
    void* KeptInterface(const void* Key, bool* Missing = nullptr) const;
    void KeepInterface(const void* Key, void* Interface) const;

private:
    struct Kept;
    void* Interface_ = nullptr;
    std::shared_ptr<Kept> Kept_;
};

} // namespace platform::office
