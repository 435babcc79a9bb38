// A counted reference to one UNO object, held without showing UNO types to the program: the office
// wrappers keep their document, cursors and frames in these.
#pragma once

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

private:
    void* Interface_ = nullptr;
};

} // namespace platform::office
