#include "util/json.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

std::string recordsText(int count)
{
    std::string text = "[";
    for (int i = 0; i < count; ++i) {
        if (i) text += ',';
        text += R"({"id":"rec-)" + std::to_string(i) + R"(","type":"duty","fields":{"name":{"v":"Duty )"
            + std::to_string(i) + R"(","t":"0000lz3k9m2a-0000-node","u":"user-1"}}})";
    }
    return text + "]";
}

void BM_ParseJsonRecords(benchmark::State& state)
{
    const std::string text = recordsText(static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(JsonText::parse(text));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}

} // namespace

BENCHMARK(BM_ParseJsonRecords)->Arg(1000)->Arg(10000);
BENCHMARK_MAIN();
