// zkv-odd-game DIR [--utf16] [--strays]: writes an odd game folder (see
// testkit/odd_game.h) for trying the editor by hand.
#include <cstdio>
#include <cstring>
#include <exception>

#include "testkit/odd_game.h"

// Turns the arguments after DIR into an Options value, passes both to BuildOddGame and prints
// counts of what came back. A bad command line ends with status 2 before the builder runs; a
// std::exception from the builder ends with status 1.
int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: zkv-odd-game DIR [--utf16] [--strays] [--missing-gun]\n");
    return 2;
  }
  zkv::oddgame::Options options;
  for (int i = 2; i < argc; ++i) {
    // strcmp returns 0 on a match, hence the negation. Options may come in any order, and a repeat
    // changes nothing.
    if (!std::strcmp(argv[i], "--utf16")) {
      options.utf16_settings = true;
    } else if (!std::strcmp(argv[i], "--strays")) {
      options.strays = true;
    } else if (!std::strcmp(argv[i], "--missing-gun")) {
      options.gun_without_record = true;
    } else {
      std::fprintf(stderr, "unknown option %s\n", argv[i]);
      return 2;
    }
  }
  try {
    const auto game = zkv::oddgame::BuildOddGame(argv[1], options);
    std::printf("%s: %zu ships, %zu guns, %zu missiles\n", game.dir.string().c_str(),
                game.ships.size(), game.guns.size(), game.missiles.size());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "zkv-odd-game: %s\n", e.what());
    return 1;
  }
  return 0;
}
