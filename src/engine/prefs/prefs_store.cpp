/*
 * Answers reads and writes through the virtual FindInt and StoreInt, so every kind of store
 * follows one rule: the observer runs only after StoreInt returns true.
 */
#include "engine/prefs/prefs_store.h"

#include <utility>

namespace eng {

int PrefsStore::GetInt(std::string_view rKey, int rDefault) const { return FindInt(rKey).value_or(rDefault); }

bool PrefsStore::HasKey(std::string_view rKey) const { return FindInt(rKey).has_value(); }

void PrefsStore::SetInt(std::string_view rKey, int rValue) {
  if (StoreInt(rKey, rValue) && mWriteObserver) mWriteObserver(rKey, rValue);
}

void PrefsStore::SetWriteObserver(WriteObserver rObserver) { mWriteObserver = std::move(rObserver); }

}  // namespace eng
