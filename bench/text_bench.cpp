// Converting the info text: one line of words (1, 4 and 16 MB, wrapped into lines of the
// viewer's width) and a file of carriage returns only; the time should grow with the size, not
// faster. The peak memory of the same inputs is measured on the program with /usr/bin/time.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tools/messages/failure.h"
#include "tools/qv7pack/text/convert.h"

namespace {

std::vector<uint8_t> OneLine(size_t bytes) {
    const std::string words =
        "Party at the old station, Saturday nine o'clock: demos, music \u00e9 ";
    std::vector<uint8_t> text;
    while (text.size() < bytes) text.insert(text.end(), words.begin(), words.end());
    text.resize(bytes);
    return text;
}

void BM_TextOneLine(benchmark::State& state) {
    const std::vector<uint8_t> text = OneLine(size_t(state.range(0)) << 20);
    for (auto _ : state) {
        try {
            benchmark::DoNotOptimize(qv7pack::MakeInfoText(text, "line.txt", "utf-8", false));
        } catch (const qv7pack::Failure&) {  // more lines than the program lays out
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_TextOneLine)->Arg(1)->Arg(4)->Arg(16)->Unit(benchmark::kMillisecond);

void BM_TextCarriageReturns(benchmark::State& state) {
    const std::vector<uint8_t> text(size_t(state.range(0)) << 20, '\r');
    for (auto _ : state) {
        try {
            benchmark::DoNotOptimize(qv7pack::MakeInfoText(text, "returns.txt", "", false));
        } catch (const qv7pack::Failure&) {  // no text in it
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_TextCarriageReturns)->Arg(16)->Unit(benchmark::kMillisecond);

}  // namespace
