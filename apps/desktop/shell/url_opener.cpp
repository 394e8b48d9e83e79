/*
 * Checks a web address against the permitted prefixes, then has GTK open it with the desktop's
 * default handler.
 */
#include "shell/url_opener.h"

#include <gtk/gtk.h>

#include "base/error.h"

namespace orvu {

void open_url(const std::string& url) {
  // The slash ending the host keeps out longer host names that begin alike.
  const bool allowed =
      url.starts_with("https://") || url.starts_with("http://wordlist.aspell.net/");
  if (!allowed) throw Error("Not allowed to open url {}", url);
  g_autoptr(GError) error = nullptr;
  if (!gtk_show_uri_on_window(nullptr, url.c_str(), GDK_CURRENT_TIME, &error)) {
    throw Error(error->message);
  }
}

}  // namespace orvu
