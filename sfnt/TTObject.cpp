/*
 * Keeps a tree in which a node owns its children: clearing or destroying a node deletes them, and
 * copying clones them through their virtual Clone. Adding a child points it back at its owner, and
 * streamed nodes follow that pointer upward to find a stream.
 */
#include "sfnt/TTObject.h"

#include "sfnt/TTF_FILE.h"

#include <new>

TTObject::~TTObject()
{
    for (TTObject* c : children)
        delete c;
}

void TTObject::Clear()
{
    for (TTObject* c : children)
        delete c;
    children.clear();
}

TTObject* TTObject::Clone() const
{
    auto* copy = new (std::nothrow) TTObject;
    if (!copy)
        return nullptr;
    copy->CopyBase(*this);
    copy->owner = owner;
    return copy;
}

void TTObject::CopyFrom(const TTObject& other)
{
    if (&other == this)
        return;
    CopyBase(other);
}

void TTObject::CopyBase(const TTObject& other)
{
    Clear();
    state = other.state;
    error = other.error;
    userWord = other.userWord;
    for (TTObject* c : other.children) {
        // Null children are legal but aren't copied, so a copy can have fewer children and
        // different indexes.
        if (!c)
            continue;
        TTObject* k = c->Clone();
        if (!k) {
            error = kTTErrMemory;
            return;
        }
        AddChild(k);
    }
}

int32_t TTObject::AddChild(TTObject* child)
{
    try {
        children.push_back(child);
    } catch (const std::bad_alloc&) {
        error = kTTErrMemory;
        return GetChildCount();
    }
    if (child)
        child->owner = this;
    return GetChildCount();
}

int32_t TTObject::InsertChild(TTObject* child, int32_t position)
{
    // A position outside 0 to the count appends instead of failing.
    if (position < 0 || position > GetChildCount())
        position = GetChildCount();
    try {
        children.insert(children.begin() + position, child);
    } catch (const std::bad_alloc&) {
        error = kTTErrMemory;
        return GetChildCount();
    }
    if (child)
        child->owner = this;
    return GetChildCount();
}

void TTObject::RemoveChild(int32_t index)
{
    if (index < 0 || index >= GetChildCount())
        return;
    delete children[static_cast<size_t>(index)];
    children.erase(children.begin() + index);
}

// The caller takes over the deletion. The child's owner pointer still names this node until it is
// added elsewhere or SetOwner is called.
TTObject* TTObject::DetachChild(int32_t index)
{
    if (index < 0 || index >= GetChildCount())
        return nullptr;
    TTObject* c = children[static_cast<size_t>(index)];
    children.erase(children.begin() + index);
    return c;
}

// Both ends are included: removing 1 to 3 of five children leaves 2. A bad range removes nothing
// and answers 0.
int32_t TTObject::RemoveChildren(int32_t first, int32_t last)
{
    if (first < 0 || last < first || last >= GetChildCount())
        return 0;
    for (int32_t i = first; i <= last; ++i)
        delete children[static_cast<size_t>(i)];
    children.erase(children.begin() + first, children.begin() + last + 1);
    if (children.empty())
        children.shrink_to_fit();
    return GetChildCount();
}

TTF_FILE* TTStreamed::FindOwnersInput()
{
    // The stream found is stored here, so a later change of the owner's stream isn't noticed
    // unless SetInput or ReadFrom replaces it.
    if (auto* o = dynamic_cast<TTStreamed*>(owner))
        input = o->FindInput();
    return input;
}

TTF_FILE* TTStreamed::FindOutput()
{
    if (!output) {
        if (auto* o = dynamic_cast<TTStreamed*>(owner))
            output = o->FindOutput();
    }
    return output;
}
