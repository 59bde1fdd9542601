/*
 * Checks that the window program, three named pages and the help file lie in the program's folder,
 * testing each as a regular file and the window program also for execute permission. Each name
 * goes to the found or the missing list, comma-separated in order.
 */
#include "app/InstallCheck.h"

#include <unistd.h>

#include <filesystem>
#include <stdexcept>
#include <system_error>
#include <vector>

#include "app/CommandLineMain.h"
#include "base/ProgramDir.h"

namespace {

bool IsFile(const std::string& Path) {
  std::error_code Error;
  return std::filesystem::is_regular_file(Path, Error);
}

}  // namespace

std::string CheckInstall() {
  const std::string Dir = ProgramDir();
  // The pages' folder relative to Dir, which InterfacesDir() must begin with.
  const std::string Pages = InterfacesDir().substr(Dir.size());
  // The window program, the pages it opens by name and the help F1 opens.
  const std::vector<std::string> Needed{WindowProgramName, Pages + "Index.html",
                                        Pages + "Versions.html", Pages + "Items.html", "help.htm"};
  std::string Found;
  std::string Missing;
  for (const std::string& Name : Needed) {
    const std::string Path = Dir + Name;
    const bool Present =
        IsFile(Path) && (Name != WindowProgramName || ::access(Path.c_str(), X_OK) == 0);
    std::string& List = Present ? Found : Missing;
    List += (List.empty() ? "" : ", ") + Name;
  }
  if (!Missing.empty()) throw std::runtime_error("Missing in \"" + Dir + "\": " + Missing);
  return "Installed in \"" + Dir + "\": " + Found;
}
