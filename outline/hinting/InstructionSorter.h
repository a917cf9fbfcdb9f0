#pragma once
// Instructions that belong to several lists put into an order that respects
// the lists' dependencies: a shared instruction, or one waiting on other
// lists, is emitted only after those lists' own instructions.
#include <cstdint>
#include <memory>

#include "core/ARRAY.h"

struct INSTRUCTION
{
    int32_t value = 0; // the caller's payload
    int32_t kind = 0;  // 1 own, 2 shared by two lists, 0 waits for other lists
    int32_t list1 = -1;
    int32_t list2 = -1;
    int32_t state = 0; // 0 waiting, 1 its lists being flushed, 2 emitted
};

// Indexes into the sorter's instructions, kept in ascending kind.
class CInstructionList : public SORTEDARRAY<int32_t>
{
public:
    ARRAY<INSTRUCTION>* instructions = nullptr;
    int32_t flushed = 0;

    CInstructionList() : SORTEDARRAY<int32_t>(0, 10) {}
    void SetInstructions(ARRAY<INSTRUCTION>* array) { instructions = array; }
    int32_t Compare(const int32_t& a, const int32_t& b) const override;
};

class CTTInstructionSorter
{
public:
    int32_t listCount = 0;
    ARRAY<INSTRUCTION> instructions{0, 10};
    std::unique_ptr<CInstructionList[]> lists;

    explicit CTTInstructionSorter(int32_t count);
    CTTInstructionSorter(const CTTInstructionSorter&) = delete;
    CTTInstructionSorter& operator=(const CTTInstructionSorter&) = delete;
    virtual ~CTTInstructionSorter() = default;

    virtual void OnCycle(CInstructionList&) {}
    virtual void OnEmit(const INSTRUCTION&) {}

    void AddToList(int32_t list, int32_t index);
    void AddSingle(int32_t value, int32_t list);
    void AddShared(int32_t value, int32_t listA, int32_t listB);
    void AddDependent(int32_t value, int32_t list, int32_t listA, int32_t listB);
    void AddDependent(int32_t value, int32_t list, int32_t listA) { AddDependent(value, list, listA, -1); }
    void Flush(int32_t list);
    void FlushAll();

private:
    int32_t Append(const INSTRUCTION& instruction);
    bool ValidList(int32_t list) const { return list >= 0 && list < listCount; }
};

// Emits the values into an output block the user sets before flushing;
// the first values of lists met again go to cycleValues.
class CTTHInstructionSorter : public CTTInstructionSorter
{
public:
    int32_t tag = 0;
    int32_t* output = nullptr;
    int32_t outputBase = 0;
    int32_t outputCapacity = 0; // values output can take from outputBase on
    int32_t outputCount = 0;
    int32_t cycleCount = 0;
    std::unique_ptr<int32_t[]> cycleValues;

    CTTHInstructionSorter(int32_t count, int32_t tagValue);
    void OnCycle(CInstructionList& list) override;
    void OnEmit(const INSTRUCTION& instruction) override;
};
