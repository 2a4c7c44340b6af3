// The run's reports on standard error: the heap census when the heap runs out, after each
// collection and at the end, and the run statistics, through `zorvik run --headless`.
#include <gtest/gtest.h>

#include <cstdio>

#include <string>
#include <vector>

#include "support/zorvik_process.h"

namespace {

using testing_support::ProcessResult;
using testing_support::RunZorvik;
using testing_support::ScratchFolder;

// The counts depend on when collections happen: these runs never use the stress mode.
ProcessResult RunUnstressed(const std::vector<std::string>& args) {
  return RunZorvik(args, {"ZORVIK_GC_STRESS=0"});
}

// A list of two-field nodes that grows until the heap is full: 1819 nodes of 36 bytes.
constexpr const char* kGrowForEver = R"(.class Main
.class Node fields=2
.method main class=Main id=0 args=0 locals=2
    aconst_null
    astore_0
grow:
    new Node
    astore_1
    aload_1
    aload_0
    putfield 1
    aload_1
    astore_0
    goto grow
)";

// Keeps a list of ten nodes, drops 3000 int arrays of 40 elements (528000 bytes, 8 collections),
// then presents frames for ever.
constexpr const char* kTenNodesThenFrames = R"(.class Main
.class Node fields=2
.method main class=Main id=0 args=0 locals=4
    new native 23
    dup
    invokespecial native 16:0
    astore_0
    aconst_null
    astore_1
    bipush 10
    istore_2
build:
    new Node
    astore_3
    aload_3
    aload_1
    putfield 1
    aload_3
    iload_2
    putfield 0
    aload_3
    astore_1
    iinc 2 -1
    iload_2
    ifgt build
    sipush 3000
    istore_2
churn:
    bipush 40
    newarray int
    pop
    iinc 2 -1
    iload_2
    ifgt churn
frame:
    aload_0
    invokevirtual native 23:1
    aload_0
    invokevirtual native 23:2
    goto frame
)";

constexpr const char* kFullHeapCensus =
    ": 65484 bytes in 1819 chunks, 28 bytes free, 1 collections\n"
    "   bytes  chunks  what\n"
    "   65484    1819  class 1 objects\n"
    "  largest: 36 bytes (handle 1819, class 1 objects), 36 bytes (handle 1818, class 1 "
    "objects), 36 bytes (handle 1817, class 1 objects)\n"
    "  thread stacks: 1, 4 words in use (outside the heap)\n";

TEST(RunReports, OutOfMemoryShowsWhatFillsTheHeapAndTheLogShowsEachCollection) {
  ScratchFolder dir;
  const std::string image = dir.Assemble("grow", kGrowForEver);
  const ProcessResult plain = RunUnstressed({"run", "--headless", image});
  EXPECT_EQ(plain.status, 1);
  EXPECT_EQ(plain.err, std::string("heap out of memory") + kFullHeapCensus +
                           "[Zorvik] ERROR: heap out of memory\n");

  const ProcessResult logged = RunUnstressed({"run", "--headless", "--gc-log", image});
  EXPECT_EQ(logged.err, std::string("heap after collection 1") + kFullHeapCensus + plain.err);

  // An array larger than any heap is refused before the heap is asked; the census still shows.
  const std::string huge = dir.Assemble("huge",
                                        ".class Main\n"
                                        ".method main class=Main id=0 args=0 locals=0\n"
                                        "    sipush 20000\n"
                                        "    newarray int\n"
                                        "    return\n");
  EXPECT_EQ(RunUnstressed({"run", "--headless", huge}).err,
            "heap out of memory: 0 bytes in 0 chunks, 65512 bytes free, 0 collections\n"
            "  thread stacks: 1, 2 words in use (outside the heap)\n"
            "[Zorvik] ERROR: heap out of memory\n");
}

TEST(RunReports, HeapReportAndStatisticsAtTheFrameLimit) {
  ScratchFolder dir;
  const std::string image = dir.Assemble("frames", kTenNodesThenFrames);
  const ProcessResult run =
      RunUnstressed({"run", "--headless", "--frames", "3", "--heap-report", "--stats", image});
  EXPECT_EQ(run.status, 0);
  // The census comes after one more collection: only the ten nodes and the system object.
  const std::string census =
      "heap at exit: 376 bytes in 11 chunks, 65136 bytes free, 9 collections\n"
      "   bytes  chunks  what\n"
      "     360      10  class 1 objects\n"
      "      16       1  ZvISL objects\n";
  EXPECT_EQ(run.err.substr(0, census.size()), census) << run.err;
  const std::string stats =
      "run statistics:\n"
      "  frames presented  3\n"
      "  collections       8\n"
      "  peak live         376 bytes, found by a collection\n"
      "  time collecting   ";
  EXPECT_NE(run.err.find(stats), std::string::npos) << run.err;
  EXPECT_NE(run.err.find(" ms in all, longest pause "), std::string::npos);
  // The frames' compute time: a mean and a worst, the worst no less than the mean.
  double mean = -1, worst = -1;
  const size_t at = run.err.find("  frame compute     ");
  ASSERT_NE(at, std::string::npos) << run.err;
  ASSERT_EQ(
      std::sscanf(run.err.c_str() + at, "  frame compute %lf ms mean, %lf ms worst", &mean, &worst),
      2)
      << run.err;
  EXPECT_GT(worst, 0);
  EXPECT_LE(mean, worst);
}

}  // namespace
