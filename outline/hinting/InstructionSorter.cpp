/*
 * Puts instructions that are filed in several lists into one emission order. The Add methods store
 * each instruction once in a common array and file its index in one or two lists. Flush then walks
 * a list, first flushes the other lists its instructions name, and hands what is left to OnEmit.
 * An instruction's state and a list's flushed mark keep the recursion from looping or emitting
 * twice.
 */
#include "outline/hinting/InstructionSorter.h"

int32_t CInstructionList::Compare(const int32_t& a, const int32_t& b) const
{
    if (instructions == nullptr)
        return 0;
    return instructions->At(a).kind - instructions->At(b).kind;
}

CTTInstructionSorter::CTTInstructionSorter(int32_t count)
    : listCount(count > 0 ? count : 0), lists(std::make_unique<CInstructionList[]>(static_cast<size_t>(count > 0 ? count : 0)))
{
    // The lists compare indexes through this pointer, so it is set before anything is inserted. It
    // leads into this very object, which therefore must not be copied.
    for (int32_t i = 0; i < listCount; ++i)
        lists[i].SetInstructions(&instructions);
}

int32_t CTTInstructionSorter::Append(const INSTRUCTION& instruction)
{
    instructions.Add(&instruction);
    return instructions.GetCount() - 1;
}

void CTTInstructionSorter::AddToList(int32_t list, int32_t index)
{
    if (ValidList(list))
        lists[list].Insert(index);
}

void CTTInstructionSorter::AddSingle(int32_t value, int32_t list)
{
    AddToList(list, Append(INSTRUCTION{value, 1, list, -1, 0}));
}

void CTTInstructionSorter::AddShared(int32_t value, int32_t listA, int32_t listB)
{
    const int32_t index = Append(INSTRUCTION{value, 2, listA, listB, 0});
    AddToList(listA, index);
    AddToList(listB, index);
}

void CTTInstructionSorter::AddDependent(int32_t value, int32_t list, int32_t listA, int32_t listB)
{
    AddToList(list, Append(INSTRUCTION{value, 0, listA, listB, 0}));
}

// With 10 in list 0, 20 in list 1 and 30 shared by both, Flush(0) flushes list 1 on the way and
// emits 20, 10, 30.
void CTTInstructionSorter::Flush(int32_t list)
{
    if (!ValidList(list))
        return;
    CInstructionList& l = lists[list];
    if (l.GetCount() == 0)
        return;
    // A marked list that still has entries is either being flushed further up the recursion or was
    // filled again after its flush.
    if (l.flushed) {
        OnCycle(l);
        return;
    }
    l.flushed = 1;
    for (int32_t i = 0; i < l.GetCount(); ++i) {
        const int32_t index = l.At(i);
        for (int32_t which = 0; which < 2; ++which) {
            const int32_t other = which == 0 ? instructions.At(index).list1 : instructions.At(index).list2;
            if (other != -1 && other != list && instructions.At(index).state == 0) {
                // State 1 keeps the nested flush from following or emitting this instruction when
                // the other list holds it too. Back at 0, it can be emitted by the loop below.
                instructions.At(index).state = 1;
                Flush(other);
                instructions.At(index).state = 0;
            }
        }
    }
    for (int32_t i = 0; i < l.GetCount(); ++i) {
        INSTRUCTION& instruction = instructions.At(l.At(i));
        if (instruction.state == 0) {
            instruction.state = 2;
            OnEmit(instruction);
        }
    }
    l.RemoveAll();
}

void CTTInstructionSorter::FlushAll()
{
    for (int32_t i = 0; i < listCount; ++i)
        Flush(i);
}

CTTHInstructionSorter::CTTHInstructionSorter(int32_t count, int32_t tagValue)
    : CTTInstructionSorter(count), tag(tagValue), cycleValues(std::make_unique<int32_t[]>(static_cast<size_t>(listCount)))
{
}

void CTTHInstructionSorter::OnCycle(CInstructionList& list)
{
    // Each list is met again at most once per flush of it; the block has one entry per list.
    if (cycleCount >= listCount || list.GetCount() == 0)
        return;
    cycleValues[cycleCount++] = instructions.At(list.At(0)).value;
}

void CTTHInstructionSorter::OnEmit(const INSTRUCTION& instruction)
{
    // Values beyond the block the user gave are counted but not stored.
    if (output != nullptr && outputCount < outputCapacity)
        output[outputBase + outputCount] = instruction.value;
    ++outputCount;
}
