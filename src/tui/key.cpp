/*
 * Compares keys by bringing both sides into one form, then checking just the fields that count for
 * their code.
 */
#include "tui/key.hpp"

namespace ovix::tui {

namespace {

// The one form of a key that equality compares.
Key canonical(Key k) {
  if (k.code == KeyCode::Char && k.character >= U'A' && k.character <= U'Z') {
    // 'A' without modifiers and 'a' with Shift both end as 'a' with Shift. Only ASCII capitals are
    // folded; other letters keep their case.
    k.character = k.character - U'A' + U'a';
    k.modifiers |= KeyModifiers::Shift;
  }
  if (k.code == KeyCode::BackTab) k.modifiers = without(k.modifiers, KeyModifiers::Shift);
  return k;
}

}  // namespace

bool operator==(const Key& left, const Key& right) {
  const Key a = canonical(left);
  const Key b = canonical(right);
  if (a.code != b.code || a.modifiers != b.modifiers || a.kind != b.kind) return false;
  switch (a.code) {
    case KeyCode::Function:
    case KeyCode::Media:
    case KeyCode::ModifierKey: return a.number == b.number;
    case KeyCode::Char: return a.character == b.character;
    default: return true;
  }
}

}  // namespace ovix::tui
