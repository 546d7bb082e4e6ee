// Replays the URL fuzz target (fuzz/url_fuzz.cpp) in the normal build: its seed corpus plus a
// few thousand deterministic mutations of it. The target aborts, naming the input, when the
// parser crashes or a serialization does not parse back to itself; the long libFuzzer runs
// are made by hand with the fuzz preset.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

void run_target(std::string_view input)
{
    LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(input.data()), input.size());
}

std::vector<std::string> seed_corpus()
{
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(URL_FUZZ_CORPUS)) {
        files.push_back(entry.path());
    }
    std::ranges::sort(files); // the mutations below depend on the order
    std::vector<std::string> seeds;
    for (const auto& file : files) {
        std::ifstream in(file, std::ios::binary);
        std::ostringstream content;
        content << in.rdbuf();
        seeds.push_back(std::move(content).str());
    }
    return seeds;
}

// Pieces the parser branches on, spliced into seeds.
constexpr std::string_view TOKENS[] = {
    "/", "\\", "//", "@", ":", "?", "#", "[", "]", "%", "%2e", "%2E", "..", ".", "xn--", "0x", "::",
    "localhost", "C|", " ", "\t", std::string_view("\0", 1), "\xC3\xA9", "\xEF\xBC\x8E", "\xE2\x80\x8C",
    "\xFF", "\xE2\x82", "file:", "http:", "sc:", "255", "65536", "4294967296",
};

class Mutator {
public:
    explicit Mutator(const std::vector<std::string>& seeds) : m_seeds(seeds) {}

    std::string next()
    {
        std::string input = m_seeds[below(m_seeds.size())];
        const std::size_t edits = 1 + below(4);
        for (std::size_t i = 0; i < edits; ++i) {
            mutate(input);
        }
        return input;
    }

private:
    // minstd_rand's sequence is fixed by the C++ standard, so every run sees the same inputs.
    std::size_t below(std::size_t bound) { return bound == 0 ? 0 : m_random() % bound; }

    void mutate(std::string& input)
    {
        const std::size_t at = below(input.size() + 1);
        switch (below(5)) {
        case 0: // overwrite a byte
            if (at < input.size()) {
                input[at] = static_cast<char>(below(256));
            }
            break;
        case 1: // insert a token
            input.insert(at, TOKENS[below(std::size(TOKENS))]);
            break;
        case 2: // delete a range
            input.erase(at, below(8));
            break;
        case 3: // repeat a range
            input.insert(at, input.substr(at, below(16)));
            break;
        default: { // splice: this input's start, another seed's end
            const std::string& other = m_seeds[below(m_seeds.size())];
            input = input.substr(0, at) + other.substr(below(other.size() + 1));
            break;
        }
        }
    }

    const std::vector<std::string>& m_seeds;
    std::minstd_rand m_random{20240601};
};

TEST(UrlFuzzReplay, SeedsAndMutationsKeepTheParserSound)
{
    const std::vector<std::string> seeds = seed_corpus();
    ASSERT_FALSE(seeds.empty()) << "no seeds in " << URL_FUZZ_CORPUS;
    for (const std::string& seed : seeds) {
        run_target(seed);
    }
    Mutator mutator(seeds);
    for (int i = 0; i < 5000; ++i) {
        run_target(mutator.next());
    }
}

} // namespace
