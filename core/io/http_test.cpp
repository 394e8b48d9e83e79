/*
 * Checks the HTTP client against a test site that is told beforehand what to answer at each
 * target, including answers that stall or break off. Most tests build a call with `get` and run it
 * at once or hand it to a matcher that expects a certain failure. The failures are compared by
 * kind and by whether the head had arrived, not by their text.
 */
#include "io/http.h"

#include <gmock/gmock.h>

#include "testing/stand_in.h"

namespace orvu {
namespace {

using namespace std::chrono_literals;
using testing::AllOf;
using testing::Field;
using testing::Throws;

// Matches a callable, not a result: the matcher makes the call itself and catches what it throws.
auto FailsWith(HttpFailure failure, bool in_body = false) {
  return Throws<HttpError>(
      AllOf(Field(&HttpError::failure, failure), Field(&HttpError::in_body, in_body)));
}

class Http : public testing::Test {
 protected:
  void serve(const std::string& target, const Json& reply) { site.call("serve", target, reply); }

  void redirect(const std::string& target, const std::string& location) {
    serve(target, {{"status", 302}, {"headers", {{"Location", location}}}, {"body", "Moved"}});
  }

  /// The call, to be made by whoever checks it.
  std::function<HttpResponse()> get(const std::string& url, const HttpOptions& options = {},
                                    BodyLimit limit = BodyLimit::whole(1000)) {
    // Captures copies, so the call can be made after the arguments are gone. Each call gets a new
    // client and shares no connection with another.
    return [=] { return HttpClient(options).send({.url = url}, limit); };
  }

  StandIn site{"web-site"};
  const std::string https = site.text("https");
  const std::string http = site.text("http");
};

TEST_F(Http, SendsARequestAsGivenAndAnswersAnyStatus) {
  serve("/a/../b", {{"status", 412},
                    {"headers", {{"Content-Type", "Text/HTML; Charset=\"Latin1\""}}},
                    {"body", "stale"}});
  // One client makes both requests, so that a header left over from the first would show up in the
  // second.
  HttpClient client({});
  // The length is given because the literal would otherwise end at its zero byte.
  const std::string body("a\0b", 3);
  const auto answer =
      client.send({"PATCH", https + "/a/../b", {{"X-Key", "secret"}}, body}, BodyLimit::whole(5));
  EXPECT_EQ(answer.status, 412);
  EXPECT_EQ(answer.body, "stale");
  EXPECT_EQ(answer.media_type(), "text/html");
  EXPECT_EQ(answer.charset(), "latin1");
  EXPECT_EQ(answer.announced_length(), 5);

  // Nothing is served at this target, and the 404 is still an answer, not an exception.
  EXPECT_EQ(client.send({.url = https + "/next"}, BodyLimit::none()).status, 404);
  const Json requests = site.call("requests");
  EXPECT_EQ(requests[0]["method"], "PATCH");
  EXPECT_EQ(requests[0]["body"], body);
  EXPECT_EQ(requests[0]["headers"]["x-key"], "secret");
  EXPECT_EQ(requests[0]["headers"]["user-agent"], "Orvu/" + std::string(orvu_version()));
  EXPECT_FALSE(requests[1]["headers"].contains("x-key"));

  const HttpRequest smuggling{.url = https, .headers = {{"X-Key", "a\r\nX-Other: b"}}};
  EXPECT_THAT([&] { client.send(smuggling, BodyLimit::none()); },
              FailsWith(HttpFailure::InvalidRequest));
}

TEST_F(Http, FollowsRedirectsAsFarAsAllowed) {
  // "dir/2" seen from "/1" is "/dir/2", and "../the end" from there is "/the end", whose space is
  // sent as "%20".
  redirect("/1", "dir/2");
  redirect("/dir/2", "../the end");
  serve("/the%20end", {{"body", "here"}});
  const auto answer = get(https + "/1", {.max_redirects = 2})();
  EXPECT_EQ(answer.url, https + "/the%20end");
  EXPECT_EQ(answer.body, "here");
  // The same two redirects with only one allowed: the third address is never requested.
  EXPECT_THAT(get(https + "/1", {.max_redirects = 1}), FailsWith(HttpFailure::TooManyRedirects));
  // With the default of 0 the redirect itself is the answer, its target unresolved.
  EXPECT_EQ(get(https + "/1")().header("location"), "dir/2");
}

TEST_F(Http, RefusesOtherSchemesAndStrangeCertificates) {
  redirect("/plain", http + "/");
  redirect("/file", "file:///etc/passwd");
  const HttpOptions lenient{.max_redirects = 1, .allow_plain_http = true};
  EXPECT_THAT(get(http), FailsWith(HttpFailure::SchemeRefused));
  EXPECT_THAT(get(https + "/plain", {.max_redirects = 1}), FailsWith(HttpFailure::SchemeRefused));
  // Allowing plain HTTP opens the way to no further scheme.
  EXPECT_THAT(get(https + "/file", lenient), FailsWith(HttpFailure::SchemeRefused));
  EXPECT_THAT(get(site.text("serveUntrusted")), FailsWith(HttpFailure::Other));
  EXPECT_EQ(get(https + "/plain", lenient)().url, http + "/");
}

TEST_F(Http, LimitsCountDecodedBytes) {
  for (const char* encoding : {"gzip", "br"}) {
    serve("/", {{"body", "x"}, {"repeat", 100'000}, {"encoding", encoding}});
    const auto whole = get(https, {}, BodyLimit::whole(100'000))();
    EXPECT_EQ(whole.body, std::string(100'000, 'x'));
    EXPECT_EQ(whole.announced_length(), std::nullopt);
    // One byte less than the decoded body fails, although the compressed body is far smaller than
    // the limit.
    EXPECT_THAT(get(https, {}, BodyLimit::whole(99'999)), FailsWith(HttpFailure::TooLarge, true));
    EXPECT_EQ(get(https, {}, BodyLimit::first(3))().body, "xxx");
  }
}

TEST_F(Http, TellsWhereACallBrokeDown) {
  for (const std::string fault : {"stall-head", "stall-body", "cut-head", "cut-body"}) {
    serve("/" + fault, {{"body", "half of it"}, {"fault", fault}});
  }
  EXPECT_THAT(get(https + "/cut-head"), FailsWith(HttpFailure::ConnectionLost));
  EXPECT_THAT(get(https + "/cut-body"), FailsWith(HttpFailure::ConnectionLost, true));
  // The limit can be short because this head never arrives. The one for the stalled body is
  // longer, as connecting and the head must fit into it for the failure to count as in the body.
  EXPECT_THAT(get(https + "/stall-head", {.head_limit = 50ms}), FailsWith(HttpFailure::TimedOut));
  EXPECT_THAT(get(https + "/stall-body", {.time_limit = 2s}),
              FailsWith(HttpFailure::TimedOut, true));
  // A call that wants no body ends at the head and never notices the stall.
  EXPECT_EQ(get(https + "/stall-body", {}, BodyLimit::none())().status, 200);
  // Comes last, since the site answers nothing after it.
  site.call("close");
  EXPECT_THAT(get(https), FailsWith(HttpFailure::ConnectFailed));
}

TEST_F(Http, AStopRequestEndsAStalledDownload) {
  serve("/", {{"body", "half of it"}, {"fault", "stall-body"}});
  std::stop_source source;
  // Declared after `source`, so it is joined before the source it uses is destroyed.
  std::jthread stopper;
  const HttpReceiver receiver{[](const HttpHead&) { return true; },
                              [&](std::string_view) {
                                // Stops from another thread once data has arrived, so the call is
                                // past its head.
                                stopper = std::jthread([&] { source.request_stop(); });
                                return true;
                              }};
  // An hour rules out the time limit as what ends the call.
  HttpClient client({.time_limit = 1h}, source.get_token());
  EXPECT_THAT([&] { client.stream({.url = https}, receiver); },
              FailsWith(HttpFailure::Cancelled, true));
}

}  // namespace
}  // namespace orvu
