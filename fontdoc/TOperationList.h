#pragma once
// The bounded undo list: operations in the order they were done, a position
// between the applied ones (before it) and the undone, redoable ones (from it
// on), and a change counter. The depth is read through a pointer at every
// Add, so a changed setting applies at the next addition.
// Free of the windowing code, so that plain libraries use it.
#include <cstdint>
#include <exception>

#include "core/ARRAY.h"
#include "fontdoc/TOperation.h"

// The program-wide undo depths: the "UndoLevels" option (fonts read it
// directly) and the copy the editable views share, which holds 10 until the
// options are applied or a glyph view refreshes it.
class UndoLimits
{
public:
    static constexpr int32_t kDefaultLevels = 101;
    static constexpr int32_t kInitialViewLevels = 10;

    static int32_t* Levels()
    {
        static int32_t levels = kDefaultLevels;
        return &levels;
    }
    static int32_t* ViewLevels()
    {
        static int32_t levels = kInitialViewLevels;
        return &levels;
    }
    // Copies the option into the views' shared limit.
    static void RefreshViewLevels() { *ViewLevels() = *Levels(); }
};

// Tells the user that the last change could not be undone, with the reason
// when the operation threw one, and writes it to the error log. Never throws.
void ReportUndoFailure(std::exception_ptr error);

template <typename T>
class TOperationList : public ARRAY<TOperation<T>*>
{
    using Base = ARRAY<TOperation<T>*>;

public:
    using Operation = TOperation<T>;
    static constexpr int32_t kGrowthStep = 10;

    // Without a limit the list follows the "UndoLevels" option.
    explicit TOperationList(const int32_t* limit = UndoLimits::Levels())
        : Base(0, kGrowthStep), mLimit(limit ? limit : UndoLimits::Levels())
    {
    }
    TOperationList(const TOperationList&) = delete;
    TOperationList& operator=(const TOperationList&) = delete;
    ~TOperationList() override { Clear(); }

    // The program-wide "UndoLevels" value; the application publishes its option here.
    static void SetUndoLevels(int32_t levels) { *UndoLimits::Levels() = levels; }
    static int32_t GetUndoLevels() { return *UndoLimits::Levels(); }

    void SetLimit(const int32_t* limit) { mLimit = limit ? limit : UndoLimits::Levels(); }
    const int32_t* GetLimitPointer() const { return mLimit; }
    // The limit in force; a negative stored value counts as 0.
    int32_t GetLimit() const { return *mLimit < 0 ? 0 : *mLimit; }

    int32_t GetPosition() const { return mPosition; }
    int32_t GetChangeCounter() const { return mCounter; }
    bool CanUndo() const { return mPosition != 0; }
    bool CanRedo() const { return mPosition != this->GetCount(); }
    // The operation at a 0-based index, or null.
    Operation* GetOperation(int32_t index) const
    {
        return index >= 0 && index < this->GetCount() ? (*this)[index] : nullptr;
    }

    // Records a newly done operation; the list owns it from now on (also when
    // growing fails: it is then deleted and 2005 thrown). Answers the counter.
    int32_t Add(Operation* operation)
    {
        if (!operation)
            return mCounter;
        DeleteFrom(mPosition);
        DeleteRetired();
        try
        {
            this->Grow(this->GetCount() + 1);
        }
        catch (...)
        {
            delete operation;
            throw;
        }
        this->Base::Add(operation);
        // The oldest go first. Beyond a limit of 0 the operation just given
        // goes too, but it lives on until the next Add: its maker may still
        // use it, and a cancelled gesture drops it (DropLast).
        while (this->GetCount() > GetLimit())
        {
            Operation* oldest = (*this)[0];
            this->RemoveAt(0, 1);
            if (oldest == operation)
                mRetired = oldest;
            else
                delete oldest;
        }
        mPosition = this->GetCount();
        return ++mCounter;
    }

    // An operation that answers false or throws leaves the list as it was;
    // GetUndoFailure then holds what it threw (null when it answered false).
    virtual bool Undo()
    {
        mUndoFailure = nullptr;
        if (mPosition == 0)
            return false;
        bool done = false;
        try
        {
            Operation* op = (*this)[mPosition - 1];
            done = op ? op->Undo() : true;
        }
        catch (...)
        {
            mUndoFailure = std::current_exception();
            done = false;
        }
        if (!done)
            return false;
        --mPosition;
        --mCounter;
        return true;
    }

    // Exceptions of the operation reach the caller; the list stays unchanged.
    virtual bool Redo()
    {
        if (mPosition == this->GetCount())
            return false;
        Operation* op = (*this)[mPosition];
        if (op && !op->Redo())
            return false;
        ++mPosition;
        ++mCounter;
        return true;
    }

    // Removes the last applied operation and every redoable one, undoing it
    // first when asked.
    virtual bool DropLast(bool undoFirst)
    {
        if (mPosition == 0)
            return DropRetired(undoFirst);
        try
        {
            if (undoFirst)
            {
                Operation* op = (*this)[mPosition - 1];
                if (op && !op->Undo())
                    return false;
            }
            --mPosition;
            --mCounter;
            DeleteFrom(mPosition);
        }
        catch (...)
        {
            return false;
        }
        return true;
    }

    // What the operation of the last failed Undo threw; null when it
    // answered false, or when the last Undo did not fail.
    std::exception_ptr GetUndoFailure() const { return mUndoFailure; }

    // Undoes the last applied operation; when that fails (and there was one
    // to undo) the user is told once, and the list stays where it was.
    bool UndoOrReport()
    {
        if (!CanUndo())
            return false;
        if (Undo())
            return true;
        ReportUndoFailure(mUndoFailure);
        return false;
    }

    void Clear()
    {
        DeleteRetired();
        DeleteFrom(0);
        this->Compact();
        mPosition = 0;
        mCounter = 0;
    }

private:
    // The operation that a limit of 0 did not keep, as the last applied one.
    bool DropRetired(bool undoFirst)
    {
        if (!mRetired)
            return false;
        try
        {
            if (undoFirst && !mRetired->Undo())
                return false;
        }
        catch (...)
        {
            return false;
        }
        DeleteRetired();
        --mCounter;
        return true;
    }

    void DeleteRetired()
    {
        Operation* op = mRetired;
        mRetired = nullptr;
        delete op;
    }

    void DeleteFrom(int32_t first)
    {
        const int32_t count = this->GetCount();
        if (first >= count)
            return;
        // Slots go first, so that a destructor never sees a dangling entry.
        for (int32_t i = count - 1; i >= first; --i)
        {
            Operation* op = (*this)[i];
            this->RemoveAt(i, 1);
            delete op;
        }
    }

    const int32_t* mLimit;
    Operation* mRetired = nullptr;
    int32_t mPosition = 0;
    int32_t mCounter = 0;
    std::exception_ptr mUndoFailure;
};
