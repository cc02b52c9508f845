// Decoding and merging synchronised records from JSON text, against a bare parse of the
// same text: the ratio shows what the record layer costs on top of the JSON parser.
#include "model/packed_fields.h"
#include "model/sync_record.h"
#include "util/json.h"
#include "util/string_pool.h"

#include <benchmark/benchmark.h>

#include <QHash>

#include <chrono>
#include <string>

namespace {

constexpr int recordCount = 10000;
constexpr int fieldCount = 50;

std::string stampText(long long millis, int counter)
{
    static constexpr char digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    std::string m(13, '0'), c(5, '0');
    for (int i = 12; i >= 0 && millis; --i, millis /= 36) m[static_cast<std::size_t>(i)] = digits[millis % 36];
    for (int i = 4; i >= 0 && counter; --i, counter /= 36) c[static_cast<std::size_t>(i)] = digits[counter % 36];
    return m + "-" + c + "-k2f8d0a9qz";
}

// Records shaped like the store's: texts, numbers, flags, the odd list and map.
std::string recordsText(long long baseMillis)
{
    std::string text = "[";
    for (int r = 0; r < recordCount; ++r) {
        if (r) text += ',';
        text += R"({"id":"duty:act-)" + std::to_string(r % 40) + ":2024-03-" + std::to_string(r % 28 + 1)
            + ":" + std::to_string(r) + R"(","type":"duty","seq":)" + std::to_string(r + 1) + R"(,"f":{)";
        for (int f = 0; f < fieldCount; ++f) {
            if (f) text += ',';
            text += "\"field." + std::to_string(f) + "\":{\"v\":";
            switch (f % 5) {
            case 0: text += "\"Text value " + std::to_string(r * f) + "\""; break;
            case 1: text += std::to_string(r * 7 + f); break;
            case 2: text += std::to_string(r) + ".25"; break;
            case 3: text += (r + f) % 2 ? "true" : "false"; break;
            default: text += R"({"userId":"u-)" + std::to_string(f) + R"(","weight":80})"; break;
            }
            text += ",\"t\":\"" + stampText(baseMillis + r, f) + "\",\"b\":\"user-" + std::to_string(r % 12) + "\"}";
        }
        text += "}}";
    }
    return text + "]";
}

const std::string& incomingText()
{
    static const std::string text = recordsText(1709626800000LL + 1000);
    return text;
}

double bareParseSeconds = 0;

void BM_BareJsonParse(benchmark::State& state)
{
    const std::string& text = incomingText();
    double total = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(JsonText::parse(text));
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    bareParseSeconds = total / static_cast<double>(state.iterations());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}

// Parse, decode every record and merge it into a store that already holds older versions.
void BM_DecodeAndMergeRecords(benchmark::State& state)
{
    const std::string& text = incomingText();
    StringPool pool;
    QHash<QString, SyncRecord> base;
    Json older = JsonText::parse(recordsText(1709626800000LL));
    for (auto& item : older.as_array()) {
        SyncRecord record = SyncRecord::fromJson(std::move(item), &pool);
        base.insert(record.id, std::move(record));
    }

    double total = 0;
    std::size_t changed = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QHash<QString, SyncRecord> store = base;
        store.detach();
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        Json parsed = JsonText::parse(text);
        for (auto& item : parsed.as_array()) {
            SyncRecord incoming = SyncRecord::fromJson(std::move(item), &pool);
            auto it = store.find(incoming.id);
            if (it == store.end()) store.insert(incoming.id, std::move(incoming));
            else changed += static_cast<std::size_t>(it->mergeFrom(std::move(incoming)).size());
        }
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.PauseTiming();
        store.clear();
        state.ResumeTiming();
    }
    benchmark::DoNotOptimize(changed);
    const double perRun = total / static_cast<double>(state.iterations());
    state.counters["fields_changed"] = static_cast<double>(changed) / static_cast<double>(state.iterations());
    if (bareParseSeconds > 0) state.counters["ratio_to_bare_parse"] = perRun / bareParseSeconds;
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}

// The records of a parsed answer into the packed form a first synchronisation keeps them in,
// against the parse of the same text (the tree is made untimed).
void BM_PackRecords(benchmark::State& state)
{
    const Json parsed = JsonText::parse(incomingText());
    StringPool pool;
    double total = 0;
    std::size_t bytes = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        for (const Json& item : parsed.as_array()) bytes += static_cast<std::size_t>(PackedFields::recordFromJson(item, &pool, true).id.size());
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    benchmark::DoNotOptimize(bytes);
    if (bareParseSeconds > 0) state.counters["pack/bare_parse"] = total / static_cast<double>(state.iterations()) / bareParseSeconds;
}

} // namespace

// The bare parse runs first so that the decode benchmark can print its ratio to it.
BENCHMARK(BM_BareJsonParse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeAndMergeRecords)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PackRecords)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
