// Planning and writing the package of a project with 200 files and 50 MB.

#include "base/encoding.h"
#include "base/hash.h"
#include "platform/process.h"
#include "runner/figure.h"
#include "submission/package.h"
#include "testing/temp_folder.h"

// Builds a paper in a temporary folder, times its planning alone, and then planning and writing
// together against the zip program on the same folder. `plan` runs inside the second measurement
// too, so that figure covers the whole way from folder to archive.
int main() {
  using namespace orvu;
  using namespace orvu::bench;

  const TempFolder home;
  std::string main_text;
  for (int number = 0; number < 100; ++number) {
    main_text += fmt::format("\\input{{text{0}}}\n\\includegraphics{{figure{0}}}\n", number);
    // 15,000 random bytes become 20,000 characters of Base64; with 480,000 for the figure, 100
    // rounds make 50 MB.
    home.write(fmt::format("paper/text{}.tex", number), base64_encode(random_bytes(15'000)));
    home.write(fmt::format("paper/figure{}.png", number), random_bytes(480'000));
  }
  home.write("paper/main.tex", main_text);
  const auto plan = [&] { return plan_submission(home / "paper", "main.tex", {true, true, true}); };

  report({"planning a package of 50 MB", median_time(plan, 5), "ms", 300});
  const double ours = median_time([&] { write_submission(plan(), home / "ours.zip"); }, 3);
  const auto zip = [&] {
    // zip adds to an archive that exists, so the old one has to go first.
    remove_file(home / "theirs.zip");
    run_process({"zip", {"-6", "-qr", "theirs.zip", "paper"}, home.path()});
  };
  const double theirs = median_time(zip, 3);
  report({"writing it", ours / theirs, "× zip -6", 1.5,
          fmt::format("{:.0f} ms against {:.0f} ms", ours, theirs)});
}
