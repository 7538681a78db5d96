// Indexing help pages: the time grows with the page's length alone, whatever its shape.
#include <benchmark/benchmark.h>

#include <string>

#include "shared/core/help_index.h"

namespace {

std::string Repeated(const std::string& piece, std::size_t bytes) {
  std::string out;
  while (out.size() < bytes) out += piece;
  return out;
}

// 0: an ordinary page, 1: a huge script, 2: a stray '<' before the text, 3: an unclosed title.
std::string Page(int shape, std::size_t bytes) {
  const std::string head = "<html><head><title>Page</title></head><body>";
  switch (shape) {
    case 1:
      return head + "<script>" + Repeated("if (a<b) s = '<p>'; ", bytes) + "</script>";
    case 2:
      return head + "<p>1 < 2" + Repeated(" plain words &amp; more", bytes);
    case 3:
      return "<title>" + Repeated("Words without end ", bytes);
    default:
      return head + Repeated("<p>Some <b>words</b> of help &nbsp; text.</p>\n", bytes);
  }
}

void BM_IndexPage(benchmark::State& state) {
  const std::string html = Page(static_cast<int>(state.range(0)), state.range(1));
  for (auto _ : state) {
    THelpIndex index;
    index.AddPage("page.htm", html);
    benchmark::DoNotOptimize(index.Topics().data());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(html.size()));
}
BENCHMARK(BM_IndexPage)->ArgsProduct({{0, 1, 2, 3}, {64 << 10, 1 << 20}});

}  // namespace
