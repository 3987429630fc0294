#pragma once
// The page's keys as the PC keyboard's: what each key name the page reports
// means as a key of the console. The page names a key by the browser's key
// value ("F1", "ArrowLeft", "a", "é"), with "Ctrl+" in front when Ctrl was
// held. Pure, so that every key can be checked without a browser.

#include <optional>
#include <string_view>

#include "interfaces/key.h"

namespace korvanex {

// The key a name stands for: ExtendedKey::other for every key without a
// meaning here, so that it beeps; none for a name that is no key at all
// (empty, or not UTF-8).
std::optional<Key> map_browser_key(std::string_view name);

}  // namespace korvanex
