/*
 * Runs the harvest and download of one article from the command line and condenses the result into
 * an ArticleOutcome. SaveArticle builds a fresh ProgramState from the settings. It starts the run
 * on the UI thread of a LoopFrontEnd and waits for the run to end. It then reads the
 * TerminalView's ending and releases the state with DestroyGlobals. CountPictures turns a finished
 * record into counts and an exit status.
 */
#include "cli/article_run.h"

#include <chrono>

#include "cli/loop_front_end.h"
#include "cli/options.h"
#include "cli/terminal_view.h"
#include "harvest/harvest.h"
#include "program/program.h"

namespace yj {
namespace {

// About five redraws of the progress line a second, however often bytes arrive.
constexpr auto kRedrawInterval = std::chrono::milliseconds(200);

// Each article gets its own state. The site domain is replaced only when the setting is non-empty,
// so an empty setting keeps the value CreateGlobals gave.
std::shared_ptr<ProgramState> StateFor(const ArticleSettings& settings) {
  std::shared_ptr<ProgramState> state = CreateGlobals();
  state->winsockSession.Start();
  if (!settings.siteDomain.empty()) state->siteDomain = settings.siteDomain;
  state->baseDirectory = settings.directory;
  state->jobs = settings.jobs;
  state->continueExisting = settings.continueExisting;
  state->writeAlbum = settings.writeAlbum;
  state->writeMetadata = settings.writeMetadata;
  state->network = settings.network;
  state->downloadAttempts = settings.attempts;
  state->receiveTimeoutSeconds = settings.timeoutSeconds;
  state->pause = settings.pause;
  state->writeXmp = settings.writeXmp;
  return state;
}

}  // namespace

void CountPictures(ArticleOutcome& outcome) {
  outcome.saved = outcome.kept = outcome.failed = 0;
  for (const PictureRecord& picture : outcome.article.pictures) {
    if (picture.state == PictureState::kSaved) ++outcome.saved;
    if (picture.state == PictureState::kKept) ++outcome.kept;
    if (picture.state == PictureState::kFailed) ++outcome.failed;
  }
  const bool allWritten = outcome.article.unwrittenFiles.empty();
  // Kept pictures never lower the status. For example, 10 saved, 0 failed and one unwritten file
  // gives kExitSomeFailed; 10 saved, 2 kept and nothing unwritten gives kExitAllSaved.
  outcome.status = outcome.failed > 0 || !allWritten ? kExitSomeFailed : kExitAllSaved;
}

ArticleOutcome SaveArticle(const std::string& address, const ArticleSettings& settings) {
  ArticleOutcome outcome;
  outcome.address = address;
  std::shared_ptr<ProgramState> state = StateFor(settings);
  const std::string siteDomain = state->siteDomain;
  const TerminalView::Options options{settings.quiet, settings.interactive, settings.columns};
  auto view = std::make_shared<TerminalView>(address, options, *state, settings.out, settings.err);
  // kBusy is the value left when RequestStart never ran. Only kStarted enters the wait loop, so a
  // busy or refused start falls straight through to reading the view.
  StartOutcome start = StartOutcome::kBusy;
  {
    LoopFrontEnd front(state, view);
    front.OnProgress(kRedrawInterval, [view] { view->ShowProgress(); });
    front.RunOnUiThread([&] { start = RequestStart(state, front.port()); });
    // Sleeps until the run has ended; woken by the end itself.
    while (start == StartOutcome::kStarted && !front.WaitForRunsEnded(1, std::chrono::hours(1))) {
    }
  }  // the UI loop has stopped: the view is ours to read

  // The front end's scope has closed, so the view's ending is read only after the UI loop has
  // stopped writing it.
  const TerminalView::Ending& ending = view->ending();
  if (start == StartOutcome::kAddressRefused) {
    outcome.status = kExitBadAddress;
    outcome.failure = "地址有误！地址中没有站点域名 " + siteDomain;
  } else if (ending.finished) {
    outcome.ran = true;
    outcome.article = ending.article;
    CountPictures(outcome);
  } else {
    // A start that was neither refused nor finished counts as a bad address. failurePrinted
    // records whether the view already showed the reason, so the caller does not print it a second
    // time.
    outcome.status = kExitBadAddress;
    outcome.failure = ending.failure ? *ending.failure : "地址无效！";
    outcome.failurePrinted = ending.failure.has_value();
  }
  DestroyGlobals(state);
  return outcome;
}

}  // namespace yj
