// Owning handles for GLib and GObject resources: every one is owned from the moment it
// exists, and released by its deleter.
#pragma once

#include <glib-object.h>

#include <memory>

namespace tessik::shell {

struct GObjectUnref {
  void operator()(gpointer p) const noexcept {
    if (p) g_object_unref(p);
  }
};

template <class T>
using GObjectPtr = std::unique_ptr<T, GObjectUnref>;

// Takes ownership of a new object, sinking a floating reference where there is one.
template <class T>
GObjectPtr<T> adopt(T* object) {
  if (object && g_object_is_floating(object)) g_object_ref_sink(object);
  return GObjectPtr<T>(object);
}

// A new reference to an object that someone else owns.
template <class T>
GObjectPtr<T> share(T* object) {
  return GObjectPtr<T>(object ? static_cast<T*>(g_object_ref(object)) : nullptr);
}

// Boxed and reference-counted GLib values that are not GObjects.
struct GBytesUnref {
  void operator()(GBytes* p) const noexcept {
    if (p) g_bytes_unref(p);
  }
};
using BytesPtr = std::unique_ptr<GBytes, GBytesUnref>;

struct GVariantUnref {
  void operator()(GVariant* p) const noexcept {
    if (p) g_variant_unref(p);
  }
};
using VariantPtr = std::unique_ptr<GVariant, GVariantUnref>;

struct GErrorFree {
  void operator()(GError* p) const noexcept {
    if (p) g_error_free(p);
  }
};
using ErrorPtr = std::unique_ptr<GError, GErrorFree>;

struct GFree {
  void operator()(gpointer p) const noexcept { g_free(p); }
};
using GCharPtr = std::unique_ptr<gchar, GFree>;

// Collects a GError from a call that takes GError** and owns it afterwards.
class GErrorOut {
 public:
  GErrorOut() = default;
  GErrorOut(const GErrorOut&) = delete;
  GErrorOut& operator=(const GErrorOut&) = delete;
  ~GErrorOut() {
    if (error_) g_error_free(error_);
  }
  GError** out() noexcept { return &error_; }
  explicit operator bool() const noexcept { return error_ != nullptr; }
  const GError* get() const noexcept { return error_; }
  const char* message() const noexcept { return error_ ? error_->message : ""; }

 private:
  GError* error_ = nullptr;
};

}  // namespace tessik::shell
