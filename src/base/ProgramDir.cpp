/*
 * Finds the running program's folder through the /proc/self/exe link; a failure to read it raises
 * std::runtime_error.
 */
#include "base/ProgramDir.h"

#include <filesystem>
#include <stdexcept>
#include <system_error>

std::string ProgramDir() {
  std::error_code Error;
  const std::filesystem::path Exe = std::filesystem::read_symlink("/proc/self/exe", Error);
  if (Error) throw std::runtime_error("Cannot find the program file: " + Error.message());
  std::string Dir = Exe.parent_path().string();
  // For a program in "/" the parent is already "/", so no second slash is added.
  if (Dir.empty() || Dir.back() != '/') Dir.push_back('/');
  return Dir;
}

std::string InterfacesDir() {
  return ProgramDir() + "Interfaces/";
}
