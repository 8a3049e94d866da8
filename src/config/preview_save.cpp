/*
 * Saves the preview preferences into the "preview" table of the user file. The file must first
 * load as a configuration and parse as TOML; its text is then edited and written back under the
 * lock guard the caller holds. A failure at any step returns before the write.
 */
#include "config/preview_save.hpp"

#include "config/document.hpp"
#include "config/table_edit.hpp"
#include "config/user_config.hpp"

namespace ovix::config {

std::expected<void, ConfigFileError> persist_preview_preferences(const ConfigWriterLock::Guard& held,
                                                                 const std::filesystem::path& user_path,
                                                                 theme::ColorDepth detected,
                                                                 const PreviewPreferences& preferences) {
  const auto loaded = load_user_config(user_path, detected);
  const auto status = loaded.state.user_status;
  // A missing file is let through: its text reads as empty, and the edit starts from that.
  if (status == UserConfigStatus::Invalid || status == UserConfigStatus::Unavailable) {
    return std::unexpected(ConfigFileError{FileErrorKind::InvalidData, "user config is unreadable or invalid"});
  }
  const auto text = read_document_text(user_path);
  if (!text) return std::unexpected(text.error());
  // The parsed table is not used further; this step only stops text that is not TOML, since the
  // edit works on the text itself.
  if (auto document = document_of(*text); !document) return std::unexpected(std::move(document.error()));
  const KeySetting values[] = {{"layout", std::string(name_of(preferences.layout))},
                               {"scope", std::string(name_of(preferences.scope))},
                               {"whitespace", std::string(name_of(preferences.whitespace))},
                               {"word-wrap", preferences.word_wrap}};
  auto edited = set_table_keys(*text, "preview", values);
  if (!edited) return std::unexpected(ConfigFileError{FileErrorKind::InvalidData, std::move(edited.error())});
  return write_text_atomically(held, user_path, *edited);
}

}  // namespace ovix::config
