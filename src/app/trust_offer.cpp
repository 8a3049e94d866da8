#include "app/trust_offer.hpp"

#include <fmt/format.h>

#include "config/display_text.hpp"
#include "platform/quoted_text.hpp"
#include "platform/utf8.hpp"

namespace ovix::app {

namespace {

bool user_file_usable(const config::ConfigState& config) {
  return config.user_status == config::UserConfigStatus::Loaded ||
         config.user_status == config::UserConfigStatus::Missing;
}

std::string programs_list(const std::optional<std::string>& fsmonitor, const std::vector<std::string>& filters) {
  std::string text;
  if (fsmonitor) text = "core.fsmonitor " + platform::quoted_text(*fsmonitor);
  if (!filters.empty()) {
    if (!text.empty()) text += ", ";
    text += filters.size() == 1 ? "filter" : "filters";
    for (std::size_t i = 0; i < filters.size(); ++i) {
      text += (i == 0 ? " " : ", ") + platform::quoted_text(filters[i]);
    }
  }
  return text;
}

std::string held_back_list(const git::repository::HeldBack& held_back) {
  std::string text = programs_list(held_back.fsmonitor, held_back.filters);
  for (const auto& submodule : held_back.submodules) {
    if (!text.empty()) text += "; ";
    text += "submodule " + platform::quoted_text(submodule.path) + ": " +
            programs_list(submodule.fsmonitor, submodule.filters);
  }
  return text;
}

}  // namespace

std::optional<TrustOffer> trust_offer(const config::ConfigState& config, const RepositoryContextState& repository) {
  TrustOffer offer;
  offer.file = std::get_if<config::RepositoryConfigUntrusted>(&config.repository_config);
  if (const auto* context = repository.ready(); context != nullptr && !context->held_back.empty()) {
    offer.held_back = &context->held_back;
  }
  if (offer.file != nullptr) {
    offer.repository = offer.file->repository_path;
    offer.possible = offer.file->trust_possible;
  } else if (offer.held_back != nullptr) {
    offer.repository = repository.ready()->trust_path;
    // The rule the repository file's state follows.
    offer.possible = !offer.repository.empty() && platform::is_valid_utf8(offer.repository.native()) &&
                     config.user_path.has_value() && user_file_usable(config);
  } else {
    return std::nullopt;
  }
  return offer;
}

bool trust_pending(const config::ConfigState& config, const RepositoryContextState& repository) {
  const auto offer = trust_offer(config, repository);
  return offer && offer->possible;
}

std::optional<std::string> held_back_banner(const config::ConfigState& config,
                                            const RepositoryContextState& repository) {
  const auto offer = trust_offer(config, repository);
  if (!offer || offer->held_back == nullptr) return std::nullopt;
  std::string_view tail = "t/Trust applies only this path";
  if (!offer->possible) {
    tail = user_file_usable(config) ? "canonical path is not UTF-8 and cannot be persisted in TOML"
                                    : "repair user config before trust";
  }
  const std::string what = offer->file != nullptr
                               ? config::display_path(offer->file->file_path) + " ignored and Git programs held back"
                               : std::string("Git programs held back");
  return fmt::format("UNTRUSTED \u00b7 {} for exact canonical repo {}: {} \u00b7 {}", what,
                     config::display_path(offer->repository), held_back_list(*offer->held_back), tail);
}

}  // namespace ovix::app
