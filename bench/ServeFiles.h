// The "files" scheme of the bare views the window figures compare against: a request's path
// read from a folder and answered with the type its name suggests. Header only, so the bare
// start-up window links nothing more than GTK and WebKit.
#pragma once

#include <webkit2/webkit2.h>

#include <string>

#include "base/GLibPtr.h"

// Data: the folder, a std::string that outlives the scheme.
inline void ServeFolderFile(WebKitURISchemeRequest* Request, gpointer Data) {
  const std::string File =
      *static_cast<const std::string*>(Data) + webkit_uri_scheme_request_get_path(Request);
  gchar* Contents = nullptr;
  gsize Length = 0;
  GError* RawError = nullptr;
  if (!g_file_get_contents(File.c_str(), &Contents, &Length, &RawError)) {
    const TGErrorPtr Error(RawError);
    webkit_uri_scheme_request_finish_error(Request, Error.get());
    return;
  }
  const auto Stream = AdoptGObject(g_memory_input_stream_new_from_data(Contents, Length, g_free));
  const TGCharPtr Type(g_content_type_guess(File.c_str(), nullptr, 0, nullptr));
  const TGCharPtr Mime(g_content_type_get_mime_type(Type.get()));
  webkit_uri_scheme_request_finish(Request, Stream.get(), static_cast<gint64>(Length), Mime.get());
}
