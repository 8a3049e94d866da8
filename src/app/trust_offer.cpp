/*
 * Works out what trusting the repository would cover and words it for the status row and the
 * question dialog. trust_offer joins two sources, the repository file that was left unread and the
 * held-back settings of a ready context, and the banner, the pending check and the question all
 * work from such an offer. held_back_items flattens the settings into one list that both texts are
 * built from, which keeps their order the same. An offer points into the configuration and the
 * repository state, so both must outlive it.
 */
#include "app/trust_offer.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <ranges>

#include "config/display_text.hpp"
#include "platform/quoted_text.hpp"
#include "platform/utf8.hpp"

namespace ovix::app {

namespace {

// A missing user file counts as usable, just as a loaded one does; any other status rules out
// trusting held-back programs when no repository file waits.
bool user_file_usable(const config::ConfigState& config) {
  return config.user_status == config::UserConfigStatus::Loaded ||
         config.user_status == config::UserConfigStatus::Missing;
}

// The keys of the items, briefly, as the status row names them: each submodule's run follows its
// name ("; submodule \"sub\": core.fsmonitor"), and a key set more than once is named once.
std::string held_back_list(const git::repository::HeldBack& held_back) {
  const auto items = held_back_items(held_back);
  std::string text;
  for (std::size_t i = 0; i < items.size(); ++i) {
    // Walking back finds the start of the run only because held_back_items puts the settings of
    // one submodule next to each other.
    std::size_t first = i;  // of the submodule's run
    while (first > 0 && items[first - 1].submodule == items[i].submodule) --first;
    const auto named = [&](std::size_t j) { return items[j].key == items[i].key; };
    // Only earlier items of the same run are compared, so a key repeated in another submodule is
    // still named there. The first item of a run has nothing before it and is never skipped, so
    // the run's heading is always written. Keys a, b, a of the repository and then a of "sub"
    // give: a, b; submodule "sub": a.
    if (std::ranges::any_of(std::views::iota(first, i), named)) continue;
    if (first == i) {
      if (i > 0) text += "; ";
      if (!items[i].submodule.empty()) text += "submodule " + platform::quoted_text(items[i].submodule) + ": ";
    } else {
      text += ", ";
    }
    text += platform::escaped_text(items[i].key);
  }
  return text;
}

// In double quotes, escaped as dialog text; a byte that is not UTF-8 shows as \xhh.
std::string dialog_quoted(std::string_view text) { return "\"" + platform::escaped_text(text) + "\""; }

void push_setting(std::vector<std::string>& lines, std::string_view key, const std::optional<std::string>& value) {
  if (value) lines.push_back(std::string(key) + " = " + dialog_quoted(*value));
}

void push_setting(std::vector<std::string>& lines, std::string_view key, const std::optional<bool>& value) {
  // The test is on presence, not on the value, so a setting written as false is listed too.
  if (value) lines.push_back(std::string(key) + (*value ? " = true" : " = false"));
}

// One line per setting the file writes, in the schema's order. A repository file that sets
// `preview` or `trust` is refused as a whole, so neither reaches this.
std::vector<std::string> setting_lines(const config::RawConfig& raw) {
  std::vector<std::string> lines;
  if (raw.appearance) {
    push_setting(lines, "appearance.theme", raw.appearance->theme);
    push_setting(lines, "appearance.color-mode", raw.appearance->color_mode);
    push_setting(lines, "appearance.true-color", raw.appearance->true_color);
  }
  if (raw.input) {
    push_setting(lines, "input.mouse-capture", raw.input->mouse_capture);
    push_setting(lines, "input.seamless-pane-controls", raw.input->seamless_pane_controls);
  }
  if (raw.keymap) {
    for (const auto& [sequence, action] : *raw.keymap) {
      lines.push_back("keymap." + dialog_quoted(sequence) + " = " + dialog_quoted(action));
    }
  }
  return lines;
}

}  // namespace

std::vector<HeldBackItem> held_back_items(const git::repository::HeldBack& held_back) {
  std::vector<HeldBackItem> items;
  const auto add = [&items](const std::string& submodule, const std::vector<git::repository::HeldBack::Setting>& all) {
    for (const auto& setting : all) items.push_back({submodule, setting.origin, setting.key, setting.value});
  };
  // The empty submodule name marks the repository's own settings, and the texts built from the
  // items test for it.
  add({}, held_back.settings);
  for (const auto& submodule : held_back.submodules) add(submodule.path, submodule.settings);
  return items;
}

std::optional<TrustOffer> trust_offer(const config::ConfigState& config, const RepositoryContextState& repository) {
  TrustOffer offer;
  offer.file = std::get_if<config::RepositoryConfigUntrusted>(&config.repository_config);
  // Held-back programs are known only from a ready context, and an empty record leaves the pointer
  // null, so it does not count as something waiting.
  if (const auto* context = repository.ready(); context != nullptr && !context->held_back.empty()) {
    offer.held_back = &context->held_back;
  }
  // When both wait, the file's state decides the path and whether trust is possible, while
  // held_back stays set so that the question lists both.
  if (offer.file != nullptr) {
    offer.repository = offer.file->repository_path;
    offer.possible = offer.file->trust_possible;
  } else if (offer.held_back != nullptr) {
    // ready() cannot be null here, because held_back was set from that same context.
    offer.repository = repository.ready()->trust_path;
    // The rule the repository file's state follows.
    offer.possible = !offer.repository.empty() && platform::is_valid_utf8(offer.repository.native()) &&
                     config.user_path.has_value() && user_file_usable(config);
  } else {
    return std::nullopt;
  }
  return offer;
}

TrustQuestion trust_question(const TrustOffer& offer, const config::ConfigState& config) {
  TrustQuestion question;
  question.repository = offer.repository;
  if (offer.held_back != nullptr) {
    for (const auto& item : held_back_items(*offer.held_back)) {
      std::string where = item.submodule.empty() ? "repository" : "submodule " + dialog_quoted(item.submodule);
      // An included file's name follows the submodule but replaces the word "repository". Origin
      // "x.inc" in submodule "lib" gives: submodule "lib", include file "x.inc"; in the repository
      // itself it gives only: include file "x.inc".
      if (!item.origin.empty()) {
        where = (item.submodule.empty() ? "" : where + ", ") + "include file " + dialog_quoted(item.origin);
      }
      question.programs.push_back(where + ": " + platform::escaped_text(item.key) + " = " + dialog_quoted(item.value));
    }
  }
  if (offer.file != nullptr) {
    question.file = offer.file->file_path;
    if (offer.file->would_apply) {
      question.settings = setting_lines(*offer.file->would_apply);
    } else {
      // A file that could not be turned into settings contributes its error instead, so the
      // question shows either settings or a refusal.
      question.file_refused = offer.file->would_apply.error();
    }
  }
  question.user_file = config.user_path;
  return question;
}

bool trust_pending(const config::ConfigState& config, const RepositoryContextState& repository) {
  const auto offer = trust_offer(config, repository);
  // An offer can exist and still not be possible; this is then false although the banner may be
  // showing.
  return offer && offer->possible;
}

std::optional<std::vector<tui::TextPart>> held_back_banner(const config::ConfigState& config,
                                                           const RepositoryContextState& repository) {
  const auto offer = trust_offer(config, repository);
  // An ignored repository file alone gives no banner here, even though there is an offer.
  if (!offer || offer->held_back == nullptr) return std::nullopt;
  std::string_view tail = "t/Trust";
  if (!offer->possible) {
    tail = user_file_usable(config) ? "canonical path is not UTF-8 and cannot be persisted in TOML"
                                    : "repair user config before trust";
  }
  std::vector<tui::TextPart> parts{{"UNTRUSTED \u00b7 "}};
  // The ignored file is named before the programs, and only when it waits together with them.
  if (offer->file != nullptr) {
    parts.push_back({config::display_path(offer->file->file_path), tui::Fit::Path});
    parts.push_back({" ignored; "});
  }
  parts.push_back({"Git programs held back: "});
  parts.push_back({held_back_list(*offer->held_back), tui::Fit::Middle});
  parts.push_back({fmt::format(" \u00b7 {}", tail)});
  return parts;
}

}  // namespace ovix::app
