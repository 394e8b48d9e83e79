#include <gtk/gtk.h>

#include <atomic>
#include <chrono>

#include "base/text.h"
#include "base/utf8.h"
#include "commands/research_import_commands.h"
#include "io/png_writer.h"
#include "shell/gobject.h"
#include "shell/main_thread.h"
#include "shell/shell_commands.h"

namespace orvu {
namespace {

/// How long a clipboard owner may take to answer before Orvu reads the part as empty.
constexpr guint request_limit_ms = 2000;
constexpr size_t max_text_length = 200'000;
/// Also for an image that can't be read: to the user it is the same, there is none to keep.
constexpr std::string_view no_image = "The clipboard doesn't hold an image anymore.";

struct ClipboardContent {
  std::optional<std::string> text;
  std::vector<ReadableFile> files;
  std::optional<std::vector<int>> image;

  static constexpr auto record() {
    return Record{"ClipboardContent", Field{"text", &ClipboardContent::text},
                  Field{"files", &ClipboardContent::files},
                  Field{"image", &ClipboardContent::image}};
  }
};

/// One answer on the main thread, given at most once: by GTK's callback, or by the time limit.
template <class Value>
class OnceReply {
 public:
  explicit OnceReply(std::function<void(Value)> reply) : reply_(std::move(reply)) {}
  void operator()(Value value) {
    if (!answered_.exchange(true)) reply_(std::move(value));
  }

 private:
  std::function<void(Value)> reply_;
  std::atomic<bool> answered_ = false;
};

/// Starts `request` on the main thread, where the GTK clipboard lives, and waits for its answer
/// or the time limit, whichever comes first; `fallback` stands for an owner that never answers.
template <class Value>
using Once = std::shared_ptr<OnceReply<Value>>;

/// Answers the reply that GTK's callback carries in `boxed`, and lets it go.
template <class Value>
void answer(gpointer boxed, Value value) {
  const std::unique_ptr<Once<Value>> reply(static_cast<Once<Value>*>(boxed));
  (**reply)(std::move(value));
}

template <class Value>
Value ask_clipboard(std::function<void(GtkClipboard*, Once<Value>)> request, Value fallback) {
  using Timeout = std::pair<Once<Value>, Value>;
  return ask_main_thread<Value>([&](const std::function<void(Value)>& reply) {
    auto once = std::make_shared<OnceReply<Value>>(reply);
    g_timeout_add_full(
        G_PRIORITY_DEFAULT, request_limit_ms,
        +[](gpointer boxed) -> gboolean {
          auto& [late, value] = *static_cast<Timeout*>(boxed);
          (*late)(value);
          return G_SOURCE_REMOVE;
        },
        box(Timeout{once, fallback}), destroy_boxed<Timeout>);
    request(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD), once);
  });
}

using Paths = std::vector<std::string>;

/// Local files among the URIs; anything else drops the whole list.
Paths local_paths(const std::vector<std::string>& uris) {
  Paths paths;
  for (const std::string& uri : uris) {
    g_autofree gchar* path = g_filename_from_uri(uri.c_str(), nullptr, nullptr);
    if (!path) return {};
    paths.emplace_back(path);
  }
  return paths;
}

/// File managers copy files as "x-special/gnome-copied-files" ("copy" or "cut", then one URI a
/// line); other programs as "text/uri-list".
Paths copied_files() {
  const auto gnome = ask_clipboard<Paths>(
      [](GtkClipboard* clipboard, auto once) {
        gtk_clipboard_request_contents(
            clipboard, gdk_atom_intern_static_string("x-special/gnome-copied-files"),
            +[](GtkClipboard*, GtkSelectionData* data, gpointer boxed) {
              const guchar* bytes = data ? gtk_selection_data_get_data(data) : nullptr;
              const gint length = data ? gtk_selection_data_get_length(data) : -1;
              if (!bytes || length <= 0) return answer<Paths>(boxed, {});
              std::vector<std::string> uris;
              for (const std::string_view line :
                   split_lines(std::string_view(reinterpret_cast<const char*>(bytes), length))) {
                if (!line.empty() && line.find(':') != std::string_view::npos)
                  uris.emplace_back(line);
              }
              answer<Paths>(boxed, local_paths(uris));
            },
            box(std::move(once)));
      },
      {});
  if (!gnome.empty()) return gnome;
  return ask_clipboard<Paths>(
      [](GtkClipboard* clipboard, auto once) {
        gtk_clipboard_request_uris(
            clipboard,
            +[](GtkClipboard*, gchar** uris, gpointer boxed) {
              std::vector<std::string> listed;
              for (gchar** uri = uris; uri && *uri; ++uri) listed.emplace_back(*uri);
              answer<Paths>(boxed, local_paths(listed));
            },
            box(std::move(once)));
      },
      {});
}

std::optional<std::string> copied_text() {
  return ask_clipboard<std::optional<std::string>>(
      [](GtkClipboard* clipboard, auto once) {
        gtk_clipboard_request_text(
            clipboard,
            +[](GtkClipboard*, const gchar* text, gpointer boxed) {
              answer<std::optional<std::string>>(
                  boxed, text ? std::optional<std::string>(text) : std::nullopt);
            },
            box(std::move(once)));
      },
      std::nullopt);
}

using Image = std::shared_ptr<GdkPixbuf>;

Image copied_image() {
  return ask_clipboard<Image>(
      [](GtkClipboard* clipboard, auto once) {
        gtk_clipboard_request_image(
            clipboard,
            +[](GtkClipboard*, GdkPixbuf* image, gpointer boxed) {
              if (!image) return answer<Image>(boxed, nullptr);
              answer<Image>(boxed, Image(GDK_PIXBUF(g_object_ref(image)), g_object_unref));
            },
            box(std::move(once)));
      },
      nullptr);
}

ClipboardContent read_clipboard() {
  ClipboardContent content;
  content.files = keep_readable_files(copied_files());
  if (!content.files.empty()) return content;
  if (auto text = copied_text(); text && !is_blank(*text)) {
    content.text = std::string(first_code_points(*text, max_text_length));
    return content;
  }
  if (const Image image = copied_image()) {
    content.image =
        std::vector{gdk_pixbuf_get_width(image.get()), gdk_pixbuf_get_height(image.get())};
  }
  return content;
}

/// The pixels as rows of red, green, blue and alpha; GTK hands some images over without alpha.
std::string rgba_pixels(GdkPixbuf* image) {
  const Ref<GdkPixbuf> with_alpha(gdk_pixbuf_add_alpha(image, false, 0, 0, 0));
  if (!with_alpha || gdk_pixbuf_get_bits_per_sample(with_alpha.get()) != 8) {
    throw Error("{}", no_image);
  }
  const int width = gdk_pixbuf_get_width(with_alpha.get());
  const int height = gdk_pixbuf_get_height(with_alpha.get());
  const int stride = gdk_pixbuf_get_rowstride(with_alpha.get());
  const auto* pixels = reinterpret_cast<const char*>(gdk_pixbuf_read_pixels(with_alpha.get()));
  std::string rgba;
  rgba.reserve(size_t(width) * height * 4);
  for (int row = 0; row < height; ++row)
    rgba.append(pixels + size_t(row) * stride, size_t(width) * 4);
  return rgba;
}

}  // namespace

void add_clipboard_commands(Commands& commands) {
  commands.async("clipboard_read", {}, [] { return read_clipboard(); });
  commands.async("clipboard_image", {}, [] {
    const Image image = copied_image();
    if (!image) throw Error("{}", no_image);
    // Encoded here, on a worker: only the request itself needs the main thread.
    return Bytes{encode_png(gdk_pixbuf_get_width(image.get()), gdk_pixbuf_get_height(image.get()),
                            rgba_pixels(image.get()))};
  });
}

}  // namespace orvu
