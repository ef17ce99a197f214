// The editor's pages driven as a user drives them, on game folders that differ
// from the demo game in every way the formats allow (testkit/odd_game.h).
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <cstring>
#include <functional>
#include <memory>

#include "app/main_window.h"
#include "gamefile/file_access.h"
#include "gamefile/game_paths.h"
#include "support/recording_launcher.h"
#include "support/scripted_dialogs.h"
#include "support/temp_dir.h"
#include "support/widget_driver.h"
#include "testkit/odd_game.h"

namespace zkv::testing {
namespace {

using oddgame::Bytes;
namespace odd = zkv::oddgame;

// Packs the number as a 32-bit float in the host's byte order, to be compared with four bytes
// taken straight from a file. On a little-endian host Float(10) is 00 00 20 41.
Bytes Float(std::int64_t whole) {
  const float f = static_cast<float>(whole);
  Bytes b(4);
  std::memcpy(b.data(), &f, 4);
  return b;
}
// Builds the four bytes lowest first by shifting, whatever the host's byte order. Going through
// int32 and then uint32 keeps the two's complement of a negative number, so -2 becomes FE FF FF
// FF.
Bytes Int(std::int64_t whole) {
  const auto v = static_cast<std::uint32_t>(static_cast<std::int32_t>(whole));
  return {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8),
          static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 24)};
}

// The positions where two files of the same size differ.
std::vector<std::size_t> Differences(const Bytes& a, const Bytes& b) {
  std::vector<std::size_t> at;
  // Stops at the end of the shorter file, so extra bytes in the longer one are not reported. A
  // caller that must rule out a change of length has to compare the sizes as well.
  for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i)
    if (a[i] != b[i]) at.push_back(i);
  return at;
}

// Why the file is no well-formed IFF file (every FORM's length covering its
// children exactly, only zero bytes behind the outer FORM), or "".
std::string Malformed(const Bytes& b) {
  // Chunk lengths in an IFF file are big-endian, unlike the values Int builds: 00 01 00 06 reads
  // as 65542. There is no bounds check here, so the four bytes must be known to exist before the
  // call.
  auto be32 = [&](std::size_t at) {
    return (std::uint32_t(b[at]) << 24) | (std::uint32_t(b[at + 1]) << 16) |
           (std::uint32_t(b[at + 2]) << 8) | b[at + 3];
  };
  // Held in a std::function because the lambda calls itself by name for nested FORMs, which a
  // lambda stored in a plain auto variable cannot do.
  std::function<std::string(std::size_t, std::size_t)> walk = [&](std::size_t pos,
                                                                  std::size_t end) {
    while (pos < end) {
      // Each item starts with a 4-byte tag and a 4-byte length. This check has to come before
      // be32, which would otherwise read past the holder.
      if (pos + 8 > end) return "an item header cut at " + std::to_string(pos);
      const std::uint32_t len = be32(pos + 4);
      if (pos + 8 + len > end) return "item at " + std::to_string(pos) + " runs past its holder";
      // A FORM's data begins with a 4-byte type, so its children start 12 bytes in rather than 8.
      // A FORM too short for its type starts the inner walk beyond its end and is reported by the
      // check after the loop.
      if (std::memcmp(&b[pos], "FORM", 4) == 0) {
        const std::string inner = walk(pos + 12, pos + 8 + len);
        if (!inner.empty()) return inner;
      }
      // An item of odd length is followed by one pad byte that its own length does not count:
      // length 5 takes 8 + 5 + 1 = 14 bytes.
      pos += 8 + len + (len & 1);
    }
    // Each item was checked to fit, so only the pad byte of an odd last child can carry pos beyond
    // end. The holder's length then left that byte out.
    if (pos != end) return "a pad byte past the end of a holder at " + std::to_string(end);
    return std::string();
  };
  // Twelve bytes are the outer tag, length and type. Anything shorter would make be32(4) or the
  // walk from 12 read outside the buffer.
  if (b.size() < 12) return "too short";
  const std::size_t end = 8 + be32(4);
  if (end > b.size()) return "outer FORM runs past the file";
  for (std::size_t i = end; i < b.size(); ++i)
    if (b[i] != 0) return "bytes behind the outer FORM";
  return walk(12, end);
}

// Drives the real main window on a generated game folder. A test calls Build, then Start, and then
// works the widgets through the inherited WidgetDriver calls; what it expects comes from game_,
// the record of what the generator wrote. Tests that script the start-up dialogs create the form
// themselves instead of calling Start.
class OddPagesTest : public ::testing::Test, public WidgetDriver {
 protected:
  // The driver gets a function instead of a pointer because no form exists yet and tests replace
  // it later. Base classes are constructed before members, so the function must not be called
  // until the fixture is complete.
  OddPagesTest() : WidgetDriver([this] { return form_.get(); }) {}

  // Has to run before Start, which opens the folder written here.
  void Build(const odd::Options& options = {}) { game_ = odd::BuildOddGame(dir_.path(), options); }

  // Starts the editor. The start-up messages are recorded, not scripted;
  // errors fail the test.
  TForm1& Start() {
    CommandLine line;
    line.executable = "zkvedit";
    form_ = std::make_unique<TForm1>(GameDir(dir_.str()), line, dialogs_, launcher_);
    // Replaces the hook for running modal dialogs with one that returns at once, since nobody is
    // there to close a dialog and the test would hang.
    form_->run_modal = [](QDialog&) {};
    // Unscripted messages are let through for start-up alone. Leaving this on would hide
    // unexpected messages from the steps a test is really about.
    dialogs_.AllowUnscriptedMessages(true);
    EXPECT_EQ(form_->FormCreate(), TForm1::StartOutcome::kRun);
    dialogs_.AllowUnscriptedMessages(false);
    // Goes through the dialogs seen since the fixture was made, not only those of this start, so
    // an error from an earlier start in the same test would count here too.
    for (const auto& seen : dialogs_.seen()) {
      start_texts_.push_back(seen.text);
      EXPECT_NE(static_cast<int>(seen.kind), static_cast<int>(ScriptedDialogs::Kind::kError))
          << seen.text;
    }
    return *form_;
  }

  // Reads the file from disk at the time of the call, so a result kept in a variable is a snapshot
  // that later saves do not alter.
  Bytes ShipBytes(const odd::ShipTruth& ship) const { return odd::ReadBytes(game_.ShipPath(ship)); }
  // Chooses the ship and saves it once, so that values which are no whole
  // numbers are stored as shown; returns the file then.
  Bytes Settle(const odd::ShipTruth& ship) {
    // Without this first save, a fraction rounded on saving would look like a side effect of the
    // edit under test. The ship stays chosen afterwards, so callers can go straight on to change
    // its controls.
    Choose("ComboBox1", ship.name);
    Click("Button2");
    return ShipBytes(ship);
  }
  // The messages of the dialogs since `from`.
  std::vector<std::string> TextsSince(std::size_t from) const {
    // Callers pass an earlier dialogs_.seen().size(), which relies on Texts() having one entry per
    // dialog seen. With 3 texts and from = 2 only the last is returned; the clamp turns a from
    // beyond the end into an empty result instead of an invalid iterator.
    const auto texts = dialogs_.Texts();
    return {texts.begin() + static_cast<long>(std::min(from, texts.size())), texts.end()};
  }

  // Shows the ship's values and mounts as its file holds them.
  void ExpectShipShown(const odd::ShipTruth& ship) {
    SCOPED_TRACE(ship.name);
    // v.shown is the whole number the box displays, which for a fractional value differs from what
    // the file holds.
    for (const auto& v : ship.values)
      EXPECT_EQ(Edit(v.control)->text().toStdString(), std::to_string(v.shown)) << v.control;
    // Fixed mounts and turrets share one list. The counts are asserted, not just expected, because
    // item() returns null for a missing row and the loops below dereference it.
    ASSERT_EQ(List("ListBox1")->count(),
              static_cast<int>(ship.gun_mounts.size() + ship.gun_turrets.size()));
    ASSERT_EQ(List("ListBox2")->count(),
              static_cast<int>(ship.missile_mounts.size() + ship.missile_turrets.size()));
    for (std::size_t i = 0; i < ship.gun_mounts.size(); ++i) {
      const auto& m = ship.gun_mounts[i];
      // A mount's type is an index into the gun table. Ammo below 1 adds nothing to the line,
      // while 200 adds " * 200".
      std::string line = game_.guns[static_cast<std::size_t>(m.type)].name;
      if (m.ammo >= 1) line += " * " + std::to_string(m.ammo);
      EXPECT_EQ(List("ListBox1")->item(static_cast<int>(i))->text().toStdString(), line);
    }
    for (std::size_t i = 0; i < ship.gun_turrets.size(); ++i) {
      // Turrets follow the fixed mounts: with 4 mounts the first turret is in row 4.
      const int row = static_cast<int>(ship.gun_mounts.size() + i);
      EXPECT_EQ(List("ListBox1")->item(row)->text().toStdString(),
                "Turret: " + game_.guns[static_cast<std::size_t>(ship.gun_turrets[i].type)].name);
    }
    // Unlike gun lines, missile lines carry their count whatever it is. Missile turrets are
    // covered only by the row count above.
    for (std::size_t i = 0; i < ship.missile_mounts.size(); ++i) {
      const auto& m = ship.missile_mounts[i];
      EXPECT_EQ(
          List("ListBox2")->item(static_cast<int>(i))->text().toStdString(),
          game_.missiles[static_cast<std::size_t>(m.type)].name + " * " + std::to_string(m.count));
    }
    // The two check boxes are compared only for full-mode ships; for the others the test makes no
    // statement about them.
    if (ship.full_mode) {
      EXPECT_EQ(Find<QCheckBox>("CheckBox1")->isChecked(), ship.slid);
      EXPECT_EQ(Find<QCheckBox>("CheckBox2")->isChecked(), ship.boos);
    }
    EXPECT_TRUE(Find<QPushButton>("Button2")->isEnabled());
  }

  // The order of the members matters. form_ is created with dialogs_ and launcher_ and works in
  // this folder, and members are destroyed in reverse order, so the form goes before the things it
  // uses.
  TempDir dir_;
  odd::OddGame game_;
  ScriptedDialogs dialogs_;
  RecordingLauncher launcher_;
  std::unique_ptr<TForm1> form_;
  std::vector<std::string> start_texts_;
};

TEST_F(OddPagesTest, StartUpReadsTheSettingsAsWindowsDoesAndFillsEveryList) {
  for (const bool utf16 : {false, true}) {
    SCOPED_TRACE(utf16 ? "UTF-16LE settings" : "CRLF settings");
    // A fresh folder for each pass, because start-up changes what it finds: the archive is patched
    // and the switch table rewritten. A second pass in the same folder would not get the patch
    // message again.
    TempDir dir;
    start_texts_.clear();
    odd::Options options;
    options.utf16_settings = utf16;
    game_ = odd::BuildOddGame(dir.path(), options);
    CommandLine line;
    line.executable = "zkvedit";
    dialogs_.ExpectMessage("Data.tre patched successfully.");
    // Start is not used here, as it lets unscripted messages through, and this test wants the
    // patch message to be the only dialog.
    form_ = std::make_unique<TForm1>(GameDir(dir.str()), line, dialogs_, launcher_);
    ASSERT_EQ(form_->FormCreate(), TForm1::StartOutcome::kRun);
    // The first AskBackup counts (no backup question); the quoted Run names
    // the game that is there (no warning); the archive is patched once.
    EXPECT_TRUE(dialogs_.Done());
    EXPECT_EQ(Items("ComboBox1"), (std::vector<std::string>{"Bare", "Carrier", "Freighter",
                                                            "Leviathan", "Stinger", "Wrapped"}));
    std::vector<std::string> guns, missiles;
    for (const auto& g : game_.guns) guns.push_back(g.name);
    for (const auto& m : game_.missiles) missiles.push_back(m.name);
    EXPECT_EQ(Items("ComboBox4"), guns);
    EXPECT_EQ(Items("ComboBox2"), guns);
    EXPECT_EQ(Items("ComboBox5"), missiles);
    EXPECT_EQ(Items("ComboBox8"), (std::vector<std::string>{"carrier", "stinger", "wrapped"}));
    EXPECT_TRUE(form_->PageControl()->isTabVisible(6));  // PilotTab=1
    EXPECT_EQ(Find<QLabel>("Label39")->text().toStdString(), "for Zelkar Umbrex");
    // Every ship maps to itself; the entry of a ship the catalogue lacks is gone.
    const IniFile switches(GameDir(dir.str()).Path("Ships\\switch.dat"));
    for (const auto& s : game_.ships) EXPECT_EQ(switches.ReadString("swships", s.name, ""), s.name);
    EXPECT_EQ(switches.ReadString("swships", "Departed", ""), "");
    // The folder object ends with this pass, so the form working in it has to be destroyed first.
    form_.reset();
  }
}

TEST_F(OddPagesTest, StrayShipFilesAndMissingOnesAreOfferedOnce) {
  odd::Options options;
  options.strays = true;
  Build(options);
  CommandLine line;
  line.executable = "zkvedit";
  // The script holds the dialogs in the order they must appear: new files, vanished ships, then
  // the patch message. Both questions are answered with no.
  dialogs_
      .ExpectQuestion(
          "The following new ships have been found, do you wish to add them to ZKVEdit's ship "
          "list?\r\r- extra.iff",
          false)
      .ExpectQuestion(
          "The following ships have been deleted, do you wish to remove them from ZKVEdit's ship "
          "list?\r\r- Ghost",
          false)
      .ExpectMessage("Data.tre patched successfully.");
  form_ = std::make_unique<TForm1>(GameDir(dir_.str()), line, dialogs_, launcher_);
  EXPECT_EQ(form_->FormCreate(), TForm1::StartOutcome::kRun);
  EXPECT_TRUE(dialogs_.Done());
  // The first window is gone before the second is created, so the second can know of the refusals
  // only from what was stored on disk.
  form_.reset();
  // Declined once, never asked again.
  form_ = std::make_unique<TForm1>(GameDir(dir_.str()), line, dialogs_, launcher_);
  // Nothing is scripted for this start, neither the two questions nor the patch message, so a
  // repeat of one of them has no script entry to meet.
  EXPECT_EQ(form_->FormCreate(), TForm1::StartOutcome::kRun);
}

TEST_F(OddPagesTest, EveryShipShowsWhatItsFileHoldsAndSavesUnchangedByteForByte) {
  Build();
  Start();
  for (const auto& ship : game_.ships) {
    SCOPED_TRACE(ship.name);
    Choose("ComboBox1", ship.name);
    ExpectShipShown(ship);
    const Bytes before = ShipBytes(ship);
    Click("Button2");
    // Only a value that is no whole number changes: it is saved as shown.
    const Bytes after = ShipBytes(ship);
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t at : Differences(before, after)) {
      bool rounded = false;
      // A byte may change only inside the 4-byte field of a fractional value: for offset 100 that
      // is bytes 100 to 103. A change anywhere else fails with its position.
      for (const auto& v : ship.values) rounded |= !v.whole && at >= v.offset && at < v.offset + 4u;
      EXPECT_TRUE(rounded) << "byte " << at << " changed";
    }
    for (const auto& v : ship.values) {
      if (v.whole) continue;
      // Only a float field can hold a fraction, so the expected bytes are built with Float without
      // looking at v.integer.
      const Bytes want = Float(v.shown);
      EXPECT_TRUE(std::equal(want.begin(), want.end(), after.begin() + v.offset)) << v.control;
    }
    // The page is compared again after saving, so the save must leave both the shown values and
    // the mount lists as they were.
    ExpectShipShown(ship);
  }
}

TEST_F(OddPagesTest, EachValueSavedChangesOnlyItsOwnBytes) {
  Build();
  Start();
  for (const auto& ship : game_.ships) {
    // The ship is chosen once and its edits pile up from save to save. That is why `before` is
    // read anew for each value: only the latest edit may account for a difference.
    Choose("ComboBox1", ship.name);
    for (const auto& v : ship.values) {
      SCOPED_TRACE(ship.name + " " + v.control);
      const Bytes before = ShipBytes(ship);
      const std::int64_t changed = v.shown + 3;
      SetText(v.control, std::to_string(changed));
      Click("Button2");
      const Bytes after = ShipBytes(ship);
      ASSERT_EQ(after.size(), before.size());
      const Bytes want = v.integer ? Int(changed) : Float(changed);
      // Fewer than four bytes may differ, so the loop checks only that differences lie inside the
      // field, and the comparison with `want` checks its content. Going from 10.0 to 13.0, for
      // example, changes a single byte, 20 to 50.
      for (std::size_t at : Differences(before, after)) {
        bool rounded = false;  // a value no whole number is saved as shown
        for (const auto& o : ship.values)
          rounded |= !o.whole && at >= o.offset && at < o.offset + 4u;
        EXPECT_TRUE(rounded || (at >= v.offset && at < v.offset + 4u)) << "byte " << at;
      }
      EXPECT_TRUE(std::equal(want.begin(), want.end(), after.begin() + v.offset));
      EXPECT_EQ(Edit(v.control)->text().toStdString(), std::to_string(changed));
    }
  }
}

TEST_F(OddPagesTest, AutoslideOnAndOffGivesBackTheFileOnEveryFullShip) {
  Build();
  Start();
  for (const auto& ship : game_.ships) {
    if (!ship.full_mode) continue;
    SCOPED_TRACE(ship.name);
    const Bytes before = Settle(ship);
    // Switching autoslide off takes 12 bytes out of the file, switching it on adds 12.
    const int grow = ship.slid ? -12 : 12;
    Find<QCheckBox>("CheckBox1")->click();
    const std::size_t seen = dialogs_.seen().size();
    // A ship's file may not allow the change, and the editor then explains itself in a message
    // that cannot be scripted in advance. The text is judged below instead.
    dialogs_.AllowUnscriptedMessages(true);
    Click("Button2");
    dialogs_.AllowUnscriptedMessages(false);
    const Bytes changed = ShipBytes(ship);
    if (changed == before) {
      // A refusal must say why, and change nothing.
      EXPECT_FALSE(TextsSince(seen).empty()) << "the save changed nothing and said nothing";
      continue;
    }
    EXPECT_EQ(TextsSince(seen), std::vector<std::string>{});
    // The sizes are cast to signed numbers because grow can be negative.
    EXPECT_EQ(static_cast<long>(changed.size()), static_cast<long>(before.size()) + grow);
    EXPECT_EQ(Malformed(changed), "");
    EXPECT_EQ(Find<QCheckBox>("CheckBox1")->isChecked(), !ship.slid);
    for (const auto& v : ship.values)
      if (v.whole) {
        EXPECT_EQ(Edit(v.control)->text().toStdString(), std::to_string(v.shown));
      }
    // Undoing the change must restore the very bytes of the settled file, which also shows that
    // the lengths of the enclosing FORMs went back.
    Find<QCheckBox>("CheckBox1")->click();
    Click("Button2");
    EXPECT_EQ(ShipBytes(ship), before);
  }
}

TEST_F(OddPagesTest, BoosterOnAndOffKeepsEveryShipWellFormed) {
  Build();
  Start();
  for (const auto& ship : game_.ships) {
    if (!ship.full_mode) continue;
    SCOPED_TRACE(ship.name);
    const Bytes before = Settle(ship);
    Find<QCheckBox>("CheckBox2")->click();
    const std::size_t seen = dialogs_.seen().size();
    dialogs_.AllowUnscriptedMessages(true);
    Click("Button2");
    dialogs_.AllowUnscriptedMessages(false);
    const Bytes changed = ShipBytes(ship);
    if (changed == before) {
      EXPECT_FALSE(TextsSince(seen).empty()) << "the save changed nothing and said nothing";
      continue;
    }
    EXPECT_EQ(TextsSince(seen), std::vector<std::string>{});
    EXPECT_EQ(Malformed(changed), "");
    EXPECT_EQ(Find<QCheckBox>("CheckBox2")->isChecked(), !ship.boos);
    // Only adding a booster has a fixed size, 114 bytes. For a ship that came with one, this first
    // save removes it, and the test sets no figure for that.
    if (!ship.boos) {
      EXPECT_EQ(changed.size(), before.size() + 114);
    }
    for (const auto& v : ship.values)
      if (v.whole) {
        EXPECT_EQ(Edit(v.control)->text().toStdString(), std::to_string(v.shown));
      }
    Find<QCheckBox>("CheckBox2")->click();
    Click("Button2");
    EXPECT_EQ(Malformed(ShipBytes(ship)), "");
    // Byte equality is asked only of ships that started without a booster. Where the original was
    // removed and one added back, the file must be well formed and the box ticked, but its bytes
    // may differ from the original.
    if (!ship.boos) {
      EXPECT_EQ(ShipBytes(ship), before);
    }
    EXPECT_EQ(Find<QCheckBox>("CheckBox2")->isChecked(), ship.boos);
  }
}

TEST_F(OddPagesTest, GunSlotCopyAndDeleteGiveBackTheFile) {
  Build();
  Start();
  for (const auto& ship : game_.ships) {
    if (!ship.full_mode || !ship.guns) continue;
    SCOPED_TRACE(ship.name);
    const Bytes before = Settle(ship);
    form_->PageControl()->setCurrentIndex(2);
    Choose("ComboBox6", ship.name);
    // This list holds the fixed mounts only, while ListBox1 on the Ships page holds the turrets as
    // well.
    ASSERT_EQ(List("ListBox3")->count(), static_cast<int>(ship.gun_mounts.size()));
    const int last = List("ListBox3")->count() - 1;
    ClickRow("ListBox3", last);
    const std::size_t seen = dialogs_.seen().size();
    dialogs_.AllowUnscriptedMessages(true);
    // Copies the selected mount; the next click saves. Both run with messages allowed, since
    // either step may be the one that refuses.
    Click("Button13");
    Click("Button14");
    dialogs_.AllowUnscriptedMessages(false);
    const Bytes changed = ShipBytes(ship);
    if (ship.gun_mounts.size() == 16) {
      // A 17th mount would make a file the editor cannot load.
      EXPECT_EQ(changed, before);
      EXPECT_FALSE(TextsSince(seen).empty());
      continue;
    }
    if (changed == before) {
      EXPECT_FALSE(TextsSince(seen).empty()) << "the save changed nothing and said nothing";
      continue;
    }
    EXPECT_EQ(TextsSince(seen), std::vector<std::string>{});
    // The copy is of the last mount, so the file grows by exactly that mount's size.
    EXPECT_EQ(changed.size(), before.size() + ship.gun_mounts.back().size);
    EXPECT_EQ(Malformed(changed), "");
    // `last` is a row index: with 4 mounts it is 3, and the list must now have 5 rows.
    EXPECT_EQ(List("ListBox3")->count(), last + 2);
    EXPECT_EQ(List("ListBox1")->count(),
              static_cast<int>(ship.gun_mounts.size() + 1 + ship.gun_turrets.size()));
    // The copy was appended, so it sits one row below the old last one. Deleting it and saving
    // must give back the settled file.
    ClickRow("ListBox3", last + 1);
    Click("Button12");
    Click("Button14");
    EXPECT_EQ(ShipBytes(ship), before);
    form_->PageControl()->setCurrentIndex(0);
  }
}

TEST_F(OddPagesTest, LengthsBeyond16BitsAreCorrectedOnceForAllChangesOrRefusedWithTheReason) {
  Build();
  Start();
  const auto& ship = game_.Ship(odd::kLargeShip);  // FORM length 0x10006, with SLID
  const Bytes before = Settle(ship);
  // 65542 - 12 = 65530 is 0xFFFA, so the upper half of the length would have to go from 1 to 0.
  // The editor refuses such a change.
  Find<QCheckBox>("CheckBox1")->click();  // autoslide off: the low half cannot lose 12
  const std::size_t seen = dialogs_.seen().size();
  dialogs_.AllowUnscriptedMessages(true);
  Click("Button2");
  dialogs_.AllowUnscriptedMessages(false);
  EXPECT_EQ(ShipBytes(ship), before);
  const auto texts = TextsSince(seen);
  // Exactly one message is wanted, naming the file and both lengths, with the file left untouched.
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_NE(texts[0].find(game_.ShipPath(ship).filename().string()), std::string::npos) << texts[0];
  EXPECT_NE(texts[0].find("65542 bytes long and would have to become 65530"), std::string::npos)
      << texts[0];

  // With the booster added in the same save, the FORM grows by 102 in all.
  Find<QCheckBox>("CheckBox2")->click();
  // Autoslide is still unticked from the refused save, so both changes go in together. 65542 - 12
  // + 114 = 65644 is 0x1006C: the upper half stays 1, and the low half goes from 6 to 0x6C.
  // Applying the 12 first on its own would fail as before.
  Click("Button2");
  const Bytes after = ShipBytes(ship);
  EXPECT_EQ(after.size(), before.size() - 12 + 114);
  EXPECT_EQ(Malformed(after), "");
  EXPECT_FALSE(Find<QCheckBox>("CheckBox1")->isChecked());
  EXPECT_TRUE(Find<QCheckBox>("CheckBox2")->isChecked());
  for (const auto& v : ship.values)
    EXPECT_EQ(Edit(v.control)->text().toStdString(), std::to_string(v.shown));
}

TEST_F(OddPagesTest, MeshPageShowsEveryHardpointAndFlameAndSavesOnlyTheirPositions) {
  Build();
  Start();
  for (const auto& mesh : game_.meshes) {
    SCOPED_TRACE(mesh.ship);
    form_->PageControl()->setCurrentIndex(1);
    std::string key = mesh.ship;
    // The mesh list shows its names in lower case. The cast to unsigned char is needed because
    // std::tolower is undefined for negative char values.
    for (auto& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    Choose("ComboBox8", key);
    std::vector<std::string> hard;
    for (const auto& h : mesh.hardpoints) {
      hard.push_back(h.name + " (" + std::to_string(h.x) + ", " + std::to_string(h.y) + ", " +
                     std::to_string(h.z) + ")");
    }
    EXPECT_EQ(Lines("ListBoxHards"), hard);
    const auto& ship = game_.Ship(mesh.ship);
    std::vector<std::string> flames;
    for (std::size_t i = 0; i < ship.flames.size(); ++i) {
      const auto& f = ship.flames[i];
      flames.push_back("Flame " + std::to_string(i) + " (" + std::to_string(f.x) + ", " +
                       std::to_string(f.y) + ", " + std::to_string(f.z) + ")");
    }
    EXPECT_EQ(Lines("ListBoxCones"), flames);

    // Saving writes each position as shown (hundredths), nothing else.
    const auto mesh_path = dir_.path() / game_.mesh_dir / mesh.disk_file;
    const Bytes before = odd::ReadBytes(mesh_path);
    Click("Button16");
    const Bytes after = odd::ReadBytes(mesh_path);
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t at : Differences(before, after)) {
      bool position = false;
      // The three coordinates of a hardpoint are floats lying 16 bytes apart, at 20, 36 and 52
      // from its chunk's start. Only these twelve bytes may change.
      for (const auto& h : mesh.hardpoints)
        for (std::uint32_t d : {20u, 36u, 52u})
          position |= at >= h.chunk_offset + d && at < h.chunk_offset + d + 4;
      EXPECT_TRUE(position) << "byte " << at;
    }
    for (const auto& h : mesh.hardpoints) {
      // The product is formed in long double and rounded to float once. Multiplying by 0.01f would
      // round twice and could miss the exact match in the last bit. Only the coordinate at offset
      // 20 is compared by value.
      const float want = static_cast<float>(static_cast<long double>(h.x) * 0.01L);
      float got;
      std::memcpy(&got, after.data() + h.chunk_offset + 20, 4);
      EXPECT_EQ(got, want) << h.name;
    }
    EXPECT_EQ(Lines("ListBoxHards"), hard);
    // Flames are saved to the ship's file, not to the mesh. Here the size, the structure and the
    // displayed lines must survive, while the individual bytes are not compared.
    if (!flames.empty()) {
      const Bytes ship_before = ShipBytes(ship);
      Click("Button18");
      EXPECT_EQ(ShipBytes(ship).size(), ship_before.size());
      EXPECT_EQ(Malformed(ShipBytes(ship)), "");
      EXPECT_EQ(Lines("ListBoxCones"), flames);
    }
  }
}

TEST_F(OddPagesTest, EveryGunAndMissileShowsItsRecordAndSavesUnchangedByteForByte) {
  Build();
  Start();
  const auto gun_table = dir_.path() / game_.game_dir / "Bullet.IFF";
  const auto missile_table = dir_.path() / game_.game_dir / "MISSILE.iff";
  form_->PageControl()->setCurrentIndex(4);
  for (const auto& gun : game_.guns) {
    SCOPED_TRACE(gun.name);
    Choose("ComboBox4", gun.name);
    for (const auto& v : gun.values)
      EXPECT_EQ(Edit(v.control)->text().toStdString(), std::to_string(v.shown)) << v.control;
    EXPECT_EQ(Find<QCheckBox>("CheckBoxNeedAmmo")->isChecked(), gun.needs_ammo);
    const Bytes before = odd::ReadBytes(gun_table);
    Click("Button7");
    const Bytes after = odd::ReadBytes(gun_table);
    ASSERT_EQ(after.size(), before.size());
    // Only the record's own fields may change (a value no whole number is
    // stored as shown, a needs-ammo byte of 2 as 1).
    for (std::size_t at : Differences(before, after)) {
      // Both ends of the range are included, so the save may touch 33 bytes of the record and
      // nothing before or after them.
      EXPECT_GE(at, gun.offset + 12) << "byte " << at;
      EXPECT_LE(at, gun.offset + 44) << "byte " << at;
    }
    for (const auto& v : gun.values)
      EXPECT_EQ(Edit(v.control)->text().toStdString(), std::to_string(v.shown)) << v.control;
    // Each field changed alone changes only its own bytes.
    for (const auto& v : gun.values) {
      // Read again for every field, because the edits before it are already saved in the same
      // table.
      const Bytes was = odd::ReadBytes(gun_table);
      SetText(v.control, std::to_string(v.shown + 7));
      Click("Button7");
      const Bytes now = odd::ReadBytes(gun_table);
      for (std::size_t at : Differences(was, now)) {
        EXPECT_GE(at, v.offset) << v.control;
        EXPECT_LT(at, v.offset + 4u) << v.control;
      }
      EXPECT_EQ(Edit(v.control)->text().toStdString(), std::to_string(v.shown + 7)) << v.control;
    }
  }
  form_->PageControl()->setCurrentIndex(5);
  for (const auto& missile : game_.missiles) {
    SCOPED_TRACE(missile.name);
    Choose("ComboBox5", missile.name);
    for (const auto& v : missile.values)
      EXPECT_EQ(Edit(v.control)->text().toStdString(), std::to_string(v.shown)) << v.control;
    EXPECT_EQ(Edit("Edit49")->text().toStdString(), std::to_string(missile.spawn_count));
    // The box has no value of its own to compare: it must be ticked exactly when the spawn count
    // is not zero.
    EXPECT_EQ(Find<QCheckBox>("CheckBox3")->isChecked(), missile.spawn_count != 0);
    EXPECT_EQ(Combo("ComboBox7")->currentIndex(), missile.spawn_miss);
    for (int k = 1; k <= 12; ++k) {
      const std::string box = "Flag" + std::to_string(k);
      // The boxes run from the highest bit down: Flag1 is bit 11 and Flag12 is bit 0. Flags of
      // 0x801 would tick just these two.
      EXPECT_EQ(Find<QCheckBox>(box.c_str())->isChecked(), ((missile.flags >> (12 - k)) & 1) != 0)
          << box;
    }
    const Bytes before = odd::ReadBytes(missile_table);
    Click("Button8");
    const Bytes after = odd::ReadBytes(missile_table);
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t at : Differences(before, after)) {
      EXPECT_GE(at, missile.offset + 12) << "byte " << at;
      EXPECT_LE(at, missile.offset + 100) << "byte " << at;
    }
    for (const auto& v : missile.values) {
      const Bytes was = odd::ReadBytes(missile_table);
      SetText(v.control, std::to_string(v.shown + 7));
      Click("Button8");
      const Bytes now = odd::ReadBytes(missile_table);
      for (std::size_t at : Differences(was, now)) {
        EXPECT_GE(at, v.offset) << v.control;
        EXPECT_LT(at, v.offset + 4u) << v.control;
      }
      EXPECT_EQ(Edit(v.control)->text().toStdString(), std::to_string(v.shown + 7)) << v.control;
    }
  }
}

TEST_F(OddPagesTest, PilotsOfItemsOfDifferentLengthsReadAndSaveInPlace) {
  Build();
  Start();
  form_->PageControl()->setCurrentIndex(6);
  const auto table = dir_.path() / game_.pilots_dir / "PILOTS.IFF";
  // Pilot 0 has no [ppilots] entry (entry N - 1 names pilot N): its record at
  // 24 loads without a caption.
  SetText("Edit58", "1");
  // Going from 1 to 0 makes sure that the text really changes, as a QLineEdit signals nothing when
  // it is given the text it already holds.
  SetText("Edit58", "0");
  EXPECT_EQ(Edit("Edit74")->text(), "24");
  EXPECT_TRUE(dialogs_.Done());
  for (std::size_t n = 1; n < game_.pilots.size(); ++n) {
    SCOPED_TRACE(n);
    const auto& pilot = game_.pilots[n];
    Edit("Edit58")->clear();
    SetText("Edit58", std::to_string(static_cast<int>(n)));
    // Edit74 shows where the pilot's record starts in the file. Items differ in length, so this
    // cannot be worked out from the pilot's number alone.
    EXPECT_EQ(Edit("Edit74")->text().toStdString(), std::to_string(pilot.record));
    for (int v = 0; v < 15; ++v) {
      // The fifteen values fill Edit59 to Edit73 in order, so value 6 is in Edit65.
      const std::string edit = "Edit" + std::to_string(59 + v);
      EXPECT_EQ(Edit(edit)->text().toStdString(), std::to_string(pilot.values[v])) << edit;
    }
    const Bytes before = odd::ReadBytes(table);
    Click("Button21");
    EXPECT_EQ(odd::ReadBytes(table), before);
    SetText("Edit65", "123456");
    Click("Button21");
    const Bytes after = odd::ReadBytes(table);
    for (std::size_t at : Differences(before, after)) {
      // Edit65 is value 6, and the values are 4 bytes each from 20 bytes into the record: 6 * 4 =
      // 24, so bytes 24 to 27 of the values may change.
      EXPECT_GE(at, pilot.record + 20 + 24);
      EXPECT_LT(at, pilot.record + 20 + 28);
    }
    EXPECT_EQ(Edit("Edit65")->text().toStdString(), "123456");
  }
}

TEST_F(OddPagesTest, SwapExchangesTheFilesAndSwappingBackRestoresThem) {
  Build();
  Start();
  const auto& a = game_.Ship(odd::kFullShip);
  const auto& b = game_.Ship(odd::kBareShip);
  const Bytes file_a = ShipBytes(a), file_b = ShipBytes(b);
  form_->PageControl()->setCurrentIndex(3);
  // Finds the one row with exactly this text. A failed search returns -1, which fails the row
  // checks further down. EXPECT is used because ASSERT cannot stand in a function that returns a
  // value.
  auto row = [&](const char* list, const std::string& text) {
    const auto found = List(list)->findItems(QString::fromStdString(text), Qt::MatchExactly);
    EXPECT_EQ(found.size(), 1) << text;
    return found.isEmpty() ? -1 : List(list)->row(found[0]);
  };
  ClickRow("ListBox4", row("ListBox4", a.name));
  ClickRow("ListBox5", row("ListBox5", b.name));
  Click("Button10");
  EXPECT_EQ(ShipBytes(a), file_b);
  EXPECT_EQ(ShipBytes(b), file_a);
  // After a swap each list names the ship together with the one whose file it now uses, so the
  // rows must be looked up by the longer text when swapping back.
  EXPECT_GE(row("ListBox4", a.name + " = " + b.name), 0);
  EXPECT_GE(row("ListBox5", b.name + " = " + a.name), 0);
  // The ship keeps its data: Stinger now loads from the other file.
  form_->PageControl()->setCurrentIndex(0);
  Choose("ComboBox1", a.name);
  for (const auto& v : a.values)
    if (v.whole) {
      EXPECT_EQ(Edit(v.control)->text().toStdString(), std::to_string(v.shown));
    }

  form_->PageControl()->setCurrentIndex(3);
  ClickRow("ListBox4", row("ListBox4", a.name + " = " + b.name));
  ClickRow("ListBox5", row("ListBox5", b.name + " = " + a.name));
  Click("Button10");
  EXPECT_EQ(ShipBytes(a), file_a);
  EXPECT_EQ(ShipBytes(b), file_b);
  EXPECT_GE(row("ListBox4", a.name), 0);
}

TEST_F(OddPagesTest, ExportThenImportGivesEveryShipItsValuesBack) {
  Build();
  Start();
  for (const auto& ship : game_.ships) {
    SCOPED_TRACE(ship.name);
    const Bytes settled = Settle(ship);
    const std::string zks = (dir_.path() / game_.ships_dir / (ship.name + ".ZKS")).string();
    dialogs_.ExpectSaveFile("Export Ship", zks);
    Click("Button6");
    // Fills the boxes with other numbers without saving, so that the values seen after the import
    // can only have come from the exported file.
    for (const auto& v : ship.values) SetText(v.control, "1");
    // The export names its file in lower case; the open dialog offers that file.
    std::string lower = ship.name + ".zks";
    for (auto& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    dialogs_.ExpectOpenFile("Import Ship", (dir_.path() / game_.ships_dir / lower).string());
    Click("Button5");
    EXPECT_TRUE(dialogs_.Done());
    for (const auto& v : ship.values)
      EXPECT_EQ(Edit(v.control)->text().toStdString(), std::to_string(v.shown)) << v.control;
    Click("Button2");
    EXPECT_EQ(ShipBytes(ship), settled);
  }
}

TEST_F(OddPagesTest, BatchScalesOneFieldOfEveryShipAndGunAndNothingElse) {
  Build();
  Start();
  // All ships are settled before the batch. Otherwise the rounding of fractions would be mixed up
  // with the one field the batch is meant to change.
  std::vector<Bytes> settled;
  for (const auto& ship : game_.ships) settled.push_back(Settle(ship));
  form_->PageControl()->setCurrentIndex(7);
  QComboBox* kinds = Combo("ComboBox10");
  kinds->setCurrentIndex(kinds->findText("Ships"));
  // Qt emits activated only when a user picks an entry, not for setCurrentIndex, so the test sends
  // it to make the page react to the new kind.
  emit kinds->activated(kinds->currentIndex());
  for (int i = 0; i < List("ListBox6")->count(); ++i) List("ListBox6")->item(i)->setSelected(true);
  QComboBox* fields = Combo("ComboBox11");
  fields->setCurrentIndex(fields->findText("Hitpoints"));
  SetText("Edit75", "110");
  dialogs_.ExpectConfirmChanges(
      "Hitpoints at 110 % of its value: " + std::to_string(game_.ships.size()) +
          " records are saved with these values. Nothing is written "
          "before you press OK.",
      true);
  Click("Button24");
  EXPECT_TRUE(dialogs_.Done());
  for (std::size_t i = 0; i < game_.ships.size(); ++i) {
    const auto& ship = game_.ships[i];
    SCOPED_TRACE(ship.name);
    const Bytes after = ShipBytes(ship);
    ASSERT_EQ(after.size(), settled[i].size());
    for (const auto& v : ship.values) {
      const bool target = v.control == "Edit27";
      // Whole-number arithmetic cuts the fraction off: 190 becomes 209, and 155 becomes 170 rather
      // than 170.5.
      const std::int64_t want = target ? v.shown * 110 / 100 : v.shown;
      const Bytes bytes = v.integer ? Int(want) : Float(want);
      EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), after.begin() + v.offset)) << v.control;
      if (target) continue;
      for (std::size_t k = 0; k < 4; ++k) EXPECT_EQ(after[v.offset + k], settled[i][v.offset + k]);
    }
    std::size_t diffs = Differences(settled[i], after).size();
    // One 4-byte field is the most that may differ in the whole file, which also covers the bytes
    // that belong to no listed value.
    EXPECT_LE(diffs, 4u);
  }
}

TEST_F(OddPagesTest, NewShipFileFromTheTemplateLoadsWithTheChosenMounts) {
  Build();
  Start();
  const auto& ship = game_.Ship(odd::kNestedShip);
  const auto& mesh = game_.meshes[2];
  // The mesh is picked by its position in the list, so this stops the test if the generator's
  // order changes and the mesh belongs to another ship.
  ASSERT_EQ(mesh.ship, ship.name);
  form_->PageControl()->setCurrentIndex(1);
  Choose("ComboBox8", "wrapped");
  dialogs_
      .ExpectQuestion(
          "Are you sure that you want to delete the old shipfile of the ship "
          "\"wrapped\" and create a new one?",
          true)
      .ExpectPrompt("How many engine flames do you want the ship to have", "2");
  // The editor goes through all hardpoints for guns first and then through all of them again for
  // missiles. The answers give w_mis the missiles and every other hardpoint a gun, which accounts
  // for the two gun rows and one missile row checked at the end.
  for (const auto& h : mesh.hardpoints)
    dialogs_.ExpectQuestion("Should the hardpoint \"" + h.name + "\" carry a gun?",
                            h.name != "w_mis");
  for (const auto& h : mesh.hardpoints)
    dialogs_.ExpectQuestion("Should the hardpoint \"" + h.name + "\" carry missiles?",
                            h.name == "w_mis");
  Click("Button19");
  EXPECT_TRUE(dialogs_.Done());
  const Bytes made = ShipBytes(ship);
  EXPECT_EQ(Malformed(made), "");
  EXPECT_EQ(Lines("ListBoxCones").size(), 2u);
  form_->PageControl()->setCurrentIndex(0);
  Choose("ComboBox1", ship.name);
  EXPECT_EQ(Lines("ListBox1").size(), 2u);
  EXPECT_EQ(Lines("ListBox2").size(), 1u);
  // Saving the new file without an edit must change nothing, so what the template step writes
  // already has the form in which the Ships page stores it.
  Click("Button2");
  EXPECT_EQ(ShipBytes(ship), made);
}

}  // namespace
}  // namespace zkv::testing
