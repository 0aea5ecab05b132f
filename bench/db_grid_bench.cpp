// The data grid over 1,000,000 rows of 10 text fields, 800 x 600 pixels: one page of
// scrolling and a full repaint, against the same over 100 rows (more than fit, so both
// draw full pages). A repaint reads and draws only the rows in view, so both should cost
// about the same; the footer sum is computed once per change of the rows, never for a
// repaint (counted).

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bench_goal.h"
#include "common/data_source.h"
#include "common/record_set.h"
#include "ui/canvas.h"
#include "ui/db_grid.h"
#include "ui/form.h"
#include "ui/headless.h"

namespace vantrel {
namespace {

using bench::ReportAlternation;
using bench::TimeInAlternation;

// Takes every call and keeps nothing, so the figures are the grid's own work.
class TNullCanvas final : public TCanvas {
 public:
  void Line(TPoint, TPoint) override {}
  void Polyline(std::span<const TPoint>) override {}
  void Polygon(std::span<const TPoint>) override {}
  void Rectangle(const TRect&) override {}
  void FillRect(const TRect&) override {}
  void FrameRect(const TRect&) override {}
  void SetPixel(int, int, TColor) override {}
  void TextAt(int, int, std::string_view) override {}
  TRect TextRect(const TRect& r, std::string_view text, unsigned) override {
    benchmark::DoNotOptimize(text.data());
    return r;
  }
  TSize TextExtent(std::string_view text) override { return FixedTextExtent(Font, text); }
  void DrawImage(const TImageList&, int, int, int, bool) override {}
  void SetClipRect(const std::optional<TRect>& clip) override { clip_ = clip; }
  std::optional<TRect> ClipRect() const override { return clip_; }

 private:
  std::optional<TRect> clip_;
};

constexpr int kFields = 10;

std::string FieldName(int f) {
  std::string name = "F";
  name += std::to_string(f);
  return name;
}

struct TGridFixture {
  explicit TGridFixture(int rows) {
    for (int f = 0; f < kFields; ++f) set.AddFieldDef(FieldName(f), TFieldType::String, 600);
    set.CreateDataSet();
    {
      TDisableControlsScope quiet(set);
      for (int r = 0; r < rows; ++r) {
        set.Append();
        // Seven digits in every row of both grids, so that they draw the same amount of text.
        for (int f = 0; f < kFields; ++f)
          set.SetText(f, std::to_string(1000000 + (r * 7 + f) % 9000000) + ".25");
        set.Post();
      }
    }
    set.First();
    grid.SetBounds(0, 0, 800, 600);
    grid.FooterRowCount = 1;
    for (int f = 0; f < kFields; ++f) {
      auto& c = grid.AddColumn();
      c.FieldName = FieldName(f);
      c.Title.Caption = c.FieldName;
      c.Width = 90;
      if (f == 1) c.DisplayFormat = "#,##0.00";
      if (f == 2) c.Footer.ValueType = TFooterValueType::Sum;
    }
    grid.ColumnsChanged();
    source.SetDataSet(&set);
    grid.SetDataSource(&source);
    grid.FooterText(2);  // the sum once, as after a new reply
  }

  THeadlessBackend ui;
  std::unique_ptr<TForm> form = CreateForm<TForm>("frmBench");
  TDBGrid& grid = form->Make<TDBGrid>(*form, "grid");
  TRecordSet set;
  TDataSource source;
};

TGridFixture& Fixture(int rows) {
  static std::unique_ptr<TGridFixture> big;
  static std::unique_ptr<TGridFixture> small;
  auto& slot = rows > 100 ? big : small;
  if (!slot) slot = std::make_unique<TGridFixture>(rows);
  return *slot;
}

// One page down (back up once an end is reached), then a full repaint.
class TPager {
 public:
  explicit TPager(TDBGrid& grid) : grid_(grid) {}
  void operator()() {
    const int page = grid_.VisibleRowCount();
    const int before = grid_.TopRow();
    grid_.ScrollRows(direction_ * page);
    if (grid_.TopRow() == before) {
      direction_ = -direction_;
      grid_.ScrollRows(direction_ * page);
    }
    grid_.Paint(canvas_);
  }

 private:
  TDBGrid& grid_;
  TNullCanvas canvas_;
  int direction_ = 1;
};

void ScrollPageAndRepaint(benchmark::State& state) {
  TDBGrid& grid = Fixture(static_cast<int>(state.range(0))).grid;
  TPager pager(grid);
  const int footerBefore = grid.FooterComputations();
  for (auto _ : state) pager();
  state.counters["rows"] = static_cast<double>(state.range(0));
  state.counters["footer_computations"] = grid.FooterComputations() - footerBefore;
}

// The goal's ratio: both grids paged in alternation, the fastest round of each.
void ScrollBigVersusSmall(benchmark::State& state) {
  TPager big(Fixture(1000000).grid), small(Fixture(100).grid);
  for (auto _ : state) ReportAlternation(state, TimeInAlternation(big, small, 50, 500));
}
BENCHMARK(ScrollPageAndRepaint)->Arg(1000000)->Arg(100)->Unit(benchmark::kMicrosecond);
BENCHMARK(ScrollBigVersusSmall)->Unit(benchmark::kMillisecond)->Iterations(1);

void FooterAfterNewData(benchmark::State& state) {
  static std::unique_ptr<TGridFixture> big;
  if (!big) big = std::make_unique<TGridFixture>(1000000);
  TNullCanvas canvas;
  const int footerBefore = big->grid.FooterComputations();
  for (auto _ : state) {
    big->grid.DataChanged();
    benchmark::DoNotOptimize(big->grid.FooterText(2));
    big->grid.Paint(canvas);  // the footer is shown, not computed again
  }
  state.counters["footer_computations_per_change"] =
      static_cast<double>(big->grid.FooterComputations() - footerBefore) /
      static_cast<double>(state.iterations());
}
BENCHMARK(FooterAfterNewData)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vantrel

int main(int argc, char** argv) {
  return vantrel::bench::RunWithGoals(argc, argv,
                                      {{"repaint after scrolling a page: 1,000,000 rows / 100 rows",
                                        "ScrollBigVersusSmall/iterations:1", "", "ratio", 1.1},
                                       {"footer sums computed during the scrolls and repaints",
                                        "ScrollPageAndRepaint/1000000", "", "footer_computations", 0, ""},
                                       {"footer sums computed per change of the rows", "FooterAfterNewData",
                                        "", "footer_computations_per_change", 1, ""}});
}
