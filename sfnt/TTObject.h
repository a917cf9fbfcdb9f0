#pragma once
// Base nodes of the sfnt object tree. No operation throws: outcomes go to the
// error word, which callers test after each step.
#include <cstddef>
#include <cstdint>
#include <typeinfo>
#include <vector>

class TTF_FILE;

// Error words
enum : int32_t {
    kTTErrNone = 0,
    kTTErrMemory = 1,
    kTTErrNoStream = 2,
    kTTErrRange = 3,
    kTTErrShortRead = 4,
    kTTErrCancelled = 5,
};

// State words
enum : int32_t {
    kTTStateEmpty = 0,
    kTTStateModified = 1,
    kTTStateLoaded = 2,
    kTTStateEdited = 3,
};

class TTObject {
public:
    TTObject() = default;
    TTObject(const TTObject&) = delete;
    TTObject& operator=(const TTObject&) = delete;
    virtual ~TTObject();
    virtual void Clear();
    virtual const char* GetTypeName() const { return "type_TTObject"; }
    virtual TTObject* Clone() const;
    virtual void CopyFrom(const TTObject& other);

    int32_t AddChild(TTObject* child);
    int32_t InsertChild(TTObject* child, int32_t position);
    void RemoveChild(int32_t index);
    int32_t RemoveChildren(int32_t first, int32_t last);
    // Takes a child out without deleting it.
    TTObject* DetachChild(int32_t index);
    TTObject* GetChild(int32_t index) const
    {
        return index >= 0 && index < static_cast<int32_t>(children.size()) ? children[static_cast<size_t>(index)] : nullptr;
    }
    int32_t GetChildCount() const { return static_cast<int32_t>(children.size()); }
    // Marks the object edited as it adds.
    int32_t AddChildEdited(TTObject* child)
    {
        state = kTTStateEdited;
        return AddChild(child);
    }

    int32_t GetState() const { return state; }
    void SetState(int32_t s) { state = s; }
    int32_t GetError() const { return error; }
    void SetError(int32_t e) { error = e; }
    bool IsEmpty() const { return state == kTTStateEmpty; }
    TTObject* GetOwner() const { return owner; }
    void SetOwner(TTObject* o) { owner = o; }
    int32_t GetUserWord() const { return userWord; }
    void SetUserWord(int32_t w) { userWord = w; }

protected:
    // Copies the object fields (not the owner) and clones the children.
    void CopyBase(const TTObject& other);

    int32_t state = kTTStateEmpty;
    int32_t error = kTTErrNone;
    TTObject* owner = nullptr;
    std::vector<TTObject*> children;
    int32_t userWord = 0;
};

class TTStreamed : public TTObject {
public:
    const char* GetTypeName() const override { return "type_TTStreamed"; }
    virtual void Read() = 0;
    virtual void ReadFrom(TTF_FILE* stream)
    {
        input = stream;
        Read();
    }
    virtual void ReadAgain(TTF_FILE* stream) { ReadFrom(stream); }
    virtual void Write() = 0;
    virtual void WriteTo(TTF_FILE* stream)
    {
        output = stream;
        Write();
    }
    virtual void WriteAgain(TTF_FILE* stream) { WriteTo(stream); }
    virtual void SetModified()
    {
        state = kTTStateModified;
        error = kTTErrNone;
    }

    // The object's stream, else its owner's (kept once found).
    TTF_FILE* FindInput() { return input ? input : FindOwnersInput(); }
    TTF_FILE* FindOutput();
    void SetInput(TTF_FILE* s) { input = s; }
    void SetOutput(TTF_FILE* s) { output = s; }

protected:
    TTF_FILE* input = nullptr;
    TTF_FILE* output = nullptr;

private:
    TTF_FILE* FindOwnersInput();
};

// The object as a T when it is one: its exact class is tested first, much
// cheaper than a cast through the class tree, which then settles the rest.
template <class T>
T* ObjectAs(TTObject* object)
{
    if (!object)
        return nullptr;
    if (typeid(*object) == typeid(T))
        return static_cast<T*>(object);
    return dynamic_cast<T*>(object);
}
