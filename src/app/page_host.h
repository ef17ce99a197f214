// What the pages ask of the window that holds them: the steps that reach
// beyond one page. The main window implements it; a page test can give the
// pages a host of its own.
#pragma once

#include <string>
#include <vector>

#include "ships/ship_lists.h"

class QDialog;

namespace zkv {

class Dialogs;
class Page;
struct GameSession;

class PageHost {
 public:
  virtual ~PageHost() = default;
  // Fills every ship and weapon list from the catalogue.
  virtual void RefillLists() = 0;
  // Refills only the Mesh page's list (and shows the page when it has items).
  virtual void RefillMeshList() = 0;
  // Every page chooses its first entry again, then loads it; a page whose load
  // fails does not keep the others from loading.
  virtual void RestartPages() = 0;
  // Runs a modal window to its end.
  virtual void RunModal(QDialog& dialog) = 0;
  // The window's status line: what just happened that no box asks about (a
  // record reloaded because its file changed, a writer waited for).
  virtual void ShowStatus(const std::string& text) {}
  // Whether the page is the one the user sees.
  virtual bool Shows(const Page* page) const { return true; }
};

// The work of a host's steps on the pages it holds, the same for every host.
// Fills the lists of the pages from the session's catalogue and returns the
// lists (the host shows the Mesh page when they hold meshes).
ShipLists FillPageLists(const GameSession& session, const std::vector<Page*>& pages);
// Every page selects its first entry, then every page loads it through the
// error guard.
void RestartPageSet(const std::vector<Page*>& pages, Dialogs& dialogs);

}  // namespace zkv
