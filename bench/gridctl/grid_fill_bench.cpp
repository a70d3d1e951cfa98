// Filling a sheet-sized grid through the model, as the sheet view does (set_rows, then one
// set_cell_text per cell), against filling a plain vector of strings of the same size.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <chrono>
#include <string>
#include <vector>

#include "platform/gridctl/grid_model.h"

namespace {

constexpr int kRows = 100'000;
constexpr int kColumns = 15;
constexpr double kCells = double{kRows} * kColumns;

// Texts like those of a sheet: ids, names, dates (longer than the short-string buffer), numbers.
const std::vector<std::string>& texts() {
  static const std::vector<std::string> pool = [] {
    std::vector<std::string> t;
    const char* names[] = {"张三", "李四", "王小五", "赵六六"};
    for (int i = 0; i < 1000; ++i) {
      t.push_back(std::to_string(i + 1));
      t.push_back(names[i % 4]);
      t.push_back("2018年11月" + std::to_string(i % 28 + 1) + "日");
      t.push_back(std::to_string(8 + (i % 5) * 0.5));
      t.push_back("12:30-13:30");
    }
    return t;
  }();
  return pool;
}

const std::string& text_for(std::size_t cell) {
  const auto& pool = texts();
  return pool[cell % pool.size()];
}

// Small blocks in use plus the large ones malloc maps on their own.
std::size_t heap_in_use() {
  const struct mallinfo2 m = mallinfo2();
  return m.uordblks + m.hblkhd;
}

void fill_plain(std::vector<std::string>& cells) {
  cells.assign(static_cast<std::size_t>(kRows) * kColumns, std::string());
  for (std::size_t i = 0; i < cells.size(); ++i) cells[i] = text_for(i);
}

void fill_model(vn::GridModel& grid) {
  grid.set_columns(kColumns);
  grid.set_rows(kRows);
  std::size_t i = 0;
  for (int r = 0; r < kRows; ++r)
    for (int c = 0; c < kColumns; ++c) grid.set_cell_text(r, c, text_for(i++));
}

template <typename Fill, typename Store>
double fill_bytes_per_cell(Fill fill) {
  const std::size_t before = heap_in_use();
  Store store;
  fill(store);
  return static_cast<double>(heap_in_use() - before) / kCells;
}

void BM_FillPlainVector(benchmark::State& state) {
  texts();
  for (auto _ : state) {
    std::vector<std::string> cells;
    fill_plain(cells);
    benchmark::DoNotOptimize(cells.data());
  }
  state.counters["bytes_per_cell"] =
      fill_bytes_per_cell<decltype(&fill_plain), std::vector<std::string>>(&fill_plain);
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kCells));
}
BENCHMARK(BM_FillPlainVector)->Unit(benchmark::kMillisecond);

void BM_FillGridModel(benchmark::State& state) {
  texts();
  for (auto _ : state) {
    vn::GridModel grid;
    fill_model(grid);
    benchmark::DoNotOptimize(&grid);
  }
  state.counters["bytes_per_cell"] =
      fill_bytes_per_cell<decltype(&fill_model), vn::GridModel>(&fill_model);
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kCells));
}
BENCHMARK(BM_FillGridModel)->Unit(benchmark::kMillisecond);

// With a view listening: the fill runs in one batch, so the view hears one change.
struct QuietView : vn::GridObserver {
  int changes = 0;
  void cells_changed(const vn::CellRange&) override { ++changes; }
  void structure_changed() override { ++changes; }
};

void BM_FillGridModelObserved(benchmark::State& state) {
  texts();
  for (auto _ : state) {
    vn::GridModel grid;
    QuietView view;
    grid.add_observer(&view);
    grid.begin_batch();
    fill_model(grid);
    grid.end_batch();
    benchmark::DoNotOptimize(view.changes);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kCells));
}
BENCHMARK(BM_FillGridModelObserved)->Unit(benchmark::kMillisecond);

// Both fills timed in turn in one loop: the ratio is the figure to keep below 2. The memory of
// the two in the same run: the model's cells are to cost at most 24 bytes and 1.5 times the
// plain vector's.
void BM_FillRatioModelToPlain(benchmark::State& state) {
  texts();
  using clock = std::chrono::steady_clock;
  clock::duration plain{}, model{};
  for (auto _ : state) {
    auto t0 = clock::now();
    {
      std::vector<std::string> cells;
      fill_plain(cells);
      benchmark::DoNotOptimize(cells.data());
    }
    auto t1 = clock::now();
    {
      vn::GridModel grid;
      fill_model(grid);
      benchmark::DoNotOptimize(&grid);
    }
    auto t2 = clock::now();
    plain += t1 - t0;
    model += t2 - t1;
  }
  state.counters["model_to_plain"] =
      std::chrono::duration<double>(model) / std::chrono::duration<double>(plain);
  const double plain_bytes =
      fill_bytes_per_cell<decltype(&fill_plain), std::vector<std::string>>(&fill_plain);
  const double model_bytes = fill_bytes_per_cell<decltype(&fill_model), vn::GridModel>(&fill_model);
  state.counters["model_bytes_per_cell"] = model_bytes;
  state.counters["bytes_model_to_plain"] = model_bytes / plain_bytes;
}
BENCHMARK(BM_FillRatioModelToPlain)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
