#include "gamefile/errors.h"

#include <gtest/gtest.h>

#include <memory>

namespace zkv {
namespace {

#ifndef _WIN32  // the paths are POSIX ones
// The second line of an I/O error: the file by its game path and its full
// path, then the innermost action in force when the error was made.
TEST(ErrorsTest, AnIoErrorNamesTheFileAndTheInnermostAction) {
  EXPECT_STREQ(IoError(kIoDiskFull).what(), "Disk full");
  EXPECT_STREQ(IoError(kIoDiskFull, "/elsewhere/a.zks").what(), "Disk full\n/elsewhere/a.zks");
  auto game = std::make_unique<ErrorGameFolder>("/games/ux/");
  {
    const ErrorAction saving("saving Kestrel");
    EXPECT_STREQ(IoError(kIoAccessDenied, "/games/ux/Ships/kestrel.iff").what(),
                 "File access denied\nShips\\kestrel.iff (/games/ux/Ships/kestrel.iff) while "
                 "saving Kestrel");
    {
      const ErrorAction defaults("writing the defaults of Kestrel");
      const IoError error(kIoAccessDenied, "/games/ux/Ships/kestrel.def");
      EXPECT_EQ(error.action(), "writing the defaults of Kestrel");
      EXPECT_EQ(error.code(), kIoAccessDenied);
      EXPECT_EQ(FirstLine(error), "File access denied");
      EXPECT_EQ(OneLine(error),
                "File access denied: Ships\\kestrel.def (/games/ux/Ships/kestrel.def) while "
                "writing the defaults of Kestrel");
    }
    EXPECT_EQ(IoError(kIoDiskFull).action(), "saving Kestrel");
    EXPECT_STREQ(IoError(kIoDiskFull).what(), "Disk full\nWhile saving Kestrel");
  }
  // Sessions end in any order; the newest one still open names the files.
  auto other = std::make_unique<ErrorGameFolder>("/games/zkv/");
  game.reset();
  EXPECT_STREQ(IoError(kIoFileNotFound, "/games/zkv/Game/bullet.iff").what(),
               "File not found\nGame\\bullet.iff (/games/zkv/Game/bullet.iff)");
  other.reset();
  EXPECT_STREQ(IoError(kIoFileNotFound, "/games/zkv/Game/bullet.iff").what(),
               "File not found\n/games/zkv/Game/bullet.iff");
  EXPECT_STREQ(RangeError("Max speed", 2147483648LL, -2147483648LL, 2147483520LL).what(),
               "Range check error\nMax speed: 2147483648 is outside -2147483648 to 2147483520");
}
#endif

}  // namespace
}  // namespace zkv
