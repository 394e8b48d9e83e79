/*
 * Feeds the message cutter output in pieces, as a pipe would deliver it, and checks that neither
 * the cuts nor noise lose a message.
 */
#include "lsp/framing.h"

#include <gmock/gmock.h>

namespace orvu {
namespace {

TEST(LspFraming, FindsTheSameMessagesHoweverTheOutputIsCut) {
  // A header without a length and one with an absurd length are dropped. In the next, -1 fails and
  // +2 is the first usable length, so two bytes are taken and the invalid one is replaced. The
  // last message has 3 of its 5 bytes and never comes out.
  const std::string output =
      frame_lsp_message("größe") + frame_lsp_message("") +
      "Content-Type: x\r\n\r\n"
      "Content-Length: 18446744073709551615\r\n\r\n"
      "Content-Length: -1\ncontent-LENGTH : +2 \r\nContent-Length: 9\r\n\r\na\xFF"
      "Content-Length: 5\r\n\r\ncut";
  for (const size_t piece : {size_t{1}, size_t{7}, output.size()}) {
    std::string pending;
    std::vector<std::string> messages;
    for (size_t at = 0; at < output.size(); at += piece) {
      pending += output.substr(at, piece);
      for (const std::string& message : take_lsp_messages(pending)) messages.push_back(message);
    }
    EXPECT_THAT(messages, testing::ElementsAre("größe", "", "a\uFFFD"));
  }
}

TEST(LspFraming, OutputThatNeverEndsAHeaderIsDroppedAndTheNextMessageStillComes) {
  std::string pending;
  const std::string noise(100'000, 'x');
  for (size_t at = 0; at < noise.size(); at += 100) {
    pending += noise.substr(at, 100);
    EXPECT_THAT(take_lsp_messages(pending), testing::IsEmpty());
  }
  // Past 2048 bytes the noise is cut to its last 1024.
  EXPECT_LE(pending.size(), 2'048u);
  // A header cut off by a read after the noise still comes whole.
  pending += "\nContent-Len";
  EXPECT_THAT(take_lsp_messages(pending), testing::IsEmpty());
  pending += "gth: 4\r\n\r\n[1]\n";
  EXPECT_THAT(take_lsp_messages(pending), testing::ElementsAre("[1]\n"));
  // The cut keeps the end of the noise, and with it the half-finished blank line that the next
  // read completes.
  pending += noise + "\r\n\r";
  EXPECT_THAT(take_lsp_messages(pending), testing::IsEmpty());
  pending += "\n" + frame_lsp_message("{}");
  EXPECT_THAT(take_lsp_messages(pending), testing::ElementsAre("{}"));
}

}  // namespace
}  // namespace orvu
