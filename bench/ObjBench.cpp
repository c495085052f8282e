#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "SDF/Objects/Array.h"
#include "SDF/Objects/Dict.h"
#include "SDF/Objects/Name.h"
#include "SDF/Objects/Number.h"

using namespace plx::SDF;

// What a parser does for every number token of a content stream or an array.
static void BM_NumberNewDelete(benchmark::State& state) {
    std::vector<Obj*> objs(256);
    for (auto _ : state) {
        for (auto& o : objs) o = new Number(1.5);
        for (Obj* o : objs) delete o;
    }
    state.SetItemsProcessed(state.iterations() * 256);
}
BENCHMARK(BM_NumberNewDelete);

// Names from file bytes: predefined ones point into the table, others are copied.
static void BM_NameFromText(benchmark::State& state) {
    const char* texts[] = {"Type", "Page", "MediaBox", "Resources", "F1", "CustomKey12"};
    for (auto _ : state) {
        for (const char* t : texts) {
            Name n(t);
            benchmark::DoNotOptimize(n.GetName());
        }
    }
    state.SetItemsProcessed(state.iterations() * 6);
}
BENCHMARK(BM_NameFromText);

// A page dictionary built with the builders and looked up key by key.
static void BM_PageDictBuildAndFind(benchmark::State& state) {
    PredefinedName keys[] = {e_Type,     e_Parent, e_MediaBox, e_CropBox, e_Resources,
                             e_Contents, e_Rotate, e_Annots,   e_Group,   e_StructParents};
    for (auto _ : state) {
        Dict d;
        for (PredefinedName k : keys) d.PutNumber(k, 1);
        for (PredefinedName k : keys) benchmark::DoNotOptimize(d.FindObj(k));
    }
    state.SetItemsProcessed(state.iterations() * 10);
}
BENCHMARK(BM_PageDictBuildAndFind);

// An array of numbers as the parser makes one and the writer writes it.
static void BM_ArrayPushBack(benchmark::State& state) {
    for (auto _ : state) {
        Array a(64);
        for (int i = 0; i < 64; ++i) a.PushBack(new Number(i));
        benchmark::DoNotOptimize(a.Size());
    }
    state.SetItemsProcessed(state.iterations() * 64);
}
BENCHMARK(BM_ArrayPushBack);
