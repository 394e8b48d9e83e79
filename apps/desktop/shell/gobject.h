// GLib's ownership and callbacks in C++ terms.
#pragma once

#include <gio/gio.h>

#include <functional>
#include <memory>
#include <string>

namespace orvu {

struct Unref {
  void operator()(gpointer object) const { g_object_unref(object); }
};

/// Owns one reference to a GObject.
template <typename Object>
using Ref = std::unique_ptr<Object, Unref>;

/// Moves `value` to the heap for a C interface, which must end its life with `destroy_boxed`.
template <typename Value>
gpointer box(Value value) {
  return std::make_unique<Value>(std::move(value)).release();
}

template <typename Value>
void destroy_boxed(gpointer boxed) {
  std::default_delete<Value>()(static_cast<Value*>(boxed));
}

/// Copies and frees a string that GLib handed over; null gives the empty text.
inline std::string take_string(gchar* text) {
  g_autofree gchar* owned = text;
  return owned ? owned : "";
}

template <typename Result, typename... Parameters>
void connect_function(gpointer instance, const char* signal,
                      std::function<Result(Parameters...)> handler) {
  using Handler = decltype(handler);
  const auto invoke = +[](Parameters... parameters, gpointer boxed) -> Result {
    return (*static_cast<Handler*>(boxed))(parameters...);
  };
  const auto release = +[](gpointer boxed, GClosure*) { destroy_boxed<Handler>(boxed); };
  g_signal_connect_data(instance, signal, G_CALLBACK(invoke), box(std::move(handler)), release, {});
}

/// Handles a signal for as long as `instance` lives. `handler` must take all of the signal's
/// parameters, the instance first, and return its exact result type.
template <typename Handler>
void on_signal(gpointer instance, const char* signal, Handler handler) {
  connect_function(instance, signal, std::function(std::move(handler)));
}

}  // namespace orvu
