// History paging and graph lanes over a long synthetic history: reading log pages of 100 and
// appending them to history models.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "git/history/history_page.hpp"
#include "model/history/history_model.hpp"

namespace {

using ovix::git::history::Commit;
using ovix::git::history::HistoryPage;
using ovix::model::history::HistoryModel;

constexpr std::size_t kCommits = 100000;
constexpr std::size_t kPageSize = 100;

std::string object_id(std::size_t n) {
  char buffer[41];
  std::snprintf(buffer, sizeof buffer, "%040zx", n);
  return buffer;
}

// A main line in blocks of ten: each block opens with a merge of a three-commit side branch that
// forked four commits further down, and every fiftieth block opens with an octopus of three.
std::vector<Commit> synthetic_history(std::size_t count) {
  std::vector<Commit> commits;
  commits.reserve(count + 16);
  std::size_t next = 0;
  auto add = [&](std::size_t id, std::vector<std::string> parents) {
    Commit c{object_id(id), std::move(parents), {}, "Ann Author", "2024-01-02T03:04:05+01:00", "subject"};
    if (id % 97 == 0) c.refs = {"refs/heads/branch-" + std::to_string(id), "tag: refs/tags/v" + std::to_string(id)};
    commits.push_back(std::move(c));
  };
  while (commits.size() < count) {
    const std::size_t base = next;
    next += 20;
    const std::size_t main_id = base;      // main line: base + 0 .. base + 9
    const std::size_t side_id = base + 10;  // side line: base + 10 .. base + 12
    const bool octopus = (base / 20) % 50 == 49;
    std::vector<std::string> merge_parents{object_id(main_id + 1), object_id(side_id)};
    if (octopus) merge_parents.push_back(object_id(base + 13));
    add(main_id, merge_parents);
    if (octopus) add(base + 13, {object_id(main_id + 4)});
    for (std::size_t k = 1; k < 10; ++k) {
      add(main_id + k, {object_id(k == 9 ? next : main_id + k + 1)});
      if (k <= 3) add(side_id + k - 1, {object_id(k == 3 ? main_id + 4 : side_id + k)});
    }
  }
  commits.resize(count);
  commits.back().parents.clear();
  return commits;
}

// Git's -z log output for commits [from, from + n).
std::string log_output(const std::vector<Commit>& commits, std::size_t from, std::size_t n) {
  std::string out;
  for (std::size_t i = from; i < from + n && i < commits.size(); ++i) {
    const Commit& c = commits[i];
    out += c.id;
    out += '\0';
    for (std::size_t p = 0; p < c.parents.size(); ++p) out += (p ? " " : "") + c.parents[p];
    out += '\0';
    for (std::size_t r = 0; r < c.refs.size(); ++r) out += (r ? ", " : "") + c.refs[r];
    out += '\0';
    out += c.author_name + '\0' + c.author_date + '\0' + c.subject + '\0';
  }
  return out;
}

void HistoryPaging(benchmark::State& state) {
  const auto commits = synthetic_history(kCommits);
  std::vector<std::string> outputs;
  for (std::size_t offset = 0; offset < kCommits; offset += kPageSize) {
    outputs.push_back(log_output(commits, offset, kPageSize + 1));  // one more, as the loader asks
  }
  for (auto _ : state) {
    std::size_t read = 0;
    for (std::size_t p = 0; p < outputs.size(); ++p) {
      auto page = ovix::git::history::parse_page(outputs[p], p * kPageSize, kPageSize);
      read += page->commits.size();
      benchmark::DoNotOptimize(page);
    }
    if (read != kCommits) state.SkipWithError("pages lost commits");
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kCommits));
}
BENCHMARK(HistoryPaging)->Unit(benchmark::kMillisecond);

// The model stops at its row cap, so the history passes through one fresh model per cap's worth
// of pages; every commit gets its row and lanes.
void HistoryLanes(benchmark::State& state) {
  const auto commits = synthetic_history(kCommits);
  std::vector<HistoryPage> pages;
  for (std::size_t offset = 0; offset < kCommits; offset += kPageSize) {
    pages.push_back(HistoryPage{{commits.begin() + static_cast<std::ptrdiff_t>(offset),
                                 commits.begin() + static_cast<std::ptrdiff_t>(offset + kPageSize)},
                                offset % HistoryModel::kMaxRows,
                                true});
  }
  std::size_t widest = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<HistoryPage> input = pages;
    state.ResumeTiming();
    std::size_t rows = 0;
    HistoryModel model;
    for (HistoryPage& page : input) {
      if (model.entries->size() == HistoryModel::kMaxRows) {
        rows += model.entries->size();
        model = HistoryModel{};
      }
      model.append_page(std::move(page));
      widest = std::max(widest, model.lanes.size());
    }
    rows += model.entries->size();
    if (rows != kCommits) state.SkipWithError("model lost rows");
    benchmark::DoNotOptimize(model);
  }
  state.counters["widest"] = static_cast<double>(widest);
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kCommits));
}
BENCHMARK(HistoryLanes)->Unit(benchmark::kMillisecond);

}  // namespace
