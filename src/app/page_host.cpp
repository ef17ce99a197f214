/*
 * Hands one set of lists, built from the session, to each page in turn, and restarts pages in two
 * passes, selecting on all before loading any.
 */
#include "app/page_host.h"

#include "app/page.h"
#include "session/session.h"

namespace zkv {

ShipLists FillPageLists(const GameSession& session, const std::vector<Page*>& pages) {
  ShipLists lists = BuildShipLists(session.info, session.switches);
  for (Page* page : pages) page->FillLists(lists);
  return lists;
}

void RestartPageSet(const std::vector<Page*>& pages, Dialogs& dialogs) {
  for (Page* page : pages) page->StartUpSelect();
  for (Page* page : pages) Guarded(dialogs, [page] { page->StartUpLoad(); });
}

}  // namespace zkv
