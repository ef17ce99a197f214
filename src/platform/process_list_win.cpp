/*
 * Takes one snapshot of the system's processes and walks it entry by entry, leaving out this
 * program and process id 0. ProcessNamed decides which entries are opened for their program file;
 * arguments stays empty for all of them, so CommandText gives the name here.
 */
#include "gamefile/windows_api.h"
#include "platform/process_list.h"

// After the Windows headers, which it needs.
#include <tlhelp32.h>

#include <algorithm>
#include <cstring>

namespace zkv {

bool ProcessNamed(const std::string& process_name, const std::string& name) {
  return !process_name.empty() && _stricmp(process_name.c_str(), name.c_str()) == 0;
}

std::vector<RunningProcess> ListProcesses(const std::vector<std::string>& named) {
  std::vector<RunningProcess> processes;
  const HANDLE snapshot = ::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return processes;
  const DWORD own = ::GetCurrentProcessId();
  PROCESSENTRY32 entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = ::Process32First(snapshot, &entry); more;
       more = ::Process32Next(snapshot, &entry)) {
    if (entry.th32ProcessID == own || entry.th32ProcessID == 0) continue;
    RunningProcess process;
    process.pid = static_cast<std::int64_t>(entry.th32ProcessID);
    process.name = entry.szExeFile;
    const bool wanted = std::any_of(named.begin(), named.end(), [&](const std::string& name) {
      return ProcessNamed(process.name, name);
    });
    // A process that has ended or may not be opened gives a null handle and is still listed, with
    // an empty image.
    const HANDLE handle =
        wanted ? ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, entry.th32ProcessID)
               : nullptr;
    if (handle) {
      char image[MAX_PATH * 4];
      DWORD size = sizeof image;
      // size goes in as the buffer's capacity and comes back as the length without the closing
      // null, hence assign with a count.
      if (::QueryFullProcessImageNameA(handle, 0, image, &size)) process.image.assign(image, size);
      ::CloseHandle(handle);
    }
    processes.push_back(std::move(process));
  }
  ::CloseHandle(snapshot);
  return processes;
}

}  // namespace zkv
