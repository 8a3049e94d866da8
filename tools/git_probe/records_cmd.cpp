// `records nul|lines FILE`: splits the file's bytes into NUL-delimited fields or line records and
// prints "count=N", then "<index>=<escaped record>" per record.
#include <cstdio>
#include <fstream>
#include <iterator>

#include "git/records.hpp"
#include "probe.hpp"

namespace ovix::probe {
namespace {

constexpr const char* kUsage = "records nul|lines FILE";

int run_records(std::span<const std::string> args) {
  if (args.size() != 2 || (args[0] != "nul" && args[0] != "lines")) return usage(kUsage);
  std::ifstream in(args[1], std::ios::binary);
  if (!in) return fail("cannot read " + args[1]);
  std::string bytes(std::istreambuf_iterator<char>(in), {});
  auto records = args[0] == "nul" ? git::split_nul_fields(bytes) : git::split_record_lines(bytes);
  std::printf("count=%zu\n", records.size());
  for (std::size_t i = 0; i < records.size(); ++i) std::printf("%zu=%s\n", i, escape(records[i]).c_str());
  return 0;
}

const Registrar reg{"records", kUsage, &run_records};

}  // namespace
}  // namespace ovix::probe
