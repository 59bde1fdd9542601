// The owners of GLib resources, one of each kind for the whole program: GObject references
// (shared, so GLib objects can travel in queued work), GErrors, g_malloc'ed memory, date-times
// and key files.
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
template <class T>
using TGBufferPtr = std::unique_ptr<T, TGFreeDeleter>;
using TGCharPtr = TGBufferPtr<char>;

// Releases a GDateTime on scope exit.
struct TGDateTimeDeleter {
  void operator()(GDateTime* Time) const { g_date_time_unref(Time); }
};
using TGDateTimePtr = std::unique_ptr<GDateTime, TGDateTimeDeleter>;

// Frees a GKeyFile on scope exit.
struct TGKeyFileDeleter {
  void operator()(GKeyFile* File) const { g_key_file_free(File); }
};
using TGKeyFilePtr = std::unique_ptr<GKeyFile, TGKeyFileDeleter>;

// Removes a source added to the main context (g_unix_fd_add, g_timeout_add...) on scope exit.
class TGSourceOwner {
 public:
  TGSourceOwner() = default;
  explicit TGSourceOwner(guint ID) : FID(ID) {}
  ~TGSourceOwner() { Reset(); }
  TGSourceOwner(TGSourceOwner&& Other) noexcept : FID(Other.FID) { Other.FID = 0; }
  TGSourceOwner& operator=(TGSourceOwner&& Other) noexcept {
    if (this != &Other) {
      Reset();
      FID = Other.FID;
      Other.FID = 0;
    }
    return *this;
  }
  explicit operator bool() const { return FID != 0; }
  void Reset() {
    if (FID != 0) g_source_remove(FID);
    FID = 0;
  }

 private:
  guint FID = 0;
};
