/*
 * Checks which of several competing messages the one-line status row shows, how that message is
 * fitted to the row, and when a trust badge is drawn and made clickable. Tests start from a ready
 * snapshot, change the fields that matter, and compare either the chosen message with its severity
 * or the drawn row with its hit entries. The held-back cases also compare the badge with
 * app::trust_pending, so text, button and state have to agree. A last test covers the layout of a
 * pair of buttons, which needs no snapshot.
 */
#include "ui/status_row.hpp"

#include <gtest/gtest.h>

#include "app/trust_offer.hpp"
#include "git/mutation/confirmation_subject.hpp"
#include "support/virtual_screen.hpp"
#include "ui/hint.hpp"

namespace ovix::ui {
namespace {

using S = StatusSeverity;

// A ready repository on main at /repo, Changes focused, nothing else to say.
app::AppSnapshot ready_snapshot() {
  // Gives the neutral line "/repo · Changes · main". Each test edits its own copy, so whatever
  // else the row shows comes from that edit.
  app::AppSnapshot s;
  git::repository::RepositoryDiscovery discovery{
      "/repo", "/repo/.git", {git::repository::HeadState::Branch{"main", std::string(40, 'a')}}, {}, {}};
  s.context = {app::RepositoryContextState::Ready{
      model::build_context("/repo", std::move(discovery), model::DiscoveryGeneration{1}, {})}};
  s.config.user_status = config::UserConfigStatus::Loaded;
  return s;
}

// A synchronisation in progress with its kind and stage left at their defaults, which the expected
// text shows as "fetch" and "starting Git". Cancellation is marked available because that text
// also ends in the Esc hint.
app::SyncSlot running_fetch() {
  app::SyncSlot slot;
  app::SyncSlot::Running running;
  running.summary.remote = "origin";
  running.cancellation_unavailable = false;
  slot.value = running;
  return slot;
}

// The cases fix an order of precedence: a refused quit over a running line, a status text over
// synchronisation and mutation, synchronisation over mutation, a warning banner over a hover hint,
// a hover hint over an info banner, and an info banner over the default line.
TEST(StatusRowTest, TheFirstSourceWithSomethingToSayWins) {
  // The banner's wording is taken from config::status_text, so this test checks its rank and
  // severity and does not break when the wording changes. The value() call throws if there is no
  // text at all.
  const std::string untrusted_text = [] {
    auto s = ready_snapshot();
    s.config.repository_config = config::RepositoryConfigUntrusted{"/repo", "/repo/.ovix.toml", true};
    return config::status_text(s.config).value();
  }();
  struct Case {
    std::string what;
    std::function<void(app::AppSnapshot&)> edit;
    StatusMessage expected;
  };
  const std::vector<Case> cases{
      {"default", [](auto&) {}, {"/repo \u00b7 Changes \u00b7 main", S::Neutral}},
      {"hover", [](auto& s) { s.view.hover_hint = "Stage the file"; }, {"Stage the file", S::Info}},
      {"status beats hover",
       [](auto& s) {
         s.view.hover_hint = "hint";
         s.view.status = "Copied";
       },
       {"Copied", S::Info}},
      {"synchronisation beats hover",
       [](auto& s) {
         s.view.hover_hint = "hint";
         s.sync_slot = running_fetch();
       },
       {"RUNNING \u00b7 fetch \u00b7 origin \u00b7 starting Git \u00b7 Esc cancels fetch", S::Info}},
      // A result clears the status text when it arrives: one still there was set after it.
      {"a status text beats the running line",
       [](auto& s) {
         s.view.status = "A repository mutation is already queued or running.";
         s.sync_slot = running_fetch();
       },
       {"A repository mutation is already queued or running.", S::Info}},
      {"and a finished result",
       [](auto& s) {
         s.view.status = "Commit unavailable: no staged changes.";
         // Both slots hold finished results, so the status text has to outrank the two of them at
         // once.
         s.mutation_slot.value = app::MutationSlot::Succeeded{};
         s.sync_slot.value = app::SyncSlot::Succeeded{};
       },
       {"Commit unavailable: no staged changes.", S::Info}},
      {"synchronisation beats a mutation",
       [](auto& s) {
         s.sync_slot = running_fetch();
         // The mutation is still queued while the fetch runs; with both slots occupied the row
         // speaks for the synchronisation.
         s.mutation_slot.value = app::MutationSlot::Queued{};
       },
       {"RUNNING \u00b7 fetch \u00b7 origin \u00b7 starting Git \u00b7 Esc cancels fetch", S::Info}},
      {"a refused quit beats the running line",
       [](auto& s) {
         s.view.quit_refusal = "still running";
         s.mutation_slot.value = app::MutationSlot::Running{};
       },
       {"still running", S::Warning}},
      {"and a synchronisation's",
       [](auto& s) {
         s.view.quit_refusal = "still running";
         s.sync_slot = running_fetch();
       },
       {"still running", S::Warning}},
      {"a refusal outliving its run is not shown",
       [](auto& s) {
         s.view.quit_refusal = "still running";
         // The refusal text is still set, but the mutation has ended, so its result is shown. The
         // success is default-made, which is why the expected text is built from StagePaths and
         // Merge and counts 0 paths.
         s.mutation_slot.value = app::MutationSlot::Succeeded{};
       },
       {"SUCCESS \u00b7 " +
            std::string(git::mutation::describe_mutation(git::mutation::MutationKind::StagePaths,
                                                         git::repository::OperationKind::Merge)) +
            " \u00b7 0 path(s)",
        S::Success}},
      {"failed push names its rejection",
       [](auto& s) {
         git::remote::SyncOutcome outcome;
         // The kind has to be set here, since a default request reads as a fetch. The expected
         // line then names both the failure and, in brackets, the reason the push was rejected.
         outcome.request.kind = git::remote::SyncKind::Push;
         outcome.failure_kind.value =
             git::GitFailureKind::RejectedPush{git::PushRejection{git::PushRejection::NonFastForward{}}};
         s.sync_slot.value = app::SyncSlot::Failed{outcome};
       },
       {"FAILED \u00b7 push selected destination \u00b7 RejectedPush(NonFastForward)", S::Error}},
      {"failed mutation names its failure",
       [](auto& s) {
         git::mutation::MutationOutcome outcome;
         // The row's word for this class is "StaleIdentity", not the enumerator's full name. Kind
         // and sub-kind stay at their defaults, as in the success above.
         outcome.failure_class = git::mutation::MutationFailureClass::StaleIdentityCheck;
         s.mutation_slot.value = app::MutationSlot::Failed{outcome};
       },
       {"FAILED \u00b7 " +
            std::string(git::mutation::describe_mutation(git::mutation::MutationKind::StagePaths,
                                                         git::repository::OperationKind::Merge)) +
            " \u00b7 StaleIdentity",
        S::Error}},
      {"a commit whose message file could not be written failed on input/output",
       [](auto& s) {
         git::mutation::MutationOutcome outcome;
         outcome.kind = git::mutation::MutationKind::Commit;
         outcome.failure_class = git::mutation::MutationFailureClass::Io;
         s.mutation_slot.value = app::MutationSlot::Failed{outcome};
       },
       {"FAILED \u00b7 commit staged changes \u00b7 Io", S::Error}},
      {"a warning banner beats the hover hint",
       [](auto& s) {
         s.view.hover_hint = "hint";
         s.config.repository_config = config::RepositoryConfigUntrusted{"/repo", "/repo/.ovix.toml", true};
       },
       {untrusted_text, S::Warning}},
      {"an info banner does not",
       [](auto& s) {
         s.view.hover_hint = "hint";
         // The same kind of banner as a warning but of Info severity, which ranks below the hover
         // hint. The next case leaves the hint out and the note appears, prefixed with its source
         // and path.
         s.config.diagnostics.push_back(
             {config::DiagnosticSource::user("/u"), "note", config::DiagnosticSeverity::Info});
       },
       {"hint", S::Info}},
      {"an info banner beats the default",
       [](auto& s) {
         s.config.diagnostics.push_back(
             {config::DiagnosticSource::user("/u"), "note", config::DiagnosticSeverity::Info});
       },
       {"user config /u: note", S::Info}},
  };
  for (const auto& k : cases) {
    // A fresh snapshot for each case keeps one edit from leaking into the next.
    auto snapshot = ready_snapshot();
    k.edit(snapshot);
    EXPECT_EQ(status_message(snapshot), k.expected) << k.what;
  }
}

TEST(StatusRowTest, TrustBadgeTakesNineColumnsAndAButtonEntry) {
  auto snapshot = ready_snapshot();
  snapshot.config.repository_config = config::RepositoryConfigUntrusted{"/repo", "/repo/.ovix.toml", true};
  tui::Buffer buf({0, 0, 40, 1});
  HitEntries hits;
  render_status_row(buf, snapshot, theme::Theme{}, {0, 0, 40, 1}, hits);
  // The offset counts bytes, while the row may hold multi-byte characters such as the middle dot.
  // That works because the badge itself is ASCII: its nine columns are the last nine bytes.
  EXPECT_EQ(test::buffer_row(buf, 0).substr(test::buffer_row(buf, 0).size() - 9), " t Trust ");
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0].target, (HitTarget{HitTarget::Button{ButtonId::TrustBadge}}));
  // The badge is flush right: 40 columns less 9 puts it at column 31.
  EXPECT_EQ(hits[0].rect, (tui::Rect{31, 0, 9, 1}));

  // A row of no height shows nothing and its badge entry contains no point.
  HitEntries none;
  render_status_row(buf, snapshot, theme::Theme{}, {0, 0, 40, 0}, none);
  // Column 35 lies inside the badge's columns 31 to 39, so an entry of non-zero height would
  // contain it. Whether an entry is recorded at all is left open.
  for (const auto& e : none) EXPECT_FALSE(e.contains(35, 0));
}

// A ready snapshot whose repository's own Git configuration names programs that are held back.
app::AppSnapshot holding_back(git::repository::HeldBack held_back, std::filesystem::path trust_path) {
  auto s = ready_snapshot();
  git::repository::RepositoryDiscovery discovery{
      "/repo", "/repo/.git", {git::repository::HeadState::Branch{"main", std::string(40, 'a')}}, {}, {}};
  // Replaces the context from ready_snapshot with one that also carries the held-back programs and
  // the path trust would be recorded for.
  s.context = {app::RepositoryContextState::Ready{model::build_context(
      "/repo", std::move(discovery), model::DiscoveryGeneration{1}, {}, std::move(held_back), std::move(trust_path))}};
  // The offer needs somewhere to store the trust. The "no user path" case removes this path and
  // expects a repair message without a badge.
  s.config.user_path = "/home/u/config.toml";
  return s;
}

TEST(StatusRowTest, HeldBackProgramsAreNamedAndOfferTrust) {
  git::repository::HeldBack both;
  both.fsmonitor = "/x/hook\x1b.sh";
  // A hex escape in a literal swallows every hex digit after it, so the character following \x1b
  // must not be one. Here the dash ends it; a "b" in its place would make it \x1bb, too large for
  // a char.
  both.filters = {"lfs", "a\x1b-b"};
  both.settings = {{"core.fsmonitor", "/x/hook\x1b.sh", ""},
                   {"filter.lfs.process", "git-lfs filter-process", ""},
                   {"filter.a\x1b-b.clean", "c", "inc.cfg"},
                   {"filter.a\x1b-b.smudge", "s", ""}};
  git::repository::HeldBack one_filter;
  one_filter.filters = {"mark"};
  one_filter.settings = {{"filter.mark.clean", "./m", ""}};
  // Copied from one_filter so that the superproject has an entry of its own to be listed before
  // the submodules.
  git::repository::HeldBack submodules = one_filter;
  submodules.submodules = {
      {"sub", "/m.sh", {"scln"}, {{"core.fsmonitor", "/m.sh", ""}, {"filter.scln.clean", "c", ""}}},
      {"sub/in\x1bner", std::nullopt, {"a", "b"}, {{"filter.a.clean", "a", ""}, {"filter.b.clean", "b", ""}}}};
  // The superproject holds nothing back itself, so a warning and a badge here can come from the
  // submodule alone.
  git::repository::HeldBack only_submodule;
  only_submodule.submodules = {{"sub", "/m.sh", {}, {{"core.fsmonitor", "/m.sh", ""}}}};
  git::repository::HeldBack transports;
  // Neither fsmonitor nor filters is set, so settings alone must be enough to raise the warning.
  // The key remote.ext.url occurs with two values and is expected once in the text.
  transports.settings = {{"remote.origin.uploadpack", "/x/up.sh", ""},
                         {"protocol.ext.allow", "always", ""},
                         {"remote.ext.url", "ext::/x/a.sh %S", ""},
                         {"remote.ext.url", "ext::/x/b.sh %S", ""}};
  struct Case {
    std::string what;
    app::AppSnapshot snapshot;
    std::string expected;
    // Expected both from app::trust_pending and as the presence of the one hit entry.
    bool badge;
  };
  std::vector<Case> cases{
      {"fsmonitor and filters", holding_back(both, "/canon"),
       "UNTRUSTED \u00b7 Git programs held back: core.fsmonitor, filter.lfs.process, filter.a\\u{1b}-b.clean, "
       "filter.a\\u{1b}-b.smudge \u00b7 t/Trust",
       true},
      {"one filter", holding_back(one_filter, "/canon"),
       "UNTRUSTED \u00b7 Git programs held back: filter.mark.clean \u00b7 t/Trust", true},
      {"submodules after the superproject", holding_back(submodules, "/canon"),
       "UNTRUSTED \u00b7 Git programs held back: filter.mark.clean; submodule \"sub\": core.fsmonitor, "
       "filter.scln.clean; submodule \"sub/in\\u{1b}ner\": filter.a.clean, filter.b.clean \u00b7 t/Trust",
       true},
      {"a submodule alone", holding_back(only_submodule, "/canon"),
       "UNTRUSTED \u00b7 Git programs held back: submodule \"sub\": core.fsmonitor \u00b7 t/Trust", true},
      {"with the repository file", holding_back(one_filter, "/canon"),
       "UNTRUSTED \u00b7 /canon/.ovix.toml ignored; Git programs held back: filter.mark.clean \u00b7 t/Trust", true},
      {"no user path", holding_back(one_filter, "/canon"),
       "UNTRUSTED \u00b7 Git programs held back: filter.mark.clean \u00b7 repair user config before trust", false},
      {"path not UTF-8", holding_back(one_filter, "/can\xffon"),
       "UNTRUSTED \u00b7 Git programs held back: filter.mark.clean \u00b7 canonical path is not UTF-8 and cannot be "
       "persisted in TOML",
       false},
      {"transports, a key set twice named once", holding_back(transports, "/canon"),
       "UNTRUSTED \u00b7 Git programs held back: remote.origin.uploadpack, protocol.ext.allow, remote.ext.url \u00b7 "
       "t/Trust",
       true},
  };
  // These edits address cases by position: 4 is "with the repository file" and 5 is "no user
  // path". A case inserted before them would shift the edits onto the wrong snapshots.
  cases[4].snapshot.config.repository_config = config::RepositoryConfigUntrusted{"/canon", "/canon/.ovix.toml", true};
  cases[5].snapshot.config.user_path.reset();
  cases[5].snapshot.config.user_status = config::UserConfigStatus::Unavailable;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(status_message(c.snapshot), (StatusMessage{c.expected, S::Warning}));
    EXPECT_EQ(app::trust_pending(c.snapshot.config, c.snapshot.context), c.badge);
    tui::Buffer buf({0, 0, 40, 1});
    HitEntries hits;
    render_status_row(buf, c.snapshot, theme::Theme{}, {0, 0, 40, 1}, hits);
    // At 40 columns the texts are longer than the row, yet the badge must still get its entry.
    EXPECT_EQ(hits.size(), c.badge ? 1u : 0u);
  }
  // At 80 columns a short list stays whole beside the badge; a long one loses its middle, and the
  // way to trust stays.
  for (const auto& [held, whole] : {std::pair{one_filter, true}, std::pair{submodules, false}}) {
    // The badge leaves 71 of the 80 columns. The one-filter text takes 63 and fits; the submodule
    // text is already at 72 where its first submodule's keys begin, so it has to be shortened.
    tui::Buffer buf({0, 0, 80, 1});
    HitEntries hits;
    render_status_row(buf, holding_back(held, "/canon"), theme::Theme{}, {0, 0, 80, 1}, hits);
    const std::string row = test::buffer_row(buf, 0);
    EXPECT_NE(row.find("UNTRUSTED \u00b7 Git programs held back: "), std::string::npos) << row;
    // The full text and the ellipsis exclude each other: a whole row has the first and not the
    // second, a shortened row the reverse.
    EXPECT_EQ(row.find("Git programs held back: filter.mark.clean \u00b7 t/Trust") != std::string::npos, whole) << row;
    EXPECT_EQ(row.find("\u2026") != std::string::npos, !whole) << row;
    EXPECT_NE(row.find(" \u00b7 t/Trust"), std::string::npos) << row;
    EXPECT_TRUE(row.ends_with(" t Trust ")) << row;
  }
  // Nothing held back, nothing to trust.
  const auto plain = holding_back({}, "/canon");
  // The user path and the trust path are both set here, so it is the empty held-back list that
  // turns the offer off.
  EXPECT_EQ(status_message(plain).text, "/repo \u00b7 Changes \u00b7 main");
  EXPECT_FALSE(app::trust_pending(plain.config, plain.context));
}

TEST(StatusRowTest, AConfigurationErrorShortensItsPathAndKeepsItsReasonOnOneLine) {
  auto snapshot = ready_snapshot();
  // The path is 14 + 80 + 12 = 106 characters. With "user config " before it, 118 of the 120
  // columns would be gone before the reason starts, so the path has to give way.
  const std::string folder = "/home/someone/" + std::string(80, 'd');
  snapshot.config.diagnostics.push_back({config::DiagnosticSource::user(folder + "/config.toml"),
                                         "line 2, column 8:\n  theme = \n         ^\nexpected a value",
                                         config::DiagnosticSeverity::Error});
  tui::Buffer buf({0, 0, 120, 1});
  HitEntries hits;
  render_status_row(buf, snapshot, theme::Theme{}, {0, 0, 120, 1}, hits);
  const std::string row = test::buffer_row(buf, 0);
  EXPECT_NE(row.find("user config /home/someone/ddd"), std::string::npos) << row;
  // The cut falls inside the run of d's, so the start of the path and the file name both survive.
  EXPECT_NE(row.find("d\u2026d"), std::string::npos) << row;
  // Each line break becomes a return sign with one space on either side, and the blanks around the
  // break are folded into it: the nine spaces before the caret are gone.
  EXPECT_NE(row.find("dd/config.toml: line 2, column 8: \u23CE theme = \u23CE ^ \u23CE expected a value"),
            std::string::npos)
      << row;
  // An ellipsis or return sign cut through its bytes would be broken UTF-8, which is usually
  // displayed as U+FFFD.
  EXPECT_EQ(row.find("\uFFFD"), std::string::npos) << row;

  // Any other text keeps its end in the row's clipping, its line breaks shown the same way.
  snapshot.view.status = "Preview preferences not saved: first\nsecond";
  render_status_row(buf, snapshot, theme::Theme{}, {0, 0, 120, 1}, hits);
  // The configuration error is still in the snapshot, so this also shows a status text outranking
  // it.
  EXPECT_NE(test::buffer_row(buf, 0).find("saved: first \u23CE second"), std::string::npos);
}

// At 40 columns the buttons need 15 and 12 with a gap of 1, 28 in all, so the pair starts at (40 -
// 28) / 2 = 6 and the second button at 6 + 15 + 1 = 22. At 12 columns the 11 beside the gap are
// split 6 and 5, and the labels drop out. At 2 columns the gap goes too, and each button keeps one
// blank column.
TEST(HintTest, ButtonPairIsCentredAndSharesTooLittleRoom) {
  struct Case {
    tui::Rect row;
    tui::Rect left, right;
    std::string text;
  };
  for (const Case& k : {
           Case{{0, 0, 40, 1}, {6, 0, 15, 1}, {22, 0, 12, 1}, "       Enter Confirm   Esc Cancel"},
           Case{{0, 0, 12, 1}, {0, 0, 6, 1}, {7, 0, 5, 1}, " Enter  Esc"},
           Case{{0, 0, 2, 1}, {0, 0, 1, 1}, {1, 0, 1, 1}, ""},
       }) {
    tui::Buffer buf({0, 0, k.row.width, 1});
    const auto [left, right] = render_button_pair(buf, theme::Theme{}, k.row, {"Enter", "Confirm"}, {"Esc", "Cancel"});
    EXPECT_EQ(left, k.left) << k.row.width;
    EXPECT_EQ(right, k.right) << k.row.width;
    std::string row = test::buffer_row(buf, 0);
    // For a row of blanks find_last_not_of returns npos, and npos + 1 wraps to 0, so the whole row
    // is erased and compares equal to the empty text.
    row.erase(row.find_last_not_of(' ') + 1);
    EXPECT_EQ(row, k.text) << k.row.width;
  }
}

}  // namespace
}  // namespace ovix::ui
