/*
 * Decides which URIs the view may show and sends web addresses to the desktop. The scheme is read
 * with GLib and lower-cased before comparison. OpenExternally calls whatever opener sits in the
 * process-wide slot; that slot starts as the desktop launcher, and CefSetExternalOpener replaces
 * it.
 */
#include "engine/webkit/Navigation.h"

#include <gio/gio.h>

#include <utility>

#include "base/GLibPtr.h"
#include "engine/webkit/WebKitEngine.h"

namespace {

void LaunchWithDesktop(const std::string& Uri) {
  GError* Error = nullptr;
  // A failure to open the URI is only logged at debug level.
  if (!g_app_info_launch_default_for_uri(Uri.c_str(), nullptr, &Error)) {
    TGErrorPtr Owned(Error);
    g_log("Ordwell", G_LOG_LEVEL_DEBUG, "cannot open %s: %s", Uri.c_str(),
          Owned ? Owned->message : "");
  }
}

TCefExternalOpener& OpenerSlot() {
  // The static is set on first use.
  static TCefExternalOpener Opener = LaunchWithDesktop;
  return Opener;
}

}  // namespace

TNavigationVerdict ClassifyNavigation(const std::string& Uri) {
  TGCharPtr Scheme(g_uri_parse_scheme(Uri.c_str()));
  // A text with no scheme, such as "page.html", is refused.
  if (!Scheme) return TNavigationVerdict::Refuse;
  TGCharPtr Lower(g_ascii_strdown(Scheme.get(), -1));
  std::string Name(Lower.get());
  if (Name == "client" || Name == "files") return TNavigationVerdict::Allow;
  if (Name == "http" || Name == "https") return TNavigationVerdict::OpenExternally;
  return TNavigationVerdict::Refuse;
}

// Exact comparison only: a trailing slash or a port does not match.
bool IsOwnOrigin(const std::string& Origin) {
  return Origin == "files://res" || Origin == "client://ordwell";
}

void CefSetExternalOpener(TCefExternalOpener Opener) {
  // An empty opener restores the desktop launcher.
  OpenerSlot() = Opener ? std::move(Opener) : TCefExternalOpener(LaunchWithDesktop);
}

void OpenExternally(const std::string& Uri) {
  OpenerSlot()(Uri);
}
