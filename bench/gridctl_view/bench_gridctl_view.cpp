// Drawing one 1024 x 736 screen of a 100,000 x 15 grid, at the top, in the middle and while paging
// down, and
// filling that grid row by row as the sheet view does with a view attached, beside filling a plain
// vector of strings of the same size.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <memory>
#include <string>
#include <vector>

#include "platform/gridctl/grid_model.h"
#include "platform/gridctl/view/grid_view.h"

namespace {

constexpr int kRows = 100000;
constexpr int kColumns = 15;

std::string cell_text(int row, int column) {
  return "r" + std::to_string(row) + "c" + std::to_string(column);
}

void fill(vn::GridModel& model) {
  model.set_columns(kColumns);
  for (int r = 1; r <= kRows; ++r) {
    if (model.rows() <= r) model.insert_row();
    for (int c = 0; c < kColumns; ++c) model.set_cell_text(r, c, cell_text(r, c));
  }
}

struct Screen {
  vn::GridModel model;
  std::unique_ptr<vn::GridView> view;
  QImage image{1024, 736, QImage::Format_ARGB32_Premultiplied};
  Screen() {
    model.set_rows(2);
    fill(model);
    view = std::make_unique<vn::GridView>(&model);
    view->resize(image.size());
    view->show();
    QApplication::processEvents();
  }
  void draw() {
    view->render(&image);
    benchmark::DoNotOptimize(image.constBits());
  }
};

// Made on first use and released in main while the application still exists: a widget destroyed
// after it crashes.
std::unique_ptr<Screen> the_screen;

Screen& screen() {
  if (!the_screen) the_screen = std::make_unique<Screen>();
  return *the_screen;
}

void BM_DrawTopScreen(benchmark::State& state) {
  Screen& s = screen();
  s.view->verticalScrollBar()->setValue(0);
  for (auto _ : state) s.draw();
}
BENCHMARK(BM_DrawTopScreen)->Unit(benchmark::kMillisecond);

void BM_DrawMiddleScreen(benchmark::State& state) {
  Screen& s = screen();
  s.view->scroll_to_cell(kRows / 2, 1);
  for (auto _ : state) s.draw();
}
BENCHMARK(BM_DrawMiddleScreen)->Unit(benchmark::kMillisecond);

// Only the cells, as a scroll step repaints them on screen (render() also draws the scroll bar
// and the frame).
void BM_DrawMiddleCellsOnly(benchmark::State& state) {
  Screen& s = screen();
  s.view->scroll_to_cell(kRows / 2, 1);
  for (auto _ : state) {
    QPainter painter(&s.image);
    s.view->viewport()->render(&painter);
  }
}
BENCHMARK(BM_DrawMiddleCellsOnly)->Unit(benchmark::kMillisecond);

void BM_PageDownAndDraw(benchmark::State& state) {
  Screen& s = screen();
  QScrollBar* bar = s.view->verticalScrollBar();
  for (auto _ : state) {
    const int next = bar->value() + bar->pageStep();
    bar->setValue(next > bar->maximum() ? 0 : next);
    s.draw();
  }
}
BENCHMARK(BM_PageDownAndDraw)->Unit(benchmark::kMillisecond);

// A mouse-wheel step: three rows on, most of the screen's texts drawn before.
void BM_WheelStepAndDraw(benchmark::State& state) {
  Screen& s = screen();
  QScrollBar* bar = s.view->verticalScrollBar();
  for (auto _ : state) {
    const int next = bar->value() + 3;
    bar->setValue(next > bar->maximum() ? 0 : next);
    s.draw();
  }
}
BENCHMARK(BM_WheelStepAndDraw)->Unit(benchmark::kMillisecond);

void BM_FillWithViewAttached(benchmark::State& state) {
  for (auto _ : state) {
    vn::GridModel model;
    model.set_rows(2);
    vn::GridView view(&model);
    fill(model);
    benchmark::DoNotOptimize(model.cell_text(kRows, kColumns - 1).data());
  }
}
BENCHMARK(BM_FillWithViewAttached)->Unit(benchmark::kMillisecond);

void BM_FillPlainVector(benchmark::State& state) {
  for (auto _ : state) {
    std::vector<std::string> cells;
    for (int r = 1; r <= kRows; ++r)
      for (int c = 0; c < kColumns; ++c) cells.push_back(cell_text(r, c));
    benchmark::DoNotOptimize(cells.data());
  }
}
BENCHMARK(BM_FillPlainVector)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  the_screen.reset();
  benchmark::Shutdown();
  return 0;
}
