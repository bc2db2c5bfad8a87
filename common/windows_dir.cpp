/*
 * Picks the folders for the program's own files from environment variables, falling back to
 * folders under HOME; only WindowsDirectory creates its folder, and it throws std::system_error
 * carrying the folder's path when that fails.
 */
#include "common/windows_dir.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace orvane::platform {

namespace {

// $`variable`/orvane when it is set, else ~/`fallback`/orvane (the XDG base directory rules).
std::filesystem::path XdgFolder(const char* variable, const char* fallback) {
  if (const char* x = std::getenv(variable); x && *x) return std::filesystem::path(x) / "orvane";
  const char* home = std::getenv("HOME");
  // Without a usable HOME the path is relative to the working folder, e.g. ./.config/orvane.
  return std::filesystem::path(home && *home ? home : ".") / fallback / "orvane";
}

}  // namespace

std::string WindowsDirectory() {
  std::filesystem::path dir;
  if (const char* w = std::getenv("ORVANE_WINDIR"); w && *w)
    dir = w;
  else
    dir = XdgFolder("XDG_CONFIG_HOME", ".config");
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec) throw std::system_error(ec, dir.string());
  return dir.string();
}

std::string DataDirectory() {
  return XdgFolder("XDG_DATA_HOME", ".local/share").string();
}

}  // namespace orvane::platform
