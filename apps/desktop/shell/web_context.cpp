/*
 * Sets up the WebKit context that the pages share and, on request, opens it to automated driving.
 * The context comes back with both schemes already registered, so a view made from it can load the
 * start page at once.
 */
#include "shell/web_context.h"

#include "platform/environment.h"
#include "shell/schemes.h"

namespace orvu {

Ref<WebKitWebContext> create_web_context(Commands& commands, Windows& windows) {
  const Ref<WebKitWebsiteDataManager> storage(webkit_website_data_manager_new(
      "base-data-directory", (app_data_folder() / "web").c_str(),  //
      "base-cache-directory", (app_cache_folder() / "web").c_str(), nullptr));
  Ref<WebKitWebContext> context(webkit_web_context_new_with_website_data_manager(storage.get()));
  // There is one page and no network, so large caches would only cost memory.
  webkit_web_context_set_cache_model(context.get(), WEBKIT_CACHE_MODEL_DOCUMENT_BROWSER);
  webkit_web_context_set_spell_checking_enabled(context.get(), true);
  // GLib's list runs from the most to the least preferred language of the user's locale.
  webkit_web_context_set_spell_checking_languages(context.get(), g_get_language_names());
  serve_assets(context.get());
  serve_calls(context.get(), commands, windows);
  return context;
}

void allow_automation(WebKitWebContext* context, Windows& windows) {
  // Must be called before a view is created, because create_web_view reads this permission once,
  // at construction.
  webkit_web_context_set_automation_allowed(context, true);
  on_signal(context, "automation-started",
            [&windows](WebKitWebContext*, WebKitAutomationSession* driver) {
              g_autoptr(WebKitApplicationInfo) info = webkit_application_info_new();
              webkit_application_info_set_name(info, g_get_application_name());
              webkit_automation_session_set_application_info(driver, info);
              on_signal(driver, "create-web-view", [&windows](WebKitAutomationSession*) {
                const PageWindow* main = windows.find(main_label);
                // The driver is given the existing main view instead of a new one, or null when
                // that window is closed.
                return main ? main->view() : nullptr;
              });
            });
}

}  // namespace orvu
