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
  if (status == UserConfigStatus::Invalid || status == UserConfigStatus::Unavailable) {
    return std::unexpected(
        ConfigFileError{FileErrorKind::InvalidData, "existing user configuration is unreadable or invalid"});
  }
  // One read: the document is edited below, the text kept for the line editor.
  const auto text = read_document_text(user_path);
  if (!text) return std::unexpected(text.error());
  auto document = document_of(*text);
  if (!document) return std::unexpected(std::move(document.error()));
  if (!document->contains("preview")) document->insert("preview", toml::table{});
  auto* preview = document->get_as<toml::table>("preview");
  if (preview == nullptr) return std::unexpected(ConfigFileError{FileErrorKind::InvalidData, "[preview] must be a table"});
  preview->insert_or_assign("layout", std::string(name_of(preferences.layout)));
  preview->insert_or_assign("scope", std::string(name_of(preferences.scope)));
  preview->insert_or_assign("whitespace", std::string(name_of(preferences.whitespace)));
  preview->insert_or_assign("word-wrap", preferences.word_wrap);

  // The user's own text with only the four keys' lines changed, when that reads back as exactly
  // the document above; else the whole document, written afresh.
  const auto quoted = [](std::string_view name) { return "\"" + std::string(name) + "\""; };
  const KeyValueText values[] = {{"layout", quoted(name_of(preferences.layout))},
                                 {"scope", quoted(name_of(preferences.scope))},
                                 {"whitespace", quoted(name_of(preferences.whitespace))},
                                 {"word-wrap", preferences.word_wrap ? "true" : "false"}};
  if (const auto edited = set_table_keys(*text, "preview", values)) {
    if (auto reread = parse_document(*edited); reread && *reread == *document) {
      return write_text_atomically(held, user_path, *edited);
    }
  }
  return write_atomically(held, user_path, *document);
}

}  // namespace ovix::config
