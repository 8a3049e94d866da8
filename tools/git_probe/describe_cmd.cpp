// `describe KIND [OPERATION]`: the line a confirmation dialog shows for a mutation kind (a name
// such as SkipOperation or its number) during an operation (Merge, Rebase, CherryPick, Revert,
// Bisect or its number; Merge when left out).
#include "git/mutation/confirmation_subject.hpp"
#include "mutation_print.hpp"
#include "probe.hpp"

#include <cstdio>

namespace ovix::probe {
namespace {

constexpr const char* kUsage = "describe KIND [OPERATION]";

int run_describe(std::span<const std::string> args) {
  if (args.empty() || args.size() > 2) return usage(kUsage);
  auto kind = parse_mutation_kind(args[0]);
  auto operation = args.size() == 2 ? parse_operation_kind(args[1]) : git::repository::OperationKind::Merge;
  if (!kind || !operation) return usage(kUsage);
  std::printf("describe=%s\n", escape(git::mutation::describe_mutation(*kind, *operation)).c_str());
  return 0;
}

const Registrar reg{"describe", kUsage, &run_describe};

}  // namespace
}  // namespace ovix::probe
