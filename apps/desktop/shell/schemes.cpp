/*
 * Answers the page's requests to two custom URI schemes, one for interface files and one for
 * commands. A file request is looked up and answered within its handler. A command request is read
 * into a Call, checked for its window, name and origin, then passed to Commands, whose answer may
 * come from another thread and is posted back to the main thread. Both paths end in respond, which
 * turns a Response into WebKit's objects. Commands and Windows are captured by reference, so they
 * must outlive the registration.
 */
#include "shell/schemes.h"

#include "base/encoding.h"
#include "base/text.h"
#include "shell/assets.h"
#include "shell/main_thread.h"
#include "shell/origin.h"

namespace orvu {
namespace {

using Request = WebKitURISchemeRequest;
using Handler = std::function<void(Request*)>;

struct Response {
  guint status;
  std::string media_type;
  std::string body;
  // Sent as Content-Security-Policy; when empty, as for command answers, the header is left out.
  std::string policy;
};

// Module scripts, workers and the clipboard all need a scheme that is secure and takes part in
// CORS.
void register_scheme(WebKitWebContext* context, const char* scheme, Handler handler) {
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme);
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme);
  const auto handle = [](Request* request, gpointer boxed) {
    (*static_cast<Handler*>(boxed))(request);
  };
  // The handler is boxed on the heap because requests arrive long after this function has
  // returned; WebKit calls the destroy function when it drops the registration.
  webkit_web_context_register_uri_scheme(context, scheme, handle, box(std::move(handler)),
                                         destroy_boxed<Handler>);
}

Ref<GInputStream> stream_of(std::string bytes) {
  // The bytes aren't copied again: the GBytes points into the boxed string and frees it with its
  // last reference. The stream holds a reference of its own, so the string outlives this function.
  auto* kept = static_cast<std::string*>(box(std::move(bytes)));
  g_autoptr(GBytes) view =
      g_bytes_new_with_free_func(kept->data(), kept->size(), destroy_boxed<std::string>, kept);
  return Ref<GInputStream>(g_memory_input_stream_new_from_bytes(view));
}

void respond(Request* request, Response response) {
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  // Commands live under another origin than the page, so without this header its scripts couldn't
  // read their answers.
  soup_message_headers_append(headers, "Access-Control-Allow-Origin", page_origin);
  soup_message_headers_append(headers, "Content-Type", response.media_type.c_str());
  if (!response.policy.empty()) {
    soup_message_headers_append(headers, "Content-Security-Policy", response.policy.c_str());
  }
  // Taken before the next statement moves the body away.
  const auto size = static_cast<gint64>(response.body.size());
  const Ref<WebKitURISchemeResponse> answer(
      webkit_uri_scheme_response_new(stream_of(std::move(response.body)).get(), size));
  webkit_uri_scheme_response_set_status(answer.get(), response.status, nullptr);
  webkit_uri_scheme_response_set_content_type(answer.get(), response.media_type.c_str());
  // The response takes ownership of the headers, so they aren't freed here.
  webkit_uri_scheme_response_set_http_headers(answer.get(), headers);
  webkit_uri_scheme_request_finish_with_response(request, answer.get());
}

Response asset_response(const Assets& assets, std::string_view url) {
  try {
    Asset asset = assets.find(url);
    return {SOUP_STATUS_OK, asset.media_type, std::move(asset.bytes), asset.policy};
  } catch (const Error& error) {
    return {SOUP_STATUS_INTERNAL_SERVER_ERROR, "text/plain", error.what()};
  }
}

Response call_response(Answer answer) {
  // A failure is JSON too; the status 400 tells it from a result.
  return {answer.kind == Answer::Kind::Failure ? SOUP_STATUS_BAD_REQUEST : SOUP_STATUS_OK,
          answer.kind == Answer::Kind::Bytes ? "application/octet-stream" : "application/json",
          std::move(answer.body)};
}

/// Throws `Error` when the body breaks off, since a command would take the part for the whole.
std::string read_body(Request* request) {
  const Ref<GInputStream> stream(webkit_uri_scheme_request_get_http_body(request));
  std::string body;
  if (!stream) return body;
  std::array<char, 65536> piece;
  g_autoptr(GError) error = nullptr;
  gssize size = 0;
  while ((size = g_input_stream_read(stream.get(), piece.data(), piece.size(), {}, &error)) > 0) {
    body.append(piece.data(), size);
  }
  // Zero is the regular end of the body; a negative size is a read error, and the part collected
  // so far is dropped.
  if (size < 0) throw Error("the call's body could not be read: {}", error->message);
  return body;
}

Call read_call(Request* request) {
  std::string_view path = webkit_uri_scheme_request_get_path(request);
  consume_prefix(path, "/");
  // The path "/plugin%3Aupdater%7Ccheck" gives the command "plugin:updater|check".
  Call call{.command = percent_decode_leniently(path), .body = read_body(request)};
  if (SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request)) {
    SoupMessageHeadersIter position;
    soup_message_headers_iter_init(&position, headers);
    for (const char *name, *value; soup_message_headers_iter_next(&position, &name, &value);) {
      call.headers.emplace_back(name, value);
    }
  }
  // The whole value must match, so a media type followed by a parameter doesn't make the call raw.
  call.is_raw = call.header("Content-Type") == "application/octet-stream";
  return call;
}

// The request is held and released on the main thread only, whichever thread answers.
Commands::Responder responder_for(Request* request) {
  // Takes a reference that the posted task adopts and drops after responding. The responder must
  // therefore run exactly once: a second run would release a reference it doesn't own, and none
  // would leave the request held and unanswered.
  return [held = g_object_ref(request)](Answer answer) {
    post_to_main_thread([held, answer = std::move(answer)]() mutable {
      respond(Ref<Request>(held).get(), call_response(std::move(answer)));
    });
  };
}

}  // namespace

void serve_assets(WebKitWebContext* context) {
  register_scheme(context, page_scheme, [assets = Assets(packed_interface())](Request* request) {
    respond(request, asset_response(assets, webkit_uri_scheme_request_get_uri(request)));
  });
}

void serve_calls(WebKitWebContext* context, Commands& commands, Windows& windows) {
  register_scheme(context, "ipc", [&commands, &windows](Request* request) {
    Call call;
    try {
      call = read_call(request);
    } catch (const Error& error) {
      return respond(request, call_response(failure_answer(error.what())));
    }
    const PageWindow* caller = windows.showing(webkit_uri_scheme_request_get_web_view(request));
    // The shell's own commands are there only as far as pages may use them.
    const bool permitted = !call.command.starts_with("plugin:") || commands.has(call.command);
    // An unregistered name without the "plugin:" prefix passes this check and is left to dispatch.
    if (!caller || !permitted || call.header("Origin") != page_origin) {
      const std::string refusal = fmt::format("Command {} not allowed by ACL", call.command);
      return respond(request, call_response(failure_answer(refusal)));
    }
    // Commands find the calling window by this label, for instance as the parent of a dialog, so
    // it must be set before the call is moved away.
    call.window = caller->label();
    commands.dispatch(std::move(call), responder_for(request));
  });
}

}  // namespace orvu
