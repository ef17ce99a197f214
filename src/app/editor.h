// What the pages of the main window share: the session opened at start-up,
// the window that holds them (for the steps beyond one page), the other pages
// (for the steps that drive another page), and the model viewer link.
#pragma once

#include "app/page_host.h"
#include "session/session.h"
#include "session/transaction.h"
#include "ships/gun_slots.h"
#include "ships/ship_record.h"

class QDialog;

namespace zkv {

class SaveHistory;
class ShipsPage;
class MeshPage;
class AddGunsPage;
class SwitcherPage;
class GunsPage;
class MissilesPage;
class PilotsPage;
class BatchPage;
class AboutPage;

// The main window's side of the model viewer. Without a viewer window it is
// closed and every call does nothing.
class ModelViewerLink {
 public:
  virtual ~ModelViewerLink() = default;
  virtual bool IsOpen() const { return false; }
  virtual void MarkHardpoint(const std::string& name, bool clear_first) {}
  // The end of loading a ship: shows its mesh (mesh_path is GameDir + "mesh\" +
  // mesh_name + ".iff") and enters the mesh into the catalogue when the ship
  // (current_ship_name, mapped through the switch table) has none there yet.
  // `ship_name` is the ship as the user chose it, which pictures are named after.
  virtual void ShowShipModel(const std::string& mesh_path, const std::string& current_ship_name,
                             const std::string& mesh_name, const std::string& ship_name) {}
  // The full path of the mesh the viewer shows; empty when none.
  virtual std::string MeshFileName() const { return {}; }
  // ResetModel, LoadMesh and FitModel for a mesh chosen elsewhere, the model
  // of the ship `ship_name`.
  virtual void LoadAndFit(const std::string& mesh_path, const std::string& ship_name) {}
  virtual void ShowLoadFailure(const std::string& mesh_path) {}
  // Reads the hardpoints of the mesh shown again (after they were saved).
  virtual void ReadHardpoints(const std::string& mesh_path) {}
};

struct Editor {
  GameSession* session = nullptr;
  PageHost* host = nullptr;
  ShipsPage* ships = nullptr;
  MeshPage* mesh = nullptr;
  AddGunsPage* add_guns = nullptr;
  SwitcherPage* switcher = nullptr;
  GunsPage* guns = nullptr;
  MissilesPage* missiles = nullptr;
  PilotsPage* pilots = nullptr;
  BatchPage* batch = nullptr;
  AboutPage* about = nullptr;
  ModelViewerLink* viewer = nullptr;
  // The settings file the owner-drawn lists take their badges from; set once
  // start-up has opened it (the lists exist before).
  const IniFile* align_source = nullptr;
  // The ship on the Ships page and the flags that belong to it.
  ShipRecord ship;
  bool ShipLoading = false;     // while a ship is being loaded
  bool ReducedEditing = false;  // the ship's FORM type does not begin with "S"
  // The Add Guns page's table of the loaded ship's gun slots.
  GunSlots gun_slots;

  // The save history of the game folder, from start-up on (null before).
  SaveHistory* history = nullptr;
  // How the window's transactions of the game folder wait for another
  // writer and ask before writing while the game runs.
  TransactionOptions transactions;

  // The dialogs exist from the window's creation on, before the session.
  Dialogs* dialog_box = nullptr;

  Dialogs& dialogs() const { return *dialog_box; }
  const GameDir& game() const { return session->game; }
  IniFile& info() const { return session->info; }
};

}  // namespace zkv
