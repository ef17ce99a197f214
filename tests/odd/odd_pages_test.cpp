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
#include <QTest>
#include <cstring>
#include <functional>
#include <memory>

#include "app/main_window.h"
#include "gamefile/file_access.h"
#include "gamefile/game_paths.h"
#include "support/recording_launcher.h"
#include "support/scripted_dialogs.h"
#include "support/temp_dir.h"
#include "testkit/odd_game.h"

namespace zkv::testing {
namespace {

using oddgame::Bytes;
namespace odd = zkv::oddgame;

Bytes Float(std::int64_t whole) {
  const float f = static_cast<float>(whole);
  Bytes b(4);
  std::memcpy(b.data(), &f, 4);
  return b;
}
Bytes Int(std::int64_t whole) {
  const auto v = static_cast<std::uint32_t>(static_cast<std::int32_t>(whole));
  return {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8),
          static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 24)};
}

// The positions where two files of the same size differ.
std::vector<std::size_t> Differences(const Bytes& a, const Bytes& b) {
  std::vector<std::size_t> at;
  for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i)
    if (a[i] != b[i]) at.push_back(i);
  return at;
}

// Why the file is no well-formed IFF file (every FORM's length covering its
// children exactly, only zero bytes behind the outer FORM), or "".
std::string Malformed(const Bytes& b) {
  auto be32 = [&](std::size_t at) {
    return (std::uint32_t(b[at]) << 24) | (std::uint32_t(b[at + 1]) << 16) |
           (std::uint32_t(b[at + 2]) << 8) | b[at + 3];
  };
  std::function<std::string(std::size_t, std::size_t)> walk = [&](std::size_t pos,
                                                                  std::size_t end) {
    while (pos < end) {
      if (pos + 8 > end) return "an item header cut at " + std::to_string(pos);
      const std::uint32_t len = be32(pos + 4);
      if (pos + 8 + len > end) return "item at " + std::to_string(pos) + " runs past its holder";
      if (std::memcmp(&b[pos], "FORM", 4) == 0) {
        const std::string inner = walk(pos + 12, pos + 8 + len);
        if (!inner.empty()) return inner;
      }
      pos += 8 + len + (len & 1);
    }
    if (pos != end) return "a pad byte past the end of a holder at " + std::to_string(end);
    return std::string();
  };
  if (b.size() < 12) return "too short";
  const std::size_t end = 8 + be32(4);
  if (end > b.size()) return "outer FORM runs past the file";
  for (std::size_t i = end; i < b.size(); ++i)
    if (b[i] != 0) return "bytes behind the outer FORM";
  return walk(12, end);
}

class OddPagesTest : public ::testing::Test {
 protected:
  void Build(const odd::Options& options = {}) { game_ = odd::BuildOddGame(dir_.path(), options); }

  // Starts the editor. The start-up messages are recorded, not scripted;
  // errors fail the test.
  TForm1& Start() {
    CommandLine line;
    line.executable = "zkvedit";
    form_ = std::make_unique<TForm1>(GameDir(dir_.str()), line, dialogs_, launcher_);
    form_->run_modal = [](QDialog&) {};
    dialogs_.AllowUnscriptedMessages(true);
    EXPECT_EQ(form_->FormCreate(), TForm1::StartOutcome::kRun);
    dialogs_.AllowUnscriptedMessages(false);
    for (const auto& seen : dialogs_.seen()) {
      start_texts_.push_back(seen.text);
      EXPECT_NE(static_cast<int>(seen.kind), static_cast<int>(ScriptedDialogs::Kind::kError))
          << seen.text;
    }
    return *form_;
  }

  template <typename T>
  T* Find(const char* name) const {
    T* widget = form_->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(widget, nullptr) << name;
    return widget;
  }
  QLineEdit* Edit(const std::string& name) const { return Find<QLineEdit>(name.c_str()); }
  QComboBox* Combo(const char* name) const { return Find<QComboBox>(name); }
  QListWidget* List(const char* name) const { return Find<QListWidget>(name); }
  void Press(const char* button) { QTest::mouseClick(Find<QPushButton>(button), Qt::LeftButton); }

  void Choose(const char* combo_name, const std::string& text) {
    QComboBox* combo = Combo(combo_name);
    const int index = combo->findText(QString::fromStdString(text));
    ASSERT_GE(index, 0) << text;
    combo->setCurrentIndex(index);
    emit combo->activated(index);
  }
  std::vector<std::string> Items(const char* combo_name) const {
    std::vector<std::string> items;
    QComboBox* combo = Combo(combo_name);
    for (int i = 0; i < combo->count(); ++i) items.push_back(combo->itemText(i).toStdString());
    return items;
  }
  std::vector<std::string> Lines(const char* list_name) const {
    std::vector<std::string> lines;
    QListWidget* list = List(list_name);
    for (int i = 0; i < list->count(); ++i) lines.push_back(list->item(i)->text().toStdString());
    return lines;
  }
  Bytes ShipBytes(const odd::ShipTruth& ship) const { return odd::ReadBytes(game_.ShipPath(ship)); }
  // Chooses the ship and saves it once, so that values which are no whole
  // numbers are stored as shown; returns the file then.
  Bytes Settle(const odd::ShipTruth& ship) {
    Choose("ComboBox1", ship.name);
    Press("Button2");
    return ShipBytes(ship);
  }
  // The messages of the dialogs since `from`.
  std::vector<std::string> TextsSince(std::size_t from) const {
    const auto texts = dialogs_.Texts();
    return {texts.begin() + static_cast<long>(std::min(from, texts.size())), texts.end()};
  }

  // Shows the ship's values and mounts as its file holds them.
  void ExpectShipShown(const odd::ShipTruth& ship) {
    SCOPED_TRACE(ship.name);
    for (const auto& v : ship.values)
      EXPECT_EQ(Edit(v.control)->text().toStdString(), std::to_string(v.shown)) << v.control;
    ASSERT_EQ(List("ListBox1")->count(),
              static_cast<int>(ship.gun_mounts.size() + ship.gun_turrets.size()));
    ASSERT_EQ(List("ListBox2")->count(),
              static_cast<int>(ship.missile_mounts.size() + ship.missile_turrets.size()));
    for (std::size_t i = 0; i < ship.gun_mounts.size(); ++i) {
      const auto& m = ship.gun_mounts[i];
      std::string line = game_.guns[static_cast<std::size_t>(m.type)].name;
      if (m.ammo >= 1) line += " * " + std::to_string(m.ammo);
      EXPECT_EQ(List("ListBox1")->item(static_cast<int>(i))->text().toStdString(), line);
    }
    for (std::size_t i = 0; i < ship.gun_turrets.size(); ++i) {
      const int row = static_cast<int>(ship.gun_mounts.size() + i);
      EXPECT_EQ(List("ListBox1")->item(row)->text().toStdString(),
                "Turret: " + game_.guns[static_cast<std::size_t>(ship.gun_turrets[i].type)].name);
    }
    for (std::size_t i = 0; i < ship.missile_mounts.size(); ++i) {
      const auto& m = ship.missile_mounts[i];
      EXPECT_EQ(
          List("ListBox2")->item(static_cast<int>(i))->text().toStdString(),
          game_.missiles[static_cast<std::size_t>(m.type)].name + " * " + std::to_string(m.count));
    }
    if (ship.full_mode) {
      EXPECT_EQ(Find<QCheckBox>("CheckBox1")->isChecked(), ship.slid);
      EXPECT_EQ(Find<QCheckBox>("CheckBox2")->isChecked(), ship.boos);
    }
    EXPECT_TRUE(Find<QPushButton>("Button2")->isEnabled());
  }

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
    TempDir dir;
    start_texts_.clear();
    odd::Options options;
    options.utf16_settings = utf16;
    game_ = odd::BuildOddGame(dir.path(), options);
    CommandLine line;
    line.executable = "zkvedit";
    dialogs_.ExpectMessage("Data.tre patched successfully.");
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
    form_.reset();
  }
}

TEST_F(OddPagesTest, StrayShipFilesAndMissingOnesAreOfferedOnce) {
  odd::Options options;
  options.strays = true;
  Build(options);
  CommandLine line;
  line.executable = "zkvedit";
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
  form_.reset();
  // Declined once, never asked again.
  form_ = std::make_unique<TForm1>(GameDir(dir_.str()), line, dialogs_, launcher_);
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
    Press("Button2");
    // Only a value that is no whole number changes: it is saved as shown.
    const Bytes after = ShipBytes(ship);
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t at : Differences(before, after)) {
      bool rounded = false;
      for (const auto& v : ship.values) rounded |= !v.whole && at >= v.offset && at < v.offset + 4u;
      EXPECT_TRUE(rounded) << "byte " << at << " changed";
    }
    for (const auto& v : ship.values) {
      if (v.whole) continue;
      const Bytes want = Float(v.shown);
      EXPECT_TRUE(std::equal(want.begin(), want.end(), after.begin() + v.offset)) << v.control;
    }
    ExpectShipShown(ship);
  }
}

TEST_F(OddPagesTest, EachValueSavedChangesOnlyItsOwnBytes) {
  Build();
  Start();
  for (const auto& ship : game_.ships) {
    Choose("ComboBox1", ship.name);
    for (const auto& v : ship.values) {
      SCOPED_TRACE(ship.name + " " + v.control);
      const Bytes before = ShipBytes(ship);
      const std::int64_t changed = v.shown + 3;
      Edit(v.control)->setText(QString::number(changed));
      Press("Button2");
      const Bytes after = ShipBytes(ship);
      ASSERT_EQ(after.size(), before.size());
      const Bytes want = v.integer ? Int(changed) : Float(changed);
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
    const int grow = ship.slid ? -12 : 12;
    Find<QCheckBox>("CheckBox1")->click();
    const std::size_t seen = dialogs_.seen().size();
    dialogs_.AllowUnscriptedMessages(true);
    Press("Button2");
    dialogs_.AllowUnscriptedMessages(false);
    const Bytes changed = ShipBytes(ship);
    if (changed == before) {
      // A refusal must say why, and change nothing.
      EXPECT_FALSE(TextsSince(seen).empty()) << "the save changed nothing and said nothing";
      continue;
    }
    EXPECT_EQ(TextsSince(seen), std::vector<std::string>{});
    EXPECT_EQ(static_cast<long>(changed.size()), static_cast<long>(before.size()) + grow);
    EXPECT_EQ(Malformed(changed), "");
    EXPECT_EQ(Find<QCheckBox>("CheckBox1")->isChecked(), !ship.slid);
    for (const auto& v : ship.values)
      if (v.whole) EXPECT_EQ(Edit(v.control)->text().toStdString(), std::to_string(v.shown));
    Find<QCheckBox>("CheckBox1")->click();
    Press("Button2");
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
    Press("Button2");
    dialogs_.AllowUnscriptedMessages(false);
    const Bytes changed = ShipBytes(ship);
    if (changed == before) {
      EXPECT_FALSE(TextsSince(seen).empty()) << "the save changed nothing and said nothing";
      continue;
    }
    EXPECT_EQ(TextsSince(seen), std::vector<std::string>{});
    EXPECT_EQ(Malformed(changed), "");
    EXPECT_EQ(Find<QCheckBox>("CheckBox2")->isChecked(), !ship.boos);
    if (!ship.boos) EXPECT_EQ(changed.size(), before.size() + 114);
    for (const auto& v : ship.values)
      if (v.whole) EXPECT_EQ(Edit(v.control)->text().toStdString(), std::to_string(v.shown));
    Find<QCheckBox>("CheckBox2")->click();
    Press("Button2");
    EXPECT_EQ(Malformed(ShipBytes(ship)), "");
    if (!ship.boos) EXPECT_EQ(ShipBytes(ship), before);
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
    ASSERT_EQ(List("ListBox3")->count(), static_cast<int>(ship.gun_mounts.size()));
    const int last = List("ListBox3")->count() - 1;
    List("ListBox3")->setCurrentRow(last);
    const std::size_t seen = dialogs_.seen().size();
    dialogs_.AllowUnscriptedMessages(true);
    Find<QPushButton>("Button13")->click();
    Find<QPushButton>("Button14")->click();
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
    EXPECT_EQ(changed.size(), before.size() + ship.gun_mounts.back().size);
    EXPECT_EQ(Malformed(changed), "");
    EXPECT_EQ(List("ListBox3")->count(), last + 2);
    EXPECT_EQ(List("ListBox1")->count(),
              static_cast<int>(ship.gun_mounts.size() + 1 + ship.gun_turrets.size()));
    List("ListBox3")->setCurrentRow(last + 1);
    Find<QPushButton>("Button12")->click();
    Find<QPushButton>("Button14")->click();
    EXPECT_EQ(ShipBytes(ship), before);
    form_->PageControl()->setCurrentIndex(0);
  }
}

TEST_F(OddPagesTest, LengthsBeyond16BitsAreCorrectedOnceForAllChangesOrRefusedWithTheReason) {
  Build();
  Start();
  const auto& ship = game_.Ship(odd::kLargeShip);  // FORM length 0x10006, with SLID
  const Bytes before = Settle(ship);
  Find<QCheckBox>("CheckBox1")->click();  // autoslide off: the low half cannot lose 12
  const std::size_t seen = dialogs_.seen().size();
  dialogs_.AllowUnscriptedMessages(true);
  Press("Button2");
  dialogs_.AllowUnscriptedMessages(false);
  EXPECT_EQ(ShipBytes(ship), before);
  const auto texts = TextsSince(seen);
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_NE(texts[0].find(game_.ShipPath(ship).filename().string()), std::string::npos) << texts[0];
  EXPECT_NE(texts[0].find("65542 bytes long and would have to become 65530"), std::string::npos)
      << texts[0];

  // With the booster added in the same save, the FORM grows by 102 in all.
  Find<QCheckBox>("CheckBox2")->click();
  Press("Button2");
  const Bytes after = ShipBytes(ship);
  EXPECT_EQ(after.size(), before.size() - 12 + 114);
  EXPECT_EQ(Malformed(after), "");
  EXPECT_FALSE(Find<QCheckBox>("CheckBox1")->isChecked());
  EXPECT_TRUE(Find<QCheckBox>("CheckBox2")->isChecked());
  for (const auto& v : ship.values)
    EXPECT_EQ(Edit(v.control)->text().toStdString(), std::to_string(v.shown));
}

}  // namespace
}  // namespace zkv::testing
