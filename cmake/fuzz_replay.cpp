// Replays a fuzz target's seeds, and a fixed set of small changes of each, through its entry
// point: the ordinary builds run every target this way in their tests, so a parser that asserts
// or crashes on a known input fails there too, without clang's libFuzzer.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

int run(const std::string& input)
{
    return LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(input.data()), input.size());
}

// Cuts, flipped bits, changed and repeated bytes: the shapes of the inputs that broke parsers.
std::string changed(const std::string& seed, std::mt19937& random)
{
    std::string input = seed;
    const auto at = [&](std::size_t n) { return n == 0 ? 0 : std::uniform_int_distribution<std::size_t>(0, n - 1)(random); };
    switch (random() % 5) {
    case 0: input.resize(at(input.size() + 1)); break;
    case 1: if (!input.empty()) input[at(input.size())] ^= static_cast<char>(1u << (random() % 8)); break;
    case 2: if (!input.empty()) input[at(input.size())] = static_cast<char>(random() % 256); break;
    case 3: input.insert(at(input.size() + 1), 1, static_cast<char>(random() % 256)); break;
    default: {
        const std::size_t from = at(input.size() + 1);
        input.insert(at(input.size() + 1), input.substr(from, 1 + random() % 16));
    }
    }
    return input;
}

} // namespace

int main(int argc, char** argv)
{
    constexpr int changesPerSeed = 256;
    std::mt19937 random(71);
    std::size_t inputs = 0;
    for (int i = 1; i < argc; ++i) {
        std::vector<std::filesystem::path> files;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(argv[i]))
            if (entry.is_regular_file()) files.push_back(entry.path());
        std::sort(files.begin(), files.end());
        for (const auto& file : files) {
            std::ifstream in(file, std::ios::binary);
            const std::string seed((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            run(seed);
            for (int n = 0; n < changesPerSeed; ++n) run(changed(seed, random));
            inputs += 1 + changesPerSeed;
        }
    }
    if (inputs == 0) {
        std::fprintf(stderr, "no seeds found\n");
        return 1;
    }
    std::printf("%zu inputs replayed\n", inputs);
    return 0;
}
