// runner: plays the game's content. See apps/session/options.h for the
// command line and apps/session/session.h for a run.
#include <cstdio>

#include "apps/session/options.h"
#include "apps/session/session.h"
#include "apps/tools/check.h"
#include "apps/tools/content_set.h"
#include "apps/tools/exit_status.h"
#include "apps/tools/types_listing.h"
#include "game/registration/game_types.h"

// The modes are tried in a fixed order and each returns before a session is opened, so with both
// --help and --check given only the usage is printed.
int main(int argc, char** argv) {
  std::string error;
  auto options = runner::ParseOptions(argc, argv, error);
  if (!options) {
    std::fprintf(stderr, "runner: %s\n(runner --help lists the options)\n", error.c_str());
    return runner::kBadContent;
  }
  if (options->help) {
    std::fputs(runner::Usage().c_str(), stdout);
    return 0;
  }
  if (options->version) {
    std::printf("runner %s\n", runner::Version());
    return 0;
  }
  // Listing, schema, check and session all come after this call, since they depend on the
  // registered types.
  runner::RegisterGameTypes();
  if (options->listTypes) return runner::ListTypes();
  if (options->writeSchema) return runner::WriteSchema(options->schemaFile);
  if (options->check) {
    const auto sources = options->checkDir ? runner::ContentSources{{*options->checkDir}, false}
                                           : options->sources();
    return runner::CheckContent(runner::LayersOf(sources.folders, sources.withShipped));
  }

  // When Open gives no session, status holds the exit code to return. The options are moved into
  // the call, so nothing below it may read them.
  int status = 0;
  auto session = runner::Session::Open(std::move(*options), status);
  if (!session) return status;
  session->Run();
  return session->Finish();
}
