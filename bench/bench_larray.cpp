// LArray beside std::vector: append, insert at the front, remove from the
// front, and sort, on 32-bit integers.
#include "core/TArray.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

namespace {

// The fixed seed makes the generator yield the same sequence on each call, so both sort benchmarks
// get identical input for a given n. The 32-bit unsigned results are cast to int32_t, so negative
// values occur as well.
std::vector<int32_t> RandomValues(int64_t n)
{
    std::mt19937 rng(42);
    std::vector<int32_t> v(static_cast<size_t>(n));
    for (auto& x : v)
        x = static_cast<int32_t>(rng());
    return v;
}

void BM_LArrayAppend(benchmark::State& state)
{
    for (auto _ : state) {
        // The array is built inside the timed loop and not reserved, so every iteration pays for
        // growing from empty.
        TArray<int32_t> a;
        for (int32_t i = 0; i < state.range(0); ++i)
            a.Append(i);
        benchmark::DoNotOptimize(a.GetCount());
    }
    // Counts elements rather than loop passes, so runs with different arguments can be compared as
    // a rate per item.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_VectorAppend(benchmark::State& state)
{
    for (auto _ : state) {
        std::vector<int32_t> v;
        for (int32_t i = 0; i < state.range(0); ++i)
            v.push_back(i);
        benchmark::DoNotOptimize(v.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_LArrayInsertFront(benchmark::State& state)
{
    for (auto _ : state) {
        TArray<int32_t> a;
        // Positions in this array start at 1, so inserting at 1 puts each value in front of the
        // earlier ones.
        for (int32_t i = 0; i < state.range(0); ++i)
            a.Insert(i, 1);
        benchmark::DoNotOptimize(a.GetCount());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_VectorInsertFront(benchmark::State& state)
{
    for (auto _ : state) {
        std::vector<int32_t> v;
        // Inserting at begin() shifts every element already there. For n = 1000 that is 0 + 1 +
        // ... + 999 = 499,500 moves, so the time grows with the square of n.
        for (int32_t i = 0; i < state.range(0); ++i)
            v.insert(v.begin(), i);
        benchmark::DoNotOptimize(v.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_LArrayRemoveFront(benchmark::State& state)
{
    for (auto _ : state) {
        // The loop below empties the array, so each iteration needs a full one. Filling it is kept
        // out of the measured time.
        state.PauseTiming();
        TArray<int32_t> a;
        for (int32_t i = 0; i < state.range(0); ++i)
            a.Append(i);
        state.ResumeTiming();
        // Each pass takes one item from position 1, so the loop runs n times and stops when the
        // count reaches zero.
        while (a.GetCount())
            a.RemoveItems(1, 1);
        benchmark::DoNotOptimize(a.GetCount());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_VectorRemoveFront(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<int32_t> v;
        for (int32_t i = 0; i < state.range(0); ++i)
            v.push_back(i);
        state.ResumeTiming();
        while (!v.empty())
            v.erase(v.begin());
        benchmark::DoNotOptimize(v.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_LArraySort(benchmark::State& state)
{
    // Generated once, before the loop. Each iteration sorts a new copy, since sorting the same
    // array again would measure input that is already in order.
    const auto values = RandomValues(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        TArray<int32_t> a;
        a.Reserve(static_cast<int32_t>(values.size()));
        for (int32_t x : values)
            a.Append(x);
        state.ResumeTiming();
        a.Sort();
        benchmark::DoNotOptimize(a.ItemAt(1));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_VectorSort(benchmark::State& state)
{
    const auto values = RandomValues(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<int32_t> v = values;
        state.ResumeTiming();
        std::sort(v.begin(), v.end());
        benchmark::DoNotOptimize(v.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

} // namespace

BENCHMARK(BM_LArrayAppend)->Arg(1000)->Arg(100000);
BENCHMARK(BM_VectorAppend)->Arg(1000)->Arg(100000);
// The front insert and remove runs stop at 10000 where the others go to 100000: ten times the
// elements means about a hundred times the moves in the vector.
BENCHMARK(BM_LArrayInsertFront)->Arg(1000)->Arg(10000);
BENCHMARK(BM_VectorInsertFront)->Arg(1000)->Arg(10000);
BENCHMARK(BM_LArrayRemoveFront)->Arg(1000)->Arg(10000);
BENCHMARK(BM_VectorRemoveFront)->Arg(1000)->Arg(10000);
BENCHMARK(BM_LArraySort)->Arg(1000)->Arg(100000);
BENCHMARK(BM_VectorSort)->Arg(1000)->Arg(100000);
