// Parsing records' JSON text into a tree, against a bare read of the same text by the same
// parser that keeps nothing (it only checks the text is JSON): the ratio shows what building
// the tree costs on top of reading the text.
#include "util/json.h"

#include <benchmark/benchmark.h>

#include <boost/json/basic_parser_impl.hpp>

#include <chrono>
#include <map>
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

// Keeps nothing of what it reads.
struct NothingKept {
    using string_view = boost::json::string_view;
    using error_code = boost::json::error_code;
    static constexpr std::size_t max_object_size = boost::json::object::max_size();
    static constexpr std::size_t max_array_size = boost::json::array::max_size();
    static constexpr std::size_t max_key_size = boost::json::string::max_size();
    static constexpr std::size_t max_string_size = boost::json::string::max_size();
    bool on_document_begin(error_code&) { return true; }
    bool on_document_end(error_code&) { return true; }
    bool on_object_begin(error_code&) { return true; }
    bool on_object_end(std::size_t, error_code&) { return true; }
    bool on_array_begin(error_code&) { return true; }
    bool on_array_end(std::size_t, error_code&) { return true; }
    bool on_key_part(string_view, std::size_t, error_code&) { return true; }
    bool on_key(string_view, std::size_t, error_code&) { return true; }
    bool on_string_part(string_view, std::size_t, error_code&) { return true; }
    bool on_string(string_view, std::size_t, error_code&) { return true; }
    bool on_number_part(string_view, error_code&) { return true; }
    bool on_int64(std::int64_t, string_view, error_code&) { return true; }
    bool on_uint64(std::uint64_t, string_view, error_code&) { return true; }
    bool on_double(double, string_view, error_code&) { return true; }
    bool on_bool(bool, error_code&) { return true; }
    bool on_null(error_code&) { return true; }
    bool on_comment_part(string_view, error_code&) { return false; }
    bool on_comment(string_view, error_code&) { return false; }
};

// Seconds per run of the bare read, by record count, for the parse's ratio.
std::map<int, double>& bareSeconds()
{
    static std::map<int, double> seconds;
    return seconds;
}

template <typename Run>
double timedRuns(benchmark::State& state, Run&& run)
{
    double total = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        run();
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    return total / static_cast<double>(state.iterations());
}

void BM_BareJsonRead(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    const std::string text = recordsText(count);
    bool ok = true;
    bareSeconds()[count] = timedRuns(state, [&] {
        boost::json::basic_parser<NothingKept> parser(boost::json::parse_options{});
        boost::json::error_code ec;
        parser.write_some(false, text.data(), text.size(), ec);
        ok = ok && !ec;
        benchmark::DoNotOptimize(ok);
    });
    if (!ok) state.SkipWithError("the text is no JSON");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}

void BM_ParseJsonRecords(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    const std::string text = recordsText(count);
    const double perRun = timedRuns(state, [&] { benchmark::DoNotOptimize(JsonText::parse(text)); });
    if (const auto bare = bareSeconds().find(count); bare != bareSeconds().end() && bare->second > 0)
        state.counters["parse/bare_read"] = perRun / bare->second;
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}

} // namespace

// The bare read runs first so that the parse can print its ratio to it.
BENCHMARK(BM_BareJsonRead)->Arg(1000)->Arg(10000);
BENCHMARK(BM_ParseJsonRecords)->Arg(1000)->Arg(10000);
BENCHMARK_MAIN();
