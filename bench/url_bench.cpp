// Speed of URL parsing: the default page address (parsed at every start), and longer inputs
// that exercise percent-encoding, dot segments and international domain names.
#include "shell/url.hpp"

#include <benchmark/benchmark.h>

#include <string>

namespace {

void parse(benchmark::State& state, const std::string& input)
{
    for (auto _ : state) {
        benchmark::DoNotOptimize(shell::parse_url(input));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(input.size()));
}

void default_address(benchmark::State& state) { parse(state, "http://[::1]:8899/control/?iframe=0"); }
void international_domain(benchmark::State& state) { parse(state, "https://B\xC3\xBC" "cher.example/"); }
void long_path(benchmark::State& state)
{
    std::string input = "https://user:secret@example.com:8443";
    for (int i = 0; i < 100; ++i) {
        input += "/segment/./x/../caf\xC3\xA9 %2e%2E";
    }
    parse(state, input + "?q=a b&c=\"d\"#frag ment");
}

void origin_of_default_address(benchmark::State& state)
{
    const shell::Url url = shell::parse_url("http://[::1]:8899/control/?iframe=0").value();
    for (auto _ : state) {
        benchmark::DoNotOptimize(url.origin());
    }
}

BENCHMARK(default_address);
BENCHMARK(international_domain);
BENCHMARK(long_path);
BENCHMARK(origin_of_default_address);

} // namespace

BENCHMARK_MAIN();
