/*
 * Keeps preferences in an in-memory map through the shared map helpers, so StoreInt returns true
 * for a new key and an overwritten one alike.
 */
#include "engine/prefs/prefs_internal.h"

namespace eng {

std::optional<int> MemoryPrefsStore::FindInt(std::string_view rKey) const { return prefs::FindValue(mValues, rKey); }

bool MemoryPrefsStore::StoreInt(std::string_view rKey, int rValue) {
  prefs::PutValue(mValues, rKey, rValue);
  return true;
}

void MemoryPrefsStore::DeleteKey(std::string_view rKey) { prefs::EraseValue(mValues, rKey); }

void MemoryPrefsStore::DeleteAll() { mValues.clear(); }

}  // namespace eng
