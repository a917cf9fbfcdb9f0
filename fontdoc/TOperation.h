#pragma once
// The base of every undoable change: an operation on one owner of type T (a
// font, or an editable view). Undo reverts the change, Redo applies it again;
// either answers false when it could not act and may throw.
template <typename T>
class TOperation
{
public:
    explicit TOperation(T* owner) : mOwner(owner) {}
    TOperation(const TOperation&) = delete;
    TOperation& operator=(const TOperation&) = delete;
    virtual ~TOperation() = default;

    virtual bool Undo() { return true; }
    virtual bool Redo() { return true; }

    T* GetOwner() const { return mOwner; }

protected:
    T* mOwner;
};
