// Shared ownership of GObject references, so GLib objects can travel in queued work.
#pragma once

#include <glib-object.h>

#include <memory>

template <class T>
using TGObjectPtr = std::shared_ptr<T>;

// Takes over a reference the caller owns.
template <class T>
TGObjectPtr<T> AdoptGObject(T* Object) {
  return TGObjectPtr<T>(Object, [](T* P) {
    if (P != nullptr) g_object_unref(P);
  });
}

// Adds a reference of its own.
template <class T>
TGObjectPtr<T> RefGObject(T* Object) {
  if (Object != nullptr) g_object_ref(Object);
  return AdoptGObject(Object);
}

// Frees a GError on scope exit.
struct TGErrorDeleter {
  void operator()(GError* E) const { g_error_free(E); }
};
using TGErrorPtr = std::unique_ptr<GError, TGErrorDeleter>;

// Frees g_malloc'ed memory on scope exit.
struct TGFreeDeleter {
  void operator()(void* P) const { g_free(P); }
};
using TGCharPtr = std::unique_ptr<char, TGFreeDeleter>;
