// A stand-in for libFuzzer's driver in ordinary builds: feeds every file of a corpus folder to the
// target, then a fixed number of pseudo-random inputs made from those files (cut, spliced, with
// bytes flipped, inserted and repeated) and from nothing. The random stream has a fixed seed, so a
// failure found here comes back on every run; the failing input is written out for the corpus.
//
//   fuzz_<target> CORPUS_DIR [RANDOM_INPUTS [SEED]]

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "support/check.hpp"

// Present when the driver is built with a sanitizer.
extern "C" void __sanitizer_set_death_callback(void (*callback)()) __attribute__((weak));

namespace {

std::vector<std::string> read_corpus(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.is_regular_file()) files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  std::vector<std::string> inputs;
  for (const auto& file : files) {
    std::ifstream in(file, std::ios::binary);
    inputs.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  return inputs;
}

// Bytes that mean something to at least one parser: separators, escapes, quotes, digits.
constexpr char kInterestingBytes[] = "\0\n\r\t \x1b[]<>{}-;,.=\"'#~/+0123456789\x1e\xc3\xe2\xf0\x80\xbf\xff";
constexpr std::string_view kInteresting(kInterestingBytes, sizeof kInterestingBytes - 1);

class Mutator {
 public:
  Mutator(std::uint64_t seed, const std::vector<std::string>& corpus) : random_(seed), corpus_(corpus) {}

  std::string next() {
    std::string input = corpus_.empty() || pick(8) == 0 ? fresh() : corpus_[pick(corpus_.size())];
    const std::size_t steps = 1 + pick(6);
    for (std::size_t i = 0; i < steps; ++i) mutate(input);
    if (input.size() > kMaxSize) input.resize(kMaxSize);
    return input;
  }

 private:
  static constexpr std::size_t kMaxSize = 1 << 16;

  std::size_t pick(std::size_t bound) { return bound == 0 ? 0 : std::uniform_int_distribution<std::size_t>(0, bound - 1)(random_); }
  char byte() { return pick(2) == 0 ? kInteresting[pick(kInteresting.size())] : static_cast<char>(pick(256)); }

  std::string fresh() {
    std::string out(pick(64), '\0');
    for (char& c : out) c = byte();
    return out;
  }

  void mutate(std::string& s) {
    switch (pick(7)) {
      case 0:  // flip a byte
        if (!s.empty()) s[pick(s.size())] = byte();
        break;
      case 1:  // insert a few bytes
        s.insert(pick(s.size() + 1), std::string(1 + pick(4), byte()));
        break;
      case 2:  // erase a run
        if (!s.empty()) {
          const std::size_t at = pick(s.size());
          s.erase(at, 1 + pick(std::min<std::size_t>(16, s.size() - at)));
        }
        break;
      case 3:  // cut the end off
        s.resize(pick(s.size() + 1));
        break;
      case 4:  // repeat a run
        if (!s.empty()) {
          const std::size_t at = pick(s.size());
          const std::string run = s.substr(at, 1 + pick(32));
          s.insert(pick(s.size() + 1), run);
        }
        break;
      case 5:  // splice in a piece of another corpus input
        if (!corpus_.empty()) {
          const std::string& other = corpus_[pick(corpus_.size())];
          const std::size_t at = pick(other.size() + 1);
          s.insert(pick(s.size() + 1), other.substr(at, pick(other.size() - at + 1)));
        }
        break;
      default:  // an interesting byte
        s.insert(pick(s.size() + 1), 1, kInteresting[pick(kInteresting.size())]);
        break;
    }
  }

  std::mt19937_64 random_;
  const std::vector<std::string>& corpus_;
};

std::string current_input;

void save_current() {
  const char* path = "fuzz-failure.bin";
  if (std::FILE* out = std::fopen(path, "wb")) {
    std::fwrite(current_input.data(), 1, current_input.size(), out);
    std::fclose(out);
    std::fprintf(stderr, "replay: the failing input is in %s (%zu bytes)\n", path, current_input.size());
  }
}

int run(const std::string& input) {
  current_input = input;
  return LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(input.data()), input.size());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 4) {
    std::fprintf(stderr, "usage: %s CORPUS_DIR [RANDOM_INPUTS [SEED]]\n", argv[0]);
    return 2;
  }
  const std::size_t count = argc > 2 ? std::stoul(argv[2]) : 0;
  const std::uint64_t seed = argc > 3 ? std::stoull(argv[3]) : 1;
  // A failed check aborts; a sanitizer report ends the process through its death callback.
  std::signal(SIGABRT, +[](int) { save_current(); });
  if (__sanitizer_set_death_callback != nullptr) __sanitizer_set_death_callback(save_current);

  const auto corpus = read_corpus(argv[1]);
  for (const auto& input : corpus) run(input);
  Mutator mutator(seed, corpus);
  for (std::size_t i = 0; i < count; ++i) run(mutator.next());
  current_input.clear();
  std::printf("replayed %zu corpus inputs and %zu random inputs\n", corpus.size(), count);
  return 0;
}
