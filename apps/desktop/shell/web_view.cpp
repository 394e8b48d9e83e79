/*
 * Creates the web view of a window and narrows what a browser would normally allow in it. Settings
 * and start script are fixed at construction; signal handlers then refuse navigation away from or
 * back to the start page, trim the context menu and replace script dialogs with native ones. The
 * start page is loaded last, when these handlers are in place.
 */
#include "shell/web_view.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "shell/caret_rest.h"
#include "shell/dialogs.h"
#include "shell/gobject.h"
#include "shell/origin.h"

namespace orvu {
namespace {

Ref<WebKitSettings> create_settings(bool automated) {
  Ref<WebKitSettings> settings(webkit_settings_new());
  webkit_settings_set_javascript_can_access_clipboard(settings.get(), true);
  webkit_settings_set_enable_page_cache(settings.get(), false);
  // Console messages reach standard output only in automated runs.
  webkit_settings_set_enable_write_console_messages_to_stdout(settings.get(), automated);
  return settings;
}

Ref<WebKitUserContentManager> create_content_manager(const std::string& start_script) {
  Ref<WebKitUserContentManager> manager(webkit_user_content_manager_new());
  // The script runs in the top frame only, not in embedded frames. The two nulls are the allow and
  // block lists of addresses, so it isn't limited to certain pages.
  g_autoptr(WebKitUserScript) script =
      webkit_user_script_new(start_script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(manager.get(), script);
  return manager;
}

// Even a link or form that leads to the start page is refused: loading it again loses unsaved text.
bool loads_start_page(WebKitNavigationPolicyDecision* decision) {
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(decision);
  const std::string_view uri =
      webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  const WebKitNavigationType type = webkit_navigation_action_get_navigation_type(action);
  // OTHER covers the load that create_web_view starts itself, and RELOAD a fresh load of the same
  // page. A clicked link to the same address has the type LINK_CLICKED and fails here.
  return uri == start_page &&
         (type == WEBKIT_NAVIGATION_TYPE_OTHER || type == WEBKIT_NAVIGATION_TYPE_RELOAD);
}

gboolean guard_navigation(WebKitWebView*, WebKitPolicyDecision* decision,
                          WebKitPolicyDecisionType type) {
  // False leaves responses to WebKit's default handling; true, below, says that the decision has
  // been made here.
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return false;
  // The type is tested before the cast. A request for a new window fails this test and is refused,
  // whatever its address.
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION &&
      loads_start_page(WEBKIT_NAVIGATION_POLICY_DECISION(decision))) {
    webkit_policy_decision_use(decision);
  } else {
    webkit_policy_decision_ignore(decision);
  }
  return true;
}

// Entries are recognised by their stock action and not by their label, which depends on the user's
// language.
constexpr std::array browser_actions = {
    WEBKIT_CONTEXT_MENU_ACTION_GO_BACK,
    WEBKIT_CONTEXT_MENU_ACTION_GO_FORWARD,
    WEBKIT_CONTEXT_MENU_ACTION_STOP,
    WEBKIT_CONTEXT_MENU_ACTION_RELOAD,
    WEBKIT_CONTEXT_MENU_ACTION_OPEN_LINK,
    WEBKIT_CONTEXT_MENU_ACTION_OPEN_LINK_IN_NEW_WINDOW,
    WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_LINK_TO_DISK,
    WEBKIT_CONTEXT_MENU_ACTION_OPEN_IMAGE_IN_NEW_WINDOW,
    WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_IMAGE_TO_DISK,
    WEBKIT_CONTEXT_MENU_ACTION_COPY_IMAGE_URL_TO_CLIPBOARD,
};

// Answers true, which shows no menu, when nothing is left of it.
gboolean trim_context_menu(WebKitWebView*, WebKitContextMenu* menu, GdkEvent*,
                           WebKitHitTestResult*) {
  // Counts down because removing an entry shifts those after it, which have been visited by then.
  // With three entries it visits 2, 1 and 0; with none the test fails before the body runs.
  for (guint position = webkit_context_menu_get_n_items(menu); position-- > 0;) {
    WebKitContextMenuItem* item = webkit_context_menu_get_item_at_position(menu, position);
    if (std::ranges::count(browser_actions, webkit_context_menu_item_get_stock_action(item))) {
      webkit_context_menu_remove(menu, item);
    }
  }
  return webkit_context_menu_get_n_items(menu) == 0;
}

// Shows the page's `alert` and `confirm` as native message boxes.
gboolean show_script_dialog(WebKitWebView* view, WebKitScriptDialog* request) {
  const WebKitScriptDialogType type = webkit_script_dialog_get_dialog_type(request);
  const bool asks = type == WEBKIT_SCRIPT_DIALOG_CONFIRM;
  // Other kinds, such as `prompt`, are left to WebKit's own handling.
  if (!asks && type != WEBKIT_SCRIPT_DIALOG_ALERT) return false;

  MessageBox box{.title = g_get_application_name(),
                 .message = webkit_script_dialog_get_message(request),
                 .buttons = {"OK"}};
  if (asks) box.buttons.emplace_back("Cancel");
  // The page goes on when the last reference to its request is dropped.
  const std::shared_ptr<WebKitScriptDialog> pending(webkit_script_dialog_ref(request),
                                                    webkit_script_dialog_unref);
  GtkWindow* parent = GTK_WINDOW(gtk_widget_get_toplevel(GTK_WIDGET(view)));
  // The callback holds the request, so the page waits until the box is answered and the callback
  // is gone. An answer other than "OK" counts as a refusal.
  show_message_box(parent, box, [pending, asks](const std::string& button) {
    if (asks) webkit_script_dialog_confirm_set_confirmed(pending.get(), button == "OK");
  });
  return true;
}

}  // namespace

WebKitWebView* create_web_view(WebKitWebContext* context, const std::string& start_script) {
  const gboolean automated = webkit_web_context_is_automation_allowed(context);
  // The context, the content manager and the automation flag can be set only during construction.
  // The view takes its own references, so the temporaries may go when the call ends.
  auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context,  //
                                            "settings", create_settings(automated).get(),  //
                                            "user-content-manager",
                                            create_content_manager(start_script).get(),
                                            "is-controlled-by-automation", automated, nullptr));
  on_signal(view, "decide-policy", guard_navigation);
  on_signal(view, "context-menu", trim_context_menu);
  on_signal(view, "script-dialog", show_script_dialog);
  rest_caret_when_idle(GTK_WIDGET(view));
  // The handlers must be connected by now, so that this first load already passes through
  // guard_navigation.
  webkit_web_view_load_uri(view, start_page);
  // As a new GTK widget, the view carries a floating reference, which the container it is added to
  // takes over.
  return view;
}

}  // namespace orvu
