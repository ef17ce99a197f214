/*
 * Runs the fuzz targets as ordinary tests, without a fuzzer. RunOne turns what a target does with
 * an input into a verdict, completed, refused or failed, and the replay tests accept the first
 * two. Stored seeds and regressions go through it; open findings are checked for a known target
 * and some bytes. The remaining tests cover the helpers the fuzzing rests on: the verdict, the
 * splitting of inputs, the hex text and the folder snapshot.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "fuzz/harness.h"
#include "fuzz/seeds.h"
#include "gamefile/errors.h"
#include "gamefile/iff_reader.h"
#include "support/temp_dir.h"

namespace zkv::fuzz {
namespace {

// IffOpen is called without a reader object, so its handles are state shared by all that runs in
// the process; hence IffInit before each test.
class FuzzReplayTest : public ::testing::Test {
 protected:
  void SetUp() override { IffInit(); }
};

TEST_F(FuzzReplayTest, EveryTargetHasSeedsThatTheProgramReads) {
  for (const Target& target : Targets()) {
    const std::vector<Seed> seeds = SeedsFor(target.name);
    EXPECT_FALSE(seeds.empty()) << target.name;
    int completed = 0;
    for (const Seed& seed : seeds) {
      const Verdict verdict = RunOne(target, seed.bytes);
      // A refusal is no error for a single seed; the count after the loop asks for at least one
      // completion per target.
      EXPECT_NE(verdict.outcome, Outcome::kFailed)
          << target.name << "/" << seed.name << ": " << verdict.failure;
      if (verdict.outcome == Outcome::kCompleted) ++completed;
    }
    // Seeds that are all refused would leave the fuzzer to find the format alone.
    EXPECT_GT(completed, 0) << target.name << ": every seed was refused";
  }
}

TEST_F(FuzzReplayTest, EveryInputThatEverFoundAFaultPasses) {
  const std::vector<Regression> regressions = ReadRegressions(ZKV_FUZZ_REGRESSIONS);
  for (const Regression& regression : regressions) {
    const Target* target = FindTarget(regression.target);
    // ASSERT, because the next line dereferences the pointer.
    ASSERT_NE(target, nullptr) << "no target " << regression.target;
    const Verdict verdict = RunOne(*target, regression.bytes);
    EXPECT_NE(verdict.outcome, Outcome::kFailed)
        << regression.target << "/" << regression.file << ": " << verdict.failure;
  }
}

// The inputs of findings not fixed yet are kept, not replayed: each is an
// input of a target of this program.
TEST_F(FuzzReplayTest, EveryOpenFindingIsAnInputOfATarget) {
  for (const Regression& finding : ReadRegressions(ZKV_FUZZ_FINDINGS)) {
    EXPECT_NE(FindTarget(finding.target), nullptr) << finding.target << "/" << finding.file;
    EXPECT_FALSE(finding.bytes.empty()) << finding.target << "/" << finding.file;
  }
}

TEST_F(FuzzReplayTest, TheVerdictPassesTheProgramsOwnErrorsOnly) {
  struct Case {
    TargetFunction run;
    Outcome outcome;
  };
  // The program's own RangeError and EndProgram count as refusals; a library exception, a thrown
  // int and a broken Require are failures. An IFF handle still open is a failure too, even if the
  // target returned normally.
  const Case cases[] = {
      {[](FuzzInput&) {}, Outcome::kCompleted},
      {[](FuzzInput&) { throw RangeError(); }, Outcome::kRefused},
      {[](FuzzInput&) { throw EndProgram(true); }, Outcome::kRefused},
      {[](FuzzInput&) { throw std::out_of_range("vector"); }, Outcome::kFailed},
      {[](FuzzInput&) { throw 17; }, Outcome::kFailed},
      {[](FuzzInput&) { Require(false, "broken"); }, Outcome::kFailed},
      {[](FuzzInput&) { IffOpen("left open"); }, Outcome::kFailed},
      {[](FuzzInput&) {
         // RangeError alone would give kRefused; the open handle outweighs it.
         IffOpen("left open");
         throw RangeError();
       },
       Outcome::kFailed},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Target target{"case", cases[i].run};
    EXPECT_EQ(RunOne(target, {}).outcome, cases[i].outcome) << "case " << i;
  }
  // A handle left taken by one input does not fail the next.
  const Target clean{"clean", [](FuzzInput&) {}};
  EXPECT_EQ(RunOne(clean, {}).outcome, Outcome::kCompleted);
}

TEST_F(FuzzReplayTest, InputsSplitIntoPartsAndHexTextRoundTrips) {
  const std::vector<std::uint8_t> joined = JoinParts({TextBytes("ab"), {}, TextBytes("c")});
  FuzzInput input(joined.data(), joined.size());
  EXPECT_EQ(input.TextPart(), "ab");
  EXPECT_EQ(input.TextPart(), "");
  // The last part is read as a bare byte and leaves the input empty, so JoinParts puts no length
  // or end mark around it.
  EXPECT_EQ(input.Byte(), 'c');
  EXPECT_TRUE(input.empty());
  // An exhausted input yields zero and empty parts instead of throwing.
  EXPECT_EQ(input.Byte(), 0);
  EXPECT_TRUE(input.Part().empty());

  EXPECT_EQ(ParseHex("# a comment with ff\n0a FF\n  7c # more\n"),
            (std::vector<std::uint8_t>{0x0A, 0xFF, 0x7C}));
  EXPECT_THROW(ParseHex("0a f"), std::invalid_argument);
  EXPECT_THROW(ParseHex("0g"), std::invalid_argument);
  const std::vector<std::uint8_t> bytes(70, 0xA5);
  // The note has two lines, and both must come out as comments, or ParseHex would stumble over the
  // words of the second.
  EXPECT_EQ(ParseHex(HexText(bytes, "seventy bytes\nin three lines")), bytes);
}

TEST_F(FuzzReplayTest, AFolderSnapshotSeesEveryChangeOutsideItsException) {
  const std::string root = FreshFolder("snapshot");
  WriteFile(root + "a.txt", TextBytes("a"));
  WriteFile(root + "jail/b.txt", TextBytes("b"));
  const FolderSnapshot before = FolderSnapshot::Take(root, root + "jail");
  WriteFile(root + "jail/c.txt", TextBytes("c"));
  EXPECT_EQ(before.Difference(FolderSnapshot::Take(root, root + "jail")), "");
  WriteFile(root + "a.txt", TextBytes("A"));
  // "a" and "A" have the same length, so comparing sizes would miss this change.
  EXPECT_EQ(before.Difference(FolderSnapshot::Take(root, root + "jail")), root + "a.txt changed");
  WriteFile(root + "a.txt", TextBytes("a"));
  WriteFile(root + "sub/d.txt", TextBytes("d"));
  // Writing "a" back has cleared the first difference, so the rewrite itself does not count. Of
  // the new folder and the file in it, the folder is named.
  EXPECT_EQ(before.Difference(FolderSnapshot::Take(root, root + "jail")), root + "sub appeared");
}

}  // namespace
}  // namespace zkv::fuzz
